/*
 * Holds the shop's settings in memory and keeps them in step with three stores: the preferences,
 * the credential store for the API key, and the signed-in user's cloud area. init() fills the
 * memory from the local stores and must run before the values mean anything; resetForUser() then
 * replaces the user's part whenever the user changes. Setters change memory first, then the local
 * store, then the cloud where there is a copy, and emit changed() even when saving fails. The
 * preferences also record which user the shop details belong to, and that mark decides whether
 * they may be shown again. Code after an await first checks that the service still exists.
 */
#include "SettingsService.h"

#include "CredentialStore.h"
#include "FirebaseSyncService.h"
#include "core/Clock.h"
#include "core/Config.h"
#include "core/DateTimeText.h"
#include "core/Errors.h"

#include <QCoroTimer>
#include <QPointer>
#include <QSettings>
#include <nlohmann/json.hpp>

#include <iterator>

namespace {

// The order is a contract: shopFields() and the values list in updateShopDetails() are matched to
// these keys by index. Swapping two entries in one place only would, for example, store the phone
// under "shop_email". The same words serve as preference keys and as field names in the cloud
// profile.
const char* const shopKeys[] = {"shop_name",  "shop_address",   "shop_phone",  "shop_email",
                                "shop_gstin", "shop_dl_number", "shop_upi_id", "pharmacist_name"};
constexpr int kShopKeyCount = static_cast<int>(std::size(shopKeys));

// A cloud value as the text a field holds.
QString textForm(const Json& value) {
    // Strings are taken without their JSON quotes; anything else is written as JSON, so the number
    // 58 becomes "58". Callers rule out null first, as it would become the word "null".
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

// Which user the shop details in the preferences belong to.
constexpr const char* profileOwnerKey = "profile_user";

// A document of the user's cloud area, read again after a short wait when the read fails: a sign-in
// is often the moment the connection is still coming up.
QCoro::Task<FirebaseSyncService::DocumentRead> readPersistently(QString collection, QString documentId,
                                                                QString userId) {
    using Outcome = FirebaseSyncService::DocumentRead::Outcome;
    // At most three reads: at once, after half a second, and after two seconds more. Only a failed
    // read is repeated, so any other outcome returns without waiting, and a third failure is
    // handed back as Failed for the caller to deal with.
    constexpr std::chrono::milliseconds waits[] = {std::chrono::milliseconds(500), std::chrono::seconds(2)};
    auto read = co_await FirebaseSyncService::instance().readDocument(collection, documentId, userId);
    for (const auto wait : waits) {
        if (read.outcome != Outcome::Failed)
            break;
        co_await QCoro::sleepFor(wait);
        read = co_await FirebaseSyncService::instance().readDocument(collection, documentId, userId);
    }
    co_return read;
}

// Meant for a status other than NoError; whatever is not an access error is reported as a format
// error.
QString statusText(QSettings::Status status) {
    return status == QSettings::AccessError ? QStringLiteral("the file cannot be accessed")
                                            : QStringLiteral("the file is not in a readable format");
}

} // namespace

// Reads nothing yet. The user id is kept as a function and asked for at each use, so a change of
// user is seen without telling this class.
SettingsService::SettingsService(std::function<QString()> currentUserId, CredentialStore& credentials,
                                 QString preferencesFile, QObject* parent)
    : QObject(parent), _currentUserId(std::move(currentUserId)), _credentials(credentials),
      _preferencesFile(std::move(preferencesFile)) {}

SettingsService::~SettingsService() = default;

// Opened on first use: the user's native store when no file was named, otherwise that file in INI
// format. The reference is good only until init() drops the object.
QSettings& SettingsService::prefs() {
    if (!_prefs) {
        _prefs = _preferencesFile.isEmpty()
                     ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                   QStringLiteral("Kestora"), QStringLiteral("Kestora"))
                     : std::make_unique<QSettings>(_preferencesFile, QSettings::IniFormat);
    }
    return *_prefs;
}

void SettingsService::writePreference(const char* key, const QVariant& value) {
    QSettings& settings = prefs();
    settings.setValue(QLatin1String(key), value);
    // setValue alone only changes the cached copy. Syncing at once makes a write error show up in
    // status() here, where it can still be tied to this key.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw StorageError(QStringLiteral("The preference \"%1\" could not be saved: %2")
                               .arg(QLatin1String(key), statusText(settings.status())));
}

ShopDetails SettingsService::shopDetails() const {
    return ShopDetails{.name = _shopName,
                       .address = _shopAddress,
                       .phone = _shopPhone,
                       .email = _shopEmail,
                       .gstin = _shopGstin,
                       .dlNumber = _shopDlNumber,
                       .upiId = _shopUpiId,
                       .pharmacistName = _pharmacistName,
                       .thermalWidth = _thermalWidth};
}

std::array<QString*, SettingsService::shopFieldCount> SettingsService::shopFields() {
    // Catches a field added to one list and not to the other, but not a difference in order.
    static_assert(shopFieldCount == kShopKeyCount);
    return {&_shopName,  &_shopAddress,  &_shopPhone, &_shopEmail,
            &_shopGstin, &_shopDlNumber, &_shopUpiId, &_pharmacistName};
}

// "guest" counts as signed out: no cloud copy is made, and the shop details are saved without an
// owner.
bool SettingsService::signedIn(const QString& userId) const {
    return !userId.isEmpty() && userId != QLatin1String("guest");
}

QCoro::Task<void> SettingsService::init() {
    // A repeated init() starts with a new QSettings object, free of an error status left by the
    // old one.
    _prefs.reset();
    QSettings& settings = prefs();
    if (settings.status() != QSettings::NoError)
        throw StorageError(QStringLiteral("The preferences cannot be read: ") +
                           statusText(settings.status()));
    const auto text = [&settings](const char* key) { return settings.value(QLatin1String(key)).toString(); };
    _shopName = text("shop_name");
    _shopAddress = text("shop_address");
    _shopPhone = text("shop_phone");
    _shopEmail = text("shop_email");
    _shopGstin = text("shop_gstin");
    _shopDlNumber = text("shop_dl_number");
    _pharmacistName = text("pharmacist_name");
    // Once a value is stored (even ""), the built-in address no longer applies.
    _shopUpiId = settings.contains(QStringLiteral("shop_upi_id")) ? text("shop_upi_id")
                                                                  : Config::instance().defaultUpiId();
    // Details kept for another user (the last one signed out) are not this user's shop.
    const QString owner = text(profileOwnerKey);
    // With details marked "u1" and "u2" now present, the fields go blank in memory only; the
    // preferences keep them for u1. An empty mark means they were saved while nobody was signed
    // in, and those are shown to whoever is here.
    if (!owner.isEmpty() && owner != _currentUserId()) {
        for (QString* field : shopFields())
            field->clear();
    }
    // Only the two roll widths the layouts know.
    _thermalWidth = settings.value(QStringLiteral("thermal_width")).toInt() == 58 ? 58 : 80;
    // As with the UPI address, a stored empty text counts as a choice and keeps the default away.
    _syncEndpointUrl = settings.contains(QStringLiteral("sync_endpoint_url"))
                           ? text("sync_endpoint_url")
                           : Config::instance().syncEndpointLabel();
    _simulateOffline = settings.value(QStringLiteral("simulate_offline"), false).toBool();
    _compositionScheme = settings.value(QStringLiteral("composition_scheme"), false).toBool();
    _backupFolder = text("backup_folder");
    _lastBackupAt = DateTimeText::read(text("last_backup_at"));
    _lastBackupBytes = settings.value(QStringLiteral("last_backup_bytes"), 0).toLongLong();
    _lastBackupPath = text("last_backup_path");
    _lastDailyBackupAt = DateTimeText::read(text("last_daily_backup_at"));
    const QString theme = text("theme_mode");
    // A missing or unknown word gives the light theme.
    _themeMode = theme == QLatin1String("dark")     ? ThemeMode::Dark
                 : theme == QLatin1String("system") ? ThemeMode::System
                                                    : ThemeMode::Light;
    // Each await below may outlast this service (the program closing meanwhile).
    const QPointer<SettingsService> alive(this);
    // All the plain preferences are already in memory before this first wait, so only the API key
    // arrives late. changed() is emitted once, after it.
    const std::optional<QString> key = co_await _credentials.read(QString::fromLatin1(apiKeyCredential));
    if (!alive)
        co_return;
    _openRouterApiKey = key.value_or(QString());
    emit changed();
}

QCoro::Task<void> SettingsService::updateShopDetails(QString name, QString address, QString phone,
                                                     QString email, QString gstin, QString dlNumber,
                                                     QString upiId, std::optional<QString> pharmacistName) {
    // Memory takes the new values before anything is saved, and keeps them if saving fails.
    // Without a pharmacist name the present one stays, which is why the list below uses the field
    // and not the argument.
    _shopName = name;
    _shopAddress = address;
    _shopPhone = phone;
    _shopEmail = email;
    _shopGstin = gstin;
    _shopDlNumber = dlNumber;
    _shopUpiId = upiId;
    if (pharmacistName)
        _pharmacistName = *pharmacistName;
    const QString values[] = {name, address, phone, email, gstin, dlNumber, upiId, _pharmacistName};
    const QString userId = _currentUserId();
    // The id is read once so that the owner mark and the cloud copy concern the same user; a
    // guest's details get an empty mark. When the local write fails, nothing is sent to the cloud.
    if (const auto failure = writeProfile(signedIn(userId) ? userId : QString())) {
        emit changed();
        throw StorageError(*failure);
    }

    if (signedIn(userId)) {
        Json profile = Json::object();
        for (int i = 0; i < kShopKeyCount; ++i)
            profile[shopKeys[i]] = values[i].toStdString();
        profile["thermal_width"] = _thermalWidth;
        profile["updated_at"] = DateTimeText::write(Clock::now()).toStdString();
        // A failed copy is not the user's problem here: the local values stand.
        const QPointer<SettingsService> alive(this);
        co_await FirebaseSyncService::instance().pushDocument(QStringLiteral("profile"), profile,
                                                              QStringLiteral("settings"), userId);
        if (!alive)
            co_return;
    }
    emit changed();
}

QCoro::Task<void> SettingsService::setThermalWidth(int width) {
    // Refused before anything changes, so memory only ever takes a width the layouts can use.
    if (width != 58 && width != 80)
        throw AppError(QStringLiteral("The thermal roll width must be 58 or 80 mm."));
    _thermalWidth = width;
    // The new value stays in force for this run even if it cannot be saved. Listeners are told
    // before the error goes on, so that what they show matches memory. The setters below follow
    // the same pattern.
    try {
        writePreference("thermal_width", width);
    } catch (...) {
        emit changed();
        throw;
    }
    emit changed();
    // This makes the function a coroutine: an error then reaches the caller when the task is
    // awaited, not from the call itself.
    co_return;
}

QCoro::Task<void> SettingsService::setSimulateOffline(bool simulateOffline) {
    _simulateOffline = simulateOffline;
    try {
        writePreference("simulate_offline", simulateOffline);
    } catch (...) {
        emit changed();
        throw;
    }
    emit changed();
    co_return;
}

// An ordinary function, so unlike the setters returning a task it throws straight from the call.
void SettingsService::setBackupFolder(const QString& folder) {
    _backupFolder = folder;
    try {
        writePreference("backup_folder", folder);
    } catch (...) {
        emit changed();
        throw;
    }
    emit changed();
}

void SettingsService::recordBackup(const QDateTime& at, qint64 bytes, const QString& path, bool daily) {
    _lastBackupAt = at;
    _lastBackupBytes = bytes;
    _lastBackupPath = path;
    // A backup made by hand moves the general record but not the daily one, so it does not pass
    // for the day's automatic copy.
    if (daily)
        _lastDailyBackupAt = at;
    try {
        writePreference("last_backup_at", DateTimeText::write(at));
        writePreference("last_backup_bytes", bytes);
        writePreference("last_backup_path", path);
        if (daily)
            writePreference("last_daily_backup_at", DateTimeText::write(at));
    } catch (...) {
        emit changed();
        throw;
    }
    emit changed();
}

// Kept in this machine's preferences only; the cloud profile does not carry it.
QCoro::Task<void> SettingsService::setCompositionScheme(bool composition) {
    _compositionScheme = composition;
    try {
        writePreference("composition_scheme", composition);
    } catch (...) {
        emit changed();
        throw;
    }
    emit changed();
    co_return;
}

QCoro::Task<void> SettingsService::writeApiKey() {
    const QString key = QString::fromLatin1(apiKeyCredential);
    // An empty key removes the entry instead of storing an empty one. After the wait only local
    // values are used, so a caller can still check whether the service exists before touching it.
    const bool stored = _openRouterApiKey.isEmpty() ? co_await _credentials.remove(key)
                                                    : co_await _credentials.write(key, _openRouterApiKey);
    if (!stored)
        throw StorageError(QStringLiteral("The API key could not be stored."));
}

// Hands the failure back as text so that callers can first check for a vanished service and emit
// changed(), and throw afterwards. Errors of other types than KestoraError pass through.
QCoro::Task<std::optional<QString>> SettingsService::apiKeyFailure() {
    std::optional<QString> failure;
    try {
        co_await writeApiKey();
    } catch (const KestoraError& error) {
        failure = error.message();
    }
    co_return failure;
}

QCoro::Task<void> SettingsService::setOpenRouterApiKey(QString key) {
    _openRouterApiKey = key.trimmed();
    const QPointer<SettingsService> alive(this);
    // The catch block only notes the failure: emitting from there could touch a service that went
    // away during the wait.
    bool stored = true;
    try {
        co_await writeApiKey();
    } catch (...) {
        stored = false;
    }
    if (!alive)
        co_return;
    if (!stored) {
        emit changed();
        throw StorageError(QStringLiteral("The API key could not be stored."));
    }
    const QString userId = _currentUserId();
    if (signedIn(userId)) {
        // Only into the signed-in user's own area: a key never goes where others could read it.
        const Json document{{"openrouter_api_key", _openRouterApiKey.toStdString()},
                            {"updated_at", DateTimeText::write(Clock::now()).toStdString()}};
        co_await FirebaseSyncService::instance().pushDocument(QStringLiteral("settings"), document,
                                                              QStringLiteral("api_keys"), userId);
        if (!alive)
            co_return;
    }
    emit changed();
}

// Everything belonging to the last user is cleared before the first wait, so it cannot be seen
// while the new user's settings load. Roll width, theme and backup details belong to the machine
// and stay.
QCoro::Task<void> SettingsService::resetForUser() {
    const auto fields = shopFields();
    for (QString* field : fields)
        field->clear();
    _openRouterApiKey.clear();

    const QString userId = _currentUserId();
    if (!signedIn(userId)) {
        // Signed out: nothing of the last user stays in memory or in the credential store. Their
        // profile stays in the preferences, marked as theirs, for a sign-in whose cloud read fails.
        const QPointer<SettingsService> alive(this);
        const std::optional<QString> failure = co_await apiKeyFailure();
        if (!alive)
            co_return;
        emit changed();
        if (failure)
            throw StorageError(*failure);
        co_return;
    }
    co_await loadUserSettings(userId);
}

QCoro::Task<void> SettingsService::loadUserSettings(QString userId) {
    // After each read: this service may be gone, or another user signed in, whose settings these
    // documents must not become.
    const QPointer<SettingsService> alive(this);
    // Existence is tested first, because asking for the current user already needs a live object.
    const auto stillWanted = [&] { return alive && _currentUserId() == userId; };
    using Outcome = FirebaseSyncService::DocumentRead::Outcome;
    const auto profile =
        co_await readPersistently(QStringLiteral("profile"), QStringLiteral("settings"), userId);
    if (!stillWanted())
        co_return;
    // The reads run one after the other, so when the cloud is out of reach the pauses alone add up
    // to about five seconds.
    const auto keys =
        co_await readPersistently(QStringLiteral("settings"), QStringLiteral("api_keys"), userId);
    if (!stillWanted())
        co_return;

    QStringList problems;
    std::optional<QString> failure;
    // The key in the credential store is this user's when they were the last one here.
    const bool ownKey = keptFor(userId);
    if (profile.outcome == Outcome::Failed) {
        // Never an empty profile for a read that failed: the copy this machine kept for the same
        // user stands in, and the user hears that it is not the cloud's.
        const bool kept = readKeptProfile(userId);
        problems
            << (kept ? QStringLiteral("The shop profile could not be read from the cloud; the copy kept on "
                                      "this machine is shown.")
                     : QStringLiteral("The shop profile could not be read from the cloud and this machine "
                                      "keeps no copy of it."));
    } else {
        // A profile that does not exist is treated as empty, so a new user starts with blank
        // fields, and those blanks replace the last user's details in the preferences.
        takeProfile(profile.outcome == Outcome::Found ? profile.record : Json::object());
        // This marks the preferences as userId's. ownKey had to be worked out earlier, since
        // keptFor(userId) would now be true whoever was here before.
        failure = writeProfile(userId);
    }
    const bool keyKept = keys.outcome == Outcome::Failed && ownKey;
    if (keyKept) {
        const std::optional<QString> kept = co_await _credentials.read(QString::fromLatin1(apiKeyCredential));
        if (!stillWanted())
            co_return;
        _openRouterApiKey = kept.value_or(QString());
    } else if (keys.outcome == Outcome::Found) {
        // One constant names both the credential entry and the cloud field. If the field is absent
        // or null, the key stays empty as resetForUser() left it.
        const auto it = keys.record.find(apiKeyCredential);
        if (it != keys.record.end() && !it->is_null())
            _openRouterApiKey = textForm(*it);
    }
    if (keys.outcome == Outcome::Failed)
        problems << QStringLiteral("The OpenRouter API key could not be read from the cloud.");
    // Unless kept, the credential store gets the key read (none: the last user's goes).
    if (!keyKept && !failure) {
        // Example: u2 signs in after u1 and the key read fails. The stored key is not u2's, so the
        // key in memory is empty and this call removes u1's entry.
        failure = co_await apiKeyFailure();
        if (!alive)
            co_return;
    }
    emit changed();
    // A failed local save takes precedence; cloud problems are reported only when there is none.
    // Either way listeners have already been told of the new values.
    if (failure)
        throw StorageError(*failure);
    if (!problems.isEmpty())
        throw AppError(problems.join(QLatin1Char(' ')) +
                       QStringLiteral(" Check the connection, then sign out and sign in again to retry."));
}

// A missing or null entry blanks its field, so nothing from an earlier profile is mixed in. The
// record's roll width is not read back.
void SettingsService::takeProfile(const Json& record) {
    const auto fields = shopFields();
    for (int i = 0; i < kShopKeyCount; ++i) {
        const auto it = record.find(shopKeys[i]);
        *fields[i] = it != record.end() && !it->is_null() ? textForm(*it) : QString();
    }
}

std::optional<QString> SettingsService::writeProfile(const QString& userId) {
    const auto fields = shopFields();
    try {
        // Stops at the first key that cannot be saved. The owner mark goes last, so it is set only
        // once all the details are stored.
        for (int i = 0; i < kShopKeyCount; ++i)
            writePreference(shopKeys[i], *fields[i]);
        writePreference(profileOwnerKey, userId);
    } catch (const KestoraError& error) {
        return error.message();
    }
    return std::nullopt;
}

// Details without an owner give an empty text here, which never equals a signed-in user's id, so
// they are not taken for that user's copy.
bool SettingsService::keptFor(const QString& userId) {
    return prefs().value(QLatin1String(profileOwnerKey)).toString() == userId;
}

bool SettingsService::readKeptProfile(const QString& userId) {
    // Tested before any field is touched: on false the fields stay as the caller left them.
    if (!keptFor(userId))
        return false;
    QSettings& settings = prefs();
    const auto fields = shopFields();
    for (int i = 0; i < kShopKeyCount; ++i)
        *fields[i] = settings.value(QLatin1String(shopKeys[i])).toString();
    return true;
}
