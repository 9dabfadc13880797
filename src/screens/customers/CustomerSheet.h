#pragma once

#include "data/models/CustomerModel.h"
#include "data/models/LedgerEntryModel.h"

#include <QList>
#include <QWidget>

class QFrame;
class QListView;
class PartyLedgerModel;

// One customer's details and khata history in a sheet risen from the bottom of the window over a
// dimmed page: 70 % of the window's height at first, dragged (or moved with the arrow keys on its
// handle) between 50 % and 90 %. Shows what it was opened with; Escape, the close button or a click
// on the dimmed page closes it.
class CustomerSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr double initialFraction = 0.7;
    static constexpr double minFraction = 0.5;
    static constexpr double maxFraction = 0.9;

    // The sheet over `anyWidgetInWindow`'s window; deleted when closed.
    static CustomerSheet* open(QWidget* anyWidgetInWindow, const CustomerModel& customer,
                               QList<LedgerEntryModel> ledger);

    const CustomerModel& customer() const { return _customer; }
    double heightFraction() const { return _fraction; }
    // Clamped to 50 % .. 90 % of the window.
    void setHeightFraction(double fraction);
    QFrame* panel() const { return _panel; }
    QListView* history() const { return _history; }
    void closeSheet();

signals:
    // The edit button: the sheet has closed itself; the profile dialog is the listener's.
    void editRequested(const CustomerModel& customer);
    // "Share Statement": the sheet stays open while the statement is saved.
    void shareRequested(const CustomerModel& customer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CustomerSheet(QWidget* window, const CustomerModel& customer, QList<LedgerEntryModel> ledger);
    QWidget* makeHandle();
    QWidget* makeHeader();
    QWidget* makeDuesBox();
    void place();

    CustomerModel _customer;
    double _fraction = initialFraction;
    QFrame* _panel;
    QWidget* _handle = nullptr;
    PartyLedgerModel* _model;
    QListView* _history = nullptr;
};
