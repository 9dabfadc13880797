// Invoice photo reading against the chat-completions stand-in: the request (headers, media type,
// instructions, image), the answer's forms (fenced JSON, content parts), line conversion (inferred
// units, pack sizes, defaults), and every failure with its message. The API key never reaches a log.
#include "ChatCompletionsStandIn.h"
#include "core/Clock.h"
#include "core/Config.h"
#include "core/Errors.h"
#include "services/MemoryCredentialStore.h"
#include "services/OpenRouterOcrService.h"
#include "services/SettingsService.h"
#include "support/Awaiting.h"
#include "support/LogCapture.h"
#include "support/TempStore.h"

#include <QCoroTask>
#include <QFile>
#include <QtTest>
#include <nlohmann/json.hpp>

namespace {

// init makes the server demand this key, and the log checks search captured lines for it, so both
// sides must use this one constant.
const QString key = QStringLiteral("sk-or-v1-kestora-test-0123456789");
// Goes in through KESTORA_SITE_URL and is expected back unchanged as the HTTP-Referer header;
// nothing here connects to it.
const QString site = QStringLiteral("http://127.0.0.1:9/kestora");

// Malformed text makes Json::parse throw, so a mistyped row cannot pass for an empty object.
Json parsed(const QByteArray& text) {
    return Json::parse(text.toStdString());
}

// A 200 answer whose content is the given JSON value (text, list of parts, null, …).
QByteArray answerWithContent(const Json& content) {
    Json message = Json::object();
    message["role"] = "assistant";
    // Taking any Json value here, not just text, lets rows send null, a number or a list of parts
    // at choices[0].message.content.
    message["content"] = content;
    Json choice = Json::object();
    choice["message"] = message;
    Json answer = Json::object();
    answer["choices"] = Json::array({choice});
    return QByteArray::fromStdString(answer.dump());
}

} // namespace

// Qt Test runs init and cleanup around every data row, so each row starts with its own folder and
// its own server with no requests recorded. The request counts of 0 or 1 below rely on that.
class TestOcr : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempStore> _temp;
    std::unique_ptr<ChatCompletionsStandIn> _model;
    // The service is a single instance that outlives the rows, while the server is new for each
    // one. It learns the new address through the environment and Config::reload in init.
    OpenRouterOcrService& ocr() { return OpenRouterOcrService::instance(); }

    // The length 10 is given because the bytes contain a zero; built from the bare pointer, the
    // array would end there.
    QString imageFile(const QString& name,
                      const QByteArray& bytes = QByteArray("\x89PNG\r\n\x1a\n\x00\x01", 10)) {
        const QString path = _temp->documentsFolder() + QLatin1Char('/') + name;
        QFile file(path);
        // qFatal stops the whole run: QVERIFY cannot be used in a function that returns a value,
        // and a test with a missing image would fail for the wrong reason.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    OcrInvoiceResult extract(const QString& content) {
        _model->setAssistantContent(content);
        return QCoro::waitFor(ocr().extractInvoiceFromImage(key, imageFile(QStringLiteral("bill.jpg"))));
    }

private Q_SLOTS:
    // The order matters: the server has to listen before its base URL is read, and both variables
    // have to be set before the configuration is reloaded.
    void init() {
        _temp = std::make_unique<TempStore>();
        _model = std::make_unique<ChatCompletionsStandIn>();
        // A failed check here makes Qt Test skip the test function, so no test runs against a
        // server that is not listening.
        QVERIFY(_model->listenOnLoopback());
        _model->setRequiredApiKey(key);
        qputenv("KESTORA_OPENROUTER_BASE_URL", _model->baseUrl().toEncoded());
        qputenv("KESTORA_SITE_URL", site.toUtf8());
        // Without the reload the singleton service would go on with the settings of an earlier
        // row, whose server is already gone.
        Config::reload();
    }

    void cleanup() {
        _model.reset();
        _temp.reset();
    }

    // Every row sends the same image bytes, so the expected media type can come only from the file
    // name: a final .png in either case gives image/png, and the other endings here give
    // image/jpeg.
    void requestCarriesHeadersInstructionsAndImage_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("mediaType");
        QTest::newRow("png in capitals") << "INVOICE.PNG"
                                         << "image/png";
        QTest::newRow("png") << "scan.png"
                             << "image/png";
        QTest::newRow("jpeg") << "photo.jpeg"
                              << "image/jpeg";
        QTest::newRow("webp sent as jpeg") << "bill.webp"
                                           << "image/jpeg";
        // Guards against searching the whole name for .png: only the last extension counts, so
        // bill.png.bmp goes out as JPEG.
        QTest::newRow("png earlier in the name") << "bill.png.bmp"
                                                 << "image/jpeg";
        QTest::newRow("no extension") << "bill"
                                      << "image/jpeg";
    }
    void requestCarriesHeadersInstructionsAndImage() {
        QFETCH(QString, fileName);
        QFETCH(QString, mediaType);
        // The key as the settings keep it (trimmed when saved), typed with spaces around it.
        MemoryCredentialStore credentials;
        SettingsService settings([] { return QStringLiteral("guest"); }, credentials,
                                 _temp->documentsFolder() + QStringLiteral("/prefs.ini"));
        QCoro::waitFor(settings.setOpenRouterApiKey(QStringLiteral("  ") + key + QStringLiteral(" ")));
        // Five bytes: the Base64 text needs padding.
        const QByteArray image("\xff\xd8\xff\x00\x7f", 5);
        // Capturing starts before the call so that whatever is logged while the request is built
        // and sent can be searched at the end.
        LogCapture log;
        const OcrInvoiceResult result = QCoro::waitFor(
            ocr().extractInvoiceFromImage(settings.openRouterApiKey(), imageFile(fileName, image)));
        QVERIFY(result.items.isEmpty());

        // Exactly one request also shows that a successful reading is not sent twice.
        QCOMPARE(_model->requests().size(), 1);
        const RecordedRequest& sent = _model->requests().first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.rawPath, QByteArray("/api/v1/chat/completions"));
        QCOMPARE(sent.header("Authorization"), "Bearer " + key.toUtf8());
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.header("HTTP-Referer"), site.toUtf8());
        QCOMPARE(sent.header("X-Title"), QByteArray("Kestora Pharmacy AI OCR"));

        const Json body = parsed(sent.body);
        QStringList keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys << QString::fromStdString(it.key());
        // Compares the order as well as the names, so Json has to keep keys as inserted; a type
        // that sorts them would give messages, model, temperature.
        QCOMPARE(keys, (QStringList{"model", "messages", "temperature"}));
        QCOMPARE(body["model"].get<std::string>(), std::string("google/gemini-2.5-flash-lite"));
        QCOMPARE(body["temperature"].get<double>(), 0.1);
        // QCOMPARE wants the same type on both sides, hence the std::size_t around the expected
        // sizes.
        QCOMPARE(body["messages"].size(), std::size_t(1));
        const Json& message = body["messages"][0];
        QCOMPARE(message["role"].get<std::string>(), std::string("user"));
        QCOMPARE(message["content"].size(), std::size_t(2));
        QCOMPARE(message["content"][0]["type"].get<std::string>(), std::string("text"));
        QCOMPARE(QString::fromStdString(message["content"][0]["text"].get<std::string>()),
                 OpenRouterOcrService::instructionText());
        QCOMPARE(message["content"][1]["type"].get<std::string>(), std::string("image_url"));
        // A size of one means that the object holds the url and no further option.
        QCOMPARE(message["content"][1]["image_url"].size(), std::size_t(1));
        // The five image bytes split into ff d8 ff, which encodes to /9j/, and 00 7f, which
        // encodes to AH8 plus one padding sign. The whole image, its zero byte included, must
        // therefore have been read.
        QCOMPARE(QString::fromStdString(message["content"][1]["image_url"]["url"].get<std::string>()),
                 QStringLiteral("data:") + mediaType + QStringLiteral(";base64,/9j/AH8="));

        for (const QString& line : log.lines())
            QVERIFY2(!line.contains(key), qPrintable(line));
    }

    // The opening lines are indexed from the start and the closing ones from the end, so the
    // example between them can grow without shifting the other checks.
    void instructionText() {
        const QStringList lines = OpenRouterOcrService::instructionText().split(QLatin1Char('\n'));
        // Splitting at the final line feed leaves an empty last entry at n - 1, which is why the
        // last sentence is found at n - 2.
        QCOMPARE(lines.last(), QString()); // a final line feed
        QCOMPARE(lines[0],
                 QStringLiteral("You are an expert pharmaceutical invoice parser and OCR extraction AI."));
        QCOMPARE(lines[1],
                 QStringLiteral("Extract structured invoice details and medicine line items from the "
                                "provided purchase bill / distributor tax invoice photo."));
        QCOMPARE(lines[2], QString());
        QCOMPARE(lines[3],
                 QStringLiteral("Return ONLY a strictly valid JSON object conforming to this schema (no "
                                "extra explanation or markdown ticks outside json):"));
        const int n = lines.size();
        QCOMPARE(lines[n - 5],
                 QStringLiteral("For \"dosage_form\", identify whether the product is Tablet, Syrup, "
                                "Capsule, Injection / Vial, Drops, or Ointment / Tube."));
        QCOMPARE(lines[n - 4],
                 QStringLiteral("For \"pack_size\", if it is a Tablet or Strip, extract the tabs per "
                                "strip (e.g. 10 or 15). If Syrup/Bottle, use 1."));
        QCOMPARE(lines[n - 3], QStringLiteral("For \"hsn\", copy the HSN code printed on the line (4 to 8 "
                                              "digits); leave it out when none is printed."));
        QCOMPARE(lines[n - 2], QStringLiteral("If any fields cannot be clearly read, supply best reasonable "
                                              "estimates based on the invoice headers."));

        // The example: two spaces per level, one key per line, numbers written as shown.
        const QStringList example = lines.mid(4, n - 9);
        QCOMPARE(example.first(), QStringLiteral("{"));
        QCOMPARE(example.last(), QStringLiteral("}"));
        QVERIFY(example.contains(QStringLiteral("  \"subtotal\": 12500.0,")));
        QVERIFY(example.contains(QStringLiteral("  \"items\": [")));
        QVERIFY(example.contains(QStringLiteral("    {")));
        // Checked as text because a parsed number would no longer show whether it was written
        // 85.50 or 85.5.
        QVERIFY(example.contains(QStringLiteral("      \"purchase_rate\": 85.50,")));
        // No comma follows, so this has to be the last key of the line item.
        QVERIFY(example.contains(QStringLiteral("      \"gst_percent\": 5.0")));
        // Parsing the cut-out lines proves that the example shown to the model is itself valid
        // JSON.
        const Json schema = parsed(example.join(QLatin1Char('\n')).toUtf8());
        QStringList keys;
        for (auto it = schema.begin(); it != schema.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, (QStringList{"supplier_name", "invoice_number", "invoice_date", "subtotal",
                                    "tax_amount", "total_amount", "items"}));
        QCOMPARE(schema["items"].size(), std::size_t(1));
        QStringList lineKeys;
        for (auto it = schema["items"][0].begin(); it != schema["items"][0].end(); ++it)
            lineKeys << QString::fromStdString(it.key());
        QCOMPARE(lineKeys, (QStringList{"medicine_name", "dosage_form", "pack_size", "hsn", "batch_number",
                                        "expiry_date", "quantity", "free_quantity", "purchase_rate", "mrp",
                                        "sale_rate", "gst_percent"}));
        QCOMPARE(schema["supplier_name"].get<std::string>(), std::string("Distributor/Wholesaler Name"));
        QCOMPARE(schema["items"][0]["dosage_form"].get<std::string>(),
                 std::string("Tablet / Syrup / Capsule / Injection / Drops / Ointment"));
        QCOMPARE(schema["items"][0]["pack_size"].get<int>(), 10);
        // Text, so a code's leading zero survives.
        QCOMPARE(schema["items"][0]["hsn"].get<std::string>(), std::string("30049099"));
    }

    // Each row wraps invoice data in another form of answer; the supplier and line count show
    // whether it was unwrapped and read. An empty supplier stands for an absent one.
    void answerForms_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<int>("lines");
        // The invoice number is deliberately a JSON number: it has to come back as the text 4711.
        // The line break inside the literal is plain JSON whitespace.
        const QByteArray invoice = R"({"supplier_name": "Apex Pharma", "invoice_number": 4711, "subtotal": 10,
            "items": [{"medicine_name": "Dolo 650", "quantity": 5}]})";
        QTest::newRow("plain JSON text")
            << answerWithContent(Json(invoice.toStdString())) << "Apex Pharma" << 1;
        QTest::newRow("fenced json after a sentence")
            << answerWithContent(
                   Json("Here is the invoice:\n```json\n" + invoice.toStdString() + "\n```\nDone."))
            << "Apex Pharma" << 1;
        // Neither part is valid JSON alone; joined in order they form one object. Its two empty
        // items still count as lines, since a line without fields gets defaults.
        QTest::newRow("content as a list of parts")
            << answerWithContent(
                   Json::array({Json{{"type", "text"}, {"text", "{\"supplier_name\": \"Apex\","}},
                                Json{{"type", "text"}, {"text", "\"items\": [{}, {}]}"}}}))
            << "Apex" << 2;
        // The middle part has a null text, so its own JSON lands between the two halves and the
        // joined text does not parse. The supplier and count given here are never compared,
        // because the test returns early for this row.
        QTest::newRow("part without text uses its own form")
            << answerWithContent(
                   Json::array({"{\"items\": null,", Json{{"text", nullptr}, {"x", 1}}, "\"y\": 2}"}))
            << QString() << 0;
        // A null supplier and a missing items list are both accepted: the first reads as no value,
        // the second as no lines.
        QTest::newRow("no items") << answerWithContent(Json("{\"supplier_name\": null}")) << QString() << 0;
    }
    void answerForms() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, supplier);
        QFETCH(int, lines);
        // A part without text is written out whole, which breaks the JSON unless it is cut away.
        if (QByteArray(QTest::currentDataTag()) == "part without text uses its own form") {
            _model->setAnswer(200, answer);
            // awaitingFailure hands the exception back as a value, so the test can first check
            // that there was one and then rethrow it to check its type.
            const TaskFailure failure = QCoro::waitFor(
                awaitingFailure(ocr().extractInvoiceFromImage(key, imageFile(QStringLiteral("a.jpg")))));
            QVERIFY(failure);
            QVERIFY_THROWS_EXCEPTION(AppError, failure.rethrow());
            return;
        }
        _model->setAnswer(200, answer);
        const OcrInvoiceResult result =
            QCoro::waitFor(ocr().extractInvoiceFromImage(key, imageFile(QStringLiteral("a.jpg"))));
        QCOMPARE(result.supplierName.value_or(QString()), supplier);
        // An optional holding an empty text would pass the comparison above; this line demands
        // that it hold nothing at all.
        QCOMPARE(result.supplierName.has_value(), !supplier.isEmpty());
        QCOMPARE(result.items.size(), lines);
        if (QByteArray(QTest::currentDataTag()) == "plain JSON text") {
            QCOMPARE(result.invoiceNumber, std::optional<QString>(QStringLiteral("4711")));
            QCOMPARE(result.items[0].medicineName, QStringLiteral("Dolo 650"));
            QCOMPARE(result.items[0].quantity, 5);
        }
    }

    // The unit comes from the line if it is given and not blank, otherwise from words in the name,
    // with Tablet when none match. The pack size defaults to ten, and a ten becomes one unless the
    // unit is Tablet, Capsule or Strip.
    void lineConversion_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("packSize");
        QTest::addColumn<double>("saleRate");
        QTest::addColumn<int>("quantity");
        // With no sale rate the MRP of 120.5 takes its place, and a missing quantity counts as 1.
        QTest::newRow("syrup inferred, pack of ten becomes one")
            << QByteArray(R"({"medicine_name": "Benadryl Syp 100ml", "mrp": 120.5})") << "Benadryl Syp 100ml"
            << "Syrup" << 1 << 120.5 << 1;
        // The name is read from the second key, a given sale rate of 180 wins over the MRP of 200,
        // and the quantity 3.9 is cut to 3, not rounded to 4.
        QTest::newRow("tablet inferred keeps ten")
            << QByteArray(R"({"name": "Amoxyclav 625", "sale_rate": 180.0, "mrp": 200.0, "quantity": 3.9})")
            << "Amoxyclav 625"
            << "Tablet" << 10 << 180.0 << 3;
        // Capsules come in strips like tablets: ten is a strip of ten.
        QTest::newRow("capsule given with ten")
            << QByteArray(R"({"medicine_name": "Omez", "dosage_form": " Capsule ", "pack_size": 10})")
            << "Omez"
            << "Capsule" << 10 << 0.0 << 1;
        // Fifteen is kept as given; the change to one concerns only a size of ten.
        QTest::newRow("capsule given with fifteen")
            << QByteArray(R"({"medicine_name": "Omez", "dosage_form": "Capsule", "pack_size": 15})") << "Omez"
            << "Capsule" << 15 << 0.0 << 1;
        // The unit key serves when dosage_form is absent, and its word is kept as written, not
        // turned into Tablet.
        QTest::newRow("strip keeps ten")
            << QByteArray(R"({"medicine_name": "Dolo", "unit": "Strip"})") << "Dolo"
            << "Strip" << 10 << 0.0 << 1;
        // A form of only spaces must not become the unit, so Oint in the name decides. The
        // ointment ends with a pack of one, although the line says ten.
        QTest::newRow("blank form is inferred")
            << QByteArray(R"({"medicine_name": "Betadine Oint", "dosage_form": "  ", "tabs_per_strip": 10})")
            << "Betadine Oint"
            << "Ointment / Tube" << 1 << 0.0 << 1;
        // The capitals in INJ show that words in the name are matched without regard to case.
        QTest::newRow("injection") << QByteArray(R"({"medicine_name": "Ceftriaxone INJ 1g"})")
                                   << "Ceftriaxone INJ 1g"
                                   << "Injection / Vial" << 1 << 0.0 << 1;
        // The name contains both drops and cap, so the order of the checks decides: capsule is
        // tried first, and the pack stays at ten.
        QTest::newRow("capsule before drops")
            << QByteArray(R"({"medicine_name": "Eye drops cap"})") << "Eye drops cap"
            << "Capsule" << 10 << 0.0 << 1;
        QTest::newRow("drops") << QByteArray(R"({"medicine_name": "Moxi eye drop"})") << "Moxi eye drop"
                               << "Drops" << 1 << 0.0 << 1;
        // Minus 2.5 becomes -2, so the fraction is cut towards zero; rounding down would give -3.
        // A negative quantity passes through the conversion as it is.
        QTest::newRow("number name in text form")
            << QByteArray(R"({"medicine_name": 650, "quantity": -2.5})") << "650"
            << "Tablet" << 10 << 0.0 << -2;
        // Each null falls through to what an absent key would give: the name to the second key,
        // the sale rate to the MRP of 50, the quantity to 1.
        QTest::newRow("nulls count as absent")
            << QByteArray(
                   R"({"medicine_name": null, "name": "Gel X", "sale_rate": null, "mrp": 50, "quantity": null})")
            << "Gel X"
            << "Ointment / Tube" << 1 << 50.0 << 1;
    }
    void lineConversion() {
        QFETCH(QByteArray, line);
        QFETCH(QString, name);
        QFETCH(QString, unit);
        QFETCH(int, packSize);
        QFETCH(double, saleRate);
        QFETCH(int, quantity);
        // The conversion is called directly, so these rows need no request and no answer from the
        // server.
        const OcrPurchaseItem item = OcrPurchaseItem::fromJson(parsed(line));
        QCOMPARE(item.medicineName, name);
        QCOMPARE(item.unit, unit);
        QCOMPARE(item.packSize, packSize);
        QCOMPARE(item.saleRate, saleRate);
        QCOMPARE(item.quantity, quantity);
    }

    void lineDefaults() {
        // The default batch number takes its digits from the clock, so the time is fixed before
        // the conversion: 1735689600123 ends in 123, which gives BAT-123.
        Clock::setNowForTesting(QDateTime::fromMSecsSinceEpoch(1735689600123));
        const OcrPurchaseItem item = OcrPurchaseItem::fromJson(Json::object());
        QCOMPARE(item.medicineName, QStringLiteral("Unknown Medicine"));
        QCOMPARE(item.batchNumber, QStringLiteral("BAT-123"));
        QCOMPARE(item.expiryDate, QStringLiteral("2026-12-31"));
        QCOMPARE(item.quantity, 1);
        QCOMPARE(item.freeQuantity, 0);
        QCOMPARE(item.purchaseRate, 0.0);
        QCOMPARE(item.mrp, 0.0);
        QCOMPARE(item.saleRate, 0.0);
        QCOMPARE(item.gstPercent, 5.0);
        QCOMPARE(item.unit, QStringLiteral("Tablet"));
        QCOMPARE(item.packSize, 10);
        QCOMPARE(item.hsnCode, QString());

        // Reads the shorter keys batch, expiry and rate. The numeric batch turns into text, and
        // the expiry stays 11/27 as written, without being turned into a full date.
        const OcrPurchaseItem read = OcrPurchaseItem::fromJson(
            parsed(R"({"batch": 7, "expiry": "11/27", "rate": 85.5, "free_quantity": 2, "gst_percent": 5})"));
        QCOMPARE(read.batchNumber, QStringLiteral("7"));
        QCOMPARE(read.expiryDate, QStringLiteral("11/27"));
        QCOMPARE(read.purchaseRate, 85.5);
        QCOMPARE(read.freeQuantity, 2);
        QCOMPARE(read.gstPercent, 5.0);
    }

    void hsnCodeAsWritten_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("hsnCode");
        QTest::newRow("text") << QByteArray(R"({"hsn": "30049099"})") << "30049099";
        QTest::newRow("leading zero kept") << QByteArray(R"({"hsn": "0401"})") << "0401";
        // A code sent as a JSON number is turned into its digits, with no decimal part.
        QTest::newRow("a number, under its other key") << QByteArray(R"({"hsn_code": 3004})") << "3004";
        QTest::newRow("not a code, kept for the intake to refuse")
            << QByteArray(R"({"hsn": "N/A"})") << "N/A";
        // Null and absent both give an empty code; QString compares a null and an empty text as
        // equal, so either form passes.
        QTest::newRow("null") << QByteArray(R"({"hsn": null})") << "";
        QTest::newRow("absent") << QByteArray(R"({"mrp": 30})") << "";
    }
    // The line's HSN code as the model wrote it, in text form; whether it is a code is the intake's
    // to decide.
    void hsnCodeAsWritten() {
        QFETCH(QByteArray, line);
        QFETCH(QString, hsnCode);
        QCOMPARE(OcrPurchaseItem::fromJson(parsed(line)).hsnCode, hsnCode);
    }

    // The sent column says whether the request is expected to reach the server at all; the message
    // column is the exact text for the user.
    void failures_data() {
        QTest::addColumn<QString>("apiKey");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("sent");
        const QString empty =
            QStringLiteral("OpenRouter Gemini returned an empty response. Please verify image "
                           "clarity and API key permissions.");
        // A key of only spaces counts as missing. The 200 answer is prepared but never fetched,
        // because the call has to fail before sending.
        QTest::newRow("no key") << "  " << 200 << answerWithContent(Json("{}"))
                                << "OpenRouter API key is missing. Please add your API key in Settings."
                                << false;
        QTest::newRow("blank content") << key << 200 << answerWithContent(Json(" \n ")) << empty << true;
        QTest::newRow("null content") << key << 200 << answerWithContent(Json(nullptr)) << empty << true;
        // A number is not turned into the text 5; content that is neither text nor parts is
        // treated like an empty answer.
        QTest::newRow("numeric content") << key << 200 << answerWithContent(Json(5)) << empty << true;
        QTest::newRow("no choices") << key << 200 << QByteArray(R"({"choices": []})") << empty << true;
        QTest::newRow("401 with the service's message")
            << key << 401
            << ChatCompletionsStandIn::openRouterErrorBody(401, QStringLiteral("User not found."))
            << "User not found." << true;
        // With no message to take from the body, the text falls back to the status code, and the
        // body itself goes only to the log.
        QTest::newRow("500 without JSON") << key << 500 << QByteArray("upstream exploded")
                                          << "Failed to analyze invoice (Code: 500)" << true;
        QTest::newRow("429 JSON without error") << key << 429 << QByteArray(R"({"detail": "slow down"})")
                                                << "Failed to analyze invoice (Code: 429)" << true;
        // What cannot be read is said in words; the decoder's or type check's text goes to the log.
        const QString unreadable = QStringLiteral("The invoice could not be read. Try a clearer photo.");
        // Here the HTTP body itself fails to parse, not the invoice text inside it, so the message
        // blames the answer and not the photo.
        QTest::newRow("body not JSON")
            << key << 200 << QByteArray("<html>")
            << "The invoice reader's answer could not be read. Try again in a moment." << true;
        QTest::newRow("content not JSON")
            << key << 200 << answerWithContent(Json("I cannot read this photo.")) << unreadable << true;
        // Once the fence is cut away, [1, 2] is valid JSON, so it is the check for an object that
        // fails here, not the decoder.
        QTest::newRow("answer not an object")
            << key << 200 << answerWithContent(Json("```json\n[1, 2]\n```")) << unreadable << true;
        // Text is not converted to a number, and one bad field fails the whole invoice instead of
        // dropping its line.
        QTest::newRow("quantity as text")
            << key << 200 << answerWithContent(Json(R"({"items": [{"quantity": "10"}]})")) << unreadable
            << true;
        QTest::newRow("subtotal as text")
            << key << 200 << answerWithContent(Json(R"({"subtotal": "12"})")) << unreadable << true;
        QTest::newRow("items not a list")
            << key << 200 << answerWithContent(Json(R"({"items": {"a": 1}})")) << unreadable << true;
        QTest::newRow("line not an object")
            << key << 200 << answerWithContent(Json(R"({"items": ["Dolo"]})")) << unreadable << true;
    }
    // Each row checks three things together: the message shown, the lines logged and the number of
    // requests received.
    void failures() {
        QFETCH(QString, apiKey);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, sent);
        _model->setAnswer(status, body);
        LogCapture log;
        const TaskFailure failure = QCoro::waitFor(
            awaitingFailure(ocr().extractInvoiceFromImage(apiKey, imageFile(QStringLiteral("bill.png")))));
        QVERIFY(failure);
        QString shown;
        // Only AppError is caught, so a raw JSON or network exception that got through would not
        // pass as a message for the user.
        try {
            failure.rethrow();
        } catch (const AppError& error) {
            shown = error.message();
        }
        QCOMPARE(shown, message);
        // An unreadable answer leaves its detail in the log, never on the screen.
        const bool unreadable = message.contains(QLatin1String("could not be read"));
        QCOMPARE(log.linesContaining(QStringLiteral("[OpenRouter] Unreadable answer: ")).size(),
                 unreadable ? 1 : 0);
        QVERIFY(!shown.contains(QLatin1String("json.exception")) &&
                !shown.contains(QLatin1String("type error")));
        QCOMPARE(_model->requests().size(), sent ? 1 : 0);
        const QStringList errors = log.linesContaining(QStringLiteral("[OpenRouter] Error: "));
        // Any status other than 200 has to log one line with the code and the full body, for
        // example "[OpenRouter] Error: 500 - upstream exploded". With status 200 no such line may
        // appear, even when the content is unusable.
        if (status != 200)
            QCOMPARE(
                errors,
                QStringList{
                    QStringLiteral("[OpenRouter] Error: %1 - %2").arg(status).arg(QString::fromUtf8(body))});
        else
            QVERIFY(errors.isEmpty());
    }

    void keyNeverLogged() {
        // A service that echoes the key back in its error body.
        _model->setAnswer(403, ChatCompletionsStandIn::openRouterErrorBody(
                                   403, QStringLiteral("Key ") + key + QStringLiteral(" is disabled")));
        LogCapture log;
        const TaskFailure failure = QCoro::waitFor(
            awaitingFailure(ocr().extractInvoiceFromImage(key, imageFile(QStringLiteral("bill.png")))));
        QVERIFY(failure);
        // The error line itself has to be there; otherwise the search for the key below would also
        // pass if nothing had been logged.
        QCOMPARE(log.linesContaining(QStringLiteral("[OpenRouter] Error: 403 - ")).size(), 1);
        for (const QString& line : log.lines())
            QVERIFY2(!line.contains(key), qPrintable(line));
    }

    // The folder exists but the file was never written, so reading it fails. That has to surface
    // as an AppError, with no request recorded.
    void unreadableFileFailsBeforeSending() {
        const TaskFailure failure = QCoro::waitFor(awaitingFailure(
            ocr().extractInvoiceFromImage(key, _temp->documentsFolder() + QStringLiteral("/missing.png"))));
        QVERIFY_THROWS_EXCEPTION(AppError, failure.rethrow());
        QVERIFY(_model->requests().isEmpty());
    }

    // The cut runs from the first opening brace to the last closing one; only when that gives
    // nothing are the fences removed, and the rest is trimmed.
    void extractJson_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("cut");
        // Ending at the last closing brace keeps the nested object whole; ending at the first
        // would lose the outer brace.
        QTest::newRow("braces win over fences") << "```json\n{\"a\": {\"b\": 1}}\n```"
                                                << "{\"a\": {\"b\": 1}}";
        QTest::newRow("json fence without braces") << "  ```json\n[1]\n```  "
                                                   << "[1]";
        // The closing fence follows the text directly, so it must be found without a line feed
        // before it.
        QTest::newRow("bare fence") << "```\n[2]```"
                                    << "[2]";
        // The last closing brace, at index 0, lies before the first opening one, at index 4. There
        // is no valid range to cut, so the text stays as it is.
        QTest::newRow("closing brace before opening") << "} x {"
                                                      << "} x {";
        QTest::newRow("plain text") << " none "
                                    << "none";
    }
    void extractJson() {
        QFETCH(QString, content);
        QFETCH(QString, cut);
        QCOMPARE(OpenRouterOcrService::extractJson(content), cut);
    }
};

// Creates a QCoreApplication without a GUI, which supplies the event loop that the network calls
// and QCoro::waitFor need. The moc output is included below because the Q_OBJECT class is defined
// in a source file, not in a header.
QTEST_GUILESS_MAIN(TestOcr)
#include "tst_ocr.moc"
