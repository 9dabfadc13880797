// A record's reading of a row form and of a cloud document: either it reads (and what it writes back
// reads again to the same row) or it refuses with a RecordError; nothing else.
#include "FuzzInput.h"
#include "core/Errors.h"
#include "data/models/BatchModel.h"
#include "data/models/CustomerModel.h"
#include "data/models/ExpenseModel.h"
#include "data/models/InvoiceItemModel.h"
#include "data/models/InvoiceModel.h"
#include "data/models/LedgerEntryModel.h"
#include "data/models/MedicineModel.h"
#include "data/models/NrxRecordModel.h"
#include "data/models/PurchaseItemModel.h"
#include "data/models/PurchaseModel.h"
#include "data/models/SupplierModel.h"
#include "data/models/SyncRecordModel.h"

#include <cstdlib>

namespace {

// The row form read, written and read again: the second reading must give the same row.
template <typename Record> void rowForm(const Json& row) {
    try {
        const Json written = Record::fromMap(row).toMap();
        if (Record::fromMap(written).toMap() != written)
            std::abort();
    } catch (const RecordError&) {
    }
}

// A cloud document as the restore reads it.
void document(Json (*rowOf)(const Json&), const Json& value) {
    try {
        (void)rowOf(value);
    } catch (const RecordError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = FuzzInput::object(data, size);
    if (!value)
        return 0;
    rowForm<MedicineModel>(*value);
    rowForm<BatchModel>(*value);
    rowForm<CustomerModel>(*value);
    rowForm<SupplierModel>(*value);
    rowForm<InvoiceModel>(*value);
    rowForm<InvoiceItemModel>(*value);
    rowForm<ExpenseModel>(*value);
    rowForm<NrxRecordModel>(*value);
    rowForm<LedgerEntryModel>(*value);
    rowForm<PurchaseModel>(*value);
    rowForm<PurchaseItemModel>(*value);
    try {
        (void)SyncRecordModel::fromMap(*value);
    } catch (const RecordError&) {
    }
    document(&BatchModel::rowFromDocument, *value);
    document(&InvoiceModel::rowFromDocument, *value);
    document(&InvoiceItemModel::rowFromDocument, *value);
    document(&PurchaseItemModel::rowFromDocument, *value);
    return 0;
}
