#include "root_view.h"

// The features' pages of the root view. A feature that provides one adds
// its factory here, e.g. pages.setup = [](App& app) { return new SetupPage(app); };
RootPages appPages() {
    RootPages pages;
    return pages;
}
