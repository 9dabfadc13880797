// The legal pages' mark-up, as the cloud may send it: whatever the text, every block is one line
// (no line break inside), a gap is empty, and bullets and paragraphs hold no "**".
#include "FuzzInput.h"
#include "screens/legal/LegalMarkup.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString page = FuzzInput::text(data, size);
    const QList<LegalMarkup::Block> blocks = LegalMarkup::parse(page);
    if (blocks.isEmpty() || blocks.size() > page.size() + 1)
        std::abort();
    using Kind = LegalMarkup::Block::Kind;
    for (const LegalMarkup::Block& block : blocks) {
        if (block.text.contains(QLatin1Char('\n')) || block.text.contains(QLatin1Char('\r')))
            std::abort();
        if (block.kind == Kind::Gap && !block.text.isEmpty())
            std::abort();
        if ((block.kind == Kind::Bullet || block.kind == Kind::Paragraph) &&
            block.text.contains(QLatin1String("**")))
            std::abort();
    }
    return 0;
}
