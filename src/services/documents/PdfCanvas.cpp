/*
 * Turns measured text, rules and boxes into a PDF held in memory. Text goes through layout, which
 * picks the font size, wraps and cuts it into a block, and then through draw, which places the
 * block's lines and returns its height. Both modes share this path; a measuring canvas simply has
 * no painter, so its drawing calls have no visible effect while the heights stay the same. framed
 * builds on that by running its content on a measuring canvas first. finish must come last,
 * because it releases the writer that layout needs for font metrics.
 */
#include "PdfCanvas.h"

#include "DocumentFonts.h"
#include "core/Errors.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>

namespace {

// One unit of the writer is one point, so the layout code speaks the units the documents are given in.
constexpr int kPointsPerInch = 72;
// The least space between the two texts of a pair before they are stacked.
constexpr double kPairGap = 8;
// A figure shrunk to fit exactly may still wrap on rounding; a little room keeps it on one line.
constexpr double kShrinkSafety = 0.97;

} // namespace

PdfCanvas::PdfCanvas(const QPageSize& pageSize, const QString& title, Mode mode,
                     QPageLayout::Orientation orientation)
    : _mode(mode), _buffer(std::make_unique<QBuffer>(&_bytes)) {
    _buffer->open(QIODevice::WriteOnly);
    _writer = std::make_unique<QPdfWriter>(_buffer.get());
    // Must come before any text is measured, because font metrics are taken from the writer and
    // depend on its resolution.
    _writer->setResolution(kPointsPerInch);
    _writer->setTitle(title);
    _writer->setCreator(QStringLiteral("Kestora"));
    // With no page margins the origin is the corner of the sheet, so the margins a document adds
    // itself are the only ones.
    if (!_writer->setPageLayout(QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0))))
        throw AppError(QStringLiteral("The page size of %1 was refused").arg(title));
    // Read back from the writer, so the size already reflects the orientation.
    _pageSize = QSizeF(_writer->pageLayout().fullRectPoints().size());
    if (_mode == Mode::Paint) {
        _painter = std::make_unique<QPainter>();
        if (!_painter->begin(_writer.get()))
            throw AppError(QStringLiteral("The PDF writer could not start %1").arg(title));
        _painter->setRenderHint(QPainter::Antialiasing);
    }
}

// Covers a canvas dropped before finish, for example when an exception passes through: the painter
// has to end while its writer still exists.
PdfCanvas::~PdfCanvas() {
    if (_painter && _painter->isActive())
        _painter->end();
}

void PdfCanvas::newPage() {
    // Counted in both modes, so a measuring pass arrives at the same number of pages.
    ++_pageCount;
    if (_painter && !_writer->newPage())
        throw AppError(QStringLiteral("The PDF writer could not start page %1").arg(_pageCount));
}

QByteArray PdfCanvas::finish() {
    if (!_painter)
        return {};
    // The order matters: the painter ends first, then the writer goes, then the buffer closes, and
    // only then are the bytes complete.
    if (_painter->isActive() && !_painter->end())
        throw AppError(QStringLiteral("The PDF writer could not finish the document"));
    _writer.reset(); // flushes the last bytes into the buffer
    _buffer->close();
    return _bytes;
}

QFont PdfCanvas::fontFor(const TextStyle& style, double size) const {
    return DocumentFonts::font(size, style.bold);
}

double PdfCanvas::naturalWidth(const QString& text, const TextStyle& style) const {
    // Tying the metrics to the writer gives widths in page points, not in screen pixels.
    const QFontMetricsF metrics(fontFor(style, style.size), _writer.get());
    double widest = 0;
    // Measured line by line because a single advance over the whole text would not treat a newline
    // as a break.
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

PdfCanvas::Block PdfCanvas::layout(double width, const QString& text, const TextStyle& style) const {
    // Keeps a zero or negative width from reaching the shrink ratio and the line breaker.
    width = std::max(width, 1.0);
    Block block;
    block.color = style.color;
    block.align = style.align;

    double size = style.size;
    // Shrinking applies only when minSize is set and below the normal size. At size 10 with
    // minSize 7 and 88 points of room, text 110 wide is set at 10 * 88 / 110 * 0.97 = 7.76. Text
    // 176 wide would need 4.85, so it stops at 7 and wraps instead.
    if (style.minSize > 0 && style.minSize < size) {
        const double natural = naturalWidth(text, style);
        if (natural > width)
            size = std::max(style.minSize, size * width / natural * kShrinkSafety);
    }
    block.font = fontFor(style, size);
    const QFontMetricsF metrics(block.font, _writer.get());
    block.lineHeight = metrics.lineSpacing();
    block.ascent = metrics.ascent();

    QTextOption option;
    // Breaks between words where it can and inside a word where it must, so a long code without
    // spaces still stays within the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs.at(p);
        // A blank paragraph keeps its line. Empty text also splits into one empty paragraph, so it
        // still takes one line of height.
        if (paragraph.isEmpty()) {
            block.lines.append(QString());
            continue;
        }
        QTextLayout textLayout(paragraph, block.font, _writer.get());
        textLayout.setTextOption(option);
        textLayout.beginLayout();
        for (QTextLine line = textLayout.createLine(); line.isValid(); line = textLayout.createLine()) {
            line.setLineWidth(width);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            // The join point of two paragraphs, should this line later be folded into an ellipsis.
            if (line.textStart() + line.textLength() >= paragraph.size() && p + 1 < paragraphs.size())
                piece.append(QLatin1Char(' '));
            block.lines.append(piece);
        }
        textLayout.endLayout();
    }

    if (style.maxLines > 0 && block.lines.size() > style.maxLines) {
        const QString rest = block.lines.mid(style.maxLines - 1).join(QString()).simplified();
        block.lines.resize(style.maxLines);
        block.lines.last() = metrics.elidedText(rest, Qt::ElideRight, width);
    }
    // Wrapping leaves the break space at the end of a line, which would shift right-aligned and
    // centred text to the left.
    for (QString& line : block.lines) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
    }
    return block;
}

double PdfCanvas::draw(const Block& block, double x, double top, double width) {
    if (_painter) {
        _painter->setFont(block.font);
        _painter->setPen(block.color);
        const QFontMetricsF metrics(block.font, _writer.get());
        // drawText positions text by its baseline, so the ascent is added to turn the top of the
        // block into one.
        double baseline = top + block.ascent;
        for (const QString& line : block.lines) {
            double left = x;
            if (block.align & Qt::AlignRight)
                left = x + width - metrics.horizontalAdvance(line);
            else if (block.align & Qt::AlignHCenter)
                left = x + (width - metrics.horizontalAdvance(line)) / 2;
            _painter->drawText(QPointF(left, baseline), line);
            baseline += block.lineHeight;
        }
    }
    return block.height();
}

double PdfCanvas::text(double x, double top, double width, const QString& text, const TextStyle& style) {
    return draw(layout(width, text, style), x, top, width);
}

double PdfCanvas::textHeight(double width, const QString& text, const TextStyle& style) const {
    return layout(width, text, style).height();
}

double PdfCanvas::pair(double x, double top, double width, const QString& left, const TextStyle& leftStyle,
                       const QString& right, const TextStyle& rightStyle) {
    TextStyle leftSet = leftStyle;
    leftSet.align = Qt::AlignLeft;
    TextStyle rightSet = rightStyle;
    rightSet.align = Qt::AlignRight;
    const double leftWidth = naturalWidth(left, leftSet);
    const double rightWidth = naturalWidth(right, rightSet);
    // Side by side only when neither text has its own line break and both fit with the gap. In a
    // width of 380, texts of 150 and 200 need 358 and share a line; 150 and 230 need 388 and are
    // stacked.
    if (!left.contains(QLatin1Char('\n')) && !right.contains(QLatin1Char('\n')) &&
        leftWidth + kPairGap + rightWidth <= width) {
        const Block leftBlock = layout(width, left, leftSet);
        const Block rightBlock = layout(width, right, rightSet);
        // The text with the smaller ascent is moved down by the difference, so both sit on one
        // baseline: with ascents of 10 and 9 the second starts 1 point lower.
        const double ascent = std::max(leftBlock.ascent, rightBlock.ascent);
        draw(leftBlock, x, top + ascent - leftBlock.ascent, width);
        draw(rightBlock, x, top + ascent - rightBlock.ascent, width);
        // The larger ascent plus the larger part below the baseline, which can exceed either line
        // height alone.
        return ascent +
               std::max(leftBlock.lineHeight - leftBlock.ascent, rightBlock.lineHeight - rightBlock.ascent);
    }
    double used = text(x, top, width, left, leftSet);
    used += text(x, top + used, width, right, rightSet);
    return used;
}

void PdfCanvas::hline(double x1, double x2, double y, double penWidth, const QColor& color) {
    if (!_painter)
        return;
    _painter->setPen(QPen(color, penWidth, Qt::SolidLine, Qt::FlatCap));
    _painter->drawLine(QPointF(x1, y), QPointF(x2, y));
}

void PdfCanvas::vline(double x, double y1, double y2, double penWidth, const QColor& color) {
    if (!_painter)
        return;
    _painter->setPen(QPen(color, penWidth, Qt::SolidLine, Qt::FlatCap));
    _painter->drawLine(QPointF(x, y1), QPointF(x, y2));
}

void PdfCanvas::box(const QRectF& rect, const QColor& fill, const QColor& border, double borderWidth,
                    double radius) {
    if (!_painter)
        return;
    _painter->setPen(border.isValid() ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    _painter->setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    if (radius > 0)
        _painter->drawRoundedRect(rect, radius, radius);
    else
        _painter->drawRect(rect);
    // The painter keeps its brush between calls, so it is cleared to stop the fill leaking into
    // later shapes.
    _painter->setBrush(Qt::NoBrush);
}

void PdfCanvas::fillRects(const QList<QRectF>& rects, const QColor& color) {
    if (!_painter)
        return;
    _painter->setPen(Qt::NoPen);
    _painter->setBrush(color);
    for (const QRectF& rect : rects)
        _painter->drawRect(rect);
    _painter->setBrush(Qt::NoBrush);
}

// A measuring canvas serves as its own measurer, so frames nested inside frames create no further
// canvases. A painting canvas creates one on first use and keeps it.
PdfCanvas& PdfCanvas::measurer() {
    if (_mode == Mode::Measure)
        return *this;
    if (!_measurer)
        _measurer = std::make_unique<PdfCanvas>(
            QPageSize(_pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch), QString(),
            Mode::Measure);
    return *_measurer;
}

double PdfCanvas::framed(double x, double top, double width, double padding, const QColor& fill,
                         const QColor& border, double borderWidth, const Content& content, double radius) {
    const double inner = width - 2 * padding;
    // The content's height is needed before the box can be drawn, and the box must be painted
    // before the content or its fill would cover the text. Content 60 high with padding 8 gives a
    // box 76 high.
    const double height = content(measurer(), x + padding, top + padding, inner) + 2 * padding;
    box(QRectF(x, top, width, height), fill, border, borderWidth, radius);
    content(*this, x + padding, top + padding, inner);
    return height;
}
