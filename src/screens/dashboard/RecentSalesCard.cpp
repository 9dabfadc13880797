/*
 * Builds the card once, as a stack of three pages (0 the rows, 1 the empty text, 2 the failure
 * text), and afterwards switches pages and swaps rows. setSales replaces the row buttons and picks
 * page 0 or 1; setFailed writes its message and picks page 2, leaving the old rows in the hidden
 * list. A click on a row hands the copy of the invoice held by its handler to the callback given
 * at construction. The rows layout is the record of which buttons are current: rows() reads it,
 * and setSales clears the card through it.
 */
#include "RecentSalesCard.h"

#include "components/common/Icons.h"
#include "components/common/StatusPill.h"
#include "core/AppTheme.h"
#include "core/Formatters.h"
#include "providers/DashboardSummary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel* label(const QString& text, const char* role, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setProperty("role", QString::fromLatin1(role));
    return l;
}

// One sale as a flat button: the name (bold) over the invoice number, the status pill, the total.
QPushButton* saleRow(const InvoiceModel& invoice, QWidget* parent) {
    // One flag picks both the word and the pill colour, so the two cannot disagree.
    const bool unpaid = DashboardSummary::isUnpaid(invoice);
    const QString status = unpaid ? QStringLiteral("Unpaid") : QStringLiteral("Paid");
    const QString amount = Formatters::currency(invoice.totalAmount);
    auto* row = new QPushButton(parent);
    row->setObjectName(QStringLiteral("recentSaleRow"));
    row->setFlat(true);
    row->setAutoDefault(false);
    row->setMinimumHeight(52);
    // The button has no text of its own, so a screen reader needs this name. The four values go
    // into one arg call, which fills them in a single pass: a "%2" inside a customer's name stays
    // as typed.
    row->setAccessibleName(
        QStringLiteral("%1, %2, %3, %4").arg(invoice.customerName, invoice.invoiceNumber, status, amount));
    // The selector names the button, so the labels inside it do not get the bottom border too.
    row->setStyleSheet(QStringLiteral("QPushButton#recentSaleRow { text-align: left; border: none; "
                                      "border-bottom: 1px solid palette(midlight); border-radius: 0; }"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    auto* names = new QVBoxLayout;
    auto* name = new QLabel(invoice.customerName, row);
    name->setObjectName(QStringLiteral("recentSaleCustomer"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* number = label(invoice.invoiceNumber, "subtitle", row);
    number->setObjectName(QStringLiteral("recentSaleNumber"));
    names->addWidget(name);
    names->addWidget(number);
    // The stretches 3, 2 and 2 and the side margins of 8 repeat those of the column heads in the
    // constructor; change both together or the columns no longer line up.
    layout->addLayout(names, 3);
    StatusPill::Look look{.text = status,
                          .foreground =
                              AppTheme::status(unpaid ? AppTheme::Status::Red : AppTheme::Status::Green),
                          .background = {},
                          .icon = Icons::Kind::Dot};
    // Derived from the foreground, so it has to follow the initialiser above.
    look.background = AppTheme::paleBackground(look.foreground);
    auto* pill = new StatusPill(look, row);
    pill->setObjectName(QStringLiteral("recentSaleStatus"));
    layout->addWidget(pill, 2, Qt::AlignLeft | Qt::AlignVCenter);
    auto* total = new QLabel(amount, row);
    total->setObjectName(QStringLiteral("recentSaleAmount"));
    total->setFont(bold);
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(total, 2);
    // The labels and the pill cover the button; this lets the mouse reach the button through them.
    // It comes last because findChildren sees just the children that exist by now.
    for (QWidget* child : row->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

} // namespace

// The first callback moves into the "View All" handler, while the second is kept as a member
// because setSales connects new rows to it each time. Both must hold a function: calling an empty
// std::function throws.
RecentSalesCard::RecentSalesCard(std::function<void()> viewAll, std::function<void(const InvoiceModel&)> open,
                                 QWidget* parent)
    : QFrame(parent), _open(std::move(open)) {
    setObjectName(QStringLiteral("recentSalesCard"));
    setProperty("role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(label(QStringLiteral("Recent Sales"), "sectionTitle", this));
    titles->addWidget(label(QStringLiteral("Your 5 most recent sales."), "subtitle", this));
    top->addLayout(titles, 1);
    auto* all = new QPushButton(QStringLiteral("View All"), this);
    all->setObjectName(QStringLiteral("viewAllSalesButton"));
    all->setAccessibleName(all->text());
    all->setFlat(true);
    all->setAutoDefault(false);
    connect(all, &QPushButton::clicked, this, [viewAll = std::move(viewAll)] { viewAll(); });
    top->addWidget(all, 0, Qt::AlignTop);
    layout->addLayout(top);

    _states = new QStackedWidget(this);
    // The list: column heads, then the rows.
    _rowsBox = new QWidget(_states);
    auto* list = new QVBoxLayout(_rowsBox);
    list->setContentsMargins(0, 0, 0, 0);
    auto* heads = new QHBoxLayout;
    heads->setContentsMargins(8, 0, 8, 0);
    heads->addWidget(label(QStringLiteral("Customer"), "fieldLabel", _rowsBox), 3);
    heads->addWidget(label(QStringLiteral("Status"), "fieldLabel", _rowsBox), 2);
    auto* amountHead = label(QStringLiteral("Amount"), "fieldLabel", _rowsBox);
    amountHead->setAlignment(Qt::AlignRight);
    heads->addWidget(amountHead, 2);
    list->addLayout(heads);
    _rowsLayout = new QVBoxLayout;
    _rowsLayout->setSpacing(0);
    list->addLayout(_rowsLayout);
    // Takes the spare height, so a short list stays at the top.
    list->addStretch(1);

    auto* empty = new QWidget(_states);
    empty->setObjectName(QStringLiteral("recentSalesEmpty"));
    auto* emptyLayout = new QVBoxLayout(empty);
    auto* icon = new QLabel(empty);
    icon->setPixmap(
        Icons::icon(Icons::Kind::Document, AppTheme::status(AppTheme::Status::Grey), 40).pixmap(40, 40));
    auto* emptyTitle = label(QStringLiteral("No sales recorded yet"), "sectionTitle", empty);
    emptyTitle->setObjectName(QStringLiteral("recentSalesEmptyTitle"));
    auto* emptyText =
        label(QStringLiteral("Click \"+ New Sale\" to generate your first invoice"), "subtitle", empty);
    emptyText->setObjectName(QStringLiteral("recentSalesEmptyText"));
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(icon, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(emptyText, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);

    _failure = label(QString(), "fieldError", _states);
    _failure->setObjectName(QStringLiteral("recentSalesFailure"));
    _failure->setWordWrap(true);
    _failure->setAlignment(Qt::AlignCenter);

    // The order of these three calls fixes the page numbers that setSales and setFailed use.
    _states->addWidget(_rowsBox);
    _states->addWidget(empty);
    _states->addWidget(_failure);
    layout->addWidget(_states, 1);
    // Until the first setSales or setFailed the card shows the empty text.
    _states->setCurrentIndex(1);
}

// Makes one row per sale in the order given. The five named in the subtitle are not enforced here,
// so the caller limits the list.
void RecentSalesCard::setSales(const QList<InvoiceModel>& sales) {
    // rows() returns a list of its own, so taking widgets out of the layout does not disturb this
    // loop.
    for (QPushButton* old : rows()) {
        _rowsLayout->removeWidget(old);
        // Deletion waits for the event loop, so a row may still be inside its own click handler
        // when the list is replaced. Hiding it keeps it from being seen until then.
        old->deleteLater();
        old->hide();
    }
    for (const InvoiceModel& invoice : sales) {
        QPushButton* row = saleRow(invoice, _rowsBox);
        // The invoice is captured by value because the caller's list may be gone when the click
        // comes.
        connect(row, &QPushButton::clicked, this, [this, invoice] { _open(invoice); });
        _rowsLayout->addWidget(row);
    }
    _states->setCurrentIndex(sales.isEmpty() ? 1 : 0);
}

void RecentSalesCard::setFailed(const QString& message) {
    _failure->setText(QStringLiteral("Recent sales could not be read: ") + message);
    _states->setCurrentIndex(2);
}

QList<QPushButton*> RecentSalesCard::rows() const {
    QList<QPushButton*> found;
    // An item without a widget gives null here, and the cast then skips it.
    for (int i = 0; i < _rowsLayout->count(); ++i)
        if (auto* row = qobject_cast<QPushButton*>(_rowsLayout->itemAt(i)->widget()))
            found << row;
    return found;
}
