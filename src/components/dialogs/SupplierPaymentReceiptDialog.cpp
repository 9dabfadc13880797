/*
 * Shows one supplier payment as a read-only voucher and turns the same data into a PDF for
 * printing or saving. The dialog keeps its own supplier, entry and previous payable, and both the
 * rows on screen and voucherPdf read these, so the two stay in step. The rows are filled once in
 * the constructor, while the PDF is generated anew for each print or save. Errors of type
 * KestoraError from either action end as a notice on the dialog, which stays open.
 */
#include "SupplierPaymentReceiptDialog.h"

#include "AccountFormParts.h"
#include "components/common/BottomNotice.h"
#include "components/common/DocumentOutput.h"
#include "components/common/DocumentShop.h"
#include "components/common/Icons.h"
#include "core/AppTheme.h"
#include "core/Errors.h"
#include "core/Formatters.h"
#include "services/PdfService.h"
#include "services/SettingsService.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Supplier and entry are taken by value and moved into the members, so the body must read the
// members and not the emptied parameters. The settings are held by reference and read again
// whenever a PDF is made, so they must outlive the dialog.
SupplierPaymentReceiptDialog::SupplierPaymentReceiptDialog(SettingsService& settings, SupplierModel supplier,
                                                           LedgerEntryModel entry, double previousPayable,
                                                           QWidget* parent)
    : QDialog(parent), _settings(settings), _supplier(std::move(supplier)), _entry(std::move(entry)),
      _previousPayable(previousPayable) {
    setObjectName(QStringLiteral("supplierPaymentReceiptDialog"));
    setWindowTitle(QStringLiteral("Payment Receipt Voucher"));
    setModal(true);
    setMinimumWidth(420);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    auto* tick = new QLabel;
    tick->setPixmap(
        Icons::icon(Icons::Kind::Check, AppTheme::status(AppTheme::Status::Green), 24).pixmap(24, 24));
    auto* title = new QLabel(QStringLiteral("Payment Receipt Voucher"));
    title->setProperty("role", QStringLiteral("sectionTitle"));
    heading->addWidget(tick);
    heading->addWidget(title, 1);
    layout->addLayout(heading);
    // _rows() reads the members set in the initialiser list and returns a box without a parent;
    // the layout gives it to the dialog.
    layout->addWidget(_rows());

    auto* buttons = new QHBoxLayout;
    auto* close = AccountFormParts::button(QStringLiteral("receiptClose"), QStringLiteral("Close"));
    auto* save = AccountFormParts::button(QStringLiteral("receiptSave"), QStringLiteral("Save PDF"));
    auto* print = AccountFormParts::button(QStringLiteral("receiptPrint"),
                                           QStringLiteral("Print / Save PDF Receipt"), true);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(save);
    buttons->addWidget(print);
    layout->addLayout(buttons);
    // Only Close ends the dialog. Save and print leave it open, so the user can do both or try
    // again after an error.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(save, &QPushButton::clicked, this, &SupplierPaymentReceiptDialog::saveVoucher);
    connect(print, &QPushButton::clicked, this, &SupplierPaymentReceiptDialog::printVoucher);
    print->setFocus();
}

// Builds the caption and value grid from top to bottom. The lambda shares the `row` counter by
// reference, so an optional row can be left out without leaving a gap or renumbering the others.
QWidget* SupplierPaymentReceiptDialog::_rows() {
    auto* box = new QFrame;
    box->setProperty("role", QStringLiteral("card"));
    auto* grid = new QGridLayout(box);
    int row = 0;
    const auto add = [&](const QString& name, const QString& label, const QString& value,
                         const QString& style) {
        auto* left = new QLabel(label);
        auto* right = new QLabel(value);
        right->setObjectName(name);
        // A screen reader hears the caption from its own label, then this value (named by itself).
        right->setAccessibleName(value);
        right->setAccessibleDescription(label);
        right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Lets the user select a value with the mouse, for instance to copy the voucher reference.
        right->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (!style.isEmpty())
            right->setStyleSheet(style);
        grid->addWidget(left, row, 0);
        grid->addWidget(right, row, 1);
        ++row;
    };
    add(QStringLiteral("receiptReference"), QStringLiteral("Voucher Reference"), voucherReference(), {});
    add(QStringLiteral("receiptDate"), QStringLiteral("Date"), Formatters::dateTime(_entry.createdAt), {});
    add(QStringLiteral("receiptSupplier"), QStringLiteral("Supplier Name"), _supplier.name, {});
    add(QStringLiteral("receiptMode"), QStringLiteral("Payment Mode"), _entry.paymentMode, {});
    // A missing note and an empty one are treated alike: no Remarks row. Passing this test also
    // proves that the optional holds a value, which the dereference below relies on.
    if (!_entry.notes.value_or(QString()).isEmpty())
        add(QStringLiteral("receiptRemarks"), QStringLiteral("Remarks"), *_entry.notes, {});
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    // The line spans both columns and takes a grid row of its own, so `row` must advance here as
    // it does in `add`.
    grid->addWidget(rule, row++, 0, 1, 2);
    // The three amounts are shown as given, with no sum done here: the previous payable comes from
    // the caller, while the paid amount and the remaining balance come from the entry. A mismatch
    // between them would show up on the voucher uncorrected.
    add(QStringLiteral("receiptPrevious"), QStringLiteral("Previous Payable"),
        Formatters::currency(_previousPayable), {});
    add(QStringLiteral("receiptAmount"), QStringLiteral("Amount Paid"), Formatters::currency(_entry.amount),
        QStringLiteral("font-weight: 700; color: %1;")
            .arg(AppTheme::css(AppTheme::status(AppTheme::Status::Green))));
    add(QStringLiteral("receiptRemaining"), QStringLiteral("Balance Remaining"),
        Formatters::currency(_entry.balanceAfter), QStringLiteral("font-weight: 700;"));
    return box;
}

// An absent reference and an empty one both fall back to the entry's id; the optional is
// dereferenced only when it holds text.
QString SupplierPaymentReceiptDialog::voucherReference() const {
    return _entry.referenceId.value_or(QString()).isEmpty() ? _entry.id : *_entry.referenceId;
}

// Nothing is cached, so a change in the shop settings between two calls shows in the second PDF,
// while the payment data stays as the dialog was opened with.
QByteArray SupplierPaymentReceiptDialog::voucherPdf() const {
    return PdfService::generateSupplierVoucherPdf(_supplier, _entry, _previousPayable,
                                                  documentShop(_settings));
}

// The PDF is generated inside the try block, so a KestoraError raised while building it is
// reported the same way as one raised while printing. Other exception types are not caught here.
void SupplierPaymentReceiptDialog::printVoucher() {
    try {
        DocumentOutput output(this);
        output.print(voucherPdf(), PdfService::supplierVoucherDocumentName(_entry));
    } catch (const KestoraError& error) {
        BottomNotice::showError(this, QStringLiteral("Print failed: ") + error.message());
    }
}

void SupplierPaymentReceiptDialog::saveVoucher() {
    try {
        DocumentOutput output(this);
        // The success notice depends on save() returning true. A false result without an exception
        // ends quietly, with neither notice.
        if (output.save(voucherPdf(), PdfService::supplierVoucherDocumentName(_entry)))
            BottomNotice::showSuccess(this, QStringLiteral("Voucher saved"));
    } catch (const KestoraError& error) {
        BottomNotice::showError(this, QStringLiteral("Saving failed: ") + error.message());
    }
}
