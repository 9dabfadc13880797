#pragma once

#include "core/AppTheme.h"

#include <QPalette>
#include <QWidget>

class AppContext;
class AuthScreen;
class MainNavigationShell;

// The root of the user interface and the program's main window ("Kestora"): shows the sign-in
// screen while nobody is signed in and the main shell otherwise, switching by itself whenever
// AuthService announces a change of the user; applies the light or dark theme that the settings
// choose (light, dark, or the desktop's own).
class KestoraApp : public QWidget {
    Q_OBJECT

public:
    explicit KestoraApp(AppContext& context, QWidget* parent = nullptr);
    ~KestoraApp() override;

    // The screen shown now: an AuthScreen or a MainNavigationShell.
    QWidget* currentScreen() const { return _screen; }
    AuthScreen* authScreen() const;
    MainNavigationShell* shell() const;
    AppTheme::Mode themeMode() const { return _appliedMode; }

Q_SIGNALS:
    // The sign-in screen and the shell swapped places.
    void screenChanged();

private:
    void refreshRoot();
    void applyTheme();

    AppContext& _context;
    QWidget* _screen = nullptr;
    bool _showingShell = false;
    bool _themeApplied = false;
    AppTheme::Mode _appliedMode = AppTheme::Mode::Light;
    QPalette _systemPalette;
};
