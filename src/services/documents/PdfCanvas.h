#pragma once

#include "TextStyle.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <memory>

class QBuffer;
class QPainter;
class QPdfWriter;

// A PDF document drawn in points from the top-left corner of the page, with text that always stays
// inside the width it is given: it wraps, shrinks (figures) or ends in an ellipsis, as its style says.
// A canvas in Measure mode lays everything out and draws nothing, so a page can be sized to its content
// before it is drawn.
class PdfCanvas {
public:
    enum class Mode { Paint, Measure };

    // Text laid out for one width, ready to be drawn.
    struct Block {
        QStringList lines;
        QFont font;
        QColor color;
        Qt::Alignment align = Qt::AlignLeft;
        double lineHeight = 0;
        double ascent = 0;
        double height() const { return lines.size() * lineHeight; }
    };

    PdfCanvas(const QPageSize& pageSize, const QString& title, Mode mode = Mode::Paint,
              QPageLayout::Orientation orientation = QPageLayout::Portrait);
    ~PdfCanvas();
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;

    // The page box as written to the file, in points.
    QSizeF pageSize() const { return _pageSize; }
    int pageCount() const { return _pageCount; }
    void newPage();
    // Ends the document and returns its bytes (empty in Measure mode).
    QByteArray finish();

    Block layout(double width, const QString& text, const TextStyle& style) const;
    // Draws the block with its first line's top at `top`; returns its height.
    double draw(const Block& block, double x, double top, double width);
    // Lays the text out and draws it; returns the height used.
    double text(double x, double top, double width, const QString& text, const TextStyle& style);
    double textHeight(double width, const QString& text, const TextStyle& style) const;
    // The width of the widest line of the text when nothing wraps.
    double naturalWidth(const QString& text, const TextStyle& style) const;
    // A label at the left and a value at the right on one line, sharing a baseline; when the two do
    // not fit side by side the value goes under the label, right-aligned. Returns the height used.
    double pair(double x, double top, double width, const QString& left, const TextStyle& leftStyle,
                const QString& right, const TextStyle& rightStyle);

    void hline(double x1, double x2, double y, double penWidth, const QColor& color);
    void vline(double x, double y1, double y2, double penWidth, const QColor& color);
    // A rectangle filled and/or bordered: an invalid colour leaves that part out.
    void box(const QRectF& rect, const QColor& fill, const QColor& border, double borderWidth,
             double radius = 0);
    void fillRects(const QList<QRectF>& rects, const QColor& color);

    // Draws `content` inside a box of the given width that grows to hold it: the content is first run
    // on a measuring twin of this canvas, then the box is drawn, then the content on top of it. The
    // content gets the inner left, top and width and returns its height. Returns the box's height.
    using Content = std::function<double(PdfCanvas& canvas, double x, double top, double width)>;
    double framed(double x, double top, double width, double padding, const QColor& fill,
                  const QColor& border, double borderWidth, const Content& content, double radius = 0);

private:
    QFont fontFor(const TextStyle& style, double size) const;
    PdfCanvas& measurer();

    Mode _mode;
    QByteArray _bytes;
    std::unique_ptr<QBuffer> _buffer;
    std::unique_ptr<QPdfWriter> _writer;
    std::unique_ptr<QPainter> _painter;
    QSizeF _pageSize;
    int _pageCount = 1;
    std::unique_ptr<PdfCanvas> _measurer;
};
