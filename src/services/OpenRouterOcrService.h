#pragma once

#include "OcrInvoiceResult.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// Turns a photo of a distributor's tax invoice into structured purchase lines: sends the image with
// fixed instructions to a Gemini vision model through OpenRouter's chat-completions endpoint, using
// the shop's own OpenRouter API key, and parses the model's JSON answer. One instance per process.
//
// Every failure is an AppError whose message() is what the user is shown after "Exception: ". The API
// key is never written to a log.
class OpenRouterOcrService {
public:
    static OpenRouterOcrService& instance();

    static constexpr const char* model = "google/gemini-2.5-flash-lite";
    static constexpr const char* missingKeyMessage =
        "OpenRouter API key is missing. Please add your API key in Settings.";
    static constexpr const char* emptyAnswerMessage =
        "OpenRouter Gemini returned an empty response. Please verify image clarity and API key permissions.";
    // Shown for an answer that is not an invoice the program can read; the detail goes to the log.
    static constexpr const char* unreadableInvoiceMessage =
        "The invoice could not be read. Try a clearer photo.";
    static constexpr const char* unreadableAnswerMessage =
        "The invoice reader's answer could not be read. Try again in a moment.";

    // Reads the image at `imagePath`, sends it and parses the answer.
    QCoro::Task<OcrInvoiceResult> extractInvoiceFromImage(QString apiKey, QString imagePath);

    // The fixed instructions sent with every image (ends with a line feed).
    static QString instructionText();
    // "image/png" for a path ending in ".png" (any case), "image/jpeg" for anything else.
    static QString mediaTypeFor(const QString& imagePath);
    // The request body for the image bytes.
    static QByteArray requestBody(const QByteArray& image, const QString& mediaType);
    // Reads a status-200 answer body into the result.
    static OcrInvoiceResult parseAnswer(const QByteArray& body);
    // The model's text read as an invoice; throws AppError with the decoder's or type check's text.
    static OcrInvoiceResult invoiceOf(const QString& content);
    // The message for an answer with another status.
    static QString errorMessage(int status, const QByteArray& body);
    // The JSON object cut out of the model's text (fences and surrounding sentences removed).
    static QString extractJson(const QString& content);

private:
    OpenRouterOcrService() = default;
};
