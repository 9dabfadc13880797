/*
 * Ties the sidebar, the drawer, the bottom bar, the top bar and the stack of ten pages to one page
 * number. The navigation widgets, the shortcuts and the callbacks handed to some pages change it
 * through navigate, which updates the stack, the title and the three navigation widgets together.
 * applyLayout chooses between the wide and the narrow arrangement and runs again on each resize
 * and show. navigate and applyLayout use nearly all the child widgets, so the constructor calls
 * them after everything is built. Signing out from either sidebar asks confirmLogout first and
 * then starts logout.
 */
#include "MainNavigationShell.h"

#include "app/AppContext.h"
#include "app/BusinessReload.h"
#include "components/common/AppSidebar.h"
#include "components/common/BottomNavBar.h"
#include "components/common/Icons.h"
#include "components/common/ResponsiveWindow.h"
#include "components/common/SyncStatusBadge.h"
#include "components/dialogs/ConfirmDialog.h"
#include "core/AppTheme.h"
#include "screens/customers/CustomerListScreen.h"
#include "screens/dashboard/DashboardScreen.h"
#include "screens/inventory/InventoryScreen.h"
#include "screens/ledger/LedgerDashboardScreen.h"
#include "screens/notifications/NotificationsScreen.h"
#include "screens/nrx/NrxRegisterScreen.h"
#include "screens/pos/PosScreen.h"
#include "screens/pos/SalesHistoryScreen.h"
#include "screens/purchases/PurchaseEntryScreen.h"
#include "screens/settings/SettingsScreen.h"
#include "screens/suppliers/SupplierListScreen.h"
#include "screens/support/SupportChatScreen.h"
#include "services/AuthService.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// The button shows an icon without text, so the tooltip doubles as its accessible name.
QToolButton* iconButton(const QString& name, const QString& tip, Icons::Kind icon, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setProperty("role", "icon");
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIcon(Icons::icon(icon, AppTheme::lightTheme().mutedText, 20));
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The dimmed window behind the open drawer; a click on it closes the drawer.
class Scrim : public QWidget {
public:
    Scrim(std::function<void()> onClick, QWidget* parent) : QWidget(parent), _onClick(std::move(onClick)) {
        // A plain QWidget subclass paints a style sheet background only with this attribute set.
        // The alpha of 90 out of 255 darkens the page by about a third.
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 90);"));
    }

protected:
    // The event is not examined, so any mouse button closes the drawer.
    void mouseReleaseEvent(QMouseEvent*) override { _onClick(); }

private:
    std::function<void()> _onClick;
};

} // namespace

// The numbers must match those in makePage, because navigate uses one number for both the title
// and the stack. The default covers 0 and also numbers out of range, which navigate turns into
// page 0 as well.
QString MainNavigationShell::pageTitle(int number) {
    switch (number) {
    case 1:
        return QStringLiteral("Sales (POS)");
    case 2:
        return QStringLiteral("NRX Register");
    case 3:
        return QStringLiteral("Products & Stock");
    case 4:
        return QStringLiteral("Purchases");
    case 5:
        return QStringLiteral("Ledgers & Khata");
    case 6:
        return QStringLiteral("Customers");
    case 7:
        return QStringLiteral("Suppliers");
    case 8:
        return QStringLiteral("Settings");
    case 9:
        return QStringLiteral("Sales History");
    default:
        return QStringLiteral("Dashboard");
    }
}

// One page of the shell by number, 0 to pageCount - 1.
QWidget* MainNavigationShell::makePage(int number) {
    // Dashboard, inventory and sales history receive a callback into navigate, so they can send
    // the user to another page without knowing the shell.
    switch (number) {
    case 0:
        return new DashboardScreen(_context, [this](int page) { navigate(page); });
    case 1:
        return new PosScreen(_context);
    case 2:
        return new NrxRegisterScreen(_context);
    case 3: {
        auto* inventory = new InventoryScreen(_context);
        inventory->setNavigator([this](int page) { navigate(page); });
        return inventory;
    }
    case 4:
        return new PurchaseEntryScreen(_context);
    case 5:
        return new LedgerDashboardScreen(_context);
    case 6:
        return new CustomerListScreen(_context);
    case 7:
        return new SupplierListScreen(_context);
    case 8:
        return new SettingsScreen(_context);
    default:
        // The last page sits under default so that every path returns a widget. The check works in
        // debug builds; without it another number would also give the sales history.
        Q_ASSERT(number == 9);
        return new SalesHistoryScreen(_context, [this] { navigate(1); });
    }
}

MainNavigationShell::MainNavigationShell(AppContext& context, QWidget* parent)
    : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("mainNavigationShell"));
    setProperty("role", "page");
    setAttribute(Qt::WA_StyledBackground);

    auto navigateTo = [this](int page) { navigate(page); };
    // Shared by the sidebar and the drawer, so both ask the same question before signing out.
    auto logoutNow = [this] {
        if (confirmLogout())
            QCoro::connect(logout(), &_context, [] {});
    };
    // The member pointers have no initial value, so each widget must be created before a method
    // that uses it runs.
    _sidebar = new AppSidebar(_context, navigateTo, logoutNow, this);

    auto* column = new QWidget(this);
    const TopBar topBar = buildTopBar(column);
    buildPages(column);
    _bottomBar = new BottomNavBar(navigateTo, column);

    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(topBar.frame);
    columnLayout->addWidget(_pages, 1);
    columnLayout->addWidget(_bottomBar);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_sidebar);
    layout->addWidget(column, 1);

    // Has to come before navigate(0) below, which also marks the page in the drawer's sidebar.
    buildDrawer(logoutNow);

    connect(_menuButton, &QToolButton::clicked, this, &MainNavigationShell::openDrawer);
    connect(topBar.notifications, &QToolButton::clicked, this, &MainNavigationShell::openNotifications);
    connect(topBar.support, &QToolButton::clicked, this, &MainNavigationShell::openSupport);
    // The avatar letter comes from the shop name, so a change of settings redraws it.
    connect(&_context.get<SettingsService>(), &SettingsService::changed, this,
            &MainNavigationShell::refreshAvatar);
    addPageShortcuts();

    refreshAvatar();
    // Sets the title and the marked entry in the navigation widgets, which nothing has done so
    // far.
    navigate(0);
    applyLayout();
}

// The bar over the pages: menu button, breadcrumb and title, sync badge, notifications, support and
// the shop's avatar. The two buttons are handed back so the caller connects them.
MainNavigationShell::TopBar MainNavigationShell::buildTopBar(QWidget* column) {
    auto* topBar = new QFrame(column);
    topBar->setObjectName(QStringLiteral("shellTopBar"));
    topBar->setFixedHeight(58);
    topBar->setAttribute(Qt::WA_StyledBackground);
    // The selector names the bar, so its border does not spread to the labels inside.
    topBar->setStyleSheet(
        QStringLiteral("#shellTopBar { background: palette(base); border-bottom: 1px solid %1; }")
            .arg(AppTheme::css(AppTheme::lightTheme().border)));
    _menuButton =
        iconButton(QStringLiteral("shellMenuButton"), QStringLiteral("Open Menu"), Icons::Kind::Menu, topBar);
    auto* home = new QLabel(topBar);
    home->setPixmap(Icons::icon(Icons::Kind::Home, AppTheme::lightTheme().mutedText, 18).pixmap(18, 18));
    auto* chevron = new QLabel(topBar);
    chevron->setPixmap(
        Icons::icon(Icons::Kind::Chevron, AppTheme::lightTheme().mutedText, 14).pixmap(14, 14));
    _title = new QLabel(topBar);
    _title->setObjectName(QStringLiteral("shellPageTitle"));
    _title->setProperty("role", "sectionTitle");
    _badge = new SyncStatusBadge(_context, topBar);
    auto* notifications = iconButton(QStringLiteral("notificationsButton"),
                                     QStringLiteral("Broadcasts & Notifications"), Icons::Kind::Bell, topBar);
    auto* support = iconButton(QStringLiteral("supportButton"), QStringLiteral("Live Support Chat"),
                               Icons::Kind::Support, topBar);
    _avatar = new QLabel(topBar);
    _avatar->setObjectName(QStringLiteral("shellAvatar"));
    // A square of 34 with a corner radius of 17, half its side, shows as a circle.
    _avatar->setFixedSize(34, 34);
    _avatar->setAlignment(Qt::AlignCenter);
    _avatar->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 17px; font-weight: 700;")
            .arg(AppTheme::css(AppTheme::lightTheme().primary)));
    auto* topLayout = new QHBoxLayout(topBar);
    topLayout->setContentsMargins(12, 0, 16, 0);
    topLayout->setSpacing(8);
    topLayout->addWidget(_menuButton);
    topLayout->addWidget(home);
    topLayout->addWidget(chevron);
    // The title takes the spare width and so pushes the badge, the buttons and the avatar to the
    // right edge.
    topLayout->addWidget(_title, 1);
    topLayout->addWidget(_badge);
    topLayout->addWidget(notifications);
    topLayout->addWidget(support);
    topLayout->addWidget(_avatar);
    return {topBar, notifications, support};
}

// All ten pages are built now and kept in the stack, so a page keeps its state while hidden.
void MainNavigationShell::buildPages(QWidget* column) {
    _pages = new QStackedWidget(column);
    _pages->setObjectName(QStringLiteral("shellPages"));
    // Pages are added in number order, so the stack index equals the page number. navigate and
    // page() rely on that.
    for (int number = 0; number < pageCount; ++number) {
        QWidget* built = makePage(number);
        // A page that named itself keeps its name; one without gets its number, such as "page3".
        built->setObjectName(built->objectName().isEmpty() ? QStringLiteral("page%1").arg(number)
                                                           : built->objectName());
        built->setProperty("pageNumber", number);
        _pages->addWidget(built);
    }
}

// The drawer: a second sidebar that slides over the page from the left on narrow windows.
void MainNavigationShell::buildDrawer(const std::function<void()>& logoutNow) {
    // The scrim and the drawer are in no layout, because they lie over the page. applyLayout and
    // openDrawer place them by hand.
    _scrim = new Scrim([this] { closeDrawer(); }, this);
    _scrim->setObjectName(QStringLiteral("drawerScrim"));
    _scrim->hide();
    _drawer = new QWidget(this);
    _drawer->setObjectName(QStringLiteral("navigationDrawer"));
    auto* drawerLayout = new QVBoxLayout(_drawer);
    drawerLayout->setContentsMargins(0, 0, 0, 0);
    _drawerSidebar = new AppSidebar(
        _context,
        [this](int page) {
            // Unlike the fixed sidebar, the drawer covers the page, so choosing an entry also
            // closes it.
            navigate(page);
            closeDrawer();
        },
        logoutNow, _drawer);
    _drawerSidebar->setObjectName(QStringLiteral("drawerSidebar"));
    drawerLayout->addWidget(_drawerSidebar);
    _drawer->hide();
}

// Ctrl+1 … Ctrl+9 and Ctrl+0 open the sidebar's entries in their order.
void MainNavigationShell::addPageShortcuts() {
    const auto& items = AppSidebar::items();
    for (int i = 0; i < items.size() && i < 10; ++i) {
        // The remainder puts the tenth entry on the 0 key: i = 0 gives 1, i = 8 gives 9, and i = 9
        // gives 10 % 10 = 0.
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + (i + 1) % 10)), this);
        // Works while the focus is in the shell or a widget inside it, so the keys do not change
        // the page from a separate dialog window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The number is read from the entry, so the sidebar's order need not follow the page
        // numbers.
        const int page = items[i].page;
        connect(shortcut, &QShortcut::activated, this, [this, page] { navigate(page); });
    }
}

// Returns null for a number outside the stack, unlike navigate, which falls back to the dashboard.
QWidget* MainNavigationShell::page(int number) const {
    return _pages->widget(number);
}

void MainNavigationShell::navigate(int page) {
    // A number out of range opens the dashboard: navigate(12) shows page 0.
    if (page < 0 || page >= pageCount)
        page = 0;
    _currentPage = page;
    _pages->setCurrentIndex(page);
    _title->setText(pageTitle(page));
    // Hidden navigation widgets are updated too, so the right entry is marked when a resize or the
    // menu button brings them into view.
    _sidebar->setCurrentPage(page);
    _drawerSidebar->setCurrentPage(page);
    _bottomBar->setCurrentPage(page);
}

// Wide windows show the sidebar; narrow ones show the menu button and the bottom bar instead.
// Calling it again without a change of size does no harm.
void MainNavigationShell::applyLayout() {
    _wide = Responsive::isDesktop(this);
    _sidebar->setVisible(_wide);
    _menuButton->setVisible(!_wide);
    _bottomBar->setVisible(!_wide);
    // An open drawer would otherwise stay over the page beside the sidebar that has just appeared.
    if (_wide)
        closeDrawer();
    // Done even while both are hidden, so an open drawer follows the window's height.
    _scrim->setGeometry(rect());
    _drawer->setGeometry(0, 0, AppSidebar::fixedWidth, height());
}

// Asks whether the drawer itself was hidden. isVisible would also say no while the shell is not on
// screen.
bool MainNavigationShell::drawerOpen() const {
    return !_drawer->isHidden();
}

void MainNavigationShell::openDrawer() {
    // The sidebar is already in view on a wide window, so there is nothing to open.
    if (_wide)
        return;
    _scrim->setGeometry(rect());
    _drawer->setGeometry(0, 0, AppSidebar::fixedWidth, height());
    _scrim->show();
    // The order matters: the scrim rises over the page, then the drawer over the scrim. The other
    // way round the scrim would cover the drawer and take its clicks.
    _scrim->raise();
    _drawer->show();
    _drawer->raise();
    // Moves the keyboard focus off the covered page.
    _drawerSidebar->setFocus();
}

void MainNavigationShell::closeDrawer() {
    _drawer->hide();
    _scrim->hide();
}

void MainNavigationShell::refreshAvatar() {
    // Spaces are trimmed before the first letter is taken, so " star" gives "S". A blank shop name
    // falls through to the fixed letter below.
    QString letter = _context.get<SettingsService>().shopName().trimmed().left(1).toUpper();
    if (letter.isEmpty())
        letter = QStringLiteral("K");
    _avatar->setText(letter);
    _avatar->setAccessibleName(letter);
}

QString MainNavigationShell::avatarLetter() const {
    return _avatar->text();
}

void MainNavigationShell::openNotifications() {
    NotificationsScreen::open(this);
}

void MainNavigationShell::openSupport() {
    SupportChatScreen::open(_context, this);
}

void MainNavigationShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout();
}

void MainNavigationShell::showEvent(QShowEvent* event) {
    // The size known in the constructor need not be the one the window is shown with, so the
    // arrangement is decided again here.
    QWidget::showEvent(event);
    applyLayout();
}

// Returns true without asking when nothing waits. Otherwise the user's answer is the result, and
// nothing is signed out here.
bool MainNavigationShell::confirmLogout() {
    const int waiting = _context.get<SyncService>().pendingCount();
    if (waiting <= 0)
        return true;
    // The wording follows the count: 1 gives "1 change has not reached the cloud yet. It stays on
    // this computer and is sent", while 3 gives "3 changes have", "They stay" and "are sent".
    return ConfirmDialog::ask(
        this, {.title = QStringLiteral("Sign out?"),
               .text = QStringLiteral("%1 %2 not reached the cloud yet. %3 on this computer and %4 sent "
                                      "when this account signs in here again.")
                           .arg(waiting)
                           .arg(waiting == 1 ? QStringLiteral("change has") : QStringLiteral("changes have"))
                           .arg(waiting == 1 ? QStringLiteral("It stays") : QStringLiteral("They stay"))
                           .arg(waiting == 1 ? QStringLiteral("is") : QStringLiteral("are")),
               .cancelText = QStringLiteral("Stay Signed In"),
               .confirmText = QStringLiteral("Sign Out")});
}

// Does not ask; a caller that wants the question runs confirmLogout first. The returned task
// finishes when signOut has finished.
QCoro::Task<void> MainNavigationShell::logout() {
    co_await BusinessReload::signOut(_context);
}
