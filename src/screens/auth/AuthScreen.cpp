/*
 * Builds one form that serves both signing in and creating an account, and runs the chosen action
 * as a coroutine. setMode shows or hides the extra fields and sets the texts, while followAuth
 * mirrors the loading state of AuthService on the submit button. A submit passes through validate,
 * then AuthService, then the settings, and ends with a reload of the business data. The screen,
 * its window and the context may each be gone after an await, so handleSubmit copies what it needs
 * first and checks guarded pointers before going on.
 */
#include "AuthScreen.h"

#include "app/AppContext.h"
#include "app/BusinessReload.h"
#include "components/common/BottomNotice.h"
#include "components/common/Icons.h"
#include "components/common/Spinner.h"
#include "core/AppTheme.h"
#include "services/AuthService.h"
#include "services/SettingsService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setProperty("role", "fieldLabel");
    return label;
}

// Starts hidden, so the layout gives it no room until showFieldError fills and shows it.
QLabel* errorLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setProperty("role", "fieldError");
    label->hide();
    return label;
}

// The visible label is a separate widget not tied to the edit, so its text is also set as the
// accessible name for screen readers.
QLineEdit* field(const QString& name, const QString& label, const QString& hint, Icons::Kind icon,
                 QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(hint);
    edit->addAction(Icons::icon(icon, AppTheme::lightTheme().mutedText, 16), QLineEdit::LeadingPosition);
    return edit;
}

// A label, its field and the message under it, as one block that shows or hides together.
QWidget* block(QLabel* label, QWidget* input, QLabel* error, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(label);
    layout->addWidget(input);
    layout->addWidget(error);
    return row;
}

} // namespace

// The order matters: buildCard makes the widgets the later steps use, and setMode stores the
// submit text that followAuth reads back.
AuthScreen::AuthScreen(AppContext& context, QWidget* parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("authScreen"));
    setProperty("role", "page");
    // A QWidget subclass does not paint a style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);

    QFrame* card = buildCard();
    placeCard(card);
    connectControls();

    // Starting from false, the toggle ends at hidden and sets the echo mode, icon and tooltip in
    // one go, so the first state comes from the same code as each click.
    _passwordHidden = false;
    togglePasswordHidden();
    setMode(Mode::SignIn);
    followAuth();
}

// The sign-in form's card: brand, headline, the fields and the buttons, made in Tab order.
QFrame* AuthScreen::buildCard() {
    // Made without a parent; placeCard adds it to a layout, and the screen's widget tree owns it
    // from then on.
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("authCard"));
    card->setProperty("role", "card");
    card->setMaximumWidth(440);
    card->setMinimumWidth(320);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* brandIcon = new QLabel(card);
    brandIcon->setPixmap(Icons::icon(Icons::Kind::Shop, AppTheme::lightTheme().primary, 28).pixmap(28, 28));
    auto* brand = new QLabel(QStringLiteral("Kestora"), card);
    brand->setProperty("role", "title");
    auto* brandRow = new QHBoxLayout;
    brandRow->addWidget(brandIcon);
    brandRow->addWidget(brand);
    brandRow->addStretch();

    _headline = new QLabel(card);
    _headline->setObjectName(QStringLiteral("authHeadline"));
    _headline->setProperty("role", "sectionTitle");
    _subline = new QLabel(card);
    _subline->setObjectName(QStringLiteral("authSubline"));
    _subline->setProperty("role", "subtitle");
    _subline->setWordWrap(true);

    _shopName =
        field(QStringLiteral("authShopNameField"), QStringLiteral("Pharmacy / Shop Name"),
              QStringLiteral("e.g. Apollo Pharmacy, Sharma Medical Store"), Icons::Kind::Business, card);
    _shopError = errorLabel(QStringLiteral("authShopNameError"), card);
    // The whole block is kept in a member because setMode hides label, field and message together;
    // the email and password blocks stay visible in both modes and need no member.
    _shopRow = block(fieldLabel(QStringLiteral("Pharmacy / Shop Name"), card), _shopName, _shopError, card);

    _email = field(QStringLiteral("authEmailField"), QStringLiteral("Email Address"),
                   QStringLiteral("chemist@example.com"), Icons::Kind::Mail, card);
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _emailError = errorLabel(QStringLiteral("authEmailError"), card);
    auto* emailRow = block(fieldLabel(QStringLiteral("Email Address"), card), _email, _emailError, card);

    auto* passwordRow = buildPasswordRow(card);

    _confirm = field(QStringLiteral("authConfirmPasswordField"), QStringLiteral("Confirm Password"),
                     QStringLiteral("••••••••"), Icons::Kind::Lock, card);
    _confirmError = errorLabel(QStringLiteral("authConfirmPasswordError"), card);
    _confirmRow = block(fieldLabel(QStringLiteral("Confirm Password"), card), _confirm, _confirmError, card);

    // Must run before the form is laid out, since it also creates _submit, which is added further
    // down above the returned row.
    QHBoxLayout* switchRow = buildSubmitRows(card);

    auto* form = new QVBoxLayout(card);
    form->setContentsMargins(32, 28, 32, 28);
    form->setSpacing(12);
    form->addLayout(brandRow);
    form->addWidget(_headline);
    form->addWidget(_subline);
    form->addSpacing(6);
    form->addWidget(_shopRow);
    form->addWidget(emailRow);
    form->addWidget(passwordRow);
    form->addWidget(_confirmRow);
    form->addSpacing(6);
    form->addWidget(_submit);
    form->addLayout(switchRow);
    return card;
}

// The password field with its show/hide button beside it, as one block.
QWidget* AuthScreen::buildPasswordRow(QWidget* card) {
    _password = field(QStringLiteral("authPasswordField"), QStringLiteral("Password"),
                      QStringLiteral("••••••••"), Icons::Kind::Lock, card);
    _eye = new QToolButton(card);
    _eye->setObjectName(QStringLiteral("authPasswordVisibilityButton"));
    _eye->setProperty("role", "icon");
    _eye->setCursor(Qt::PointingHandCursor);
    // Field and button share one widget so that block can treat them as a single input, with the
    // message below both.
    auto* passwordLine = new QWidget(card);
    auto* passwordLayout = new QHBoxLayout(passwordLine);
    passwordLayout->setContentsMargins(0, 0, 0, 0);
    passwordLayout->addWidget(_password, 1);
    passwordLayout->addWidget(_eye);
    _passwordError = errorLabel(QStringLiteral("authPasswordError"), card);
    return block(fieldLabel(QStringLiteral("Password"), card), passwordLine, _passwordError, card);
}

// The submit button with its spinner inside, and the row that switches between signing in and
// creating an account; returns that row.
QHBoxLayout* AuthScreen::buildSubmitRows(QWidget* card) {
    _submit = new QPushButton(card);
    _submit->setObjectName(QStringLiteral("authSubmitButton"));
    _submit->setProperty("role", "primary");
    _submit->setMinimumHeight(42);
    _submit->setDefault(true);
    // The spinner lies on top of the button's own text, so followAuth blanks that text while it is
    // shown.
    _spinner = new Spinner(Qt::white, 18, _submit);
    _spinner->hide();
    auto* spinnerLayout = new QHBoxLayout(_submit);
    spinnerLayout->addStretch();
    spinnerLayout->addWidget(_spinner);
    spinnerLayout->addStretch();

    // The prompt and the link get their texts from setMode, which the constructor calls after the
    // card is built.
    _switchPrompt = new QLabel(card);
    _switchPrompt->setProperty("role", "subtitle");
    _switchMode = new QPushButton(card);
    _switchMode->setObjectName(QStringLiteral("authSwitchModeButton"));
    _switchMode->setProperty("role", "link");
    _switchMode->setCursor(Qt::PointingHandCursor);
    auto* switchRow = new QHBoxLayout;
    switchRow->addStretch();
    switchRow->addWidget(_switchPrompt);
    switchRow->addWidget(_switchMode);
    switchRow->addStretch();
    return switchRow;
}

// Centres the card in a scroll area filling the screen, so a small window still reaches every field.
void AuthScreen::placeCard(QFrame* card) {
    auto* inner = new QWidget;
    auto* centring = new QVBoxLayout(inner);
    centring->setContentsMargins(16, 24, 16, 24);
    centring->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The card takes 10 of 12 shares of the width until its maximum of 440: a row of 480 gives it
    // about 400, and from about 528 the side stretches take the rest.
    row->addWidget(card, 10);
    row->addStretch(1);
    centring->addLayout(row);
    centring->addStretch();
    auto* scroll = new QScrollArea(this);
    // Lets the inner widget grow with the viewport; at its own size hint the stretches would have
    // no spare room to centre the card in.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

// Tab order, and what Enter and the buttons do.
void AuthScreen::connectControls() {
    // One chain serves both modes, because Tab skips hidden fields: when signing in, focus goes
    // from the eye button straight to submit.
    setTabOrder(_shopName, _email);
    setTabOrder(_email, _password);
    setTabOrder(_password, _eye);
    setTabOrder(_eye, _confirm);
    setTabOrder(_confirm, _submit);
    setTabOrder(_submit, _switchMode);

    for (QLineEdit* edit : {_shopName, _email, _password, _confirm})
        connect(edit, &QLineEdit::returnPressed, this, &AuthScreen::submit);
    connect(_submit, &QPushButton::clicked, this, &AuthScreen::submit);
    connect(_eye, &QToolButton::clicked, this, &AuthScreen::togglePasswordHidden);
    connect(_switchMode, &QPushButton::clicked, this,
            [this] { setMode(_mode == Mode::SignIn ? Mode::SignUp : Mode::SignIn); });
    // The button follows the service's signal rather than the click, so loading started elsewhere
    // disables it too.
    connect(&_context.get<AuthService>(), &AuthService::changed, this, &AuthScreen::followAuth);
}

// Typed text stays in the fields when the mode changes; only the messages and the invalid marks
// are cleared.
void AuthScreen::setMode(Mode mode) {
    _mode = mode;
    const bool signUp = mode == Mode::SignUp;
    _headline->setText(signUp ? QStringLiteral("Create Pharmacy Account")
                              : QStringLiteral("Sign in to Your Medical Shop"));
    _subline->setText(signUp ? QStringLiteral("Start managing your billing, stock, and NRX register")
                             : QStringLiteral("Enter your chemist credentials to access your store data"));
    _shopRow->setVisible(signUp);
    _confirmRow->setVisible(signUp);
    const QString submitText =
        signUp ? QStringLiteral("Create My Account") : QStringLiteral("Sign In to Store");
    // The accessible name also serves as the store for the button's text, which followAuth
    // restores from it after loading.
    _submit->setAccessibleName(submitText);
    // While the spinner shows, the text must stay blank; followAuth puts the new one in when
    // loading ends.
    if (!_spinner->isVisible())
        _submit->setText(submitText);
    _switchPrompt->setText(signUp ? QStringLiteral("Already have a chemist account?")
                                  : QStringLiteral("New pharmacy store?"));
    _switchMode->setText(signUp ? QStringLiteral("Sign In") : QStringLiteral("Sign Up"));
    _switchMode->setAccessibleName(_switchMode->text());
    clearValidation();
}

// The one button governs both password fields, so the confirmation is never readable while the
// password is masked, or the other way round.
void AuthScreen::togglePasswordHidden() {
    _passwordHidden = !_passwordHidden;
    const QLineEdit::EchoMode echo = _passwordHidden ? QLineEdit::Password : QLineEdit::Normal;
    _password->setEchoMode(echo);
    _confirm->setEchoMode(echo);
    const QString tip = _passwordHidden ? QStringLiteral("Show password") : QStringLiteral("Hide password");
    _eye->setToolTip(tip);
    _eye->setAccessibleName(tip);
    // The icon shows the present state, while the tooltip names what a click will do.
    _eye->setIcon(Icons::icon(_passwordHidden ? Icons::Kind::EyeOff : Icons::Kind::Eye,
                              AppTheme::lightTheme().mutedText, 18));
}

void AuthScreen::clearValidation() {
    for (QLabel* label : {_shopError, _emailError, _passwordError, _confirmError}) {
        label->clear();
        label->hide();
    }
    for (QLineEdit* edit : {_shopName, _email, _password, _confirm}) {
        edit->setProperty("invalid", false);
        // Qt does not restyle a widget when a dynamic property changes, so without polish a style
        // rule on invalid would keep its old look.
        edit->style()->polish(edit);
    }
}

void AuthScreen::showFieldError(QLabel* label, QLineEdit* edit, const QString& message) {
    label->setText(message);
    label->show();
    edit->setProperty("invalid", true);
    edit->style()->polish(edit);
}

// Checks every field before returning, so all the messages appear at once, after those of the last
// attempt are cleared. Whether the two passwords match is left to handleSubmit, which shows that
// as a notice instead of a field message.
bool AuthScreen::validate() {
    clearValidation();
    bool valid = true;
    const bool signUp = _mode == Mode::SignUp;
    if (signUp && _shopName->text().trimmed().isEmpty()) {
        showFieldError(_shopError, _shopName, QStringLiteral("Enter your medical shop name"));
        valid = false;
    }
    const QString email = _email->text().trimmed();
    if (email.isEmpty()) {
        showFieldError(_emailError, _email, QStringLiteral("Enter email address"));
        valid = false;
    } else if (!email.contains(QLatin1Char('@'))) {
        showFieldError(_emailError, _email, QStringLiteral("Enter a valid email"));
        valid = false;
    }
    // The length is taken untrimmed, so spaces count, and it applies to signing in as well: 5
    // characters are refused, 6 pass.
    if (_password->text().size() < 6) {
        showFieldError(_passwordError, _password, QStringLiteral("Password must be at least 6 characters"));
        valid = false;
    }
    if (signUp && _confirm->text().isEmpty()) {
        showFieldError(_confirmError, _confirm, QStringLiteral("Re-enter password"));
        valid = false;
    }
    return valid;
}

// Called once by the constructor too, so a screen opened while the service is already loading
// starts with the button disabled and the spinner on.
void AuthScreen::followAuth() {
    const bool loading = _context.get<AuthService>().isLoading();
    _submit->setEnabled(!loading);
    _spinner->setVisible(loading);
    _submit->setText(loading ? QString() : _submit->accessibleName());
}

void AuthScreen::submit() {
    // Enter in a field arrives here even while the button is disabled, so this test is what keeps
    // a second request from starting.
    if (_context.get<AuthService>().isLoading())
        return;
    // Runs to its end even when the window has meanwhile switched to the shell.
    QCoro::connect(handleSubmit(this), this, [] {});
}

// Takes the screen as a parameter and reads it only before the first co_await, because a
// successful sign-in can replace the screen while this still runs. Later steps use local copies
// and the guarded pointers.
QCoro::Task<void> AuthScreen::handleSubmit(AuthScreen* screen) {
    if (!screen->validate())
        co_return;
    AppContext& context = screen->_context;
    // Notices after an await go to the top-level window, which can outlast this screen; the
    // pointer turns null if the window is destroyed.
    QPointer<QWidget> window = screen->window();
    auto& auth = context.get<AuthService>();
    auto& settings = context.get<SettingsService>();
    // Every await below can outlast the window and the context (the program closing meanwhile).
    const QPointer<AppContext> alive(&context);
    // Guarded apart from the context because the last step reads the service itself, on every path
    // that gets there.
    const QPointer<AuthService> authAlive(&auth);
    const QString email = screen->_email->text();
    const QString password = screen->_password->text();

    if (screen->_mode == Mode::SignUp) {
        if (password != screen->_confirm->text()) {
            BottomNotice::showError(screen, QStringLiteral("Passwords do not match"));
            co_return;
        }
        const QString shopName = screen->_shopName->text().trimmed();
        // The && order matters: alive is tested after the await has resumed, when the context may
        // have gone, and before settings is used.
        if (co_await auth.signUp(email, password, shopName) && alive) {
            try {
                // A failure here is only reported and the reload still runs, because the account
                // already exists by now.
                co_await settings.updateShopDetails(shopName, QString(), QString(), email.trimmed(),
                                                    QString(), QString(), QString());
            } catch (const std::exception& error) {
                qWarning("Shop details after sign-up failed: %s", error.what());
                if (window)
                    BottomNotice::showError(window, QStringLiteral("Could not save the shop details: ") +
                                                        QString::fromUtf8(error.what()));
            }
            // The settings call was another await, so the context is checked again before the
            // reload uses it.
            if (!alive)
                co_return;
            const QString failures =
                co_await BusinessReload::run(context, {.pullFromCloud = false, .clearCart = true});
            if (!failures.isEmpty() && window)
                BottomNotice::showError(window, BusinessReload::failureNotice(failures));
        }
    } else {
        if (co_await auth.signIn(email, password) && alive) {
            try {
                // As after sign-up, an error here is shown but does not stop the reload, since the
                // user is already signed in.
                co_await settings.resetForUser();
            } catch (const std::exception& error) {
                qWarning("Settings after sign-in failed: %s", error.what());
                if (window)
                    BottomNotice::showError(window, QStringLiteral("Could not load the settings: ") +
                                                        QString::fromUtf8(error.what()));
            }
            if (!alive)
                co_return;
            // Unlike the sign-up branch, this reload also asks for the cloud pull; both clear the
            // cart.
            const QString failures =
                co_await BusinessReload::run(context, {.pullFromCloud = true, .clearCart = true});
            // A failed reload first; else a damaged stored row left out of its list, and how many were.
            if (!failures.isEmpty() && window)
                BottomNotice::showError(window, BusinessReload::failureNotice(failures));
            else if (const QString unreadable = BusinessReload::unreadableNotice();
                     !unreadable.isEmpty() && window)
                BottomNotice::showError(window, unreadable);
        }
    }
    // Reached after success and failure alike. A refused sign-in or sign-up skips the blocks
    // above, so its message is shown only here.
    if (authAlive && auth.errorMessage() && window)
        BottomNotice::showError(window, *auth.errorMessage());
}
