#pragma once

#include "data/models/PurchaseOrderModel.h"

#include <QDialog>
#include <functional>

class AppContext;
class PdfPreviewWidget;
class QListWidget;
class QPushButton;

// Stored purchase orders, newest first: the chosen one previewed as its PDF, printed, saved, or
// received (its lines go to the purchase entry screen, which opens).
class PurchaseOrdersDialog : public QDialog {
    Q_OBJECT

public:
    PurchaseOrdersDialog(AppContext& context, QList<PurchaseOrderModel> orders,
                         std::function<void(int page)> navigate, QWidget* parent = nullptr);

    QListWidget* list() const { return _list; }
    // The chosen order's PDF, with the shop details as they are now.
    QByteArray currentPdf() const;
    void printCurrent();
    void saveCurrent();
    void receiveCurrent();

    // The shell's page of the purchase entry screen.
    static constexpr int kPurchaseEntryPage = 4;

private:
    void showCurrent();
    const PurchaseOrderModel* current() const;

    AppContext& _context;
    QList<PurchaseOrderModel> _orders;
    std::function<void(int)> _navigate;
    QListWidget* _list;
    PdfPreviewWidget* _preview;
    QPushButton* _print;
    QPushButton* _save;
    QPushButton* _receive;
};
