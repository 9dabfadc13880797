#pragma once

#include "core/Clock.h"
#include "core/Json.h"
#include "core/Uuid.h"

#include <QDateTime>
#include <QString>
#include <QTypeInfo>
#include <optional>

class RowReader;
namespace Schema {
struct Table;
}

// One scheduled-drug sale in the register inspectors ask for (table nrx_register).
struct NrxRecordModel {
    QString id = Uuid::v4();
    QString invoiceId;
    QString invoiceNumber;
    QString medicineId;
    QString medicineName;
    QString scheduleType = QStringLiteral("Schedule H1");
    QString batchNumber;
    int quantity = 0; // in `unit`
    QString patientName;
    std::optional<int> patientAge = std::nullopt; // whole years; none when not given
    QString patientGender = QStringLiteral("M");
    QString patientAddress;
    QString patientPhone;
    QString doctorName;
    QString doctorRegNo;
    std::optional<QString> doctorAddress = std::nullopt;
    QDateTime prescriptionDate = Clock::now();
    std::optional<QString> prescriptionRxNumber = std::nullopt;
    QDateTime dispensingDate = Clock::now();
    QString pharmacistName = {}; // from the shop settings at the sale; empty when none was set
    std::optional<QString> notes = std::nullopt;
    QDateTime createdAt = Clock::now();
    // The unit of the invoice line ("Strip", "Tablet", ...); empty for rows written before it was kept.
    QString unit = {};

    // The quantity as printed: "2 Strip", "15 Tablet"; the bare number when the unit is not known.
    QString quantityText() const;
    // The age as printed: the number, or "—" when none was given.
    QString ageText() const;
    // "Name (34y/M)", as the register's table and the inspection register show the patient.
    QString patientSummary() const;

    // Every field, so a list can tell which of its rows changed.
    bool operator==(const NrxRecordModel&) const = default;

    // The table this record is stored in: its columns in creation order, with their SQL types and
    // constraints and the upgrade step that added each (the store's schema is made of these).
    static Schema::Table table();

    Json toMap() const;
    static NrxRecordModel fromMap(const Json& row);
    // The current row of a store query (see RowReader).
    static NrxRecordModel fromRow(const RowReader& reader);
};

// Moved bit by bit when a list of them grows (every member is).
Q_DECLARE_TYPEINFO(NrxRecordModel, Q_RELOCATABLE_TYPE);
