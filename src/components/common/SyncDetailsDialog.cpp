/*
 * Builds the dialog's content from the sync state and the settings, and builds it anew after an
 * action. redraw() replaces the whole content widget, adding the status box, the figures, the
 * problems, the switch and the buttons in that order. The switch and the sync button start
 * coroutines that wait for a service and then call redraw(), provided the dialog still exists.
 * Signing in again instead closes the dialog and starts a sign-out.
 */
#include "SyncDetailsDialog.h"
#include "components/common/BottomNotice.h"

#include "Icons.h"
#include "Spinner.h"
#include "SyncProblemsSection.h"
#include "app/AppContext.h"
#include "app/BusinessReload.h"
#include "core/AppTheme.h"
#include "core/Formatters.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The stretch between the two labels pushes the value to the right edge, so the values of all rows
// line up there.
QWidget* infoRow(const QString& label, const QString& value, const QString& valueName, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* left = new QLabel(label, row);
    left->setProperty("role", "subtitle");
    auto* right = new QLabel(value, row);
    right->setObjectName(valueName);
    right->setStyleSheet(QStringLiteral("font-weight: 600;"));
    layout->addWidget(left);
    layout->addStretch();
    layout->addWidget(right);
    return row;
}

// The coloured box saying whether the network is there and what happens to new records.
QFrame* statusBox(bool online, QWidget* parent) {
    const QColor color = AppTheme::status(online ? AppTheme::Status::Green : AppTheme::Status::Red);
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("syncDialogStatusBox"));
    // The selector names this one box. Without it the border and background would also be applied
    // to the labels inside.
    box->setStyleSheet(
        QStringLiteral("#syncDialogStatusBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(AppTheme::css(AppTheme::paleBackground(color)), AppTheme::css(color)));
    auto* icon = new QLabel(box);
    icon->setPixmap(Icons::icon(online ? Icons::Kind::Wifi : Icons::Kind::WifiOff, color, 24).pixmap(24, 24));
    auto* headline = new QLabel(online ? QStringLiteral("Network Connected")
                                       : QStringLiteral("Working Offline (Saved Locally)"),
                                box);
    headline->setObjectName(QStringLiteral("syncDialogStatusText"));
    headline->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(AppTheme::css(color)));
    auto* line =
        new QLabel(online ? QStringLiteral("Transactions sync automatically when created")
                          : QStringLiteral("All sales & entries stored in local SQLite database until "
                                           "connection returns"),
                   box);
    line->setWordWrap(true);
    line->setProperty("role", "subtitle");
    auto* texts = new QVBoxLayout;
    texts->addWidget(headline);
    texts->addWidget(line);
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->addWidget(icon);
    boxLayout->addLayout(texts, 1);
    return box;
}

} // namespace

SyncDetailsDialog::SyncDetailsDialog(AppContext& context, QWidget* parent)
    : QDialog(parent), _context(context), _layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("syncDetailsDialog"));
    setWindowTitle(QStringLiteral("Offline & Cloud Sync"));
    setMinimumWidth(420);
    // The first draw happens before a caller can connect to redrawn(), so listeners hear only of
    // later draws, while drawCount() is already 1.
    redraw();
}

void SyncDetailsDialog::redraw() {
    if (_content) {
        // The old content is only scheduled for deletion, because a redraw can come from a signal
        // of a switch or button inside it, which must outlive its own handler. Hiding it first
        // takes it out of the layout, so old and new content never show together.
        _content->hide();
        _content->deleteLater();
    }
    _content = new QWidget(this);
    _layout->addWidget(_content);
    const SyncService& sync = _context.get<SyncService>();
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* title = new QLabel(QStringLiteral("Offline & Cloud Sync"), _content);
    title->setProperty("role", "sectionTitle");
    column->addWidget(title);

    column->addWidget(statusBox(sync.isOnline(), _content));

    column->addWidget(infoRow(QStringLiteral("Local Pending Records"),
                              QStringLiteral("%1 transactions in queue").arg(sync.pendingCount()),
                              QStringLiteral("syncDialogPending"), _content));
    column->addWidget(infoRow(QStringLiteral("Last Synced"), Formatters::dateTime(sync.lastSyncTime()),
                              QStringLiteral("syncDialogLastSynced"), _content));
    column->addWidget(infoRow(QStringLiteral("Cloud Backend"), QStringLiteral("Google Firebase Firestore"),
                              QStringLiteral("syncDialogBackend"), _content));

    addProblems(column);

    auto* separator = new QFrame(_content);
    separator->setFrameShape(QFrame::HLine);
    column->addWidget(separator);

    // The switch is handed on to addButtons(), which needs it as the start of the tab order.
    QCheckBox* offline = addOfflineSwitch(column);
    addButtons(column, offline);

    // Counted before the signal, so a listener that asks for drawCount() already sees this draw
    // included.
    ++_drawCount;
    emit redrawn();
}

void SyncDetailsDialog::addProblems(QVBoxLayout* column) {
    // Made new on each draw, since the section reads its state only in its constructor. It hides
    // itself when there is nothing to report.
    auto* problems = new SyncProblemsSection(_context, _content);
    column->addWidget(problems);
    connect(problems, &SyncProblemsSection::signInRequested, this, [this] {
        // The sign-out shows the sign-in screen; the user's file and queue stay for their return.
        AppContext& context = _context;
        accept();
        // The context, not the dialog, is the receiver here, because the dialog has just been
        // closed and may be deleted before the sign-out ends.
        QCoro::connect(BusinessReload::signOut(context), &context, [] {});
    });
}

QCheckBox* SyncDetailsDialog::addOfflineSwitch(QVBoxLayout* column) {
    const SettingsService& settings = _context.get<SettingsService>();
    auto* offline = new QCheckBox(QStringLiteral("Force Offline Mode"), _content);
    offline->setObjectName(QStringLiteral("syncDialogForceOffline"));
    offline->setAccessibleName(QStringLiteral("Force Offline Mode"));
    // Must come before toggled is connected. Otherwise a stored "on" would count as a click, and
    // setOffline() would redraw, make another switch and start the same round again.
    offline->setChecked(settings.simulateOffline());
    auto* offlineLine =
        new QLabel(QStringLiteral("Queue all billing and ledger locally in outbox"), _content);
    offlineLine->setProperty("role", "subtitle");
    column->addWidget(offline);
    column->addWidget(offlineLine);
    connect(offline, &QCheckBox::toggled, this,
            [this](bool checked) { QCoro::connect(setOffline(checked), this, [] {}); });
    return offline;
}

// "Close" and "Sync Now" (a spinner while a sync runs); the keyboard reaches them after the switch.
void SyncDetailsDialog::addButtons(QVBoxLayout* column, QCheckBox* offline) {
    const SyncService& sync = _context.get<SyncService>();
    auto* close = new QPushButton(QStringLiteral("Close"), _content);
    close->setObjectName(QStringLiteral("syncDialogClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    auto* syncButton = new QPushButton(_content);
    syncButton->setObjectName(QStringLiteral("syncDialogSyncNow"));
    syncButton->setProperty("role", "primary");
    // A sync may already be running when the dialog is drawn; the disabled button then cannot ask
    // for a second one.
    if (sync.isSyncing()) {
        syncButton->setEnabled(false);
        syncButton->setText(QStringLiteral("Syncing..."));
        auto* spinner = new Spinner(Qt::white, 14, syncButton);
        // The button has no layout, so the spinner is placed by hand, 8 px from its left and top
        // edges. As a child of the button it is shown and deleted with it.
        spinner->move(8, 8);
    } else {
        syncButton->setText(QStringLiteral("Sync Now"));
        syncButton->setIcon(Icons::icon(Icons::Kind::Refresh, Qt::white, 16));
    }
    // Read back after the branch above, so screen readers hear the same words as the button shows,
    // "Syncing..." or "Sync Now".
    syncButton->setAccessibleName(syncButton->text());
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(syncButton, &QPushButton::clicked, this, [this] { QCoro::connect(syncNow(), this, [] {}); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(syncButton);
    column->addLayout(buttons);
    setTabOrder(offline, close);
    setTabOrder(close, syncButton);
}

// The dialog may be closed and deleted while the setting is being stored, so after the wait it is
// reached only through the guarded pointer. The flag is taken by value because the coroutine
// outlives the call that started it.
QCoro::Task<void> SyncDetailsDialog::setOffline(bool offline) {
    QPointer<SyncDetailsDialog> self(this);
    SettingsService& settings = _context.get<SettingsService>();
    try {
        co_await settings.setSimulateOffline(offline);
    } catch (const std::exception& error) {
        qWarning("Force offline failed: %s", error.what());
        // The notice is given the dialog and not the content widget, which the redraw below is
        // about to drop.
        if (self)
            BottomNotice::showError(self, QStringLiteral("Could not change the offline switch: ") +
                                              QString::fromUtf8(error.what()));
    }
    // Runs after a failure too: the new switch is set from the settings, so it shows the value
    // they hold and not the one that was clicked.
    if (self)
        self->redraw();
}

QCoro::Task<void> SyncDetailsDialog::syncNow() {
    QPointer<SyncDetailsDialog> self(this);
    SyncService& sync = _context.get<SyncService>();
    // The redraw waits for the whole pass, so the pending count, the last sync time and the
    // problem tables are read after it and not before.
    co_await sync.syncNow();
    if (self)
        self->redraw();
}
