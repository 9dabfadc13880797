#pragma once

#include "AuthUser.h"
#include "CloudHttp.h"
#include "IdTokenSource.h"
#include "core/Json.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class CredentialStore;
class TokenRenewal;

// Signs the pharmacist up and in against the identity service (Identity Toolkit REST v1), holds the
// signed-in user for the whole program, keeps the sign-in across restarts (saved sign-in record and
// refresh token in the credential store), and switches the local store to the user's own file.
//
// It is also the ID token source of the cloud document client: when the document store refuses the
// token (it lives an hour), renewIdToken trades the refresh token for a fresh one at the secure-token
// endpoint. When the identity service refuses the refresh token, needsSignIn() turns true: the user
// must sign in again (nothing local is lost meanwhile).
class AuthService : public QObject, public IdTokenSource {
    Q_OBJECT

public:
    static constexpr const char* savedSignInKey = "kestora_auth_user";
    static constexpr const char* refreshTokenKey = "kestora_refresh_token";

    explicit AuthService(CredentialStore& credentials, QObject* parent = nullptr);
    ~AuthService() override;

    // Restores the saved sign-in, if any (a corrupt one is ignored).
    QCoro::Task<void> init();
    // True when the account was created and the user is signed in; otherwise errorMessage() says why.
    QCoro::Task<bool> signUp(QString email, QString password, QString displayName);
    QCoro::Task<bool> signIn(QString email, QString password);
    QCoro::Task<void> signOut();

    const std::optional<AuthUser>& currentUser() const { return _currentUser; }
    // The signed-in user's uid, or "guest".
    QString currentUserId() const;
    bool isLoading() const { return _isLoading; }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }
    // The identity service refused to renew the session: the user must sign in again.
    bool needsSignIn() const { return _needsSignIn; }

    // The message shown for an identity service error message.
    static QString parseAuthError(const QString& message);

    QString currentIdToken() const override;
    QCoro::Task<bool> renewIdToken(QString rejectedToken) override;

Q_SIGNALS:
    // Every change of the user, of isLoading, errorMessage or needsSignIn.
    void changed();

private:
    QCoro::Task<CloudReply> postIdentity(QString path, Json body);
    // Sends an email and password to the identity service (sign-in or sign-up). The answer when it
    // accepted them; otherwise none, with errorMessage() saying why (`networkError` leads a failed
    // transport's text, `refused` stands in when the service gave no message).
    QCoro::Task<std::optional<Json>> postPassword(QString path, QString email, QString password,
                                                  QString networkError, QString refused);
    // Adopts the signed-in user and ends the loading state.
    QCoro::Task<bool> finishSignIn(AuthUser user, QString refreshToken, QString networkError);
    // Makes `user` current, switches the store and saves the sign-in. An error text when the switch failed.
    QCoro::Task<std::optional<QString>> adopt(AuthUser user, QString refreshToken);
    // The display name stored on the account (accounts:lookup), empty when it has none or the lookup
    // failed: some identity services leave it out of the sign-in answer.
    QCoro::Task<QString> lookupDisplayName(QString idToken);
    QCoro::Task<bool> renew();
    void requireSignIn(const QString& reason);
    void finish(std::optional<QString> errorMessage);

    CredentialStore& _credentials;
    std::optional<AuthUser> _currentUser;
    bool _isLoading = false;
    std::optional<QString> _errorMessage;
    bool _needsSignIn = false;
    // The renewal in flight, if any; callers refused at the same time wait on it.
    std::shared_ptr<TokenRenewal> _renewal;
};
