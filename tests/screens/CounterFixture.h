#pragma once

// A counter on a real store for the screen tests: the screen context with the shop's details in the
// preferences (read before the services start), and helpers that put medicines, batches and customers
// straight into its tables (so the change queue holds only what the sale writes).

#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/SqlRow.h"
#include "providers/CustomerProvider.h"
#include "providers/InventoryProvider.h"
#include "providers/PosProvider.h"
#include "support/ScreenContext.h"
#include "support/StoreRows.h"

#include <QSettings>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <string>

class CounterFixture : public ScreenContext {
public:
    // `upiId` and `shopName` are stored as preferences before the settings are read.
    explicit CounterFixture(const QString& upiId = {},
                            const QString& shopName = QStringLiteral("Sri Sai Medicals"))
        : ScreenContext([&](QSettings& prefs) {
              prefs.setValue(QStringLiteral("shop_upi_id"), upiId);
              prefs.setValue(QStringLiteral("shop_name"), shopName);
              prefs.setValue(QStringLiteral("shop_address"), QStringLiteral("12 MG Road, Pune"));
          }) {}

    PosProvider& pos() { return context().get<PosProvider>(); }
    InventoryProvider& inventory() { return context().get<InventoryProvider>(); }
    CustomerProvider& customers() { return context().get<CustomerProvider>(); }

    MedicineModel addMedicine(const QString& name, const QString& unit, int packSize,
                              const QString& schedule = QStringLiteral("Normal"),
                              const QString& generic = QStringLiteral("Paracetamol")) {
        MedicineModel m;
        m.name = name;
        m.genericName = generic;
        m.manufacturer = QStringLiteral("Cipla");
        m.category = QStringLiteral("Tablets");
        m.unit = unit;
        m.packSize = packSize;
        m.scheduleType = schedule;
        store().insertRow(QStringLiteral("medicines"), m.toMap());
        return m;
    }

    BatchModel addBatch(const MedicineModel& medicine, const QString& number, const QString& expiry,
                        double saleRate, int stock, double gst = 12) {
        BatchModel b;
        b.medicineId = medicine.id;
        b.batchNumber = number;
        b.expiryDate = expiry;
        b.purchaseRate = saleRate * 0.7;
        b.mrp = saleRate * 1.2;
        b.saleRate = saleRate;
        b.gstPercent = gst;
        b.stockQuantity = stock;
        store().insertRow(QStringLiteral("batches"), b.toMap());
        return b;
    }

    CustomerModel addCustomer(const QString& name, const QString& phone, double balance = 0,
                              double limit = 5000) {
        CustomerModel c;
        c.name = name;
        c.phone = phone;
        c.outstandingBalance = balance;
        c.creditLimit = limit;
        store().insertRow(QStringLiteral("customers"), c.toMap());
        return c;
    }

    // Rows of a query, each as its row form.
    static QList<Json> rows(const std::string& sql, const QStringList& values = {}) {
        return ::rows(sql, values);
    }

    static int count(const char* table) {
        return rows(std::string("SELECT COUNT(*) AS n FROM ") + table)[0]["n"].get<int>();
    }
};
