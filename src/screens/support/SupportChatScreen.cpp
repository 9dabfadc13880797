/*
 * Runs the support chat page: reading the conversation, polling it while the page is visible, and
 * sending messages. Showing the page starts a read and the timer, hiding it stops the timer; reads
 * go through fetchMessages into the model, and showState then picks the page to display.
 * sendMessage stores the message, updates the thread and reads again, so a sent text reaches the
 * screen by way of the cloud. The page belongs to the user it was created for, and after each wait
 * the coroutines check that it still exists before touching it.
 */
#include "SupportChatScreen.h"

#include "SupportBubbleDelegate.h"
#include "SupportChatModel.h"
#include "app/AppContext.h"
#include "components/common/BottomNotice.h"
#include "components/common/Icons.h"
#include "components/common/OverlayScreen.h"
#include "components/common/Spinner.h"
#include "core/AppTheme.h"
#include "core/Clock.h"
#include "services/AuthService.h"
#include "services/FirebaseSyncService.h"
#include "services/SettingsService.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

namespace {

QLabel* textLabel(const QString& text, QWidget* parent, const char* name, const char* role = nullptr) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    if (role)
        label->setProperty("role", role);
    return label;
}

QWidget* titleBlock() {
    const AppTheme::Colors& theme = AppTheme::lightTheme();
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("supportTitleBlock"));
    auto* avatar = new QLabel(block);
    avatar->setFixedSize(36, 36);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(Icons::icon(Icons::Kind::Support, Qt::white, 20).pixmap(20, 20));
    avatar->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 18px;").arg(AppTheme::css(theme.primary)));
    auto* title = textLabel(QStringLiteral("Tarnwell Live Support"), block, "supportTitle", "sectionTitle");
    auto* line =
        textLabel(QStringLiteral("Typical reply time: Under 15 mins"), block, "supportReplyTime", "subtitle");
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(title);
    texts->addWidget(line);
    auto* layout = new QHBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(avatar);
    layout->addLayout(texts, 1);
    return block;
}

// The band over the chat saying what the chat is for.
QFrame* infoStrip(QWidget* parent) {
    const AppTheme::Colors& theme = AppTheme::lightTheme();
    auto* strip = new QFrame(parent);
    strip->setObjectName(QStringLiteral("supportInfoStrip"));
    strip->setStyleSheet(QStringLiteral("#supportInfoStrip { background: %1; }")
                             .arg(AppTheme::css(AppTheme::paleBackground(theme.secondary))));
    auto* shield = new QLabel(strip);
    shield->setPixmap(Icons::icon(Icons::Kind::ShieldOutlined, theme.secondary, 18).pixmap(18, 18));
    auto* stripText = textLabel(QStringLiteral("Direct chat with Tarnwell engineers for software inquiries, "
                                               "licensing, and billing assistance."),
                                strip, "supportInfoText");
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(16, 8, 16, 8);
    stripLayout->addWidget(shield);
    stripLayout->addWidget(stripText, 1);
    return strip;
}

} // namespace

SupportChatScreen::SupportChatScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), _context(context), _openedFor(userId()) {
    setObjectName(QStringLiteral("supportChatScreen"));

    QFrame* strip = infoStrip(this);
    // These two calls create the widgets and the model that the connections and showState below
    // use, so they come first.
    buildStates();
    QWidget* inputRow = buildInputRow();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip);
    layout->addWidget(_states, 1);
    layout->addWidget(inputRow);

    _poll = new QTimer(this);
    _poll->setInterval(pollInterval);
    connect(_poll, &QTimer::timeout, this, [this] { QCoro::connect(fetchMessages(true), this, [] {}); });
    connect(_input, &QLineEdit::returnPressed, this, [this] { QCoro::connect(sendMessage(), this, [] {}); });
    connect(_send, &QPushButton::clicked, this, [this] { QCoro::connect(sendMessage(), this, [] {}); });
    connect(&_context.get<AuthService>(), &AuthService::changed, this, &SupportChatScreen::userChanged);
    setFocusProxy(_input);
    showState();
}

// The loading spinner, the invitation shown before the first message, and the conversation.
void SupportChatScreen::buildStates() {
    const AppTheme::Colors& theme = AppTheme::lightTheme();
    _states = new QStackedWidget(this);
    _loadingPage = new QWidget(_states);
    auto* loadingLayout = new QVBoxLayout(_loadingPage);
    auto* spinner = new Spinner(theme.primary, 32, _loadingPage);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);

    _emptyPage = new QWidget(_states);
    _emptyPage->setObjectName(QStringLiteral("supportEmpty"));
    auto* emptyLayout = new QVBoxLayout(_emptyPage);
    emptyLayout->addStretch();
    auto* bubble = new QLabel(_emptyPage);
    bubble->setPixmap(Icons::icon(Icons::Kind::Support, theme.mutedText, 56).pixmap(56, 56));
    emptyLayout->addWidget(bubble, 0, Qt::AlignHCenter);
    auto* emptyTitle = textLabel(QStringLiteral("How can we help your pharmacy today?"), _emptyPage,
                                 "supportEmptyTitle", "sectionTitle");
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyTitle);
    auto* emptyLine =
        textLabel(QStringLiteral("Type your question below to start a live support conversation."),
                  _emptyPage, "supportEmptyLine", "subtitle");
    emptyLine->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyLine);
    emptyLayout->addStretch();

    _model = new SupportChatModel(this);
    _list = new QListView(_states);
    _list->setObjectName(QStringLiteral("supportMessages"));
    _list->setAccessibleName(QStringLiteral("Messages"));
    _list->setModel(_model);
    // The delegate needs this list for its viewport width, and the list owns it as its parent.
    _list->setItemDelegate(new SupportBubbleDelegate(_list));
    _list->setUniformItemSizes(false);
    // Bubbles wrap to the viewport's width, so rows must be laid out again when the list is
    // resized.
    _list->setResizeMode(QListView::Adjust);
    // Scrolling by pixels lets a bubble taller than the view be read in full, and gives
    // scrollToBottom a smooth range to animate.
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setFrameShape(QFrame::NoFrame);

    _states->addWidget(_loadingPage);
    _states->addWidget(_emptyPage);
    _states->addWidget(_list);
}

// The message field and the send button, which shows a spinner while a message goes out.
QWidget* SupportChatScreen::buildInputRow() {
    auto* inputRow = new QWidget(this);
    _input = new QLineEdit(inputRow);
    _input->setObjectName(QStringLiteral("supportInput"));
    _input->setPlaceholderText(QStringLiteral("Type your message..."));
    _input->setAccessibleName(QStringLiteral("Type your message..."));
    _input->setStyleSheet(QStringLiteral("QLineEdit { border-radius: 18px; padding: 8px 14px; }"));
    _send = new QPushButton(inputRow);
    _send->setObjectName(QStringLiteral("supportSendButton"));
    _send->setToolTip(QStringLiteral("Send"));
    _send->setAccessibleName(QStringLiteral("Send"));
    _send->setProperty("role", "primary");
    _send->setFixedSize(44, 38);
    _send->setIcon(Icons::icon(Icons::Kind::Send, Qt::white, 18));
    _send->setCursor(Qt::PointingHandCursor);
    _sendSpinner = new Spinner(Qt::white, 16, _send);
    // Centred in the fixed 44 by 38 button: (44 - 16) / 2 = 14 across and (38 - 16) / 2 = 11 down.
    // A new button size needs new numbers here.
    _sendSpinner->move((44 - 16) / 2, (38 - 16) / 2);
    _sendSpinner->hide();
    auto* inputLayout = new QHBoxLayout(inputRow);
    inputLayout->setContentsMargins(12, 8, 12, 12);
    inputLayout->addWidget(_input, 1);
    inputLayout->addWidget(_send);
    return inputRow;
}

// The page is created without a parent and handed to the overlay; userChanged later closes the
// overlay if it finds it as the page's direct parent.
OverlayScreen* SupportChatScreen::open(AppContext& context, QWidget* anyWidgetInWindow) {
    auto* screen = new SupportChatScreen(context);
    OverlayScreen* overlay =
        OverlayScreen::open(anyWidgetInWindow, QStringLiteral("Tarnwell Live Support"), screen);
    overlay->setTitleWidget(titleBlock());
    screen->_input->setFocus();
    return overlay;
}

const QList<SupportMessage>& SupportChatScreen::messages() const {
    return _model->messages();
}

bool SupportChatScreen::isPolling() const {
    return _poll->isActive();
}

void SupportChatScreen::setPollIntervalForTesting(std::chrono::milliseconds interval) {
    _poll->setInterval(interval);
}

// UTC with a fixed width, so comparing two texts gives the same order as comparing the times. For
// example, 10:15:30.250 at UTC+05:30 ends in T04:45:30.250Z.
QString SupportChatScreen::utcText(const QDateTime& moment) {
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QString SupportChatScreen::userId() const {
    return _context.get<AuthService>().currentUserId();
}

void SupportChatScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const QString uid = userId();
    // No polling for a guest, a signed-out user or one other than the page was made for. The first
    // showing still calls fetchMessages once, which reads nothing here but takes the loading page
    // away.
    if (uid.isEmpty() || uid == QLatin1String("guest") || uid != _openedFor) {
        if (!_opened) {
            _opened = true;
            QCoro::connect(fetchMessages(false), this, [] {});
        }
        return;
    }
    // Opening reads in the foreground; coming back into view catches up in the background.
    QCoro::connect(fetchMessages(_opened), this, [] {});
    // Set after the call above has used it; set earlier, the first read would count as a
    // background one, which does not clear _loading.
    _opened = true;
    _poll->start();
}

void SupportChatScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A read already under way is not cancelled; it still updates the model when it returns,
    // unless the user has changed by then.
    _poll->stop();
}

void SupportChatScreen::userChanged() {
    if (userId() == _openedFor)
        return;
    // Signed out (or another user): this conversation is not theirs to see or to poll.
    _poll->stop();
    _model->clear();
    showState();
    if (auto* overlay = qobject_cast<OverlayScreen*>(parentWidget()))
        overlay->closeScreen();
}

// A foreground read (false) fetches everything, ends the loading page, reports a failure and
// scrolls to the end on success. A background one may fetch just the recent part and does none of
// the rest, so it does not disturb the reader.
QCoro::Task<void> SupportChatScreen::fetchMessages(bool isBackground) {
    const QString uid = userId();
    if (uid.isEmpty() || uid == QLatin1String("guest") || uid != _openedFor) {
        // A foreground read is what takes the loading page away, so it has to do that even when
        // there is nothing to read.
        if (!isBackground) {
            _loading = false;
            showState();
            Q_EMIT fetchFinished();
        }
        co_return;
    }
    if (isBackground && _pollReads > 0)
        co_return; // a slow read is still running: polls do not pile up behind it

    // Polls read from shortly before the newest message whose own time was read; a foreground read,
    // every fifteenth poll and a conversation without such a message read everything.
    std::optional<QDateTime> newest;
    // Messages without a readable time are left out, since the time they were placed at says
    // nothing about what was already fetched.
    for (const SupportMessage& message : _model->messages())
        if (message.timestampRead && (!newest || message.timestamp > *newest))
            newest = message.timestamp;
    bool whole = !isBackground || !newest;
    if (isBackground) {
        // Merging never removes a message and the query skips older ones, so a full read now and
        // then picks up deletions and late arrivals with an earlier time.
        if (++_pollsSinceFullRead >= fullReadEvery)
            whole = true;
        if (whole)
            _pollsSinceFullRead = 0;
        // Counted after the last early return and taken back right after the wait, before the
        // check for a changed user, so that a switch of user does not leave the count above zero
        // and block later polls.
        ++_pollReads;
    }

    // The page can be closed while a read is running, so members may be touched after a wait only
    // once this pointer is found set.
    const QPointer<SupportChatScreen> self(this);
    FirebaseSyncService& cloud = FirebaseSyncService::instance();
    std::optional<std::vector<Json>> documents;
    QString why;
    if (whole) {
        documents = co_await cloud.listNestedCollectionDocuments(uid, &why);
    } else {
        // Starting a little before the newest known time means some messages come twice; merge
        // recognises them by id.
        const QDateTime from = newest->addSecs(-std::chrono::seconds(pollOverlap).count());
        documents = co_await cloud.queryNestedDocumentsFrom(uid, QStringLiteral("timestamp"),
                                                            Json(utcText(from).toStdString()), &why);
    }
    if (!self)
        co_return;
    if (isBackground)
        --_pollReads;
    // The answer belongs to the user who was signed in when the read began, so it is dropped after
    // a switch.
    if (uid != userId())
        co_return;

    // A failed read keeps the conversation on screen; the user hears of it when they asked for the
    // read (a background poll retries on its own).
    if (!documents && !isBackground)
        BottomNotice::showError(this, QStringLiteral("Could not load the messages: ") + why);
    if (documents) {
        const QList<SupportMessage> read = SupportMessage::sorted(*documents);
        if (whole)
            _model->replaceAll(read);
        else
            _model->merge(read);
    }
    if (!isBackground) {
        _loading = false;
        showState();
        if (documents)
            scrollToBottom();
    } else {
        // A first message, or a full read that comes back empty, changes which page to show. There
        // is no scrolling here, so a reader keeps the place.
        showState();
    }
    Q_EMIT fetchFinished();
}

// The order matters: store the message, clear the field, update the thread, read again, then
// unlock. _sending stays true throughout, so a second message is refused until the first has been
// read back.
QCoro::Task<void> SupportChatScreen::sendMessage() {
    const QString text = _input->text().trimmed();
    // Return in the field gets here without the button, so the flag has to be checked besides
    // disabling the button.
    if (text.isEmpty() || _sending)
        co_return;
    const QString uid = userId();
    if (uid.isEmpty() || uid == QLatin1String("guest")) {
        BottomNotice::showError(
            this, QStringLiteral("Please log in with your pharmacy account to chat with support."));
        co_return;
    }
    _sending = true;
    showSending();

    const QString shopName = _context.get<SettingsService>().shopName().trimmed();
    // Taken once, so the message and the thread's last_message_time carry the same moment.
    const QString now = utcText(Clock::now());
    const Json message{
        {"sender", "user"},
        {"sender_name", (shopName.isEmpty() ? QStringLiteral("Pharmacist") : shopName).toStdString()},
        {"text", text.toStdString()},
        {"timestamp", now.toStdString()},
        {"read", false}};
    const QPointer<SupportChatScreen> self(this);
    FirebaseSyncService& cloud = FirebaseSyncService::instance();
    const bool added = co_await cloud.addNestedDocument(message, uid);
    if (!self)
        co_return;
    if (!added) {
        // Nothing reached the conversation: the text stays in the field to send again.
        _sending = false;
        showSending();
        BottomNotice::showError(this, QStringLiteral("Failed to send message: the message was not sent. "
                                                     "Your text is kept; please try again."));
        Q_EMIT sendFinished();
        co_return;
    }
    // Cleared once the message is stored; the field was read-only during the wait, so nothing
    // typed meanwhile is lost.
    _input->clear();

    // Only the fields this screen writes: what support set on the thread stays.
    const Json thread{
        {"user_uid", uid.toStdString()},
        {"shop_name", (shopName.isEmpty() ? QStringLiteral("Pharmacy Store") : shopName).toStdString()},
        {"last_message", text.toStdString()},
        {"last_message_time", now.toStdString()},
        {"unread_admin", 1}};
    // A failure here is reported but does not put the text back, because the message is already
    // stored and sending again would double it.
    const bool updated = co_await cloud.updateRootDocument(thread, uid);
    if (!self)
        co_return;
    if (!updated)
        BottomNotice::showError(this,
                                QStringLiteral("Support chat error: the message was sent, but the support "
                                               "team's inbox could not be updated."));
    // A foreground read, so the new message appears and the list scrolls down to it.
    co_await fetchMessages(false);
    if (!self)
        co_return;
    _sending = false;
    showSending();
    Q_EMIT sendFinished();
}

// Has to be called after a change of _loading or of the model's rows. Loading wins over both other
// pages; otherwise an empty model shows the invitation.
void SupportChatScreen::showState() {
    if (_loading)
        _states->setCurrentWidget(_loadingPage);
    else
        _states->setCurrentWidget(_model->rowCount() == 0 ? _emptyPage : static_cast<QWidget*>(_list));
}

// Brings the controls in line with _sending, so call it after changing the flag. The icon goes
// away because the spinner sits in its place, and the field becomes read-only, not disabled, which
// lets it keep the focus.
void SupportChatScreen::showSending() {
    _send->setEnabled(!_sending);
    _send->setIcon(_sending ? QIcon() : Icons::icon(Icons::Kind::Send, Qt::white, 18));
    _sendSpinner->setVisible(_sending);
    _input->setReadOnly(_sending);
}

void SupportChatScreen::scrollToBottom() {
    // After the list has laid out the new rows.
    QTimer::singleShot(0, this, [this] {
        if (!_list->isVisible())
            return;
        QScrollBar* bar = _list->verticalScrollBar();
        auto* animation = new QPropertyAnimation(bar, "value", this);
        animation->setDuration(250);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(bar->value());
        // Read when the timer fires, so the range already includes the new rows.
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}
