/*
 * Lays out the settings page card by card and connects its controls to what they change. card()
 * makes a titled frame with an optional button beside the title, textField() makes an input
 * together with its hidden error label, and the build methods fill them with values read from
 * SettingsService. The shop details and the API key are saved by coroutines of the page, while the
 * composition box, the roll width and the offline box write to SettingsService on the click and
 * show a notice if that throws. The build methods also set the widget members, so a member must
 * not be used before its card is built.
 */
#include "SettingsScreen.h"

#include "app/AppContext.h"
#include "components/common/BottomNotice.h"
#include "components/common/Icons.h"
#include "components/common/Spinner.h"
#include "core/AppTheme.h"
#include "screens/legal/LegalContentScreen.h"
#include "screens/support/SupportChatScreen.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtDebug>
#include <functional>

// The cards of the settings page, built in reading order by the constructor.

namespace {

// The role is a dynamic property that a style sheet can select on; a caller that gives none gets a
// field label. Word wrap lets a long text break instead of forcing the page to be as wide as the
// line.
QLabel* label(const QString& text, QWidget* parent, const char* role = "fieldLabel") {
    auto* result = new QLabel(text, parent);
    result->setProperty("role", role);
    result->setWordWrap(true);
    return result;
}

// A null role leaves the property unset, which the entries of the about card rely on.
QPushButton* button(const QString& name, const QString& text, const char* role, QWidget* parent) {
    // "&" in a button text marks a shortcut letter; these texts mean the character itself.
    auto* result = new QPushButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
    result->setObjectName(name);
    // Takes the text before escaping: for "Terms & Conditions" the button itself holds "Terms &&
    // Conditions" and draws one "&", but an accessible name is passed on as it stands and would
    // keep both.
    result->setAccessibleName(text);
    if (role)
        result->setProperty("role", role);
    result->setCursor(Qt::PointingHandCursor);
    return result;
}

// The address field: Enter saves like every other field of the form; Shift+Enter starts a new line.
class AddressEdit : public QPlainTextEdit {
public:
    // onSubmit must hold a callable, because keyPressEvent() calls it without a check and an empty
    // std::function throws.
    AddressEdit(std::function<void()> onSubmit, QWidget* parent)
        : QPlainTextEdit(parent), _onSubmit(std::move(onSubmit)) {
        // Without this, Tab would type a tab character into the address and keyboard users could
        // not move on to the next control.
        setTabChangesFocus(true);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Key_Return is the main key and Key_Enter the one on the number pad. Shift is the one
        // modifier tested, so Ctrl+Enter submits as well.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            !(event->modifiers() & Qt::ShiftModifier)) {
            // Returning before the base class sees the key keeps a line break out of the address
            // that is about to be saved.
            _onSubmit();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

private:
    std::function<void()> _onSubmit;
};

} // namespace

// The page's title row.
void SettingsScreen::buildHeader(QWidget* body, QVBoxLayout* column) {
    auto* headerIcon = new QLabel(body);
    headerIcon->setPixmap(
        Icons::icon(Icons::Kind::Settings, AppTheme::lightTheme().primary, 30).pixmap(30, 30));
    auto* headerTexts = new QVBoxLayout;
    headerTexts->addWidget(label(QStringLiteral("Store Settings & Offline Engine"), body, "title"));
    headerTexts->addWidget(
        label(QStringLiteral("Configure pharmacy details, drug license, thermal receipts, and sync backend"),
              body, "subtitle"));
    auto* header = new QHBoxLayout;
    header->addWidget(headerIcon);
    // The stretch gives the texts the width left over by the icon, so the wrapped subtitle has
    // room.
    header->addLayout(headerTexts, 1);
    column->addLayout(header);
}

// The shop's legal details printed on every invoice; Enter in any field saves them. Returns the card's
// save button, first in the reading order.
QPushButton* SettingsScreen::buildProfileCard(QWidget* body, QVBoxLayout* column) {
    const SettingsService& settings = _context.get<SettingsService>();
    // Starts the save and returns at once; the empty callback means nothing more happens here when
    // it ends. The button, the single-line fields and the address share this one lambda, so they
    // save in the same way.
    auto submitDetails = [this] { QCoro::connect(saveShopDetails(), this, [] {}); };
    auto* save = button(QStringLiteral("saveDetailsButton"), QStringLiteral("Save Details"), "primary", body);
    QFrame* profile =
        card(QStringLiteral("profileCard"), QStringLiteral("Pharmacy Profile & Legal Credentials"), save);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    _nameCtrl = textField(QStringLiteral("shopNameField"), QStringLiteral("Pharmacy / Medical Shop Name *"),
                          settings.shopName());
    _phoneCtrl = textField(QStringLiteral("shopPhoneField"), QStringLiteral("Contact Phone Number *"),
                           settings.shopPhone());
    _emailCtrl =
        textField(QStringLiteral("shopEmailField"), QStringLiteral("Store Email"), settings.shopEmail());
    _upiCtrl = textField(QStringLiteral("shopUpiField"),
                         QStringLiteral("Shop UPI VPA (for Dynamic QR codes)"), settings.shopUpiId());
    _gstinCtrl = textField(QStringLiteral("shopGstinField"), QStringLiteral("GSTIN Registration Number *"),
                           settings.shopGstin());
    _dlCtrl = textField(QStringLiteral("shopDlField"), QStringLiteral("Drug License (D.L. 20B / 21B) *"),
                        settings.shopDlNumber());
    _pharmacistCtrl = textField(QStringLiteral("shopPharmacistField"), QStringLiteral("Pharmacist Name"),
                                settings.pharmacistName());
    // textField() makes a single-line edit, so the address repeats its steps by hand: object name,
    // accessible name, a hidden label named after the field plus "Error", and the entry in
    // _errors. A change to those steps in textField() is needed here too.
    _addressCtrl = new AddressEdit(submitDetails, profile);
    _addressCtrl->setObjectName(QStringLiteral("shopAddressField"));
    _addressCtrl->setAccessibleName(QStringLiteral("Store Physical Address *"));
    _addressCtrl->setPlainText(settings.shopAddress());
    _addressCtrl->setFixedHeight(64);
    auto* addressError = new QLabel(profile);
    addressError->setObjectName(QStringLiteral("shopAddressFieldError"));
    addressError->setProperty("role", "fieldError");
    addressError->hide();
    _errors.insert(_addressCtrl, addressError);

    // The order here is the order on screen, left to right and then down. The texts repeat the
    // accessible names given to textField() above, so a renamed field has to be changed in both
    // places.
    const QList<QPair<QWidget*, QString>> cells{
        {_nameCtrl, QStringLiteral("Pharmacy / Medical Shop Name *")},
        {_phoneCtrl, QStringLiteral("Contact Phone Number *")},
        {_emailCtrl, QStringLiteral("Store Email")},
        {_upiCtrl, QStringLiteral("Shop UPI VPA (for Dynamic QR codes)")},
        {_gstinCtrl, QStringLiteral("GSTIN Registration Number *")},
        {_dlCtrl, QStringLiteral("Drug License (D.L. 20B / 21B) *")},
        // Signs the register of scheduled-drug sales.
        {_pharmacistCtrl, QStringLiteral("Pharmacist Name")},
    };
    // Two fields stand side by side, and each pair takes three grid rows: label, edit, error. For
    // i = 3, the UPI field, row is (3 / 2) * 3 = 3 and col is 1, so its label is in row 3, its
    // edit in row 4 and its error in row 5. The error labels start hidden, and a hidden widget
    // takes no height in the layout.
    for (int i = 0; i < cells.size(); ++i) {
        const int row = (i / 2) * 3;
        const int col = i % 2;
        grid->addWidget(label(cells[i].second, profile), row, col);
        grid->addWidget(cells[i].first, row + 1, col);
        grid->addWidget(_errors.value(cells[i].first), row + 2, col);
    }
    // The address spans both columns below the last pair: i = 6 starts at row 9 and ends at row
    // 11, so 12 is the first free row. An eighth cell would still fit beside the pharmacist, but a
    // ninth would start at row 12 and land on the address unless these three rows move down.
    grid->addWidget(label(QStringLiteral("Store Physical Address *"), profile), 12, 0, 1, 2);
    grid->addWidget(_addressCtrl, 13, 0, 1, 2);
    grid->addWidget(addressError, 14, 0, 1, 2);
    // The cast holds because card() gives its frame a QVBoxLayout, and it is needed because
    // QLayout itself has no addLayout(). Adding the grid also makes the profile frame the parent
    // of the edits and error labels that textField() created on the page.
    static_cast<QVBoxLayout*>(profile->layout())->addLayout(grid);
    column->addWidget(profile);
    // The address is not in this list: it has no returnPressed signal and calls submitDetails from
    // its own key handler.
    for (QLineEdit* edit :
         {_nameCtrl, _phoneCtrl, _emailCtrl, _upiCtrl, _gstinCtrl, _dlCtrl, _pharmacistCtrl})
        connect(edit, &QLineEdit::returnPressed, this, submitDetails);
    connect(save, &QPushButton::clicked, this, submitDetails);
    return save;
}

// The tax registration card: saved at once, like the switches further down.
void SettingsScreen::buildSchemeCard(QVBoxLayout* column) {
    QFrame* scheme = card(QStringLiteral("gstSchemeCard"), QStringLiteral("GST Registration Scheme"));
    _composition = new QCheckBox(QStringLiteral("Composition scheme (bill of supply)"), scheme);
    _composition->setObjectName(QStringLiteral("compositionSchemeSwitch"));
    _composition->setAccessibleName(_composition->text());
    auto* schemeLayout = static_cast<QVBoxLayout*>(scheme->layout());
    schemeLayout->addWidget(_composition);
    schemeLayout->addWidget(label(QStringLiteral("A composition dealer issues bills of supply and "
                                                 "collects no GST from customers"),
                                  scheme, "subtitle"));
    column->addWidget(scheme);
    // clicked is emitted when the user operates the box, not when code calls setChecked(). With
    // toggled, bringing the box in line with the stored setting would start another save.
    connect(_composition, &QCheckBox::clicked, this, [this](bool checked) {
        // The lambda captures nothing and takes what it needs as parameters, because parameters
        // are copied into the coroutine's frame. Captures would live in the local task object,
        // which is gone once this handler returns, while the coroutine may still be waiting. The
        // service is passed by reference and so has to outlive the save.
        auto task = [](SettingsService& service, bool composition,
                       QPointer<SettingsScreen> self) -> QCoro::Task<void> {
            try {
                co_await service.setCompositionScheme(composition);
            } catch (const std::exception& error) {
                qWarning("Composition scheme failed: %s", error.what());
                // The page may have been destroyed while the save was waiting; the QPointer is
                // then null and the failure is just logged.
                if (self)
                    BottomNotice::showError(self,
                                            QStringLiteral("Could not change the composition scheme: ") +
                                                QString::fromUtf8(error.what()));
            }
        };
        QCoro::connect(task(_context.get<SettingsService>(), checked, this), this, [] {});
    });
}

// The thermal roll card.
void SettingsScreen::buildRollCard(QVBoxLayout* column) {
    QFrame* roll =
        card(QStringLiteral("thermalCard"), QStringLiteral("POS Thermal Receipt Roll Configuration"));
    _width80 = new QRadioButton(QStringLiteral("80mm (Standard POS)"), roll);
    _width80->setObjectName(QStringLiteral("thermal80Option"));
    _width80->setAccessibleName(_width80->text());
    _width58 = new QRadioButton(QStringLiteral("58mm (Compact Roll)"), roll);
    _width58->setObjectName(QStringLiteral("thermal58Option"));
    _width58->setAccessibleName(_width58->text());
    auto* widths = new QButtonGroup(roll);
    // The button ids are the widths in millimetres, so idClicked delivers the value to store: a
    // click on the 58mm option gives 58. A new width needs a button whose id is that width.
    widths->addButton(_width80, 80);
    widths->addButton(_width58, 58);
    auto* rollRow = new QHBoxLayout;
    rollRow->addWidget(label(QStringLiteral("Thermal Paper Roll Width:"), roll));
    rollRow->addWidget(_width80);
    rollRow->addWidget(_width58);
    rollRow->addStretch();
    static_cast<QVBoxLayout*>(roll->layout())->addLayout(rollRow);
    column->addWidget(roll);
    connect(widths, &QButtonGroup::idClicked, this, [this](int width) {
        // Clicking the option that is already selected also emits idClicked. With 80 stored, a
        // click on 80mm ends here and writes nothing, while a click on 58mm goes on to
        // setThermalWidth(58).
        if (width == _context.get<SettingsService>().thermalWidth())
            return;
        // Built like the composition task: parameters instead of captures, and a QPointer that is
        // tested before the notice is shown.
        auto task = [](SettingsService& service, int chosen,
                       QPointer<SettingsScreen> self) -> QCoro::Task<void> {
            try {
                co_await service.setThermalWidth(chosen);
            } catch (const std::exception& error) {
                qWarning("Thermal width failed: %s", error.what());
                if (self)
                    BottomNotice::showError(self, QStringLiteral("Could not save the roll width: ") +
                                                      QString::fromUtf8(error.what()));
            }
        };
        QCoro::connect(task(_context.get<SettingsService>(), width, this), this, [] {});
    });
}

// The invoice-photo reader's API key card. Returns its save button, for the reading order.
QPushButton* SettingsScreen::buildOcrCard(QWidget* body, QVBoxLayout* column) {
    const SettingsService& settings = _context.get<SettingsService>();
    auto* saveKeyButton =
        button(QStringLiteral("saveKeyButton"), QStringLiteral("Save Key"), "primary", body);
    QFrame* ocr = card(QStringLiteral("ocrCard"),
                       QStringLiteral("AI Invoice OCR Scanner (Gemini 2.5 Flash-Lite)"), saveKeyButton);
    auto* ocrLayout = static_cast<QVBoxLayout*>(ocr->layout());
    ocrLayout->addWidget(
        label(QStringLiteral("Enables smart purchase entry from distributor invoice photos. Powered "
                             "by Google Gemini 2.5 Flash-Lite via OpenRouter."),
              ocr, "subtitle"));
    ocrLayout->addWidget(label(QStringLiteral("OpenRouter API Key *"), ocr));
    _openRouterKeyCtrl = textField(QStringLiteral("openRouterKeyField"),
                                   QStringLiteral("OpenRouter API Key *"), settings.openRouterApiKey());
    // This changes the display alone: the characters are masked, but text() still returns the key
    // as typed.
    _openRouterKeyCtrl->setEchoMode(QLineEdit::Password);
    _openRouterKeyCtrl->setPlaceholderText(QStringLiteral("sk-or-v1-…"));
    _openRouterKeyCtrl->addAction(Icons::icon(Icons::Kind::Key, AppTheme::lightTheme().mutedText, 16),
                                  QLineEdit::LeadingPosition);
    ocrLayout->addWidget(_openRouterKeyCtrl);
    column->addWidget(ocr);
    auto submitKey = [this] { QCoro::connect(saveKey(), this, [] {}); };
    connect(saveKeyButton, &QPushButton::clicked, this, submitKey);
    connect(_openRouterKeyCtrl, &QLineEdit::returnPressed, this, submitKey);
    return saveKeyButton;
}

// The sync card: status, the sync and offline controls, and the endpoint.
void SettingsScreen::buildSyncCard(QWidget* body, QVBoxLayout* column) {
    const SettingsService& settings = _context.get<SettingsService>();
    _forceSync = button(QStringLiteral("forceSyncButton"), QStringLiteral("Force Sync Now"), "primary", body);
    // The spinner is a child of the button and is placed by hand in the button's own coordinates,
    // outside any layout. Showing or hiding it therefore does not change the button's size or
    // shift its neighbours.
    _forceSyncSpinner = new Spinner(Qt::white, 14, _forceSync);
    _forceSyncSpinner->move(8, 9);
    _forceSyncSpinner->hide();
    QFrame* syncCard = card(QStringLiteral("syncCard"),
                            QStringLiteral("Offline-First Architecture & Cloud Sync"), _forceSync);
    auto* syncLayout = static_cast<QVBoxLayout*>(syncCard->layout());
    _statusBox = new QFrame(syncCard);
    _statusBox->setObjectName(QStringLiteral("syncStatusBox"));
    // The icon and both lines are created empty and kept in members, so that the status can be
    // filled in and changed after the card is built.
    _statusIcon = new QLabel(_statusBox);
    _statusText = new QLabel(_statusBox);
    _statusText->setObjectName(QStringLiteral("syncStatusBoxText"));
    _queueLine = new QLabel(_statusBox);
    _queueLine->setObjectName(QStringLiteral("syncQueueLine"));
    _queueLine->setProperty("role", "subtitle");
    auto* statusTexts = new QVBoxLayout;
    statusTexts->addWidget(_statusText);
    statusTexts->addWidget(_queueLine);
    auto* statusLayout = new QHBoxLayout(_statusBox);
    statusLayout->addWidget(_statusIcon);
    statusLayout->addLayout(statusTexts, 1);
    syncLayout->addWidget(_statusBox);
    _forceOffline = new QCheckBox(QStringLiteral("Force Offline Mode"), syncCard);
    _forceOffline->setObjectName(QStringLiteral("forceOfflineSwitch"));
    _forceOffline->setAccessibleName(QStringLiteral("Force Offline Mode"));
    syncLayout->addWidget(_forceOffline);
    syncLayout->addWidget(
        label(QStringLiteral("Keeps all billing and ledger records locally in outbox queue until re-enabled"),
              syncCard, "subtitle"));
    syncLayout->addWidget(label(QStringLiteral("Cloud Storage & Sync Mode"), syncCard));
    _syncUrlCtrl = textField(QStringLiteral("syncEndpointField"), QStringLiteral("Cloud Storage & Sync Mode"),
                             settings.syncEndpointUrl());
    // Read-only rather than disabled, so the address can still be selected and copied. The
    // placeholder appears while the field is empty.
    _syncUrlCtrl->setReadOnly(true);
    _syncUrlCtrl->setPlaceholderText(QStringLiteral("Firebase Firestore Cloud (Real-time)"));
    syncLayout->addWidget(_syncUrlCtrl);
    column->addWidget(syncCard);
    connect(_forceSync, &QPushButton::clicked, this,
            [this] { QCoro::connect(_context.get<SyncService>().syncNow(), this, [] {}); });
    // checked is the state after the click, so it is passed on as the new setting. As with the
    // composition box, clicked keeps changes made by code from being saved again.
    connect(_forceOffline, &QCheckBox::clicked, this, [this](bool checked) {
        auto task = [](SettingsService& service, bool offline,
                       QPointer<SettingsScreen> self) -> QCoro::Task<void> {
            try {
                co_await service.setSimulateOffline(offline);
            } catch (const std::exception& error) {
                qWarning("Force offline failed: %s", error.what());
                if (self)
                    BottomNotice::showError(self, QStringLiteral("Could not change the offline switch: ") +
                                                      QString::fromUtf8(error.what()));
            }
        };
        QCoro::connect(task(_context.get<SettingsService>(), checked, this), this, [] {});
    });
}

// The about card: support chat and the legal pages.
void SettingsScreen::buildAboutCard(QVBoxLayout* column) {
    QFrame* about = card(QStringLiteral("aboutCard"), QStringLiteral("About, Terms & Live Support"));
    // One row of the card. An empty line means the entry has neither a tooltip nor a subtitle, and
    // open receives the page when the entry is clicked.
    struct Entry {
        const char* name;
        QString title;
        QString line;
        std::function<void(SettingsScreen*)> open;
    };
    // Makes the open function for one legal page. The type is captured by value because the
    // returned lambda is called long after this one has returned.
    const auto legal = [](LegalPageType type) {
        return [type](SettingsScreen* self) { LegalContentScreen::open(self, type); };
    };
    const QList<Entry> entries{
        {"supportEntry", QStringLiteral("Live Support Chat"),
         QStringLiteral("Connect directly with Tarnwell engineers for inquiries & billing"),
         [](SettingsScreen* self) { SupportChatScreen::open(self->_context, self); }},
        {"termsEntry", QStringLiteral("Terms & Conditions"),
         QStringLiteral("Software license agreement and pharmacy usage guidelines"),
         legal(LegalPageType::terms)},
        {"refundEntry", QStringLiteral("Cancellation & Refund Policy"), QString(),
         legal(LegalPageType::refund)},
        {"aboutEntry", QStringLiteral("About Kestora & Tarnwell"),
         QStringLiteral("Software version 2.0.0, architecture notes and company contact"),
         legal(LegalPageType::about)},
    };
    for (const Entry& entry : entries) {
        auto* item = button(QString::fromLatin1(entry.name), entry.title, nullptr, about);
        // A push button centres its text by default; left alignment makes the entries read as a
        // list.
        item->setStyleSheet(QStringLiteral("text-align: left; padding: 10px 12px;"));
        if (!entry.line.isEmpty())
            item->setToolTip(entry.line);
        about->layout()->addWidget(item);
        if (!entry.line.isEmpty())
            about->layout()->addWidget(label(entry.line, about, "subtitle"));
        // Copies the open function into the connection: entries is a local list and is gone when
        // this method returns, so a reference to entry would dangle by the time of a click.
        connect(item, &QPushButton::clicked, this, [this, open = entry.open] { open(this); });
    }
    column->addWidget(about);
}

// The wipe card.
void SettingsScreen::buildWipeCard(QWidget* body, QVBoxLayout* column) {
    auto* wipe =
        button(QStringLiteral("clearDataButton"), QStringLiteral("Clear All Data"), "dangerOutline", body);
    QFrame* wipeCard = card(QStringLiteral("wipeCard"), QStringLiteral("Clear Local Store Data"), wipe);
    wipeCard->layout()->addWidget(label(
        QStringLiteral("Permanently erases all local records, invoices, and inventory from this device"),
        wipeCard, "subtitle"));
    column->addWidget(wipeCard);
    // The handler itself asks nothing and erases nothing; the question to the user and the wipe
    // are left to clearStoreData().
    connect(wipe, &QPushButton::clicked, this, [this] { QCoro::connect(clearStoreData(), this, [] {}); });
}

QFrame* SettingsScreen::card(const QString& name, const QString& title, QWidget* action) {
    // The frame starts without a parent. The caller has to add it to the page's column, which
    // makes it part of the page and settles who deletes it.
    auto* frame = new QFrame;
    frame->setObjectName(name);
    frame->setProperty("role", "card");
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 16, 20, 18);
    layout->setSpacing(8);
    auto* top = new QHBoxLayout;
    // The stretch lets the title take the free width, which pushes the action button to the right
    // edge.
    top->addWidget(label(title, frame, "sectionTitle"), 1);
    if (action) {
        // The callers have to create the button before its card exists, so they make it on the
        // page body. From here on it belongs to the card and is deleted with it.
        action->setParent(frame);
        top->addWidget(action);
    }
    layout->addLayout(top);
    return frame;
}

QLineEdit* SettingsScreen::textField(const QString& name, const QString& fieldLabel, const QString& text) {
    // Nothing is placed in a layout here: the page is the parent until the caller adds the edit to
    // a card. fieldLabel is used for the accessible name alone, so the caller also has to add the
    // visible label.
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(name);
    edit->setAccessibleName(fieldLabel);
    auto* error = new QLabel(this);
    // The name follows from the field's own: "shopNameField" gets "shopNameFieldError".
    error->setObjectName(name + QStringLiteral("Error"));
    error->setProperty("role", "fieldError");
    // An explicit hide() lasts when the page is shown; without it the label would appear together
    // with its parent.
    error->hide();
    // The edit is the key under which its error label is found again, as buildProfileCard() does
    // when it fills the grid.
    _errors.insert(edit, error);
    return edit;
}
