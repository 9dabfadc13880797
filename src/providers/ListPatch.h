#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <vector>

namespace ListPatchDetail {

// The rest of a patch once the held rows of the notice's ids are found (`places`: id -> index).
template <typename Record, typename Less>
bool apply(QList<Record>& list, QHash<QString, qsizetype> places, QList<Record> fresh, Less less,
           bool* moved) {
    // Replaced in place where the order allows: moving thousands of rows for a stock change would
    // cost more than all the rest.
    QList<Record> toInsert;
    for (Record& record : fresh) {
        const auto found = places.constFind(record.id);
        if (found != places.constEnd()) {
            const qsizetype at = *found;
            const bool fits = (at == 0 || !less(record, list.at(at - 1))) &&
                              (at + 1 == list.size() || !less(list.at(at + 1), record));
            if (fits) {
                list[at] = std::move(record);
                places.erase(found);
                continue;
            }
        }
        toInsert.append(std::move(record));
    }
    const bool changed = !fresh.isEmpty() || !places.isEmpty();
    if (moved)
        *moved = !places.isEmpty() || !toInsert.isEmpty();
    if (!places.isEmpty()) {
        std::vector<qsizetype> gone;
        gone.reserve(static_cast<std::size_t>(places.size()));
        for (const qsizetype at : std::as_const(places))
            gone.push_back(at);
        std::sort(gone.begin(), gone.end(), std::greater<>());
        for (const qsizetype at : gone)
            list.removeAt(at);
    }
    for (Record& record : toInsert) {
        const auto at = std::upper_bound(list.cbegin(), list.cend(), record, less);
        list.insert(at - list.cbegin(), std::move(record));
    }
    return changed;
}

// The held rows of `wanted`, found by one pass over the list.
template <typename Record>
void scanFor(const QList<Record>& list, const QSet<QString>& wanted, QHash<QString, qsizetype>& places) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (wanted.contains(list.at(i).id))
            places.insert(list.at(i).id, i);
    }
}

} // namespace ListPatchDetail

// Applies a change notice to a held list kept in order: `fresh` holds the rows with the given ids
// as they now stand (already filtered to the ones the list keeps). A row whose place in the order
// still holds is replaced where it is; the others leave the list and are put back where `less`
// orders them, after any equal ones. Rows of the given ids missing from `fresh` leave the list.
// Returns whether the list changed; `moved`, when given, tells whether any row left or joined the
// list or changed its place.
template <typename Record, typename Less>
bool patchList(QList<Record>& list, const QStringList& ids, QList<Record> fresh, Less less,
               bool* moved = nullptr) {
    if (moved)
        *moved = false;
    if (ids.isEmpty())
        return false;
    QHash<QString, qsizetype> places;
    ListPatchDetail::scanFor(list, QSet<QString>(ids.cbegin(), ids.cend()), places);
    return ListPatchDetail::apply(list, std::move(places), std::move(fresh), less, moved);
}

// The same, for long lists: `probe(id)` gives a record carrying the held row's sort key (nothing
// when the row is not held), so each row is found by a binary search instead of a pass over the
// whole list. A row not where its key says (a list out of `less` order) is still found by a pass.
template <typename Record, typename Less, typename Probe>
bool patchList(QList<Record>& list, const QStringList& ids, QList<Record> fresh, Less less, Probe probe,
               bool* moved = nullptr) {
    if (moved)
        *moved = false;
    if (ids.isEmpty())
        return false;
    QHash<QString, qsizetype> places;
    QSet<QString> strays;
    for (const QString& id : ids) {
        const std::optional<Record> key = probe(id);
        if (!key)
            continue;
        const auto [from, to] = std::equal_range(list.cbegin(), list.cend(), *key, less);
        const auto held = std::find_if(from, to, [&](const Record& record) { return record.id == id; });
        if (held != to)
            places.insert(id, held - list.cbegin());
        else
            strays.insert(id);
    }
    if (!strays.isEmpty())
        ListPatchDetail::scanFor(list, strays, places);
    return ListPatchDetail::apply(list, std::move(places), std::move(fresh), less, moved);
}
