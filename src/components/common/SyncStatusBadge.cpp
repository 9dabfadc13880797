/*
 * Turns the sync state, the pending count and the need to sign in into one colour, icon and text
 * over a painted pill. Change signals from three services lead to refresh(), which keeps the
 * colour in _color and schedules the repaint that paintEvent() makes from it. Mouse, keyboard and
 * accessibility presses emit clicked(), and the badge's own connection to that signal opens the
 * details.
 */
#include "SyncStatusBadge.h"

#include "Icons.h"
#include "Spinner.h"
#include "SyncDetailsDialog.h"
#include "app/AppContext.h"
#include "core/AppTheme.h"
#include "services/AuthService.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

SyncStatusBadge::SyncStatusBadge(AppContext& context, QWidget* parent)
    : QWidget(parent), _context(context), _icon(new QLabel(this)), _spinner(new Spinner(Qt::gray, 14, this)),
      _text(new QLabel(this)) {
    setObjectName(QStringLiteral("syncStatusBadge"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    Accessibility::markPressable(this);
    setFixedHeight(32);
    _text->setObjectName(QStringLiteral("syncStatusText"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 12, 4);
    layout->setSpacing(6);
    layout->addWidget(_icon);
    layout->addWidget(_spinner);
    layout->addWidget(_text);
    connect(&_context.get<SyncService>(), &SyncService::changed, this, &SyncStatusBadge::refresh);
    // The offline switch lives in the settings and changes the state without a sync announcement.
    connect(&_context.get<SettingsService>(), &SettingsService::changed, this, &SyncStatusBadge::refresh);
    // A refused session renewal shows here as "Sign in again".
    connect(&_context.get<AuthService>(), &AuthService::changed, this, &SyncStatusBadge::refresh);
    connect(this, &SyncStatusBadge::clicked, this, &SyncStatusBadge::openDetails);
    // No signal has arrived yet, so the first look must be asked for here; until then the text is
    // empty.
    refresh();
}

QString SyncStatusBadge::text() const {
    return _text->text();
}

void SyncStatusBadge::refresh() {
    const SyncService& sync = _context.get<SyncService>();
    Icons::Kind icon = Icons::Kind::CloudDone;
    QString text;
    switch (sync.syncState()) {
    case SyncState::Synced:
        text = QStringLiteral("Online • Synced");
        _color = AppTheme::status(AppTheme::Status::Green);
        break;
    case SyncState::Pending:
        // With three changes waiting the text is "3 Pending Sync" while online and "Offline (3
        // Saved)" while not.
        icon = Icons::Kind::CloudUpload;
        text = sync.isOnline() ? QStringLiteral("%1 Pending Sync").arg(sync.pendingCount())
                               : QStringLiteral("Offline (%1 Saved)").arg(sync.pendingCount());
        _color = AppTheme::status(AppTheme::Status::Amber);
        break;
    case SyncState::Syncing:
        // No icon is picked here because the spinner takes its place below.
        text = QStringLiteral("Syncing...");
        _color = AppTheme::status(AppTheme::Status::Indigo);
        break;
    case SyncState::Offline:
        icon = Icons::Kind::CloudOff;
        text = QStringLiteral("Offline Mode");
        _color = AppTheme::status(AppTheme::Status::Grey);
        break;
    }
    // Asked after the switch because it overrides whatever the sync state chose, Synced included.
    const bool signInNeeded = _context.get<AuthService>().needsSignIn();
    if (signInNeeded) {
        // Nothing is sent until the user signs in again; the count still waits locally.
        icon = Icons::Kind::CloudOff;
        text = QStringLiteral("Sign in again");
        _color = AppTheme::status(AppTheme::Status::Red);
    }
    // Without the second condition a sync in progress would hide the red icon behind the spinner.
    const bool syncing = sync.syncState() == SyncState::Syncing && !signInNeeded;
    _spinner->setColor(_color);
    _spinner->setVisible(syncing);
    _icon->setVisible(!syncing);
    _icon->setPixmap(Icons::icon(icon, _color, 16).pixmap(16, 16));
    _text->setText(text);
    _text->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(AppTheme::css(_color)));
    setAccessibleName(text);
    // The pill is painted by the badge itself, so a new _color shows only after a repaint.
    update();
}

void SyncStatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Faded on a copy: _color itself must stay opaque for color() and the brush.
    QColor border = _color;
    border.setAlphaF(0.4f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(AppTheme::paleBackground(_color));
    // Half a pixel in on each side keeps the one-pixel outline inside the widget: at height 32 the
    // box is 31 high and its ends have a radius of 15.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

void SyncStatusBadge::mouseReleaseEvent(QMouseEvent* event) {
    // A press dragged off the badge and released outside it does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SyncStatusBadge::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SyncStatusBadge::openDetails() {
    // open() returns at once, so the dialog must live on the heap and delete itself when closed.
    auto* dialog = new SyncDetailsDialog(_context, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
