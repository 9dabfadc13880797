#pragma once

#include "data/models/MedicineModel.h"

#include <QWidget>
#include <optional>

class InventoryProvider;
class MedicineSuggestionModel;
class QCompleter;
class QLabel;
class QLineEdit;

// "Search or Select Medicine *": a field whose suggestions (at most maxSuggestions, so an empty
// search never lays out the whole catalogue) are the medicines whose name or generic name holds
// what is typed. Choosing one selects it and shows its unit and pack size inside the field; typing
// again forgets the choice.
class MedicinePicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxSuggestions = 50;

    explicit MedicinePicker(InventoryProvider& inventory, QWidget* parent = nullptr);

    QLineEdit* field() const { return _field; }
    MedicineSuggestionModel* suggestions() const { return _model; }
    QCompleter* completer() const { return _completer; }
    std::optional<MedicineModel> selected() const { return _selected; }

    // Selects the medicine as if chosen from the suggestions (also after it was just created).
    void choose(const MedicineModel& medicine);
    void clear();
    // Refills the suggestions for the field's text and opens them.
    void refreshSuggestions();

signals:
    void medicineChosen(const MedicineModel& medicine);

private:
    void _chooseRow(int row);
    void _showTag();

    InventoryProvider& _inventory;
    QLineEdit* _field;
    QLabel* _tag;
    MedicineSuggestionModel* _model;
    QCompleter* _completer;
    std::optional<MedicineModel> _selected;
};
