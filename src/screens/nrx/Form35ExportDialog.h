#pragma once

#include <QDate>
#include <QDialog>

class AppContext;
class QDateEdit;
class QLabel;

// Asks for the period of the Form 35 inspection register (from and to, both days included) and
// exports every register row dispensed in it, whatever the register screen is searching for. The
// register goes to the print dialog; a failure to build or print it is shown in a red notice.
class Form35ExportDialog : public QDialog {
    Q_OBJECT

public:
    // Starts at the given period (by default the current month).
    Form35ExportDialog(AppContext& ctx, QDate from, QDate to, QWidget* parent = nullptr);

    // Opens the dialog over `anchor` (deleted when closed) for the current month.
    static Form35ExportDialog* openForCurrentMonth(AppContext& ctx, QWidget* anchor);
    // The same for the whole register: from its first dispensing day to today.
    static Form35ExportDialog* openForWholeRegister(AppContext& ctx, QWidget* anchor);

    // Builds the register of that period and hands it to the print dialog. True when it was printed;
    // false when the user cancelled or it failed (the failure shown over `anchor`).
    static bool exportPeriod(AppContext& ctx, QWidget* anchor, const QDate& from, const QDate& to);

    QDate from() const;
    QDate to() const;
    void setPeriod(const QDate& from, const QDate& to);

private:
    void submit();

    AppContext& _ctx;
    QDateEdit* _from;
    QDateEdit* _to;
    QLabel* _periodError;
};
