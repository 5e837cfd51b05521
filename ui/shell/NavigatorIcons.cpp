#include "shell/NavigatorIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon navigatorIcon(Glyph glyph, const QColor& colour) {
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 16.0, size / 16.0);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        auto triangle = [&](qreal tip, qreal base) {
            const QPointF points[] = {{base, 3.5}, {base, 12.5}, {tip, 8.0}};
            p.drawPolygon(points, 3);
        };
        switch (glyph) {
        case Glyph::First:
            p.drawRect(QRectF(3.5, 3.5, 2, 9));
            triangle(6.5, 12.0);
            break;
        case Glyph::Prior:
            triangle(5.0, 10.5);
            break;
        case Glyph::Next:
            triangle(11.0, 5.5);
            break;
        case Glyph::Last:
            triangle(9.5, 4.0);
            p.drawRect(QRectF(10.5, 3.5, 2, 9));
            break;
        case Glyph::Insert:
            p.drawRect(QRectF(7.0, 3.0, 2, 10));
            p.drawRect(QRectF(3.0, 7.0, 10, 2));
            break;
        case Glyph::Post: {
            QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            QPainterPath tick;
            tick.moveTo(3.5, 8.5);
            tick.lineTo(6.5, 11.5);
            tick.lineTo(12.5, 4.5);
            p.drawPath(tick);
            break;
        }
        case Glyph::Cancel: {
            QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap);
            p.setPen(pen);
            p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
            p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
            break;
        }
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}
