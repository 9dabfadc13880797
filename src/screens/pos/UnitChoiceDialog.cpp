/*
 * Asks whether a whole strip or a single tablet goes to the cart, showing the price of each. The
 * constructor works out both prices from the medicine and the batch and keeps neither object.
 * Button clicks and the S and T keys all end in choose(), which closes the dialog and reports the
 * unit by signal.
 */
#include "UnitChoiceDialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

UnitChoiceDialog::UnitChoiceDialog(const MedicineModel& medicine, const BatchModel& batch, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("unitChoiceDialog"));
    const QString title = QStringLiteral("Add ") + medicine.name + QStringLiteral(" to Cart");
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title);
    heading->setProperty("role", QStringLiteral("sectionTitle"));
    layout->addWidget(heading);
    auto* pack =
        new QLabel(QStringLiteral("Pack configuration: %1 tablets per strip").arg(medicine.packSize));
    pack->setObjectName(QStringLiteral("unitPackText"));
    layout->addWidget(pack);

    // A pack size of 0 or less counts as 1, which avoids dividing by zero. A strip at 100.00 with
    // 15 tablets gives 6.67 per tablet; the rounding affects only the label.
    const double perTablet = batch.saleRate / std::max(1, medicine.packSize);
    _strip =
        new QPushButton(QStringLiteral("Full Strip\n(₹%1)").arg(QString::number(batch.saleRate, 'f', 2)));
    _strip->setObjectName(QStringLiteral("unitFullStrip"));
    _strip->setToolTip(QStringLiteral("Full Strip [S]"));
    _tablet =
        new QPushButton(QStringLiteral("Loose Tablet\n(₹%1/tab)").arg(QString::number(perTablet, 'f', 2)));
    _tablet->setObjectName(QStringLiteral("unitLooseTablet"));
    _tablet->setToolTip(QStringLiteral("Loose Tablet [T]"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {_strip, _tablet}) {
        // Named by the label's first line; the price of the second line is its description.
        button->setAccessibleName(button->text().section(QLatin1Char('\n'), 0, 0));
        // "Full Strip\n(₹100.00)" yields the name "Full Strip" and the description "₹100.00".
        button->setAccessibleDescription(button->text()
                                             .section(QLatin1Char('\n'), 1, 1)
                                             .remove(QLatin1Char('('))
                                             .remove(QLatin1Char(')')));
        button->setMinimumSize(150, 64);
        buttons->addWidget(button);
    }
    _strip->setProperty("role", QStringLiteral("primary"));
    _strip->setDefault(true);
    layout->addLayout(buttons);
    connect(_strip, &QPushButton::clicked, this, [this] { choose(QStringLiteral("Strip")); });
    connect(_tablet, &QPushButton::clicked, this, [this] { choose(QStringLiteral("Tablet")); });
    _strip->setFocus();
}

// Letters reach the dialog because push buttons do not use them. Other keys go to QDialog, where
// Esc rejects without emitting unitChosen.
void UnitChoiceDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_S) {
        choose(QStringLiteral("Strip"));
        return;
    }
    if (event->key() == Qt::Key_T) {
        choose(QStringLiteral("Tablet"));
        return;
    }
    QDialog::keyPressEvent(event);
}

// Closes first, then emits, so a receiver that opens another window or moves the focus does not do
// so beneath this dialog.
void UnitChoiceDialog::choose(const QString& unit) {
    accept();
    emit unitChosen(unit);
}
