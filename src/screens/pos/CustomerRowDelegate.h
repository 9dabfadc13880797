#pragma once

#include <QString>
#include <QStyledItemDelegate>

class CustomerListModel;

// A customer in the customer dialog: the avatar with the name's first letter (amber when the
// customer owes), the name, and "Ph: … • Due: …" (red when owing). The bill's customer is highlighted.
class CustomerRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    CustomerRowDelegate(const CustomerListModel& model, QString currentCustomerId, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const CustomerListModel& _model;
    QString _currentId;
};
