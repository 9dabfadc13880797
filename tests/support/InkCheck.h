#pragma once

#include <QImage>

// Whether a picture carries ink: any dark pixel on a grid of every third one. A PDF view's pages are
// drawn by a worker thread some time after it shows them; until then the picture is blank.
inline bool hasInk(const QImage& picture) {
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            if (picture.pixelColor(x, y).lightness() < 100)
                return true;
    return false;
}
