// The printed documents: building the A4 tax invoice of a 10-line bill and its thermal receipt, which
// the counter waits for after every sale, and the Form 35 inspection register of 1,000 rows.

#include "support/TargetReporter.h"

#include "services/PdfService.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <exception>

namespace {

constexpr int kRepetitions = 5;

// Each field is a fixed value, so every run lays out the same shop details and its figures can be
// compared with the last.
ShopDetails shop() {
    ShopDetails details;
    details.name = QStringLiteral("Sri Sai Medicals & General Stores");
    details.address = QStringLiteral("12, MG Road, Near Bus Stand, Bengaluru 560001");
    details.phone = QStringLiteral("9876543210");
    details.email = QStringLiteral("care@srisai.example");
    details.gstin = QStringLiteral("29ABCDE1234F1Z5");
    details.dlNumber = QStringLiteral("KA-BLR-20B-12345");
    details.thermalWidth = 80;
    return details;
}

// Each line adds 70 to the subtotal and 8.4 to the tax. From zero, ten lines give 700 + 84 - 10 -
// 0.25 = 773.75, which is also the amount paid, so nothing is left owing.
InvoiceModel bill(int lines) {
    InvoiceModel invoice;
    invoice.invoiceNumber = QStringLiteral("INV-2025-0042");
    invoice.customerName = QStringLiteral("Ramesh Kumar");
    invoice.customerPhone = QStringLiteral("9000000001");
    invoice.doctorName = QStringLiteral("Dr. Anita Rao");
    invoice.doctorRegNo = QStringLiteral("KMC-55555");
    invoice.isNrxSale = true;
    for (int i = 0; i < lines; ++i) {
        InvoiceItemModel item;
        item.medicineName = QStringLiteral("Paracetamol 500mg Tablet %1").arg(i + 1);
        item.batchNumber = QStringLiteral("B%1").arg(10000 + i);
        item.expiryDate = QStringLiteral("03/26");
        item.quantity = 2;
        item.unitPrice = 35;
        // Two units at 35 make 70, plus 8.4 tax. The same 70 and 8.4 are added to the bill's sums
        // below, so a new price or quantity has to be carried into all of them.
        item.totalAmount = 78.4;
        invoice.subtotal += 70;
        invoice.taxAmount += 8.4;
        invoice.items.append(item);
    }
    invoice.discountAmount = 10;
    invoice.roundOff = -0.25;
    invoice.totalAmount = invoice.subtotal + invoice.taxAmount - invoice.discountAmount + invoice.roundOff;
    invoice.paidAmount = invoice.totalAmount;
    return invoice;
}

// Medicine follows i % 2 and schedule follows i % 3, so the mix repeats every six rows: row 0 is
// Tramadol under NRX, row 3 Alprazolam under NRX, and the other four are Schedule H1.
QList<NrxRecordModel> registerRows(int count) {
    QList<NrxRecordModel> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        NrxRecordModel row;
        // Pads to at least four digits: row 0 gives INV-2025-0001 and row 999 gives INV-2025-1000.
        row.invoiceNumber = QStringLiteral("INV-2025-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        row.medicineName =
            i % 2 ? QStringLiteral("Alprazolam 0.5mg") : QStringLiteral("Tramadol 50mg Capsule");
        row.scheduleType = i % 3 ? QStringLiteral("Schedule H1") : QStringLiteral("Narcotic / NRX");
        row.batchNumber = QStringLiteral("AL%1").arg(i);
        row.quantity = 10;
        row.patientName = QStringLiteral("Patient %1").arg(i);
        // Ages run from 20 to 79 and start again at row 60.
        row.patientAge = 20 + i % 60;
        row.patientAddress = QStringLiteral("%1, 4th Cross, Jayanagar, Bengaluru").arg(i);
        row.doctorName = QStringLiteral("Dr. Anita Rao");
        row.doctorRegNo = QStringLiteral("KMC-55555");
        // Even rows keep the model's default here, so the register is drawn from rows with and
        // without a number set.
        if (i % 2)
            row.prescriptionRxNumber = QStringLiteral("RX-%1").arg(i);
        rows.append(row);
    }
    return rows;
}

// The bill and shop are built before the loop, so only the generator is timed. The false argument
// is what separates this from the thermal run below, which passes true with the same bill.
void BM_InvoiceA4TenLines(benchmark::State& state) {
    const InvoiceModel invoice = bill(10);
    const ShopDetails details = shop();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = PdfService::generateInvoicePdf(invoice, false, details);
        // Overwritten on each pass, not summed: the counter shows the size of the last document.
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_InvoiceA4TenLines)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

void BM_ThermalReceiptTenLines(benchmark::State& state) {
    const InvoiceModel invoice = bill(10);
    const ShopDetails details = shop();
    for (auto _ : state) {
        const QByteArray pdf = PdfService::generateInvoicePdf(invoice, true, details);
        benchmark::DoNotOptimize(pdf.constData());
    }
}
BENCHMARK(BM_ThermalReceiptTenLines)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly();

// The same rows are drawn on every pass. They set no date themselves; the period reaches the
// service only through the two QDate arguments.
void BM_InspectionRegister1000Rows(benchmark::State& state) {
    const QList<NrxRecordModel> rows = registerRows(1000);
    const ShopDetails details = shop();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf =
            PdfService::generateInspectionRegisterPdf(rows, details, QDate(2025, 3, 1), QDate(2025, 3, 31));
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
// Has its own repetition count, so changing kRepetitions leaves it alone.
BENCHMARK(BM_InspectionRegister1000Rows)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->DisplayAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    // Drawing text needs the GUI side of Qt, but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin in this constructor, so the variable has to be set before it. A
    // platform already chosen in the environment is kept.
    QGuiApplication app(argc, argv);
    return runBenchmarksWithTargets(
        argc, argv, "Cannot draw documents",
        // The first document registers the font; that one-time cost stays out of the figures.
        [] { PdfService::generateInvoicePdf(bill(1), true, shop()); },
        {
            {"A4 tax invoice, 10 lines", "BM_InvoiceA4TenLines", 100},
            {"thermal receipt, 10 lines", "BM_ThermalReceiptTenLines", 100},
            {"inspection register, 1,000 rows", "BM_InspectionRegister1000Rows", 5000},
        });
}
