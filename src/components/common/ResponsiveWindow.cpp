/*
 * Judges by the top-level window's width; a null widget gives false.
 */
#include "ResponsiveWindow.h"

#include <QWidget>

bool Responsive::isDesktop(const QWidget* widget) {
    return widget && isDesktop(widget->window()->width());
}
