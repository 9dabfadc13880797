#pragma once

#include <QWidget>

class AccountRowDelegate;
class QAbstractItemModel;
class QLabel;
class QListView;
class QStackedLayout;

// The list area of an accounts tab: a list view painted by AccountRowDelegate over a model, or a
// line of text in its place when the list is empty.
class AccountList : public QWidget {
    Q_OBJECT

public:
    AccountList(const QString& objectName, const QString& accessibleName, QAbstractItemModel* model,
                const QString& emptyText, QWidget* parent = nullptr);

    QListView* view() const { return _view; }
    AccountRowDelegate* delegate() const { return _delegate; }
    QLabel* emptyLabel() const { return _empty; }
    // Shows the empty text when the model has no rows, the list otherwise.
    void refresh();

private:
    QListView* _view;
    AccountRowDelegate* _delegate;
    QLabel* _empty;
    QStackedLayout* _stack;
};
