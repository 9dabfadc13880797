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

// A customer of the shop, with credit ("khata") (table customers).
struct CustomerModel {
    // A new customer's credit limit, in rupees; the schema's column default is the same.
    static constexpr double defaultCreditLimit = 5000;

    QString id = Uuid::v4();
    QString name;
    QString phone;
    std::optional<QString> email = std::nullopt;
    std::optional<QString> address;
    std::optional<QString> doctorName; // the customer's usual doctor
    double creditLimit = defaultCreditLimit;
    double outstandingBalance = 0; // what the customer owes
    std::optional<QString> notes = std::nullopt;
    QDateTime createdAt = Clock::now();
    QDateTime updatedAt = Clock::now();
    std::optional<QString> gstin = std::nullopt; // a business customer's; its invoices print it

    // Whether the customer owes the shop: a balance of one paisa or less counts as settled.
    bool hasDues() const { return outstandingBalance > 0.01; }

    // Every field, so a list can tell which of its rows changed.
    bool operator==(const CustomerModel&) const = default;

    // The table this record is stored in: its columns in creation order, with their SQL types and
    // constraints and the upgrade step that added each (the store's schema is made of these).
    static Schema::Table table();

    Json toMap() const;
    static CustomerModel fromMap(const Json& row);
    // The current row of a store query (see RowReader).
    static CustomerModel fromRow(const RowReader& reader);
};

// Moved bit by bit when a list of them grows (every member is).
Q_DECLARE_TYPEINFO(CustomerModel, Q_RELOCATABLE_TYPE);
