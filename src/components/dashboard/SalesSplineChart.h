#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

class QLabel;

// A smooth curve through a list of rupee values with a month label under each of the first six
// points, over five grid lines from 0 to the scale top (never below ₹14000). With no value above 0
// it shows the empty-chart message instead. A single value is drawn as one point.
class SalesSplineChart : public QWidget {
    Q_OBJECT

public:
    static constexpr double minimumScaleTop = 14000;
    static constexpr double leftInset = 64;
    static constexpr double rightInset = 24;
    static constexpr double topInset = 16;
    static constexpr double bottomInset = 30;

    explicit SalesSplineChart(QWidget* parent = nullptr);

    // Redraws only when the values or labels differ from those shown.
    void setData(const QList<double>& values, const QStringList& labels);
    QList<double> values() const { return _values; }
    QStringList labels() const { return _labels; }
    // True when some value is above 0, so the curve is drawn rather than the message.
    bool hasCurve() const;

    // The geometry the painting uses, for a canvas of `size`.
    static double scaleTop(const QList<double>& values);
    // One point per value; empty when the plot area has no room.
    static QList<QPointF> points(const QList<double>& values, const QSizeF& size);
    // The grid labels from 0 up: "₹ 0.00", then "₹ " and the whole-rupee value.
    static QStringList gridLabels(const QList<double>& values);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<double> _values;
    QStringList _labels;
    QWidget* _empty;
};
