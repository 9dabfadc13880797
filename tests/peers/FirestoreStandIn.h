#pragma once

#include "StandInServer.h"

#include <QDateTime>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

using Json = nlohmann::ordered_json;

// A local stand-in for the Firestore REST v1 document API, following its public documentation:
//   GET    /v1/{document}                 the document, or 404 NOT_FOUND
//   GET    /v1/{collection}               a page of documents (pageSize: default 20, at most 300;
//                                         pageToken from the last page's nextPageToken; order __name__)
//   PATCH  /v1/{document}                 upsert of {fields} (updateMask.fieldPaths for top-level
//                                         fields, currentDocument.exists / updateTime preconditions)
//   DELETE /v1/{document}                 200 {} whether or not it existed (unless a precondition fails)
//   POST   /v1/{collection}[?documentId=] create; the store picks a 20-character id when none is given
//   POST   /v1/{document}:runQuery        a structured query over one sub-collection of that document:
//                                         field filters (EQUAL, NOT_EQUAL, LESS_THAN…, AND of them) on
//                                         top-level fields, orderBy, limit; a list of {document, readTime}
//   POST   /v1/{database}/documents:commit      {writes: [{update|delete, currentDocument}]}: atomic,
//                                               in order; {writeResults: [{updateTime}], commitTime}
//   POST   /v1/{database}/documents:batchWrite  the same writes (at most 500, each document once),
//                                               each applied or refused on its own: {writeResults,
//                                               status: [{} | {code, message}]}
// where every path lies below projects/{project}/databases/(default)/documents. Typed values are
// checked and integers come back as decimal text; errors are {"error": {code, message, status}}.
//
// Every request needs the query "key" with the configured web API key (missing: 403, wrong: 400). A
// bearer token, when sent, must be a JWT (the identity emulator's are unsigned) whose "aud" is the
// project and whose "exp" lies after the stand-in's clock (else 401 UNAUTHENTICATED). With access
// rules on (the default) a request without a token gets 403, and documents below users/{uid} are
// open only to the token of that uid, as typical security rules have it.
class FirestoreStandIn : public StandInServer {
    Q_OBJECT

public:
    FirestoreStandIn(QString projectId, QString apiKey, QObject* parent = nullptr);

    QString projectId() const { return _projectId; }
    QString apiKey() const { return _apiKey; }

    // The clock that token expiry is checked against: the real time until set.
    QDateTime now() const;
    void setNow(const QDateTime& moment) { _now = moment.toUTC(); }
    void advanceClock(qint64 seconds) { _now = now().addSecs(seconds); }

    // On (default): token required, users/{uid}/… only for that uid. Off: any request with the key.
    void setAccessRules(bool on) { _rules = on; }

    // Documents by path below the documents root, e.g. {"users", "u1", "medicine", "m1"}; fields in
    // Firestore's typed form.
    std::optional<Json> fields(const QStringList& path) const;
    void putDocument(const QStringList& path, Json fields);
    bool removeDocument(const QStringList& path);
    QList<QStringList> documentPaths() const;
    int documentCount() const { return static_cast<int>(_documents.size()); }
    void clearDocuments();

    // A fault of listings: from then on, the page reached with the `period`-th page token hands back
    // the first page's token, whether or not more documents follow, so a client that follows tokens
    // goes round pages 2 to period + 1 for ever (period 1: page 2 repeats the token that led to it).
    // 0: tokens as documented.
    void setPageTokenCycle(int period) { _tokenCycle = period; }

    // Keeps the documents in this file: loads it now (when it exists) and saves after every change.
    bool setStorageFile(const QString& file);

    // An unsigned ID token of the identity emulator's form for this uid, valid until `expiry`.
    static QString makeIdToken(const QString& uid, const QString& projectId, const QDateTime& expiry);

protected:
    StandInResponse answer(const RecordedRequest& request) override;

private:
    struct Stored {
        Json fields;
        QDateTime createTime;
        QDateTime updateTime;
    };
    struct Caller {
        bool hasToken = false;
        QString uid;
    };
    struct PlannedWrite {
        QStringList path;
        bool isDelete = false;
        Json fields;
        bool tooLarge = false;
        std::optional<bool> exists;
        std::optional<QString> updateTime;
    };
    struct WriteOutcome {
        int code = 0; // google.rpc.Code
        QString message;
        QDateTime updateTime; // invalid for a delete or a refusal
    };

    StandInResponse getDocument(const QStringList& path) const;
    StandInResponse listDocuments(const QStringList& collection, const RecordedRequest& request) const;
    StandInResponse patchDocument(const QStringList& path, const RecordedRequest& request);
    StandInResponse deleteDocument(const QStringList& path, const RecordedRequest& request);
    StandInResponse createDocument(const QStringList& collection, const RecordedRequest& request);
    StandInResponse runQuery(const QStringList& parent, const RecordedRequest& request) const;

    StandInResponse writeMany(const RecordedRequest& request, const Caller& caller, bool atomic);
    WriteOutcome applyWrite(std::map<QStringList, Stored>& documents, const PlannedWrite& write,
                            const Caller& caller);
    QStringList pathOfName(const std::string& name) const;
    QDateTime nextUpdateTime();

    QString documentName(const QStringList& path) const;
    Json documentJson(const QStringList& path, const Stored& stored) const;
    StandInResponse error(int status, const QString& message, const QString& statusName = {}) const;
    // Checks a precondition; an error answer when it does not hold.
    std::optional<StandInResponse> checkPrecondition(const QStringList& path,
                                                     const RecordedRequest& request) const;
    void saved();

    QString _projectId;
    QString _apiKey;
    std::optional<QDateTime> _now;
    bool _rules = true;
    std::map<QStringList, Stored> _documents;
    QDateTime _lastStamp;
    QString _storageFile;
    int _tokenCycle = 0;
};
