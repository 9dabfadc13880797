/*
 * Builds the small widgets of a form and reads their values back. The functions keep no state: a
 * builder that takes a layout adds its widgets there, and the layout's widget becomes their owner,
 * while button() leaves placing to the caller.
 */
#include "AccountFormParts.h"

#include "core/Clock.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace AccountFormParts {

QLabel* caption(const QString& text, QWidget* field, QBoxLayout* layout) {
    auto* label = new QLabel(text);
    label->setBuddy(field);
    field->setAccessibleName(text);
    layout->addWidget(label);
    return label;
}

QLabel* fieldError(const QString& objectName, QBoxLayout* layout) {
    auto* error = new QLabel;
    error->setObjectName(objectName);
    error->setProperty("role", QStringLiteral("fieldError"));
    error->setWordWrap(true);
    error->hide();
    layout->addWidget(error);
    return error;
}

void showFieldError(QLabel* error, const QString& text) {
    // An empty text hides the label, so one call both sets and clears an error.
    error->setText(text);
    error->setAccessibleName(text);
    error->setVisible(!text.isEmpty());
}

QLineEdit* amountField(const QString& objectName, const QString& label, QBoxLayout* layout) {
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Added before the row so that the caption stands above the field.
    caption(label, field, layout);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("₹ ")));
    row->addWidget(field, 1);
    layout->addLayout(row);
    return field;
}

double readAmount(const QLineEdit* field) {
    bool ok = false;
    // "12.5" reads as 12.5, but "1,200" does not parse and gives 0, so callers cannot tell
    // unreadable text from a typed zero. "inf" and "nan" do parse, hence the finite check.
    const double value = field->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QPushButton* button(const QString& objectName, const QString& text, bool primary) {
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setAccessibleName(text);
    // Inside a dialog a push button is otherwise auto-default and would take over Enter when
    // focused.
    b->setAutoDefault(false);
    if (primary) {
        b->setProperty("role", QStringLiteral("primary"));
        b->setDefault(true);
    }
    return b;
}

void addChoice(QComboBox* combo, const QString& shown, const QString& stored) {
    combo->addItem(shown, stored);
}

QDateEdit* dateField(const QString& objectName, const QString& label, const QDate& value,
                     QBoxLayout* layout) {
    auto* field = new QDateEdit;
    field->setObjectName(objectName);
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("dd MMM yyyy"));
    const QDate today = Clock::now().date();
    // The range comes before the date because QDateEdit forces a date into its current range.
    // Widening it by `value` keeps a seven-year-old record's date from moving up to the five-year
    // limit.
    field->setDateRange(std::min(today.addYears(-5), value), std::max(today.addYears(1), value));
    field->setDate(value);
    caption(label, field, layout);
    layout->addWidget(field);
    return field;
}

QDateTime pickedMoment(const QDateEdit* field, const QDateTime& original) {
    // An entry made at 14:35 keeps that time when saved with its day untouched; moved to another
    // day it gets 00:00.
    if (field->date() == original.date())
        return original;
    return QDateTime(field->date(), QTime(0, 0));
}

} // namespace AccountFormParts
