#pragma once

#include "data/models/MedicineModel.h"

#include <QStringList>
#include <QWidget>

class InventoryProvider;
class ProductListModel;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

// The counter's left side: the search header, the category chips and the product list, all drawn
// from the catalogue's filter. Keyboard: arrows move from the search into the list, Enter in the
// list chooses the medicine, Enter in the search chooses the only match (a scanned barcode).
class ProductSide : public QWidget {
    Q_OBJECT

public:
    explicit ProductSide(InventoryProvider& inventory, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return _search; }
    QListView* productList() const { return _list; }
    void focusSearch();
    // A short sign on the scanner badge that a scanned pack went on the bill.
    void flashAdded(const MedicineModel& medicine);

signals:
    void medicineChosen(const MedicineModel& medicine);
    // Enter on a text that is exactly this medicine's barcode: a scanned pack.
    void medicineScanned(const MedicineModel& medicine);
    void historyRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* buildHeader(QVBoxLayout* layout);
    void buildChipRow(QVBoxLayout* layout);
    void buildStack(QVBoxLayout* layout);
    void redraw();
    void showScannerBadge(bool flashing, const QString& text);
    void rebuildChips(const QStringList& categories);
    void searchEntered();
    void choose(const QModelIndex& index);

    InventoryProvider& _inventory;
    QLineEdit* _search;
    QWidget* _chipRow;
    QHBoxLayout* _chipLayout;
    QStringList _chipTexts;
    QStackedWidget* _stack;
    QProgressBar* _loading;
    QWidget* _empty;
    QListView* _list;
    ProductListModel* _model;
    QLabel* _scanner;
    QTimer* _flashEnd;
};
