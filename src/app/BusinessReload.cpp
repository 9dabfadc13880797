#include "BusinessReload.h"

#include "AppContext.h"
#include "providers/CustomerProvider.h"
#include "providers/InventoryProvider.h"
#include "providers/LedgerProvider.h"
#include "providers/NrxProvider.h"
#include "providers/PosProvider.h"
#include "providers/SupplierProvider.h"
#include "services/SyncService.h"

#include <QPointer>
#include <QtDebug>
#include <functional>

namespace {

void guarded(const char* what, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& error) {
        qWarning("%s failed: %s", what, error.what());
    }
}

} // namespace

QCoro::Task<void> BusinessReload::run(AppContext& context, Steps steps) {
    // A restore waits on the network; the window, and the context with it, may close meanwhile.
    const QPointer<AppContext> alive(&context);
    if (steps.pullFromCloud) {
        try {
            co_await context.get<SyncService>().pullAllFromCloud();
        } catch (const std::exception& error) {
            qWarning("Cloud restore failed: %s", error.what());
        }
        if (!alive)
            co_return;
    }
    guarded("Inventory reload", [&] { context.get<InventoryProvider>().loadInventory(); });
    guarded("Customer reload", [&] { context.get<CustomerProvider>().loadCustomers(); });
    guarded("Supplier reload", [&] { context.get<SupplierProvider>().loadSuppliers(); });
    guarded("NRX reload", [&] { context.get<NrxProvider>().loadRecords(); });
    guarded("Ledger reload", [&] { context.get<LedgerProvider>().loadLedgerData(); });
    if (steps.clearCart)
        guarded("Cart reset", [&] { context.get<PosProvider>().clearCart(); });
    try {
        co_await context.get<SyncService>().refreshPendingCount();
    } catch (const std::exception& error) {
        qWarning("Pending count failed: %s", error.what());
    }
}
