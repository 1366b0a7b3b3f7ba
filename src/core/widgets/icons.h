#pragma once
#include <QColor>
#include <QIcon>

// The few line icons of the screens, drawn in code so they look the same on
// every PC and need no icon theme.
enum class Icon {
    back, save, plus, search, calendar, lock, eye, eyeOff, clear, dropDown,
    print, edit, voidDoc, restore, block, warning
};

QIcon icon(Icon which, const QColor& color = QColor(0x5f, 0x6b, 0x78), int size = 24);
