#pragma once

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The small pieces the purchase screens build their forms from: fields named for tests and screen
// readers, a label above each field with its messages below, and message labels.
namespace FormParts {

// A field whose accessible name is its label.
QLineEdit* lineEdit(const QString& objectName, const QString& label, const QString& hint = {});
QComboBox* comboBox(const QString& objectName, const QString& label);
QPushButton* button(const QString& objectName, const QString& text);
// A red message under a field, hidden while empty.
QLabel* errorLabel(const QString& objectName);
// Shows the message, or hides the label for an empty one.
void showError(QLabel* label, const QString& message);
// The label (the field's accessible name unless given) above the field, the labels below it.
QWidget* column(QWidget* field, const QList<QLabel*>& below, const QString& label = {});
// The field with a fixed text before it ("₹ ").
QWidget* withPrefix(const QString& prefix, QLineEdit* field);

} // namespace FormParts
