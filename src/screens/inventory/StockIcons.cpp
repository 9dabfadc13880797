/*
 * Draws small line icons with a painter, scaled to whatever box they are given, and wraps them as
 * QIcon objects. All shapes are laid out in fractions of the box's shorter side, so one set of
 * proportions serves every size. icon() calls paint() once per pixel density and collects the
 * results.
 */
#include "StockIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

void StockIcons::paint(QPainter& p, const QRectF& box, Kind kind, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double s = qMin(box.width(), box.height());
    // The drawing area is the middle 80 percent of the largest centred square: a 20 by 20 box
    // gives 16 by 16 starting at (2, 2). The margin leaves room for the stroke width, about 1.7
    // here and never below 1.2.
    const QRectF in(box.center().x() - s * 0.4, box.center().y() - s * 0.4, s * 0.8, s * 0.8);
    QPen pen(color, qMax(1.2, s / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case Kind::Pencil: {
        QPainterPath body;
        body.moveTo(in.left() + s * 0.06, in.bottom() - s * 0.22);
        body.lineTo(in.right() - s * 0.22, in.top() + s * 0.06);
        body.lineTo(in.right() - s * 0.06, in.top() + s * 0.22);
        body.lineTo(in.left() + s * 0.22, in.bottom() - s * 0.06);
        body.lineTo(in.left(), in.bottom());
        body.closeSubpath();
        p.drawPath(body);
        break;
    }
    case Kind::Plus:
        p.drawLine(QPointF(in.center().x(), in.top() + s * 0.08),
                   QPointF(in.center().x(), in.bottom() - s * 0.08));
        p.drawLine(QPointF(in.left() + s * 0.08, in.center().y()),
                   QPointF(in.right() - s * 0.08, in.center().y()));
        break;
    case Kind::Medication: {
        // A capsule lying on its side, one half filled.
        p.translate(in.center());
        // The origin now lies at the centre, so the capsule turns about its own middle and its
        // rectangle is given around zero. A negative angle turns counter-clockwise, raising the
        // right end.
        p.rotate(-45);
        const QRectF capsule(-s * 0.4, -s * 0.16, s * 0.8, s * 0.32);
        p.drawRoundedRect(capsule, s * 0.16, s * 0.16);
        QPainterPath half;
        half.addRoundedRect(capsule, s * 0.16, s * 0.16);
        QPainterPath left;
        left.addRect(QRectF(capsule.left(), capsule.top(), capsule.width() / 2, capsule.height()));
        // Intersecting with the left half keeps the rounded end and gives a straight edge at the
        // middle.
        p.fillPath(half.intersected(left), color);
        break;
    }
    case Kind::Return: {
        QPainterPath arrow;
        arrow.moveTo(in.right(), in.bottom() - s * 0.1);
        arrow.lineTo(in.right(), in.center().y());
        // The arc starts at the right of its ellipse and sweeps a quarter turn counter-clockwise
        // to the top, which is level with the shaft drawn next.
        arrow.arcTo(QRectF(in.left() + s * 0.2, in.top() + s * 0.15, in.width() - s * 0.2, in.height() * 0.7),
                    0, 90);
        arrow.lineTo(in.left() + s * 0.1, in.top() + s * 0.15);
        p.drawPath(arrow);
        p.drawLine(QPointF(in.left() + s * 0.1, in.top() + s * 0.15),
                   QPointF(in.left() + s * 0.28, in.top()));
        p.drawLine(QPointF(in.left() + s * 0.1, in.top() + s * 0.15),
                   QPointF(in.left() + s * 0.28, in.top() + s * 0.3));
        break;
    }
    case Kind::Print:
        p.drawRect(QRectF(in.left() + s * 0.2, in.top(), in.width() - s * 0.4, s * 0.22));
        p.drawRoundedRect(QRectF(in.left(), in.top() + s * 0.22, in.width(), s * 0.36), 2, 2);
        // The sheet starts at 0.46, above the body's lower edge at 0.58, so the outlines overlap;
        // it ends at 0.8, the bottom of the drawing area.
        p.drawRect(QRectF(in.left() + s * 0.2, in.top() + s * 0.46, in.width() - s * 0.4, s * 0.34));
        break;
    }
    p.restore();
}

QIcon StockIcons::icon(Kind kind, const QColor& color, int size) {
    QIcon result;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, QRectF(0, 0, size * scale, size * scale), kind, color);
        // Painting must end before the pixmap is changed and handed on. The ratio is set only
        // afterwards, so paint() works in real pixels: at scale 2, a size of 20 is drawn as 40
        // pixels but shown as 20.
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        result.addPixmap(pixmap);
    }
    return result;
}
