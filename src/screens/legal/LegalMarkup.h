#pragma once

#include <QList>
#include <QString>

// The line-based mark-up of the legal pages. Each line, trimmed, is one block: "### " a heading,
// "#### " a sub-heading, "- " a bullet, an empty line a gap, anything else a paragraph. Bullets and
// paragraphs lose every "**"; headings keep theirs. Nothing else is interpreted: the texts are shown
// as plain text.
namespace LegalMarkup {

struct Block {
    enum class Kind { Heading, SubHeading, Bullet, Paragraph, Gap };
    Kind kind;
    QString text; // without its marker; empty for a gap

    bool operator==(const Block& other) const = default;
};

QList<Block> parse(const QString& page);

} // namespace LegalMarkup
