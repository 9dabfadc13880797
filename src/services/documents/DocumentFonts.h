#pragma once

#include <QFont>
#include <QString>

// The font every document is printed in: DejaVu Sans, carried in the program's resources so the
// rupee sign prints on any machine, whatever fonts it has installed.
class DocumentFonts {
public:
    // Registers the regular and bold faces on first use and returns their family name. Needs a
    // QGuiApplication; throws AppError when there is none or the faces cannot be loaded.
    static QString family();
    static QFont font(double pointSize, bool bold);
};
