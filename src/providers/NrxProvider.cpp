#include "NrxProvider.h"

#include "core/Errors.h"

#include <QDebug>
#include <QSet>

NrxProvider::NrxProvider(DatabaseHelper& db, QObject* parent) : QObject(parent), _db(db) {}

void NrxProvider::loadRecords() {
    _isLoading = true;
    emit changed();
    try {
        QList<NrxRecordModel> records = _db.getNrxRecords(_searchQuery, _scheduleFilter);
        _records = std::move(records);
    } catch (...) {
        _isLoading = false;
        emit changed();
        throw;
    }
    _isLoading = false;
    emit changed();
}

void NrxProvider::_reloadQuietly() {
    try {
        loadRecords();
    } catch (const KestoraError& error) {
        qWarning().noquote() << "NRX register reload failed:" << error.message();
    }
}

void NrxProvider::setSearchQuery(const QString& query) {
    _searchQuery = query.trimmed();
    _reloadQuietly();
}

void NrxProvider::setScheduleFilter(const QString& filter) {
    _scheduleFilter = filter;
    _reloadQuietly();
}

qint64 NrxProvider::totalDispensedUnits() const {
    qint64 total = 0;
    for (const NrxRecordModel& record : _records)
        total += record.quantity;
    return total;
}

int NrxProvider::uniquePatientsCount() const {
    QSet<QString> names;
    for (const NrxRecordModel& record : _records)
        names.insert(record.patientName);
    return static_cast<int>(names.size());
}

int NrxProvider::uniqueDoctorsCount() const {
    QSet<QString> names;
    for (const NrxRecordModel& record : _records)
        names.insert(record.doctorName);
    return static_cast<int>(names.size());
}
