#pragma once

#include "data/database/DatabaseHelper.h"
#include "data/models/NrxRecordModel.h"

#include <QList>
#include <QObject>
#include <QString>

// The register of scheduled-drug sales as currently searched and filtered, newest dispensing first,
// with its three summary figures. Rows are written at checkout; nothing here changes them.
class NrxProvider : public QObject {
    Q_OBJECT

public:
    explicit NrxProvider(DatabaseHelper& db = DatabaseHelper::instance(), QObject* parent = nullptr);

    QList<NrxRecordModel> records() const { return _records; }
    bool isLoading() const { return _isLoading; }
    QString searchQuery() const { return _searchQuery; }
    // "All", "Narcotic / NRX" or "Schedule H1".
    QString scheduleFilter() const { return _scheduleFilter; }

    // Reloads the rows for the current search and filter. A failure keeps the previous rows, clears
    // isLoading and passes on unchanged.
    void loadRecords();
    // Store the value, then reload. The caller does not wait on the reload, so a failing reload is
    // logged and keeps the previous rows rather than reaching the caller.
    void setSearchQuery(const QString& query);
    void setScheduleFilter(const QString& filter);

    // Over the loaded (filtered) rows only.
    qint64 totalDispensedUnits() const;
    int uniquePatientsCount() const; // exact text equality: "Ravi" and "ravi" are two
    int uniqueDoctorsCount() const;

signals:
    void changed();

private:
    void _reloadQuietly();

    DatabaseHelper& _db;
    QList<NrxRecordModel> _records;
    bool _isLoading = false;
    QString _searchQuery;
    QString _scheduleFilter = QStringLiteral("All");
};
