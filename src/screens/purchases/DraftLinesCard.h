#pragma once

#include <QFrame>

class DraftLinesModel;
class LineActionDelegate;
class PurchaseProvider;
class QLabel;
class QPushButton;
class QTableView;
class Spinner;

// "Invoiced Line Items (n)": the draft's lines in a table with their margins, rate watch and
// actions, "Clear Draft", the three totals and "Save & Inward Stock".
class DraftLinesCard : public QFrame {
    Q_OBJECT

public:
    explicit DraftLinesCard(PurchaseProvider& purchases, QWidget* parent = nullptr);

    QTableView* table() const { return _table; }
    DraftLinesModel* linesModel() const { return _model; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* clearButton() const { return _clear; }
    QLabel* titleLabel() const { return _title; }
    QLabel* subtotalLabel() const { return _subtotal; }
    QLabel* taxLabel() const { return _tax; }
    QLabel* totalLabel() const { return _total; }
    QLabel* emptyLabel() const { return _empty; }

    // "Inwarding Stock..." with a spinner, disabled, while a save runs.
    void setSubmitting(bool submitting);

signals:
    void editRequested(int row);
    void saveRequested();

private:
    void _refresh();

    PurchaseProvider& _purchases;
    DraftLinesModel* _model;
    LineActionDelegate* _actions;
    QLabel* _title;
    QPushButton* _clear;
    QLabel* _empty;
    QTableView* _table;
    QLabel* _subtotal;
    QLabel* _tax;
    QLabel* _total;
    QPushButton* _save;
    Spinner* _spinner;
};
