/*
 * Builds percent-encoded Firestore resource paths, turns records into write bodies and answers
 * into JSON objects, and writes the log lines. The path builders start from documentsRoot and put
 * their parts through segment, so an id that cannot be a segment throws before a path exists.
 * Failures leave here as exceptions; the header's attempt turns a throwing step into one log line
 * and an empty optional.
 */
#include "FirestoreRest.h"

#include "FirebaseSyncService.h"
#include "core/Config.h"

#include <QRegularExpression>
#include <QUrl>
#include <QtDebug>

namespace FirestoreRest {

void logLine(const QString& line) {
    // Passed as an argument and not as the format, so a percent sign in the line, as in an encoded
    // path, is printed as it stands.
    qDebug("%s", qUtf8Printable(line));
}

void logException(const char* operation, const QString& why) {
    // One arg call fills both places in a single pass, so a "%1" inside `why` is not taken for a
    // place.
    logLine(QStringLiteral("[FirebaseSync] Exception during %1: %2").arg(QLatin1String(operation), why));
}

QString bodyForLog(const QByteArray& body) {
    return CloudHttp::redacted(QString::fromUtf8(body).simplified());
}

QString percentEncoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// One path segment: percent-encoded, so "?", "#", "%", "+" and spaces stay inside it. Segments that
// no Firestore document can have would address something else (or nothing) and are refused.
QString segment(const QString& text, const char* what) {
    // Tested before encoding: encoding leaves dots alone, so ".." would reach the URL as a
    // relative step, and a slash would turn into %2F and no longer be noticed.
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String("..") ||
        text.contains(QLatin1Char('/')))
        throw std::invalid_argument(QStringLiteral("%1 \"%2\" cannot name a document path segment")
                                        .arg(QLatin1String(what), text)
                                        .toStdString());
    return percentEncoded(text);
}

QString documentsRoot() {
    return QStringLiteral("projects/") + segment(Config::instance().projectId(), "project id") +
           QStringLiteral("/databases/(default)/documents");
}

QString userCollectionPath(const QString& collection, const QString& userId) {
    const QString user = userId.isEmpty() ? QStringLiteral("default_store") : userId;
    return documentsRoot() + QStringLiteral("/users/") + segment(user, "user id") + QLatin1Char('/') +
           segment(collection, "collection");
}

QString userDocumentPath(const QString& collection, const QString& documentId, const QString& userId) {
    return userCollectionPath(collection, userId) + QLatin1Char('/') + segment(documentId, "document id");
}

QString rootPath(std::initializer_list<std::pair<QString, const char*>> parts) {
    QString path = documentsRoot();
    // Each part is encoded alone and the slashes are added afterwards: "support_chats" and "chat
    // 1" give the root plus /support_chats/chat%201.
    for (const auto& [text, what] : parts)
        path += QLatin1Char('/') + segment(text, what);
    return path;
}

Json parseObject(const QByteArray& body) {
    // Broken JSON throws the parser's own exception, so a caller can see that type as well as the
    // runtime_error below.
    Json answer = Json::parse(body.constData(), body.constData() + body.size());
    if (!answer.is_object())
        throw std::runtime_error("the answer is not a JSON object");
    return answer;
}

QString supportChatPath(const QString& documentId) {
    return rootPath({{QStringLiteral("support_chats"), "collection"}, {documentId, "document id"}});
}

// A field name as a Firestore field path: plain names as they are, any other name in backquotes with
// backquotes and backslashes escaped.
QString fieldPath(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*$"));
    if (plain.match(name).hasMatch())
        return name;
    QString escaped = name;
    // Backslashes are doubled first. In the other order the backslash just put before a backquote
    // would be doubled too, and the backquote would end the name early.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('`'), QStringLiteral("\\`"));
    return QLatin1Char('`') + escaped + QLatin1Char('`');
}

QString messagesPath(const QString& parentId) {
    return rootPath({{QStringLiteral("support_chats"), "collection"},
                     {parentId, "document id"},
                     {QStringLiteral("messages"), "collection"}});
}

QByteArray fieldsBody(const Json& record) {
    // A braced list of pairs that begin with a string becomes a JSON object, here with the one key
    // "fields".
    return QByteArray::fromStdString(
        Json{{"fields", FirebaseSyncService::convertToFirestoreFields(record)}}.dump());
}

} // namespace FirestoreRest
