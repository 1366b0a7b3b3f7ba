/*
 * Draws the icons in code: each icon function passes its strokes to one helper, which prepares the
 * pixmap, scale and pen and wraps the result in a QIcon.
 */
#include "security_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

// Paints on a 24 x 24 grid with the kit's round pen.
QIcon drawn(const QColor& color, int size, const std::function<void(QPainter&)>& paint) {
    QPixmap pm(size, size);
    // A new pixmap starts with undefined content, so it is cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen scales with the shapes: at size 20 the factor is 0.83, so the 1.8 line comes out 1.5
    // pixels wide.
    p.scale(size / 24.0, size / 24.0);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    paint(p);
    p.end();
    return QIcon(pm);
}

void person(QPainter& p, double cx) {
    p.drawEllipse(QPointF(cx, 8), 3.2, 3.2);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
    // this is the upper half of the ellipse.
    p.drawArc(QRectF(cx - 6, 13, 12, 10), 0, 180 * 16);
}

}  // namespace

QIcon personAddIcon(const QColor& color, int size) {
    return drawn(color, size, [](QPainter& p) {
        person(p, 9);
        p.drawLine(QPointF(19, 7), QPointF(19, 13));
        p.drawLine(QPointF(16, 10), QPointF(22, 10));
    });
}

QIcon usersIcon(const QColor& color, int size) {
    return drawn(color, size, [](QPainter& p) {
        person(p, 9);
        p.drawEllipse(QPointF(16.5, 9), 2.5, 2.5);
        // Stopping at 110 degrees ends the arc near x = 16, clear of the first person's shoulders,
        // which reach x = 15.
        p.drawArc(QRectF(13, 14, 9, 8), 0, 110 * 16);
    });
}

QIcon shieldIcon(const QColor& color, int size) {
    return drawn(color, size, [](QPainter& p) {
        QPainterPath path;
        path.moveTo(12, 3);
        path.lineTo(19, 6);
        path.cubicTo(19, 13, 16.5, 18, 12, 21);
        path.cubicTo(7.5, 18, 5, 13, 5, 6);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(9, 12), QPointF(11.3, 14.3));
        p.drawLine(QPointF(11.3, 14.3), QPointF(15.5, 9.8));
    });
}
