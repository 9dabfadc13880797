#pragma once

#include <QObject>
#include <memory>

class AuthService;
class SettingsService;
class SyncService;
class PosProvider;
class InventoryProvider;
class CustomerProvider;
class SupplierProvider;
class PurchaseProvider;
class LedgerProvider;
class NrxProvider;
class BackupService;

// The long-lived objects every screen reaches by type: the three services, made before the user
// interface and handed in ready, and the seven business state objects, made on first use and kept
// until the program ends. Owned by the application root; screens keep a reference to it.
//
//     auto& pos = ctx.get<PosProvider>();
class AppContext : public QObject {
    Q_OBJECT

public:
    AppContext(AuthService& auth, SettingsService& settings, SyncService& sync, QObject* parent = nullptr);
    ~AppContext() override;

    // Defined for the types declared below only (a link error names any other).
    template <class T> T& get();

private:
    AuthService& _auth;
    SettingsService& _settings;
    SyncService& _sync;
    std::unique_ptr<PosProvider> _pos;
    std::unique_ptr<InventoryProvider> _inventory;
    std::unique_ptr<CustomerProvider> _customers;
    std::unique_ptr<SupplierProvider> _suppliers;
    std::unique_ptr<PurchaseProvider> _purchases;
    std::unique_ptr<LedgerProvider> _ledger;
    std::unique_ptr<NrxProvider> _nrx;
    std::unique_ptr<BackupService> _backups;
};

template <> AuthService& AppContext::get<AuthService>();
template <> SettingsService& AppContext::get<SettingsService>();
template <> SyncService& AppContext::get<SyncService>();
template <> PosProvider& AppContext::get<PosProvider>();
template <> InventoryProvider& AppContext::get<InventoryProvider>();
template <> CustomerProvider& AppContext::get<CustomerProvider>();
template <> SupplierProvider& AppContext::get<SupplierProvider>();
template <> PurchaseProvider& AppContext::get<PurchaseProvider>();
template <> LedgerProvider& AppContext::get<LedgerProvider>();
template <> NrxProvider& AppContext::get<NrxProvider>();
template <> BackupService& AppContext::get<BackupService>();
