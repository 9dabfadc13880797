// The cloud's typed values read into records and written back: a field set either reads, and the
// record written and read again is the same record, or it is refused as unreadable; nothing else.
#include "FuzzInput.h"
#include "services/FirebaseSyncService.h"
#include "services/FirestoreRest.h"

#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = FuzzInput::object(data, size);
    if (!value)
        return 0;
    try {
        const Json record = FirebaseSyncService::convertFromFirestoreFields(*value);
        const Json again = FirebaseSyncService::convertFromFirestoreFields(
            FirebaseSyncService::convertToFirestoreFields(record));
        if (again != record)
            std::abort();
    } catch (const FirestoreRest::UnreadableValue&) {
    } catch (const std::invalid_argument&) {
        // A list directly inside a list, which the store cannot hold.
    }
    // Any record (a queued payload) either converts or is refused as the store cannot hold it.
    try {
        (void)FirebaseSyncService::convertToFirestoreFields(*value);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
