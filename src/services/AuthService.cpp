/*
 * Signs users in and out against the identity endpoint and keeps the session in the credential
 * store, the local database and memory in step. Sign-in and sign-up share one path: postPassword()
 * sends the request and checks the answer, then finishSignIn() has adopt() switch the database and
 * save the session, and finish() reports the outcome through changed(). init() restores a saved
 * session without a request, and renewIdToken() replaces a rejected token, with one renewal shared
 * by simultaneous callers. Since the service can be destroyed during an await, the coroutines test
 * a QPointer before they touch members again.
 */
#include "AuthService.h"

#include "CredentialStore.h"
#include "FirebaseSyncService.h"
#include "core/Config.h"
#include "data/database/DatabaseHelper.h"

#include <QCoroSignal>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QtDebug>
#include <nlohmann/json.hpp>

namespace {

// The text goes in as an argument to "%s", so a percent sign inside it is not read as a format
// directive.
void logLine(const QString& line) {
    qDebug("%s", qUtf8Printable(CloudHttp::redacted(line)));
}

// Throws on invalid JSON as well as on valid JSON of another kind, such as "[]", so callers need
// one catch for both and can then look up keys freely.
Json parseAnswer(const QByteArray& body) {
    Json answer = Json::parse(body.constData(), body.constData() + body.size());
    if (!answer.is_object())
        throw std::runtime_error("the answer is not a JSON object");
    return answer;
}

// An empty string counts as missing and throws too, so a caller that gets a value back can rely on
// it having content.
QString requiredText(const Json& answer, const char* key) {
    const auto it = answer.find(key);
    if (it == answer.end() || !it->is_string() || it->get<std::string>().empty())
        throw std::runtime_error(std::string("the answer has no \"") + key + "\"");
    return QString::fromStdString(it->get<std::string>());
}

// The text under `key`, or empty when it is missing or not text.
QString optionalText(const Json& answer, const char* key) {
    const auto it = answer.find(key);
    return it != answer.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The answer's error message, or none.
std::optional<QString> errorMessageOf(const Json& answer) {
    // For example, {"error":{"message":"EMAIL_EXISTS"}} gives "EMAIL_EXISTS", while
    // {"error":"EMAIL_EXISTS"} gives none, because the error must itself be an object.
    const auto error = answer.find("error");
    if (error == answer.end() || !error->is_object())
        return std::nullopt;
    const auto message = error->find("message");
    if (message == error->end() || !message->is_string())
        return std::nullopt;
    return QString::fromStdString(message->get<std::string>());
}

} // namespace

// One renewal shared by every caller the document store refused at the same time. The waiters hold
// it too, so they get their answer even when the service closes before the renewal ends.
class TokenRenewal : public QObject {
    Q_OBJECT

Q_SIGNALS:
    // Carries the result of the renewal to the waiting callers: true when a new token is in place.
    void finished(bool renewed);
};

AuthService::AuthService(CredentialStore& credentials, QObject* parent)
    : QObject(parent), _credentials(credentials) {}

AuthService::~AuthService() {
    // Unregisters only itself: if another token source has been set since, that one stays in
    // place.
    if (FirebaseSyncService::instance().tokenSource() == this)
        FirebaseSyncService::instance().setTokenSource(nullptr);
}

QString AuthService::currentUserId() const {
    // Signed out, the id is the fixed text "guest" and not an empty string, so testing for
    // emptiness does not reveal whether anyone is signed in.
    return _currentUser ? _currentUser->uid : QStringLiteral("guest");
}

QString AuthService::currentIdToken() const {
    return _currentUser ? _currentUser->idToken : QString();
}

QString AuthService::parseAuthError(const QString& message) {
    static const std::pair<const char*, const char*> table[] = {
        {"EMAIL_EXISTS", "An account already exists for this email address. Please sign in instead."},
        {"INVALID_LOGIN_CREDENTIALS", "Invalid email or password. Please verify and try again."},
        {"EMAIL_NOT_FOUND", "Invalid email or password. Please verify and try again."},
        {"INVALID_PASSWORD", "Invalid email or password. Please verify and try again."},
        {"WEAK_PASSWORD", "Password must be at least 6 characters long."},
        {"TOO_MANY_ATTEMPTS_TRY_LATER",
         "Access temporarily blocked due to multiple attempts. Please try again later."},
    };
    // Matches by substring because the endpoint can append an explanation to the code:
    // "WEAK_PASSWORD : Password should be..." still finds its row. The first matching row wins,
    // and a message without a known code is returned unchanged.
    for (const auto& [code, text] : table) {
        if (message.contains(QLatin1String(code)))
            return QString::fromUtf8(text);
    }
    return message;
}

// Takes its arguments by value because a coroutine can outlive the caller's variables. A missing
// endpoint becomes a reply with status 0 and an error text, so callers handle it like a request
// that failed.
QCoro::Task<CloudReply> AuthService::postIdentity(QString path, Json body) {
    const Config& config = Config::instance();
    if (config.identityToolkitEndpoint().isEmpty())
        co_return CloudReply{.status = 0, .body = {}, .error = QStringLiteral("no usable identity endpoint")};
    const QByteArray address = config.identityToolkitEndpoint().toEncoded() + "/v1/" + path.toLatin1() +
                               "?key=" + QUrl::toPercentEncoding(config.webApiKey());
    QNetworkRequest request(QUrl::fromEncoded(address, QUrl::StrictMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    co_return co_await CloudHttp::send("POST", request, QByteArray::fromStdString(body.dump()));
}

// Ends the loading state that postPassword() began; passing none clears the error. Both fields are
// set before the signal so that listeners read the final state.
void AuthService::finish(std::optional<QString> errorMessage) {
    _errorMessage = std::move(errorMessage);
    _isLoading = false;
    emit changed();
}

// Returns none on success, otherwise the error text. The new user is set before the database
// switches, so code that asks for the current user during the switch already gets the new one; a
// failed switch puts the previous user back, and nothing has been saved by then.
QCoro::Task<std::optional<QString>> AuthService::adopt(AuthUser user, QString refreshToken) {
    std::optional<AuthUser> previous = _currentUser;
    _currentUser = user;
    try {
        DatabaseHelper::instance().switchUser(user.uid);
    } catch (const std::exception& error) {
        // The store still belongs to the user before: so does the service.
        _currentUser = std::move(previous);
        co_return QString::fromUtf8(error.what());
    }
    _needsSignIn = false;
    const QPointer<AuthService> alive(this);
    co_await _credentials.write(QString::fromLatin1(savedSignInKey),
                                QString::fromStdString(user.toMap().dump()));
    if (!alive)
        co_return QStringLiteral("the sign-in service closed");
    // Without a new refresh token the kept one must go: it may belong to the user before, and
    // renew() would otherwise pair it with this user.
    if (refreshToken.isEmpty())
        co_await _credentials.remove(QString::fromLatin1(refreshTokenKey));
    else
        co_await _credentials.write(QString::fromLatin1(refreshTokenKey), refreshToken);
    co_return std::nullopt;
}

// Gives the parsed answer, or none after a failure that finish() has already reported. On success
// the loading state stays on, because the sign-in is not over until finishSignIn() runs; a caller
// that gets an answer must carry on to that point.
QCoro::Task<std::optional<Json>> AuthService::postPassword(QString path, QString email, QString password,
                                                           QString networkError, QString refused) {
    _isLoading = true;
    _errorMessage.reset();
    emit changed();

    // Built before the await: GCC 12 cannot keep a braced JSON literal alive across co_await.
    Json request = Json::object();
    request["email"] = email.toStdString();
    request["password"] = password.trimmed().toStdString();
    request["returnSecureToken"] = true;
    // An answer can arrive after this service is gone (the window closed meanwhile).
    const QPointer<AuthService> alive(this);
    const CloudReply reply = co_await postIdentity(path, request);
    if (!alive)
        co_return std::nullopt;
    if (!reply.answered()) {
        finish(networkError + reply.error);
        co_return std::nullopt;
    }
    Json answer;
    try {
        answer = parseAnswer(reply.body);
        // Checking both fields inside this try lets signIn() and signUp() read them again later
        // without a catch of their own.
        if (reply.status == 200) {
            requiredText(answer, "localId");
            requiredText(answer, "idToken");
        }
    } catch (const std::exception& error) {
        finish(networkError + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
    if (reply.status != 200) {
        // A refusal with the message "EMAIL_NOT_FOUND" shows the invalid email or password text.
        // If the answer has no message, the caller's fallback, such as "Sign-in failed", matches
        // no code and comes through as it is.
        finish(parseAuthError(errorMessageOf(answer).value_or(refused)));
        co_return std::nullopt;
    }
    co_return answer;
}

QCoro::Task<bool> AuthService::finishSignIn(AuthUser user, QString refreshToken, QString networkError) {
    const QPointer<AuthService> alive(this);
    const auto failure = co_await adopt(user, refreshToken);
    if (!alive)
        co_return false;
    if (failure) {
        finish(networkError + *failure);
        co_return false;
    }
    finish(std::nullopt);
    co_return true;
}

QCoro::Task<bool> AuthService::signIn(QString email, QString password) {
    const QString trimmedEmail = email.trimmed();
    const QString networkError = QStringLiteral("Network error during sign in: ");
    const QPointer<AuthService> alive(this);
    const std::optional<Json> answer =
        co_await postPassword(QStringLiteral("accounts:signInWithPassword"), trimmedEmail, password,
                              networkError, QStringLiteral("Sign-in failed"));
    if (!alive || !answer)
        co_return false;
    QString displayName = optionalText(*answer, "displayName");
    // The password answer may lack a name, so a second request asks for it. That lookup gives an
    // empty text on failure and does not stop the sign-in; "Pharmacist" then stands in for the
    // name.
    if (displayName.isEmpty()) {
        displayName = co_await lookupDisplayName(requiredText(*answer, "idToken"));
        if (!alive)
            co_return false;
    }
    const AuthUser user{.uid = requiredText(*answer, "localId"),
                        .email = trimmedEmail,
                        .displayName = displayName.isEmpty() ? QStringLiteral("Pharmacist") : displayName,
                        .idToken = requiredText(*answer, "idToken")};
    co_return co_await finishSignIn(user, optionalText(*answer, "refreshToken"), networkError);
}

QCoro::Task<QString> AuthService::lookupDisplayName(QString idToken) {
    Json request = Json::object();
    request["idToken"] = idToken.toStdString();
    const CloudReply reply = co_await postIdentity(QStringLiteral("accounts:lookup"), request);
    if (reply.status != 200) {
        logLine(QStringLiteral("[AuthService] Reading the account's display name failed: %1")
                    .arg(reply.answered() ? QString::number(reply.status) : reply.error));
        co_return QString();
    }
    try {
        const Json answer = parseAnswer(reply.body);
        const auto users = answer.find("users");
        // The name is taken from the first listed user only. A missing, empty or oddly shaped list
        // falls through to the empty text below.
        if (users != answer.end() && users->is_array() && !users->empty() && users->front().is_object())
            co_return optionalText(users->front(), "displayName");
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[AuthService] The account lookup answer was unreadable: %1")
                    .arg(QString::fromUtf8(error.what())));
    }
    co_return QString();
}

QCoro::Task<bool> AuthService::signUp(QString email, QString password, QString displayName) {
    const QString trimmedEmail = email.trimmed();
    const QString networkError = QStringLiteral("Network connection error: ");
    const QPointer<AuthService> alive(this);
    const std::optional<Json> answer =
        co_await postPassword(QStringLiteral("accounts:signUp"), trimmedEmail, password, networkError,
                              QStringLiteral("Signup failed"));
    if (!alive || !answer)
        co_return false;
    const QString uid = requiredText(*answer, "localId");
    const QString idToken = requiredText(*answer, "idToken");

    // The display name is a nicety: its failure does not undo the account.
    Json update = Json::object();
    update["idToken"] = idToken.toStdString();
    update["displayName"] = displayName.toStdString();
    update["returnSecureToken"] = false;
    // This has to follow the account's creation, because the update is authorised by the ID token
    // that the sign-up answer brought.
    const CloudReply named = co_await postIdentity(QStringLiteral("accounts:update"), update);
    if (!alive)
        co_return false;
    if (named.status != 200)
        logLine(QStringLiteral("[AuthService] Setting the display name failed: %1")
                    .arg(named.answered() ? QString::number(named.status) : named.error));

    const AuthUser user{.uid = uid, .email = trimmedEmail, .displayName = displayName, .idToken = idToken};
    co_return co_await finishSignIn(user, optionalText(*answer, "refreshToken"), networkError);
}

// Restores the saved user as it was written, without asking the server whether its token still
// holds; a token refused later goes through renewIdToken(). With nothing saved it returns without
// emitting changed().
QCoro::Task<void> AuthService::init() {
    const QPointer<AuthService> alive(this);
    const std::optional<QString> saved = co_await _credentials.read(QString::fromLatin1(savedSignInKey));
    if (!alive || !saved)
        co_return;
    try {
        const std::string text = saved->toStdString();
        // If parsing or reading the fields throws, the assignment never happens and the current
        // user stays as it was.
        _currentUser = AuthUser::fromMap(Json::parse(text));
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[AuthService] The saved sign-in cannot be read (%1); starting signed out.")
                    .arg(QString::fromUtf8(error.what())));
        co_return;
    }
    try {
        DatabaseHelper::instance().switchUser(_currentUser->uid);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[AuthService] Opening the store of the saved user failed: %1")
                    .arg(QString::fromUtf8(error.what())));
        co_return;
    }
    emit changed();
}

QCoro::Task<void> AuthService::signOut() {
    // Cleared before the first await, so a renewal still waiting for its reply finds no user when
    // it resumes and drops the result.
    _currentUser.reset();
    _needsSignIn = false;
    const QPointer<AuthService> alive(this);
    co_await _credentials.remove(QString::fromLatin1(savedSignInKey));
    if (!alive)
        co_return;
    co_await _credentials.remove(QString::fromLatin1(refreshTokenKey));
    if (!alive)
        co_return;
    try {
        DatabaseHelper::instance().switchUser(std::nullopt);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[AuthService] Opening the signed-out store failed: %1")
                    .arg(QString::fromUtf8(error.what())));
    }
    // Emitted even when the signed-out store failed to open, since the user is gone from memory
    // either way.
    emit changed();
}

void AuthService::requireSignIn(const QString& reason) {
    logLine(QStringLiteral("[AuthService] The session cannot be renewed (%1); the user must sign in again.")
                .arg(reason));
    // The flag makes repeated failures emit changed() only once, until a sign-in or sign-out
    // clears it. The current user is kept meanwhile.
    if (_needsSignIn)
        return;
    _needsSignIn = true;
    emit changed();
}

// Takes the token that was refused, so that late callers can be told apart. If two requests fail
// with token A and the first has already brought in B, the second finds B differing from A and
// gets true at once, without another request.
QCoro::Task<bool> AuthService::renewIdToken(QString rejectedToken) {
    if (!_currentUser)
        co_return false;
    if (_currentUser->idToken != rejectedToken)
        co_return !_currentUser->idToken.isEmpty(); // already renewed by an earlier request
    if (_renewal) {
        // This copy keeps the signal's sender alive: the caller that runs the renewal drops the
        // member before it emits finished().
        const std::shared_ptr<TokenRenewal> renewal = _renewal;
        const bool renewed = co_await qCoro(renewal.get(), &TokenRenewal::finished);
        co_return renewed;
    }
    const auto renewal = std::make_shared<TokenRenewal>();
    _renewal = renewal;
    const QPointer<AuthService> alive(this);
    bool renewed = co_await renew();
    // The member is cleared before the signal, so a waiter that resumes and asks again starts a
    // new renewal and does not wait on a finished one. The local pointer still holds the object
    // for the emit if the service is gone, and the waiters then get false.
    if (alive)
        _renewal.reset();
    else
        renewed = false;
    emit renewal->finished(renewed);
    co_return renewed;
}

QCoro::Task<bool> AuthService::renew() {
    // Needs a signed-in user, which renewIdToken() has checked. The id is copied so that, after an
    // await, it can be compared with whoever is signed in by then.
    const QString uid = _currentUser->uid;
    const QPointer<AuthService> alive(this);
    const std::optional<QString> refreshToken =
        co_await _credentials.read(QString::fromLatin1(refreshTokenKey));
    if (!alive || !_currentUser || _currentUser->uid != uid)
        co_return false;
    if (!refreshToken || refreshToken->isEmpty()) {
        requireSignIn(QStringLiteral("no refresh token is kept"));
        co_return false;
    }
    const Config& config = Config::instance();
    if (config.secureTokenEndpoint().isEmpty()) {
        logLine(QStringLiteral("[AuthService] Token renewal failed: no usable secure-token endpoint"));
        co_return false;
    }
    const QByteArray address = config.secureTokenEndpoint().toEncoded() +
                               "/v1/token?key=" + QUrl::toPercentEncoding(config.webApiKey());
    QNetworkRequest request(QUrl::fromEncoded(address, QUrl::StrictMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Percent-encoding is needed in a form body: a raw "&" in the token would end the field and a
    // "+" would be read as a space.
    const QByteArray body =
        "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(*refreshToken);
    const CloudReply reply = co_await CloudHttp::send("POST", request, body);

    if (!alive || !_currentUser || _currentUser->uid != uid)
        co_return false; // the user changed meanwhile: this answer is no longer theirs
    if (!reply.answered()) {
        logLine(QStringLiteral("[AuthService] Token renewal failed: %1").arg(reply.error));
        co_return false;
    }
    Json answer;
    try {
        answer = parseAnswer(reply.body);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[AuthService] Token renewal failed: %1 (status %2)")
                    .arg(QString::fromUtf8(error.what()), QString::number(reply.status)));
        co_return false;
    }
    // Only status 400 with a JSON object as its body asks the user to sign in again. Failed
    // connections, unreadable bodies and other statuses just return false, so a later call can try
    // again with the same refresh token.
    if (reply.status == 400) {
        requireSignIn(errorMessageOf(answer).value_or(QStringLiteral("refused")));
        co_return false;
    }
    if (reply.status != 200) {
        logLine(QStringLiteral("[AuthService] Token renewal failed: status %1").arg(reply.status));
        co_return false;
    }
    QString idToken;
    QString nextRefreshToken;
    try {
        idToken = requiredText(answer, "id_token");
        nextRefreshToken = requiredText(answer, "refresh_token");
        // The owner is compared only when the answer names one as text. A mismatch throws into the
        // same catch as a missing field, before anything is stored.
        if (const auto owner = answer.find("user_id");
            owner != answer.end() && owner->is_string() &&
            QString::fromStdString(owner->get<std::string>()) != uid)
            throw std::runtime_error("the renewed token belongs to another user");
    } catch (const std::exception& error) {
        logLine(
            QStringLiteral("[AuthService] Token renewal failed: %1").arg(QString::fromUtf8(error.what())));
        co_return false;
    }
    // Set in memory before the saves, so requests made while they run already use the new token.
    // The refresh token from the answer is saved as well, because it may replace the one just
    // used.
    _currentUser->idToken = idToken;
    co_await _credentials.write(QString::fromLatin1(savedSignInKey),
                                QString::fromStdString(_currentUser->toMap().dump()));
    if (!alive)
        co_return false;
    co_await _credentials.write(QString::fromLatin1(refreshTokenKey), nextRefreshToken);
    if (!alive)
        co_return false;
    logLine(QStringLiteral("[AuthService] ID token renewed."));
    co_return true;
}

#include "AuthService.moc"
