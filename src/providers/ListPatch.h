#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>

// Applies a change notice to a held list kept in order: the rows with the given ids leave the list
// and `fresh` (those rows as they now stand, already filtered to the ones the list keeps) are put
// back where `less` orders them, after any equal ones. Returns whether the list changed.
template <typename Record, typename Less>
bool patchList(QList<Record>& list, const QStringList& ids, QList<Record> fresh, Less less) {
    if (ids.isEmpty())
        return false;
    const qsizetype before = list.size();
    if (ids.size() <= 4) {
        list.removeIf([&](const Record& record) { return ids.contains(record.id); });
    } else {
        const QSet<QString> gone(ids.cbegin(), ids.cend());
        list.removeIf([&](const Record& record) { return gone.contains(record.id); });
    }
    const bool removed = list.size() != before;
    for (Record& record : fresh) {
        const auto at = std::upper_bound(list.cbegin(), list.cend(), record, less);
        list.insert(at - list.cbegin(), std::move(record));
    }
    return removed || !fresh.isEmpty();
}
