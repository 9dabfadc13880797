/*
 * Shows stored invoices as a filterable table with four totals above it. The constructor builds
 * the heading, totals, filters and list, then loads; later loads come from the filter controls,
 * the refresh button and the page being shown. They all meet in reload(), which turns the filter
 * widgets and the chosen date into one store query, hands the result to the model and calls
 * _redraw(). _redraw() derives the date button, the cards and the visible list page from the
 * model, the date filter and the loading flag. Rows lead to the invoice preview through
 * openPreview().
 */
#include "SalesHistoryScreen.h"

#include "InvoicePreviewScreen.h"
#include "SalesHistoryDelegate.h"
#include "SalesHistoryModel.h"
#include "app/AppContext.h"
#include "components/common/BottomNotice.h"
#include "components/common/Icons.h"
#include "components/common/MetricCard.h"
#include "components/common/OverlayScreen.h"
#include "components/common/RecordTable.h"
#include "components/common/Spinner.h"
#include "core/AppTheme.h"
#include "core/Clock.h"
#include "core/Formatters.h"
#include "data/database/DatabaseHelper.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These labels are also filter values: reload() passes the selected text, "All" included, to the
// store as the payment mode. Rewording one therefore changes what is asked for, not just what is
// displayed.
const QStringList& paymentModes() {
    static const QStringList modes{QStringLiteral("All"), QStringLiteral("Cash"), QStringLiteral("UPI / QR"),
                                   QStringLiteral("Card / POS"), QStringLiteral("Credit (Khata)")};
    return modes;
}

// The button carries only a picture, so the tooltip doubles as the accessible name; without it a
// screen reader would have nothing to announce.
QToolButton* iconButton(const QIcon& icon, const QString& tooltip, const QString& objectName,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setProperty("role", QStringLiteral("icon"));
    return button;
}

} // namespace

// The callback is stored before the body runs, because _buildHeader() tests it to decide whether
// the billing button exists. The model is a child of the screen and is deleted with it.
SalesHistoryScreen::SalesHistoryScreen(AppContext& ctx, std::function<void()> openPosTerminal,
                                       QWidget* parent)
    : QWidget(parent), _ctx(ctx), _openPosTerminal(std::move(openPosTerminal)),
      _model(new SalesHistoryModel(this)) {
    setObjectName(QStringLiteral("salesHistoryScreen"));
    setProperty("role", QStringLiteral("page"));
    auto* layout = new QVBoxLayout(this);

    // The call order is the order from top to bottom on the page.
    _buildHeader(layout);
    _buildTotals(layout);
    _buildFilters(layout);
    _buildList(layout);

    // Must follow all four build steps: reload() reads the search field, the mode box and the
    // pause timer, and _redraw() writes to the cards, the date button and the table, none of which
    // exist earlier.
    reload();
}

// Heading, and the way to the billing page when this is a shell page.
void SalesHistoryScreen::_buildHeader(QVBoxLayout* layout) {
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Regular Sales History"), this);
    title->setObjectName(QStringLiteral("historyTitle"));
    title->setProperty("role", QStringLiteral("title"));
    auto* subtitle = new QLabel(
        QStringLiteral("View, search, reprint, or inspect all generated POS sales and customer bills"), this);
    subtitle->setProperty("role", QStringLiteral("subtitle"));
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    // An empty std::function tests false, so a screen created without a callback gets neither the
    // button nor the shortcut, and the lambdas below never call an empty function.
    if (_openPosTerminal) {
        auto* pos = new QPushButton(Icons::icon(Icons::Kind::Cart, Qt::white, 16),
                                    QStringLiteral("Open POS Terminal (F1)"), this);
        pos->setObjectName(QStringLiteral("openPosButton"));
        pos->setAccessibleName(pos->text());
        pos->setProperty("role", QStringLiteral("primary"));
        connect(pos, &QPushButton::clicked, this, [this] { _openPosTerminal(); });
        // The context limits F1 to moments when the focus is on this screen or one of its
        // children, so it does not fire while the user works elsewhere in the same window.
        auto* f1 =
            new QShortcut(QKeySequence(Qt::Key_F1), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(f1, &QShortcut::activated, this, [this] { _openPosTerminal(); });
        header->addWidget(pos, 0, Qt::AlignTop);
    }
    layout->addLayout(header);
}

// The four totals of the loaded list.
void SalesHistoryScreen::_buildTotals(QVBoxLayout* layout) {
    auto* cards = new QHBoxLayout;
    // The values start blank; _redraw() fills them during the first reload().
    _countCard = new MetricCard(QStringLiteral("Total Invoices"), QString(), QString(), Icons::Kind::Document,
                                AppTheme::status(AppTheme::Status::Blue), {}, this);
    _revenueCard = new MetricCard(QStringLiteral("Total Revenue"), QString(), QString(), Icons::Kind::Ledger,
                                  AppTheme::status(AppTheme::Status::Indigo), {}, this);
    _receivedCard = new MetricCard(QStringLiteral("Total Received"), QString(), QString(), Icons::Kind::Check,
                                   AppTheme::status(AppTheme::Status::Green), {}, this);
    _dueCard = new MetricCard(QStringLiteral("Pending / Due Khata"), QString(), QString(),
                              Icons::Kind::Warning, AppTheme::status(AppTheme::Status::Red), {}, this);
    _countCard->setObjectName(QStringLiteral("totalInvoicesCard"));
    _revenueCard->setObjectName(QStringLiteral("totalRevenueCard"));
    _receivedCard->setObjectName(QStringLiteral("totalReceivedCard"));
    _dueCard->setObjectName(QStringLiteral("pendingDueCard"));
    // Equal stretch factors share the row's width evenly among the cards.
    for (MetricCard* card : {_countCard, _revenueCard, _receivedCard, _dueCard})
        cards->addWidget(card, 1);
    layout->addLayout(cards);
}

// The search, the payment-mode and date filters, and the refresh button.
void SalesHistoryScreen::_buildFilters(QVBoxLayout* layout) {
    auto* filterCard = new QFrame(this);
    filterCard->setProperty("role", QStringLiteral("card"));
    auto* filters = new QHBoxLayout(filterCard);
    _search = new QLineEdit(filterCard);
    _search->setObjectName(QStringLiteral("historySearch"));
    _search->setPlaceholderText(QStringLiteral("Search by Invoice #, Customer name, or Phone..."));
    _search->setAccessibleName(QStringLiteral("Search"));
    _search->setClearButtonEnabled(true);
    // The search waits for a pause in typing, so a name typed letter by letter is looked up once;
    // Enter, and emptying the field, look it up at once.
    _searchPause = new QTimer(this);
    // One timeout per start; a repeating timer would query the store again every 250 ms after the
    // typing ended.
    _searchPause->setSingleShot(true);
    _searchPause->setInterval(kSearchPauseMs);
    connect(_searchPause, &QTimer::timeout, this, &SalesHistoryScreen::reload);
    // start() on a running timer begins the wait again. With keys at 0, 100 and 200 ms the search
    // runs once, at about 450 ms. Text of spaces alone counts as empty and reloads at once.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.trimmed().isEmpty())
            reload();
        else
            _searchPause->start();
    });
    connect(_search, &QLineEdit::returnPressed, this, &SalesHistoryScreen::reload);
    auto* modeLabel = new QLabel(QStringLiteral("Payment Mode"), filterCard);
    modeLabel->setProperty("role", QStringLiteral("fieldLabel"));
    _mode = new QComboBox(filterCard);
    _mode->setObjectName(QStringLiteral("paymentModeFilter"));
    _mode->setAccessibleName(QStringLiteral("Payment Mode"));
    _mode->addItems(paymentModes());
    modeLabel->setBuddy(_mode);
    // activated is emitted only when the user picks an entry, so filling the box or setting it
    // from code does not start a load.
    connect(_mode, &QComboBox::activated, this, &SalesHistoryScreen::reload);
    _dateButton = new QPushButton(filterCard);
    _dateButton->setObjectName(QStringLiteral("dateFilterButton"));
    connect(_dateButton, &QPushButton::clicked, this, &SalesHistoryScreen::openDatePicker);
    _clearDate =
        iconButton(Icons::icon(Icons::Kind::Cancel, AppTheme::status(AppTheme::Status::Red)),
                   QStringLiteral("Clear Date Filter"), QStringLiteral("clearDateButton"), filterCard);
    // An empty date lifts the day limit, and setDateFilter() reloads, after which _redraw() hides
    // this button again.
    connect(_clearDate, &QToolButton::clicked, this, [this] { setDateFilter(std::nullopt); });
    auto* refresh =
        iconButton(Icons::icon(Icons::Kind::Refresh, AppTheme::status(AppTheme::Status::Blue)),
                   QStringLiteral("Refresh Sales List"), QStringLiteral("refreshButton"), filterCard);
    connect(refresh, &QToolButton::clicked, this, &SalesHistoryScreen::reload);
    filters->addWidget(_search, 3);
    filters->addWidget(modeLabel);
    filters->addWidget(_mode, 1);
    filters->addWidget(_dateButton);
    filters->addWidget(_clearDate);
    filters->addWidget(refresh);
    layout->addWidget(filterCard);
}

// The list: a spinner while loading, a message when empty, otherwise the table.
void SalesHistoryScreen::_buildList(QVBoxLayout* layout) {
    // The pages are told apart by index alone: 0 is the spinner, 1 the empty message, 2 the table.
    // _redraw() uses these numbers, so the addWidget() calls at the end must keep this order.
    _states = new QStackedWidget(this);
    auto* spinnerBox = new QWidget(_states);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    auto* spinner = new Spinner(AppTheme::status(AppTheme::Status::Indigo), 32, spinnerBox);
    spinner->setObjectName(QStringLiteral("historySpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    auto* emptyBox = new QWidget(_states);
    emptyBox->setObjectName(QStringLiteral("historyEmpty"));
    auto* emptyLayout = new QVBoxLayout(emptyBox);
    auto* emptyTitle = new QLabel(QStringLiteral("No sales invoices found"), emptyBox);
    emptyTitle->setProperty("role", QStringLiteral("sectionTitle"));
    auto* emptyText = new QLabel(
        QStringLiteral("Invoices generated in the Sales POS terminal will appear here automatically."),
        emptyBox);
    emptyText->setProperty("role", QStringLiteral("subtitle"));
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(emptyText, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    _table = new QTableView(_states);
    _table->setObjectName(QStringLiteral("historyTable"));
    _table->setAccessibleName(QStringLiteral("Sales invoices"));
    _table->setModel(_model);
    // A view does not take ownership of its delegate, so the table is given as the parent to have
    // it deleted along with the table.
    auto* delegate = new SalesHistoryDelegate(_table);
    _table->setItemDelegate(delegate);
    RecordTable::configure(*_table, RowButtonDelegate::rowHeight);
    _table->horizontalHeader()->setMinimumSectionSize(60);
    _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(delegate, &RowButtonDelegate::buttonClicked, this, &SalesHistoryScreen::openPreview);
    // Activating a row, for example with Enter, opens the same preview as its button. Both routes
    // end in openPreview(), which checks the row.
    connect(_table, &QTableView::activated, this,
            [this](const QModelIndex& index) { openPreview(index.row()); });
    _states->addWidget(spinnerBox);
    _states->addWidget(emptyBox);
    _states->addWidget(_table);
    layout->addWidget(_states, 1);
}

// No callback is passed, so _buildHeader() leaves out the billing button and F1. The screen is
// also created without a parent and handed straight to the overlay.
QWidget* SalesHistoryScreen::openAsPage(AppContext& ctx, QWidget* anchor) {
    return OverlayScreen::open(anchor, QStringLiteral("Sales History"), new SalesHistoryScreen(ctx));
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored. They are skipped, so only a show made by the application reads the list again.
void SalesHistoryScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        reload();
}

// The filter is stored before reload() because the query and the button's label are both built
// from _dateFilter. Passing no date removes the limit.
void SalesHistoryScreen::setDateFilter(std::optional<QDate> day) {
    _dateFilter = day;
    reload();
}

// open() returns at once instead of waiting for an answer, so the chosen day arrives through the
// accepted signal. Cancelling leaves the current filter as it is.
void SalesHistoryScreen::openDatePicker() {
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("historyDateDialog"));
    dialog->setWindowTitle(QStringLiteral("Filter by Date"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("historyCalendar"));
    const QDate today = Clock::now().date();
    calendar->setMinimumDate(QDate(2020, 1, 1));
    calendar->setMaximumDate(today.addDays(365));
    // Starts at the active filter day, or at today when there is none, so reopening the dialog
    // continues from the earlier choice.
    calendar->setSelectedDate(_dateFilter.value_or(today));
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Enter or a double-click on a day confirms it without going to the OK button.
    connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    // Reading the calendar here is valid although the dialog deletes itself on close: that
    // deletion is deferred to the event loop, after this signal has been handled.
    connect(dialog, &QDialog::accepted, this, [this, calendar] { setDateFilter(calendar->selectedDate()); });
    dialog->open();
    calendar->setFocus();
}

// Rows outside the list are ignored. With three invoices, 0 to 2 open a preview, while -1 and 3 do
// nothing.
void SalesHistoryScreen::openPreview(int row) {
    if (row < 0 || row >= _model->rowCount())
        return;
    InvoicePreviewScreen::open(_ctx, _model->invoiceAt(row), this);
}

bool SalesHistoryScreen::isSearchPending() const {
    return _searchPause->isActive();
}

void SalesHistoryScreen::reload() {
    // This load already uses the current text. A timer left running after Enter, a mode change or
    // a refresh would repeat the same query moments later.
    _searchPause->stop();
    _loading = true;
    _redraw();

    DatabaseHelper::InvoiceFilter filter;
    // The query stays unset for blank text, so spaces alone do not narrow the list.
    const QString text = _search->text().trimmed();
    if (!text.isEmpty())
        filter.query = text;
    filter.paymentMode = _mode->currentText();
    if (_dateFilter) {
        // The day is taken in local time. A filter on 5 March runs from 00:00:00.000 to
        // 23:59:59.999 of that day.
        filter.startDate = QDateTime(*_dateFilter, QTime(0, 0), Qt::LocalTime);
        // To the last millisecond of the day: stored times carry milliseconds, and a bill at
        // 23:59:59.400 belongs to that day too.
        filter.endDate = QDateTime(*_dateFilter, QTime(23, 59, 59, 999), Qt::LocalTime);
    }
    try {
        // The store is asked first and the model is set only with a finished result, so an
        // exception from the query leaves the model untouched.
        _model->setInvoices(DatabaseHelper::instance().getInvoices(loadLimit, filter));
    } catch (const std::exception& error) {
        // The previous list stays.
        qWarning().noquote() << "Loading the sales history failed:" << error.what();
        BottomNotice::showError(this, QStringLiteral("Could not load the sales history: ") +
                                          QString::fromUtf8(error.what()));
    }
    // Reached after a success and after a caught error alike, so a failed load does not leave the
    // list on the spinner page.
    _loading = false;
    _redraw();
}

// Called twice by reload(), before and after the query. The first time, the date button already
// shows the new filter while the totals still come from the previous invoices.
void SalesHistoryScreen::_redraw() {
    if (_dateFilter) {
        _dateButton->setText(Formatters::date(QDateTime(*_dateFilter, QTime(0, 0), Qt::LocalTime)));
        _dateButton->setProperty("role", QStringLiteral("primary"));
    } else {
        _dateButton->setText(QStringLiteral("Filter by Date"));
        // An invalid QVariant removes the dynamic property, which returns the button to its plain
        // look.
        _dateButton->setProperty("role", QVariant());
    }
    _dateButton->setAccessibleName(_dateButton->text());
    // Style sheet rules that depend on a property are not evaluated again when it changes.
    // Unpolishing and polishing applies the new role; without this the button would keep its
    // former colours.
    _dateButton->style()->unpolish(_dateButton);
    _dateButton->style()->polish(_dateButton);
    _clearDate->setVisible(_dateFilter.has_value());

    // The sums cover the invoices held by the model, at most loadLimit of them, so they follow the
    // filters and do not describe the whole store.
    double revenue = 0;
    double received = 0;
    double due = 0;
    for (const InvoiceModel& invoice : _model->invoices()) {
        revenue += invoice.totalAmount;
        received += invoice.paidAmount;
        due += invoice.dueAmount;
    }
    _countCard->setValue(QString::number(_model->rowCount()));
    _revenueCard->setValue(Formatters::currency(revenue));
    _receivedCard->setValue(Formatters::currency(received));
    _dueCard->setValue(Formatters::currency(due));

    if (_loading)
        _states->setCurrentIndex(0);
    else
        _states->setCurrentIndex(_model->rowCount() == 0 ? 1 : 2);
    // Column widths depend on the cell contents, so they are measured again after a load, and only
    // when there are rows to measure.
    if (!_loading && _model->rowCount() > 0)
        _table->resizeColumnsToContents();
}
