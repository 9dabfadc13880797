/*
 * Draws a 270-degree arc and turns it 30 degrees on each 50 ms timer tick, so a full turn takes 12
 * ticks, about 0.6 s. The show and hide events start and stop the timer.
 */
#include "Spinner.h"

#include <QPainter>
#include <QTimer>

Spinner::Spinner(QColor color, int size, QWidget* parent)
    : QWidget(parent), _color(std::move(color)), _size(size), _timer(new QTimer(this)) {
    setObjectName(QStringLiteral("spinner"));
    setAccessibleName(QStringLiteral("Working"));
    setFixedSize(size, size);
    _timer->setInterval(50);
    connect(_timer, &QTimer::timeout, this, [this] {
        _angle = (_angle + 30) % 360;
        update();
    });
}

void Spinner::setColor(const QColor& color) {
    _color = color;
    update();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double pen = qMax(1.5, _size / 8.0);
    painter.setPen(QPen(_color, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated angle
    // turns the ring clockwise.
    painter.drawArc(box, -_angle * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _timer->start();
}

void Spinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _timer->stop();
}
