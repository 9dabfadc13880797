/*
 * Shows one invoice as a PDF page and lets the user switch its layout, print it or save it. The
 * page keeps its own copy of the invoice; rebuild() turns that copy, the chosen layout and the
 * current shop details into the bytes in _document, which the preview displays. share() saves
 * those same bytes, while printNow() has the PDF service produce the document again. open() wraps
 * the constructor for callers: it handles a failed first build, turns the widget into a window of
 * its own and shows the messages sent through failed().
 */
#include "InvoicePreviewScreen.h"

#include "app/AppContext.h"
#include "components/common/Accessibility.h"
#include "components/common/BottomNotice.h"
#include "components/common/DocumentOutput.h"
#include "components/common/PdfPreviewWidget.h"
#include "core/Errors.h"
#include "services/PdfService.h"
#include "services/SettingsService.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The button has no parent yet; it gets one when its layout is attached to the page.
QPushButton* button(const QString& objectName, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setAccessibleName(text);
    b->setAutoDefault(false);
    return b;
}

} // namespace

InvoicePreviewScreen::InvoicePreviewScreen(AppContext& ctx, const InvoiceModel& invoice, QWidget* parent)
    : QWidget(parent), _ctx(ctx), _invoice(invoice),
      _thermalChoice(button(QStringLiteral("previewThermal"), QStringLiteral("Thermal Roll (POS)"))),
      _a4Choice(button(QStringLiteral("previewA4"), QStringLiteral("Standard Tax Invoice (A4)"))),
      _preview(new PdfPreviewWidget) {
    setObjectName(QStringLiteral("invoicePreviewScreen"));
    setWindowTitle(QStringLiteral("Invoice #") + invoice.invoiceNumber);
    setProperty("role", QStringLiteral("page"));

    auto* layout = new QVBoxLayout(this);
    auto* titleBar = new QHBoxLayout;
    auto* back = button(QStringLiteral("previewBack"), QStringLiteral("Back"));
    back->setToolTip(QStringLiteral("Back"));
    titleBar->addWidget(back);
    auto* title = new QLabel(QStringLiteral("Invoice #") + invoice.invoiceNumber);
    title->setObjectName(QStringLiteral("previewTitle"));
    title->setProperty("role", QStringLiteral("title"));
    titleBar->addWidget(title, 1);
    // A button group is exclusive by default, so checking one layout unchecks the other.
    auto* layouts = new QButtonGroup(this);
    for (QPushButton* choice : {_thermalChoice, _a4Choice}) {
        choice->setCheckable(true);
        Accessibility::markChoice(choice);
        layouts->addButton(choice);
        titleBar->addWidget(choice);
    }
    // Must agree with the initial value of _thermal, since the first rebuild() reads that flag and
    // not the buttons.
    _thermalChoice->setChecked(true);
    auto* printNowButton = button(QStringLiteral("previewPrintNow"), QStringLiteral("Print Now"));
    printNowButton->setProperty("role", QStringLiteral("primary"));
    titleBar->addWidget(printNowButton);
    layout->addLayout(titleBar);

    // The preview's action bar: print and share act on the document shown, back closes the page.
    auto* actions = new QHBoxLayout;
    auto* print = button(QStringLiteral("previewPrint"), QStringLiteral("Print"));
    auto* shareButton = button(QStringLiteral("previewShare"), QStringLiteral("Share"));
    shareButton->setToolTip(QStringLiteral("Save the document as a PDF file"));
    auto* close = button(QStringLiteral("previewClose"), QStringLiteral("Close"));
    actions->addStretch(1);
    actions->addWidget(print);
    actions->addWidget(shareButton);
    actions->addWidget(close);
    layout->addWidget(_preview, 1);
    layout->addLayout(actions);

    // clicked comes from the user and not from setChecked(), so the setChecked() calls in
    // setThermal() do not lead back here.
    connect(_thermalChoice, &QPushButton::clicked, this, [this] { setThermal(true); });
    connect(_a4Choice, &QPushButton::clicked, this, [this] { setThermal(false); });
    connect(printNowButton, &QPushButton::clicked, this, &InvoicePreviewScreen::printNow);
    connect(print, &QPushButton::clicked, this, &InvoicePreviewScreen::printNow);
    connect(shareButton, &QPushButton::clicked, this, &InvoicePreviewScreen::share);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // A plain widget does not close on Escape the way a dialog does, hence the shortcut.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* printKey = new QShortcut(QKeySequence::Print, this);
    connect(printKey, &QShortcut::activated, this, &InvoicePreviewScreen::printNow);

    // May throw out of the constructor, which open() catches. It runs last, when the child widgets
    // already belong to the page and are destroyed with it.
    rebuild();
    printNowButton->setFocus();
}

InvoicePreviewScreen* InvoicePreviewScreen::open(AppContext& ctx, const InvoiceModel& invoice,
                                                 QWidget* anchor) {
    // Without an anchor the page has no parent and takes the fixed size below.
    QWidget* window = anchor ? anchor->window() : nullptr;
    InvoicePreviewScreen* page = nullptr;
    try {
        page = new InvoicePreviewScreen(ctx, invoice, window);
    } catch (const KestoraError& error) {
        // The document could not be built: say so where the user is, and open nothing.
        BottomNotice::showError(anchor, QStringLiteral("The invoice could not be shown: ") + error.message());
        return nullptr;
    }
    // A widget with a parent would otherwise be drawn inside it. The flag makes it a separate
    // window that the parent still owns, and the modality, which has to be set before show(),
    // blocks the windows it was opened over.
    page->setWindowFlag(Qt::Window);
    page->setWindowModality(Qt::WindowModal);
    // The page is destroyed after closing, so callers should not keep the returned pointer beyond
    // that; the destroyed signal tells them when it has gone.
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->resize(window ? window->size() : QSize(1000, 720));
    connect(page, &InvoicePreviewScreen::failed, page,
            [page](const QString& message) { BottomNotice::showError(page, message); });
    page->show();
    return page;
}

// The buttons are set before the early return so that they match the flag even when this is called
// from code. Choosing the layout already shown builds nothing; going from thermal to A4 passes
// false while _thermal is true, so the flag changes and the document is built again.
void InvoicePreviewScreen::setThermal(bool thermal) {
    _thermalChoice->setChecked(thermal);
    _a4Choice->setChecked(!thermal);
    if (thermal == _thermal)
        return;
    _thermal = thermal;
    rebuild();
}

void InvoicePreviewScreen::rebuild() {
    // The bytes are kept as well as displayed, because share() and document() hand them out later.
    _document = PdfService::generateInvoicePdf(_invoice, _thermal, _ctx.get<SettingsService>().shopDetails());
    _preview->setDocument(_document,
                          _thermal ? PdfPreviewWidget::Fit::Roll : PdfPreviewWidget::Fit::PageWidth);
}

void InvoicePreviewScreen::printNow() {
    // Built afresh so the print carries the settings of this moment, like the preview.
    try {
        DocumentOutput output(this);
        PdfService::printOrShareInvoice(_invoice, _thermal, _ctx.get<SettingsService>().shopDetails(),
                                        output);
    } catch (const KestoraError& error) {
        // Errors are sent out as a signal because the page does not decide how they are shown;
        // open() connects it to a notice on the page.
        emit failed(QStringLiteral("Print failed: ") + error.message());
    }
}

void InvoicePreviewScreen::share() {
    try {
        DocumentOutput output(this);
        // Saves the bytes on display, so the file matches the preview even if the settings have
        // changed since.
        output.save(_document, PdfService::invoiceDocumentName(_invoice));
    } catch (const KestoraError& error) {
        emit failed(QStringLiteral("Saving failed: ") + error.message());
    }
}
