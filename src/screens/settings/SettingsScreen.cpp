/*
 * Builds the scrolling settings page and carries its edits to SettingsService. The text fields are
 * kept in step with the stored settings through _followed, which remembers the text each was last
 * filled with or saved as: followSettings refills a field on a settings change only while that
 * text still stands, and markSaved renews it after a save. The toggles and the sync box are
 * redrawn by refresh from SettingsService and SyncService. Saving and wiping are coroutines that
 * check a QPointer after a wait before touching the page; the wipe resets the database first and
 * then reloads the app's data.
 */
#include "SettingsScreen.h"

#include "BackupCard.h"

#include "app/AppContext.h"
#include "app/BusinessReload.h"
#include "components/common/BottomNotice.h"
#include "components/common/Icons.h"
#include "components/common/Spinner.h"
#include "core/AppTheme.h"
#include "core/Formatters.h"
#include "core/Gst.h"
#include "data/database/DatabaseHelper.h"
#include "screens/nrx/Form35ExportDialog.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QtDebug>
#include <algorithm>
#include <functional>

namespace {

// An edit that is not a QPlainTextEdit must be a QLineEdit, since the static cast does not check
// it. With this pair of helpers _followed can hold one-line and multi-line fields alike.
QString shownText(const QWidget* edit) {
    if (const auto* lines = qobject_cast<const QPlainTextEdit*>(edit))
        return lines->toPlainText();
    return static_cast<const QLineEdit*>(edit)->text();
}

void setShownText(QWidget* edit, const QString& text) {
    if (auto* lines = qobject_cast<QPlainTextEdit*>(edit))
        lines->setPlainText(text);
    else
        static_cast<QLineEdit*>(edit)->setText(text);
}

} // namespace

SettingsScreen::SettingsScreen(AppContext& context, QWidget* parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("settingsScreen"));
    setProperty("role", "page");
    setAttribute(Qt::WA_StyledBackground);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(28, 24, 28, 28);
    column->setSpacing(18);

    // The build calls come first, because the tab order and _followed below use the widgets they
    // create; the cards stand in the column in the order of these calls.
    buildHeader(body, column);
    QPushButton* save = buildProfileCard(body, column);
    buildSchemeCard(column);
    buildRollCard(column);
    QPushButton* saveKeyButton = buildOcrCard(body, column);
    buildSyncCard(body, column);
    _backupCard = new BackupCard(_context, body);
    column->addWidget(_backupCard);
    buildAboutCard(column);
    buildWipeCard(body, column);
    column->addStretch();

    // Setting the body into the scroll area brings its controls into this widget's window.
    // setTabOrder needs both of its widgets in one window, so this comes before the tab order.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Reading order: the header's action first, then each card's fields left to right, top to bottom.
    QWidget* order[] = {save,          _nameCtrl,   _phoneCtrl,      _emailCtrl,         _upiCtrl,
                        _gstinCtrl,    _dlCtrl,     _pharmacistCtrl, _addressCtrl,       _composition,
                        _width80,      _width58,    saveKeyButton,   _openRouterKeyCtrl, _forceSync,
                        _forceOffline, _syncUrlCtrl};
    QList<QWidget*> reading(std::begin(order), std::end(order));
    reading << _backupCard->focusOrder();
    // Each control is chained to the one before it, so the loop starts at the second; the backup
    // card's buttons come last.
    for (qsizetype i = 1; i < reading.size(); ++i)
        setTabOrder(reading[i - 1], reading[i]);

    _followed = {
        {_nameCtrl, &SettingsService::shopName, {}},
        {_addressCtrl, &SettingsService::shopAddress, {}},
        {_phoneCtrl, &SettingsService::shopPhone, {}},
        {_emailCtrl, &SettingsService::shopEmail, {}},
        {_gstinCtrl, &SettingsService::shopGstin, {}},
        {_dlCtrl, &SettingsService::shopDlNumber, {}},
        {_pharmacistCtrl, &SettingsService::pharmacistName, {}},
        {_upiCtrl, &SettingsService::shopUpiId, {}},
        {_syncUrlCtrl, &SettingsService::syncEndpointUrl, {}},
        {_openRouterKeyCtrl, &SettingsService::openRouterApiKey, {}},
    };
    // The starting text is read back from the widgets, so it compares equal in followSettings
    // until somebody types.
    for (FollowedField& field : _followed)
        field.filled = shownText(field.edit);
    // followSettings looks after the text fields and refresh after the toggles and the sync state,
    // so a settings change needs both.
    connect(&_context.get<SettingsService>(), &SettingsService::changed, this,
            &SettingsScreen::followSettings);
    connect(&_context.get<SettingsService>(), &SettingsService::changed, this, &SettingsScreen::refresh);
    connect(&_context.get<SyncService>(), &SyncService::changed, this, &SettingsScreen::refresh);
    refresh();
}

// The page is built when the shell appears, which on a sign-in is before that user's settings have
// arrived; filled only once, it would show the previous user's shop. So each field takes the new
// value as long as nobody has typed into it since it was last filled or saved.
void SettingsScreen::followSettings() {
    const SettingsService& settings = _context.get<SettingsService>();
    for (FollowedField& field : _followed) {
        const QString current = (settings.*field.setting)();
        // The first test finds typed text, the second an unchanged setting. Filled with "A" and
        // still showing "A", a field takes the new value "B"; showing "Ax", it is left alone.
        if (shownText(field.edit) != field.filled || current == field.filled)
            continue;
        setShownText(field.edit, current);
        field.filled = current;
    }
}

// Makes the shown text the new base, so the field follows the settings again. The base can differ
// from the stored value by trimmed spaces: after "Shop " was saved as "Shop", the next settings
// change finds "Shop" against a base of "Shop " and fills in the trimmed text.
void SettingsScreen::markSaved(std::initializer_list<const QWidget*> edits) {
    for (FollowedField& field : _followed)
        if (std::find(edits.begin(), edits.end(), field.edit) != edits.end())
            field.filled = shownText(field.edit);
}

bool SettingsScreen::validate() {
    // Email, UPI id and pharmacist have no rule here and may stay empty.
    const QList<QPair<QWidget*, QString>> rules{
        {_nameCtrl, QStringLiteral("Shop name required")},  {_phoneCtrl, QStringLiteral("Phone required")},
        {_gstinCtrl, QStringLiteral("GSTIN required")},     {_dlCtrl, QStringLiteral("DL required")},
        {_addressCtrl, QStringLiteral("Address required")},
    };
    bool valid = true;
    // Every rule is checked even after one has failed, so the user sees all the messages at once.
    // A widget added to the rules must also have its label in _errors.
    for (const auto& [widget, message] : rules) {
        const QString text =
            widget == _addressCtrl ? _addressCtrl->toPlainText() : static_cast<QLineEdit*>(widget)->text();
        QLabel* error = _errors.value(widget);
        // Every invoice prints the GSTIN, so a mistyped one is caught here rather than on paper.
        const QString problem = text.trimmed().isEmpty() ? message
                                : widget == _gstinCtrl   ? Gst::gstinError(text)
                                                         : QString();
        error->setText(problem);
        error->setVisible(!problem.isEmpty());
        widget->setProperty("invalid", !problem.isEmpty());
        // A changed dynamic property does not restyle a widget by itself; polish makes the style
        // look at "invalid" again.
        widget->style()->polish(widget);
        valid = valid && problem.isEmpty();
    }
    return valid;
}

QCoro::Task<void> SettingsScreen::saveShopDetails() {
    if (!validate())
        co_return;
    QPointer<SettingsScreen> self(this);
    // Stored as printed: capitals.
    const QString gstin = _gstinCtrl->text().trimmed().toUpper();
    try {
        co_await _context.get<SettingsService>().updateShopDetails(
            _nameCtrl->text().trimmed(), _addressCtrl->toPlainText().trimmed(), _phoneCtrl->text().trimmed(),
            _emailCtrl->text().trimmed(), gstin, _dlCtrl->text().trimmed(), _upiCtrl->text().trimmed(),
            _pharmacistCtrl->text().trimmed());
    } catch (const std::exception& error) {
        qWarning("Saving the shop details failed: %s", error.what());
        if (self)
            BottomNotice::showError(self, QStringLiteral("Could not save the shop details: ") +
                                              QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self)
        co_return;
    // The field is put into capitals only if it still holds the number that was saved, so another
    // one typed during the wait is not overwritten here.
    if (_gstinCtrl->text().trimmed().toUpper() == gstin)
        _gstinCtrl->setText(gstin);
    markSaved(
        {_nameCtrl, _addressCtrl, _phoneCtrl, _emailCtrl, _gstinCtrl, _dlCtrl, _upiCtrl, _pharmacistCtrl});
    BottomNotice::showSuccess(self, QStringLiteral("Shop settings updated!"));
}

QCoro::Task<void> SettingsScreen::saveKey() {
    QPointer<SettingsScreen> self(this);
    try {
        // The key is only trimmed, not validated: a blank field passes an empty string on.
        co_await _context.get<SettingsService>().setOpenRouterApiKey(_openRouterKeyCtrl->text().trimmed());
    } catch (const std::exception& error) {
        qWarning("Saving the OpenRouter key failed: %s", error.what());
        if (self)
            BottomNotice::showError(self, QStringLiteral("Could not save the OpenRouter API key: ") +
                                              QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self)
        co_return;
    markSaved({_openRouterKeyCtrl});
    BottomNotice::showSuccess(self, QStringLiteral("OpenRouter API key saved successfully!"));
}

QString SettingsScreen::wipeWarning() {
    return QStringLiteral(
        "This will permanently erase all local products, invoices, customers, and ledger records from "
        "this device, together with the NRX / Schedule H1 register of scheduled-drug sales that drug "
        "inspectors may ask to see. Export the Form 35 register first to keep a copy of it.\n\n"
        "Are you sure you want to proceed?");
}

SettingsScreen::WipeChoice SettingsScreen::askWipe() {
    if (_confirmWipe)
        return _confirmWipe();
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("clearDataDialog"));
    box.setWindowTitle(QStringLiteral("Clear All Local Store Data?"));
    box.setText(QStringLiteral("Clear All Local Store Data?"));
    box.setInformativeText(wipeWarning());
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* exportFirst =
        box.addButton(QStringLiteral("Export NRX Register First"), QMessageBox::ActionRole);
    exportFirst->setObjectName(QStringLiteral("exportRegisterFirstButton"));
    QPushButton* clear = box.addButton(QStringLiteral("Clear Data"), QMessageBox::DestructiveRole);
    clear->setProperty("role", "danger");
    // Cancel is what Enter gives when the box opens and what Escape gives, so neither key wipes
    // data by reflex.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == clear)
        return WipeChoice::ClearData;
    if (box.clickedButton() == exportFirst)
        return WipeChoice::ExportRegisterFirst;
    // Closing the box in any other way also counts as Cancel.
    return WipeChoice::Cancel;
}

QCoro::Task<void> SettingsScreen::clearStoreData() {
    const WipeChoice choice = askWipe();
    if (choice == WipeChoice::ExportRegisterFirst) {
        // Nothing is erased: the wipe is asked for again once the copy is kept.
        Form35ExportDialog::openForWholeRegister(_context, this);
        co_return;
    }
    if (choice != WipeChoice::ClearData)
        co_return;
    try {
        // The reset runs to its end before anything is awaited; if it throws, the error is shown
        // and the reload is skipped.
        DatabaseHelper::instance().resetDatabase();
    } catch (const std::exception& error) {
        qWarning("Clearing the local store failed: %s", error.what());
        BottomNotice::showError(this, QStringLiteral("Clear data error: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    QPointer<SettingsScreen> self(this);
    // The reload is told not to pull from the cloud, which could fill the store just emptied. It
    // returns its failures as text, empty when there were none.
    const QString failures =
        co_await BusinessReload::run(_context, {.pullFromCloud = false, .clearCart = false});
    if (!self)
        co_return;
    if (failures.isEmpty())
        BottomNotice::showSuccess(self, QStringLiteral("Store data wiped successfully."));
    else
        BottomNotice::showError(self, BusinessReload::failureNotice(failures));
}

void SettingsScreen::refresh() {
    const SettingsService& settings = _context.get<SettingsService>();
    const SyncService& sync = _context.get<SyncService>();
    // Any width other than 58 is shown as the first choice, so a stored value that matches neither
    // button still selects one.
    _width80->setChecked(settings.thermalWidth() != 58);
    _width58->setChecked(settings.thermalWidth() == 58);
    _forceOffline->setChecked(settings.simulateOffline());
    _composition->setChecked(settings.compositionScheme());

    const bool syncing = sync.isSyncing();
    _forceSync->setEnabled(!syncing);
    _forceSync->setText(syncing ? QStringLiteral("Syncing...") : QStringLiteral("Force Sync Now"));
    // While syncing, the icon is dropped and the spinner stands in for it.
    _forceSync->setIcon(syncing ? QIcon() : Icons::icon(Icons::Kind::Refresh, Qt::white, 16));
    _forceSync->setAccessibleName(syncing ? QStringLiteral("Syncing...") : QStringLiteral("Force Sync Now"));
    _forceSyncSpinner->setVisible(syncing);

    // Simulated offline outranks a working connection: connected but simulating, the box turns
    // amber and reads "Operating Completely Offline".
    const bool online = sync.isOnline() && !settings.simulateOffline();
    const QColor color = AppTheme::status(online ? AppTheme::Status::Green : AppTheme::Status::Amber);
    _statusBox->setProperty("statusColor", color.name());
    // The id selector keeps the border and background off the widgets inside the box.
    _statusBox->setStyleSheet(
        QStringLiteral("#syncStatusBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(AppTheme::css(AppTheme::paleBackground(color)), AppTheme::css(color)));
    _statusIcon->setPixmap(
        Icons::icon(online ? Icons::Kind::Wifi : Icons::Kind::WifiOff, color, 22).pixmap(22, 22));
    _statusText->setText(online ? QStringLiteral("Online Engine Active")
                                : QStringLiteral("Operating Completely Offline"));
    _statusText->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(AppTheme::css(color)));
    _queueLine->setText(QString::number(sync.pendingCount()) +
                        QStringLiteral(" transactions in local outbox queue • Last sync: ") +
                        Formatters::dateTime(sync.lastSyncTime()));
}
