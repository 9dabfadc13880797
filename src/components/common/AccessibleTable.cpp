/*
 * Gives assistive tools a QTableView as one table object with a child object per header section
 * and cell, made when first asked for. child() turns a flat grid index into a header or cell
 * place, and kept() looks in the shared _children store with a test for that place and a way to
 * make a new object. A child holds its place and reads text, position and state from the view at
 * each call. To find its headers, a child goes back to the table through Qt's interface for the
 * view. A model change empties the store, so children must be asked for again afterwards.
 */
#include "AccessibleTable.h"
#include "AccessibleChildren.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <QWindow>

namespace {

// Where a child stands in the table: a header section (row or column) or a cell.
enum class Part { ColumnHeader, RowHeader, Cell };

// A child is known by its part, row and column. A column header has row -1 and a row header has
// column -1, and their _index stays invalid, so validity is judged differently for headers and for
// cells.
class TableCell : public AccessibleChildren::Leaf, public QAccessibleTableCellInterface {
public:
    TableCell(QTableView* view, Part part, int row, int column)
        : Leaf(view), _view(view), _part(part), _row(row), _column(column),
          _index(part == Part::Cell && view->model() ? view->model()->index(row, column, view->rootIndex())
                                                     : QModelIndex()) {}

    // Tells whether this object may still be handed out for the given place. Both the stored
    // numbers and, for a cell, the model index have to agree.
    bool stands(Part part, int row, int column) const {
        if (!isValid() || part != _part || row != _row || column != _column)
            return false;
        // The persistent index moves with its data while _row and _column stay as they were. After
        // one row is inserted above row 2, a cell made for row 2 has an index at row 3, so it no
        // longer equals a fresh index for row 2 and the cell is refused.
        return part != Part::Cell || _index == _view->model()->index(row, column, _view->rootIndex());
    }

    bool isValid() const override {
        // _view is a QPointer and turns null when the view is destroyed, so this test has to come
        // before any other use of it.
        if (!_view || !_view->model())
            return false;
        switch (_part) {
        case Part::Cell:
            return _index.isValid();
        // Headers have no model index to go invalid, so they are checked against the present
        // count: column 4 stands while there are 5 columns and is invalid once there are 4.
        case Part::ColumnHeader:
            return _column < _view->model()->columnCount(_view->rootIndex());
        case Part::RowHeader:
            return _row < _view->model()->rowCount(_view->rootIndex());
        }
        return false;
    }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        // A header answers for its name alone, taken from the model's header data. Other kinds of
        // text come back empty.
        if (_part != Part::Cell) {
            const Qt::Orientation side = _part == Part::ColumnHeader ? Qt::Horizontal : Qt::Vertical;
            const int section = _part == Part::ColumnHeader ? _column : _row;
            return t == QAccessible::Name ? _view->model()->headerData(section, side).toString() : QString();
        }
        switch (t) {
        case QAccessible::Name: {
            // The model can supply a spoken text that differs from the one drawn. When it gives
            // none, the displayed text is the name.
            const QString own = _index.data(Qt::AccessibleTextRole).toString();
            return own.isEmpty() ? _index.data(Qt::DisplayRole).toString() : own;
        }
        case QAccessible::Description:
            return _index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }

    // Works out the rectangle in the coordinates of the widget that draws the part, then moves it
    // to the screen. Cells are measured from the viewport and headers from the header view, so
    // mapping from the wrong one would shift the result.
    QRect rect() const override {
        if (!isValid())
            return {};
        QRect drawn;
        const QWidget* surface = _view->viewport();
        if (_part == Part::Cell) {
            drawn = _view->visualRect(_index);
        } else {
            const QHeaderView* header =
                _part == Part::ColumnHeader ? _view->horizontalHeader() : _view->verticalHeader();
            surface = header;
            const int section = _part == Part::ColumnHeader ? _column : _row;
            // The position follows the header's scrolling. A column section at 120, 80 wide in a
            // header 30 high, gives QRect(120, 0, 80, 30); a row section swaps the axes.
            const int at = header->sectionViewportPosition(section);
            drawn = _part == Part::ColumnHeader ? QRect(at, 0, header->sectionSize(section), header->height())
                                                : QRect(0, at, header->width(), header->sectionSize(section));
        }
        return QRect(surface->mapToGlobal(drawn.topLeft()), drawn.size());
    }

    QAccessible::Role role() const override {
        switch (_part) {
        case Part::ColumnHeader:
            return QAccessible::ColumnHeader;
        case Part::RowHeader:
            return QAccessible::RowHeader;
        case Part::Cell:
            break;
        }
        return QAccessible::Cell;
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        // Has to return here: the lines below use _view, which may be null when the part is not
        // valid.
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        if (_part == Part::Cell) {
            s.selectable = true;
            s.focusable = true;
            s.selected = isSelected();
            // The current cell counts as focused only while the view itself holds the keyboard
            // focus.
            s.focused = _view->hasFocus() && _view->currentIndex() == QModelIndex(_index);
        }
        // Hidden with its table (another page shown), or scrolled out of the table's sight.
        if (!_view->isVisible()) {
            s.invisible = true;
        } else {
            // Both rectangles are in screen coordinates. A view at y 100 and 300 high covers 100
            // to 399, so a row drawn at y 450 is out of sight. A null rectangle intersects nothing
            // and is reported the same way.
            const QRect sight(_view->mapToGlobal(QPoint(0, 0)), _view->size());
            if (!sight.intersects(rect())) {
                s.offscreen = true;
                s.invisible = true;
            }
        }
        return s;
    }

    // The cell interface is a second base class, so its address differs from that of the object.
    // The cast must happen before the pointer becomes void*, or the caller would read the wrong
    // base.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                                       : nullptr;
    }

    bool isSelected() const override {
        // Can be called without a validity check first, so it tests the view and the selection
        // model itself. Headers are never selected.
        return _part == Part::Cell && _view && _view->selectionModel() &&
               _view->selectionModel()->isSelected(_index);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return _part == Part::RowHeader ? -1 : _column; }
    int rowIndex() const override { return _part == Part::ColumnHeader ? -1 : _row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<QTableView> _view;
    Part _part;
    int _row;
    int _column;
    QPersistentModelIndex _index;
};

class TableInterface : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TableInterface(QTableView* view) : QAccessibleWidget(view, QAccessible::Table) {}
    ~TableInterface() override { forget(); }

    // The cast holds because the constructor accepts nothing but a QTableView and passes it on as
    // the object.
    QTableView* view() const { return static_cast<QTableView*>(object()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Other types go on to the base class, so the interfaces that Qt offers for widgets are
        // still found.
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }

    // Qt's layout, which the view's focus announcements count on: a grid of (rows + header row) by
    // (columns + header column), each header there only while it shows.
    int columnHeaderRows() const { return view()->horizontalHeader()->isHidden() ? 0 : 1; }
    int rowHeaderColumns() const { return view()->verticalHeader()->isHidden() ? 0 : 1; }

    // With 3 rows, 4 columns and both headers showing, this is (3 + 1) * (4 + 1) = 20. The empty
    // corner is counted, although child() returns null for it.
    int childCount() const override {
        return (rowCount() + columnHeaderRows()) * (columnCount() + rowHeaderColumns());
    }

    // Splits the flat index into grid coordinates and then takes off the headers. In a table of 3
    // rows and 4 columns with both headers, index 7 is grid row 1 and column 2, which is the cell
    // at row 0, column 1.
    QAccessibleInterface* child(int index) const override {
        const int width = columnCount() + rowHeaderColumns();
        // A width of 0 has to be refused before the division below.
        if (index < 0 || index >= childCount() || width == 0)
            return nullptr;
        const int gridRow = index / width, gridColumn = index % width;
        const int row = gridRow - columnHeaderRows(), column = gridColumn - rowHeaderColumns();
        if (row < 0 && column < 0)
            return nullptr; // the corner: nothing a user can read or press
        if (row < 0)
            return kept(index, Part::ColumnHeader, -1, column);
        if (column < 0)
            return kept(index, Part::RowHeader, row, -1);
        return kept(index, Part::Cell, row, column);
    }

    // Searches the same store that kept() fills.
    int indexOfChild(const QAccessibleInterface* child) const override {
        return AccessibleChildren::indexOf(_children, child);
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        // indexAt() expects viewport coordinates, while assistive tools ask with a point on the
        // screen.
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }

    // The reverse of child(): with 3 rows, 4 columns and both headers, row 0 and column 1 give (0
    // + 1) * 5 + 1 + 1 = 7. The range check comes first because column 4 would give 10, which is
    // the header of row 1.
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        return child((row + columnHeaderRows()) * (columnCount() + rowHeaderColumns()) + column +
                     rowHeaderColumns());
    }

    QAccessibleInterface* columnHeader(int column) const {
        // Column headers fill the first grid row, so the index is the column moved right past the
        // row header, if that shows.
        return columnHeaderRows() ? child(column + rowHeaderColumns()) : nullptr;
    }
    QAccessibleInterface* rowHeader(int row) const {
        // The + 1 is the row header column itself, which is known to show on this branch. Row 0 of
        // a table with 4 columns and both headers is index 5.
        return rowHeaderColumns() ? child((row + columnHeaderRows()) * (columnCount() + 1)) : nullptr;
    }

    int selectedCellCount() const override { return static_cast<int>(selectedIndexes().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (const QModelIndex& index : selectedIndexes())
            cells << cellAt(index.row(), index.column());
        return cells;
    }
    QString columnDescription(int column) const override {
        // Asks the model and not the header object, so the description is there even while the
        // header is hidden.
        return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int row) const override {
        return model() ? model()->headerData(row, Qt::Vertical).toString() : QString();
    }
    int selectedColumnCount() const override { return static_cast<int>(selectedColumns().size()); }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int columnCount() const override { return model() ? model()->columnCount(view()->rootIndex()) : 0; }
    int rowCount() const override { return model() ? model()->rowCount(view()->rootIndex()) : 0; }
    // Qt lists a column here only when all its rows are selected, so a single selected cell does
    // not make its column count. selectedRows() works the same way across columns.
    QList<int> selectedColumns() const override {
        QList<int> columns;
        if (view()->selectionModel())
            for (const QModelIndex& index : view()->selectionModel()->selectedColumns())
                columns << index.column();
        return columns;
    }
    QList<int> selectedRows() const override {
        QList<int> rows;
        if (view()->selectionModel())
            for (const QModelIndex& index : view()->selectionModel()->selectedRows())
                rows << index.row();
        return rows;
    }
    bool isColumnSelected(int column) const override { return selectedColumns().contains(column); }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    // These four share select(), where -1 marks the axis that is not meant.
    bool selectRow(int row) override { return select(row, -1, QItemSelectionModel::Select); }
    bool selectColumn(int column) override { return select(-1, column, QItemSelectionModel::Select); }
    bool unselectRow(int row) override { return select(row, -1, QItemSelectionModel::Deselect); }
    bool unselectColumn(int column) override { return select(-1, column, QItemSelectionModel::Deselect); }

    void modelChange(QAccessibleTableModelChangeEvent*) override {
        // The cells stand for places that may now hold other data: they are made anew when asked.
        forget();
    }

private:
    const QAbstractItemModel* model() const { return view()->model(); }

    QModelIndexList selectedIndexes() const {
        return view()->selectionModel() ? view()->selectionModel()->selectedIndexes() : QModelIndexList();
    }

    // One row or one column, as the view's selection allows.
    bool select(int row, int column, QItemSelectionModel::SelectionFlags how) {
        QItemSelectionModel* selection = view()->selectionModel();
        if (!selection || view()->selectionMode() == QAbstractItemView::NoSelection)
            return false;
        // A row of 0 or more means a whole row, otherwise the column is used. selectRow(-1)
        // therefore arrives as a column request with column -1 and is refused by the check below.
        const bool wholeRow = row >= 0;
        if ((wholeRow && (row >= rowCount() || columnCount() == 0)) ||
            (!wholeRow && (column < 0 || column >= columnCount() || rowCount() == 0)))
            return false;
        // One cell stands for the whole line, and the Rows or Columns flag below widens it. That
        // is why a table without any cell is refused above.
        const QModelIndex first =
            model()->index(wholeRow ? row : 0, wholeRow ? 0 : column, view()->rootIndex());
        // With single selection the earlier choice is cleared in the same step. Deselecting adds
        // no Clear, so other selected lines stay as they are.
        if (how == QItemSelectionModel::Select &&
            view()->selectionMode() == QAbstractItemView::SingleSelection)
            how |= QItemSelectionModel::Clear;
        selection->select(first, how | (wholeRow ? QItemSelectionModel::Rows : QItemSelectionModel::Columns));
        return true;
    }

    // Passes the store a test for reusing the object at this index and a way to make a new one.
    // The test matters because the same index means another place once a header is hidden or the
    // column count changes.
    QAccessibleInterface* kept(int index, Part part, int row, int column) const {
        return AccessibleChildren::kept<TableCell>(
            _children, index, [&](const TableCell& cell) { return cell.stands(part, row, column); },
            [&] { return new TableCell(view(), part, row, column); });
    }

    void forget() { AccessibleChildren::forget(_children); }

    // Mutable because Qt's child() is const, yet asking for a child may add to the store.
    mutable AccessibleChildren::Kept _children;
};

// Gives null when Qt's interface for the view is of another type, so callers check the result. The
// const_cast is there because the query takes a non-const object.
TableInterface* tableOf(const QTableView* view) {
    auto* iface = QAccessible::queryAccessibleInterface(const_cast<QTableView*>(view));
    return dynamic_cast<TableInterface*>(iface);
}

// Defined down here because it needs the full TableInterface. A row header has column -1 and gets
// an empty list, while a column header gets the header of its own column.
QList<QAccessibleInterface*> TableCell::columnHeaderCells() const {
    TableInterface* owner = _view ? tableOf(_view) : nullptr;
    QAccessibleInterface* header = owner && _column >= 0 ? owner->columnHeader(_column) : nullptr;
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}

QList<QAccessibleInterface*> TableCell::rowHeaderCells() const {
    TableInterface* owner = _view ? tableOf(_view) : nullptr;
    QAccessibleInterface* header = owner && _row >= 0 ? owner->rowHeader(_row) : nullptr;
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}

} // namespace

// Makes a new object on each call and keeps no pointer to it, so it belongs to whoever receives
// it.
QAccessibleInterface* Accessibility::tableInterface(QTableView* view) {
    return new TableInterface(view);
}
