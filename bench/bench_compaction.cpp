// Compaction of the change queue on a copy of the large shop: the file's size before, how long the
// passes' slices take to remove every synced row older than 30 days, the space that frees inside the
// file, and what a VACUUM would then give back to the disk (and how long it holds the file).
// The cached shop itself is never changed: the benchmark works on a copy in a temporary folder.

#include "support/LargeShop.h"

#include "core/Clock.h"
#include "data/database/DatabaseHelper.h"
#include "services/SyncService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>

#include <cstdio>
#include <exception>

namespace {

double megabytes(qint64 bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        const QString source = LargeShop::open().databasePath();
        DatabaseHelper::instance().resetForTesting();

        QTemporaryDir copyFolder(LargeShop::cacheFolder() + QStringLiteral("/compaction-XXXXXX"));
        if (!copyFolder.isValid() || !QDir(copyFolder.path()).mkpath(QStringLiteral("Kestora")))
            throw std::runtime_error("cannot make the folder for the copy");
        const QString copy = copyFolder.filePath(QStringLiteral("Kestora/kestora_pharmacy.db"));
        if (!QFile::copy(source, copy))
            throw std::runtime_error("cannot copy the large shop");
        qputenv("KESTORA_DOCUMENTS_DIR", copyFolder.path().toUtf8());

        DatabaseHelper& store = DatabaseHelper::instance();
        SQLite::Database& db = store.database();
        const qint64 before = fileSize(copy);
        const int rowsBefore = db.execAndGet("SELECT COUNT(*) FROM sync_queue").getInt();
        std::printf("Large shop copy: %.0f MB, %d queue rows\n", megabytes(before), rowsBefore);

        // As the passes do it: a slice at a time until a slice comes back short.
        const QDateTime cutoff = Clock::now().addDays(-SyncService::compactAfterDays);
        QElapsedTimer timer;
        timer.start();
        int removed = 0;
        int slices = 0;
        qint64 longestSliceMs = 0;
        for (;;) {
            QElapsedTimer slice;
            slice.start();
            const int gone = store.compactSyncQueue(cutoff, SyncService::compactSlice);
            longestSliceMs = std::max(longestSliceMs, slice.elapsed());
            removed += gone;
            ++slices;
            if (gone < SyncService::compactSlice)
                break;
        }
        const qint64 compactMs = timer.elapsed();
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        const qint64 freeBytes = static_cast<qint64>(db.execAndGet("PRAGMA freelist_count").getInt64()) *
                                 db.execAndGet("PRAGMA page_size").getInt64();
        std::printf("Compaction: %d rows removed in %d slices of %d, %.1f s (longest slice %lld ms)\n",
                    removed, slices, SyncService::compactSlice, static_cast<double>(compactMs) / 1000.0,
                    static_cast<long long>(longestSliceMs));
        std::printf("After compaction: file %.0f MB, of which %.0f MB free for new rows\n",
                    megabytes(fileSize(copy)), megabytes(freeBytes));

        timer.restart();
        db.exec("VACUUM");
        const qint64 vacuumMs = timer.elapsed();
        std::printf("After VACUUM: file %.0f MB (VACUUM took %.1f s)\n", megabytes(fileSize(copy)),
                    static_cast<double>(vacuumMs) / 1000.0);
        store.resetForTesting();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Compaction benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
