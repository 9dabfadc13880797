#pragma once

#include <QFrame>

class DraftLinesModel;
class LineActionDelegate;
class PurchaseProvider;
class QLabel;
class QPushButton;
class QTableView;

// "Invoiced Line Items (n)": the draft's lines in a table with their margins, rate watch and
// actions, and "Clear Draft". The totals and the save button stand in the page's InvoiceTotalsBar.
class DraftLinesCard : public QFrame {
    Q_OBJECT

public:
    explicit DraftLinesCard(PurchaseProvider& purchases, QWidget* parent = nullptr);

    // How many lines the table shows at its smallest.
    static constexpr int visibleLines = 5;

    QTableView* table() const { return _table; }
    DraftLinesModel* linesModel() const { return _model; }
    QPushButton* clearButton() const { return _clear; }
    QLabel* titleLabel() const { return _title; }
    QLabel* emptyLabel() const { return _empty; }

signals:
    void editRequested(int row);
    // A line joined the draft (the table shows it at the bottom).
    void lineAdded();

private:
    void _refresh();

    PurchaseProvider& _purchases;
    DraftLinesModel* _model;
    LineActionDelegate* _actions;
    QLabel* _title;
    QPushButton* _clear;
    QLabel* _empty;
    QTableView* _table;
    qsizetype _shownCount = 0;
};
