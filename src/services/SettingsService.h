#pragma once

#include "ShopDetails.h"
#include "core/Json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class CredentialStore;
class QSettings;

// The shop's own details, the printing and synchronisation preferences, the colour theme and the
// invoice-photo reader's API key. Plain values live in the machine's preference store (QSettings);
// the API key lives in the credential store under "openrouter_api_key", never in the preference file.
// The shop details and the key are also copied to the signed-in user's cloud area, and brought back
// by resetForUser when the user changes. Announces every change.
class SettingsService : public QObject {
    Q_OBJECT

public:
    enum class ThemeMode { Light, Dark, System };

    static constexpr const char* apiKeyCredential = "openrouter_api_key";

    // `preferencesFile` empty: the user's native preference store; otherwise an INI file (tests and
    // trial runs that simulate more than one machine).
    SettingsService(std::function<QString()> currentUserId, CredentialStore& credentials,
                    QString preferencesFile = {}, QObject* parent = nullptr);
    ~SettingsService() override;

    // Reads every preference (and the API key), applying the defaults. Throws StorageError when the
    // preference store cannot be read; the fields read so far keep their values.
    QCoro::Task<void> init();
    // Stores the texts as given (callers trim them) and copies them to the cloud profile. The
    // pharmacist's name (signed on the register of scheduled-drug sales) stays as it is when not given.
    QCoro::Task<void> updateShopDetails(QString name, QString address, QString phone, QString email,
                                        QString gstin, QString dlNumber, QString upiId,
                                        std::optional<QString> pharmacistName = std::nullopt);
    // 58 or 80 (AppError otherwise).
    QCoro::Task<void> setThermalWidth(int width);
    QCoro::Task<void> setSimulateOffline(bool simulateOffline);
    // A shop under the composition scheme issues bills of supply and charges no GST.
    QCoro::Task<void> setCompositionScheme(bool composition);
    // Trims the key, stores it and copies it to the cloud.
    QCoro::Task<void> setOpenRouterApiKey(QString key);
    // Where the daily backup goes ("" until the pharmacist chooses a folder: no daily backup).
    void setBackupFolder(const QString& folder);
    // The backup just written (any kind), and whether it was the daily one.
    void recordBackup(const QDateTime& at, qint64 bytes, const QString& path, bool daily);
    // The shop details and API key of the user now signed in (blanks when nobody is). A cloud read
    // that still fails after a retry leaves the copy this machine kept for the same user, and throws
    // AppError saying so once everything else is done.
    QCoro::Task<void> resetForUser();

    QString shopName() const { return _shopName; }
    QString shopAddress() const { return _shopAddress; }
    QString shopPhone() const { return _shopPhone; }
    QString shopEmail() const { return _shopEmail; }
    QString shopGstin() const { return _shopGstin; }
    QString shopDlNumber() const { return _shopDlNumber; }
    QString shopUpiId() const { return _shopUpiId; }
    QString pharmacistName() const { return _pharmacistName; }
    // The shop's details as the printed documents show them, as they are now.
    ShopDetails shopDetails() const;
    int thermalWidth() const { return _thermalWidth; }
    QString syncEndpointUrl() const { return _syncEndpointUrl; }
    bool simulateOffline() const { return _simulateOffline; }
    bool compositionScheme() const { return _compositionScheme; }
    ThemeMode themeMode() const { return _themeMode; }
    QString openRouterApiKey() const { return _openRouterApiKey; }
    QString backupFolder() const { return _backupFolder; }
    std::optional<QDateTime> lastBackupAt() const { return _lastBackupAt; }
    qint64 lastBackupBytes() const { return _lastBackupBytes; }
    QString lastBackupPath() const { return _lastBackupPath; }
    std::optional<QDateTime> lastDailyBackupAt() const { return _lastDailyBackupAt; }

Q_SIGNALS:
    void changed();

private:
    QSettings& prefs();
    // Writes one key and waits until it is on disk; StorageError when that failed.
    void writePreference(const char* key, const QVariant& value);
    QCoro::Task<void> writeApiKey();
    // writeApiKey, its failure's text in place of the exception (none when the key was stored).
    QCoro::Task<std::optional<QString>> apiKeyFailure();
    QCoro::Task<void> loadUserSettings(QString userId);
    // The shop details, in the order of their preference keys.
    static constexpr int shopFieldCount = 8;
    std::array<QString*, shopFieldCount> shopFields();
    // The shop details of a cloud profile record (absent or null fields blank).
    void takeProfile(const Json& record);
    // Stores the shop details in the preferences as `userId`'s; the failure's text when that failed.
    std::optional<QString> writeProfile(const QString& userId);
    // The preferences hold `userId`'s shop details (the last user who was signed in here).
    bool keptFor(const QString& userId);
    // The shop details kept in the preferences, when they are `userId`'s. False (nothing read) otherwise.
    bool readKeptProfile(const QString& userId);
    bool signedIn(const QString& userId) const;

    std::function<QString()> _currentUserId;
    CredentialStore& _credentials;
    QString _preferencesFile;
    std::unique_ptr<QSettings> _prefs;

    QString _shopName;
    QString _shopAddress;
    QString _shopPhone;
    QString _shopEmail;
    QString _shopGstin;
    QString _shopDlNumber;
    QString _shopUpiId;
    QString _pharmacistName;
    int _thermalWidth = 80;
    QString _syncEndpointUrl = QStringLiteral("Firebase Firestore Cloud");
    bool _simulateOffline = false;
    bool _compositionScheme = false;
    ThemeMode _themeMode = ThemeMode::Light;
    QString _openRouterApiKey;
    QString _backupFolder;
    std::optional<QDateTime> _lastBackupAt;
    qint64 _lastBackupBytes = 0;
    QString _lastBackupPath;
    std::optional<QDateTime> _lastDailyBackupAt;
};
