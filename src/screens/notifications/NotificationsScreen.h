#pragma once

#include "BroadcastItem.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class OverlayScreen;
class QStackedWidget;
class QVBoxLayout;

// The announcements the service's operator publishes to every pharmacy ("platform_broadcasts"),
// newest first, read from the cloud when the screen opens and on "Refresh" (F5). Nothing is stored
// locally. A failed read keeps what was shown.
class NotificationsScreen : public QWidget {
    Q_OBJECT

public:
    explicit NotificationsScreen(QWidget* parent = nullptr);

    // Opens the screen over the window of `anyWidgetInWindow`, titled "Broadcasts & Notifications"
    // with its "Refresh" action.
    static OverlayScreen* open(QWidget* anyWidgetInWindow);

    // Reads the broadcasts again (nothing when a read is already running).
    void refresh();
    const QList<BroadcastItem>& broadcasts() const { return _broadcasts; }
    bool isLoading() const { return _loading; }

Q_SIGNALS:
    // A read ended, whether it succeeded or not.
    void fetchFinished();

private:
    QCoro::Task<void> fetchBroadcasts();
    void showState();
    QWidget* makeCard(const BroadcastItem& item);

    QList<BroadcastItem> _broadcasts;
    bool _loading = true;
    QStackedWidget* _states;
    QWidget* _loadingPage;
    QWidget* _emptyPage;
    QWidget* _listPage;
    QVBoxLayout* _cards;
};
