#pragma once

#include "data/models/MedicineModel.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

class InventoryProvider;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The form through which a medicine enters or changes in the catalogue. Without a medicine it adds
// one, optionally with a first batch and its opening stock; with one it edits that medicine's
// catalogue details on a copy (never its batches). Saving validates, then makes one call to the
// inventory; on success the dialog closes and successMessage() holds the text for the screen below.
class AddMedicineDialog : public QDialog {
    Q_OBJECT

public:
    explicit AddMedicineDialog(InventoryProvider& inventory,
                               std::optional<MedicineModel> medicine = std::nullopt,
                               QWidget* parent = nullptr);

    static const QStringList& scheduleTypes();
    // Shared with purchase entry.
    static const QStringList& units();
    static const QStringList& categorySuggestions();
    // Units sold by the strip of tablets here: the pack size is the tablets of one strip.

    bool isEditMode() const { return _original.has_value(); }
    // "<name> updated successfully!" or "<name> added to inventory successfully!" after a save.
    QString successMessage() const { return _successMessage; }
    // The text of the last failed save ("Error: " and the failure), empty when none failed.
    QString errorMessage() const { return _errorMessage; }

    // Validates, saves through the inventory and closes on success. Returns whether it saved.
    bool save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A save failed while the dialog stays open; the text begins with "Error: ".
    void saveFailed(const QString& message);

private:
    void _buildForm();
    void _buildNameRows(QWidget* body, QVBoxLayout* form);
    void _buildShelfRows(QWidget* body, QVBoxLayout* form);
    void _buildBatchGroup(QWidget* body, QVBoxLayout* form);
    void _loadRecord();
    void _onUnitChosen(int index);
    void _refreshUnitTexts();
    bool _validate();
    // Shows, or clears, the message and the MRP offered under a sale rate above the MRP; returns
    // whether the sale rate is within it.
    bool _checkSaleRate();
    void _useMrp();
    // Whether saving stores a first batch (ticked, with a batch number).
    bool _savesBatch() const;
    void _setSaving(bool saving);
    MedicineModel _medicineFromForm() const;

    InventoryProvider& _inventory;
    const std::optional<MedicineModel> _original;
    // The selectors' values: a stored value missing from a list is kept until the user picks another.
    QString _scheduleType = QStringLiteral("Normal");
    QString _unit = QStringLiteral("Tablet");
    QString _successMessage;
    QString _errorMessage;

    QLineEdit* _name = nullptr;
    QLabel* _nameError = nullptr;
    QComboBox* _schedule = nullptr;
    QComboBox* _unitBox = nullptr;
    QLabel* _packSizeLabel = nullptr;
    QLineEdit* _packSize = nullptr;
    QLabel* _packSizeNote = nullptr;
    QLabel* _packSizeError = nullptr;
    QComboBox* _category = nullptr;
    QLineEdit* _generic = nullptr;
    QLineEdit* _manufacturer = nullptr;
    QLineEdit* _rack = nullptr;
    QLineEdit* _minStock = nullptr;
    QLineEdit* _barcode = nullptr;
    QLabel* _barcodeError = nullptr;
    QLineEdit* _hsn = nullptr;
    QLabel* _hsnError = nullptr;

    QCheckBox* _addBatch = nullptr;
    QGroupBox* _batchGroup = nullptr;
    QLineEdit* _batchNumber = nullptr;
    QLineEdit* _expiry = nullptr;
    QLabel* _openingStockLabel = nullptr;
    QLineEdit* _openingStock = nullptr;
    QLineEdit* _purchaseRate = nullptr;
    QLineEdit* _mrp = nullptr;
    QLineEdit* _saleRate = nullptr;
    QLabel* _saleRateError = nullptr;
    QLabel* _expiryError = nullptr;
    QPushButton* _useMrpButton = nullptr;
    QComboBox* _gst = nullptr;

    QPushButton* _saveButton = nullptr;
};
