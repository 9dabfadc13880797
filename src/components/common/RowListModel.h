#pragma once

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

// A list (or table) model over records with an `id`, which takes a fresh list by telling its views
// what changed instead of resetting: a view keeps its selection, current row and scroll position when
// another screen or a sale changes a few rows.
template <typename Row, typename Base = QAbstractListModel> class RowListModel : public Base {
public:
    using Base::Base;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(_rows.size());
    }

protected:
    // Replaces the rows. When the ids that stay keep their order, the rows that went are removed,
    // the new ones inserted, and the rest updated in place where `same(old, fresh)` says they differ.
    // A reordering, or a change of more than a handful of rows (a new search), resets.
    template <typename Same> void replaceRows(QList<Row> fresh, Same same);

    QList<Row> _rows;

private:
    // More inserted or removed rows than this are a new list, not a change to the old one.
    static constexpr qsizetype kMostPatched = 64;

    template <typename Same> void updateInPlace(const QList<Row>& fresh, Same same);
    template <typename Same> bool patch(QList<Row>& fresh, Same same);
};

template <typename Row, typename Base>
template <typename Same>
void RowListModel<Row, Base>::replaceRows(QList<Row> fresh, Same same) {
    // The common case first, without a lookup table: the same ids in the same order.
    bool sameIds = fresh.size() == _rows.size();
    for (qsizetype i = 0; sameIds && i < fresh.size(); ++i) {
        const QString& a = fresh.at(i).id;
        const QString& b = _rows.at(i).id;
        sameIds = a.size() == b.size() && (a.constData() == b.constData() || a == b);
    }
    if (sameIds) {
        updateInPlace(fresh, same);
        return;
    }
    if (patch(fresh, same))
        return;
    this->beginResetModel();
    _rows = std::move(fresh);
    this->endResetModel();
}

template <typename Row, typename Base>
template <typename Same>
void RowListModel<Row, Base>::updateInPlace(const QList<Row>& fresh, Same same) {
    // The differing runs first, then the fresh list taken whole: it is usually shared with the state
    // object's, where writing row by row would copy every row of the held list.
    QList<std::pair<qsizetype, qsizetype>> runs;
    qsizetype first = -1;
    for (qsizetype i = 0; i <= fresh.size(); ++i) {
        if (i < fresh.size() && !std::invoke(same, _rows.at(i), fresh.at(i))) {
            if (first < 0)
                first = i;
        } else if (first >= 0) {
            runs.append({first, i - 1});
            first = -1;
        }
    }
    _rows = fresh;
    // A table's row changes across all its columns.
    int lastColumn = 0;
    if constexpr (std::is_base_of_v<QAbstractTableModel, Base>)
        lastColumn = this->columnCount() - 1;
    for (const auto& [from, to] : std::as_const(runs))
        emit this->dataChanged(this->index(static_cast<int>(from), 0),
                               this->index(static_cast<int>(to), lastColumn));
}

template <typename Row, typename Base>
template <typename Same>
bool RowListModel<Row, Base>::patch(QList<Row>& fresh, Same same) {
    const qsizetype difference =
        fresh.size() > _rows.size() ? fresh.size() - _rows.size() : _rows.size() - fresh.size();
    if (difference > kMostPatched)
        return false;
    QHash<QString, qsizetype> freshAt;
    freshAt.reserve(fresh.size());
    for (qsizetype i = 0; i < fresh.size(); ++i)
        freshAt.insert(fresh.at(i).id, i);
    // The rows that stay must keep their order, and few may come or go.
    qsizetype removed = 0;
    qsizetype last = -1;
    for (const Row& row : std::as_const(_rows)) {
        const auto found = freshAt.constFind(row.id);
        if (found == freshAt.constEnd()) {
            ++removed;
            continue;
        }
        if (*found < last)
            return false;
        last = *found;
    }
    const qsizetype inserted = fresh.size() - (_rows.size() - removed);
    if (removed > kMostPatched || inserted > kMostPatched)
        return false;
    // Removals from the end backwards, so earlier rows keep their places.
    for (qsizetype i = _rows.size() - 1; i >= 0; --i) {
        if (freshAt.contains(_rows.at(i).id))
            continue;
        this->beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
        _rows.removeAt(i);
        this->endRemoveRows();
    }
    // Now every held row is in `fresh`, in order: walk both, inserting what is new.
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        if (i < _rows.size() && _rows.at(i).id == fresh.at(i).id)
            continue;
        this->beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
        _rows.insert(i, fresh.at(i));
        this->endInsertRows();
    }
    updateInPlace(fresh, same);
    return true;
}
