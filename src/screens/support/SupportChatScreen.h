#pragma once

#include "SupportMessage.h"

#include <QCoroTask>
#include <QWidget>
#include <chrono>

class AppContext;
class OverlayScreen;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTimer;
class Spinner;
class SupportChatModel;

// Live text chat between the signed-in pharmacy and the maker's support staff. The conversation is
// "support_chats/<uid>/messages" in the cloud; support answers from its own tools by adding messages
// there. While the chat is on screen it polls every 4 seconds for what is new (an ordered query from
// shortly before the newest message shown; every fifteenth poll reads the whole conversation again,
// so a reply whose clock or time format sorts oddly still shows within a minute). Hidden, or when
// the user signs out, it stops polling.
class SupportChatScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds pollInterval{4000};
    // Polls between two reads of the whole conversation.
    static constexpr int fullReadEvery = 15;
    // How far before the newest shown message a poll starts reading (clocks of the two sides differ).
    static constexpr std::chrono::minutes pollOverlap{10};

    explicit SupportChatScreen(AppContext& context, QWidget* parent = nullptr);

    // Opens the chat over the window of `anyWidgetInWindow`.
    static OverlayScreen* open(AppContext& context, QWidget* anyWidgetInWindow);

    const QList<SupportMessage>& messages() const;
    bool isLoading() const { return _loading; }
    bool isSending() const { return _sending; }
    bool isPolling() const;
    void setPollIntervalForTesting(std::chrono::milliseconds interval);

    // The ISO-8601 UTC text written as a message's and the thread's time.
    static QString utcText(const QDateTime& moment);

Q_SIGNALS:
    // A read of the conversation ended (whether it succeeded or not).
    void fetchFinished();
    // A send ended (whether it succeeded or not).
    void sendFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildStates();
    QWidget* buildInputRow();
    QCoro::Task<void> fetchMessages(bool isBackground);
    QCoro::Task<void> sendMessage();
    QString userId() const;
    void showState();
    void showSending();
    void scrollToBottom();
    void userChanged();

    AppContext& _context;
    QString _openedFor; // the user whose conversation this is
    SupportChatModel* _model;
    QStackedWidget* _states;
    QWidget* _loadingPage;
    QWidget* _emptyPage;
    QListView* _list;
    QLineEdit* _input;
    QPushButton* _send;
    Spinner* _sendSpinner;
    QTimer* _poll;
    bool _loading = true;
    bool _sending = false;
    bool _opened = false;
    int _pollReads = 0; // polls in flight
    int _pollsSinceFullRead = 0;
};
