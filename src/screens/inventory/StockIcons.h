#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The few line icons of the stock and sales pages that the shared set lacks, drawn the same way
// (vector strokes in any colour).
class StockIcons {
public:
    enum class Kind { Pencil, Plus, Medication, Return, Print };

    static void paint(QPainter& painter, const QRectF& box, Kind kind, const QColor& color);
    static QIcon icon(Kind kind, const QColor& color, int size = 20);
};
