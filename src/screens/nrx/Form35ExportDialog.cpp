/*
 * Offers a period for the Form 35 register, checks it and turns it into a printed document. The
 * two opening functions differ only in the dates they start from; both show the dialog without
 * blocking and hand it back. Confirming leads through submit, which checks the order of the dates,
 * closes the dialog and only then calls exportPeriod. That last step is static and needs no
 * dialog: it reads the rows from NrxProvider, has PdfService lay them out with the shop's details
 * and passes the bytes to DocumentOutput.
 */
#include "Form35ExportDialog.h"

#include "app/AppContext.h"
#include "components/common/BottomNotice.h"
#include "components/common/DocumentOutput.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "providers/NrxProvider.h"
#include "services/PdfService.h"
#include "services/SettingsService.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The label becomes the accessible name, because the visible QLabel is a separate widget. A date
// reads like 05 Mar 2025, so day and month cannot be confused.
QDateEdit* dateField(const QString& objectName, const QString& label, QWidget* parent) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(objectName);
    edit->setAccessibleName(label);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd MMM yyyy"));
    return edit;
}

} // namespace

Form35ExportDialog::Form35ExportDialog(AppContext& ctx, QDate from, QDate to, QWidget* parent)
    : QDialog(parent), _ctx(ctx) {
    setObjectName(QStringLiteral("form35ExportDialog"));
    setWindowTitle(QStringLiteral("Export Form 35 Register"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Export Form 35 Register"), this);
    title->setProperty("role", QStringLiteral("title"));
    layout->addWidget(title);
    auto* note = new QLabel(QStringLiteral("Every Schedule H1 and narcotic sale dispensed in the period is "
                                           "printed, whatever the register is searching for."),
                            this);
    note->setProperty("role", QStringLiteral("subtitle"));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* grid = new QGridLayout;
    _from = dateField(QStringLiteral("form35From"), QStringLiteral("From"), this);
    _to = dateField(QStringLiteral("form35To"), QStringLiteral("To"), this);
    auto* fromLabel = new QLabel(QStringLiteral("From"), this);
    fromLabel->setBuddy(_from);
    auto* toLabel = new QLabel(QStringLiteral("To"), this);
    toLabel->setBuddy(_to);
    grid->addWidget(fromLabel, 0, 0);
    grid->addWidget(_from, 1, 0);
    grid->addWidget(toLabel, 0, 1);
    grid->addWidget(_to, 1, 1);
    layout->addLayout(grid);
    _periodError = new QLabel(this);
    _periodError->setObjectName(QStringLiteral("form35PeriodError"));
    _periodError->setProperty("role", QStringLiteral("fieldError"));
    _periodError->hide();
    layout->addWidget(_periodError);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("form35Cancel"));
    cancel->setAccessibleName(cancel->text());
    // Push buttons in a dialog are auto-default unless told otherwise; turning it off keeps the
    // export button as the one that Enter presses.
    cancel->setAutoDefault(false);
    auto* exportButton = new QPushButton(QStringLiteral("Export Register (PDF)"), this);
    exportButton->setObjectName(QStringLiteral("form35Export"));
    exportButton->setAccessibleName(exportButton->text());
    exportButton->setProperty("role", QStringLiteral("primary"));
    exportButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(exportButton);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(exportButton, &QPushButton::clicked, this, &Form35ExportDialog::submit);

    // Comes after both editors exist, since setPeriod writes straight into them.
    setPeriod(from, to);
    _from->setFocus();
}

// The period ends on the last day of the month, even when that is still ahead.
Form35ExportDialog* Form35ExportDialog::openForCurrentMonth(AppContext& ctx, QWidget* anchor) {
    const QDate today = Clock::now().date();
    const QDate first(today.year(), today.month(), 1);
    // Stepping to the first of the next month and back one day gives the right end for any month
    // length: on 14 Feb 2024 it goes from 1 Feb to 1 Mar and back to 29 Feb.
    auto* dialog = new Form35ExportDialog(ctx, first, first.addMonths(1).addDays(-1), anchor);
    // The dialog deletes itself once closed, so a caller must not keep the returned pointer beyond
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->QDialog::open();
    return dialog;
}

// Returns null when the first day cannot be read; the error has then been shown and no dialog
// exists, so callers must check the result.
Form35ExportDialog* Form35ExportDialog::openForWholeRegister(AppContext& ctx, QWidget* anchor) {
    const QDate today = Clock::now().date();
    QDate first = today;
    try {
        // A register without any dispensing has no first day, and the period becomes today alone.
        first = ctx.get<NrxProvider>().firstDispensingDay().value_or(today);
    } catch (const KestoraError& error) {
        BottomNotice::showError(anchor, QStringLiteral("Form 35 export error: ") + error.message());
        return nullptr;
    }
    // A first dispensing dated after today would make a period that submit refuses, so the earlier
    // day wins: with a first day of 10 May and today 8 May, both fields start at 8 May.
    auto* dialog = new Form35ExportDialog(ctx, std::min(first, today), today, anchor);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->QDialog::open();
    return dialog;
}

bool Form35ExportDialog::exportPeriod(AppContext& ctx, QWidget* anchor, const QDate& from, const QDate& to) {
    try {
        // Only the two dates select the rows, so the search and schedule filter of the screen play
        // no part.
        const QList<NrxRecordModel> rows = ctx.get<NrxProvider>().recordsForPeriod(from, to);
        const QByteArray pdf = PdfService::generateInspectionRegisterPdf(
            rows, ctx.get<SettingsService>().shopDetails(), from, to);
        DocumentOutput output(anchor);
        // The only path that can return true; each caught error shows its notice and falls through
        // to the false at the end.
        return output.print(pdf, PdfService::inspectionRegisterDocumentName());
    } catch (const KestoraError& error) {
        BottomNotice::showError(anchor, QStringLiteral("Form 35 export error: ") + error.message());
    } catch (const std::exception& error) {
        BottomNotice::showError(anchor,
                                QStringLiteral("Form 35 export error: ") + QString::fromUtf8(error.what()));
    }
    return false;
}

QDate Form35ExportDialog::from() const {
    return _from->date();
}

QDate Form35ExportDialog::to() const {
    return _to->date();
}

// Does not check the order of the dates; that waits for submit, so a caller may set any period.
void Form35ExportDialog::setPeriod(const QDate& from, const QDate& to) {
    _from->setDate(from);
    _to->setDate(to);
}

void Form35ExportDialog::submit() {
    // Equal dates pass as a period of one day; from 6 May to 5 May is refused, with the message
    // shown and the dialog left open for correction.
    const bool backwards = from() > to();
    _periodError->setText(backwards ? QStringLiteral("The period must not end before it starts") : QString());
    _periodError->setVisible(backwards);
    if (backwards)
        return;
    // The notice of a failure belongs to the page under the dialog, which outlives it.
    QWidget* anchor = parentWidget() ? parentWidget() : this;
    // The dates are copied out of the editors before the dialog is closed, so the export does not
    // depend on its widgets.
    const QDate start = from();
    const QDate end = to();
    // Closes first, so that the print dialog and any notice appear over the page. The result of
    // the export is dropped because exportPeriod reports its own failures.
    accept();
    exportPeriod(_ctx, anchor, start, end);
}
