/*
 * Supplies colours, fonts, a QPalette and a stylesheet for a light and a dark mode. The two colour
 * tables are the source: colors() picks one, and palette() and styleSheet() both build from it, so
 * widgets drawn from either agree. Status colours stand apart from the mode and are the same in
 * both. css() turns a colour into stylesheet text, for the sheet built here and for widgets that
 * set a style of their own. There is no mutable state, and applying the results is left to the
 * caller.
 */
#include "AppTheme.h"

// The table is built on the first call and lives until the program ends, so the returned reference
// can be kept. The designated initialisers must follow the order in which Colors declares its
// fields.
const AppTheme::Colors& AppTheme::lightTheme() {
    static const Colors colors{
        .primary = QColor(0x1E, 0x1B, 0x4B),
        .secondary = QColor(0x3B, 0x82, 0xF6),
        .error = QColor(0xEF, 0x44, 0x44),
        .surface = QColor(Qt::white),
        .background = QColor(0xF3, 0xF4, 0xF9),
        .text = QColor(0x11, 0x18, 0x27),
        .mutedText = QColor(0x6B, 0x72, 0x80),
        .border = QColor(0xE5, 0xE7, 0xEB),
        .selection = QColor(0xE0, 0xE7, 0xFF),
    };
    return colors;
}

// Has the same fields as the light table, so a field added to Colors needs a value in both. The
// error red is the same in the two modes.
const AppTheme::Colors& AppTheme::darkTheme() {
    static const Colors colors{
        .primary = QColor(0x43, 0x38, 0xCA),
        .secondary = QColor(0x60, 0xA5, 0xFA),
        .error = QColor(0xEF, 0x44, 0x44),
        .surface = QColor(0x16, 0x1F, 0x30),
        .background = QColor(0x0B, 0x0F, 0x19),
        .text = QColor(0xF3, 0xF4, 0xF6),
        .mutedText = QColor(0x9C, 0xA3, 0xAF),
        .border = QColor(0x26, 0x30, 0x45),
        .selection = QColor(0x31, 0x2E, 0x81),
    };
    return colors;
}

const AppTheme::Colors& AppTheme::colors(Mode mode) {
    return mode == Mode::Dark ? darkTheme() : lightTheme();
}

// The switch has no default case, so a compiler with switch warnings on can point out a new status
// that has no colour yet.
QColor AppTheme::status(Status status) {
    switch (status) {
    case Status::Red:
        return QColor(0xEF, 0x44, 0x44);
    case Status::Amber:
        return QColor(0xF5, 0x9E, 0x0B);
    case Status::Green:
        return QColor(0x10, 0xB9, 0x81);
    case Status::Blue:
        return QColor(0x3B, 0x82, 0xF6);
    case Status::Grey:
        return QColor(0x6B, 0x72, 0x80);
    case Status::Indigo:
        return QColor(0x4F, 0x46, 0xE5);
    }
    // Reached only by a value outside the enumerators, for instance from a cast; it gets the same
    // grey as Status::Grey.
    return QColor(0x6B, 0x72, 0x80);
}

// Changes only the alpha of a copy, so the result blends with whatever is painted beneath it and
// suits a light or a dark surface.
QColor AppTheme::paleBackground(const QColor& color) {
    QColor pale = color;
    pale.setAlphaF(0.12f);
    return pale;
}

QFont AppTheme::font(double pointSize, bool bold) {
    QFont font;
    // Qt tries the families in this order and uses the first one it finds.
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// Colours are set without naming a colour group, so each applies to active, inactive and disabled
// widgets alike.
QPalette AppTheme::palette(Mode mode) {
    const Colors& c = colors(mode);
    QPalette palette;
    palette.setColor(QPalette::Window, c.background);
    palette.setColor(QPalette::WindowText, c.text);
    palette.setColor(QPalette::Base, c.surface);
    // Alternate rows take the page background, which differs from the surface used for Base in
    // both modes and so keeps the striping visible.
    palette.setColor(QPalette::AlternateBase, c.background);
    palette.setColor(QPalette::Text, c.text);
    palette.setColor(QPalette::Button, c.surface);
    palette.setColor(QPalette::ButtonText, c.text);
    palette.setColor(QPalette::Highlight, c.primary);
    // White is fixed here because the primary colour behind it is dark in both modes.
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, c.mutedText);
    palette.setColor(QPalette::ToolTipBase, c.surface);
    palette.setColor(QPalette::ToolTipText, c.text);
    palette.setColor(QPalette::Link, c.secondary);
    return palette;
}

// The hex form has no place for alpha, so it is used only for opaque colours: the green status
// gives "#10b981". Its pale version gives "rgba(16, 185, 129, a)" with `a` about 30, as Qt
// stylesheets take alpha from 0 to 255 where web CSS uses 0 to 1.
QString AppTheme::css(const QColor& color) {
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QString AppTheme::styleSheet(Mode mode) {
    const Colors& c = colors(mode);
    const QString red = css(status(Status::Red));
    // The role names are matched as plain text against the property widgets set, so a misspelt
    // role raises no error and simply gets the general look. Order matters between rules of equal
    // weight, where the later one wins: the primary button's `border: none` overrides the general
    // focus border, which is why primary buttons have a focus rule of their own.
    QString sheet = QStringLiteral(R"(
QWidget[role="page"] { background: %BG%; }
QFrame[role="card"] { background: %SURFACE%; border: 1px solid %BORDER%; border-radius: 12px; }
QFrame[role="card"] QLabel { border: none; background: transparent; }
QLabel { color: %TEXT%; }
QLabel[role="title"] { font-size: 20px; font-weight: 700; color: %TEXT%; }
QLabel[role="subtitle"] { color: %MUTED%; }
QLabel[role="sectionTitle"] { font-size: 15px; font-weight: 700; color: %TEXT%; }
QLabel[role="fieldLabel"] { font-weight: 600; color: %TEXT%; }
QLabel[role="fieldError"] { color: %RED%; font-size: 11px; }
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit {
    background: %SURFACE%; color: %TEXT%; border: 1px solid %BORDER%; border-radius: 8px; padding: 6px 8px; min-height: 22px; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus { border: 1px solid %SECONDARY%; }
QLineEdit[invalid="true"], QPlainTextEdit[invalid="true"] { border: 1px solid %RED%; }
QLineEdit:read-only { color: %MUTED%; }
QPushButton { background: %SURFACE%; color: %TEXT%; border: 1px solid %BORDER%; border-radius: 8px; padding: 7px 14px; }
QPushButton:hover { border-color: %SECONDARY%; }
QPushButton:focus { border: 2px solid %SECONDARY%; }
QPushButton:checked { background: %SELECTION%; border: 2px solid %SECONDARY%; }
QPushButton[role="primary"] { background: %PRIMARY%; color: white; border: none; font-weight: 600; }
QPushButton[role="primary"]:focus { border: 2px solid %SECONDARY%; }
QPushButton[role="primary"]:disabled { background: %MUTED%; }
QPushButton[role="dangerOutline"] { background: transparent; color: %RED%; border: 1px solid %RED%; font-weight: 600; }
QPushButton[role="danger"] { background: %RED%; color: white; border: none; font-weight: 600; }
QPushButton[role="link"] { background: transparent; color: %SECONDARY%; border: none; font-weight: 600; padding: 2px 4px; }
QToolButton[role="icon"] { background: transparent; border: none; border-radius: 8px; padding: 4px; }
QToolButton[role="icon"]:hover, QToolButton[role="icon"]:focus { background: %SELECTION%; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QToolTip { background: %SURFACE%; color: %TEXT%; border: 1px solid %BORDER%; }
QCheckBox { color: %TEXT%; }
)");
    // Each call replaces every occurrence of its token. The inserted colours contain no percent
    // sign, so the order of these calls does not matter. A new token in the sheet needs a line
    // here, or it stays in the text as it is and its rule gets no valid colour.
    sheet.replace(QStringLiteral("%BG%"), css(c.background));
    sheet.replace(QStringLiteral("%SURFACE%"), css(c.surface));
    sheet.replace(QStringLiteral("%BORDER%"), css(c.border));
    sheet.replace(QStringLiteral("%TEXT%"), css(c.text));
    sheet.replace(QStringLiteral("%MUTED%"), css(c.mutedText));
    sheet.replace(QStringLiteral("%PRIMARY%"), css(c.primary));
    sheet.replace(QStringLiteral("%SECONDARY%"), css(c.secondary));
    sheet.replace(QStringLiteral("%SELECTION%"), css(c.selection));
    sheet.replace(QStringLiteral("%RED%"), red);
    return sheet;
}
