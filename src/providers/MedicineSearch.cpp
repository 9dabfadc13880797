/*
 * Linear lookups over a medicine list the caller passes in: one gathers partial matches up to a
 * limit, the other returns the first whole-name match, both ignoring letter case.
 */
#include "MedicineSearch.h"

namespace MedicineSearch {

QList<MedicineModel> suggest(const QList<MedicineModel>& medicines, const QString& text, int limit) {
    const QString query = text.trimmed();
    if (query.isEmpty())
        return medicines.mid(0, limit);
    QList<MedicineModel> found;
    for (const MedicineModel& medicine : medicines) {
        if (found.size() >= limit)
            break;
        // Compared in place: no lower-cased copy of 20,000 names per keystroke.
        if (medicine.name.contains(query, Qt::CaseInsensitive) ||
            medicine.genericName.contains(query, Qt::CaseInsensitive))
            found.append(medicine);
    }
    return found;
}

std::optional<MedicineModel> named(const QList<MedicineModel>& medicines, const QString& name) {
    const QString wanted = name.toLower();
    for (const MedicineModel& medicine : medicines) {
        // Lengths are compared first, so a lower-cased copy is made only of names as long as the
        // wanted one.
        if (medicine.name.size() == wanted.size() && medicine.name.toLower() == wanted)
            return medicine;
    }
    return std::nullopt;
}

} // namespace MedicineSearch
