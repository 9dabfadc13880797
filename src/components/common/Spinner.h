#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// A small turning progress ring, shown while a request or a sync pass runs. It turns only while
// visible.
class Spinner : public QWidget {
    Q_OBJECT

public:
    explicit Spinner(QColor color, int size = 16, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QSize sizeHint() const override { return {_size, _size}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor _color;
    int _size;
    int _angle = 0;
    QTimer* _timer;
};
