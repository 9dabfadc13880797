#pragma once

#include "CloudHttp.h"
#include "core/Json.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

class IdTokenSource;

// The program's only client of the cloud document store (Firestore REST v1). One shared instance.
// Its sources by job: single documents and the request every call goes through (here), value
// conversion (FirebaseSyncValues.cpp), batched writes (FirebaseSyncWrites.cpp), listings
// (FirebaseSyncListings.cpp); what they share is in FirestoreRest.h.
// Records are JSON objects; they are converted to and from Firestore's typed values here. No operation
// throws: a failure is a null or false result (a failed listing is none, never an empty list) and one
// "[FirebaseSync]" log line.
//
// Ids, collection names and user ids are percent-encoded into the path, so each addresses exactly
// its own document; a segment that no document can have (empty, ".", "..", or holding "/") is refused
// before anything is sent. Listings follow page tokens to the last page; one that would not end (a
// token handed out again, an empty page with a token, a document listed twice) fails. A 401 asks the token
// source for a fresh ID token once and repeats the request with it.
class FirebaseSyncService {
public:
    static FirebaseSyncService& instance();

    // Where the ID token comes from (AuthService at start-up); null: requests carry no token. Not owned.
    void setTokenSource(IdTokenSource* source) { _tokenSource = source; }
    IdTokenSource* tokenSource() const { return _tokenSource; }

    // A document read that tells "not there" apart from "could not read".
    struct DocumentRead {
        enum class Outcome { Found, Missing, Failed };
        Outcome outcome = Outcome::Failed;
        Json record; // the converted fields when found (an empty object for a document without fields)
    };

    // Per-user documents: /users/{userId}/{collection}/{documentId}; an empty user id is "default_store".
    QCoro::Task<std::optional<Json>> getDocument(QString collection, QString documentId, QString userId);
    QCoro::Task<DocumentRead> readDocument(QString collection, QString documentId, QString userId);
    // Replaces (or creates) the whole document.
    QCoro::Task<bool> pushDocument(QString collection, Json record, QString documentId, QString userId);
    QCoro::Task<bool> deleteDocument(QString collection, QString documentId, QString userId);
    // Every document of the collection, each with "id"; none when the listing failed.
    QCoro::Task<std::optional<std::vector<Json>>> listCollectionDocuments(QString collection, QString userId);

    // ---- Many per-user writes in one request (documents:batchWrite) ----
    struct DocumentWrite {
        enum class Precondition { None, MustNotExist, UpdateTime };
        QString collection;
        QString documentId;
        std::optional<Json> record; // the whole document; none: delete it
        Precondition precondition = Precondition::None;
        QString updateTime; // for Precondition::UpdateTime
    };
    struct WriteOutcome {
        enum class Kind {
            Applied,  // the cloud holds this write
            Conflict, // the precondition did not hold: the cloud has a version this write did not name
            Retry,    // not applied, may succeed later (no answer, unavailable, aborted, ...)
            Refused,  // not applied and never will be as it stands (invalid, too large, denied)
        };
        Kind kind = Kind::Retry;
        std::optional<QString> updateTime; // of the applied update
        QString error;
        bool slowDown = false; // the store asked for less traffic (RESOURCE_EXHAUSTED)
    };
    struct BatchWriteResult {
        int status = 0;                     // the request's HTTP status; 0 when no answer came
        std::vector<WriteOutcome> outcomes; // one per write, in order
    };
    // Every write applied or refused on its own, each document at most once, at most 500 writes.
    QCoro::Task<BatchWriteResult> batchWrite(std::vector<DocumentWrite> writes, QString userId);
    // The update time of a per-user document as the cloud holds it now, and its converted fields.
    struct DocumentVersion {
        DocumentRead::Outcome outcome = DocumentRead::Outcome::Failed;
        QString updateTime;
        Json record;
    };
    QCoro::Task<DocumentVersion> readDocumentVersion(QString collection, QString documentId, QString userId);
    static constexpr std::size_t maxWritesPerRequest = 500;

    // A listed document that could not be converted exactly, and why.
    struct RejectedDocument {
        QString id; // empty when the document had no usable name
        QString reason;
    };
    struct ListedDocuments {
        std::vector<Json> records;
        std::vector<RejectedDocument> rejected;
    };
    // Every document of a per-user collection, each converted exactly or listed as rejected; none
    // when the listing failed (an error status, an answer that is not the expected JSON, no answer).
    // A failure is said in `why` when given.
    QCoro::Task<std::optional<ListedDocuments>> listUserCollection(QString collection, QString userId,
                                                                   QString* why = nullptr);

    // Shared collections at the root.
    // "support_chats"/{documentId}.
    QCoro::Task<bool> setRootDocument(Json record, QString documentId);
    // A new document in "support_chats"/{parentId}/"messages"; the store picks its id.
    QCoro::Task<bool> addNestedDocument(Json record, QString parentId);
    // "platform_config"/{documentId}.
    QCoro::Task<std::optional<Json>> getRootDocument(QString documentId);

    // A shared collection at the root, and "support_chats"/{parentId}/"messages": none when the read
    // failed, so a screen can keep what it shows; `why`, when given, then says what went wrong.
    QCoro::Task<std::optional<std::vector<Json>>> listRootCollectionDocuments(QString collection,
                                                                              QString* why = nullptr);
    QCoro::Task<std::optional<std::vector<Json>>> listNestedCollectionDocuments(QString parentId,
                                                                                QString* why = nullptr);
    // The documents of "support_chats"/{parentId}/"messages" whose `field` is at least `from` (a record
    // value, compared as the store orders values), oldest first by that field: one ordered query, so
    // a poll costs the new messages, not the whole history. None on failure (said in `why`).
    QCoro::Task<std::optional<std::vector<Json>>> queryNestedDocumentsFrom(QString parentId, QString field,
                                                                           Json from, QString* why = nullptr);
    // Writes only the record's fields into "support_chats"/{documentId} (a field mask), creating the
    // document when absent; fields others set on it stay.
    QCoro::Task<bool> updateRootDocument(Json record, QString documentId);

    // A record (JSON object) as Firestore "fields", and back.
    static Json convertToFirestoreFields(const Json& record);
    static Json convertFromFirestoreFields(const Json& fields);

    // Documents asked for per listing request.
    static constexpr int listPageSize = 300;

private:
    FirebaseSyncService() = default;

    // One request: the path below /v1/, the query besides the key, and a JSON body (empty: none).
    struct Request {
        QByteArray verb;
        QString path;
        QString query;
        QByteArray body;
    };
    // The request with the key, the token and the JSON content type, renewing the token once on a 401.
    QCoro::Task<CloudReply> send(Request request);
    // An operation's request, built and sent. A builder that throws (a segment no document can have, a
    // record that cannot be converted) sends nothing. Not built or not answered: one line, "Exception
    // during <operation>: <why>", and none (the why also in `why` when given); an answer of any status
    // is the caller's to read.
    QCoro::Task<std::optional<CloudReply>> exchange(const char* operation, std::function<Request()> build,
                                                    QString* why = nullptr);
    // The document at `path`; a missing one is no failure and logs nothing.
    QCoro::Task<DocumentRead> read(const char* operation, std::function<QString()> path);
    // Every document of the collection at `path`, page by page; none when any page failed. A document
    // that cannot be converted is left out, logged, and noted in `rejected` when given. A failure is
    // said in `why` when given.
    QCoro::Task<std::optional<std::vector<Json>>> list(const char* operation, std::function<QString()> path,
                                                       std::vector<RejectedDocument>* rejected = nullptr,
                                                       QString* why = nullptr);

    IdTokenSource* _tokenSource = nullptr;
};
