/*
 * Provides benchmarks with a large SQLite pharmacy database, either reused from a cache folder or
 * generated from scratch. LargeShop::open does the work once per process: under a file lock it
 * accepts a cached database only if the marker file and the row counts match, and otherwise has
 * generate() fill a fresh one. The generator draws from one seeded engine shared by the small
 * helpers, so the order of draws decides the content. Suppliers, customers, medicines and batches
 * come first, because invoices, purchases and ledger entries pick from the lists they leave
 * behind. Rows reach the tables through RowInsert, and their JSON form is mostly also written to
 * sync_queue.
 */
#include "LargeShop.h"

#include "core/Clock.h"
#include "core/MemoryTuning.h"

#include "core/DateTimeText.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/Schema.h"
#include "data/database/SqlRow.h"
#include "data/models/BatchModel.h"
#include "data/models/CustomerModel.h"
#include "data/models/InvoiceItemModel.h"
#include "data/models/InvoiceModel.h"
#include "data/models/LedgerEntryModel.h"
#include "data/models/MedicineModel.h"
#include "data/models/PurchaseItemModel.h"
#include "data/models/PurchaseModel.h"
#include "data/models/SupplierModel.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Bump when the generated content changes, so stale cached files are rebuilt.
constexpr int kGeneratorVersion = 1;
// The content depends on this value as much as on the code, but the marker file records only
// kGeneratorVersion. A new seed therefore needs a new version too, or cached databases from the
// old seed stay in use.
constexpr std::uint64_t kSeed = 0x4b65'7374'6f72'6131ULL;
// Two years of trade: 2024-01-01 to 2025-12-31.
constexpr int kDays = 731;
// Sits in the cache folder next to the lock file; its text is compared with markerText() to decide
// whether the database can be reused.
constexpr const char* kMarkerName = "large-shop.version";

// Day 0 for moment(). 2024 is a leap year, so 366 + 365 days give the 731 of kDays, and day 730 is
// 31 December 2025.
QDate firstDay() {
    return QDate(2024, 1, 1);
}

// The random source of the whole generation: one fixed seed, so every run builds the same shop.
std::mt19937_64& rng() {
    static std::mt19937_64 engine(kSeed);
    return engine;
}

// A whole number from 0 to n - 1, one draw each. It takes the remainder of the raw engine output,
// whose sequence the C++ standard fixes, while the results of the standard distributions may
// differ between libraries. n must be above zero, as zero would divide by zero.
std::int64_t below(std::int64_t n) {
    return static_cast<std::int64_t>(rng()() % static_cast<std::uint64_t>(n));
}
// Keeps the top 53 bits of a draw, as many as a double holds exactly, and scales them by 2 to the
// power -53 into a fraction from 0 up to but not including 1. That fraction is then stretched over
// low to high.
double between(double low, double high) {
    return low + (high - low) * static_cast<double>(rng()() >> 11) * 0x1.0p-53;
}
// True with probability p. The fraction stays below 1, so chance(1) is true each time and
// chance(0) is false each time. One draw is used whatever the answer.
bool chance(double p) {
    return between(0, 1) < p;
}
// Rounds to two decimals, halves away from zero: 12.346 becomes 1234.6, then 1235, then 12.35. The
// result is still a double, so sums of such values are rounded again before they are stored.
double money(double value) {
    return std::round(value * 100) / 100;
}

// Picks one entry with equal odds and returns a reference into the array, so the array must
// outlive the use. Adding, removing or moving entries changes what the same draw selects, and with
// it the generated shop.
template <typename T, std::size_t N> const T& pick(const std::array<T, N>& items) {
    return items[static_cast<std::size_t>(below(N))];
}

// Makes a random identifier from two draws instead of a system source, so that ids repeat from run
// to run like the rest of the data. Shifting out the low byte first gives the same bytes on
// machines of either byte order.
QString uuid() {
    std::array<unsigned char, 16> bytes{};
    const std::uint64_t a = rng()();
    const std::uint64_t b = rng()();
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<unsigned char>(a >> (8 * i));
        bytes[8 + i] = static_cast<unsigned char>(b >> (8 * i));
    }
    // The high half of byte 6 is forced to 4, the mark of a random UUID: 0xab becomes 0x4b.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    // The top two bits of byte 8 are forced to binary 10, the standard UUID variant: 0xff becomes
    // 0xbf.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    static const char* hex = "0123456789abcdef";
    // 32 hex digits, 4 hyphens and the closing zero make 37.
    char text[37];
    int at = 0;
    for (int i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the usual 8-4-4-4-12 grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text[at++] = '-';
        text[at++] = hex[bytes[i] >> 4];
        text[at++] = hex[bytes[i] & 0x0f];
    }
    text[at] = '\0';
    return QString::fromLatin1(text, 36);
}

// Draws each digit separately and returns text, so leading zeros survive and the length is exactly
// count.
QString digits(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + static_cast<char16_t>(below(10)));
    return text;
}

// Capital letters A to Z, one draw for each; the length is exactly count.
QString letters(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'A' + static_cast<char16_t>(below(26)));
    return text;
}

// A moment of the trading period: day 0 is 1 January 2024, seconds from local midnight.
QDateTime moment(std::int64_t day, std::int64_t secondOfDay, int millis) {
    // For example day 1, second 34200 and 250 milliseconds give 2 January 2024, 09:30:00.250 local
    // time. The offset is added to midnight as elapsed time, so on a day when the local clock
    // changes the hour shown can differ.
    return QDateTime(firstDay().addDays(day), QTime(0, 0), Qt::LocalTime)
        .addMSecs(secondOfDay * 1000 + millis);
}

// A shop-hours moment anywhere in the two years.
QDateTime randomMoment() {
    // Days run from 0 to 730 and times from 09:00:00.000 to 21:59:59.999, since below() leaves out
    // its upper bound.
    return moment(below(kDays), 9 * 3600 + below(13 * 3600), static_cast<int>(below(1000)));
}

// The forms people type and suppliers print: 03/27, 3/2027, 2027-05, 15-06-2027, 2027-05-15, 05.2027.
QString expiryText() {
    // Years run from 2024 to 2028, so part of the stock expires inside the trading period and part
    // well after it.
    const int year = 2024 + static_cast<int>(below(5));
    const int month = 1 + static_cast<int>(below(12));
    // Stopping at 28 keeps the date valid in each month, February included. The day is drawn even
    // for the forms that don't show it.
    const int day = 1 + static_cast<int>(below(28));
    const QString mm = QString::number(month).rightJustified(2, u'0');
    const QString dd = QString::number(day).rightJustified(2, u'0');
    // Seven outcomes for six forms: case 0 and the default both give month/two-digit year, so that
    // form turns up about twice as often as each of the others.
    switch (below(7)) {
    case 0:
        return mm + u'/' + QString::number(year % 100).rightJustified(2, u'0');
    case 1:
        return QString::number(month) + u'/' + QString::number(year);
    case 2:
        return QString::number(year) + u'-' + mm;
    case 3:
        return dd + u'-' + mm + u'-' + QString::number(year);
    case 4:
        return QString::number(year) + u'-' + mm + u'-' + dd;
    case 5:
        return mm + u'.' + QString::number(year);
    default:
        return mm + u'/' + QString::number(year % 100).rightJustified(2, u'0');
    }
}

// A head and a tail are joined without a space, then followed by a strength and the word of a
// Form. Nothing checks for repeats, so two medicines can share a name and only their ids tell them
// apart.
const std::array<const char*, 40> kBrandHeads = {
    "Amlo", "Azi",  "Ceti",  "Dolo", "Pan",  "Rosu", "Telmi", "Metro", "Levo",  "Mont",
    "Glim", "Ator", "Cefi",  "Oflo", "Nor",  "Para", "Dexa",  "Pred",  "Ome",   "Raba",
    "Esom", "Domi", "Onda",  "Lino", "Clop", "Losa", "Olme",  "Vilda", "Sita",  "Teneli",
    "Fexo", "Bila", "Calci", "Ferr", "Mult", "Vita", "Zinco", "Cipro", "Amoxy", "Clavu"};
const std::array<const char*, 30> kBrandTails = {
    "kind", "zole", "cip", "mox",  "tab",  "lin",   "vas", "gard", "pres", "cet",
    "met",  "card", "cal", "flam", "cort", "pride", "dom", "zine", "max",  "vit",
    "fix",  "zid",  "lor", "sol",  "pan",  "gest",  "nac", "rin",  "tin",  "son"};
const std::array<const char*, 10> kStrengths = {"5",   "10",  "20",  "40", "100",
                                                "250", "500", "650", "DS", "Forte"};
// Ties together what has to agree within one medicine: word ends its name, unit is the unit it is
// sold in, and pack is its pack size.
struct Form {
    const char* word;
    const char* unit;
    int pack;
};
// Tablets appear twice, with packs of 10 and 15, so a quarter of the picks are tablets on average
// and three in eight are sold by the strip.
const std::array<Form, 8> kForms = {{{"Tablet", "Strip", 10},
                                     {"Tablet", "Strip", 15},
                                     {"Capsule", "Strip", 10},
                                     {"Syrup", "Bottle", 1},
                                     {"Suspension", "Bottle", 1},
                                     {"Drops", "Drops", 1},
                                     {"Injection", "Injection / Vial", 1},
                                     {"Gel", "Ointment / Tube", 1}}};
const std::array<const char*, 24> kGenerics = {"Paracetamol",       "Amoxicillin + Clavulanic Acid",
                                               "Azithromycin",      "Cetirizine",
                                               "Pantoprazole",      "Amlodipine",
                                               "Telmisartan",       "Metformin",
                                               "Glimepiride",       "Atorvastatin",
                                               "Rosuvastatin",      "Montelukast + Levocetirizine",
                                               "Ofloxacin",         "Omeprazole",
                                               "Ondansetron",       "Domperidone",
                                               "Ibuprofen",         "Diclofenac",
                                               "Calcium + D3",      "Multivitamin",
                                               "Iron + Folic Acid", "Alprazolam",
                                               "Tramadol",          "Codeine + Chlorpheniramine"};
const std::array<const char*, 20> kManufacturers = {
    "Cipla",    "Sun Pharma", "Dr. Reddy's", "Lupin",  "Mankind", "Alkem",   "Torrent",
    "Zydus",    "Glenmark",   "Intas",       "Abbott", "GSK",     "Pfizer",  "Micro Labs",
    "Macleods", "Aristo",     "Ipca",        "Emcure", "FDC",     "Himalaya"};
// Drawn independently of the generic name, so a medicine's category need not suit its ingredient.
const std::array<const char*, 8> kCategories = {"Analgesic", "Antibiotic", "Antacid",       "Antidiabetic",
                                                "Cardiac",   "Vitamin",    "Antihistamine", "General"};
// Customer names as the counter types them; a few contain "ram" (Ramesh, Vikram, Sriram ...).
const std::array<const char*, 48> kFirstNames = {
    "Ramesh",  "Priya",   "Anil",   "Sunita", "Vikram", "Lakshmi",  "Suresh",   "Kavita", "Rajesh",  "Deepa",
    "Arjun",   "Meena",   "Sriram", "Pooja",  "Mahesh", "Anita",    "Ganesh",   "Divya",  "Karthik", "Neha",
    "Vijay",   "Sneha",   "Ramya",  "Rahul",  "Asha",   "Manoj",    "Geeta",    "Harish", "Nisha",   "Sanjay",
    "Rekha",   "Prakash", "Usha",   "Naveen", "Swati",  "Ashok",    "Jyoti",    "Dinesh", "Radha",   "Mohan",
    "Shalini", "Imran",   "Fatima", "Joseph", "Mary",   "Gurpreet", "Harpreet", "Balaram"};
const std::array<const char*, 32> kSurnames = {
    "Sharma", "Verma",   "Iyer",     "Nair",   "Reddy",  "Patel",     "Gupta",  "Rao",
    "Kumar",  "Singh",   "Joshi",    "Mehta",  "Das",    "Pillai",    "Menon",  "Shetty",
    "Khan",   "Desai",   "Kulkarni", "Chopra", "Bose",   "Banerjee",  "Mishra", "Yadav",
    "Jain",   "Agarwal", "Naidu",    "Hegde",  "Thomas", "Fernandes", "Gill",   "Saxena"};
const std::array<const char*, 12> kStreets = {"MG Road",     "Station Road", "Gandhi Nagar", "Nehru Street",
                                              "Park Avenue", "Temple Road",  "Market Lane",  "Lake View",
                                              "Old Town",    "Civil Lines",  "Ring Road",    "Main Bazaar"};
const std::array<const char*, 10> kDoctors = {"Dr. A. Rao",   "Dr. S. Mehta", "Dr. P. Nair",  "Dr. K. Iyer",
                                              "Dr. R. Gupta", "Dr. M. Khan",  "Dr. V. Reddy", "Dr. N. Joshi",
                                              "Dr. L. Das",   "Dr. T. Menon"};
const std::array<const char*, 16> kSupplierWords = {
    "Shree", "Sai",      "Balaji", "Ganga",  "Krishna", "Lotus",   "Apollo", "Sunrise",
    "Metro", "National", "City",   "Jeevan", "Arogya",  "Medline", "Om",     "Vardhman"};
const std::array<const char*, 4> kSupplierKinds = {"Pharma Distributors", "Medical Agencies", "Drug House",
                                                   "Healthcare"};
// The order matters. Invoices choose an index with fixed odds, ledger entries draw only from the
// first three to leave out credit, and generate() compares the text of the last entry to recognise
// a credit sale.
const std::array<const char*, 4> kPaymentModes = {"Cash", "UPI / QR", "Card / POS", "Credit (Khata)"};

// One prepared INSERT per table, reused for every row: the columns come from the schema, the
// values from a record's row form (a missing key binds null).
class RowInsert {
public:
    // The name must be a table of the schema, because the lookup result is dereferenced at once.
    // The statement is prepared here, so the table must already exist in db, and db must outlive
    // this object.
    RowInsert(SQLite::Database& db, const char* table)
        : _table(*Schema::table(QLatin1String(table))), _statement(db, sql(_table)) {}

    // Writes one row. Columns are looked up by name, so keys of the row that are no column of the
    // table are passed over without an error.
    void operator()(const Json& row) {
        // The last exec() left the statement finished; it has to be reset before values can be
        // bound again. Old bindings would survive the reset, but the loop below binds each column
        // anew.
        _statement.reset();
        // SQLite numbers its parameters from 1, not 0.
        int index = 1;
        for (const Schema::Column& column : _table.columns) {
            const auto it = row.find(column.name);
            SqlRow::bind(_statement, index++, it == row.end() ? Json(nullptr) : *it);
        }
        _statement.exec();
    }

private:
    // Builds the text with one mark per column: columns id and name give "INSERT INTO t (id, name)
    // VALUES (?, ?)". The marks follow the schema's column order, the same order in which
    // operator() binds.
    static std::string sql(const Schema::Table& table) {
        std::string columns;
        std::string marks;
        for (const Schema::Column& column : table.columns) {
            columns += (columns.empty() ? "" : ", ") + std::string(column.name);
            marks += marks.empty() ? "?" : ", ?";
        }
        return "INSERT INTO " + std::string(table.name) + " (" + columns + ") VALUES (" + marks + ")";
    }

    // Must stay declared before _statement: members are initialised in declaration order, and the
    // statement's SQL is built from this table.
    const Schema::Table& _table;
    SQLite::Statement _statement;
};

// The prepared inserts and the queue counters of one run. It is local to generate(), so its
// statements are finalised before the caller commits and closes the connection.
struct Generation {
    explicit Generation(SQLite::Database& db)
        : medicines(db, "medicines"), batches(db, "batches"), customers(db, "customers"),
          suppliers(db, "suppliers"), invoices(db, "invoices"), invoiceItems(db, "invoice_items"),
          purchases(db, "purchases"), purchaseItems(db, "purchase_items"), ledger(db, "ledger_entries"),
          queue(db, "sync_queue") {}

    RowInsert medicines, batches, customers, suppliers, invoices, invoiceItems, purchases, purchaseItems,
        ledger, queue;
    // Counts the queue rows written by enqueue(), whatever their id form; the last loop of
    // generate() uses it to fill the queue up to the wanted size.
    std::int64_t queueRows = 0;
    // Goes up only in plainQueueId(). It keeps those ids distinct even when two rows share the
    // millisecond and the first four characters of the entity id.
    std::int64_t queueCounter = 0;

    // Written as synced a few seconds after it was queued; the newest rows are set back to
    // pending once everything is in.
    void enqueue(const QString& id, const char* entityType, const QString& entityId, const char* operation,
                 const Json& payload, const QDateTime& createdAt) {
        // The payload is stored as JSON text inside the row, so what the queue holds is a snapshot
        // that later changes to the caller's object don't touch.
        Json row = Json::object();
        row["id"] = id.toStdString();
        row["entity_type"] = entityType;
        row["entity_id"] = entityId.toStdString();
        row["operation"] = operation;
        row["payload_json"] = payload.dump();
        row["status"] = "synced";
        row["retry_count"] = 0;
        row["error_message"] = nullptr;
        row["created_at"] = DateTimeText::write(createdAt).toStdString();
        row["synced_at"] = DateTimeText::write(createdAt.addSecs(4)).toStdString();
        queue(row);
        ++queueRows;
    }

    // The id form of the plain writes: "sync-" + epoch milliseconds + "-" + counter + "-" + four characters.
    QString plainQueueId(const QString& entityId, const QDateTime& at) {
        // An example is "sync-1704067200000-1-3f2a" for the first such row, made at the start of
        // 2024 in UTC for an entity whose id begins with 3f2a.
        return QStringLiteral("sync-%1-%2-%3")
            .arg(at.toMSecsSinceEpoch())
            .arg(++queueCounter)
            .arg(entityId.left(4));
    }
};

// What later rows copy from a supplier or customer: the id to refer to, and the name and phone
// repeated on the documents.
struct Party {
    QString id;
    QString name;
    QString phone;
};

// A batch joined with its medicine's name and unit, so that sale and purchase lines can be filled
// without reading the database. It is filled by position, and the four doubles would swap silently
// if their order here and in the push_back differed.
struct Stock {
    QString id;
    QString medicineId;
    QString medicineName;
    QString batchNumber;
    QString expiry;
    double mrp;
    double purchaseRate;
    double saleRate;
    double gst;
    QString unit;
};

// Fills an empty database whose tables exist, within the transaction of the caller. Amounts within
// a document add up, but the tables are not reconciled with each other: sales don't reduce stock,
// and outstanding balances are plain random figures.
void generate(SQLite::Database& db) {
    const LargeShop::Counts want = LargeShop::expected();
    // Puts the engine back to its start, so the content doesn't depend on draws made earlier in
    // the process.
    rng().seed(kSeed);
    Generation g(db);

    std::vector<Party> suppliers;
    for (std::int64_t i = 0; i < want.suppliers; ++i) {
        const QDateTime created = randomMoment();
        // Initialisers in braces run in the order written, so the draws follow the order of the
        // fields. A new field with a draw in it, or one moved, shifts the values of what comes
        // after.
        const SupplierModel supplier{
            .id = uuid(),
            .name = QStringLiteral("%1 %2").arg(QLatin1String(pick(kSupplierWords)),
                                                QLatin1String(pick(kSupplierKinds))),
            .phone = QStringLiteral("98") + digits(8),
            .email = chance(0.6) ? std::optional(QStringLiteral("orders%1@example.in").arg(i)) : std::nullopt,
            .gstin =
                QStringLiteral("29") + letters(5) + digits(4) + letters(1) + QStringLiteral("1Z") + digits(1),
            .dlNumber = QStringLiteral("KA-B%1-20B-%2").arg(digits(2), digits(5)),
            .address = QStringLiteral("%1, %2").arg(below(200) + 1).arg(QLatin1String(pick(kStreets))),
            .outstandingBalance = chance(0.5) ? money(between(0, 250000)) : 0.0,
            .createdAt = created,
            .updatedAt = created,
        };
        // One conversion serves both the table and the queue payload, so the two can't disagree.
        const Json row = supplier.toMap();
        g.suppliers(row);
        g.enqueue(g.plainQueueId(supplier.id, created), "supplier", supplier.id, "INSERT", row, created);
        suppliers.push_back({supplier.id, supplier.name, supplier.phone});
    }

    std::vector<Party> customers;
    // The full rows are kept because the queue filler at the end turns copies of them into UPDATE
    // payloads.
    std::vector<Json> customerRows;
    for (std::int64_t i = 0; i < want.customers; ++i) {
        const QDateTime created = randomMoment();
        // Phones are ten digits, the first from 6 to 9. Fields drawn as std::nullopt stand for
        // details the shop never noted, and the share of them is set by each chance().
        const CustomerModel customer{
            .id = uuid(),
            .name =
                QStringLiteral("%1 %2").arg(QLatin1String(pick(kFirstNames)), QLatin1String(pick(kSurnames))),
            .phone = QString::number(6 + below(4)) + digits(9),
            .email =
                chance(0.3) ? std::optional(QStringLiteral("customer%1@example.in").arg(i)) : std::nullopt,
            .address =
                chance(0.6)
                    ? std::optional(
                          QStringLiteral("%1, %2").arg(below(400) + 1).arg(QLatin1String(pick(kStreets))))
                    : std::nullopt,
            .doctorName = chance(0.3) ? std::optional(QString::fromLatin1(pick(kDoctors))) : std::nullopt,
            .creditLimit = std::array<double, 3>{2000, 5000, 10000}[static_cast<std::size_t>(below(3))],
            .outstandingBalance = chance(0.4) ? money(between(0, 4000)) : 0.0,
            .notes = chance(0.05) ? std::optional(QStringLiteral("Regular, monthly refill")) : std::nullopt,
            .createdAt = created,
            .updatedAt = created,
        };
        const Json row = customer.toMap();
        g.customers(row);
        g.enqueue(g.plainQueueId(customer.id, created), "customer", customer.id, "INSERT", row, created);
        customers.push_back({customer.id, customer.name, customer.phone});
        customerRows.push_back(row);
    }

    // Keeps the name and unit for the batches, and the whole row for the later edits in the queue.
    struct Product {
        QString id;
        QString name;
        QString unit;
        Json row;
    };
    std::vector<Product> medicines;
    for (std::int64_t i = 0; i < want.medicines; ++i) {
        const QDateTime created = randomMoment();
        const Form& form = pick(kForms);
        // One draw is cut at rising limits, giving about 70% Normal, 22% Schedule H, 6% Schedule
        // H1 and 2% narcotic. For example 0.95 is not below 0.92 but is below 0.98, so it is
        // Schedule H1.
        const double schedule = between(0, 1);
        const MedicineModel medicine{
            .id = uuid(),
            .name = QStringLiteral("%1%2 %3 %4")
                        .arg(QLatin1String(pick(kBrandHeads)), QLatin1String(pick(kBrandTails)),
                             QLatin1String(pick(kStrengths)), QLatin1String(form.word)),
            .genericName = QString::fromLatin1(pick(kGenerics)),
            .manufacturer = QString::fromLatin1(pick(kManufacturers)),
            .category = QString::fromLatin1(pick(kCategories)),
            .hsnCode = QStringLiteral("3004"),
            .scheduleType = schedule < 0.70   ? QStringLiteral("Normal")
                            : schedule < 0.92 ? QStringLiteral("Schedule H")
                            : schedule < 0.98 ? QStringLiteral("Schedule H1")
                                              : QStringLiteral("Narcotic / NRX"),
            .packSize = form.pack,
            .unit = QString::fromLatin1(form.unit),
            .minStockAlert = static_cast<int>(5 + below(26)),
            .rackLocation = QStringLiteral("%1-%2")
                                .arg(QChar(u'A' + static_cast<char16_t>(below(8))))
                                .arg(below(20) + 1, 2, 10, QChar(u'0')),
            .barcode = chance(0.6) ? std::optional(QStringLiteral("890") + digits(10)) : std::nullopt,
            .createdAt = created,
            .updatedAt = created,
        };
        const Json row = medicine.toMap();
        g.medicines(row);
        g.enqueue(g.plainQueueId(medicine.id, created), "medicine", medicine.id, "INSERT", row, created);
        medicines.push_back({medicine.id, medicine.name, medicine.unit, row});
    }

    std::vector<Stock> stock;
    // 12 is listed three times out of six, so about half of the batches carry it and a sixth carry
    // each of the other rates.
    const std::array<double, 6> gstRates = {5, 12, 12, 12, 18, 0};
    for (std::int64_t i = 0; i < want.batches; ++i) {
        // Medicines are drawn with repeats, so one can have several batches and another none.
        const Product& product = medicines[static_cast<std::size_t>(below(want.medicines))];
        const QDateTime created = randomMoment();
        // Drawn first because both rates derive from it: with 100.00 the purchase rate falls
        // between 55 and 75 and the sale rate between 90 and 100, which keeps a margin on each
        // batch.
        const double mrp = money(between(8, 900));
        // Stock is zero exactly for i = 4, 9, 14 and so on, and otherwise at least 1, so chance
        // can't add another empty batch. hasExpectedCounts() relies on this when it compares the
        // number of empty batches.
        const BatchModel batch{
            .id = uuid(),
            .medicineId = product.id,
            .batchNumber = letters(2) + digits(4),
            .expiryDate = expiryText(),
            .purchaseRate = money(mrp * between(0.55, 0.75)),
            .mrp = mrp,
            .saleRate = money(mrp * between(0.9, 1.0)),
            .gstPercent = gstRates[static_cast<std::size_t>(below(6))],
            // Exactly a fifth sold out.
            .stockQuantity = i % 5 == 4 ? 0 : static_cast<int>(1 + below(500)),
            .supplierId = suppliers[static_cast<std::size_t>(below(want.suppliers))].id,
            .createdAt = created,
            .updatedAt = created,
            .medicineName = std::nullopt,
        };
        const Json row = batch.toMap();
        g.batches(row);
        g.enqueue(g.plainQueueId(batch.id, created), "batch", batch.id, "INSERT", row, created);
        // The values are matched to the fields of Stock by position only.
        stock.push_back({batch.id, product.id, product.name, batch.batchNumber, batch.expiryDate, batch.mrp,
                         batch.purchaseRate, batch.saleRate, batch.gstPercent, product.unit});
    }

    // Sales through shop hours (09:00 to 22:00), in time order, about 411 a day.
    std::vector<QString> invoiceIds;
    invoiceIds.reserve(static_cast<std::size_t>(want.invoices));
    // Divides by 730 and rounds up, so the day i / perDay goes no further than 729. With 1,000
    // invoices, 1729 / 730 gives 2 a day, and the last one falls on day 499.
    const std::int64_t perDay = (want.invoices + kDays - 2) / (kDays - 1);
    // Whole division: the line total comes out exact only if the invoices divide the items evenly
    // and their number is even. The count check after generation fails otherwise.
    const std::int64_t meanLines = want.invoiceItems / want.invoices;
    // Lives outside the loop because an odd invoice needs the spread drawn for the even one before
    // it.
    std::int64_t lineSpread = 0;
    for (std::int64_t i = 0; i < want.invoices; ++i) {
        // Each invoice gets an equal slot of the 13 hours plus less than 100 seconds of jitter. At
        // 411 a day a slot is about 113 seconds, so the times keep rising; above 468 a day slots
        // would be shorter than the jitter and the order could break.
        const QDateTime created =
            moment(i / perDay, 9 * 3600 + (i % perDay) * (13 * 3600) / perDay + below(100),
                   static_cast<int>(below(1000)));
        // Pairs of invoices with mean ± d lines keep the total exact.
        if (i % 2 == 0)
            lineSpread = below(meanLines);
        // With a mean of 4 and a spread of 3 the pair has 7 and 1 lines, 8 together. The spread is
        // below the mean, so no invoice is left without a line.
        const std::int64_t lineCount = i % 2 == 0 ? meanLines + lineSpread : meanLines - lineSpread;

        // Drawn before the lines, since each of them carries it. The lines wait in a list until
        // the totals are known, and are written after the invoice row.
        const QString id = uuid();
        QList<InvoiceItemModel> items;
        double subtotal = 0;
        double tax = 0;
        for (std::int64_t l = 0; l < lineCount; ++l) {
            // Any batch can be sold, including one with no stock or one past its expiry.
            const Stock& batch = stock[static_cast<std::size_t>(below(want.batches))];
            const int quantity = static_cast<int>(1 + below(5));
            // Rounded line by line, so the invoice totals are sums of the amounts shown. A rate of
            // 95.40 for 3 gives 286.20, tax at 12% is 34.34, and the line total is 320.54.
            const double taxable = money(batch.saleRate * quantity);
            const double lineTax = money(taxable * batch.gst / 100);
            items.append(InvoiceItemModel{
                .id = uuid(),
                .invoiceId = id,
                .medicineId = batch.medicineId,
                .medicineName = batch.medicineName,
                .batchId = batch.id,
                .batchNumber = batch.batchNumber,
                .expiryDate = batch.expiry,
                .quantity = quantity,
                .unit = batch.unit,
                .unitPrice = batch.saleRate,
                .mrp = batch.mrp,
                .gstPercent = batch.gst,
                .taxAmount = lineTax,
                .discountPercent = 0,
                .totalAmount = money(taxable + lineTax),
            });
            subtotal += taxable;
            tax += lineTax;
        }
        // A fifth of the invoices get 5% off the amount before tax; the tax itself is not worked
        // out again.
        const double discount = chance(0.2) ? money(subtotal * 0.05) : 0.0;
        // The total is rounded to whole units and the difference kept as roundOff. With 286.20,
        // tax 34.34 and discount 14.31, exact is 306.23, total 306 and roundOff -0.23.
        const double exact = money(subtotal + tax - discount);
        const double total = std::round(exact);
        // Each chance() applies to what the ones before it left over: 50% cash, then 60% of the
        // rest (30%) UPI, and the last 20% split evenly between card and credit.
        const QString mode = QString::fromLatin1(kPaymentModes[static_cast<std::size_t>(chance(0.5)   ? 0
                                                                                        : chance(0.6) ? 1
                                                                                        : chance(0.5) ? 2
                                                                                                      : 3)]);
        const bool credit = mode == QLatin1String("Credit (Khata)");
        // A credit sale needs a known customer to owe the money, so it is never a walk-in. For
        // credit the second draw is skipped altogether.
        const bool walkIn = !credit && chance(0.45);
        // Drawn for walk-ins too, where the result is not used.
        const Party& customer = customers[static_cast<std::size_t>(below(want.customers))];
        // The number runs on through both years instead of restarting in January; it is padded to
        // at least four digits, so the first is INV-2024-0001. Credit sales are left fully due and
        // the others fully paid.
        const InvoiceModel invoice{
            .id = id,
            .invoiceNumber = QStringLiteral("INV-%1-%2")
                                 .arg(created.date().year())
                                 .arg(QString::number(i + 1).rightJustified(4, u'0')),
            .customerId = walkIn ? std::nullopt : std::optional(customer.id),
            .customerName = walkIn ? QStringLiteral("Walk-in Customer") : customer.name,
            .customerPhone = walkIn ? QString() : customer.phone,
            .doctorName = chance(0.2) ? std::optional(QString::fromLatin1(pick(kDoctors))) : std::nullopt,
            .doctorRegNo = std::nullopt,
            .subtotal = money(subtotal),
            .discountAmount = discount,
            .taxAmount = money(tax),
            .roundOff = money(total - exact),
            .totalAmount = total,
            .paymentMode = mode,
            .paidAmount = credit ? 0.0 : total,
            .dueAmount = credit ? total : 0.0,
            .isNrxSale = false,
            .prescriptionNotes = std::nullopt,
            .status = QStringLiteral("Completed"),
            .createdAt = created,
            .updatedAt = created,
            .items = {},
        };
        Json payload = invoice.toMap();
        g.invoices(payload);
        // The lines are gathered again as JSON so that one queue record can carry the invoice
        // together with its items. They have no queue rows of their own.
        Json lines = Json::array();
        for (const InvoiceItemModel& item : items) {
            Json line = item.toMap();
            g.invoiceItems(line);
            lines.push_back(std::move(line));
        }
        payload["items"] = std::move(lines);
        // The id comes from the invoice's own, so it is unique without queueCounter.
        g.enqueue(QStringLiteral("sync-inv-") + id, "invoice", id, "INSERT", payload, created);
        invoiceIds.push_back(id);
    }

    std::vector<QString> purchaseIds;
    // Each purchase has the same number of lines, so the item total is exact only when the
    // purchases divide it evenly.
    const std::int64_t linesPerPurchase = want.purchaseItems / want.purchases;
    for (std::int64_t i = 0; i < want.purchases; ++i) {
        // Spreads the purchases evenly from day 0 to day 730: 1,462 of them would make two a day.
        // Within one day the times are drawn freely and need not rise.
        const std::int64_t day = i * kDays / want.purchases;
        const QDateTime created = moment(day, 10 * 3600 + below(10 * 3600), static_cast<int>(below(1000)));
        // Chosen without regard to the supplier recorded on the batches in the lines below.
        const Party& supplier = suppliers[static_cast<std::size_t>(below(want.suppliers))];
        const QString id = uuid();
        Json lines = Json::array();
        double subtotal = 0;
        double tax = 0;
        for (std::int64_t l = 0; l < linesPerPurchase; ++l) {
            const Stock& batch = stock[static_cast<std::size_t>(below(want.batches))];
            const int quantity = static_cast<int>(10 + below(190));
            const double taxable = money(batch.purchaseRate * quantity);
            const double lineTax = money(taxable * batch.gst / 100);
            const PurchaseItemModel item{
                .id = uuid(),
                .purchaseId = id,
                .medicineId = batch.medicineId,
                .medicineName = batch.medicineName,
                .batchNumber = batch.batchNumber,
                .expiryDate = batch.expiry,
                .purchaseRate = batch.purchaseRate,
                .mrp = batch.mrp,
                .saleRate = batch.saleRate,
                .gstPercent = batch.gst,
                .quantity = quantity,
                .freeQuantity = chance(0.3) ? static_cast<int>(below(10)) : 0,
                .totalAmount = money(taxable + lineTax),
            };
            // Unlike invoice lines, these are written before their purchase row, whose totals are
            // known only after the loop.
            Json line = item.toMap();
            g.purchaseItems(line);
            lines.push_back(std::move(line));
            subtotal += taxable;
            tax += lineTax;
        }
        // One draw decides the status: about 60% paid, 30% unpaid and 10% partial.
        const double paid = between(0, 1);
        const PurchaseModel purchase{
            .id = id,
            .supplierId = supplier.id,
            .supplierName = supplier.name,
            .invoiceNumber = QStringLiteral("SI/%1/%2").arg(created.date().year()).arg(digits(5)),
            .invoiceDate = QDateTime(created.date(), QTime(0, 0), Qt::LocalTime),
            .subtotal = money(subtotal),
            .taxAmount = money(tax),
            .discount = 0,
            .totalAmount = money(subtotal + tax),
            .paymentStatus = paid < 0.6   ? QStringLiteral("Paid")
                             : paid < 0.9 ? QStringLiteral("Unpaid")
                                          : QStringLiteral("Partial"),
            .notes = std::nullopt,
            .createdAt = created,
            .updatedAt = created,
            .items = {},
        };
        Json payload = purchase.toMap();
        g.purchases(payload);
        payload["items"] = std::move(lines);
        g.enqueue(QStringLiteral("sync-pur-") + id, "purchase", id, "INSERT", payload, created);
        purchaseIds.push_back(id);
    }

    // Account movements in time order; the payments among them went to the queue themselves.
    for (std::int64_t i = 0; i < want.ledgerEntries; ++i) {
        // The day never goes back as i grows, but entries within a day are not sorted by time.
        const std::int64_t day = i * kDays / want.ledgerEntries;
        const QDateTime created = moment(day, 9 * 3600 + below(13 * 3600), static_cast<int>(below(1000)));
        const bool customer = chance(0.65);
        const bool payment = chance(0.5);
        const Party& party = customer ? customers[static_cast<std::size_t>(below(want.customers))]
                                      : suppliers[static_cast<std::size_t>(below(want.suppliers))];
        // The comparison covers four cases: a sale to a customer and a payment to a supplier are
        // debits; a payment from a customer and a purchase from a supplier are credits. A payment
        // gets a fresh reference id, while the others point to a random invoice or purchase, not
        // necessarily one of this party. balanceAfter is drawn, not carried forward.
        const LedgerEntryModel entry{
            .id = uuid(),
            .partyType = customer ? QStringLiteral("customer") : QStringLiteral("supplier"),
            .partyId = party.id,
            .partyName = party.name,
            .transactionType = (customer != payment) ? QStringLiteral("debit") : QStringLiteral("credit"),
            .amount = money(between(50, customer ? 5000 : 80000)),
            .referenceType = customer
                                 ? (payment ? QStringLiteral("payment_in") : QStringLiteral("sale"))
                                 : (payment ? QStringLiteral("payment_out") : QStringLiteral("purchase")),
            .referenceId = payment    ? QStringLiteral("pay-") + uuid()
                           : customer ? invoiceIds[static_cast<std::size_t>(below(want.invoices))]
                                      : purchaseIds[static_cast<std::size_t>(below(want.purchases))],
            .paymentMode = QString::fromLatin1(kPaymentModes[static_cast<std::size_t>(below(3))]),
            .notes = chance(0.1) ? std::optional(QStringLiteral("Part payment")) : std::nullopt,
            .balanceAfter = money(between(0, customer ? 5000 : 250000)),
            .createdAt = created,
        };
        const Json row = entry.toMap();
        g.ledger(row);
        // Sales and purchases are already in the queue through their own documents, so only
        // payments add a row here.
        if (payment)
            g.enqueue(QStringLiteral("sync-") + entry.id, "ledger_entry", entry.id, "INSERT", row, created);
    }

    // The rest of the queue: later edits of medicines (prices, racks) and of customers.
    while (g.queueRows < want.queueRows) {
        const QDateTime at = randomMoment();
        const std::string when = DateTimeText::write(at).toStdString();
        if (chance(0.8)) {
            // A copy is edited and goes only into the payload; the medicines table keeps the first
            // values. A second edit of the same medicine starts again from the original row, not
            // from the earlier edit.
            Json row = medicines[static_cast<std::size_t>(below(want.medicines))].row;
            row["rack_location"] = QStringLiteral("%1-%2")
                                       .arg(QChar(u'A' + static_cast<char16_t>(below(8))))
                                       .arg(below(20) + 1)
                                       .toStdString();
            row["updated_at"] = when;
            const QString id = QString::fromStdString(row["id"].get<std::string>());
            g.enqueue(g.plainQueueId(id, at), "medicine", id, "UPDATE", row, at);
        } else {
            // As with medicines, only the payload of the copy shows the new balance; the
            // customer's row in the table stays as it was.
            Json row = customerRows[static_cast<std::size_t>(below(want.customers))];
            row["outstanding_balance"] = money(between(0, 4000));
            row["updated_at"] = when;
            const QString id = QString::fromStdString(row["id"].get<std::string>());
            g.enqueue(g.plainQueueId(id, at), "customer", id, "UPDATE", row, at);
        }
    }

    // The newest changes have not reached the cloud yet.
    SQLite::Statement pending(db, "UPDATE sync_queue SET status = 'pending', synced_at = NULL WHERE rowid IN "
                                  "(SELECT rowid FROM sync_queue ORDER BY created_at DESC LIMIT ?)");
    // The subquery selects by rowid, so exactly this many rows change even when several share a
    // time, provided the queue holds that many. "Newest" goes by created_at as DateTimeText wrote
    // it, so that form must sort in time order.
    pending.bind(1, static_cast<std::int64_t>(want.pendingQueueRows));
    pending.exec();
}

// Reads the first column of the first row, so the query must return one, as COUNT(*) does even for
// an empty table.
std::int64_t count(SQLite::Database& db, const char* sql) {
    return db.execAndGet(sql).getInt64();
}

// Compares the sizes of the tables, not their content; the version in the marker stands for the
// content. open() uses it twice: a mismatch in a cached file leads to a new generation, one in a
// fresh file to an exception.
bool hasExpectedCounts(SQLite::Database& db) {
    const LargeShop::Counts want = LargeShop::expected();
    const std::array<std::pair<const char*, std::int64_t>, 12> checks = {{
        {"SELECT COUNT(*) FROM medicines", want.medicines},
        {"SELECT COUNT(*) FROM batches", want.batches},
        {"SELECT COUNT(*) FROM batches WHERE stock_quantity = 0", want.emptyBatches},
        {"SELECT COUNT(*) FROM customers", want.customers},
        {"SELECT COUNT(*) FROM suppliers", want.suppliers},
        {"SELECT COUNT(*) FROM invoices", want.invoices},
        {"SELECT COUNT(*) FROM invoice_items", want.invoiceItems},
        {"SELECT COUNT(*) FROM purchases", want.purchases},
        {"SELECT COUNT(*) FROM purchase_items", want.purchaseItems},
        {"SELECT COUNT(*) FROM ledger_entries", want.ledgerEntries},
        {"SELECT COUNT(*) FROM sync_queue", want.queueRows},
        {"SELECT COUNT(*) FROM sync_queue WHERE status = 'pending'", want.pendingQueueRows},
    }};
    // Stops at the first mismatch and names that query on stderr, so further differences show only
    // after this one is settled.
    for (const auto& [sql, expected] : checks) {
        const std::int64_t found = count(db, sql);
        if (found != expected) {
            std::fprintf(stderr, "Large shop: \"%s\" gives %lld, expected %lld\n", sql,
                         static_cast<long long>(found), static_cast<long long>(expected));
            return false;
        }
    }
    return true;
}

// The whole text is compared, so an empty or cut-off marker counts as no match and the shop is
// built again.
QString markerText() {
    return QStringLiteral("large shop generator %1\n").arg(kGeneratorVersion);
}

} // namespace

// KESTORA_BENCH_DIR decides if it is set and not empty; otherwise the folder lies under the
// system's temporary directory.
QString LargeShop::cacheFolder() {
    const QString configured = qEnvironmentVariable("KESTORA_BENCH_DIR");
    return configured.isEmpty() ? QDir(QDir::tempPath()).filePath(QStringLiteral("kestora-bench"))
                                : configured;
}

// Has to name the same file that DatabaseHelper opens under KESTORA_DOCUMENTS_DIR, because open()
// lets the store create the file and then connects to this path directly.
QString LargeShop::databasePath() const {
    return QDir(QDir(_documents).filePath(QStringLiteral("Kestora")))
        .filePath(QStringLiteral("kestora_pharmacy.db"));
}

// The static is initialised once, and threads that call meanwhile wait for it. If the lambda
// throws, nothing is kept and the next call starts over. Afterwards the process-wide store works
// on the benchmark database.
const LargeShop& LargeShop::open() {
    static LargeShop shop = [] {
        // As the program does at start-up.
        Clock::keepSystemZoneLoaded();
        MemoryTuning::keepLargeBlocksForReuse();
        LargeShop made;
        made._documents = cacheFolder();
        if (!QDir().mkpath(made._documents))
            throw std::runtime_error("Cannot create " + made._documents.toStdString());
        // Set before the store is first asked for, so that it looks for its file in the cache
        // folder and not in the user's documents.
        qputenv("KESTORA_DOCUMENTS_DIR", QFile::encodeName(made._documents));
        const QString marker = QDir(made._documents).filePath(QLatin1String(kMarkerName));
        // Benchmarks started side by side share one cache: one generates, the others wait for it.
        QLockFile lock(QDir(made._documents).filePath(QStringLiteral("large-shop.lock")));
        // Zero means that age alone never makes the lock stale. With QLockFile's default of 30
        // seconds, a waiting process could take over while a longer generation is still running.
        lock.setStaleLockTime(0);
        // Waits without a time limit. The lock is held until the lambda ends, so a waiting process
        // finds the database and the marker complete.
        if (!lock.lock())
            throw std::runtime_error("Cannot lock " + made._documents.toStdString());

        DatabaseHelper& store = DatabaseHelper::instance();
        bool reusable = false;
        if (QFile::exists(made.databasePath())) {
            QFile file(marker);
            // The marker is read before the database is opened, so a file from another generator
            // version is rejected without counting its rows.
            if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()) == markerText()) {
                // Drops whatever the store had open, so that the next database() opens the file at
                // this path.
                store.resetForTesting();
                reusable = hasExpectedCounts(store.database());
            }
        }
        if (reusable) {
            // On this path _generationSeconds is left at its initial value, as nothing was
            // generated.
            std::printf("Large shop: reusing %s\n", qPrintable(made.databasePath()));
            std::fflush(stdout);
            return made;
        }

        std::printf("Large shop: generating %s ...\n", qPrintable(made.databasePath()));
        std::fflush(stdout);
        const auto started = std::chrono::steady_clock::now();
        // Lets go of the old file before it is deleted below.
        store.resetForTesting();
        // The marker goes first: if the process stops anywhere from here to the end, the next run
        // finds no marker and starts again.
        QFile::remove(marker);
        // SQLite's side files go along with the database, since an old write-ahead log must not
        // lie beside a new file.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(made.databasePath() + QLatin1String(suffix));

        // The store creates the schema; the rows then go in through a bare connection without a
        // journal (a half-made file is never reused: the marker is written last), and the store's
        // indexes are dropped first and rebuilt by the store's next open, which is far quicker than
        // keeping them up to date row by row.
        store.database();
        // Releases the store's connection, so the bare one below has the file to itself while it
        // changes the journal mode and drops indexes. The block closes the bare one again before
        // the store returns.
        store.resetForTesting();
        {
            // Opened without the create flag, so a path that differs from the store's fails here
            // instead of filling a second, empty file.
            SQLite::Database db(made.databasePath().toStdString(), SQLite::OPEN_READWRITE);
            // Without a journal SQLite can't roll back, so an error part-way leaves the file
            // unusable; the missing marker covers that case.
            db.exec("PRAGMA journal_mode=OFF");
            db.exec("PRAGMA synchronous=OFF");
            // A negative size is counted in KiB, so this allows a page cache of 1 GiB.
            db.exec("PRAGMA cache_size=-1048576");
            std::vector<std::string> indexes;
            // Indexes without SQL text are those SQLite makes itself for PRIMARY KEY and UNIQUE;
            // they can't be dropped and are left out.
            SQLite::Statement list(db,
                                   "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
            while (list.executeStep())
                indexes.push_back(list.getColumn(0).getString());
            // Ends the read of sqlite_master before the drops change it, which is also why the
            // names were collected first.
            list.reset();
            for (const std::string& index : indexes)
                db.exec("DROP INDEX " + index);
            // One transaction around all rows; otherwise each INSERT would be a transaction of its
            // own, which is far slower.
            SQLite::Transaction fill(db);
            generate(db);
            fill.commit();
            // Comes after the commit because the journal mode can't be changed inside a
            // transaction. WAL is recorded in the file, so later connections use it as well.
            db.exec("PRAGMA journal_mode=WAL");
        }
        // This is the store's next open, so the indexes are rebuilt here and the time for that
        // counts towards _generationSeconds.
        if (!hasExpectedCounts(store.database()))
            throw std::runtime_error("The generated large shop has the wrong row counts");
        // Written only after the counts have passed. The file object is declared after the lock
        // and so destroyed before it, which flushes the marker before another process can get in.
        QFile file(marker);
        if (!file.open(QIODevice::WriteOnly) || file.write(markerText().toUtf8()) < 0)
            throw std::runtime_error("Cannot write " + marker.toStdString());
        made._generationSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("Large shop: generated in %.1f s (%.0f MB)\n", made._generationSeconds,
                    static_cast<double>(QFile(made.databasePath()).size()) / 1e6);
        std::fflush(stdout);
        return made;
    }();
    return shop;
}
