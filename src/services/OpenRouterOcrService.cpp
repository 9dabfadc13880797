/*
 * Carries one invoice photo from disk to a parsed result. extractInvoiceFromImage drives the run:
 * it checks the key, reads the whole image, has requestBody wrap the instructions and the image in
 * one chat message, then waits for the reply. A status of 200 leads to parseAnswer; any other
 * reply, or none, becomes an AppError for the awaiting caller. The checks come before the request,
 * so a blank key or an unreadable file costs no network call.
 */
#include "OpenRouterOcrService.h"

#include "CloudHttp.h"
#include "core/Config.h"
#include "core/Errors.h"

#include <QFile>
#include <QNetworkRequest>
#include <QUrl>
#include <QtDebug>
#include <nlohmann/json.hpp>

OpenRouterOcrService& OpenRouterOcrService::instance() {
    static OpenRouterOcrService service;
    return service;
}

// Fields the model cannot read clearly are to be estimated, so a figure in the answer may be a
// guess rather than a reading; hsn is the one field to be left out when it is not printed.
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

// Goes by the text after the last dot, not by the file's content: "scan.PNG" yields "PNG" and
// matches, while a path without a dot yields an empty extension and falls to JPEG.
QString OpenRouterOcrService::mediaTypeFor(const QString& imagePath) {
    const qsizetype dot = imagePath.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : imagePath.mid(dot + 1);
    return extension.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 ? QStringLiteral("image/png")
                                                                             : QStringLiteral("image/jpeg");
}

QByteArray OpenRouterOcrService::requestBody(const QByteArray& image, const QString& mediaType) {
    // The image travels inside the JSON as a data URL. Base64 turns 3 bytes into 4 characters, so
    // a 3 MB photo makes a body of about 4 MB.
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
    // Json::array forces a list; a bare brace list can be taken for an object when its elements
    // look like key and value pairs.
    message["content"] = Json::array({std::move(textPart), std::move(imagePart)});
    Json body = Json::object();
    body["model"] = model;
    body["messages"] = Json::array({std::move(message)});
    body["temperature"] = 0.1;
    return QByteArray::fromStdString(body.dump());
}

QCoro::Task<OcrInvoiceResult> OpenRouterOcrService::extractInvoiceFromImage(QString apiKey,
                                                                            QString imagePath) {
    // A pasted key often brings a space or line break, which must not reach the Authorization
    // header; a key of blanks only counts as missing.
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
    // Without an answer there is no status to judge, so this test comes before the one for 200.
    if (!reply.answered())
        throw AppError(reply.error);
    if (reply.status != 200) {
        QString logged = QString::fromUtf8(reply.body);
        // Masks the key in case the service echoes it. The key cannot be empty here, which matters
        // because replacing an empty string would put the mask between all characters.
        logged.replace(key, QStringLiteral("***"));
        // The body is filled in last and printed through "%s", so percent signs inside it are not
        // taken for placeholders.
        qDebug("%s",
               qUtf8Printable(QStringLiteral("[OpenRouter] Error: %1 - %2").arg(reply.status).arg(logged)));
        throw AppError(errorMessage(reply.status, reply.body));
    }
    co_return parseAnswer(reply.body);
}
