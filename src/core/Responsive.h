#pragma once

// The width rule of the main window: at least 1100 logical pixels is the wide (desktop) layout with
// a fixed sidebar; anything narrower gets the drawer and the bottom bar. Widgets ask through
// Responsive::isDesktop(const QWidget*) in components/common/ResponsiveWindow.h.
namespace Responsive {

inline constexpr int desktopMinWidth = 1100;

bool isDesktop(int logicalWidth);

} // namespace Responsive
