/*
 * Shows either a list view or a centred message, switching between them as the model gains and
 * loses rows. Both widgets live in one stacked layout, and refresh() picks the visible one from
 * the row count. The model must not be null, since the constructor connects to it and reads its
 * count.
 */
#include "AccountList.h"

#include "AccountRowDelegate.h"

#include <QLabel>
#include <QListView>
#include <QStackedLayout>

AccountList::AccountList(const QString& objectName, const QString& accessibleName, QAbstractItemModel* model,
                         const QString& emptyText, QWidget* parent)
    : QWidget(parent), _view(new QListView(this)), _delegate(new AccountRowDelegate(_view)),
      _empty(new QLabel(emptyText, this)), _stack(new QStackedLayout(this)) {
    _view->setObjectName(objectName);
    _view->setAccessibleName(accessibleName);
    _view->setModel(model);
    _view->setItemDelegate(_delegate);
    // This holds because the delegate returns the same size hint for every row.
    _view->setUniformItemSizes(true);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _view->setSelectionMode(QAbstractItemView::SingleSelection);
    _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _view->setFrameShape(QFrame::NoFrame);
    _view->setMouseTracking(true);
    _empty->setObjectName(objectName + QStringLiteral("Empty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setProperty("role", QStringLiteral("subtitle"));
    _stack->addWidget(_view);
    _stack->addWidget(_empty);
    connect(model, &QAbstractItemModel::modelReset, this, &AccountList::refresh);
    connect(model, &QAbstractItemModel::rowsInserted, this, &AccountList::refresh);
    // The lists update row by row: the last row going empties the list.
    connect(model, &QAbstractItemModel::rowsRemoved, this, &AccountList::refresh);
    // The model may already hold rows, for which no signal will come.
    refresh();
}

void AccountList::refresh() {
    // The cast gives both branches a common pointer type.
    _stack->setCurrentWidget(_view->model()->rowCount() > 0 ? static_cast<QWidget*>(_view) : _empty);
}
