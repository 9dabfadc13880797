/*
 * Turns typed text into a chosen medicine. Each edit drops the previous choice, refills the
 * suggestion model from the inventory and selects at once when the text is a complete name;
 * picking a suggestion or calling choose selects directly. Both ways store the selection before
 * medicineChosen is emitted, so a listener can already read it. The tag inside the field mirrors
 * that selection.
 */
#include "MedicinePicker.h"
#include "components/common/Accessibility.h"

#include "MedicineSuggestionModel.h"
#include "providers/InventoryProvider.h"
#include "providers/MedicineSearch.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

MedicinePicker::MedicinePicker(InventoryProvider& inventory, QWidget* parent)
    : QWidget(parent), _inventory(inventory), _field(new QLineEdit(this)), _tag(new QLabel(_field)),
      _model(new MedicineSuggestionModel(this)), _completer(new QCompleter(_model, this)) {
    _field->setObjectName(QStringLiteral("purchaseMedicineSearch"));
    _field->setAccessibleName(QStringLiteral("Search or Select Medicine *"));
    _field->setPlaceholderText(QStringLiteral("Type brand name (e.g. Paracetamol)"));
    setFocusProxy(_field);
    _tag->setObjectName(QStringLiteral("purchaseMedicineTag"));
    _tag->setStyleSheet(QStringLiteral("background: #E0E7FF; color: #3730A3; border-radius: 6px; "
                                       "padding: 1px 6px; font-size: 11px;"));
    _tag->hide();
    // The tag sits at the right end inside the field.
    auto* inside = new QHBoxLayout(_field);
    inside->setContentsMargins(0, 0, 6, 0);
    inside->addStretch(1);
    inside->addWidget(_tag);

    _completer->setObjectName(QStringLiteral("purchaseMedicineCompleter"));
    // The model already holds only the matches, in catalogue order.
    _completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    _completer->setMaxVisibleItems(10);
    // The completer is attached as a helper rather than with the field's setCompleter, so it
    // doesn't write into the field: refreshSuggestions decides when the popup opens, and choose
    // sets the text.
    _completer->setWidget(_field);
    _completer->popup()->setObjectName(QStringLiteral("purchaseMedicineSuggestions"));
    _completer->popup()->setAccessibleName(QStringLiteral("Medicine suggestions"));
    if (auto* list = qobject_cast<QListView*>(_completer->popup()))
        Accessibility::showSuggestionsWithin(this, list);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_field);

    // textEdited fires for the user's typing only. The setText in choose and the clear in clear
    // therefore don't run this handler and can't undo the selection.
    connect(_field, &QLineEdit::textEdited, this, [this] {
        _selected.reset();
        refreshSuggestions();
        // A name typed out whole is that medicine, picked from the list or not.
        if (const auto exact = MedicineSearch::named(_inventory.medicines(), _field->text().trimmed())) {
            _selected = *exact;
            emit medicineChosen(*exact);
        }
        _showTag();
    });
    // In unfiltered mode the popup's rows are the model's rows, so the row number can be used
    // directly on _model.
    connect(_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { _chooseRow(index.row()); });
}

void MedicinePicker::refreshSuggestions() {
    _model->setMedicines(MedicineSearch::suggest(_inventory.medicines(), _field->text(), maxSuggestions));
    // Without focus or without matches the popup is closed, so a refill from code doesn't open a
    // list over another field.
    if (_field->hasFocus() && _model->rowCount() > 0)
        _completer->complete();
    else
        _completer->popup()->hide();
}

void MedicinePicker::_chooseRow(int row) {
    // medicineAt returns an empty medicine for a row outside the list; the check keeps that from
    // being selected.
    if (row < 0 || row >= _model->rowCount())
        return;
    choose(_model->medicineAt(row));
}

void MedicinePicker::choose(const MedicineModel& medicine) {
    _selected = medicine;
    _field->setText(medicine.name);
    _completer->popup()->hide();
    _showTag();
    emit medicineChosen(medicine);
}

// No signal is emitted, so the owner resets its own prefilled fields.
void MedicinePicker::clear() {
    _selected.reset();
    _field->clear();
    _showTag();
}

void MedicinePicker::_showTag() {
    if (!_selected) {
        _tag->hide();
        _field->setTextMargins(0, 0, 0, 0);
        return;
    }
    _tag->setText(QStringLiteral("%1 (%2/pack)").arg(_selected->unit).arg(_selected->packSize));
    _tag->show();
    // Typed text stops short of the tag. A tag 90 wide reserves 98: its 6 of layout margin and a
    // gap of 2. The width is read after the text is set, since it depends on it.
    _field->setTextMargins(0, 0, _tag->sizeHint().width() + 8, 0);
}
