#pragma once
#include "master_defs.h"

#include <QColor>
#include <QIcon>

// The pictures of the master tables (menu and set-up checklist), drawn in
// code like the other line icons.
QIcon masterIcon(MasterIcon which, const QColor& color = QColor(0x5f, 0x6b, 0x78), int size = 24);
