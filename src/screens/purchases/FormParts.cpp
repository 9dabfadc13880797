/*
 * Builds the labelled fields, buttons and message labels that the purchase forms are put together
 * from. The field makers store the label as the accessible name, and the column helper later reads
 * it back as the visible title, so one text serves both. Widgets are created without a parent and
 * belong to the caller until a layout takes them.
 */
#include "FormParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace FormParts {

QLineEdit* lineEdit(const QString& objectName, const QString& label, const QString& hint) {
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(hint);
    return edit;
}

QComboBox* comboBox(const QString& objectName, const QString& label) {
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    box->setAccessibleName(label);
    return box;
}

QPushButton* button(const QString& objectName, const QString& text) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    // Keeps a focused button from taking over Enter from the dialog's default button.
    button->setAutoDefault(false);
    return button;
}

QLabel* errorLabel(const QString& objectName) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setProperty("role", QStringLiteral("fieldError"));
    label->setWordWrap(true);
    // Starts hidden, so a form without errors reserves no room for messages.
    label->setVisible(false);
    return label;
}

void showError(QLabel* label, const QString& message) {
    label->setText(message);
    // Hidden, not just emptied, so an empty message takes no room (and the visibility says whether
    // the field is in error); shown only once the field's window is, like the field itself.
    label->setVisible(!message.isEmpty());
}

QWidget* column(QWidget* field, const QList<QLabel*>& below, const QString& label) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* title = new QLabel(label.isEmpty() ? field->accessibleName() : label);
    title->setProperty("role", QStringLiteral("fieldLabel"));
    // Ties the title to its field, so a shortcut letter in the title would move the focus there.
    title->setBuddy(field);
    layout->addWidget(title);
    layout->addWidget(field);
    for (QLabel* extra : below)
        layout->addWidget(extra);
    // Takes up spare height, so fields in one grid row stay level when a neighbour shows a
    // message.
    layout->addStretch(1);
    return box;
}

QWidget* withPrefix(const QString& prefix, QLineEdit* field) {
    auto* box = new QWidget;
    // Focus given to the box goes on to the field inside.
    box->setFocusProxy(field);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(prefix));
    layout->addWidget(field, 1);
    // Lets column() find a title for the box as it does for a bare field.
    box->setAccessibleName(field->accessibleName());
    return box;
}

} // namespace FormParts
