/*
 * Draws a ruled table one row at a time, leaving vertical position and page breaks to the caller.
 * Cells are first laid out into a row, which fixes its height, and then drawn at a given top;
 * prepare exposes the first half so a caller can check the height before placing the row.
 */
#include "PdfTable.h"

#include <algorithm>

PdfTable::PdfTable(PdfCanvas& canvas, double left, QList<Column> columns, Look look)
    : _canvas(canvas), _left(left), _columns(std::move(columns)), _look(std::move(look)) {}

double PdfTable::width() const {
    double total = 0;
    for (const Column& column : _columns)
        total += column.width;
    return total;
}

PdfTable::Row PdfTable::layoutRow(const QStringList& texts, bool head) const {
    Row row;
    double tallest = 0;
    for (qsizetype i = 0; i < _columns.size(); ++i) {
        const Column& column = _columns.at(i);
        TextStyle style = head ? _look.head : column.cell;
        if (head)
            style.align = column.headAlign;
        // value gives an empty string for a missing text, so a short list yields blank cells and
        // each row has one block per column.
        const PdfCanvas::Block block = _canvas.layout(column.width - 2 * _look.padX, texts.value(i), style);
        tallest = std::max(tallest, block.height());
        row.cells.append(block);
    }
    // The tallest cell sets the height shared by the whole row.
    row.height = tallest + 2 * _look.padY;
    return row;
}

PdfTable::Row PdfTable::prepare(const QStringList& cells) const {
    return layoutRow(cells, false);
}

double PdfTable::drawHead(double top) {
    QStringList heads;
    for (const Column& column : _columns)
        heads.append(column.head);
    const Row row = layoutRow(heads, true);
    drawCells(top, row, _look.headFill);
    return row.height;
}

double PdfTable::drawRow(double top, const Row& row) {
    drawCells(top, row, QColor());
    return row.height;
}

void PdfTable::drawCells(double top, const Row& row, const QColor& fill) {
    const double right = _left + width();
    if (fill.isValid())
        _canvas.box(QRectF(_left, top, width(), row.height), fill, QColor(), 0);
    _canvas.hline(_left, right, top, _look.gridWidth, _look.grid);
    _canvas.hline(_left, right, top + row.height, _look.gridWidth, _look.grid);
    double x = _left;
    _canvas.vline(x, top, top + row.height, _look.gridWidth, _look.grid);
    // Cells are matched to columns by index, so the row must hold at least as many blocks as this
    // table has columns.
    for (qsizetype i = 0; i < _columns.size(); ++i) {
        const double cellWidth = _columns.at(i).width;
        _canvas.draw(row.cells.at(i), x + _look.padX, top + _look.padY, cellWidth - 2 * _look.padX);
        x += cellWidth;
        _canvas.vline(x, top, top + row.height, _look.gridWidth, _look.grid);
    }
}
