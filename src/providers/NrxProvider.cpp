#include "NrxProvider.h"

#include "core/Errors.h"
#include "data/database/StoreChanges.h"

#include <QDebug>
#include <algorithm>

NrxProvider::NrxProvider(DatabaseHelper& db, QObject* parent) : QObject(parent), _db(db) {
    // A sale with scheduled lines adds register rows: the page and figures shown follow at once.
    // Until the register has been read once there is nothing shown to follow.
    connect(&_db.notifier(), &StoreNotifier::committed, this, [this](const StoreChanges& changes) {
        if (_loaded && changes.touches(QStringLiteral("nrx_register")))
            _reloadQuietly();
    });
}

DatabaseHelper::NrxFilter NrxProvider::_filter() const {
    return DatabaseHelper::NrxFilter{.search = _searchQuery, .scheduleFilter = _scheduleFilter};
}

int NrxProvider::pageCount() const {
    return static_cast<int>(std::max<qint64>(1, (_summary.rows + pageSize - 1) / pageSize));
}

void NrxProvider::loadRecords() {
    _isLoading = true;
    emit changed();
    try {
        // A page past the end (rows gone after a wipe) comes back as the last page there is.
        DatabaseHelper::NrxPage read = _db.getNrxPage(_filter(), _page, pageSize);
        _summary = read.summary;
        _page = read.page;
        _records = std::move(read.records);
        _loadError.reset();
        _loaded = true;
    } catch (const KestoraError& error) {
        _isLoading = false;
        _loadError = error.message();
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
    _page = 0;
    _reloadQuietly();
}

void NrxProvider::setScheduleFilter(const QString& filter) {
    _scheduleFilter = filter;
    _page = 0;
    _reloadQuietly();
}

void NrxProvider::setPage(int page) {
    _page = std::clamp(page, 0, pageCount() - 1);
    _reloadQuietly();
}

QList<NrxRecordModel> NrxProvider::recordsForPeriod(const QDate& from, const QDate& to) const {
    return _db.getNrxRecords(DatabaseHelper::NrxFilter{.from = from, .to = to});
}

std::optional<QDate> NrxProvider::firstDispensingDay() const {
    return _db.getFirstNrxDispensingDay();
}
