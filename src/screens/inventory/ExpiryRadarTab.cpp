/*
 * Shows three stacked cards of batches, grouped by how close they are to expiry. The constructor
 * lists the cards in _cards, has _buildCard() create the widgets and model of each, and then calls
 * refresh(). From then on refresh() fetches the list for each card's kind from the inventory and
 * updates the count, rows, visibility and height. It uses the pointers that _buildCard() stores,
 * so the cards must be built first. The lists do not scroll themselves: they are made as tall as
 * their rows, and the one outer scroll area moves the whole column.
 */
#include "ExpiryRadarTab.h"

#include "StockBatchDelegate.h"
#include "components/common/BottomNotice.h"
#include "components/common/Icons.h"
#include "core/AppTheme.h"
#include "providers/InventoryProvider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Returns an invalid colour for a kind without an accent, which callers must test with isValid()
// before putting its name into a style sheet.
QColor headerColor(StockBatchModel::Kind kind) {
    switch (kind) {
    case StockBatchModel::Kind::Expired:
        return AppTheme::status(AppTheme::Status::Red);
    case StockBatchModel::Kind::Urgent:
        return AppTheme::status(AppTheme::Status::Amber);
    default:
        return {};
    }
}

} // namespace

ExpiryRadarTab::ExpiryRadarTab(InventoryProvider& inventory, QWidget* parent)
    : QWidget(parent), _inventory(inventory) {
    setObjectName(QStringLiteral("expiryRadarTab"));
    // The order matters twice: _cards[0] to _cards[2] are paired by position with their empty
    // texts below, and _card() falls back to the first entry.
    _cards = {{StockBatchModel::Kind::Expired, QStringLiteral("Expired Batches")},
              {StockBatchModel::Kind::Urgent, QStringLiteral("Expiring within 30 Days")},
              {StockBatchModel::Kind::Near, QStringLiteral("Expiring within 90 Days")}};

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("radarScroll"));
    // Lets the column follow the width of the viewport; otherwise it would keep its own size when
    // the tab is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget(scroll);
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(
        _buildCard(_cards[0], QStringLiteral("No expired medicines in stock. Great work! 👍"), column));
    layout->addWidget(_buildCard(_cards[1], QStringLiteral("No medicines expiring within 30 days."), column));
    layout->addWidget(_buildCard(_cards[2], QStringLiteral("No medicines expiring in 90 days."), column));
    // Takes up spare height, so short cards stay at the top instead of being spread over the tab.
    layout->addStretch(1);
    scroll->setWidget(column);
    outer->addWidget(scroll);
    refresh();
}

QFrame* ExpiryRadarTab::_buildCard(Card& card, const QString& emptyText, QWidget* parent) {
    // The prefix for the object names of a card's parts: the Urgent card gets urgentCard,
    // urgentHeader, urgentEmpty and urgentList. The border rule below selects the frame by this
    // name.
    static const QHash<int, QString> names{
        {static_cast<int>(StockBatchModel::Kind::Expired), QStringLiteral("expired")},
        {static_cast<int>(StockBatchModel::Kind::Urgent), QStringLiteral("urgent")},
        {static_cast<int>(StockBatchModel::Kind::Near), QStringLiteral("near")}};
    const QString name = names.value(static_cast<int>(card.kind));
    auto* frame = new QFrame(parent);
    frame->setObjectName(name + QStringLiteral("Card"));
    frame->setProperty("role", QStringLiteral("card"));
    const QColor accent = headerColor(card.kind);
    // The rule names the frame because QLabel and QListView also derive from QFrame; a bare QFrame
    // selector would outline the children too. The Near card has no accent and gets no rule of its
    // own.
    if (accent.isValid())
        frame->setStyleSheet(
            QStringLiteral("QFrame#%1 { border: 1px solid %2; }").arg(frame->objectName(), accent.name()));
    auto* layout = new QVBoxLayout(frame);

    auto* headerRow = new QHBoxLayout;
    auto* icon = new QLabel(frame);
    // The defaults serve the Near card; the two kinds with an accent replace both the icon and its
    // colour.
    Icons::Kind iconKind = Icons::Kind::Clock;
    QColor iconColor = AppTheme::status(AppTheme::Status::Blue);
    if (card.kind == StockBatchModel::Kind::Expired) {
        iconKind = Icons::Kind::Danger;
        iconColor = accent;
    } else if (card.kind == StockBatchModel::Kind::Urgent) {
        iconKind = Icons::Kind::Timer;
        iconColor = accent;
    }
    icon->setPixmap(Icons::icon(iconKind, iconColor, 20).pixmap(20, 20));
    card.header = new QLabel(frame);
    card.header->setObjectName(name + QStringLiteral("Header"));
    card.header->setProperty("role", QStringLiteral("sectionTitle"));
    if (accent.isValid())
        card.header->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
    headerRow->addWidget(icon);
    headerRow->addWidget(card.header, 1);
    // The button exists once, in the Expired card. _returnButton stays null until that card is
    // built, and refresh() touches it only while handling that card.
    if (card.kind == StockBatchModel::Kind::Expired) {
        _returnButton = new QPushButton(Icons::icon(Icons::Kind::Return, Qt::white, 16),
                                        QStringLiteral("Return to Supplier"), frame);
        _returnButton->setObjectName(QStringLiteral("returnToSupplierButton"));
        _returnButton->setAccessibleName(_returnButton->text());
        _returnButton->setProperty("role", QStringLiteral("danger"));
        connect(_returnButton, &QPushButton::clicked, this,
                [this] { BottomNotice::showSuccess(this, QString::fromUtf8(returnNotice)); });
        headerRow->addWidget(_returnButton);
    }
    layout->addLayout(headerRow);

    card.empty = new QLabel(emptyText, frame);
    card.empty->setObjectName(name + QStringLiteral("Empty"));
    card.empty->setProperty("role", QStringLiteral("subtitle"));
    layout->addWidget(card.empty);

    // A view does not take ownership of its model or delegate, so both need a parent: the tab owns
    // the model, and the list owns its delegate.
    card.model = new StockBatchModel(card.kind, QString(), this);
    card.list = new QListView(frame);
    card.list->setObjectName(name + QStringLiteral("List"));
    card.list->setAccessibleName(card.title);
    card.list->setModel(card.model);
    card.list->setItemDelegate(new StockBatchDelegate(card.list));
    // Lets the view measure one row and reuse the result. This holds as long as the delegate gives
    // each row the same height, which the height sum in refresh() also relies on.
    card.list->setUniformItemSizes(true);
    card.list->setFrameShape(QFrame::NoFrame);
    card.list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    card.list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(card.list);
    return frame;
}

// Returns the first card, Expired, for a kind that has none. This relies on _cards being
// non-empty, which the constructor ensures.
ExpiryRadarTab::Card& ExpiryRadarTab::_card(StockBatchModel::Kind kind) {
    for (Card& card : _cards) {
        if (card.kind == kind)
            return card;
    }
    return _cards.front();
}

const ExpiryRadarTab::Card& ExpiryRadarTab::_card(StockBatchModel::Kind kind) const {
    // The non-const overload only searches and changes nothing, so casting const away here
    // modifies no member; the result becomes const again on return.
    return const_cast<ExpiryRadarTab*>(this)->_card(kind);
}

StockBatchModel* ExpiryRadarTab::model(StockBatchModel::Kind kind) const {
    return _card(kind).model;
}

QLabel* ExpiryRadarTab::header(StockBatchModel::Kind kind) const {
    return _card(kind).header;
}

void ExpiryRadarTab::refresh() {
    for (Card& card : _cards) {
        QList<BatchModel> batches;
        switch (card.kind) {
        case StockBatchModel::Kind::Expired:
            batches = _inventory.expiredBatches();
            break;
        case StockBatchModel::Kind::Urgent:
            batches = _inventory.urgentExpiringBatches();
            break;
        // Near is the one remaining kind in _cards, so it is served by the default branch.
        default:
            batches = _inventory.nearExpiringBatches();
            break;
        }
        // Taken before the list is moved into the model, because the moved-from list can no longer
        // be relied on for its size in the lines below.
        const auto count = batches.size();
        card.header->setText(QStringLiteral("%1 (%2)").arg(card.title).arg(count));
        card.model->setBatches(std::move(batches));
        // Exactly one of the two shows: the empty text at a count of 0, the list otherwise.
        card.empty->setVisible(count == 0);
        card.list->setVisible(count > 0);
        // Full height for the rows plus 2 pixels: three batches give 3 * rowHeight + 2. With the
        // scroll bars off, a smaller height would leave the last rows without a visible way to
        // reach them.
        card.list->setFixedHeight(static_cast<int>(count) * StockBatchDelegate::rowHeight + 2);
        if (card.kind == StockBatchModel::Kind::Expired)
            _returnButton->setVisible(count > 0);
    }
}
