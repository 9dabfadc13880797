/*
 * Resolves a type to its one shared object through specializations of get. The three services are
 * references held for the caller, so they must outlive the context; the rest sit in owned slots
 * filled on first request. PosProvider and BackupService also depend on the settings, so their
 * creation is written out.
 */
#include "AppContext.h"

#include "core/Gst.h"
#include "providers/CustomerProvider.h"
#include "providers/InventoryProvider.h"
#include "providers/LedgerProvider.h"
#include "providers/NrxProvider.h"
#include "providers/PosProvider.h"
#include "providers/PurchaseProvider.h"
#include "providers/SupplierProvider.h"
#include "services/BackupService.h"
#include "services/SettingsService.h"

AppContext::AppContext(AuthService& auth, SettingsService& settings, SyncService& sync, QObject* parent)
    : QObject(parent), _auth(auth), _settings(settings), _sync(sync) {}

// Defined here because the unique_ptr members need the complete provider types, which the header
// only forward-declares.
AppContext::~AppContext() = default;

namespace {
// The business state objects take the process-wide store and load nothing until a screen asks.
template <class T> T& made(std::unique_ptr<T>& slot) {
    // If the constructor throws, the slot stays empty and the next request tries again.
    if (!slot)
        slot = std::make_unique<T>();
    return *slot;
}
} // namespace

template <> AuthService& AppContext::get<AuthService>() {
    return _auth;
}
template <> SettingsService& AppContext::get<SettingsService>() {
    return _settings;
}
template <> SyncService& AppContext::get<SyncService>() {
    return _sync;
}
template <> PosProvider& AppContext::get<PosProvider>() {
    // This outer check keeps the connection below to one; connecting on each get would run follow
    // repeatedly per change.
    if (!_pos) {
        made(_pos);
        // The counter bills as the settings say: the shop's state and the composition scheme.
        const auto follow = [this] {
            _pos->setTaxTerms(PosProvider::TaxTerms{.shopStateCode = Gst::stateCodeOf(_settings.shopGstin()),
                                                    .composition = _settings.compositionScheme()});
        };
        // The signal reports later changes only, so the current settings are applied once by hand.
        follow();
        // With the provider as context object, Qt drops the connection when it is destroyed, so
        // follow never runs on a dead _pos.
        connect(&_settings, &SettingsService::changed, _pos.get(), follow);
    }
    return *_pos;
}
template <> InventoryProvider& AppContext::get<InventoryProvider>() {
    return made(_inventory);
}
template <> CustomerProvider& AppContext::get<CustomerProvider>() {
    return made(_customers);
}
template <> SupplierProvider& AppContext::get<SupplierProvider>() {
    return made(_suppliers);
}
template <> PurchaseProvider& AppContext::get<PurchaseProvider>() {
    return made(_purchases);
}
template <> LedgerProvider& AppContext::get<LedgerProvider>() {
    return made(_ledger);
}
template <> NrxProvider& AppContext::get<NrxProvider>() {
    return made(_nrx);
}
template <> BackupService& AppContext::get<BackupService>() {
    // made() builds without arguments, and this service needs the settings.
    if (!_backups)
        _backups = std::make_unique<BackupService>(_settings);
    return *_backups;
}
