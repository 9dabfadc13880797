#pragma once

// Internal to the store and its transaction sources: not for the layers above.
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"

#include <SQLiteCpp/Exception.h>

namespace StoreGuard {

// Runs store work and turns SQLite's exceptions into StorageError with SQLite's message.
template <typename Work> auto guarded(Work&& work) -> decltype(work()) {
    // When the outermost store call ends, what it committed is announced.
    const DatabaseHelper::CallScope scope;
    try {
        return work();
    } catch (const SQLite::Exception& error) {
        throw StorageError(QString::fromUtf8(error.what()));
    }
}

} // namespace StoreGuard
