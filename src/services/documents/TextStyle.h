#pragma once

#include <QColor>

// How one piece of document text is set. Sizes are in points.
struct TextStyle {
    double size = 9;
    bool bold = false;
    QColor color = QColor(0, 0, 0);
    Qt::Alignment align = Qt::AlignLeft;
    // 0: wrap onto as many lines as the text needs; otherwise at most this many, the last one cut
    // with an ellipsis.
    int maxLines = 0;
    // Above 0: a figure that is too wide first shrinks down to this size, so it stays on one line
    // where it can; only then does it wrap.
    double minSize = 0;
};
