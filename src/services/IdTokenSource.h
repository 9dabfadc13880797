#pragma once

#include <QCoroTask>
#include <QString>

// Where the cloud document client gets the signed-in user's ID token, and how it asks for a fresh one
// after the document store refused a token (401). AuthService is the program's source.
class IdTokenSource {
public:
    virtual ~IdTokenSource() = default;

    // The ID token to send now; empty when nobody is signed in.
    virtual QString currentIdToken() const = 0;
    // Called after the document store refused `rejectedToken`. True when a fresh token is now current.
    virtual QCoro::Task<bool> renewIdToken(QString rejectedToken) = 0;
};
