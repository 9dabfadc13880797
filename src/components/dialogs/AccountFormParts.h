#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class QBoxLayout;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Pieces shared by the payment and expense forms of the accounts screens.
namespace AccountFormParts {

// A field's caption above it; the field takes the caption as its accessible name.
QLabel* caption(const QString& text, QWidget* field, QBoxLayout* layout);
// A red message under a field, hidden until set.
QLabel* fieldError(const QString& objectName, QBoxLayout* layout);
void showFieldError(QLabel* error, const QString& text);
// An amount field with the "₹ " prefix in front, added to the layout.
QLineEdit* amountField(const QString& objectName, const QString& label, QBoxLayout* layout);
// The field's text as a decimal number; 0 when it does not read as one.
double readAmount(const QLineEdit* field);
QPushButton* button(const QString& objectName, const QString& text, bool primary = false);
// Offers choices whose stored value differs from the text shown (the value as item data).
void addChoice(QComboBox* combo, const QString& shown, const QString& stored);
// A date field with a calendar, ranging from five years back to a year ahead of today (and back to
// `value` when that is older), starting at `value`.
QDateEdit* dateField(const QString& objectName, const QString& label, const QDate& value, QBoxLayout* layout);
// The date picked, keeping `original`'s time of day when the day did not change, else at midnight.
QDateTime pickedMoment(const QDateEdit* field, const QDateTime& original);

} // namespace AccountFormParts
