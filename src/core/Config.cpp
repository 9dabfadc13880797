/*
 * Resolves the cloud settings in one go, in the constructor, and shares them as a read-only
 * object. Each setting passes through text(), which prefers the environment to the build default;
 * addresses go on through endpoint(), which tidies them and keeps only what isAcceptableEndpoint()
 * allows. The object is built at the first instance() call, so a later change to the environment
 * shows only after reload().
 */
#include "Config.h"

#include "BuildConfig.h"

#include <QHostAddress>
#include <QtDebug>
#include <memory>

namespace {
std::unique_ptr<Config>& current() {
    static std::unique_ptr<Config> config;
    return config;
}
} // namespace

const Config& Config::instance() {
    if (!current())
        current().reset(new Config());
    return *current();
}

// Destroys the previous object, so a reference kept from an earlier instance() call must not be
// used afterwards; ask instance() again.
void Config::reload() {
    current().reset(new Config());
}

Config::Config()
    : _identityToolkitEndpoint(endpoint("KESTORA_IDENTITY_ENDPOINT", KESTORA_BUILD_IDENTITY_ENDPOINT)),
      _secureTokenEndpoint(endpoint("KESTORA_SECURE_TOKEN_ENDPOINT", KESTORA_BUILD_SECURE_TOKEN_ENDPOINT)),
      _firestoreEndpoint(endpoint("KESTORA_FIRESTORE_ENDPOINT", KESTORA_BUILD_FIRESTORE_ENDPOINT)),
      _openRouterBaseUrl(endpoint("KESTORA_OPENROUTER_BASE_URL", KESTORA_BUILD_OPENROUTER_BASE_URL)),
      _siteUrl(endpoint("KESTORA_SITE_URL", KESTORA_BUILD_SITE_URL)),
      _projectId(text("KESTORA_PROJECT_ID", KESTORA_BUILD_PROJECT_ID)),
      _webApiKey(text("KESTORA_WEB_API_KEY", KESTORA_BUILD_WEB_API_KEY)),
      _defaultUpiId(text("KESTORA_DEFAULT_UPI_ID", KESTORA_BUILD_DEFAULT_UPI_ID)),
      _syncEndpointLabel(text("KESTORA_SYNC_ENDPOINT_LABEL", KESTORA_BUILD_SYNC_ENDPOINT_LABEL)) {}

QString Config::text(const char* variable, const char* buildDefault) {
    // A variable that is set but empty still wins, so it can blank out a build default.
    if (qEnvironmentVariableIsSet(variable))
        return qEnvironmentVariable(variable);
    return QString::fromUtf8(buildDefault);
}

QUrl Config::endpoint(const char* variable, const char* buildDefault) {
    QString value = text(variable, buildDefault).trimmed();
    // Strips repeated slashes too: a path prefix "/v1//" ends as "/v1".
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    const QUrl url(value, QUrl::StrictMode);
    if (isAcceptableEndpoint(url))
        return url;
    // The address is not secret; the reason is what the reader needs.
    qWarning("[Config] Refused %s: an endpoint must be https, or plain http to a loopback host (got \"%s\")",
             variable, qUtf8Printable(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
    return {};
}

bool Config::isAcceptableEndpoint(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    // Only a literal IP address parses here. Any other host name gives a null address and is
    // refused without a name lookup.
    return !address.isNull() && address.isLoopback();
}
