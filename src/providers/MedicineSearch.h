#pragma once

#include "data/models/MedicineModel.h"

#include <QList>
#include <QString>
#include <optional>

// Finding medicines of the catalogue by name for the purchase page and its photo intake.
namespace MedicineSearch {

// At most `limit` medicines whose name or generic name holds the text (any letter case), in
// catalogue order; the first `limit` medicines for an empty text. Stops at the limit, so a picker's
// keystroke never builds a list of the whole catalogue.
QList<MedicineModel> suggest(const QList<MedicineModel>& medicines, const QString& text, int limit);

// The first medicine whose whole name equals the text in any letter case, if any.
std::optional<MedicineModel> named(const QList<MedicineModel>& medicines, const QString& name);

} // namespace MedicineSearch
