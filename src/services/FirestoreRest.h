#pragma once

#include "CloudHttp.h"
#include "core/Json.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

// What the sources of the cloud document client share: the store's REST paths, and the one way a
// failed step of an operation is logged.
namespace FirestoreRest {

void logLine(const QString& line);
// "[FirebaseSync] Exception during <operation>: <why>": the one form of a failed step's line.
void logException(const char* operation, const QString& why);

// Runs one step of an operation (building its request, reading its answer). A step that throws is
// logged once and gives none; `why`, when given, receives the reason.
template <typename Step>
auto attempt(const char* operation, Step&& step, QString* why = nullptr)
    -> std::optional<std::invoke_result_t<Step&>> {
    try {
        return step();
    } catch (const std::exception& error) {
        const QString reason = QString::fromUtf8(error.what());
        logException(operation, reason);
        if (why)
            *why = reason;
    }
    return std::nullopt;
}

// A typed value (or a listed document) that cannot be converted exactly.
struct UnreadableValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An answer's body on one log line, with any key or token hidden.
QString bodyForLog(const QByteArray& body);
QString percentEncoded(const QString& text);
// The answer as a JSON object; throws for anything else.
Json parseObject(const QByteArray& body);

// Paths below /v1/, every segment percent-encoded. A segment that no document can have (empty, ".",
// "..", or holding "/") throws std::invalid_argument naming `what`.
QString segment(const QString& text, const char* what);
QString documentsRoot();
// users/{userId}/{collection}; an empty user id is "default_store".
QString userCollectionPath(const QString& collection, const QString& userId);
QString userDocumentPath(const QString& collection, const QString& documentId, const QString& userId);
// Segments below the documents root, each with what it names.
QString rootPath(std::initializer_list<std::pair<QString, const char*>> parts);
// "support_chats"/{documentId}.
QString supportChatPath(const QString& documentId);
// "support_chats"/{parentId}/"messages".
QString messagesPath(const QString& parentId);
// A field name as a field path: plain names as they are, any other in escaped backquotes.
QString fieldPath(const QString& name);

// A record as the body of a document write.
QByteArray fieldsBody(const Json& record);

} // namespace FirestoreRest
