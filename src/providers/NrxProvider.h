#pragma once

#include "data/database/DatabaseHelper.h"
#include "data/models/NrxRecordModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The register of scheduled-drug sales as currently searched and filtered, one page at a time,
// newest dispensing first, with its summary figures over every matching row. The register grows
// for years, so only a page is ever held. Rows are written at checkout; nothing here changes them,
// but the page follows the store's change notices once it has been read.
class NrxProvider : public QObject {
    Q_OBJECT

public:
    static constexpr int pageSize = 100;

    explicit NrxProvider(DatabaseHelper& db = DatabaseHelper::instance(), QObject* parent = nullptr);

    // The rows of the current page.
    QList<NrxRecordModel> records() const { return _records; }
    bool isLoading() const { return _isLoading; }
    QString searchQuery() const { return _searchQuery; }
    // "All", "Narcotic / NRX" or "Schedule H1".
    QString scheduleFilter() const { return _scheduleFilter; }
    // 0-based; always below pageCount().
    int page() const { return _page; }
    int pageCount() const;
    // Every row the search and filter keep (all pages).
    qint64 totalRecords() const { return _summary.rows; }
    // The failure of the last load, none after a load that succeeded.
    std::optional<QString> loadError() const { return _loadError; }

    // Reloads the current page and the figures for the current search and filter. A failure keeps
    // the previous rows, clears isLoading, keeps the message in loadError and passes on unchanged.
    void loadRecords();
    // Store the value, go back to the first page, then reload. The caller does not wait on the
    // reload, so a failing reload is logged and kept in loadError rather than reaching the caller.
    void setSearchQuery(const QString& query);
    void setScheduleFilter(const QString& filter);
    // Shows another page (held within the pages there are), reloading like the setters.
    void setPage(int page);

    // Every row dispensed from `from` to `to` (both days included), newest first, whatever the
    // search and filter are: the inspection register of a period. Storage failures pass on.
    QList<NrxRecordModel> recordsForPeriod(const QDate& from, const QDate& to) const;
    // The day of the oldest register row; none for an empty register. Storage failures pass on.
    std::optional<QDate> firstDispensingDay() const;

    // Over every row the search and filter keep.
    qint64 totalDispensedUnits() const { return _summary.units; }
    int uniquePatientsCount() const { return _summary.patients; } // "Ravi" and "ravi" are two
    int uniqueDoctorsCount() const { return _summary.doctors; }

signals:
    void changed();

private:
    void _reloadQuietly();
    DatabaseHelper::NrxFilter _filter() const;

    DatabaseHelper& _db;
    QList<NrxRecordModel> _records;
    DatabaseHelper::NrxSummary _summary;
    bool _isLoading = false;
    QString _searchQuery;
    QString _scheduleFilter = QStringLiteral("All");
    int _page = 0;
    bool _loaded = false;
    std::optional<QString> _loadError;
};
