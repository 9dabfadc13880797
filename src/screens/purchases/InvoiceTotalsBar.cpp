/*
 * Shows the draft's subtotal, tax and total beside the save button. The provider's change signal
 * drives the figures, which are read afresh and not computed here. A click is only passed on as a
 * signal: the owner runs the save and switches the busy state on and off through setSubmitting().
 */
#include "InvoiceTotalsBar.h"

#include "FormParts.h"
#include "components/common/Icons.h"
#include "components/common/Spinner.h"
#include "core/Formatters.h"
#include "providers/PurchaseProvider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The labels, button and spinner are made without a parent; the layout set on this frame below
// takes them over.
InvoiceTotalsBar::InvoiceTotalsBar(PurchaseProvider& purchases, QWidget* parent)
    : QFrame(parent), _purchases(purchases), _subtotal(new QLabel), _tax(new QLabel), _total(new QLabel),
      _save(FormParts::button(QStringLiteral("purchaseSave"), QStringLiteral("Save & Inward Stock"))),
      _spinner(new Spinner(Qt::white, 16)) {
    setObjectName(QStringLiteral("invoiceTotalsBar"));
    setProperty("role", QStringLiteral("card"));
    auto* totals = new QVBoxLayout;
    totals->setSpacing(2);
    _subtotal->setObjectName(QStringLiteral("purchaseSubtotal"));
    _tax->setObjectName(QStringLiteral("purchaseTax"));
    _total->setObjectName(QStringLiteral("purchaseTotal"));
    _total->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    for (QLabel* label : {_subtotal, _tax, _total}) {
        label->setAlignment(Qt::AlignRight);
        totals->addWidget(label);
    }
    _save->setProperty("role", QStringLiteral("primary"));
    _save->setIcon(Icons::icon(Icons::Kind::Check, Qt::white, 18));
    // Sets the idle state through the same path as later changes, which hides the spinner and
    // escapes the ampersand in the button's text.
    setSubmitting(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->addStretch(1);
    layout->addLayout(totals);
    layout->addWidget(_spinner);
    layout->addWidget(_save);

    connect(_save, &QPushButton::clicked, this, &InvoiceTotalsBar::saveRequested);
    connect(&_purchases, &PurchaseProvider::changed, this, &InvoiceTotalsBar::_refresh);
    // The signal tells of later changes only, so the present draft is read once here.
    _refresh();
}

void InvoiceTotalsBar::_refresh() {
    _subtotal->setText(QStringLiteral("Subtotal: ") + Formatters::currency(_purchases.draftSubtotal()));
    _tax->setText(QStringLiteral("GST Tax: ") + Formatters::currency(_purchases.draftTaxAmount()));
    _total->setText(QStringLiteral("TOTAL INVOICE AMOUNT: ") +
                    Formatters::currency(_purchases.draftTotalAmount()));
}

void InvoiceTotalsBar::setSubmitting(bool submitting) {
    const QString text =
        submitting ? QStringLiteral("Inwarding Stock...") : QStringLiteral("Save & Inward Stock");
    // Disabled while saving, so a second click cannot request the same save again.
    _save->setEnabled(!submitting);
    // "&&": a single "&" would make the next letter a shortcut and hide the ampersand.
    _save->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // The plain text with its single ampersand, since the doubled one is meant for drawing the
    // button and not for screen readers.
    _save->setAccessibleName(text);
    _spinner->setVisible(submitting);
}
