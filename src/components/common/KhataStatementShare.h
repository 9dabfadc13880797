#pragma once

#include "data/models/CustomerModel.h"

class CustomerProvider;
class SettingsService;
class QWidget;

// "Share Statement": a customer's one-page khata statement (dues and the newest khata entries),
// offered to be saved as a PDF, for a reminder handed over or sent on.
namespace KhataStatementShare {

// Reads that customer's ledger only, builds the statement and offers the save dialog. The outcome
// is shown in a notice in `anchor`'s window; true when the file was written.
bool share(QWidget* anchor, CustomerProvider& customers, const SettingsService& settings,
           const CustomerModel& customer);

} // namespace KhataStatementShare
