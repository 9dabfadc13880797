#pragma once

#include "data/models/MedicineModel.h"

#include <QFrame>

class InventoryProvider;
class MedicinePicker;
class PurchaseProvider;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

// "Add Medicine Line Item": the medicine picker and the line's batch, expiry, dosage form, HSN code,
// rates, GST slab and quantities, read by the line rules into a draft line ("Add Row" for a normal line,
// the free button for a line of free packs only). Messages stand under their fields; the first one
// also shows in a red notice. Enter in the last field adds the line; the medicine field then has
// the keyboard again.
class LineItemForm : public QFrame {
    Q_OBJECT

public:
    // With at least this much room, the wide layout is used.
    static constexpr int wideLayoutMinWidth = 750;

    LineItemForm(InventoryProvider& inventory, PurchaseProvider& purchases, QWidget* parent = nullptr);

    MedicinePicker* picker() const { return _picker; }
    QLineEdit* field(const QString& objectName) const;
    QComboBox* unitBox() const { return _unit; }
    QComboBox* gstBox() const { return _gst; }
    QPushButton* addButton() const { return _addRow; }
    QPushButton* freeButton() const { return _addFree; }
    QToolButton* createMedicineButton() const { return _create; }
    bool isWideLayout() const { return _wide; }
    // The wide or the narrow layout for the width the page has to give.
    void fitWidth(int width);

    // Adds a line from the form; returns whether one was added.
    bool addLine(bool freeLine);
    void focusMedicine();

signals:
    void createMedicineRequested();

private:
    void _buildMedicineRow(QVBoxLayout* outer);
    void _prepareFields();
    void _buildCells();
    void _setTabOrder();
    void _connectSignals();
    void _chosen(const MedicineModel& medicine);
    void _refreshUnit();
    void _applyLayout(bool wide);
    void _reset();

    InventoryProvider& _inventory;
    PurchaseProvider& _purchases;
    MedicinePicker* _picker;
    QToolButton* _create;
    QLineEdit* _batch;
    QLineEdit* _expiry;
    QComboBox* _unit;
    QLineEdit* _tabs;
    QLineEdit* _hsn;
    QLineEdit* _rate;
    QLineEdit* _mrp;
    QLineEdit* _sale;
    QComboBox* _gst;
    QLineEdit* _quantity;
    QLineEdit* _free;
    QLabel* _freeLabel;
    QPushButton* _addRow;
    QPushButton* _addFree;
    QLabel* _medicineError;
    QLabel* _batchError;
    QLabel* _expiryError;
    QLabel* _tabsError;
    QLabel* _hsnError;
    QLabel* _rateError;
    QLabel* _mrpError;
    QLabel* _saleError;
    QLabel* _quantityError;
    QLabel* _freeError;
    QWidget* _tabsBox = nullptr;
    QList<QWidget*> _cells; // the field columns in form order
    QGridLayout* _grid;
    bool _wide = true;
};
