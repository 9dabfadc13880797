#pragma once

#include <QFrame>
#include <QList>
#include <functional>

class AppContext;
class ElidedLabel;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The navigation column of the main shell (fixed at the left of wide windows, inside the drawer of
// narrow ones): the Kestora header, one entry per page in the shop's order, and a footer with who is
// signed in and the logout button. Entries are buttons named "navEntry<page>".
class AppSidebar : public QFrame {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 248;

    struct NavItem {
        int page;
        QString label;
        int icon; // Icons::Kind
        QString badge;
    };
    // The entries in display order (Ctrl+1 … Ctrl+0 follow it).
    static const QList<NavItem>& items();

    AppSidebar(AppContext& context, std::function<void(int)> onNavigate, std::function<void()> onLogout,
               QWidget* parent = nullptr);

    void setCurrentPage(int page);
    int currentPage() const { return _currentPage; }
    // The footer's avatar letter and texts (for tests).
    QString avatarLetter() const;
    QString footerName() const;
    QString footerEmail() const;

protected:
    // Up and Down move among the page entries only, never on to the logout button.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* column);
    void buildEntries(QVBoxLayout* column);
    void buildFooter(QVBoxLayout* column, std::function<void()> onLogout);
    void refreshFooter();

    AppContext& _context;
    std::function<void(int)> _onNavigate;
    int _currentPage = 0;
    QList<QPushButton*> _entries;
    QLabel* _avatar;
    ElidedLabel* _name;
    ElidedLabel* _email;
};
