#pragma once

class QAccessibleInterface;
class QTableView;

namespace Accessibility {

// A table view as assistive tools meet it: Qt's layout of children (the header row, then the cells
// row by row), cells named by what they show, and every cell reporting itself not showing while its
// table is hidden (a page not on screen) or scrolled away, which Qt's own cells do not.
QAccessibleInterface* tableInterface(QTableView* view);

} // namespace Accessibility
