/*
 * Asks for confirmation before one medicine is deleted, then carries the deletion out. The
 * constructor copies the medicine's id and keeps a reference to the inventory, so the inventory
 * must outlive the dialog while the medicine passed in need not. Cancel leads to reject(); Delete
 * leads to confirm(), which reaches accept() only once the inventory call has returned without
 * throwing.
 */
#include "DeleteMedicineDialog.h"
#include "components/common/BottomNotice.h"

#include "core/Errors.h"
#include "providers/InventoryProvider.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DeleteMedicineDialog::DeleteMedicineDialog(InventoryProvider& inventory, const MedicineModel& medicine,
                                           QWidget* parent)
    : QDialog(parent), _inventory(inventory), _medicineId(medicine.id) {
    setObjectName(QStringLiteral("deleteMedicineDialog"));
    const QString title = QStringLiteral("Delete Product from Inventory?");
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("deleteTitle"));
    heading->setProperty("role", QStringLiteral("sectionTitle"));
    layout->addWidget(heading);
    auto* text = new QLabel(messageFor(medicine.name), this);
    text->setObjectName(QStringLiteral("deleteText"));
    // A medicine name is free text: with QLabel's automatic detection, a name containing something
    // like <b> could be rendered as markup instead of being shown literally.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setMinimumWidth(380);
    layout->addWidget(text);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* remove = new QPushButton(QStringLiteral("Delete"), this);
    remove->setObjectName(QStringLiteral("deleteButton"));
    remove->setProperty("role", QStringLiteral("danger"));
    // Push buttons in a dialog are auto-default unless told otherwise, so tabbing to Delete would
    // make Enter press it. With this off, Enter still goes to Cancel, and Space presses the
    // focused Delete.
    remove->setAutoDefault(false);
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(remove, &QPushButton::clicked, this, &DeleteMedicineDialog::confirm);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    layout->addLayout(buttons);
    cancel->setFocus();
}

QString DeleteMedicineDialog::messageFor(const QString& medicineName) {
    return QStringLiteral("Are you sure you want to remove \"") + medicineName +
           QStringLiteral("\" and all associated batches?\nThis will also remove it from cloud storage.");
}

bool DeleteMedicineDialog::confirm() {
    try {
        _inventory.deleteMedicine(_medicineId);
    } catch (const std::exception& error) {
        // The dialog stays open so the user can try again or cancel.
        qWarning().noquote() << "Deleting medicine failed:" << error.what();
        BottomNotice::showError(this, QStringLiteral("Could not delete the medicine: ") +
                                          QString::fromUtf8(error.what()));
        return false;
    }
    // Reached only when nothing was thrown, so a listener on accepted() can take the deletion as
    // done.
    accept();
    return true;
}
