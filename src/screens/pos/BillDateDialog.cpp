/*
 * Shows a calendar set to the provider's present bill date and writes nothing back until apply()
 * runs. The OK button and activating a day in the calendar both lead there. It joins the chosen
 * day to the clock's time, passes the result to the provider and then accepts.
 */
#include "BillDateDialog.h"

#include "core/Clock.h"
#include "providers/PosProvider.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

BillDateDialog::BillDateDialog(PosProvider& pos, QWidget* parent)
    : QDialog(parent), _pos(pos), _calendar(new QCalendarWidget) {
    setObjectName(QStringLiteral("billDateDialog"));
    setWindowTitle(QStringLiteral("Bill Date"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    _calendar->setObjectName(QStringLiteral("billDateCalendar"));
    _calendar->setAccessibleName(QStringLiteral("Bill Date"));
    const QDate today = Clock::now().date();
    // Set before the selection, because the calendar holds a selected date within its range. The
    // end is counted in days, so across a leap day it falls one day short of the same date next
    // year.
    _calendar->setDateRange(QDate(2020, 1, 1), today.addDays(365));
    _calendar->setSelectedDate(pos.billDate().date());
    layout->addWidget(_calendar);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("billDateCancel"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("billDateOk"));
    ok->setProperty("role", QStringLiteral("primary"));
    for (QPushButton* button : {cancel, ok}) {
        button->setAccessibleName(button->text());
        button->setAutoDefault(false);
    }
    // With auto-default off for both buttons, moving focus to Cancel does not make it the default;
    // OK keeps that role.
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &BillDateDialog::apply);
    connect(_calendar, &QCalendarWidget::activated, this, &BillDateDialog::apply);
    _calendar->setFocus();
}

void BillDateDialog::apply() {
    // The day picked, at the time of day it was picked.
    const QTime now = Clock::now().time();
    // Rebuilding the time drops the milliseconds: 14:05:09.730 is stored as 14:05:09.
    _pos.setBillDate(QDateTime(_calendar->selectedDate(), QTime(now.hour(), now.minute(), now.second())));
    accept();
}
