// A listing's pages as the store may answer them: the input is up to eight pages, separated by a
// form feed, read in order into one listing until it ends or fails with std::runtime_error (or a
// JSON error, which the client also turns into a failed listing). It must never run on: each page
// either ends the listing, fails it, or hands out a token never seen before.
#include "FuzzInput.h"
#include "services/ListingPage.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QList<QByteArray> pages = FuzzInput::bytes(data, size).split('\f');
    ListingPage::Progress progress;
    try {
        for (qsizetype i = 0; i < pages.size() && i < 8; ++i) {
            const qsizetype tokens = progress.tokens.size();
            const std::size_t listed = progress.records.size() + progress.rejected.size();
            const QString next = ListingPage::read(pages[i], progress);
            if (next.isEmpty())
                break;
            if (progress.tokens.size() != tokens + 1 ||
                progress.records.size() + progress.rejected.size() == listed)
                std::abort();
        }
    } catch (const std::runtime_error&) {
    } catch (const nlohmann::ordered_json::exception&) {
    }
    return 0;
}
