#pragma once

#include "PdfCanvas.h"
#include "TextStyle.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// A ruled table drawn row by row onto a canvas, so the document decides where pages break and
// repeats the head itself. Cell text stays inside its cell: a tall cell makes its row taller.
class PdfTable {
public:
    struct Column {
        QString head;
        double width = 0;
        Qt::Alignment headAlign = Qt::AlignLeft;
        TextStyle cell; // style of the body cells of this column
    };
    struct Look {
        TextStyle head;
        QColor headFill;
        QColor grid;
        double gridWidth = 0.5;
        double padX = 4;
        double padY = 3;
    };
    // A body row laid out and ready to draw.
    struct Row {
        QList<PdfCanvas::Block> cells;
        double height = 0;
    };

    PdfTable(PdfCanvas& canvas, double left, QList<Column> columns, Look look);

    double width() const;
    Row prepare(const QStringList& cells) const;
    // Draw at `top` and return the height used.
    double drawHead(double top);
    double drawRow(double top, const Row& row);

private:
    Row layoutRow(const QStringList& texts, bool head) const;
    void drawCells(double top, const Row& row, const QColor& fill);

    PdfCanvas& _canvas;
    double _left;
    QList<Column> _columns;
    Look _look;
};
