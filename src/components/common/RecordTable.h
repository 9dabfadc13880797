#pragma once

class QTableView;

namespace RecordTable {

// The record tables' shared set-up: whole rows selected one at a time, nothing edited in place, no
// grid, no wrapping, rows of one fixed height without row numbers, and the last column stretched.
void configure(QTableView& table, int rowHeight);

} // namespace RecordTable
