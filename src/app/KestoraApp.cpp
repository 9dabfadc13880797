/*
 * Keeps a single child screen in a margin-free layout, replacing it when the signed-in state
 * flips, and restyles the whole application when the theme setting changes. refreshRoot() and
 * applyTheme() each run once from the constructor and then on their service's changed signal. Both
 * compare the wanted state with the one last applied and return early when they match.
 */
#include "KestoraApp.h"

#include "AppContext.h"
#include "components/common/Accessibility.h"
#include "components/common/EnterActivation.h"
#include "screens/auth/AuthScreen.h"
#include "screens/home/MainNavigationShell.h"
#include "services/AuthService.h"
#include "services/SettingsService.h"

#include <QApplication>
#include <QLocale>
#include <QVBoxLayout>

// The palette is copied before applyTheme() replaces the application's, so System mode judges the
// desktop's colours and not our own.
KestoraApp::KestoraApp(AppContext& context, QWidget* parent)
    : QWidget(parent), _context(context), _systemPalette(QApplication::palette()) {
    setObjectName(QStringLiteral("kestoraApp"));
    setWindowTitle(QStringLiteral("Kestora"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EnterActivation::install();
    Accessibility::install();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    connect(&_context.get<AuthService>(), &AuthService::changed, this, &KestoraApp::refreshRoot);
    connect(&_context.get<SettingsService>(), &SettingsService::changed, this, &KestoraApp::applyTheme);
    applyTheme();
    refreshRoot();
}

KestoraApp::~KestoraApp() = default;

// The cast relies on _showingShell changing together with _screen in refreshRoot().
AuthScreen* KestoraApp::authScreen() const {
    return _showingShell ? nullptr : static_cast<AuthScreen*>(_screen);
}

MainNavigationShell* KestoraApp::shell() const {
    return _showingShell ? static_cast<MainNavigationShell*>(_screen) : nullptr;
}

void KestoraApp::refreshRoot() {
    const bool signedIn = _context.get<AuthService>().currentUser().has_value();
    // The null test lets the first call through when signed out, where both flags are already
    // false. A change from one user straight to another keeps the current shell.
    if (_screen && signedIn == _showingShell)
        return;
    if (_screen) {
        // Later events may still be on their way to the old screen (a sign-in finishing): it goes
        // when control is back in the event loop.
        _screen->hide();
        layout()->removeWidget(_screen);
        _screen->deleteLater();
    }
    _showingShell = signedIn;
    if (signedIn)
        _screen = new MainNavigationShell(_context, this);
    else
        _screen = new AuthScreen(_context, this);
    layout()->addWidget(_screen);
    _screen->show();
    emit screenChanged();
}

void KestoraApp::applyTheme() {
    AppTheme::Mode mode = AppTheme::Mode::Light;
    switch (_context.get<SettingsService>().themeMode()) {
    case SettingsService::ThemeMode::Light:
        mode = AppTheme::Mode::Light;
        break;
    case SettingsService::ThemeMode::Dark:
        mode = AppTheme::Mode::Dark;
        break;
    case SettingsService::ThemeMode::System:
        // Lightness runs from 0 to 255: a window colour of 32 gives Dark, 240 gives Light, and
        // exactly 128 counts as Light.
        mode = _systemPalette.color(QPalette::Window).lightness() < 128 ? AppTheme::Mode::Dark
                                                                        : AppTheme::Mode::Light;
        break;
    }
    // _appliedMode starts as Light, so without _themeApplied a first Light theme would be skipped.
    if (_themeApplied && mode == _appliedMode)
        return;
    _themeApplied = true;
    _appliedMode = mode;
    QApplication::setFont(AppTheme::font());
    QApplication::setPalette(AppTheme::palette(mode));
    qApp->setStyleSheet(AppTheme::styleSheet(mode));
}
