#include "OpenRouterOcrService.h"

#include "CloudHttp.h"
#include "core/Config.h"
#include "core/Errors.h"

#include <QFile>
#include <QNetworkRequest>
#include <QStringList>
#include <QUrl>
#include <QtDebug>
#include <nlohmann/json.hpp>

namespace {

QString textForm(const Json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// Decodes JSON; a decoder failure becomes the call's failure with the decoder's own text.
Json decoded(const QByteArray& text) {
    try {
        return Json::parse(text.constData(), text.constData() + text.size());
    } catch (const Json::exception& error) {
        throw AppError(QString::fromUtf8(error.what()));
    }
}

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

OpenRouterOcrService& OpenRouterOcrService::instance() {
    static OpenRouterOcrService service;
    return service;
}

QString OpenRouterOcrService::instructionText() {
    static const QString text = QStringLiteral(
        "You are an expert pharmaceutical invoice parser and OCR extraction AI.\n"
        "Extract structured invoice details and medicine line items from the provided purchase bill / "
        "distributor tax invoice photo.\n"
        "\n"
        "Return ONLY a strictly valid JSON object conforming to this schema (no extra explanation or "
        "markdown "
        "ticks outside json):\n"
        "{\n"
        "  \"supplier_name\": \"Distributor/Wholesaler Name\",\n"
        "  \"invoice_number\": \"INV-12345\",\n"
        "  \"invoice_date\": \"YYYY-MM-DD\",\n"
        "  \"subtotal\": 12500.0,\n"
        "  \"tax_amount\": 1500.0,\n"
        "  \"total_amount\": 14000.0,\n"
        "  \"items\": [\n"
        "    {\n"
        "      \"medicine_name\": \"Product or Medicine Name\",\n"
        "      \"dosage_form\": \"Tablet / Syrup / Capsule / Injection / Drops / Ointment\",\n"
        "      \"pack_size\": 10,\n"
        "      \"hsn\": \"30049099\",\n"
        "      \"batch_number\": \"BATCH123\",\n"
        "      \"expiry_date\": \"YYYY-MM-DD\",\n"
        "      \"quantity\": 10,\n"
        "      \"free_quantity\": 0,\n"
        "      \"purchase_rate\": 85.50,\n"
        "      \"mrp\": 120.0,\n"
        "      \"sale_rate\": 110.0,\n"
        "      \"gst_percent\": 5.0\n"
        "    }\n"
        "  ]\n"
        "}\n"
        "For \"dosage_form\", identify whether the product is Tablet, Syrup, Capsule, Injection / Vial, "
        "Drops, "
        "or Ointment / Tube.\n"
        "For \"pack_size\", if it is a Tablet or Strip, extract the tabs per strip (e.g. 10 or 15). If "
        "Syrup/Bottle, use 1.\n"
        "For \"hsn\", copy the HSN code printed on the line (4 to 8 digits); leave it out when none is "
        "printed.\n"
        "If any fields cannot be clearly read, supply best reasonable estimates based on the invoice "
        "headers.\n");
    return text;
}

QString OpenRouterOcrService::mediaTypeFor(const QString& imagePath) {
    const qsizetype dot = imagePath.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : imagePath.mid(dot + 1);
    return extension.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 ? QStringLiteral("image/png")
                                                                             : QStringLiteral("image/jpeg");
}

QByteArray OpenRouterOcrService::requestBody(const QByteArray& image, const QString& mediaType) {
    const std::string url = "data:" + mediaType.toStdString() + ";base64," + image.toBase64().toStdString();
    Json textPart = Json::object();
    textPart["type"] = "text";
    textPart["text"] = instructionText().toStdString();
    Json imageUrl = Json::object();
    imageUrl["url"] = url;
    Json imagePart = Json::object();
    imagePart["type"] = "image_url";
    imagePart["image_url"] = std::move(imageUrl);
    Json message = Json::object();
    message["role"] = "user";
    message["content"] = Json::array({std::move(textPart), std::move(imagePart)});
    Json body = Json::object();
    body["model"] = model;
    body["messages"] = Json::array({std::move(message)});
    body["temperature"] = 0.1;
    return QByteArray::fromStdString(body.dump());
}

QString OpenRouterOcrService::extractJson(const QString& content) {
    QString text = content.trimmed();
    const qsizetype first = text.indexOf(QLatin1Char('{'));
    const qsizetype last = text.lastIndexOf(QLatin1Char('}'));
    if (first >= 0 && last >= 0 && first < last)
        return text.mid(first, last - first + 1);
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
    try {
        content = contentText(decoded(body));
    } catch (const AppError& error) {
        unreadable(unreadableAnswerMessage, error);
    }
    if (content.trimmed().isEmpty())
        throw AppError(QString::fromLatin1(emptyAnswerMessage));
    try {
        return invoiceOf(content);
    } catch (const AppError& error) {
        unreadable(unreadableInvoiceMessage, error);
    }
}

OcrInvoiceResult OpenRouterOcrService::invoiceOf(const QString& content) {
    const Json invoice = decoded(extractJson(content).toUtf8());
    if (!invoice.is_object())
        throw AppError(QStringLiteral("type error: the model's answer is not a JSON object"));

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
        for (const Json& line : *items)
            result.items.append(OcrPurchaseItem::fromJson(line));
    }
    const auto optionalText = [&](const char* key) -> std::optional<QString> {
        const auto it = invoice.find(key);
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
        const Json answer = Json::parse(body.constData(), body.constData() + body.size());
        if (answer.is_object()) {
            const auto error = answer.find("error");
            if (error != answer.end() && error->is_object()) {
                const auto message = error->find("message");
                if (message != error->end() && !message->is_null())
                    return textForm(*message);
            }
        }
    } catch (const Json::exception&) {
        // Not JSON: the status alone says what happened.
    }
    return QStringLiteral("Failed to analyze invoice (Code: %1)").arg(status);
}

QCoro::Task<OcrInvoiceResult> OpenRouterOcrService::extractInvoiceFromImage(QString apiKey,
                                                                            QString imagePath) {
    const QString key = apiKey.trimmed();
    if (key.isEmpty())
        throw AppError(QString::fromLatin1(missingKeyMessage));

    QFile file(imagePath);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(imagePath, file.errorString()));
    const QByteArray image = file.readAll();
    file.close();

    const Config& config = Config::instance();
    if (config.openRouterBaseUrl().isEmpty())
        throw AppError(QStringLiteral("No usable OpenRouter address is configured."));
    QNetworkRequest request(
        QUrl(config.openRouterBaseUrl().toString() + QStringLiteral("/api/v1/chat/completions")));
    request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("HTTP-Referer", config.siteUrl().toEncoded());
    request.setRawHeader("X-Title", "Kestora Pharmacy AI OCR");

    const CloudReply reply =
        co_await CloudHttp::send("POST", request, requestBody(image, mediaTypeFor(imagePath)));
    if (!reply.answered())
        throw AppError(reply.error);
    if (reply.status != 200) {
        QString logged = QString::fromUtf8(reply.body);
        logged.replace(key, QStringLiteral("***"));
        qDebug("%s",
               qUtf8Printable(QStringLiteral("[OpenRouter] Error: %1 - %2").arg(reply.status).arg(logged)));
        throw AppError(errorMessage(reply.status, reply.body));
    }
    co_return parseAnswer(reply.body);
}
