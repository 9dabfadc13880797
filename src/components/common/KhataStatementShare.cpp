/*
 * Builds a customer's khata statement as a PDF and offers to save it: the ledger is read first,
 * then the shop details, then the document is built and handed to the save step.
 */
#include "KhataStatementShare.h"

#include "BottomNotice.h"
#include "DocumentOutput.h"
#include "DocumentShop.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "providers/CustomerProvider.h"
#include "services/documents/KhataStatementDocument.h"

namespace KhataStatementShare {

bool share(QWidget* anchor, CustomerProvider& customers, const SettingsService& settings,
           const CustomerModel& customer) {
    try {
        // One time is taken for both the document name and the contents, so the two cannot
        // disagree.
        const QDateTime now = Clock::now();
        const QList<LedgerEntryModel> entries = customers.getCustomerLedger(customer.id);
        const ShopDetails shop = documentShop(settings);
        const QString name = KhataStatementDocument::documentName(customer, now);
        const QByteArray pdf = KhataStatementDocument(customer, entries, now, shop).build(name);
        DocumentOutput output(anchor);
        // A false from save ends the call before the success notice.
        if (!output.save(pdf, name))
            return false;
        BottomNotice::showSuccess(anchor, QStringLiteral("Statement saved"));
        return true;
    } catch (const KestoraError& error) {
        BottomNotice::showError(anchor, QStringLiteral("Statement error: ") + error.message());
        return false;
    }
}

} // namespace KhataStatementShare
