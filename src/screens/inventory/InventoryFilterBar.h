#pragma once

#include "data/models/MedicineModel.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class InventoryProvider;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;

// The catalogue's search field and category selector. From 600 logical pixels of width they stand
// side by side (three fifths and two fifths) with the long search hint; below that, one above the
// other with the short hint. The search text typed here is this bar's own; the filter values live
// in the inventory, shared with the billing screen.
class InventoryFilterBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int wideFrom = 600;

    explicit InventoryFilterBar(InventoryProvider& inventory, QWidget* parent = nullptr);

    bool isWide() const { return _wide; }
    QLineEdit* searchField() const { return _search; }
    QComboBox* categoryField() const { return _category; }

    // Reads the categories and the chosen one again.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _applyWidth(int width);

    InventoryProvider& _inventory;
    QBoxLayout* _layout;
    QLineEdit* _search;
    QComboBox* _category;
    QWidget* _categoryColumn;
    bool _wide = true;
};
