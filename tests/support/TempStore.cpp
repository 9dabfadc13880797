#include "TempStore.h"

#include "core/Clock.h"
#include "data/database/DatabaseHelper.h"

#include <QDir>

TempStore::TempStore() {
    qputenv("KESTORA_DOCUMENTS_DIR", _dir.path().toUtf8());
    DatabaseHelper::instance().resetForTesting();
    Clock::setNowForTesting(std::nullopt);
}

TempStore::~TempStore() {
    DatabaseHelper::instance().resetForTesting();
    Clock::setNowForTesting(std::nullopt);
}

QString TempStore::storeFolder() const {
    return QDir(_dir.path()).filePath(QStringLiteral("Kestora"));
}
