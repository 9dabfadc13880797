#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>

class AppContext;
class AppSidebar;
class BottomNavBar;
class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;
class SyncStatusBadge;

// The main window's frame while someone is signed in: the ten pages, built once and stacked (a
// hidden page keeps its state), a sidebar on wide windows or a drawer and a bottom bar on narrow
// ones, and the top bar with the page title, the sync badge, notifications, support and the shop's
// avatar. Ctrl+1 … Ctrl+0 open the pages in sidebar order.
class MainNavigationShell : public QWidget {
    Q_OBJECT

public:
    static constexpr int pageCount = 10;

    explicit MainNavigationShell(AppContext& context, QWidget* parent = nullptr);

    // Shows a page (0 to 9) and redraws the navigation.
    void navigate(int page);
    int currentPage() const { return _currentPage; }
    QWidget* page(int number) const;
    static QString pageTitle(int number);

    bool isWide() const { return _wide; }
    bool drawerOpen() const;
    void openDrawer();
    void closeDrawer();
    QString avatarLetter() const;

    // Signs out and brings the business state back to the signed-out file.
    QCoro::Task<void> logout();
    // Whether to sign out: asks first when changes still wait for the cloud, saying how many.
    bool confirmLogout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct TopBar {
        QFrame* frame;
        QToolButton* notifications;
        QToolButton* support;
    };

    TopBar buildTopBar(QWidget* column);
    void buildPages(QWidget* column);
    void buildDrawer(const std::function<void()>& logoutNow);
    void addPageShortcuts();
    QWidget* makePage(int number);
    void applyLayout();
    void refreshAvatar();
    void openNotifications();
    void openSupport();

    AppContext& _context;
    int _currentPage = 0;
    bool _wide = true;
    AppSidebar* _sidebar;
    AppSidebar* _drawerSidebar;
    QWidget* _drawer;
    QWidget* _scrim;
    BottomNavBar* _bottomBar;
    QToolButton* _menuButton;
    QLabel* _title;
    SyncStatusBadge* _badge;
    QLabel* _avatar;
    QStackedWidget* _pages;
};
