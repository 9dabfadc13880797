#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh documents folder for one test: the store opens its files there, never in a real home.
// Construct one per test function (or in init()); the destructor closes the store and removes it.
class TempStore {
public:
    TempStore();
    ~TempStore();
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;

    QString documentsFolder() const { return _dir.path(); }
    // <documents>/Kestora
    QString storeFolder() const;

private:
    QTemporaryDir _dir;
};
