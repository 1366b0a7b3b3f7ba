#pragma once
#include <QColor>
#include <QIcon>

// The line icons of the security screens, drawn like the kit's icons.
QIcon personAddIcon(const QColor& color, int size = 24);
// Menu pictures: a pair of people (users) and a shield (role rights).
QIcon usersIcon(const QColor& color, int size = 24);
QIcon shieldIcon(const QColor& color, int size = 24);
