/*
 * Paints line icons in code on a grid of 24 units, scaled to the wanted pixel size so that shape
 * and stroke grow together. icon() sets up the painter and lets draw() choose the shape, while
 * lineIcon() takes the shape from its caller and renders it at two resolutions. Neither keeps its
 * result, so a repeated call paints again.
 */
#include "icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Relies on the caller for the scale, the pen and an empty brush. A value without a case draws
// nothing, which leaves the icon transparent.
void draw(QPainter& p, Icon which) {
    // Drawn on a 24 x 24 grid.
    switch (which) {
    case Icon::back:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawLine(QPointF(5, 12), QPointF(11, 6));
        p.drawLine(QPointF(5, 12), QPointF(11, 18));
        break;
    case Icon::save:
        p.drawRoundedRect(QRectF(5, 5, 14, 14), 2, 2);
        p.drawRect(QRectF(8, 5, 8, 5));
        p.drawEllipse(QPointF(12, 14.5), 2, 2);
        break;
    case Icon::plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Icon::search:
        p.drawEllipse(QPointF(10, 10), 5, 5);
        p.drawLine(QPointF(14, 14), QPointF(19, 19));
        break;
    case Icon::calendar:
        p.drawRoundedRect(QRectF(4, 6, 16, 14), 2, 2);
        p.drawLine(QPointF(4, 10), QPointF(20, 10));
        p.drawLine(QPointF(8, 4), QPointF(8, 7));
        p.drawLine(QPointF(16, 4), QPointF(16, 7));
        break;
    case Icon::lock:
        p.drawRoundedRect(QRectF(6, 11, 12, 9), 2, 2);
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock, so this is
        // the upper half of the ellipse.
        p.drawArc(QRectF(8, 5, 8, 10), 0, 180 * 16);
        break;
    case Icon::eye:
    case Icon::eyeOff: {
        QPainterPath path;
        path.moveTo(3, 12);
        // The curve gets only halfway to its control point: the lids peak at y 7.5 and 16.5, not
        // at 3 and 21.
        path.quadTo(12, 3, 21, 12);
        path.quadTo(12, 21, 3, 12);
        p.drawPath(path);
        p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
        if (which == Icon::eyeOff) p.drawLine(QPointF(5, 19), QPointF(19, 5));
        break;
    }
    case Icon::clear:
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
        break;
    case Icon::dropDown: {
        QPainterPath path;
        path.moveTo(7, 10);
        path.lineTo(17, 10);
        path.lineTo(12, 15);
        path.closeSubpath();
        // The brush is empty, so the triangle is filled with the pen's colour to match the stroked
        // icons.
        p.fillPath(path, p.pen().color());
        break;
    }
    case Icon::print:
        p.drawRect(QRectF(7, 4, 10, 5));
        p.drawRoundedRect(QRectF(4, 9, 16, 7), 1, 1);
        p.drawRect(QRectF(7, 14, 10, 6));
        break;
    case Icon::edit:
        p.drawLine(QPointF(6, 18), QPointF(17, 7));
        p.drawLine(QPointF(15, 5), QPointF(19, 9));
        p.drawLine(QPointF(5, 19), QPointF(6, 16));
        break;
    case Icon::voidDoc:
    case Icon::block:
        p.drawEllipse(QPointF(12, 12), 7, 7);
        p.drawLine(QPointF(7, 17), QPointF(17, 7));
        break;
    case Icon::restore:
        // Starts at the top and runs 270 degrees anticlockwise to the right-hand side, leaving the
        // upper right quarter open; the arrowhead sits at the start, (12, 5).
        p.drawArc(QRectF(5, 5, 14, 14), 90 * 16, 270 * 16);
        p.drawLine(QPointF(12, 5), QPointF(9, 2.5));
        p.drawLine(QPointF(12, 5), QPointF(9, 7.5));
        break;
    case Icon::warning: {
        QPainterPath path;
        path.moveTo(12, 4);
        path.lineTo(21, 20);
        path.lineTo(3, 20);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(12, 10), QPointF(12, 14));
        // The pen's round cap turns a single point into a dot as wide as the stroke.
        p.drawPoint(QPointF(12, 17));
        break;
    }
    case Icon::pause:
        p.drawLine(QPointF(9, 6), QPointF(9, 18));
        p.drawLine(QPointF(15, 6), QPointF(15, 18));
        break;
    case Icon::factory: {  // a works with a saw-tooth roof and a chimney
        QPainterPath path;
        path.moveTo(3, 20);
        path.lineTo(3, 11);
        path.lineTo(8, 14);
        path.lineTo(8, 11);
        path.lineTo(13, 14);
        path.lineTo(13, 11);
        path.lineTo(15, 12);
        path.lineTo(15, 4);
        path.lineTo(19, 4);
        path.lineTo(19, 14);
        path.lineTo(21, 15);
        path.lineTo(21, 20);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Icon::phone:  // a handset
        p.drawRoundedRect(QRectF(7, 3, 10, 18), 2, 2);
        p.drawLine(QPointF(10.5, 18), QPointF(13.5, 18));
        break;
    case Icon::place: {  // a map pin
        QPainterPath path;
        path.moveTo(12, 21);
        path.cubicTo(6, 14, 5, 11.5, 5, 9.5);
        // Unlike drawArc, arcTo takes plain degrees; the negative sweep goes clockwise over the
        // top, from the left side to the right.
        path.arcTo(QRectF(5, 3, 14, 14), 180, -180);
        path.cubicTo(19, 11.5, 18, 14, 12, 21);
        p.drawPath(path);
        p.drawEllipse(QPointF(12, 9.5), 2.5, 2.5);
        break;
    }
    case Icon::badge:  // an identity card
        p.drawRoundedRect(QRectF(3, 6, 18, 13), 2, 2);
        p.drawEllipse(QPointF(8.5, 11.5), 2, 2);
        p.drawLine(QPointF(6, 16), QPointF(11, 16));
        p.drawLine(QPointF(13.5, 10.5), QPointF(18, 10.5));
        p.drawLine(QPointF(13.5, 14), QPointF(18, 14));
        break;
    case Icon::person:
        p.drawEllipse(QPointF(12, 8), 3.5, 3.5);
        // Only the upper half of the box is drawn, so the shoulders end at y 20 although the box
        // reaches 26.
        p.drawArc(QRectF(5, 14, 14, 12), 0, 180 * 16);
        break;
    case Icon::cashDrawer:  // a drawer with a note in it
        p.drawRoundedRect(QRectF(3, 9, 18, 11), 1.5, 1.5);
        p.drawLine(QPointF(3, 13), QPointF(21, 13));
        p.drawLine(QPointF(10, 16.5), QPointF(14, 16.5));
        p.drawRect(QRectF(7, 4, 10, 5));
        p.drawEllipse(QPointF(12, 6.5), 1, 1);
        break;
    }
}

}  // namespace

QIcon icon(Icon which, const QColor& color, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is scaled as well: at size 18 the factor is 0.75, and the 1.8 stroke comes out 1.35
    // pixels wide.
    p.scale(size / 24.0, size / 24.0);
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    draw(p, which);
    p.end();
    return QIcon(pm);
}

// draw runs once per resolution, so it must paint the same shape each time. It must also hold a
// function, since calling an empty std::function throws.
QIcon lineIcon(const QColor& color, int size, qreal penWidth, const std::function<void(QPainter&)>& draw) {
    QIcon result;
    for (const int scale : {1, 2}) {
        QPixmap pm(size * scale, size * scale);
        // Set before the painter starts, so that painting is in logical units: size 18 gives
        // pixmaps of 18 and 36 pixels, yet the scale factor below is 0.75 for both.
        pm.setDevicePixelRatio(scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        QPen pen(color, penWidth);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        draw(p);
        p.end();
        result.addPixmap(pm);
    }
    return result;
}
