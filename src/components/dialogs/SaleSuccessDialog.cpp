/*
 * Builds the confirmation shown after a sale and plays its entrance animation. One
 * QVariantAnimation runs from 0 to 1, and each value goes through applyProgress, which passes it
 * both to the painted mark and to the opacity effect over the texts. The constructor prepares
 * everything at progress 0, and the first showEvent starts the clock. Moving the animation by hand
 * goes through the same applyProgress, so a chosen moment looks as it would while running.
 */
#include "SaleSuccessDialog.h"

#include "components/common/Icons.h"
#include "core/AppTheme.h"
#include "core/Formatters.h"

#include <QEasingCurve>
#include <QFormLayout>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace {

// The share of the animation between `from` and `to` (both fractions of the whole), 0 to 1.
double phase(double progress, double from, double to) {
    // The clamp holds the result at 0 before the span and at 1 after it, so callers can pass the
    // overall progress at any time. For example, 0.6 in the span 0.40 to 0.85 gives 0.2 / 0.45,
    // about 0.44. `to` must be greater than `from`, or the division breaks down.
    return std::clamp((progress - from) / (to - from), 0.0, 1.0);
}

} // namespace

// The green badge with its check mark and the pale ring behind it, drawn for one moment of the
// confirmation animation.
class SuccessMark : public QWidget {
public:
    explicit SuccessMark(QWidget* parent = nullptr) : QWidget(parent) {
        // The fixed 130 pixels leave room for the ring at its widest, 120 pixels, so its edge is
        // not clipped.
        setObjectName(QStringLiteral("saleSuccessMark"));
        setFixedSize(130, 130);
    }

    void setProgress(double progress) {
        _progress = progress;
        // Only schedules a repaint; Qt merges several requests into one paintEvent, which reads
        // the latest _progress.
        update();
    }

protected:
    // Paints from back to front: ring, badge, check mark. Each shape is computed from _progress
    // alone, so any moment can be drawn without the ones before it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = rect().center();
        const QColor green = AppTheme::status(AppTheme::Status::Green);

        // The ring grows from 100 to 120 pixels across while it fades from 22 % to 2 %.
        const double ringDiameter = 100 + 20 * _progress;
        QColor ring = green;
        ring.setAlphaF(0.22 - 0.20 * _progress);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ring);
        painter.drawEllipse(centre, ringDiameter / 2, ringDiameter / 2);

        // The badge scales in with an elastic curve during the first 55 %.
        static const QEasingCurve elastic(QEasingCurve::OutElastic);
        // The elastic curve overshoots 1 before it settles, so the badge is briefly wider than its
        // final 72 pixels. From progress 0.55 on, phase() stays at 1 and the size no longer
        // changes.
        const double badge = 72 * elastic.valueForProgress(phase(_progress, 0.0, 0.55));
        painter.setBrush(green);
        painter.drawEllipse(centre, badge / 2, badge / 2);

        // The check mark scales in between 40 % and 85 %.
        const double check = 40 * phase(_progress, 0.40, 0.85);
        // Until progress 0.40, which is 440 of the 1100 ms, the size is 0 and there is nothing to
        // draw.
        if (check > 0)
            Icons::paint(painter, QRectF(centre.x() - check / 2, centre.y() - check / 2, check, check),
                         Icons::Kind::Check, Qt::white);
    }

private:
    double _progress = 0;
};

// The mark and the text container start without a parent; adding them to the layout below hands
// them to the dialog, which then deletes them. _textFade is built on _texts, so _texts has to stay
// declared before it in the class, because members are initialised in declaration order.
SaleSuccessDialog::SaleSuccessDialog(const InvoiceModel& invoice, QWidget* parent)
    : QDialog(parent), _invoice(invoice), _mark(new SuccessMark), _texts(new QWidget),
      _textFade(new QGraphicsOpacityEffect(_texts)), _animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("saleSuccessDialog"));
    setWindowTitle(QStringLiteral("Sale Completed!"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_mark, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout(_texts);
    auto* title = new QLabel(QStringLiteral("Sale Completed!"));
    title->setObjectName(QStringLiteral("saleSuccessTitle"));
    title->setProperty("role", QStringLiteral("title"));
    title->setAlignment(Qt::AlignHCenter);
    auto* number = new QLabel(QStringLiteral("Invoice #") + invoice.invoiceNumber);
    number->setObjectName(QStringLiteral("saleSuccessNumber"));
    number->setAlignment(Qt::AlignHCenter);
    texts->addWidget(title);
    texts->addWidget(number);

    auto* box = new QFrame;
    box->setProperty("role", QStringLiteral("card"));
    auto* rows = new QFormLayout(box);
    const auto value = [](const QString& objectName, const QString& text) {
        auto* label = new QLabel(text);
        label->setObjectName(objectName);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    rows->addRow(QStringLiteral("Customer"),
                 value(QStringLiteral("saleSuccessCustomer"), invoice.customerName));
    rows->addRow(QStringLiteral("Payment Mode"),
                 value(QStringLiteral("saleSuccessMode"), invoice.paymentMode));
    rows->addRow(QStringLiteral("Total Paid Amount"),
                 value(QStringLiteral("saleSuccessTotal"), Formatters::currency(invoice.totalAmount)));
    texts->addWidget(box);
    // One effect on the container fades the title, the number and the card together. The widget
    // takes ownership of the effect.
    _texts->setGraphicsEffect(_textFade);
    layout->addWidget(_texts);

    auto* buttons = new QHBoxLayout;
    auto* done = new QPushButton(QStringLiteral("Direct Done"));
    done->setObjectName(QStringLiteral("saleSuccessDone"));
    auto* print = new QPushButton(QStringLiteral("Print Bill"));
    print->setObjectName(QStringLiteral("saleSuccessPrint"));
    for (QPushButton* button : {done, print})
        button->setAccessibleName(button->text());
    done->setDefault(true);
    buttons->addWidget(done);
    buttons->addWidget(print);
    layout->addLayout(buttons);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    // Accepting first hides the dialog before the signal goes out, so a directly connected slot
    // that opens another window does not find this one still showing. The signal carries the
    // stored _invoice, since the constructor's reference may no longer be valid when the button is
    // clicked.
    connect(print, &QPushButton::clicked, this, [this] {
        accept();
        emit printRequested(_invoice);
    });
    done->setFocus();

    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->setDuration(kAnimationMs);
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { applyProgress(v.toDouble()); });
    // Sets the first frame before the dialog is shown. Without it the texts would start at the
    // effect's default opacity of 0.7 instead of invisible.
    applyProgress(0);
}

void SaleSuccessDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs once, when the dialog first appears.
    if (!_started) {
        _started = true;
        _animation->start();
    }
}

int SaleSuccessDialog::animationTime() const {
    return _animation->currentTime();
}

// Marks the animation as started, so a later show does not restart it, and stops the clock, so the
// chosen position stays. Out-of-range times are clamped. At 825 ms the progress is 0.75 and the
// text opacity (0.75 - 0.5) / 0.5 = 0.5.
void SaleSuccessDialog::setAnimationTime(int ms) {
    _started = true;
    _animation->stop();
    _animation->setCurrentTime(std::clamp(ms, 0, kAnimationMs));
    // Applied directly because valueChanged is not emitted when the new time gives the same value
    // as before.
    applyProgress(_animation->currentValue().toDouble());
}

double SaleSuccessDialog::textOpacity() const {
    return _textFade->opacity();
}

void SaleSuccessDialog::applyProgress(double progress) {
    _mark->setProgress(progress);
    // The texts fade in over the second half.
    _textFade->setOpacity(phase(progress, 0.5, 1.0));
}
