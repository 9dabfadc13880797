/*
 * Builds the sidebar from a fixed list of pages, with a header above and the signed-in user below.
 * A click on an entry marks its page through setCurrentPage() and then calls the navigation
 * callback, while setCurrentPage() called from outside changes only the marking. _entries is
 * filled in the order of items(), and the marking relies on the two lists matching by position.
 * The footer is written by refreshFooter(), which runs once at the start and again whenever the
 * sign-in or the settings change.
 */
#include "AppSidebar.h"
#include "ElidedLabel.h"

#include "Accessibility.h"
#include "Icons.h"
#include "app/AppContext.h"
#include "core/AppTheme.h"
#include "core/Config.h"
#include "services/AuthService.h"
#include "services/SettingsService.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Trims before cutting, so "  ravi" gives "R". Blank text gives an empty string, which
// refreshFooter() replaces.
QString firstLetter(const QString& text) {
    return text.trimmed().left(1).toUpper();
}

} // namespace

// The first number is the page and not the position: "Sales History" is page 9 but stands third.
// The order here is also the order in which the arrow keys move. The list is static, so the
// returned reference stays good between calls.
const QList<AppSidebar::NavItem>& AppSidebar::items() {
    static const QList<NavItem> list{
        {0, QStringLiteral("Dashboard"), int(Icons::Kind::Dashboard), {}},
        {1, QStringLiteral("Sales (POS)"), int(Icons::Kind::Cart), {}},
        {9, QStringLiteral("Sales History"), int(Icons::Kind::History), {}},
        {4, QStringLiteral("Purchases"), int(Icons::Kind::Purchases), {}},
        {3, QStringLiteral("Products (Stock)"), int(Icons::Kind::Products), {}},
        {2, QStringLiteral("NRX / Sch H1"), int(Icons::Kind::ShieldOutlined), QStringLiteral("FDA")},
        {6, QStringLiteral("Customers"), int(Icons::Kind::Customers), {}},
        {7, QStringLiteral("Suppliers"), int(Icons::Kind::Suppliers), {}},
        {5, QStringLiteral("Ledgers & Khata"), int(Icons::Kind::Ledger), {}},
        {8, QStringLiteral("Settings"), int(Icons::Kind::Settings), {}},
    };
    return list;
}

AppSidebar::AppSidebar(AppContext& context, std::function<void(int)> onNavigate,
                       std::function<void()> onLogout, QWidget* parent)
    : QFrame(parent), _context(context), _onNavigate(std::move(onNavigate)) {
    setObjectName(QStringLiteral("appSidebar"));
    setFixedWidth(fixedWidth);
    setAttribute(Qt::WA_StyledBackground);
    const auto& theme = AppTheme::lightTheme();
    // The nav property keeps these rules to the page entries. The hover rule comes after the
    // checked one and is equally specific, so a current entry under the mouse takes the hover
    // background but stays bold.
    setStyleSheet(
        QStringLiteral("AppSidebar { background: palette(base); border-right: 1px solid %1; }"
                       "QPushButton[nav=\"true\"] { text-align: left; border: none; border-radius: 8px;"
                       " padding: 0 12px; background: transparent; }"
                       "QPushButton[nav=\"true\"]:checked { background: %2; font-weight: 700; }"
                       "QPushButton[nav=\"true\"]:hover { background: %3; }")
            .arg(AppTheme::css(theme.border), AppTheme::css(AppTheme::paleBackground(theme.primary)),
                 AppTheme::css(AppTheme::paleBackground(theme.secondary))));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 12);
    column->setSpacing(4);

    buildHeader(column);
    buildEntries(column);
    column->addStretch();
    buildFooter(column, std::move(onLogout));

    // With this as the receiver, Qt drops both connections when the sidebar is destroyed.
    connect(&_context.get<AuthService>(), &AuthService::changed, this, &AppSidebar::refreshFooter);
    connect(&_context.get<SettingsService>(), &SettingsService::changed, this, &AppSidebar::refreshFooter);
    // Has to come after buildFooter(), which creates the three labels written here; those pointers
    // have no value before that.
    refreshFooter();
    // Marks page 0 without calling _onNavigate, so building the sidebar does not navigate.
    setCurrentPage(0);
}

// The Kestora header: the logo beside the product and maker names.
void AppSidebar::buildHeader(QVBoxLayout* column) {
    auto* header = new QWidget(this);
    header->setFixedHeight(70);
    auto* logo = new QLabel(header);
    logo->setPixmap(Icons::icon(Icons::Kind::PharmacyCross, QColor(0x14, 0xB8, 0xA6), 30).pixmap(30, 30));
    auto* product = new QLabel(QStringLiteral("Kestora"), header);
    product->setProperty("role", "sectionTitle");
    auto* maker = new QLabel(QStringLiteral("by Tarnwell"), header);
    maker->setProperty("role", "subtitle");
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    // Equal stretches above and below keep the two names centred in the height of the header.
    names->addStretch();
    names->addWidget(product);
    names->addWidget(maker);
    names->addStretch();
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(4, 0, 4, 0);
    headerLayout->addWidget(logo);
    headerLayout->addLayout(names, 1);
    column->addWidget(header);
}

// One entry per page, in the shop's order; a click shows that page.
void AppSidebar::buildEntries(QVBoxLayout* column) {
    for (const NavItem& item : items()) {
        auto* entry = new QPushButton(this);
        entry->setObjectName(QStringLiteral("navEntry%1").arg(item.page));
        // The style sheet set in the constructor picks out entries by this property.
        entry->setProperty("nav", true);
        entry->setCheckable(true);
        entry->setFixedHeight(42);
        // The visible text sits in a child label and the button's own text is empty, so a screen
        // reader needs the name set here.
        entry->setAccessibleName(item.label);
        Accessibility::markChoice(entry);
        entry->setCursor(Qt::PointingHandCursor);
        auto* icon = new QLabel(entry);
        icon->setObjectName(QStringLiteral("navIcon"));
        // Lets the mouse through to the button; otherwise the label would lie over it and take
        // part of the clickable area. The text and the badge do the same.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* label = new QLabel(item.label, entry);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(10);
        row->addWidget(icon);
        row->addWidget(label, 1);
        // Of the entries in items(), just "NRX / Sch H1" carries a badge.
        if (!item.badge.isEmpty()) {
            auto* badge = new QLabel(item.badge, entry);
            badge->setObjectName(QStringLiteral("navBadge"));
            badge->setAttribute(Qt::WA_TransparentForMouseEvents);
            const QColor red = AppTheme::status(AppTheme::Status::Red);
            badge->setStyleSheet(
                QStringLiteral("background: %1; color: white; border-radius: 6px; padding: 1px 6px;"
                               " font-size: 10px; font-weight: 700;")
                    .arg(AppTheme::css(red)));
            badge->setFixedHeight(18);
            row->addWidget(badge, 0, Qt::AlignVCenter);
        }
        const int page = item.page;
        connect(entry, &QPushButton::clicked, this, [this, page] {
            // The click has already toggled the button, so clicking the current page would leave
            // it unmarked; this marks it again. It runs before the callback, so currentPage()
            // already gives the new page there.
            setCurrentPage(page);
            if (_onNavigate)
                _onNavigate(page);
        });
        // Sends the entry's key presses through eventFilter(), which handles Up and Down.
        entry->installEventFilter(this);
        _entries.append(entry);
        column->addWidget(entry);
    }
}

// Moves the focus between entries without changing the page. An object that is not one of the
// entries gives position -1 and goes on to the base class.
bool AppSidebar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const qsizetype at = _entries.indexOf(qobject_cast<QPushButton*>(watched));
        if (at >= 0 && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            // With ten entries, Up on position 0 gives -1 and Down on position 9 gives 10; both
            // fall outside the list and leave the focus where it is.
            const qsizetype next = key == Qt::Key_Up ? at - 1 : at + 1;
            // The first and the last entry stay put: the arrows end where the pages end.
            if (next >= 0 && next < _entries.size())
                _entries.at(next)->setFocus(Qt::TabFocusReason);
            // The key counts as handled even at the ends, or the button's own arrow handling could
            // move the focus elsewhere.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// The footer: who is signed in, and the logout button.
void AppSidebar::buildFooter(QVBoxLayout* column, std::function<void()> onLogout) {
    const auto& theme = AppTheme::lightTheme();
    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("sidebarFooter"));
    _avatar = new QLabel(footer);
    _avatar->setObjectName(QStringLiteral("sidebarAvatar"));
    // The radius of 18 in the style below is half of this size, which makes the avatar a circle.
    // Change the two together.
    _avatar->setFixedSize(36, 36);
    _avatar->setAlignment(Qt::AlignCenter);
    _avatar->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 18px; font-weight: 700;")
            .arg(AppTheme::css(theme.primary)));
    // A long shop name or address ends in "…" in the sidebar's width; the whole text is the tooltip.
    _name = new ElidedLabel(footer);
    _name->setObjectName(QStringLiteral("sidebarUserName"));
    _name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    _email = new ElidedLabel(footer);
    _email->setObjectName(QStringLiteral("sidebarUserEmail"));
    _email->setProperty("role", "subtitle");
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(_name);
    texts->addWidget(_email);
    auto* logout = new QToolButton(footer);
    logout->setObjectName(QStringLiteral("logoutButton"));
    logout->setProperty("role", "icon");
    logout->setToolTip(QStringLiteral("Logout Store"));
    logout->setAccessibleName(QStringLiteral("Logout Store"));
    logout->setIcon(Icons::icon(Icons::Kind::Logout, AppTheme::status(AppTheme::Status::Red), 20));
    logout->setCursor(Qt::PointingHandCursor);
    // The callback is moved into the connection and not kept as a member. It may be empty, and
    // calling an empty std::function throws.
    connect(logout, &QToolButton::clicked, this, [onLogout = std::move(onLogout)] {
        if (onLogout)
            onLogout();
    });
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(4, 8, 0, 0);
    footerLayout->addWidget(_avatar);
    // The texts take the spare width, which keeps the logout button at the right edge.
    footerLayout->addLayout(texts, 1);
    footerLayout->addWidget(logout);
    column->addWidget(footer);
}

// Marks the entry whose page matches and unmarks the rest. Page 9 marks the third entry, and a
// number that is not in the list leaves them all unmarked.
void AppSidebar::setCurrentPage(int page) {
    _currentPage = page;
    const auto& theme = AppTheme::lightTheme();
    for (int i = 0; i < _entries.size(); ++i) {
        // Entry i was made from item i, so anything that adds to or reorders _entries has to
        // follow items().
        const NavItem& item = items()[i];
        const bool current = item.page == page;
        _entries[i]->setChecked(current);
        // Found by name because the text and the badge are QLabels too. The result is used without
        // a null check, so each entry must keep a child with this name.
        auto* icon = _entries[i]->findChild<QLabel*>(QStringLiteral("navIcon"));
        // The current entry's icon is the filled (primary) form.
        icon->setPixmap(Icons::icon(Icons::Kind(item.icon), current ? theme.primary : theme.mutedText, 18)
                            .pixmap(18, 18));
    }
}

// The name falls back from the user's display name to the shop name. With a blank display name and
// the shop "asha stores", the footer shows "asha stores" and the avatar "A".
void AppSidebar::refreshFooter() {
    const auto& user = _context.get<AuthService>().currentUser();
    const QString shopName = _context.get<SettingsService>().shopName();
    QString name = user ? user->displayName : QString();
    if (name.trimmed().isEmpty())
        name = shopName;
    QString letter = firstLetter(name);
    // Reached when both names are blank. Only the avatar gets this letter; the name label keeps
    // the blank text.
    if (letter.isEmpty())
        letter = QStringLiteral("P");
    _avatar->setText(letter);
    _name->setFullText(name);
    // With nobody signed in, an address is put together from the host of the configured site.
    _email->setFullText(user ? user->email : QStringLiteral("store@") + Config::instance().siteUrl().host());
}

QString AppSidebar::avatarLetter() const {
    return _avatar->text();
}
QString AppSidebar::footerName() const {
    return _name->fullText();
}
QString AppSidebar::footerEmail() const {
    return _email->fullText();
}
