/*
 * Splits a page into lines and turns each into one block, in the order of the lines.
 */
#include "LegalMarkup.h"

#include <QRegularExpression>

namespace LegalMarkup {

QList<Block> parse(const QString& page) {
    // The pair comes first so that "a\r\nb" gives two lines; matched singly, it would add an empty
    // line and so a gap.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QList<Block> blocks;
    for (const QString& raw : page.split(lineBreak)) {
        const QString line = raw.trimmed();
        const auto unstarred = [](QString text) { return text.remove(QStringLiteral("**")); };
        if (line.isEmpty())
            blocks.append({Block::Kind::Gap, QString()});
        else if (line.startsWith(QLatin1String("### ")))
            blocks.append({Block::Kind::Heading, line.mid(4)});
        else if (line.startsWith(QLatin1String("#### ")))
            blocks.append({Block::Kind::SubHeading, line.mid(5)});
        else if (line.startsWith(QLatin1String("- ")))
            blocks.append({Block::Kind::Bullet, unstarred(line.mid(2))});
        else
            blocks.append({Block::Kind::Paragraph, unstarred(line)});
    }
    return blocks;
}

} // namespace LegalMarkup
