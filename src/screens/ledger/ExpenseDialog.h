#pragma once

#include "data/models/ExpenseModel.h"

#include <QDialog>
#include <optional>

class LedgerProvider;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// Records a new shop expense or changes one. The save button is pressed once: disabled while the
// expense is written, closing the dialog when it is stored; a storage error is shown in red and the
// dialog stays open.
class ExpenseDialog : public QDialog {
    Q_OBJECT

public:
    // No expense: a new one.
    ExpenseDialog(LedgerProvider& ledger, std::optional<ExpenseModel> existing, QWidget* parent = nullptr);

    void save();

private:
    LedgerProvider& _ledger;
    std::optional<ExpenseModel> _existing;
    // A new expense keeps one id for the dialog's life, so a retry after an unclear failure can never
    // store it twice.
    ExpenseModel _new;
    QDateTime _date;
    QComboBox* _category;
    QLineEdit* _title;
    QLabel* _titleError;
    QLineEdit* _amount;
    QLabel* _amountError;
    QComboBox* _mode;
    QDateEdit* _dateField;
    QLineEdit* _notes;
    QPushButton* _save;
};
