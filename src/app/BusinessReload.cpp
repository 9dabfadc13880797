#include "BusinessReload.h"

#include "AppContext.h"
#include "data/database/DatabaseHelper.h"
#include "providers/CustomerProvider.h"
#include "providers/InventoryProvider.h"
#include "providers/LedgerProvider.h"
#include "providers/NrxProvider.h"
#include "providers/PosProvider.h"
#include "providers/SupplierProvider.h"
#include "services/AuthService.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"

#include <QPointer>
#include <QStringList>
#include <QtDebug>
#include <functional>

namespace {

// Runs one step; a failure is logged and added to `failures`.
void guarded(QStringList& failures, const char* what, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& error) {
        qWarning("%s failed: %s", what, error.what());
        failures << QStringLiteral("%1 failed: %2").arg(QLatin1String(what), QString::fromUtf8(error.what()));
    }
}

} // namespace

QCoro::Task<QString> BusinessReload::run(AppContext& context, Steps steps) {
    // A restore waits on the network; the window, and the context with it, may close meanwhile.
    const QPointer<AppContext> alive(&context);
    QStringList failures;
    if (steps.pullFromCloud) {
        try {
            co_await context.get<SyncService>().pullAllFromCloud();
        } catch (const std::exception& error) {
            qWarning("Cloud restore failed: %s", error.what());
            failures << QStringLiteral("Cloud restore failed: ") + QString::fromUtf8(error.what());
        }
        if (!alive)
            co_return failures.join(QLatin1Char('\n'));
    }
    guarded(failures, "Inventory reload", [&] { context.get<InventoryProvider>().loadInventory(); });
    guarded(failures, "Customer reload", [&] { context.get<CustomerProvider>().loadCustomers(); });
    guarded(failures, "Supplier reload", [&] { context.get<SupplierProvider>().loadSuppliers(); });
    guarded(failures, "NRX reload", [&] { context.get<NrxProvider>().loadRecords(); });
    guarded(failures, "Ledger reload", [&] { context.get<LedgerProvider>().loadLedgerData(); });
    if (steps.clearCart)
        guarded(failures, "Cart reset", [&] { context.get<PosProvider>().clearCart(); });
    try {
        co_await context.get<SyncService>().refreshPendingCount();
    } catch (const std::exception& error) {
        qWarning("Pending count failed: %s", error.what());
        failures << QStringLiteral("Pending count failed: ") + QString::fromUtf8(error.what());
    }
    co_return failures.join(QLatin1Char('\n'));
}

QString BusinessReload::failureNotice(const QString& failures) {
    return QStringLiteral("Some of the shop's data could not be loaded: ") + failures;
}

QCoro::Task<void> BusinessReload::signOut(AppContext& context) {
    const QPointer<AppContext> alive(&context);
    co_await context.get<AuthService>().signOut();
    // The shell is already on its way out (the root switched on the announcement); the reset and the
    // reloads run regardless, so the next person at the counter never sees this user's shop or cart.
    // Only the program closing meanwhile (the context gone) ends them.
    if (!alive)
        co_return;
    try {
        co_await context.get<SettingsService>().resetForUser();
    } catch (const std::exception& error) {
        qWarning("Settings after sign-out failed: %s", error.what());
    }
    if (!alive)
        co_return;
    // No screen of this user is left to tell; the failures are logged.
    co_await run(context, {.pullFromCloud = false, .clearCart = true});
}

QString BusinessReload::unreadableNotice() {
    const QMap<QString, int> counts = DatabaseHelper::unreadableRows();
    if (counts.isEmpty())
        return {};
    int total = 0;
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        total += it.value();
        parts << QStringLiteral("%1 in %2").arg(it.value()).arg(it.key());
    }
    return QStringLiteral("%1 saved %2 could not be read and %3 left out of the lists (%4).")
        .arg(total)
        .arg(total == 1 ? QStringLiteral("record") : QStringLiteral("records"))
        .arg(total == 1 ? QStringLiteral("is") : QStringLiteral("are"))
        .arg(parts.join(QStringLiteral(", ")));
}
