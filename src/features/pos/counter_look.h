#pragma once
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <QWidget>

// The small looks of the counter's widgets.
namespace counter_look {

inline const QColor kDarkGreen(0x1b, 0x5e, 0x20);

// A label that shows its text as plain text.
inline QLabel* plain(const QString& text = {}, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

inline void setColor(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

inline QFont sized(QFont f, int points, int weight = -1) {
    f.setPointSize(points);
    if (weight >= 0) f.setWeight(QFont::Weight(weight));
    return f;
}

}  // namespace counter_look
