#pragma once

#include <QDialog>

class PosProvider;
class QCalendarWidget;

// Picks the bill's date: the chosen day with the clock's current time of day, from 1 January 2020
// to 365 days after today. Cancelling changes nothing.
class BillDateDialog : public QDialog {
    Q_OBJECT

public:
    explicit BillDateDialog(PosProvider& pos, QWidget* parent = nullptr);

    QCalendarWidget* calendar() const { return _calendar; }

private:
    void apply();

    PosProvider& _pos;
    QCalendarWidget* _calendar;
};
