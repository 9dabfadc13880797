#pragma once

#include <QAbstractListModel>
#include <functional>

class LedgerProvider;

// The day book's list: the ledger entries the provider holds, newest first. The ledger is read a
// page at a time: scrolling to the end asks the provider for the next page, and the rows it brings
// are added below without disturbing the ones on screen.
class DaybookModel : public QAbstractListModel {
    Q_OBJECT

public:
    // `onError` gets the text of a page that could not be read.
    DaybookModel(LedgerProvider& ledger, std::function<void(const QString&)> onError,
                 QObject* parent = nullptr);

    // Follows the provider's list: new rows at the end are inserted, anything else resets.
    void sync();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    LedgerProvider& _ledger;
    std::function<void(const QString&)> _onError;
    int _rows = 0;
    QString _firstId;
};
