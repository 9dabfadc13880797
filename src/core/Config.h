#pragma once

#include <QString>
#include <QUrl>

// Build configuration of the cloud side: endpoints, project id, web API key and a few addresses.
// Each value has a build default (a CMake cache variable) and can be replaced by the environment
// variable of the same name (KESTORA_FIRESTORE_ENDPOINT, …), which is how tests reach local peers.
// Endpoints must be https, or plain http to a loopback host; any other address is refused (empty
// URL, one log line), so nothing is ever sent in the clear to another machine.
class Config {
public:
    // The configuration read from the build defaults and the environment at first use.
    static const Config& instance();
    // Reads the environment again (tests point the endpoints at peers started on free ports).
    static void reload();

    // Scheme, host, port and an optional path prefix, without a trailing "/". Empty when refused.
    QUrl identityToolkitEndpoint() const { return _identityToolkitEndpoint; }
    QUrl secureTokenEndpoint() const { return _secureTokenEndpoint; }
    QUrl firestoreEndpoint() const { return _firestoreEndpoint; }
    QUrl openRouterBaseUrl() const { return _openRouterBaseUrl; }
    QUrl siteUrl() const { return _siteUrl; }
    QString projectId() const { return _projectId; }
    // A build configuration value sent with every cloud request; never written to a log.
    QString webApiKey() const { return _webApiKey; }
    QString defaultUpiId() const { return _defaultUpiId; }
    QString syncEndpointLabel() const { return _syncEndpointLabel; }

    // https anywhere, http only to localhost or a loopback address.
    static bool isAcceptableEndpoint(const QUrl& url);

private:
    Config();
    static QUrl endpoint(const char* variable, const char* buildDefault);
    static QString text(const char* variable, const char* buildDefault);

    QUrl _identityToolkitEndpoint;
    QUrl _secureTokenEndpoint;
    QUrl _firestoreEndpoint;
    QUrl _openRouterBaseUrl;
    QUrl _siteUrl;
    QString _projectId;
    QString _webApiKey;
    QString _defaultUpiId;
    QString _syncEndpointLabel;
};
