/*
 * Lists the operator's announcements as cards, with a spinner while they are read and a separate
 * page when there are none. The constructor, F5 and the refresh button in the bar all lead to
 * fetchBroadcasts(), which waits for the cloud, rebuilds the cards from the result and leaves the
 * choice of page to showState(). The loading flag and the list of broadcasts are the state they
 * share: the flag keeps a refresh from overlapping a running read, and the list outlives a failed
 * one.
 */
#include "NotificationsScreen.h"

#include "components/common/BottomNotice.h"
#include "components/common/Icons.h"
#include "components/common/OverlayScreen.h"
#include "components/common/Spinner.h"
#include "core/AppTheme.h"
#include "core/Formatters.h"
#include "services/FirebaseSyncService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Texts from the cloud are shown as they are: never read as rich text, never a followed link.
QLabel* plainLabel(const QString& text, QWidget* parent, const char* name, const char* role = nullptr) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setText(text);
    // Without a role the property stays unset, and the caller styles the label itself.
    if (role)
        label->setProperty("role", role);
    return label;
}

// Goes by the style and not the priority text, so the icon and the colour of a card always match.
Icons::Kind iconOf(BroadcastItem::Style style) {
    switch (style) {
    case BroadcastItem::Style::Danger:
        return Icons::Kind::ErrorCircle;
    case BroadcastItem::Style::Warning:
        return Icons::Kind::Warning;
    case BroadcastItem::Style::Success:
        return Icons::Kind::Check;
    case BroadcastItem::Style::Info:
        break;
    }
    return Icons::Kind::Megaphone;
}

} // namespace

NotificationsScreen::NotificationsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notificationsScreen"));
    setFocusPolicy(Qt::StrongFocus); // F5 refreshes while the screen has the focus
    const AppTheme::Colors& theme = AppTheme::lightTheme();

    _states = new QStackedWidget(this);
    _loadingPage = new QWidget(_states);
    auto* loadingLayout = new QVBoxLayout(_loadingPage);
    auto* spinner = new Spinner(theme.primary, 32, _loadingPage);
    spinner->setObjectName(QStringLiteral("notificationsSpinner"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);

    _emptyPage = new QWidget(_states);
    _emptyPage->setObjectName(QStringLiteral("notificationsEmpty"));
    auto* emptyLayout = new QVBoxLayout(_emptyPage);
    // This stretch and the one after the texts share the spare height, which centres the group
    // vertically.
    emptyLayout->addStretch();
    auto* bell = new QLabel(_emptyPage);
    bell->setPixmap(Icons::icon(Icons::Kind::Bell, theme.mutedText, 56).pixmap(56, 56));
    emptyLayout->addWidget(bell, 0, Qt::AlignHCenter);
    auto* emptyTitle = plainLabel(QStringLiteral("No notifications at this time"), _emptyPage,
                                  "notificationsEmptyTitle", "sectionTitle");
    emptyLayout->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    auto* emptyLine = plainLabel(QStringLiteral("All platform announcements and alerts will appear here."),
                                 _emptyPage, "notificationsEmptyLine", "subtitle");
    emptyLayout->addWidget(emptyLine, 0, Qt::AlignHCenter);
    emptyLayout->addStretch();

    _listPage = new QScrollArea(_states);
    _listPage->setObjectName(QStringLiteral("notificationsList"));
    auto* scroll = static_cast<QScrollArea*>(_listPage);
    // Lets the cards take the width of the view, so long messages wrap.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget(scroll);
    _cards = new QVBoxLayout(column);
    _cards->setContentsMargins(16, 16, 16, 16);
    _cards->setSpacing(12);
    // The stretch stays the last item for the life of the screen: it keeps a few cards at the top,
    // and fetchBroadcasts() counts on it when it clears and inserts.
    _cards->addStretch();
    scroll->setWidget(column);

    _states->addWidget(_loadingPage);
    _states->addWidget(_emptyPage);
    _states->addWidget(_listPage);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_states);

    auto* reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // The key works while the focus is on the screen or on a widget inside it, such as a card, and
    // leaves F5 free for the rest of the window.
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, &NotificationsScreen::refresh);

    showState();
    // Comes last because the coroutine runs at once up to its first wait and already switches
    // pages. Its callback is empty, as the coroutine shows its own result.
    QCoro::connect(fetchBroadcasts(), this, [] {});
}

OverlayScreen* NotificationsScreen::open(QWidget* anyWidgetInWindow) {
    auto* screen = new NotificationsScreen;
    OverlayScreen* overlay =
        OverlayScreen::open(anyWidgetInWindow, QStringLiteral("Broadcasts & Notifications"), screen);
    auto* refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("notificationsRefreshButton"));
    refresh->setProperty("role", "icon");
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setAccessibleName(QStringLiteral("Refresh"));
    refresh->setIcon(Icons::icon(Icons::Kind::Refresh, AppTheme::lightTheme().mutedText, 20));
    refresh->setIconSize(QSize(20, 20));
    refresh->setCursor(Qt::PointingHandCursor);
    overlay->addBarWidget(refresh);
    // The screen is the receiver, so the connection ends with it and a late click cannot reach a
    // deleted screen.
    connect(refresh, &QToolButton::clicked, screen, &NotificationsScreen::refresh);
    // F5 needs the focus inside the screen, so it is given as soon as the screen is open.
    screen->setFocus();
    return overlay;
}

void NotificationsScreen::refresh() {
    // One read at a time: F5 pressed twice in a row starts a single fetch, and the second press is
    // dropped, not queued.
    if (_loading)
        return;
    QCoro::connect(fetchBroadcasts(), this, [] {});
}

QCoro::Task<void> NotificationsScreen::fetchBroadcasts() {
    // Set before the wait, so that refresh() is blocked from the first moment of the read.
    _loading = true;
    showState();
    // The coroutine may outlast the screen; the guarded pointer turns null when the screen is
    // deleted, and is tested before any member is used again.
    const QPointer<NotificationsScreen> self(this);
    // Lives in the coroutine's frame, so its address stays valid for the call across the wait.
    QString why;
    const auto documents = co_await FirebaseSyncService::instance().listRootCollectionDocuments(
        QStringLiteral("platform_broadcasts"), &why);
    if (!self)
        co_return; // closed meanwhile: nothing to redraw
    // A failed read keeps what is shown and says so.
    if (!documents)
        BottomNotice::showError(this, QStringLiteral("Could not load the notifications: ") + why);
    // After a failure the old broadcasts and cards stay as they were, and showState() brings them
    // back. If the very first read fails, the list is still empty and the empty page appears with
    // the notice.
    if (documents) {
        _broadcasts = BroadcastItem::shown(*documents);
        // Stops at one item, the stretch. With three cards the count is 4, and three rounds from
        // the front leave 1. The layout item does not own the card, so each is deleted separately.
        while (_cards->count() > 1) {
            QLayoutItem* item = _cards->takeAt(0);
            delete item->widget();
            delete item;
        }
        // Card i goes in at position i, which keeps the sorted order and pushes the stretch along
        // behind the cards. The layout also gives the card its parent, which makeCard() leaves
        // unset.
        for (qsizetype i = 0; i < _broadcasts.size(); ++i)
            _cards->insertWidget(static_cast<int>(i), makeCard(_broadcasts[i]));
    }
    // The flag falls before showState() reads it, and the signal comes last, so a receiver sees
    // the finished page and may call refresh() again.
    _loading = false;
    showState();
    Q_EMIT fetchFinished();
}

void NotificationsScreen::showState() {
    if (_loading)
        _states->setCurrentWidget(_loadingPage);
    else
        _states->setCurrentWidget(_broadcasts.isEmpty() ? _emptyPage : _listPage);
}

// Builds one card: icon, title with date, and badge in a top row, with the message below. The
// layout of the caller must take it over, as it is returned without a parent.
QWidget* NotificationsScreen::makeCard(const BroadcastItem& item) {
    const BroadcastItem::Style style = item.style();
    const QColor color = BroadcastItem::color(style);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("broadcastCard"));
    card->setProperty("role", "card");
    // Tab reaches each card, so its name and description can be read out without a mouse.
    card->setFocusPolicy(Qt::TabFocus);
    card->setAccessibleName(item.title);
    // Badge, date and message in one text; an undated warning saying "Backup paused" gives
    // "WARNING. Backup paused".
    card->setAccessibleDescription(
        item.badge() + QStringLiteral(". ") +
        (item.createdAt ? Formatters::dateTime(item.createdAt) + QStringLiteral(". ") : QString()) +
        item.message);

    auto* icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("broadcastIcon"));
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Icons::icon(iconOf(style), color, 22).pixmap(22, 22));
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                            .arg(AppTheme::css(AppTheme::paleBackground(color))));
    // The pixmap no longer tells which icon it came from, so the kind is kept beside it as a
    // number.
    icon->setProperty("iconKind", static_cast<int>(iconOf(style)));

    auto* title = plainLabel(item.title, card, "broadcastTitle");
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 11pt;"));
    title->setWordWrap(true);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    // An undated item gets no date line at all; the date that stands in for it while sorting is
    // never shown.
    if (item.createdAt) {
        auto* when = plainLabel(Formatters::dateTime(item.createdAt), card, "broadcastDate", "subtitle");
        texts->addWidget(when);
    }

    auto* badge = plainLabel(item.badge(), card, "broadcastBadge");
    // The first colour is used twice, for text and border, and the second is its pale shade for
    // the background.
    badge->setStyleSheet(
        QStringLiteral(
            "color: %1; background: %2; border: 1px solid %1; border-radius: 9px; padding: 2px 8px; "
            "font-size: 8pt; font-weight: 700;")
            .arg(AppTheme::css(color), AppTheme::css(AppTheme::paleBackground(color))));

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(icon, 0, Qt::AlignTop);
    // The texts take all the spare width, which pushes the badge to the right edge.
    top->addLayout(texts, 1);
    top->addWidget(badge, 0, Qt::AlignTop);

    auto* message = plainLabel(item.message, card, "broadcastMessage");
    message->setWordWrap(true);

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addWidget(message);
    return card;
}
