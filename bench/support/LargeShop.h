#pragma once

#include <QString>
#include <cstdint>

// The store file of a large, busy shop (about two years of trade) for the benchmarks. It is built
// once, deterministically, in a cache folder and reused by every later run as long as its row
// counts are right, so a benchmark never pays for the generation.
class LargeShop {
public:
    struct Counts {
        std::int64_t medicines = 20'000;
        std::int64_t batches = 60'000;
        std::int64_t emptyBatches = 12'000; // stock 0: listed by no batch query
        std::int64_t customers = 5'000;
        std::int64_t suppliers = 500;
        std::int64_t invoices = 300'000;
        std::int64_t invoiceItems = 1'200'000;
        std::int64_t purchases = 50'000;
        std::int64_t purchaseItems = 150'000;
        std::int64_t ledgerEntries = 500'000;
        std::int64_t queueRows = 1'000'000;
        std::int64_t pendingQueueRows = 1'000;
    };

    // Makes sure the large shop exists in the cache folder (generating it when it is missing or
    // its counts are wrong), points KESTORA_DOCUMENTS_DIR at it and opens it through
    // DatabaseHelper. Prints how long the generation took. Throws on failure.
    static const LargeShop& open();

    // KESTORA_BENCH_DIR, or a folder under the system's temporary folder.
    static QString cacheFolder();

    QString documentsFolder() const { return _documents; }
    QString databasePath() const;
    // Seconds spent generating in this run; 0 when the cached file was reused.
    double generationSeconds() const { return _generationSeconds; }

    static Counts expected() { return {}; }

private:
    LargeShop() = default;

    QString _documents;
    double _generationSeconds = 0;
};
