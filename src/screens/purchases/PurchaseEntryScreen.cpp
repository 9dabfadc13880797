/*
 * Joins the invoice card, the line form, the draft table and the totals bar into one page, and
 * carries out what their signals ask for. The cards share the draft through the purchase provider,
 * so the page passes no lines between them; it adds the invoice details just before submitting.
 * Lines arrive from the form or from a scanned photo, and both end in the same draft. Saving
 * checks supplier, number, lines and earlier records in that order before it submits. Lists are
 * loaded once, after the first show.
 */
#include "PurchaseEntryScreen.h"

#include "AddSupplierDialog.h"
#include "DraftLinesCard.h"
#include "EditLineDialog.h"
#include "InvoiceTotalsBar.h"
#include "LineItemForm.h"
#include "MedicinePicker.h"
#include "SupplierInvoiceCard.h"
#include "app/AppContext.h"
#include "components/common/BottomNotice.h"
#include "components/common/Icons.h"
#include "components/common/Spinner.h"
#include "components/dialogs/AddMedicineDialog.h"
#include "components/dialogs/ConfirmDialog.h"
#include "core/AppTheme.h"
#include "core/Errors.h"
#include "core/Formatters.h"
#include "providers/InventoryProvider.h"
#include "providers/InvoiceScanIntake.h"
#include "providers/MedicineSearch.h"
#include "providers/PurchaseProvider.h"
#include "providers/SupplierProvider.h"
#include "services/OpenRouterOcrService.h"
#include "services/SettingsService.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Returns an empty string when the user cancels, which scanInvoice takes as a quiet stop. The page
// calls it through _chooseImage, not directly.
QString chooseImageFile(QWidget* parent) {
    return QFileDialog::getOpenFileName(
        parent, QStringLiteral("Choose Invoice Photo"), QString(),
        QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff)"));
}

} // namespace

PurchaseEntryScreen::PurchaseEntryScreen(AppContext& ctx, QWidget* parent)
    : QWidget(parent), _ctx(ctx),
      _invoice(new SupplierInvoiceCard(ctx.get<SupplierProvider>(), ctx.get<PurchaseProvider>())),
      _form(new LineItemForm(ctx.get<InventoryProvider>(), ctx.get<PurchaseProvider>())),
      _lines(new DraftLinesCard(ctx.get<PurchaseProvider>())),
      _totals(new InvoiceTotalsBar(ctx.get<PurchaseProvider>())), _scan(new QPushButton),
      _scanSpinner(new Spinner(AppTheme::lightTheme().primary, 16)), _scroll(new QScrollArea),
      _chooseImage(chooseImageFile) {
    setObjectName(QStringLiteral("purchaseEntryScreen"));
    setProperty("role", QStringLiteral("page"));

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Purchase Entry & Stock Inward"));
    title->setProperty("role", QStringLiteral("title"));
    auto* subtitle = new QLabel(
        QStringLiteral("Inward supplier invoices, register batch expiries, and update supplier ledger"));
    subtitle->setProperty("role", QStringLiteral("subtitle"));
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    _scan->setObjectName(QStringLiteral("purchaseScanButton"));
    _scan->setIcon(Icons::icon(Icons::Kind::Document, AppTheme::lightTheme().primary, 18));
    _scan->setAutoDefault(false);
    _scanSpinner->hide();
    header->addLayout(titles, 1);
    header->addWidget(_scanSpinner);
    header->addWidget(_scan);
    // Gives the scan button its first text and accessible name; it is created without either.
    _setScanning(false);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_invoice);
    column->addWidget(_form);
    column->addWidget(_lines, 1);
    _scroll->setObjectName(QStringLiteral("purchaseScroll"));
    // The body follows the viewport's width, so the page scrolls instead of squeezing the cards
    // when they need more height than there is.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidget(body);
    // The cards choose their layout from the room the page has, which a wide card cannot hold open.
    _scroll->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addLayout(header);
    layout->addWidget(_scroll, 1);
    layout->addWidget(_totals);
    // Joins the end of the invoice card to the start of the line form, so Tab leads from the
    // payment status to the medicine.
    setTabOrder(_invoice->paymentStatusBox(), _form->picker()->field());

    auto* saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    // The key works only while the focus is on this page or inside it, so another page in the same
    // window doesn't trigger a save here.
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, this, &PurchaseEntryScreen::save);
    connect(_totals, &InvoiceTotalsBar::saveRequested, this, &PurchaseEntryScreen::save);
    connect(_lines, &DraftLinesCard::editRequested, this, &PurchaseEntryScreen::openEditLine);
    // The new line is seen: once the page has laid the table out, it is scrolled into view as far
    // as the field being typed in (the next medicine's) stays in view too.
    connect(_lines, &DraftLinesCard::lineAdded, this, [this] {
        QTimer::singleShot(0, this, [this] {
            _scroll->ensureWidgetVisible(_lines->table(), 0, 0);
            QWidget* typing = QApplication::focusWidget();
            if (typing && _scroll->widget()->isAncestorOf(typing))
                _scroll->ensureWidgetVisible(typing, 0, 0);
        });
    });
    // Clearing the draft starts a new invoice, so the date goes back as well.
    connect(_lines->clearButton(), &QPushButton::clicked, _invoice, &SupplierInvoiceCard::resetInvoiceDate);
    connect(_invoice, &SupplierInvoiceCard::addSupplierRequested, this,
            &PurchaseEntryScreen::openAddSupplier);
    connect(_form, &LineItemForm::createMedicineRequested, this, &PurchaseEntryScreen::openCreateMedicine);
    // scanInvoice is a coroutine: the click returns at its first wait, and the window stays usable
    // while the photo is read.
    connect(_scan, &QPushButton::clicked, this, [this] { QCoro::connect(scanInvoice(), this, [] {}); });
}

// Runs at every show. The date is looked at each time, while the loading below happens once.
void PurchaseEntryScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A new draft is dated today, however long the program has been open.
    if (_ctx.get<PurchaseProvider>().draftItems().isEmpty() && !_invoice->dateChosen())
        _invoice->resetInvoiceDate();
    if (_loaded)
        return;
    // Set before the timer fires, so hiding and showing the page again in between doesn't queue a
    // second load. A failed load isn't repeated by a later show either.
    _loaded = true;
    // After the first frame, once: the suppliers, and the catalogue only if no other page has
    // loaded it. From then on the store's change notices keep both fresh. A failure keeps the lists
    // as they were.
    QTimer::singleShot(0, this, [this] {
        // The two loads have separate handlers so that a supplier failure doesn't keep the
        // catalogue from loading.
        try {
            _ctx.get<SupplierProvider>().loadSuppliers();
        } catch (const std::exception& error) {
            qWarning("Supplier load failed: %s", error.what());
            BottomNotice::showError(this, QStringLiteral("Could not load the suppliers: ") +
                                              QString::fromUtf8(error.what()));
        }
        try {
            _ctx.get<InventoryProvider>().ensureLoaded();
        } catch (const std::exception& error) {
            qWarning("Catalogue load failed: %s", error.what());
            BottomNotice::showError(this, QStringLiteral("Could not load the catalogue: ") +
                                              QString::fromUtf8(error.what()));
        }
    });
}

// The width comes from the viewport, without the scroll bar and the page margins. The event is
// only observed and goes on to the base class, so the scroll area still handles its own resize.
bool PurchaseEntryScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _scroll->viewport() && event->type() == QEvent::Resize) {
        const int room = static_cast<QResizeEvent*>(event)->size().width();
        _invoice->fitWidth(room);
        _form->fitWidth(room);
    }
    return QWidget::eventFilter(watched, event);
}

// Reached from the totals bar and from Ctrl+S. The checks run from cheap to costly, and each one
// stops with its own notice before anything is written.
void PurchaseEntryScreen::save() {
    PurchaseProvider& purchases = _ctx.get<PurchaseProvider>();
    // The shortcut doesn't pass through the button, so the button's disabled state has to be
    // checked here for the key to respect it.
    if (!_totals->saveButton()->isEnabled())
        return;
    if (!purchases.selectedSupplier()) {
        BottomNotice::showError(this, QStringLiteral("Please select a supplier for this invoice"));
        return;
    }
    // The trimmed number is used for the empty check, the search for an earlier purchase and the
    // record, so a stray space can't make them differ.
    const QString number = _invoice->invoiceNumberField()->text().trimmed();
    if (number.isEmpty()) {
        BottomNotice::showError(this, QStringLiteral("Please enter supplier invoice number"));
        return;
    }
    if (purchases.draftItems().isEmpty()) {
        BottomNotice::showError(this, QStringLiteral("Please add at least one line item"));
        return;
    }
    // Comes last because it searches the records and may put a question to the user; a No ends the
    // save with the draft unchanged.
    if (!confirmNotRecorded(number))
        return;
    // submitPurchase takes no arguments, so the number, date and payment status have to be in the
    // provider before it is called.
    purchases.setInvoiceInfo(number, _invoice->invoiceDate(), _invoice->paymentStatus(), QString());
    _totals->setSubmitting(true);
    try {
        const PurchaseModel purchase = purchases.submitPurchase();
        // Reached only when submitPurchase has returned. If it throws, number and date stay in the
        // card for another try.
        _invoice->invoiceNumberField()->clear();
        _invoice->resetInvoiceDate();
        // The new stock and the supplier's due reach the catalogue, the counter and the supplier
        // list through the store's change notice of this commit: nothing is reloaded whole.
        BottomNotice::showSuccess(this, QStringLiteral("Purchase #") + purchase.invoiceNumber +
                                            QStringLiteral(" recorded & stock updated successfully!"));
    } catch (const KestoraError& error) {
        BottomNotice::showError(this, QStringLiteral("Purchase entry error: ") + error.message());
    } catch (const std::exception& error) {
        BottomNotice::showError(this,
                                QStringLiteral("Purchase entry error: ") + QString::fromUtf8(error.what()));
    }
    // Both handlers fall through to this line, so the bar leaves its submitting state after a
    // failure as well as after a success.
    _totals->setSubmitting(false);
}

// True means the save may go on: either no earlier purchase was found or the user agreed to record
// it again. When the lookup itself fails the answer is false, so an unchecked number isn't saved.
bool PurchaseEntryScreen::confirmNotRecorded(const QString& number) {
    PurchaseProvider& purchases = _ctx.get<PurchaseProvider>();
    std::optional<PurchaseModel> earlier;
    try {
        earlier = purchases.recordedAlready(number);
    } catch (const KestoraError& error) {
        BottomNotice::showError(this,
                                QStringLiteral("Could not check the earlier purchases: ") + error.message());
        return false;
    }
    if (!earlier)
        return true;
    // The three texts are filled in by one arg call, so a percent sign with a digit inside an
    // invoice number or supplier name isn't taken for a placeholder.
    return ConfirmDialog::ask(this, {.title = QStringLiteral("Purchase already recorded"),
                                     .text = QStringLiteral("Purchase %1 from %2 is already recorded on %3. "
                                                            "Record it again?")
                                                 .arg(earlier->invoiceNumber, earlier->supplierName,
                                                      Formatters::date(earlier->createdAt)),
                                     .cancelText = QStringLiteral("No"),
                                     .confirmText = QStringLiteral("Record Again")});
}

// open returns at once and the dialog deletes itself when closed, so no pointer to it is kept.
void PurchaseEntryScreen::openAddSupplier() {
    auto* dialog = new AddSupplierDialog(_ctx.get<SupplierProvider>(), _ctx.get<PurchaseProvider>(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The dialog is given a row number, not a line, so a row outside the current draft is turned away
// before one is built.
void PurchaseEntryScreen::openEditLine(int row) {
    if (row < 0 || row >= _ctx.get<PurchaseProvider>().draftItems().size())
        return;
    auto* dialog = new EditLineDialog(_ctx.get<PurchaseProvider>(), _ctx.get<InventoryProvider>(), row, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PurchaseEntryScreen::openCreateMedicine() {
    auto* dialog = new AddMedicineDialog(_ctx.get<InventoryProvider>(), std::nullopt, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog can still be read here: delete-on-close defers the deletion to the event loop,
    // after accepted has been delivered.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        BottomNotice::showSuccess(this, dialog->successMessage());
        // The new medicine is the one the line is for.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("nameField"))) {
            if (auto medicine =
                    MedicineSearch::named(_ctx.get<InventoryProvider>().medicines(), name->text().trimmed()))
                _form->picker()->choose(*medicine);
        }
    });
    dialog->open();
}

// Flag, button and spinner change together here, so they can't disagree about whether a scan is
// running.
void PurchaseEntryScreen::_setScanning(bool scanning) {
    _scanning = scanning;
    _scan->setEnabled(!scanning);
    _scan->setText(scanning ? QStringLiteral("Analyzing with Gemini...")
                            : QStringLiteral("Scan Invoice Photo"));
    _scan->setAccessibleName(_scan->text());
    _scanSpinner->setVisible(scanning);
}

// Runs in two parts around the wait for the service. The first needs a key and a file and stops
// early without them; the second may touch the page only once it is known to exist still.
QCoro::Task<void> PurchaseEntryScreen::scanInvoice() {
    // The disabled button stops clicks, but the method can also be called directly; the flag
    // covers that case.
    if (_scanning)
        co_return;
    const QString key = _ctx.get<SettingsService>().openRouterApiKey();
    // Checked before the file dialog, so nobody picks a photo that can't be sent.
    if (key.trimmed().isEmpty()) {
        BottomNotice::showError(this,
                                QStringLiteral("Please add your OpenRouter API key in Settings first."));
        co_return;
    }
    const QString path = _chooseImage(this);
    if (path.isEmpty())
        co_return;
    _setScanning(true);
    // Taken before the wait, while the page surely exists. It lives in the coroutine's frame like
    // the key, the path and the result, so it can be read even after the page is destroyed.
    const QPointer<PurchaseEntryScreen> self(this);
    OcrInvoiceResult result;
    // Errors are kept as text instead of being shown in the handlers, because a notice needs the
    // page and its existence is checked only afterwards.
    QString failure;
    try {
        result = co_await OpenRouterOcrService::instance().extractInvoiceFromImage(key, path);
    } catch (const KestoraError& error) {
        failure = QStringLiteral("Exception: ") + error.message();
    } catch (const std::exception& error) {
        failure = QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
    }
    // The page may have gone while the model was reading.
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        try {
            // The lines go straight into the shared draft through the providers; what comes back
            // is the invoice number, if one was read, and the counts for the message.
            const InvoiceScanIntake::Outcome outcome =
                InvoiceScanIntake::apply(result, _ctx.get<SupplierProvider>(), _ctx.get<InventoryProvider>(),
                                         _ctx.get<PurchaseProvider>());
            // Without a number in the result, whatever the user has already typed stays.
            if (outcome.invoiceNumber)
                _invoice->invoiceNumberField()->setText(*outcome.invoiceNumber);
            QString text =
                QStringLiteral("AI OCR Success: Inwarded %1 items from photo!").arg(outcome.linesAdded);
            // With 5 lines added and 2 to review, the notice names 5 items and then asks for the
            // marked values of 2 lines; with 0 to review the second sentence is left out.
            if (outcome.linesToReview > 0)
                text += QStringLiteral(" Fill in the marked values of %1 line(s) before saving.")
                            .arg(outcome.linesToReview);
            BottomNotice::showSuccess(this, text);
        } catch (const KestoraError& error) {
            failure = error.message();
        }
    }
    // Reports a failed reading and a failed intake alike, since both leave their text in the same
    // variable.
    if (!failure.isEmpty())
        BottomNotice::showError(this, QStringLiteral("AI OCR Scan Error: ") + failure);
    // A failed scan passes through here too, so the button can be used again for another try.
    _setScanning(false);
}
