/*
 * Passes the search text and category to the shared inventory and shows the inventory's values in
 * return. User input travels out through the two connected signals; refresh() brings values back
 * with signals blocked, so an update from the inventory is not sent to it again as if typed.
 * Separately, _applyWidth() switches the layout between a row and a column as the width crosses
 * wideFrom.
 */
#include "InventoryFilterBar.h"

#include "providers/InventoryProvider.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>

namespace {
const QString kWideHint = QStringLiteral("Search medicine name, generic composition, barcode...");
const QString kNarrowHint = QStringLiteral("Search medicine name, generic, barcode...");
} // namespace

InventoryFilterBar::InventoryFilterBar(InventoryProvider& inventory, QWidget* parent)
    : QWidget(parent), _inventory(inventory) {
    setObjectName(QStringLiteral("inventoryFilterBar"));
    _layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _layout->setContentsMargins(0, 0, 0, 0);

    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("inventorySearch"));
    _search->setClearButtonEnabled(true);
    _search->setAccessibleName(QStringLiteral("Search"));
    connect(_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { _inventory.setSearchQuery(text); });

    _categoryColumn = new QWidget(this);
    auto* categoryLayout = new QHBoxLayout(_categoryColumn);
    categoryLayout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Category"), _categoryColumn);
    label->setProperty("role", QStringLiteral("fieldLabel"));
    _category = new QComboBox(_categoryColumn);
    _category->setObjectName(QStringLiteral("inventoryCategory"));
    _category->setAccessibleName(QStringLiteral("Category"));
    label->setBuddy(_category);
    categoryLayout->addWidget(label);
    categoryLayout->addWidget(_category, 1);
    // activated is emitted for a choice by the user, not when code changes the index, so refilling
    // the box does not alter the filter.
    connect(_category, &QComboBox::activated, this,
            [this](int index) { _inventory.setCategory(_category->itemText(index)); });

    _layout->addWidget(_search, 3);
    _layout->addWidget(_categoryColumn, 2);
    _applyWidth(width());
    refresh();
}

void InventoryFilterBar::refresh() {
    // The search is shared with the counter: the field shows the text that filters this list.
    if (_inventory.searchQuery() != _search->text().trimmed()) {
        const QSignalBlocker quiet(_search);
        _search->setText(_inventory.searchQuery());
    }
    QStringList entries = _inventory.categories();
    const QString chosen = _inventory.selectedCategory();
    // A chosen category whose last medicine has gone still filters; keep it visible and choosable.
    if (!entries.contains(chosen))
        entries.append(chosen);
    // The box is refilled only if its entries differ in number, text or order, so an unchanged
    // list is not rebuilt on each refresh.
    bool same = _category->count() == entries.size();
    for (int i = 0; same && i < entries.size(); ++i)
        same = _category->itemText(i) == entries.at(i);
    if (!same) {
        const QSignalBlocker blocker(_category);
        _category->clear();
        _category->addItems(entries);
    }
    // Refilling resets the current entry, so the choice is restored here. indexOf() finds it,
    // since a missing choice was appended above.
    if (_category->currentText() != chosen) {
        const QSignalBlocker blocker(_category);
        _category->setCurrentIndex(static_cast<int>(entries.indexOf(chosen)));
    }
}

void InventoryFilterBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _applyWidth(event->size().width());
}

void InventoryFilterBar::_applyWidth(int width) {
    const bool wide = width >= wideFrom;
    // _wide starts as true, so a wide first call would look like no change; the still empty
    // placeholder lets it through to set the hint. Later calls do work only on crossing the limit,
    // for instance from 600 to 599.
    if (wide == _wide && !_search->placeholderText().isEmpty())
        return;
    _wide = wide;
    _layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Items 0 and 1 are the search and the category. Side by side they share the width 3 to 2;
    // stacked, the factors would divide the height, so they are cleared.
    _layout->setStretch(0, wide ? 3 : 0);
    _layout->setStretch(1, wide ? 2 : 0);
    _search->setPlaceholderText(wide ? kWideHint : kNarrowHint);
}
