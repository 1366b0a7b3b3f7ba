/*
 * Paints the pictures of the masters as plain strokes, one case for each picture. masterIcon()
 * hands draw() to lineIcon() as a callback together with the colour, size and pen width, so the
 * shapes here set no pen or brush of their own. Coordinates are grid units with y growing
 * downwards, whatever size is asked for.
 */
#include "master_icons.h"

#include "core/widgets/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Drawn on a 24 x 24 grid with a 1.6 pen.
void draw(QPainter& p, MasterIcon which) {
    // There is no default branch, so a value without a case here would give an empty picture.
    switch (which) {
    case MasterIcon::garment: {  // a shirt on a coat hanger
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This
        // hook starts at the bottom, (12, 5.5), where the stem joins it, and turns 270 degrees to
        // end at the left, leaving the lower left quarter open.
        p.drawArc(QRectF(10, 1.5, 4, 4), -90 * 16, 270 * 16);
        p.drawLine(QPointF(12, 5.5), QPointF(12, 7));
        p.drawLine(QPointF(12, 7), QPointF(3, 11));
        p.drawLine(QPointF(12, 7), QPointF(21, 11));
        p.drawLine(QPointF(3, 11), QPointF(21, 11));
        // The path stays open at the top, as the hanger's bar at y = 11 already closes it.
        QPainterPath shirt;
        shirt.moveTo(7, 11);
        shirt.lineTo(7, 21);
        shirt.lineTo(17, 21);
        shirt.lineTo(17, 11);
        p.drawPath(shirt);
        break;
    }
    case MasterIcon::fabric:  // a woven texture
        p.drawRect(QRectF(4, 4, 16, 16));
        for (int i = 0; i < 3; ++i) {
            // Gives 8, 12 and 16, which cuts the square from 4 to 20 into four strips of 4 each
            // way.
            const double o = 8 + i * 4;
            p.drawLine(QPointF(o, 4), QPointF(o, 20));
            p.drawLine(QPointF(4, o), QPointF(20, o));
        }
        break;
    case MasterIcon::shapes: {  // triangle, circle, square
        QPainterPath t;
        t.moveTo(7, 3);
        t.lineTo(11.5, 10.5);
        t.lineTo(2.5, 10.5);
        t.closeSubpath();
        p.drawPath(t);
        p.drawEllipse(QPointF(17, 7), 3.8, 3.8);
        p.drawRect(QRectF(8, 13.5, 8, 8));
        break;
    }
    case MasterIcon::ruler:
        p.save();
        // The origin moves to the middle of the grid before the turn, so the ruler turns about its
        // own centre and its right end points up. The restore below puts the axes back.
        p.translate(12, 12);
        p.rotate(-45);
        p.drawRect(QRectF(-10, -3.5, 20, 7));
        for (int i = 0; i < 5; ++i) {
            // The marks stand at -7, -3.5, 0, 3.5 and 7. Those with an even i are 4 long and the
            // odd ones 3, all starting from the upper edge at -3.5.
            const double x = -7 + i * 3.5;
            p.drawLine(QPointF(x, -3.5), QPointF(x, i % 2 ? -0.5 : 0.5));
        }
        p.restore();
        break;
    case MasterIcon::palette: {
        QPainterPath path;
        path.moveTo(12, 3);
        path.cubicTo(4, 3, 2.5, 10, 3.5, 14);
        path.cubicTo(4.5, 19, 9, 21, 12, 21);
        path.cubicTo(14, 21, 14, 18.5, 13, 17);
        path.cubicTo(12, 15.5, 13.5, 14, 15.5, 14.5);
        path.cubicTo(19, 15, 21, 13, 21, 10.5);
        // Ends on the starting point (12, 3), so the outline is closed without closeSubpath().
        path.cubicTo(21, 6, 17, 3, 12, 3);
        p.drawPath(path);
        p.drawEllipse(QPointF(8, 9), 1.3, 1.3);
        p.drawEllipse(QPointF(12, 7), 1.3, 1.3);
        p.drawEllipse(QPointF(16.5, 9), 1.3, 1.3);
        break;
    }
    case MasterIcon::lorry:
        p.drawRect(QRectF(2, 6, 12, 10));
        p.drawLine(QPointF(14, 9), QPointF(18.5, 9));
        p.drawLine(QPointF(18.5, 9), QPointF(22, 13));
        p.drawLine(QPointF(22, 13), QPointF(22, 16));
        // The cargo box gives the cab its left side. The wheels, with centres at y = 18 and radius
        // 2, just touch this floor line at y = 16.
        p.drawLine(QPointF(14, 16), QPointF(22, 16));
        p.drawEllipse(QPointF(6.5, 18), 2, 2);
        p.drawEllipse(QPointF(17.5, 18), 2, 2);
        break;
    case MasterIcon::people:
        p.drawEllipse(QPointF(9, 8), 3, 3);
        // Only the upper half of the ellipse is drawn: the shoulders run from y = 18 up to 13,
        // although the rectangle reaches down to 23.
        p.drawArc(QRectF(3, 13, 12, 10), 0, 180 * 16);
        p.drawEllipse(QPointF(16.5, 7), 2.5, 2.5);
        p.drawArc(QRectF(13, 11.5, 9, 8), 0, 180 * 16);
        break;
    case MasterIcon::badge:
        p.drawRoundedRect(QRectF(3, 5, 18, 15), 2, 2);
        // The clip spans y 2.5 to 6.5, across the card's top edge at 5.
        p.drawRect(QRectF(9.5, 2.5, 5, 4));
        p.drawEllipse(QPointF(8.5, 12), 2, 2);
        p.drawLine(QPointF(5.5, 17), QPointF(11.5, 17));
        p.drawLine(QPointF(13.5, 11), QPointF(18.5, 11));
        p.drawLine(QPointF(13.5, 14.5), QPointF(18.5, 14.5));
        break;
    case MasterIcon::receipt: {
        QPainterPath path;
        path.moveTo(6, 2);
        path.lineTo(18, 2);
        path.lineTo(18, 22);
        // The torn edge steps 2 to the left each time, switching between y = 20.5 and 22.
        path.lineTo(16, 20.5);
        path.lineTo(14, 22);
        path.lineTo(12, 20.5);
        path.lineTo(10, 22);
        path.lineTo(8, 20.5);
        path.lineTo(6, 22);
        path.closeSubpath();
        p.drawPath(path);
        // Lines at y = 6, 9.5, 13 and 16.5, all clear of the notches at 20.5.
        for (int i = 0; i < 4; ++i) p.drawLine(QPointF(9, 6 + i * 3.5), QPointF(15, 6 + i * 3.5));
        break;
    }
    case MasterIcon::warehouse: {
        QPainterPath roof;
        roof.moveTo(2, 9);
        roof.lineTo(12, 3);
        roof.lineTo(22, 9);
        p.drawPath(roof);
        // At x = 4 the roof's slope is at y = 7.8, so a wall starting at 8 meets it within the
        // pen's width.
        p.drawLine(QPointF(4, 8), QPointF(4, 21));
        p.drawLine(QPointF(20, 8), QPointF(20, 21));
        p.drawRect(QRectF(7.5, 12, 9, 9));
        // This line and the next split the door, y 12 to 21, into three panels of 3.
        p.drawLine(QPointF(7.5, 15), QPointF(16.5, 15));
        p.drawLine(QPointF(7.5, 18), QPointF(16.5, 18));
        break;
    }
    case MasterIcon::robotArm:
        p.drawRect(QRectF(3, 19, 10, 3));
        p.drawLine(QPointF(8, 19), QPointF(8, 13));
        p.drawEllipse(QPointF(8, 12), 1.5, 1.5);
        // Both ends lie within the 1.5 radius of the joint circles, so the arm meets them without
        // a gap.
        p.drawLine(QPointF(9, 11), QPointF(16, 6));
        p.drawEllipse(QPointF(17, 5.5), 1.5, 1.5);
        p.drawLine(QPointF(18, 6.5), QPointF(21, 10));
        p.drawLine(QPointF(21, 10), QPointF(19, 12));
        p.drawLine(QPointF(21, 10), QPointF(22.5, 12.5));
        break;
    case MasterIcon::factory: {
        QPainterPath path;
        path.moveTo(2, 21);
        path.lineTo(2, 11);
        // Each roof tooth slopes down from y = 11 to 14 and then rises straight up; the third is
        // cut short at x = 16 by the chimney, which reaches up to 3.
        path.lineTo(8, 14);
        path.lineTo(8, 11);
        path.lineTo(14, 14);
        path.lineTo(14, 11);
        path.lineTo(16, 12);
        path.lineTo(16, 3);
        path.lineTo(20, 3);
        path.lineTo(20, 14);
        path.lineTo(22, 15);
        path.lineTo(22, 21);
        path.closeSubpath();
        p.drawPath(path);
        p.drawRect(QRectF(5, 17, 2.5, 2.5));
        p.drawRect(QRectF(11, 17, 2.5, 2.5));
        p.drawRect(QRectF(17, 17, 2.5, 2.5));
        break;
    }
    }
}

}  // namespace

QIcon masterIcon(MasterIcon which, const QColor& color, int size) {
    // The picture is captured by value, so the callback does not depend on this call's arguments
    // staying alive.
    return lineIcon(color, size, 1.6, [which](QPainter& p) { draw(p, which); });
}
