#include "windir.h"

// windowsFolder() is inline in the header; this unit keeps the header
// compiled with the platform library so a broken include shows at once.
