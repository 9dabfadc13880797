/*
 * Carries an entry of the prescription register between its struct, a JSON row and a stored row,
 * declares the nrx_register table, and words the quantity, age and patient for display. fromMap
 * goes through fromRow, so both ways in share the same fallbacks. The display methods rely on two
 * of its choices: an unknown age stays absent and an unknown unit becomes an empty text.
 */
#include "NrxRecordModel.h"

#include "data/database/Schema.h"

#include "RowForm.h"
#include "RowReader.h"

Json NrxRecordModel::toMap() const {
    using namespace RowForm;
    Json row = Json::object();
    row["id"] = text(id);
    row["invoice_id"] = text(invoiceId);
    row["invoice_number"] = text(invoiceNumber);
    row["medicine_id"] = text(medicineId);
    row["medicine_name"] = text(medicineName);
    row["schedule_type"] = text(scheduleType);
    row["batch_number"] = text(batchNumber);
    row["quantity"] = quantity;
    row["patient_name"] = text(patientName);
    // An unknown age is written as null, which keeps it apart from 0, the age of an infant.
    row["patient_age"] = patientAge ? Json(*patientAge) : Json(nullptr);
    row["patient_gender"] = text(patientGender);
    row["patient_address"] = text(patientAddress);
    row["patient_phone"] = text(patientPhone);
    row["doctor_name"] = text(doctorName);
    row["doctor_reg_no"] = text(doctorRegNo);
    row["doctor_address"] = text(doctorAddress);
    row["prescription_date"] = dateTime(prescriptionDate);
    row["prescription_rx_number"] = text(prescriptionRxNumber);
    row["dispensing_date"] = dateTime(dispensingDate);
    row["pharmacist_name"] = text(pharmacistName);
    row["notes"] = text(notes);
    row["created_at"] = dateTime(createdAt);
    row["unit"] = text(unit);
    return row;
}

NrxRecordModel NrxRecordModel::fromMap(const Json& row) {
    return fromRow(RowReader(row, "nrx_register"));
}

NrxRecordModel NrxRecordModel::fromRow(const RowReader& r) {
    // Invoice, medicine, batch, quantity, patient name, and the doctor's name and registration
    // number are required, as the entry must identify the sale and the prescriber. A missing
    // schedule type reads as Schedule H1 and a missing gender as M, and toMap would then write
    // those values back. The age is tested with has() first, so the 0 given to integer() does not
    // turn an unknown age into a newborn's.
    return NrxRecordModel{
        .id = r.requiredText("id"),
        .invoiceId = r.requiredText("invoice_id"),
        .invoiceNumber = r.text("invoice_number", QString()),
        .medicineId = r.requiredText("medicine_id"),
        .medicineName = r.requiredText("medicine_name"),
        .scheduleType = r.text("schedule_type", QStringLiteral("Schedule H1")),
        .batchNumber = r.requiredText("batch_number"),
        .quantity = r.requiredInt("quantity"),
        .patientName = r.requiredText("patient_name"),
        .patientAge = r.has("patient_age") ? std::optional<int>(r.integer("patient_age", 0)) : std::nullopt,
        .patientGender = r.text("patient_gender", QStringLiteral("M")),
        .patientAddress = r.text("patient_address", QString()),
        .patientPhone = r.text("patient_phone", QString()),
        .doctorName = r.requiredText("doctor_name"),
        .doctorRegNo = r.requiredText("doctor_reg_no"),
        .doctorAddress = r.optionalText("doctor_address"),
        .prescriptionDate = r.dateTime("prescription_date"),
        .prescriptionRxNumber = r.optionalText("prescription_rx_number"),
        .dispensingDate = r.dateTime("dispensing_date"),
        .pharmacistName = r.text("pharmacist_name", QString()),
        .notes = r.optionalText("notes"),
        .createdAt = r.dateTime("created_at"),
        .unit = r.text("unit", QString()),
    };
}

QString NrxRecordModel::quantityText() const {
    // Quantity 2 with unit Strip gives "2 Strip"; the unit is not made plural. Entries without a
    // unit show the bare number, with no trailing space. Chaining arg() works here because the
    // first value is a number and cannot bring in a place marker of its own.
    return unit.isEmpty() ? QString::number(quantity) : QStringLiteral("%1 %2").arg(quantity).arg(unit);
}

QString NrxRecordModel::ageText() const {
    // An unknown age shows as a dash, so it cannot be mistaken for a number.
    return patientAge ? QString::number(*patientAge) : QStringLiteral("\u2014");
}

QString NrxRecordModel::patientSummary() const {
    // An age of 34 and gender F give the name followed by "(34y/F)"; without an age the dash
    // stands before the y. The three texts go into one arg() call, which fills all markers in a
    // single pass, so a typed name containing "%2" is printed as it is and not replaced by the
    // age.
    return QStringLiteral("%1 (%2y/%3)").arg(patientName, ageText(), patientGender);
}

Schema::Table NrxRecordModel::table() {
    // unit came with step 4 and accepts null, so entries from before it need no value; fromRow
    // reads them as an empty unit, which quantityText expects. patient_age accepts null for the
    // same kind of reason: toMap writes null for an unknown age.
    return {"nrx_register",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"invoice_id", "TEXT", "NOT NULL"},
             {"invoice_number", "TEXT", "NOT NULL"},
             {"medicine_id", "TEXT", "NOT NULL"},
             {"medicine_name", "TEXT", "NOT NULL"},
             {"schedule_type", "TEXT", "NOT NULL"},
             {"batch_number", "TEXT", "NOT NULL"},
             {"quantity", "INTEGER", "NOT NULL"},
             {"patient_name", "TEXT", "NOT NULL"},
             {"patient_age", "INTEGER", ""},
             {"patient_gender", "TEXT", ""},
             {"patient_address", "TEXT", ""},
             {"patient_phone", "TEXT", ""},
             {"doctor_name", "TEXT", "NOT NULL"},
             {"doctor_reg_no", "TEXT", "NOT NULL"},
             {"doctor_address", "TEXT", ""},
             {"prescription_date", "TEXT", "NOT NULL"},
             {"prescription_rx_number", "TEXT", ""},
             {"dispensing_date", "TEXT", "NOT NULL"},
             {"pharmacist_name", "TEXT", ""},
             {"notes", "TEXT", ""},
             {"created_at", "TEXT", ""},
             // The unit of the invoice line the row was dispensed from ("Strip", "Tablet", ...).
             {"unit", "TEXT", "", 4}},
            {}};
}
