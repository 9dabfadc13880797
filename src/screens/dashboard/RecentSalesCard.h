#pragma once

#include "data/models/InvoiceModel.h"

#include <QFrame>
#include <QList>
#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The dashboard's card of the five latest sales: customer and invoice number, "Paid" or "Unpaid",
// and the total; each row opens that sale's invoice preview. With no sales it shows how to make the
// first one; when the sales could not be read it says so instead of showing none.
class RecentSalesCard : public QFrame {
    Q_OBJECT

public:
    RecentSalesCard(std::function<void()> viewAll, std::function<void(const InvoiceModel&)> open,
                    QWidget* parent = nullptr);

    void setSales(const QList<InvoiceModel>& sales);
    void setFailed(const QString& message);
    // The row buttons shown now, newest first.
    QList<QPushButton*> rows() const;

private:
    std::function<void(const InvoiceModel&)> _open;
    QStackedWidget* _states;
    QWidget* _rowsBox;
    QVBoxLayout* _rowsLayout;
    QLabel* _failure;
};
