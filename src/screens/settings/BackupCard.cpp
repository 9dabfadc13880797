/*
 * Lets the user back up the shop's data, pick the daily backup folder and restore from a file, and
 * shows the state of the last backup. Each button starts a coroutine that calls BackupService or
 * SettingsService and reports through a BottomNotice, while BackupService's changed signal brings
 * refresh, which redraws the status from both services. A restore goes in fixed steps: the file is
 * prepared, its contents and the current ones are shown together for confirmation, and only then
 * is the data replaced and the app reloaded. The card can be destroyed during a wait, so later
 * notices go through a QPointer.
 */
#include "BackupCard.h"

#include "app/AppContext.h"
#include "app/BusinessReload.h"
#include "components/common/BottomNotice.h"
#include "components/dialogs/ConfirmDialog.h"
#include "core/AppTheme.h"
#include "core/Errors.h"
#include "core/Formatters.h"
#include "data/database/DatabaseHelper.h"
#include "services/SettingsService.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// The text is selectable so that a folder path or an error can be copied; the object name is set
// only when one is given.
QLabel* cardLabel(const QString& text, QWidget* parent, const char* role, const QString& name = {}) {
    auto* result = new QLabel(text, parent);
    result->setProperty("role", role);
    result->setWordWrap(true);
    result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!name.isEmpty())
        result->setObjectName(name);
    return result;
}

QPushButton* cardButton(const QString& name, const QString& text, const char* role, QWidget* parent) {
    auto* result = new QPushButton(text, parent);
    result->setObjectName(name);
    result->setAccessibleName(text);
    result->setProperty("role", role);
    result->setCursor(Qt::PointingHandCursor);
    return result;
}

// SI units count in thousands, here with one decimal: 1500000 bytes read "1.5 MB". The fixed
// English locale keeps the form the same whatever the system's language.
QString sizeText(qint64 bytes) {
    return QLocale(QLocale::English).formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString errorText(const std::exception& error) {
    if (const auto* own = dynamic_cast<const KestoraError*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

} // namespace

BackupCard::BackupCard(AppContext& context, QWidget* parent) : QFrame(parent), _context(context) {
    setObjectName(QStringLiteral("backupCard"));
    setProperty("role", "card");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 18);
    layout->setSpacing(8);
    layout->addWidget(cardLabel(QStringLiteral("Backup & Restore"), this, "sectionTitle"));
    layout->addWidget(
        cardLabel(QStringLiteral("A backup file is a complete copy of this shop's records. Keep "
                                 "the daily one on a USB drive; it keeps the last %1.")
                      .arg(BackupService::keepDaily),
                  this, "subtitle"));
    _status = cardLabel({}, this, "fieldLabel", QStringLiteral("backupStatusLine"));
    _folder = cardLabel({}, this, "subtitle", QStringLiteral("backupFolderLine"));
    _report = cardLabel({}, this, "subtitle", QStringLiteral("restoreReportLine"));
    // Stays hidden until a restore has finished, when restoreFromFile fills and shows it.
    _report->hide();
    layout->addWidget(_status);
    layout->addWidget(_folder);
    _backUp = cardButton(QStringLiteral("backupNowButton"), QStringLiteral("Back up now"), "primary", this);
    _chooseFolder = cardButton(QStringLiteral("chooseBackupFolderButton"),
                               QStringLiteral("Choose Daily Backup Folder"), nullptr, this);
    _restore = cardButton(QStringLiteral("restoreBackupButton"), QStringLiteral("Restore from File"),
                          "dangerOutline", this);
    // Two rows of buttons, so the card fits the narrow layout.
    auto* buttons = new QGridLayout;
    buttons->addWidget(_backUp, 0, 0);
    buttons->addWidget(_chooseFolder, 0, 1);
    buttons->addWidget(_restore, 1, 0);
    // The empty third column takes the spare width, so the buttons keep together on the left.
    buttons->setColumnStretch(2, 1);
    layout->addLayout(buttons);
    layout->addWidget(_report);

    // The coroutine runs at once up to its first real wait. QCoro::connect takes the task, and the
    // empty callback means that nothing more is done when it ends, since backUpNow reports its own
    // outcome.
    connect(_backUp, &QPushButton::clicked, this, [this] { QCoro::connect(backUpNow(), this, [] {}); });
    connect(_chooseFolder, &QPushButton::clicked, this,
            [this] { QCoro::connect(chooseFolder(), this, [] {}); });
    connect(_restore, &QPushButton::clicked, this,
            [this] { QCoro::connect(restoreFromFile(), this, [] {}); });
    connect(&_context.get<BackupService>(), &BackupService::changed, this, &BackupCard::refresh);
    refresh();
}

QList<QWidget*> BackupCard::focusOrder() const {
    return {_backUp, _chooseFolder, _restore};
}

void BackupCard::refresh() {
    const BackupService& backups = _context.get<BackupService>();
    const SettingsService& settings = _context.get<SettingsService>();
    const bool busy = backups.isBusy();
    // While the service is busy, neither a backup nor a restore can be started from these buttons;
    // the folder button stays usable.
    _backUp->setEnabled(!busy);
    _restore->setEnabled(!busy);
    _backUp->setText(busy ? QStringLiteral("Working...") : QStringLiteral("Back up now"));
    _backUp->setAccessibleName(_backUp->text());
    const std::optional<QDateTime> last = settings.lastBackupAt();
    QString status = last ? QStringLiteral("Last backup: %1 • %2")
                                .arg(Formatters::dateTime(last), sizeText(settings.lastBackupBytes()))
                          : QStringLiteral("No backup yet");
    if (!backups.lastDailyError().isEmpty())
        status += QStringLiteral("\nThe last daily backup failed: ") + backups.lastDailyError();
    _status->setText(status);
    // A failed daily backup counts as overdue even when backupOverdue() says no, so the amber
    // warning goes with the failure text added above.
    const bool overdue = backups.backupOverdue() || !backups.lastDailyError().isEmpty();
    _status->setProperty("overdue", overdue);
    // An empty style sheet takes the amber away again and gives the label back the look of its
    // role.
    _status->setStyleSheet(overdue ? QStringLiteral("color: %1; font-weight: 700;")
                                         .arg(AppTheme::css(AppTheme::status(AppTheme::Status::Amber)))
                                   : QString());
    _status->setAccessibleName(status);
    // Two folders can be shown: the settings hold the one the user chose, empty until then, while
    // the service's backupFolder() names where a manual backup goes without one.
    _folder->setText(settings.backupFolder().isEmpty()
                         ? QStringLiteral("No daily backup folder chosen; \"Back up now\" saves to %1")
                               .arg(QDir::toNativeSeparators(backups.backupFolder()))
                         : QStringLiteral("Daily backup folder: %1")
                               .arg(QDir::toNativeSeparators(settings.backupFolder())));
}

// An empty result means that the user cancelled, for the dialogs and the test chooser alike; the
// callers return on it without a notice.
QString BackupCard::choose(Choice choice) {
    if (_choose)
        return _choose(choice);
    const QString start = _context.get<BackupService>().backupFolder();
    if (choice == Choice::BackupFolder)
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Choose Daily Backup Folder"), start);
    return QFileDialog::getOpenFileName(this, QStringLiteral("Restore from File"), start,
                                        QStringLiteral("Kestora backups (*.db);;All files (*)"));
}

QCoro::Task<void> BackupCard::backUpNow() {
    // The card may be destroyed while the backup runs. In that case self is null after the wait
    // and the notice is skipped, but a failure is still logged.
    QPointer<BackupCard> self(this);
    try {
        const StoreBackup::Copy copy = co_await _context.get<BackupService>().backupNow();
        if (self)
            BottomNotice::showSuccess(self, QStringLiteral("Backup saved: %1 (%2)")
                                                .arg(QFileInfo(copy.path).fileName(), sizeText(copy.bytes)));
    } catch (const std::exception& error) {
        qWarning("[Backup] Back up now failed: %s", error.what());
        if (self)
            BottomNotice::showError(self, QStringLiteral("Backup failed: ") + errorText(error));
    }
}

QCoro::Task<void> BackupCard::chooseFolder() {
    const QString folder = choose(Choice::BackupFolder);
    if (folder.isEmpty())
        co_return;
    try {
        _context.get<SettingsService>().setBackupFolder(folder);
        BottomNotice::showSuccess(this, QStringLiteral("Daily backups will be saved to ") +
                                            QDir::toNativeSeparators(folder));
    } catch (const std::exception& error) {
        BottomNotice::showError(this,
                                QStringLiteral("Could not save the backup folder: ") + errorText(error));
    }
}

// Goes through the fixed list, so the order is the same for each backup and tables outside it are
// ignored. A listed table missing from rowCounts gets no line, while one without rows shows 0:
// counts of medicines 120 and invoices 0 with no last invoice give "Medicines: 120", "Sales
// invoices: 0" and "Last invoice: none".
QString BackupCard::contentsText(const StoreBackup::Contents& contents) {
    static const QList<QPair<const char*, QString>> shown{
        {"medicines", QStringLiteral("Medicines")},
        {"batches", QStringLiteral("Batches")},
        {"invoices", QStringLiteral("Sales invoices")},
        {"customers", QStringLiteral("Customers")},
        {"suppliers", QStringLiteral("Suppliers")},
        {"purchases", QStringLiteral("Purchases")},
        {"purchase_orders", QStringLiteral("Purchase orders")},
        {"ledger_entries", QStringLiteral("Ledger entries")},
        {"expenses", QStringLiteral("Expenses")},
        {"nrx_register", QStringLiteral("NRX / Schedule H1 register entries")},
    };
    QStringList lines;
    for (const auto& [table, title] : shown) {
        const auto it = contents.rowCounts.constFind(QString::fromLatin1(table));
        if (it != contents.rowCounts.constEnd())
            lines << QStringLiteral("%1: %2").arg(title).arg(it.value());
    }
    lines << (contents.lastInvoiceNumber
                  ? QStringLiteral("Last invoice: %1 of %2")
                        .arg(*contents.lastInvoiceNumber, Formatters::dateTime(contents.lastInvoiceAt))
                  : QStringLiteral("Last invoice: none"));
    return lines.join(QLatin1Char('\n'));
}

QCoro::Task<void> BackupCard::restoreFromFile() {
    const QString chosen = choose(Choice::RestoreFile);
    if (chosen.isEmpty())
        co_return;
    QPointer<BackupCard> self(this);
    BackupService& backups = _context.get<BackupService>();
    BackupService::RestorePreview preview;
    StoreBackup::Contents current;
    // A failure in this block comes before the user is asked and before restore() is called, hence
    // "refused"; a failure of restore() itself is reported as "failed".
    try {
        preview = co_await backups.prepareRestore(chosen);
        DatabaseHelper::instance().database();
        // Gives the same Contents type as the preview, so contentsText can show both sides alike.
        current = StoreBackup::contentsOf(DatabaseHelper::instance().databasePath());
    } catch (const std::exception& error) {
        qWarning("[Backup] Restore refused: %s", error.what());
        if (self)
            BottomNotice::showError(self, QStringLiteral("Restore refused: ") + errorText(error));
        co_return;
    }
    // The card went away during the check, so there is nowhere left to ask; the prepared restore
    // is given up.
    if (!self) {
        BackupService::discard(preview);
        co_return;
    }
    // All four texts go in through one arg call, which replaces the markers in a single pass, so a
    // "%1" inside a file name or folder stays as it is.
    const bool confirmed = ConfirmDialog::ask(
        this, {.title = QStringLiteral("Replace This Shop's Data?"),
               .text = QStringLiteral(
                           "The backup %1 holds:\n%2\n\nIt will replace everything stored on this computer "
                           "now:\n%3\n\nThe current data is backed up to %4 first.")
                           .arg(QFileInfo(chosen).fileName(), contentsText(preview.contents),
                                contentsText(current), QDir::toNativeSeparators(backups.backupFolder())),
               .cancelText = QStringLiteral("Cancel"),
               .confirmText = QStringLiteral("Replace with Backup")});
    if (!confirmed) {
        BackupService::discard(preview);
        co_return;
    }
    BackupService::RestoreReport report;
    try {
        report = co_await backups.restore(preview);
    } catch (const std::exception& error) {
        qWarning("[Backup] Restore failed: %s", error.what());
        if (self)
            BottomNotice::showError(self, QStringLiteral("Restore failed: ") + errorText(error));
        co_return;
    }
    const QString failures =
        co_await BusinessReload::run(_context, {.pullFromCloud = false, .clearCart = true});
    if (!self)
        co_return;
    QString text = QStringLiteral("Restored from %1. The data it replaced was backed up to %2.")
                       .arg(QFileInfo(chosen).fileName(), QDir::toNativeSeparators(report.safetyBackupPath));
    if (report.replacedPendingChanges > 0)
        text += QStringLiteral(" %1 changes of the replaced data had not reached the cloud; they are kept in "
                               "that backup only.")
                    .arg(report.replacedPendingChanges);
    // The label keeps the text on the card, apart from the notice, so the path of the safety
    // backup can still be copied later.
    _report->setText(text);
    _report->show();
    // By now the data has been replaced. Failures here come from the reload, so the notice tells
    // of them while the report line above still stands.
    if (failures.isEmpty())
        BottomNotice::showSuccess(self, text);
    else
        BottomNotice::showError(self, BusinessReload::failureNotice(failures));
}
