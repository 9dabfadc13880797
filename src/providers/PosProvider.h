#pragma once

#include "BillPricing.h"
#include "CartItem.h"
#include "HeldCart.h"
#include "PrescriptionDetails.h"
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "data/models/CustomerModel.h"
#include "data/models/InvoiceModel.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// A line priced above its batch's MRP: the bill may not charge that. `mrp` is the pack's MRP, which
// the caller may offer instead.
class AboveMrpError : public AppError {
public:
    AboveMrpError(const QString& message, double mrp) : AppError(message), mrp(mrp) {}
    double mrp;
};

// The sales counter: the bill being built, the parked carts, and every amount of the bill. Lines are
// kept as values here; screens read copies and change them only through the operations below.
class PosProvider : public QObject {
    Q_OBJECT

public:
    // How the shop bills, from its settings: its GSTIN's state (for the place of supply), and whether
    // it is under the composition scheme (bills of supply, no GST charged).
    struct TaxTerms {
        QString shopStateCode;
        bool composition = false;
    };

    explicit PosProvider(DatabaseHelper& db = DatabaseHelper::instance(), QObject* parent = nullptr);

    QList<CartItem> items() const { return _items; }
    QList<HeldCart> heldCarts() const { return _heldCarts; }
    std::optional<CustomerModel> selectedCustomer() const { return _selectedCustomer; }
    QString customerName() const { return _customerName; }
    QString customerPhone() const { return _customerPhone; }
    QString doctorName() const { return _prescription.doctorName; }
    QString doctorRegNo() const { return _prescription.doctorRegNo; }
    QString doctorAddress() const { return _prescription.doctorAddress; }
    QString patientName() const { return _prescription.patientName; }
    QString patientAddress() const { return _prescription.patientAddress; }
    std::optional<int> patientAge() const { return _prescription.patientAge; }
    QString patientGender() const { return _prescription.patientGender; }
    QString rxNumber() const { return _prescription.rxNumber; }
    PrescriptionDetails prescription() const { return _prescription; }
    double overallDiscountPercent() const { return _overallDiscountPercent; }
    QString paymentMode() const { return _paymentMode; }
    double tenderedAmount() const { return _tenderedAmount; }
    // The bill is stamped at checkout: until a day is chosen this reads the clock's now.
    QDateTime billDate() const;

    bool isEmpty() const { return _items.isEmpty(); }
    bool hasNRXItems() const;
    int totalItemCount() const;

    TaxTerms taxTerms() const { return _taxTerms; }
    void setTaxTerms(const TaxTerms& terms);

    // Bill amounts, recomputed on every read. Prices include GST: the payable is the subtotal less
    // the discounts, rounded; taxAmount() is the GST inside it.
    BillPricing::Bill bill() const;
    double subtotal() const;
    double itemDiscounts() const;
    double overallDiscountAmount() const;
    double totalDiscount() const;
    double taxAmount() const;
    double rawTotal() const;
    double roundOff() const;
    double grandTotal() const; // the whole-rupee net payable
    double changeAmount() const;

    // What a checkout must settle first; the screen asks the user about each.
    // A credit sale needs an account: the message when none is chosen.
    std::optional<QString> missingCreditAccount() const;
    // The chosen customer's dues once this bill is added to them (none without a customer).
    std::optional<double> balanceAfterSale() const;
    // A credit sale that takes the customer's dues past the credit limit.
    bool exceedsCreditLimit() const;
    // The payable less the cash tendered; 0 when the cash covers it.
    double cashRemaining() const;
    // A cash sale recorded as paid while money is still owed.
    bool isCashShort() const;

    // At the batch's sale rate, or at `packPrice` when given. Throws AboveMrpError when that price is
    // above the batch's MRP (a loose tablet: above the MRP's share of one tablet), AppError when no
    // loose tablets are left.
    void addItem(const MedicineModel& medicine, const BatchModel& batch,
                 const std::optional<QString>& unit = std::nullopt,
                 const std::optional<double>& packPrice = std::nullopt);
    void removeItem(int index);
    void updateQuantity(int index, int quantity);
    void toggleItemUnit(int index);
    void setOverallDiscount(double percent);
    void setBillDate(const QDateTime& date);
    void setPaymentMode(const QString& mode);
    void setTenderedAmount(double amount);
    void selectCustomer(const std::optional<CustomerModel>& customer);
    // Choosing a customer fills the patient's name (and the doctor and address the account keeps).
    void setPrescriptionDetails(const PrescriptionDetails& details);
    void holdCurrentCart(const QString& name);
    // Held carts are matched by identity; one that is no longer parked is left alone.
    void resumeCart(const HeldCart& held);
    void deleteHeldCart(const HeldCart& held);
    void clearCart();

    // Records the bill as a numbered invoice (with its items attached) and clears the cart. Each
    // scheduled line gets its own register row, signed with `pharmacistName` (the shop's setting).
    // Throws AppError("Cart is empty") without touching the store; storage failures pass through and
    // leave the cart exactly as it was.
    InvoiceModel checkout(const QString& pharmacistName = QString());

signals:
    void changed();

private:
    void _resetBill();
    // The parts of a checkout's invoice, from the cart as priced.
    InvoiceModel _invoiceHeader(const QString& number, const QDateTime& stamp,
                                const BillPricing::Bill& priced) const;
    QList<InvoiceItemModel> _invoiceLines(const QString& invoiceId, const BillPricing::Bill& priced) const;
    QList<NrxRecordModel> _registerRows(const InvoiceModel& invoice, const QString& pharmacistName) const;
    // Keeps the batches, medicines and customer the cart holds as the store now has them.
    void _apply(const StoreChanges& changes);
    // Tablets a loose line of that batch may hold: its stock in tablets less what the cart's other
    // lines of the batch take (`except` is the line being sized, -1 for a new one).
    qint64 _looseTabletsLeft(const BatchModel& batch, int packSize, qsizetype except) const;
    void _setCustomerFields(const std::optional<CustomerModel>& customer);
    qsizetype _heldIndex(const HeldCart& held) const;

    DatabaseHelper& _db;
    QList<CartItem> _items;
    QList<HeldCart> _heldCarts;
    std::optional<CustomerModel> _selectedCustomer;
    QString _customerName;
    QString _customerPhone;
    PrescriptionDetails _prescription;
    double _overallDiscountPercent = 0;
    TaxTerms _taxTerms;
    QString _paymentMode;
    double _tenderedAmount = 0;
    bool _recording = false; // a checkout is writing the current cart
    // The day chosen for the bill, if any; none means "now, at checkout".
    std::optional<QDateTime> _chosenBillDate;
    // What the selected account put on the bill, so a change of customer takes exactly that away.
    QString _doctorFromCustomer;
    QString _addressFromCustomer;
};
