#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>

class AppContext;
class DraftLinesCard;
class InvoiceTotalsBar;
class LineItemForm;
class QLabel;
class QPushButton;
class QScrollArea;
class Spinner;
class SupplierInvoiceCard;

// Purchases: a supplier's invoice entered by hand or read from its photo into the purchase draft,
// checked line by line (margins, totals, the rate watch) and saved as incoming stock with
// "Save & Inward Stock" (Ctrl+S). The draft lives in PurchaseProvider, so it outlasts the page.
class PurchaseEntryScreen : public QWidget {
    Q_OBJECT

public:
    explicit PurchaseEntryScreen(AppContext& ctx, QWidget* parent = nullptr);

    SupplierInvoiceCard* invoiceCard() const { return _invoice; }
    LineItemForm* lineForm() const { return _form; }
    DraftLinesCard* linesCard() const { return _lines; }
    InvoiceTotalsBar* totalsBar() const { return _totals; }
    QPushButton* scanButton() const { return _scan; }
    bool isScanning() const { return _scanning; }

    // Where the photo comes from: the file dialog, or for tests a given path ("" is a cancel).
    void setImageChooser(std::function<QString(QWidget*)> chooser) { _chooseImage = std::move(chooser); }

    void save();
    void openAddSupplier();
    void openEditLine(int row);
    void openCreateMedicine();
    // The photo intake: choose a photo, have it read, put its supplier and lines into the draft.
    QCoro::Task<void> scanInvoice();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // False when the supplier invoice is already recorded and the user does not want it twice.
    bool confirmNotRecorded(const QString& number);
    void _setScanning(bool scanning);

    AppContext& _ctx;
    SupplierInvoiceCard* _invoice;
    LineItemForm* _form;
    DraftLinesCard* _lines;
    InvoiceTotalsBar* _totals;
    QPushButton* _scan;
    Spinner* _scanSpinner;
    QScrollArea* _scroll;
    std::function<QString(QWidget*)> _chooseImage;
    bool _scanning = false;
    bool _loaded = false;
};
