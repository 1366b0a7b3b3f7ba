#pragma once
#include <QColor>
#include <QIcon>

#include <functional>

class QPainter;

// The few line icons of the screens, drawn in code so they look the same on
// every PC and need no icon theme.
enum class Icon {
    back, save, plus, search, calendar, lock, eye, eyeOff, clear, dropDown,
    print, edit, voidDoc, restore, block, warning, pause,
    // leading icons of text inputs, and the till's cash drawer
    factory, phone, place, badge, person, cashDrawer
};

QIcon icon(Icon which, const QColor& color = QColor(0x5f, 0x6b, 0x78), int size = 24);

// A line icon drawn by `draw` on a 24 x 24 grid with round pens of the
// given width, at one and two times its size.
QIcon lineIcon(const QColor& color, int size, qreal penWidth, const std::function<void(QPainter&)>& draw);
