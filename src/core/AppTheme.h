#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

// The program's colours and the one stylesheet built from them, in a light and a dark form.
//
// Widgets ask for a look through dynamic properties that the stylesheet knows (set them before the
// widget is shown):
//   QFrame       role="card"          white (dark: surface) rounded card with a faint border
//   QPushButton  role="primary"       filled indigo button
//   QPushButton  role="dangerOutline" red outlined button
//   QPushButton  role="link"          flat text button in the secondary colour
//   QToolButton  role="icon"          flat icon button
//   QLabel       role="fieldError"    validation message under a field (red, small)
//   QLabel       role="title" / "subtitle" / "sectionTitle"  heading texts
//   QWidget      role="page"          page background
// Status colours (pills, badges, notices) are painted by their widgets from status(), never from
// the stylesheet, so they read the same in both themes.
class AppTheme {
public:
    enum class Mode { Light, Dark };

    // The five roles of the colour theme plus the texts and lines derived for each mode.
    struct Colors {
        QColor primary;
        QColor secondary;
        QColor error;
        QColor surface;
        QColor background;
        QColor text;
        QColor mutedText;
        QColor border;
        QColor selection; // pale indigo behind the current sidebar entry
    };

    enum class Status { Red, Amber, Green, Blue, Grey, Indigo };

    static const Colors& lightTheme();
    static const Colors& darkTheme();
    static const Colors& colors(Mode mode);

    // #EF4444, #F59E0B, #10B981, #3B82F6, #6B7280, and the indigo of a running sync (#4F46E5).
    static QColor status(Status status);
    // The pale background of the same hue (the colour at 12 % opacity).
    static QColor paleBackground(const QColor& color);

    // "Segoe UI", falling back to the bundled DejaVu Sans where it is not installed.
    static QFont font(double pointSize = 10, bool bold = false);
    static QPalette palette(Mode mode);
    static QString styleSheet(Mode mode);
    // "#RRGGBB" or "rgba(r, g, b, a)" for stylesheets.
    static QString css(const QColor& color);
};
