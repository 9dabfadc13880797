#pragma once

#include <QCoroTask>
#include <QWidget>

class OverlayScreen;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

// The tab a legal screen opens on.
enum class LegalPageType { terms, refund, about };

// The terms of service, the refund policy and the about text in three tabs, read from the cloud
// document "platform_config/legal_content" (fields "terms", "refund_policy", "about_us"); a field
// that is missing or not text shows the built-in page, and all three are built in when the document
// cannot be read. The pages are drawn from their line mark-up as plain text.
class LegalContentScreen : public QWidget {
    Q_OBJECT

public:
    explicit LegalContentScreen(LegalPageType type, QWidget* parent = nullptr);

    // Opens the screen over the window of `anyWidgetInWindow`, on the tab of `type`.
    static OverlayScreen* open(QWidget* anyWidgetInWindow, LegalPageType type);

    int currentTab() const;
    bool isLoading() const { return _loading; }
    // The page texts as shown (after loading).
    QString pageText(int tab) const { return _texts[tab]; }

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<void> loadLegalContent();
    void render();
    void showState();

    bool _loading = true;
    QString _texts[3];
    QTabBar* _tabs;
    QStackedWidget* _states;
    QWidget* _loadingPage;
    QStackedWidget* _pages;
    QVBoxLayout* _columns[3];
};
