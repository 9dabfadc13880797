/*
 * Asks for one bill-wide discount percentage in a modal form. The constructor fills the field from
 * the provider's current discount, and apply() hands the typed value back to the same provider and
 * closes the dialog. Cancel rejects without touching the provider, so the bill changes only
 * through Apply.
 */
#include "DiscountDialog.h"

#include "providers/PosProvider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DiscountDialog::DiscountDialog(PosProvider& pos, QWidget* parent)
    : QDialog(parent), _pos(pos), _percent(new QLineEdit) {
    setObjectName(QStringLiteral("discountDialog"));
    setWindowTitle(QStringLiteral("Set Bill Discount %"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Set Bill Discount %"));
    title->setProperty("role", QStringLiteral("sectionTitle"));
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Discount Percentage (%)")));
    auto* field = new QHBoxLayout;
    _percent->setObjectName(QStringLiteral("discountPercent"));
    _percent->setAccessibleName(QStringLiteral("Discount Percentage (%)"));
    _percent->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _percent->setText(QString::number(pos.overallDiscountPercent(), 'f', 0));
    field->addWidget(_percent, 1);
    field->addWidget(new QLabel(QStringLiteral("%")));
    layout->addLayout(field);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("discountCancel"));
    auto* applyButton = new QPushButton(QStringLiteral("Apply"));
    applyButton->setObjectName(QStringLiteral("discountApply"));
    applyButton->setProperty("role", QStringLiteral("primary"));
    for (QPushButton* button : {cancel, applyButton}) {
        button->setAccessibleName(button->text());
        // Push buttons in a dialog are auto-default, so a focused Cancel would take over the Enter
        // key. With that off and Apply set as the default below, Enter means Apply.
        button->setAutoDefault(false);
    }
    applyButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(applyButton);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(applyButton, &QPushButton::clicked, this, &DiscountDialog::apply);
    // The old value is selected so that the first digit typed replaces it.
    _percent->selectAll();
    _percent->setFocus();
}

void DiscountDialog::apply() {
    bool ok = false;
    // The parse follows the C locale, whatever the system's language: " 7.5 " gives 7.5, while
    // "7,5" fails and leaves ok false. An emptied field fails too, so clearing it and applying
    // sets the discount to 0.
    const double percent = _percent->text().trimmed().toDouble(&ok);
    _pos.setOverallDiscount(ok ? percent : 0.0);
    accept();
}
