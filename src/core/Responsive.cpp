/*
 * Decides the layout from the given width alone: 1099 gives false.
 */
#include "Responsive.h"

bool Responsive::isDesktop(int logicalWidth) {
    return logicalWidth >= desktopMinWidth;
}
