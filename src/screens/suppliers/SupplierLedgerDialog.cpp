/*
 * Lays out one supplier's details, a payment button and the list of ledger entries, or a notice
 * when there are none. The supplier and the entries are handed in at construction and kept, so the
 * balance and the rows are a snapshot. A click on a row's print button and the activation of a row
 * both end in requestVoucher, which passes on payments only. The dialog stores nothing and opens
 * no other dialog; it emits signals and leaves the rest to the receiver.
 */
#include "SupplierLedgerDialog.h"

#include "SupplierLedgerDelegate.h"
#include "SupplierTableModel.h"
#include "components/common/PartyLedgerModel.h"
#include "core/AppTheme.h"
#include "core/Formatters.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Absent, empty and blank values all read "N/A"; anything else is returned trimmed.
QString orNa(const std::optional<QString>& value) {
    const QString text = value.value_or(QString()).trimmed();
    return text.isEmpty() ? QStringLiteral("N/A") : text;
}

} // namespace

// The phone is shown as stored, without the "N/A" fallback of the two optional values.
QString SupplierLedgerDialog::contactLine(const SupplierModel& supplier) {
    return QStringLiteral("Phone: ") + supplier.phone + QStringLiteral("  |  GSTIN: ") +
           orNa(supplier.gstin) + QStringLiteral("  |  DL: ") + orNa(supplier.dlNumber);
}

SupplierLedgerDialog::SupplierLedgerDialog(const SupplierModel& supplier, QList<LedgerEntryModel> entries,
                                           QWidget* parent)
    : QDialog(parent), _supplier(supplier),
      _model(new PartyLedgerModel(&SupplierLedgerDelegate::describe, this)) {
    // The model's texts come from the delegate's static helpers, so they use the same wording as
    // the painted rows.
    _model->setActionText(&SupplierLedgerDelegate::actionText);
    setObjectName(QStringLiteral("supplierLedgerDialog"));
    setWindowTitle(supplier.name);
    setAccessibleName(QStringLiteral("Saved Receipts & Ledger History"));
    setModal(true);
    resize(800, 600);
    auto* layout = new QVBoxLayout(this);
    // makeHeader reads _supplier, which the initialiser list has already set.
    layout->addWidget(makeHeader());

    auto* headingRow = new QHBoxLayout;
    auto* heading = new QLabel(QStringLiteral("Saved Receipts & Ledger History"), this);
    heading->setProperty("role", QStringLiteral("sectionTitle"));
    auto* pay = new QPushButton(QStringLiteral("Make Payment"), this);
    pay->setObjectName(QStringLiteral("ledgerPayButton"));
    pay->setAccessibleName(pay->text());
    pay->setProperty("role", QStringLiteral("primary"));
    // A list view lets Enter travel on to the dialog after activating a row. With auto-default off
    // here and on the close button, that Enter doesn't press a button as well.
    pay->setAutoDefault(false);
    headingRow->addWidget(heading, 1);
    headingRow->addWidget(pay);
    layout->addLayout(headingRow);
    // The dialog closes first, so the receiver's payment dialog doesn't open on top of it. The
    // local copy keeps the signal's argument independent of this dialog's lifetime.
    connect(pay, &QPushButton::clicked, this, [this] {
        const SupplierModel supplier = _supplier;
        reject();
        emit paymentRequested(supplier);
    });

    _model->setEntries(std::move(entries));
    // Without entries no list is created, so list() stays null and callers have to check it.
    if (_model->rowCount() == 0) {
        auto* empty = new QLabel(
            QStringLiteral("No ledger entries or payment receipts found for this supplier."), this);
        empty->setObjectName(QStringLiteral("ledgerEmpty"));
        empty->setProperty("role", QStringLiteral("subtitle"));
        empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(empty, 1);
    } else {
        _list = new QListView(this);
        _list->setObjectName(QStringLiteral("supplierLedgerList"));
        _list->setAccessibleName(QStringLiteral("Saved Receipts & Ledger History"));
        _list->setModel(_model);
        auto* delegate = new SupplierLedgerDelegate(_list);
        _list->setItemDelegate(delegate);
        // Lets the view measure one row and use that size for the others, which holds because the
        // delegate's size hint is constant.
        _list->setUniformItemSizes(true);
        _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(delegate, &SupplierLedgerDelegate::printRequested, this,
                &SupplierLedgerDialog::requestVoucher);
        // Activation covers purchase rows too; requestVoucher filters them out.
        connect(_list, &QListView::activated, this,
                [this](const QModelIndex& index) { requestVoucher(index.row()); });
        layout->addWidget(_list, 1);
    }

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("ledgerCloseButton"));
    close->setAccessibleName(close->text());
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
}

QWidget* SupplierLedgerDialog::makeHeader() {
    auto* header = new QFrame(this);
    header->setProperty("role", QStringLiteral("card"));
    auto* row = new QHBoxLayout(header);
    const QColor primary = AppTheme::lightTheme().primary;
    auto* avatar = new QLabel(SupplierTableModel::avatarLetter(_supplier), header);
    // A fixed 44-pixel square with the 22-pixel radius below makes a circle.
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 22px; font-size: 18px; "
                                         "font-weight: 700;")
                              .arg(AppTheme::css(AppTheme::paleBackground(primary)), AppTheme::css(primary)));
    auto* names = new QVBoxLayout;
    auto* name = new QLabel(_supplier.name, header);
    name->setObjectName(QStringLiteral("ledgerSupplierName"));
    name->setProperty("role", QStringLiteral("sectionTitle"));
    auto* contact = new QLabel(contactLine(_supplier), header);
    contact->setObjectName(QStringLiteral("ledgerContact"));
    contact->setProperty("role", QStringLiteral("subtitle"));
    names->addWidget(name);
    names->addWidget(contact);
    // isOwed() picks one tone, red or green, which then serves both the text and its pale
    // background.
    const QColor tone =
        AppTheme::status(_supplier.isOwed() ? AppTheme::Status::Red : AppTheme::Status::Green);
    auto* balance =
        new QLabel(QStringLiteral("Balance: ") + Formatters::currency(_supplier.outstandingBalance), header);
    balance->setObjectName(QStringLiteral("ledgerBalance"));
    balance->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 6px 10px; "
                                          "font-weight: 700;")
                               .arg(AppTheme::css(AppTheme::paleBackground(tone)), AppTheme::css(tone)));
    row->addWidget(avatar);
    row->addLayout(names, 1);
    row->addWidget(balance);
    return header;
}

// Both the delegate's signal and the view's activation arrive here with a bare row number. The
// range check comes before entryAt and also stops the -1 of an invalid index. A purchase entry is
// silently ignored.
void SupplierLedgerDialog::requestVoucher(int row) {
    if (row < 0 || row >= _model->rowCount())
        return;
    const LedgerEntryModel& entry = _model->entryAt(row);
    if (SupplierLedgerDelegate::isPayment(entry))
        emit voucherRequested(_supplier, entry);
}
