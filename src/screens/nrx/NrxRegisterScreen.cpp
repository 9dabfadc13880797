/*
 * Shows the controlled-drug register as totals, filters and a paged table, and prints vouchers
 * from it. The screen keeps little state of its own: search, schedule, page and rows live in
 * NrxProvider. User actions call the provider, its changed signal runs redraw, and redraw copies
 * the provider's state back into the widgets. Loading starts when the screen is shown, not when it
 * is built. The export button leaves this cycle and opens Form35ExportDialog, which picks its rows
 * by date alone.
 */
#include "NrxRegisterScreen.h"

#include "Form35ExportDialog.h"
#include "NrxRegisterDelegate.h"
#include "NrxRegisterModel.h"
#include "app/AppContext.h"
#include "components/common/BottomNotice.h"
#include "components/common/DocumentOutput.h"
#include "components/common/Icons.h"
#include "components/common/MetricCard.h"
#include "components/common/RecordTable.h"
#include "components/common/Spinner.h"
#include "core/AppTheme.h"
#include "core/Errors.h"
#include "providers/NrxProvider.h"
#include "services/PdfService.h"
#include "services/SettingsService.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Auto-default is switched off so that, inside a dialog, Enter in the search field could not press
// one of these buttons as well.
QPushButton* pushButton(const QString& objectName, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    return button;
}

} // namespace

NrxRegisterScreen::NrxRegisterScreen(AppContext& ctx, QWidget* parent)
    : QWidget(parent), _ctx(ctx), _model(new NrxRegisterModel(this)), _searchTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("nrxRegisterScreen"));
    setProperty("role", QStringLiteral("page"));
    _searchTimer->setObjectName(QStringLiteral("nrxSearchTimer"));
    // Fires once per pause; each start call begins the wait again from zero.
    _searchTimer->setSingleShot(true);
    _searchTimer->setInterval(searchDelayMs);
    connect(_searchTimer, &QTimer::timeout, this, &NrxRegisterScreen::applySearch);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildHeader());
    auto* tiles = new QHBoxLayout;
    _unitsCard = new MetricCard(QStringLiteral("Controlled Dispensed Units"), QString(), QString(),
                                Icons::Kind::Medication, AppTheme::status(AppTheme::Status::Red), {}, this);
    _patientsCard =
        new MetricCard(QStringLiteral("Registered Patients"), QString(), QString(), Icons::Kind::Customers,
                       AppTheme::status(AppTheme::Status::Blue), {}, this);
    _doctorsCard =
        new MetricCard(QStringLiteral("Registered Doctors"), QString(), QString(),
                       Icons::Kind::ShieldOutlined, AppTheme::status(AppTheme::Status::Indigo), {}, this);
    _unitsCard->setObjectName(QStringLiteral("nrxUnitsCard"));
    _patientsCard->setObjectName(QStringLiteral("nrxPatientsCard"));
    _doctorsCard->setObjectName(QStringLiteral("nrxDoctorsCard"));
    // Equal stretch keeps the three tiles the same width whatever their values.
    for (MetricCard* card : {_unitsCard, _patientsCard, _doctorsCard})
        tiles->addWidget(card, 1);
    layout->addLayout(tiles);
    layout->addWidget(buildFilters());
    layout->addWidget(buildRegister(), 1);

    connect(&_ctx.get<NrxProvider>(), &NrxProvider::changed, this, &NrxRegisterScreen::redraw);
    // Must stay last: redraw writes to the cards, the schedule box, the stack and the pager, which
    // the build functions above create. It shows what the provider already holds, before any load
    // by this screen.
    redraw();
}

QWidget* NrxRegisterScreen::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* shield = new QLabel(header);
    shield->setPixmap(
        Icons::icon(Icons::Kind::ShieldFilled, AppTheme::status(AppTheme::Status::Red), 32).pixmap(32, 32));
    row->addWidget(shield, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("NRX & Schedule H1 Regulatory Register"), header);
    title->setObjectName(QStringLiteral("nrxTitle"));
    title->setProperty("role", QStringLiteral("title"));
    title->setWordWrap(true);
    auto* subtitle = new QLabel(
        QStringLiteral("Official Form 35 Digital Compliance Register for Drug Inspector & FDA audits"),
        header);
    subtitle->setProperty("role", QStringLiteral("subtitle"));
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    auto* exportButton = pushButton(QStringLiteral("nrxExportButton"),
                                    QStringLiteral("Export Form 35 Register (PDF)"), header);
    exportButton->setIcon(Icons::icon(Icons::Kind::Print, Qt::white, 16));
    exportButton->setProperty("role", QStringLiteral("primary"));
    connect(exportButton, &QPushButton::clicked, this, &NrxRegisterScreen::openExport);
    row->addWidget(exportButton, 0, Qt::AlignTop);
    return header;
}

// Both inputs start from or follow the provider's filters, so a screen built later shows the
// search that is still in force.
QWidget* NrxRegisterScreen::buildFilters() {
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("nrxFilterCard"));
    card->setProperty("role", QStringLiteral("card"));
    auto* row = new QHBoxLayout(card);
    _search = new QLineEdit(card);
    _search->setObjectName(QStringLiteral("nrxSearch"));
    _search->setPlaceholderText(
        QStringLiteral("Search by patient name, prescribing doctor, medicine, batch #..."));
    _search->setAccessibleName(QStringLiteral("Search"));
    _search->setClearButtonEnabled(true);
    // Set before textChanged is connected, so restoring the earlier search does not start the
    // timer.
    _search->setText(_ctx.get<NrxProvider>().searchQuery());
    // Every keystroke only restarts the wait; the store is asked once typing pauses.
    connect(_search, &QLineEdit::textChanged, this, [this] { _searchTimer->start(); });
    // Enter skips the wait; applySearch stops the timer, so the same search is not applied a
    // second time.
    connect(_search, &QLineEdit::returnPressed, this, &NrxRegisterScreen::applySearch);

    auto* scheduleLabel = new QLabel(QStringLiteral("Filter Drug Schedule"), card);
    scheduleLabel->setProperty("role", QStringLiteral("fieldLabel"));
    _schedule = new QComboBox(card);
    _schedule->setObjectName(QStringLiteral("nrxScheduleFilter"));
    _schedule->setAccessibleName(QStringLiteral("Filter Drug Schedule"));
    // The second string is the value handed to the provider and looked up again by redraw, so it
    // must match the provider's filter value exactly; the first one is only for display.
    _schedule->addItem(QStringLiteral("All Schedules (NRX + H1)"), QStringLiteral("All"));
    _schedule->addItem(QStringLiteral("Narcotic / NRX Only"), QStringLiteral("Narcotic / NRX"));
    _schedule->addItem(QStringLiteral("Schedule H1 Only"), QStringLiteral("Schedule H1"));
    scheduleLabel->setBuddy(_schedule);
    // The activated signal comes only from a choice by the user. redraw also sets the index, and
    // with currentIndexChanged that would call the provider back from within its own update.
    connect(_schedule, &QComboBox::activated, this, [this](int index) {
        _ctx.get<NrxProvider>().setScheduleFilter(_schedule->itemData(index).toString());
    });
    auto* scheduleBox = new QVBoxLayout;
    scheduleBox->addWidget(scheduleLabel);
    scheduleBox->addWidget(_schedule);
    row->addWidget(_search, 3, Qt::AlignBottom);
    row->addLayout(scheduleBox, 2);
    return card;
}

// Builds the card with the three states of the register and the pager under it. The table lives in
// the stack, while the pager stays visible in every state.
QWidget* NrxRegisterScreen::buildRegister() {
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("nrxRegisterCard"));
    card->setProperty("role", QStringLiteral("card"));
    auto* column = new QVBoxLayout(card);
    _states = new QStackedWidget(card);

    auto* spinnerBox = new QWidget(_states);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    auto* spinner = new Spinner(AppTheme::status(AppTheme::Status::Red), 32, spinnerBox);
    spinner->setObjectName(QStringLiteral("nrxSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);

    auto* empty = new QLabel(QStringLiteral("No NRX or Schedule H1 records found."), _states);
    empty->setObjectName(QStringLiteral("nrxEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setProperty("role", QStringLiteral("subtitle"));

    _table = new QTableView(_states);
    _table->setObjectName(QStringLiteral("nrxTable"));
    _table->setAccessibleName(QStringLiteral("NRX register"));
    _table->setModel(_model);
    // The view does not take ownership of its delegate, so the table is made its parent.
    auto* delegate = new NrxRegisterDelegate(_table);
    _table->setItemDelegate(delegate);
    RecordTable::configure(*_table, RowButtonDelegate::rowHeight);
    // Columns fit the rows in view: measuring every row of a page cost more than the search itself.
    _table->horizontalHeader()->setResizeContentsPrecision(0);
    _table->horizontalHeader()->setMinimumSectionSize(60);
    _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(delegate, &RowButtonDelegate::buttonClicked, this, &NrxRegisterScreen::printVoucher);
    // Gives the keyboard, or a double click, the same voucher as the button in the row.
    connect(_table, &QTableView::activated, this,
            [this](const QModelIndex& index) { printVoucher(index.row()); });

    // The order fixes the numbers redraw uses: 0 for the spinner, 1 for the empty text and 2 for
    // the table.
    _states->addWidget(spinnerBox);
    _states->addWidget(empty);
    _states->addWidget(_table);
    column->addWidget(_states, 1);

    auto* pager = new QHBoxLayout;
    _previous = pushButton(QStringLiteral("nrxPreviousPage"), QStringLiteral("Previous Page"), card);
    _next = pushButton(QStringLiteral("nrxNextPage"), QStringLiteral("Next Page"), card);
    _pageLabel = new QLabel(card);
    _pageLabel->setObjectName(QStringLiteral("nrxPageLabel"));
    _pageLabel->setProperty("role", QStringLiteral("subtitle"));
    // No range check is needed here, because redraw disables each button at its end of the
    // register. Pages count from 0 in the provider.
    connect(_previous, &QPushButton::clicked, this,
            [this] { _ctx.get<NrxProvider>().setPage(_ctx.get<NrxProvider>().page() - 1); });
    connect(_next, &QPushButton::clicked, this,
            [this] { _ctx.get<NrxProvider>().setPage(_ctx.get<NrxProvider>().page() + 1); });
    pager->addWidget(_pageLabel, 1);
    pager->addWidget(_previous);
    pager->addWidget(_next);
    column->addLayout(pager);
    return card;
}

void NrxRegisterScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // does not load again; being shown by the application does.
    if (!event->spontaneous())
        reload();
}

void NrxRegisterScreen::reload() {
    // Forgets the last reported error, so a new attempt that fails in the same way is announced
    // again.
    _shownError.reset();
    try {
        _ctx.get<NrxProvider>().loadRecords();
    } catch (const KestoraError&) {
        // Shown by redraw from the provider's loadError.
    }
}

void NrxRegisterScreen::applySearch() {
    // Needed when Enter got here first, as the timer would still be running.
    _searchTimer->stop();
    // Typing a letter and deleting it again, or adding only spaces at the ends, leaves the query
    // as it was and causes no new read.
    if (_search->text().trimmed() == _ctx.get<NrxProvider>().searchQuery())
        return;
    // A new search is a new attempt, so its failure is reported even if the message equals the
    // last one.
    _shownError.reset();
    _ctx.get<NrxProvider>().setSearchQuery(_search->text());
}

void NrxRegisterScreen::openExport() {
    // The screen is the dialog's parent, so notices of a failed export appear here after the
    // dialog has closed.
    Form35ExportDialog::openForCurrentMonth(_ctx, this);
}

void NrxRegisterScreen::printVoucher(int row) {
    // Guards recordAt, which reads the list without a check of its own.
    if (row < 0 || row >= _model->rowCount())
        return;
    // A copy rather than a reference: the model's rows may be replaced while the print dialog is
    // open, and the document name is taken from the same record as the voucher.
    const NrxRecordModel record = _model->recordAt(row);
    try {
        const QByteArray pdf =
            PdfService::generateNrxVoucherPdf(record, _ctx.get<SettingsService>().shopDetails());
        DocumentOutput output(this);
        output.print(pdf, PdfService::nrxVoucherDocumentName(record));
    } catch (const KestoraError& error) {
        BottomNotice::showError(this, QStringLiteral("Voucher error: ") + error.message());
    } catch (const std::exception& error) {
        BottomNotice::showError(this, QStringLiteral("Voucher error: ") + QString::fromUtf8(error.what()));
    }
}

// Runs on each change of the provider and may run at any time after construction. Totals and the
// schedule filter are refreshed even during a load; rows, pager and errors wait until it has
// ended.
void NrxRegisterScreen::redraw() {
    const NrxProvider& nrx = _ctx.get<NrxProvider>();
    _unitsCard->setValue(QString::number(nrx.totalDispensedUnits()) + QStringLiteral(" Units"));
    _patientsCard->setValue(QString::number(nrx.uniquePatientsCount()) + QStringLiteral(" Patients"));
    _doctorsCard->setValue(QString::number(nrx.uniqueDoctorsCount()) + QStringLiteral(" Practitioners"));
    const int scheduleIndex = _schedule->findData(nrx.scheduleFilter());
    // findData gives -1 for a filter that is not in the list, and the box then falls back to its
    // first entry.
    _schedule->setCurrentIndex(scheduleIndex < 0 ? 0 : scheduleIndex);

    if (nrx.isLoading()) {
        _states->setCurrentIndex(0);
        // The rows, page label and last reported error stay untouched until the load ends and
        // changed is emitted again.
        return;
    }
    _model->setRecords(nrx.records());
    // Chosen after setRecords, since the row count has to be that of the new rows.
    _states->setCurrentIndex(_model->rowCount() == 0 ? 1 : 2);
    // Widths depend on the rows of this page, so they are measured again after each change; with
    // no rows the table is hidden and the work is skipped.
    if (_model->rowCount() > 0)
        _table->resizeColumnsToContents();
    // Adds 1 because the provider counts from 0: page 0 of 3 reads "Page 1 of 3".
    _pageLabel->setText(QStringLiteral("Page %1 of %2 \u00b7 %3 records")
                            .arg(nrx.page() + 1)
                            .arg(nrx.pageCount())
                            .arg(nrx.totalRecords()));
    _previous->setEnabled(nrx.page() > 0);
    // With 3 pages, page 1 allows both directions, while page 2 gives 3 < 3 and stops Next; an
    // empty register disables both at page 0.
    _next->setEnabled(nrx.page() + 1 < nrx.pageCount());

    // A failed load leaves the previous rows; it says so once rather than passing them off as current.
    const std::optional<QString> error = nrx.loadError();
    // redraw can run several times with the same error still set, and comparing with the last one
    // shown keeps the notice from repeating.
    if (error && error != _shownError)
        BottomNotice::showError(this, QStringLiteral("NRX register error: ") + *error);
    // Also stores the absence of an error, so after a successful load the same message counts as
    // new.
    _shownError = error;
}
