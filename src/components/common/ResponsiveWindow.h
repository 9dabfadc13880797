#pragma once

#include "core/Responsive.h"

class QWidget;

namespace Responsive {

// The width rule applied to the window that holds `widget` (its logical width).
bool isDesktop(const QWidget* widget);

} // namespace Responsive
