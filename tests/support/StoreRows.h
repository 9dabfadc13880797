#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <string>

class DatabaseHelper;

// What the store and provider tests read back, in one place rather than in every test file.

// The process's store.
DatabaseHelper& store();
// A stored date-time text, read as the store reads it.
QDateTime at(const char* text);
// Every row of the query, the values bound in order, as row forms.
QList<Json> rows(const std::string& sql, const QStringList& values = {});
// The change queue, in the order written.
QList<Json> queueRows();
// A paid purchase of ten packs of one medicine at `rate` from that supplier, dated `invoiceDate`,
// written as rows only (no stock moves): the history the reorder list reads its last purchase from.
void addPastPurchase(const QString& supplierId, const QString& supplierName, const QDateTime& invoiceDate,
                     const QString& medicineId, double rate);
