/*
 * Shows the purchase draft's supplier and collects the invoice number, date and payment status.
 * PurchaseProvider owns the chosen supplier: a pick in the box goes to setSupplier, and a changed
 * signal from either provider rebuilds the box from their state, so the choice itself is not kept
 * here. Number, date and status stay in their widgets until they are read through the accessors.
 * The _dateChosen flag tells a date changed since the last reset from the default of today.
 */
#include "SupplierInvoiceCard.h"

#include "FormParts.h"
#include "components/common/ElidingComboBox.h"
#include "components/common/Icons.h"
#include "core/AppTheme.h"
#include "core/Clock.h"
#include "core/Formatters.h"
#include "providers/PurchaseProvider.h"
#include "providers/SupplierProvider.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

SupplierInvoiceCard::SupplierInvoiceCard(SupplierProvider& suppliers, PurchaseProvider& purchases,
                                         QWidget* parent)
    : QFrame(parent), _suppliers(suppliers), _purchases(purchases), _supplier(new ElidingComboBox),
      _add(new QToolButton), _invoiceNumber(FormParts::lineEdit(QStringLiteral("purchaseInvoiceNumber"),
                                                                QStringLiteral("Supplier Invoice # *"),
                                                                QStringLiteral("e.g. APEX/2026/891"))),
      _date(new QDateEdit), _status(FormParts::comboBox(QStringLiteral("purchasePaymentStatus"),
                                                        QStringLiteral("Payment Status"))) {
    setObjectName(QStringLiteral("supplierInvoiceCard"));
    _supplier->setObjectName(QStringLiteral("purchaseSupplierSelect"));
    _supplier->setAccessibleName(QStringLiteral("Select Supplier *"));
    setProperty("role", QStringLiteral("card"));
    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Supplier & Invoice Details"));
    title->setProperty("role", QStringLiteral("sectionTitle"));
    outer->addWidget(title);

    // Long names are cut with an ellipsis (by the box) rather than widening the card.
    _supplier->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _supplier->setMinimumContentsLength(16);
    _supplier->setPlaceholderText(QStringLiteral("Choose the supplier"));
    _add->setObjectName(QStringLiteral("purchaseAddSupplier"));
    _add->setProperty("role", QStringLiteral("icon"));
    _add->setToolTip(QStringLiteral("Add new supplier"));
    _add->setAccessibleName(QStringLiteral("Add new supplier"));
    _add->setIcon(Icons::icon(Icons::Kind::Plus, AppTheme::lightTheme().primary, 20));
    _date->setObjectName(QStringLiteral("purchaseInvoiceDate"));
    _date->setAccessibleName(QStringLiteral("Invoice Date"));
    _date->setCalendarPopup(true);
    _date->setDisplayFormat(QStringLiteral("dd MMM yyyy"));
    // The item data holds the short status that paymentStatus returns; the longer text is for
    // display and can be reworded without changing that value.
    _status->addItem(QStringLiteral("Unpaid (Add to Supplier Khata)"), QStringLiteral("Unpaid"));
    _status->addItem(QStringLiteral("Paid in Cash/Bank"), QStringLiteral("Paid"));
    resetInvoiceDate();

    auto* supplierRow = new QWidget;
    auto* supplierLayout = new QHBoxLayout(supplierRow);
    supplierLayout->setContentsMargins(0, 0, 0, 0);
    supplierLayout->addWidget(FormParts::column(_supplier, {}), 1);
    supplierLayout->addWidget(_add, 0, Qt::AlignBottom);
    // A plain QBoxLayout, because fitWidth turns its direction between row and column at run time.
    // In a row the stretches 3, 2, 2, 2 give the supplier about a third of the width.
    _fields = new QBoxLayout(QBoxLayout::LeftToRight);
    _fields->addWidget(supplierRow, 3);
    _fields->addWidget(FormParts::column(_invoiceNumber, {}), 2);
    _fields->addWidget(FormParts::column(_date, {}), 2);
    _fields->addWidget(FormParts::column(_status, {}), 2);
    outer->addLayout(_fields);
    setTabOrder(_supplier, _add);
    setTabOrder(_add, _invoiceNumber);
    setTabOrder(_invoiceNumber, _date);
    setTabOrder(_date, _status);

    connect(_add, &QToolButton::clicked, this, &SupplierInvoiceCard::addSupplierRequested);
    // activated fires for a user's choice only, so refilling the box in _fillSuppliers does not
    // write back to the draft. An id no longer in the list changes nothing.
    connect(_supplier, &QComboBox::activated, this, [this](int index) {
        const QString id = _supplier->itemData(index).toString();
        for (const SupplierModel& supplier : _suppliers.suppliers()) {
            if (supplier.id == id) {
                _purchases.setSupplier(supplier);
                return;
            }
        }
    });
    // userDateChanged also follows a setDate from code, which is why resetInvoiceDate blocks
    // signals and clears the flag.
    connect(_date, &QDateEdit::userDateChanged, this, [this] { _dateChosen = true; });
    connect(&_suppliers, &SupplierProvider::changed, this, &SupplierInvoiceCard::_fillSuppliers);
    connect(&_purchases, &PurchaseProvider::changed, this, &SupplierInvoiceCard::_fillSuppliers);
    _fillSuppliers();
}

void SupplierInvoiceCard::_fillSuppliers() {
    const std::optional<SupplierModel> chosen = _purchases.selectedSupplier();
    // Clearing and refilling would otherwise report index changes that no user made.
    const QSignalBlocker quiet(_supplier);
    _supplier->clear();
    int current = -1;
    for (const SupplierModel& supplier : _suppliers.suppliers()) {
        // count() is read before the item is added, so it is the row this supplier is about to
        // get: with two items in the box, the third gets row 2.
        if (chosen && supplier.id == chosen->id)
            current = _supplier->count();
        _supplier->addItem(supplier.name + QStringLiteral(" (Due: ") +
                               Formatters::currency(supplier.outstandingBalance) + QLatin1Char(')'),
                           supplier.id);
    }
    // Without a chosen supplier, or with one missing from the list, -1 leaves the box without a
    // selection and shows the placeholder.
    _supplier->setCurrentIndex(current);
}

QString SupplierInvoiceCard::paymentStatus() const {
    return _status->currentData().toString();
}

QDateTime SupplierInvoiceCard::invoiceDate() const {
    // With 3 March picked and the clock at 14:20, this gives 3 March 14:20 local time.
    return QDateTime(_date->date(), Clock::now().time(), Qt::LocalTime);
}

void SupplierInvoiceCard::resetInvoiceDate() {
    const QSignalBlocker quiet(_date);
    _date->setDate(Clock::now().date());
    _dateChosen = false;
}

void SupplierInvoiceCard::fitWidth(int width) {
    // The limit itself counts as wide: 650 gives a row, 649 a column.
    _row = width >= rowLayoutMinWidth;
    _fields->setDirection(_row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}
