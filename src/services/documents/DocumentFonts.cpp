#include "DocumentFonts.h"

#include "core/Errors.h"

#include <QFontDatabase>
#include <QGuiApplication>

QString DocumentFonts::family() {
    // Thread-safe one-time registration; a throw leaves it to be tried again on the next call.
    static const QString registered = [] {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
            throw AppError(QStringLiteral("Documents can only be drawn inside the application"));
        const int regular = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/DejaVuSans.ttf"));
        const int bold = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/DejaVuSans-Bold.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(regular);
        if (regular < 0 || bold < 0 || families.isEmpty())
            throw AppError(QStringLiteral("The document font could not be loaded"));
        return families.first();
    }();
    return registered;
}

QFont DocumentFonts::font(double pointSize, bool bold) {
    QFont font(family());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // Without shaping, "ff" and "ffi" stay separate letters, so the text reads back as written: a ligature
    // glyph would make "Round Off" unfindable for anyone searching or copying the PDF.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}
