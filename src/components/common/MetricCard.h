#pragma once

#include "Icons.h"

#include <QFrame>
#include <functional>

class QLabel;

// A figure tile: the title on one line (cut with an ellipsis) with the icon at its right, the value
// large underneath (its font shrinks until it fits the width), and the subtitle on one line below.
// With a tap action the whole card is a button (mouse, or Enter/Space when focused).
class MetricCard : public QFrame {
    Q_OBJECT

public:
    MetricCard(QString title, QString value, QString subtitle, Icons::Kind icon, QColor iconColor,
               std::function<void()> onTap = {}, QWidget* parent = nullptr);

    QString title() const { return _title; }
    QString value() const { return _value; }
    QString subtitle() const { return _subtitle; }
    void setValue(const QString& value);
    void setSubtitle(const QString& subtitle);
    bool isTappable() const { return static_cast<bool>(_onTap); }
    // The value's point size after fitting (for tests of the shrinking).
    double valuePointSize() const;

Q_SIGNALS:
    void tapped();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refit();
    void tap();

    QString _title;
    QString _value;
    QString _subtitle;
    std::function<void()> _onTap;
    QLabel* _titleLabel;
    QLabel* _iconLabel;
    QLabel* _valueLabel;
    QLabel* _subtitleLabel;
};
