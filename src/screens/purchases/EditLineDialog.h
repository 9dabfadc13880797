#pragma once

#include "providers/PurchaseDraftItem.h"

#include <QDialog>

class InventoryProvider;
class PurchaseProvider;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// "Edit <medicine>": corrects one draft line on a copy. Values the program filled in start empty
// and must be given; a medicine new to the catalogue gets its schedule chosen here. "Save Changes"
// checks the line as the line form does, applies a changed unit or pack size to the medicine (the
// catalogue's, or the new medicine's on every line), and replaces the line. A changed HSN code goes
// to the line's medicine (a new medicine's on every line); the catalogue takes it with the purchase.
class EditLineDialog : public QDialog {
    Q_OBJECT

public:
    EditLineDialog(PurchaseProvider& purchases, InventoryProvider& inventory, int position,
                   QWidget* parent = nullptr);

    // Validates and saves; returns whether it saved (and closed).
    bool save();

private:
    void _build();
    void _addUnitRow(QGridLayout* grid);
    void _addHsnRow(QGridLayout* grid, int row);
    void _addValueRows(QGridLayout* grid, int row);
    void _addButtons(QVBoxLayout* layout);
    void _refreshUnit();

    PurchaseProvider& _purchases;
    InventoryProvider& _inventory;
    const int _position;
    const PurchaseDraftItem _line;

    QComboBox* _unit;
    QWidget* _tabsBox;
    QLineEdit* _tabs;
    QLineEdit* _hsn;
    QComboBox* _schedule = nullptr;
    QLineEdit* _batch;
    QLineEdit* _expiry;
    QLineEdit* _rate;
    QLineEdit* _mrp;
    QLineEdit* _sale;
    QComboBox* _gst;
    QLineEdit* _quantity;
    QLineEdit* _free;
    QLabel* _tabsError;
    QLabel* _hsnError;
    QLabel* _scheduleError;
    QLabel* _batchError;
    QLabel* _expiryError;
    QLabel* _rateError;
    QLabel* _mrpError;
    QLabel* _saleError;
    QLabel* _gstError;
    QLabel* _quantityError;
    QLabel* _freeError;
};
