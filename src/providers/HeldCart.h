#pragma once

#include "CartItem.h"
#include "data/models/CustomerModel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A cart parked at the counter. Only the lines and the customer are kept; the bill's other fields
// start afresh when it is resumed.
struct HeldCart {
    QString name;
    QDateTime heldAt;
    QList<CartItem> items;
    std::optional<CustomerModel> customer;
    // Which parked cart this is: two carts may share a name, and screens hold copies.
    QString id = Uuid::v4();
};
