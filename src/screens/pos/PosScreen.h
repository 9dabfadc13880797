#pragma once

#include "data/models/InvoiceModel.h"

#include <QWidget>

class AddToCartFlow;
class AppContext;
class CartStation;
class MobileCartBar;
class PaymentDialog;
class ProductSide;
class QDialog;
class QFrame;

// The sales counter: the product side (search, categories, products) and, on a wide window, the cart
// station beside it; on a narrow one the mobile cart bar under the products. F1 starts a new bill,
// F2 goes to the search, F4 pays. The bill lives in PosProvider, so it survives leaving the page.
class PosScreen : public QWidget {
    Q_OBJECT

public:
    explicit PosScreen(AppContext& ctx, QWidget* parent = nullptr);

    ProductSide* productSide() const { return _products; }
    CartStation* cartStation() const { return _station; }
    MobileCartBar* mobileCartBar() const { return _mobileBar; }
    bool isDesktopLayout() const { return _desktop; }

    // The pay action: a red notice for an empty cart, the NRX step for a scheduled drug, then the
    // payment dialog.
    void pay();
    void newBill();
    void focusSearch();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLayout();
    void openPayment();
    void saleCompleted(const InvoiceModel& invoice, bool openPreview);
    void openPreview(const InvoiceModel& invoice);
    void openCustomerDialog();
    void openNewCustomerDialog();
    void openHeldCarts();
    void openDiscount();
    void openBillDate();
    void openSalesHistory();
    // Opens a dialog without blocking and gives the search the focus back when it closes.
    void openDialog(QDialog* dialog);

    AppContext& _ctx;
    ProductSide* _products;
    CartStation* _station;
    MobileCartBar* _mobileBar;
    QFrame* _rule;
    AddToCartFlow* _flow;
    bool _desktop = true;
    bool _loaded = false;
};
