// Reading the invoice reader's answer: the chat-completions body, the model's text inside it, and an
// error answer's words. Apart from the request so that the readers can be built and fuzzed alone.
#include "OpenRouterOcrService.h"

#include "core/Errors.h"

#include <QStringList>
#include <QtDebug>
#include <nlohmann/json.hpp>

namespace {

QString textForm(const Json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Other values are written as JSON, so an invoice number sent as 1042 becomes the text 1042.
    return QString::fromStdString(value.dump());
}

// Decodes JSON; a decoder failure becomes the call's failure with the decoder's own text.
Json decoded(const QByteArray& text) {
    try {
        return Json::parse(text.constData(), text.constData() + text.size());
    } catch (const Json::exception& error) {
        // Gives broken JSON the same exception type as a failed type check, so parseAnswer handles
        // both with one catch.
        throw AppError(QString::fromUtf8(error.what()));
    }
}

// Follows choices, first entry, message, content. A step that is missing gives empty text, which
// parseAnswer reports as an empty answer; a "choices" that is present but neither null nor a list
// throws and is reported as unreadable.
QString contentText(const Json& answer) {
    if (!answer.is_object())
        return {};
    const auto choices = answer.find("choices");
    if (choices == answer.end() || choices->is_null())
        return {};
    if (!choices->is_array())
        throw AppError(QStringLiteral("type error: \"choices\" must be a list"));
    if (choices->empty() || !choices->front().is_object())
        return {};
    const auto message = choices->front().find("message");
    if (message == choices->front().end() || !message->is_object())
        return {};
    const auto content = message->find("content");
    if (content == message->end())
        return {};
    if (content->is_string())
        return QString::fromStdString(content->get<std::string>());
    // Content may also be a list of parts. Each gives its "text", or its own text form when it has
    // none, one below the other.
    if (content->is_array()) {
        QStringList parts;
        for (const Json& part : *content) {
            if (part.is_object() && part.contains("text") && !part["text"].is_null())
                parts << textForm(part["text"]);
            else
                parts << textForm(part);
        }
        return parts.join(QLatin1Char('\n'));
    }
    return {};
}

} // namespace

QString OpenRouterOcrService::extractJson(const QString& content) {
    QString text = content.trimmed();
    // Cutting from the first opening to the last closing brace drops code fences and any words
    // around the object: Result: {"a":1} done gives {"a":1}. Whether the cut is valid JSON is left
    // to the decoder.
    const qsizetype first = text.indexOf(QLatin1Char('{'));
    const qsizetype last = text.lastIndexOf(QLatin1Char('}'));
    if (first >= 0 && last >= 0 && first < last)
        return text.mid(first, last - first + 1);
    // Reached only when no such pair of braces was found. The fence with "json" is tested first,
    // since it also starts with the bare fence and would otherwise leave the word "json" in the
    // text.
    if (text.startsWith(QLatin1String("```json")))
        text = text.mid(7);
    else if (text.startsWith(QLatin1String("```")))
        text = text.mid(3);
    if (text.endsWith(QLatin1String("```")))
        text.chop(3);
    return text.trimmed();
}

namespace {

// A decoder's or type check's text is for the log; the user is told in words what to do.
[[noreturn]] void unreadable(const char* shown, const AppError& detail) {
    qWarning("%s", qUtf8Printable(QStringLiteral("[OpenRouter] Unreadable answer: ") + detail.message()));
    throw AppError(QString::fromLatin1(shown));
}

} // namespace

OcrInvoiceResult OpenRouterOcrService::parseAnswer(const QByteArray& body) {
    QString content;
    // The two stages are caught apart so that each failure has its own message: the service's body
    // here, the invoice inside the model's text further down.
    try {
        content = contentText(decoded(body));
    } catch (const AppError& error) {
        unreadable(unreadableAnswerMessage, error);
    }
    // Outside both try blocks, so this AppError reaches the caller with its own message and is not
    // replaced by unreadable.
    if (content.trimmed().isEmpty())
        throw AppError(QString::fromLatin1(emptyAnswerMessage));
    try {
        return invoiceOf(content);
    } catch (const AppError& error) {
        // unreadable always throws, which is why no return is needed after it.
        unreadable(unreadableInvoiceMessage, error);
    }
}

OcrInvoiceResult OpenRouterOcrService::invoiceOf(const QString& content) {
    const Json invoice = decoded(extractJson(content).toUtf8());
    if (!invoice.is_object())
        throw AppError(QStringLiteral("type error: the model's answer is not a JSON object"));

    // These totals are not part of the result, yet one that is present and not a number refuses
    // the whole invoice. Null counts as absent.
    for (const char* key : {"subtotal", "tax_amount", "total_amount"}) {
        const auto it = invoice.find(key);
        if (it != invoice.end() && !it->is_null() && !it->is_number())
            throw AppError(QStringLiteral("type error: \"%1\" must be a number, not %2")
                               .arg(QLatin1String(key), textForm(*it)));
    }

    OcrInvoiceResult result;
    if (const auto items = invoice.find("items"); items != invoice.end() && !items->is_null()) {
        if (!items->is_array())
            throw AppError(QStringLiteral("type error: \"items\" must be a list"));
        // A line that throws ends the whole reading, so a result never holds just some of the
        // lines. Missing or null "items" gives an empty list.
        for (const Json& line : *items)
            result.items.append(OcrPurchaseItem::fromJson(line));
    }
    const auto optionalText = [&](const char* key) -> std::optional<QString> {
        const auto it = invoice.find(key);
        // Null is treated as not given; an empty string is kept, so the caller can tell the two
        // apart.
        if (it == invoice.end() || it->is_null())
            return std::nullopt;
        return textForm(*it);
    };
    result.supplierName = optionalText("supplier_name");
    result.invoiceNumber = optionalText("invoice_number");
    return result;
}

QString OpenRouterOcrService::errorMessage(int status, const QByteArray& body) {
    try {
        // Parsed directly and not through decoded, whose AppError the catch below would let
        // through in place of the status message.
        const Json answer = Json::parse(body.constData(), body.constData() + body.size());
        if (answer.is_object()) {
            const auto error = answer.find("error");
            if (error != answer.end() && error->is_object()) {
                const auto message = error->find("message");
                // Only an object "error" with a "message" that is not null is used; other shapes
                // fall through to the last line.
                if (message != error->end() && !message->is_null())
                    return textForm(*message);
            }
        }
    } catch (const Json::exception&) {
        // Not JSON: the status alone says what happened.
    }
    // A 502 with an HTML page as its body ends here as "Failed to analyze invoice (Code: 502)".
    return QStringLiteral("Failed to analyze invoice (Code: %1)").arg(status);
}
