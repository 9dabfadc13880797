// The invoice reader's answer (the chat-completions body and the model's text inside it): either an
// invoice comes out, or an AppError with the words the user is shown; nothing else.
#include "FuzzInput.h"
#include "core/Errors.h"
#include "services/OpenRouterOcrService.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body = FuzzInput::bytes(data, size);
    try {
        (void)OpenRouterOcrService::parseAnswer(body);
    } catch (const AppError&) {
    }
    // The same bytes as the model's own text, and as an error answer.
    try {
        (void)OpenRouterOcrService::invoiceOf(QString::fromUtf8(body));
    } catch (const AppError&) {
    }
    (void)OpenRouterOcrService::errorMessage(400, body);
    return 0;
}
