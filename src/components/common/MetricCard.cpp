/*
 * Shows one figure as a card whose texts are refitted to the width it has. The full title, value
 * and subtitle are kept in members, and the labels only hold what fits. The constructor, both
 * setters and every resize go through refit, which derives the label texts again from those
 * members. Mouse and keyboard input meet in tap, which does nothing on a card without an action.
 */
#include "MetricCard.h"

#include "core/AppTheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
constexpr double kValuePointSize = 20;
constexpr double kSmallestValuePointSize = 8;
} // namespace

MetricCard::MetricCard(QString title, QString value, QString subtitle, Icons::Kind icon, QColor iconColor,
                       std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), _title(std::move(title)), _value(std::move(value)), _subtitle(std::move(subtitle)),
      _onTap(std::move(onTap)), _titleLabel(new QLabel(this)), _iconLabel(new QLabel(this)),
      _valueLabel(new QLabel(this)), _subtitleLabel(new QLabel(this)) {
    setObjectName(QStringLiteral("metricCard"));
    setProperty("role", "card");
    setAccessibleName(_title);
    setMinimumWidth(120);

    _titleLabel->setProperty("role", "subtitle");
    _titleLabel->setObjectName(QStringLiteral("metricTitle"));
    _iconLabel->setPixmap(Icons::icon(icon, iconColor, 22).pixmap(22, 22));
    _iconLabel->setFixedSize(24, 24);
    _valueLabel->setObjectName(QStringLiteral("metricValue"));
    _subtitleLabel->setObjectName(QStringLiteral("metricSubtitle"));
    _subtitleLabel->setProperty("role", "subtitle");
    // The labels follow the card's width (elided or shrunk) instead of widening it.
    for (QLabel* label : {_titleLabel, _valueLabel, _subtitleLabel})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* top = new QHBoxLayout;
    top->addWidget(_titleLabel, 1);
    top->addWidget(_iconLabel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    column->addLayout(top);
    column->addWidget(_valueLabel);
    column->addWidget(_subtitleLabel);

    // Only a card with an action takes focus, so a plain figure is no Tab stop.
    if (_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    refit();
}

void MetricCard::setValue(const QString& value) {
    _value = value;
    refit();
}

void MetricCard::setSubtitle(const QString& subtitle) {
    _subtitle = subtitle;
    refit();
}

double MetricCard::valuePointSize() const {
    return _valueLabel->font().pointSizeF();
}

// Works from the stored texts and not from what the labels show, so a card that grows gets back
// the words it had cut.
void MetricCard::refit() {
    // 32 is the column's left and right margins of 16 each. With a contents width of 200 the value
    // and subtitle get 168, and the title 138, as 30 more are left for the icon. The floor of 10
    // keeps the widths positive on a very narrow card.
    const int width = qMax(10, contentsRect().width() - 32);
    const QFontMetrics titleMetrics(_titleLabel->font());
    _titleLabel->setText(titleMetrics.elidedText(_title, Qt::ElideRight, qMax(10, width - 30)));
    _titleLabel->setToolTip(_title);
    const QFontMetrics subtitleMetrics(_subtitleLabel->font());
    _subtitleLabel->setText(subtitleMetrics.elidedText(_subtitle, Qt::ElideRight, width));

    // Starts from the full size each time, so the value can grow again, and goes down a point at a
    // time. At 8 points it stops even if the text is still too wide.
    QFont font = AppTheme::font(kValuePointSize, true);
    while (font.pointSizeF() > kSmallestValuePointSize &&
           QFontMetrics(font).horizontalAdvance(_value) > width)
        font.setPointSizeF(font.pointSizeF() - 1);
    _valueLabel->setFont(font);
    _valueLabel->setText(_value);
}

void MetricCard::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    refit();
}

void MetricCard::tap() {
    if (!_onTap)
        return;
    // Listeners of the signal run before the card's own action.
    emit tapped();
    _onTap();
}

void MetricCard::mouseReleaseEvent(QMouseEvent* event) {
    // The release must be inside the card, so dragging off it before letting go cancels the tap.
    if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        tap();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void MetricCard::keyPressEvent(QKeyEvent* event) {
    if (_onTap &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        tap();
        return;
    }
    QFrame::keyPressEvent(event);
}
