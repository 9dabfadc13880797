/*
 * Maps the values to points inside fixed insets and paints them as a smooth curve over a labelled
 * grid. setData() stores the values, switches the child message on or off and schedules a repaint;
 * paintEvent() then draws from the stored lists. The static helpers share scaleTop(), so curve and
 * grid labels stay on the same scale. When no value is above 0, painting stops early and the
 * message child fills the widget instead.
 */
#include "SalesSplineChart.h"

#include "components/common/Icons.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QColor kGrid(0xF1, 0xF5, 0xF9);
const QColor kCurve(0x1E, 0x1B, 0x4B);
const QColor kLabel(0x64, 0x74, 0x8B);

} // namespace

// The message is a child widget filling the whole chart, visible from the start, so a chart that
// has had no data yet already shows it.
SalesSplineChart::SalesSplineChart(QWidget* parent) : QWidget(parent), _empty(new QWidget(this)) {
    setObjectName(QStringLiteral("salesSplineChart"));
    setMinimumHeight(160);
    _empty->setObjectName(QStringLiteral("chartEmpty"));
    auto* layout = new QVBoxLayout(_empty);
    auto* icon = new QLabel(_empty);
    icon->setPixmap(Icons::icon(Icons::Kind::Dashboard, kLabel, 40).pixmap(40, 40));
    auto* title = new QLabel(QStringLiteral("No sales recorded in the past 6 months"), _empty);
    title->setObjectName(QStringLiteral("chartEmptyTitle"));
    title->setProperty("role", QStringLiteral("sectionTitle"));
    auto* text = new QLabel(
        QStringLiteral("Sales revenue curve will appear automatically as you bill customers"), _empty);
    text->setObjectName(QStringLiteral("chartEmptyText"));
    text->setProperty("role", QStringLiteral("subtitle"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(text);
    layout->addStretch(1);
    auto* own = new QVBoxLayout(this);
    own->setContentsMargins(0, 0, 0, 0);
    own->addWidget(_empty);
    setAccessibleName(QStringLiteral("Sales Overview"));
}

void SalesSplineChart::setData(const QList<double>& values, const QStringList& labels) {
    if (values == _values && labels == _labels)
        return;
    _values = values;
    _labels = labels;
    // Must follow the assignments above, since hasCurve() reads _values.
    _empty->setVisible(!hasCurve());
    // What a sighted user reads off the curve, for screen readers.
    QStringList described;
    // Values are rounded to whole rupees, so 1200.4 under "Jan" reads "Jan: 1200". A value without
    // a label still gets its entry, with nothing before the colon.
    for (qsizetype i = 0; i < _values.size(); ++i)
        described << QStringLiteral("%1: %2")
                         .arg(i < _labels.size() ? _labels[i] : QString())
                         .arg(QString::number(qRound64(_values[i])));
    setAccessibleDescription(described.join(QStringLiteral(", ")));
    update();
}

bool SalesSplineChart::hasCurve() const {
    // An empty list, or one of zeros and negatives, gives false.
    return std::any_of(_values.cbegin(), _values.cend(), [](double v) { return v > 0; });
}

double SalesSplineChart::scaleTop(const QList<double>& values) {
    // Starting from the minimum keeps the top above 0, so points() can divide by it.
    double top = minimumScaleTop;
    for (double v : values)
        top = std::max(top, v);
    return top;
}

QList<QPointF> SalesSplineChart::points(const QList<double>& values, const QSizeF& size) {
    const double w = size.width() - leftInset - rightInset;
    const double h = size.height() - topInset - bottomInset;
    QList<QPointF> result;
    if (w <= 0 || h <= 0 || values.isEmpty())
        return result;
    const double top = scaleTop(values);
    const qsizetype n = values.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A negative value is drawn on the base line rather than below the plot.
        const double v = std::clamp(values[i], 0.0, top);
        // One value has no width to spread over: its point stands in the middle.
        const double x = n == 1 ? leftInset + w / 2 : leftInset + double(i) * w / double(n - 1);
        // y grows downwards. On a 488 by 206 canvas the plot is 400 by 160, so six values stand 80
        // apart from x = 64 to 464, and 7000 under a top of 14000 lands at y = 16 + 160 - 80 = 96.
        result << QPointF(x, topInset + h - v / top * h);
    }
    return result;
}

QStringList SalesSplineChart::gridLabels(const QList<double>& values) {
    const double top = scaleTop(values);
    QStringList labels;
    for (int step = 0; step <= 4; ++step) {
        // With a top of 14000 the steps are 0, 3500, 7000, 10500 and 14000.
        const double v = top * step / 4;
        labels << (step == 0 ? QStringLiteral("\u20b9 0.00")
                             : QStringLiteral("\u20b9 ") + QString::number(qRound64(v)));
    }
    return labels;
}

void SalesSplineChart::paintEvent(QPaintEvent*) {
    if (!hasCurve())
        return;
    const QSizeF size = this->size();
    const double w = size.width() - leftInset - rightInset;
    const double h = size.height() - topInset - bottomInset;
    if (w <= 0 || h <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.85);
    painter.setFont(small);
    const QFontMetricsF metrics(small);

    const QStringList grid = gridLabels(_values);
    for (int step = 0; step <= 4; ++step) {
        // Step 0 is the bottom line, the same order as gridLabels(), so grid[step] belongs to this
        // line.
        const double y = topInset + h - h * step / 4;
        painter.setPen(QPen(kGrid, 1));
        painter.drawLine(QPointF(leftInset, y), QPointF(size.width() - rightInset, y));
        painter.setPen(kLabel);
        // The text ends 8 pixels before the grid line begins and is centred on its height.
        const QRectF box(0, y - metrics.height() / 2, leftInset - 8, metrics.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, grid[step]);
    }

    const QList<QPointF> at = points(_values, size);
    painter.setPen(QPen(kCurve, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A path of one point has no segment to stroke, so a filled dot is drawn instead.
    if (at.size() == 1) {
        painter.setBrush(kCurve);
        painter.drawEllipse(at.first(), 2.2, 2.2);
        painter.setBrush(Qt::NoBrush);
    } else {
        QPainterPath curve(at.first());
        for (qsizetype i = 1; i < at.size(); ++i) {
            // Both control points sit halfway across, each at the height of its nearer end. The
            // curve therefore leaves and reaches its points level and does not swing above or
            // below the two values.
            const double midX = (at[i - 1].x() + at[i].x()) / 2;
            curve.cubicTo(QPointF(midX, at[i - 1].y()), QPointF(midX, at[i].y()), at[i]);
        }
        painter.drawPath(curve);
    }

    painter.setPen(kLabel);
    const double labelTop = size.height() - bottomInset + 8;
    // Bounded by both lists as well as by six, so fewer labels than points leaves the later points
    // unlabelled.
    for (qsizetype i = 0; i < std::min<qsizetype>({6, at.size(), _labels.size()}); ++i) {
        const double width = metrics.horizontalAdvance(_labels[i]) + 4;
        painter.drawText(QRectF(at[i].x() - width / 2, labelTop, width, metrics.height()), Qt::AlignCenter,
                         _labels[i]);
    }
}
