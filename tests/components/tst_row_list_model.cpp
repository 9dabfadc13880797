// A list model taking a fresh list tells its views which rows changed, and resets only when the
// list is a different one (reordered, or a change of many rows).
#include "components/common/RowListModel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The text is the only content compared when a fresh list arrives. The comparison functions passed
// to replaceRows never look at the id, so telling which row is which is left to the model.
struct Row {
    QString id;
    QString text;
};

class Rows : public RowListModel<Row> {
public:
    // Each item is written "id=text", so "b=2" becomes id b with text 2. An item without "=" gets
    // an empty text, because value(1) returns a default where at(1) would assert. Anything after a
    // second "=" is dropped.
    void set(const QStringList& spec) {
        QList<Row> fresh;
        for (const QString& item : spec) {
            const QStringList parts = item.split(QLatin1Char('='));
            fresh.append(Row{parts.at(0), parts.value(1)});
        }
        replaceRows(std::move(fresh), [](const Row& a, const Row& b) { return a.text == b.text; });
    }
    // Writes the rows back in the form that set() reads, so a test can compare them directly with
    // the list it passed in. This holds for items with exactly one "=".
    QStringList held() const {
        QStringList out;
        for (const Row& row : _rows)
            out << row.id + QLatin1Char('=') + row.text;
        return out;
    }
    QVariant data(const QModelIndex& index, int) const override { return _rows.at(index.row()).text; }
};

// The same rows as a table of three columns.
class TableRows : public RowListModel<Row, QAbstractTableModel> {
public:
    void set(const QList<Row>& fresh) {
        replaceRows(fresh, [](const Row& a, const Row& b) { return a.text == b.text; });
    }
    // With three columns the last column is 2, which is what the changed range must reach. Every
    // column shows the same text, since data() ignores the column.
    int columnCount(const QModelIndex& = {}) const override { return 3; }
    QVariant data(const QModelIndex& index, int) const override { return _rows.at(index.row()).text; }
};

// Ids are padded to three digits, so numbered(3) gives r000, r001 and r002, exactly the first
// three rows of numbered(500).
QStringList numbered(int count) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("r%1=x").arg(i, 3, 10, QLatin1Char('0'));
    return out;
}

} // namespace

class TestRowListModel : public QObject {
    Q_OBJECT

private slots:
    // From a..e (all "=1"), the next list; what the views were told: "changed a-b", "inserted 2",
    // "removed 3", "reset".
    void patches_data() {
        QTest::addColumn<QStringList>("next");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("nothing changed") << QStringList{"a=1", "b=1", "c=1", "d=1", "e=1"} << QStringList{};
        QTest::newRow("two rows apart changed")
            << QStringList{"a=1", "b=2", "c=1", "d=2", "e=1"} << QStringList{"changed 1-1", "changed 3-3"};
        QTest::newRow("two neighbours changed")
            << QStringList{"a=1", "b=2", "c=2", "d=1", "e=1"} << QStringList{"changed 1-2"};
        QTest::newRow("one inserted")
            << QStringList{"a=1", "b=1", "x=9", "c=1", "d=1", "e=1"} << QStringList{"inserted 2"};
        // The order of the two messages matters. Once d has left row 3, e moves up from row 4 to
        // row 3, so its change is told as 3-3 and not 4-4.
        QTest::newRow("one removed, one changed")
            << QStringList{"a=1", "b=1", "c=1", "e=5"} << QStringList{"removed 3", "changed 3-3"};
        QTest::newRow("two swapped is a new order")
            << QStringList{"a=1", "c=1", "b=1", "d=1", "e=1"} << QStringList{"reset"};
        // Rows go from the last to the first, so each number is still a valid row at the moment
        // the views hear it. No row that is still waiting to go has been shifted.
        QTest::newRow("emptied") << QStringList{}
                                 << QStringList{"removed 4", "removed 3", "removed 2", "removed 1",
                                                "removed 0"};
    }
    void patches() {
        QFETCH(QStringList, next);
        Rows model;
        // The first fill comes before the handlers are connected, so its own signals do not end up
        // in the record.
        model.set({"a=1", "b=1", "c=1", "d=1", "e=1"});
        QStringList told;
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex& from, const QModelIndex& to) {
                    told << QStringLiteral("changed %1-%2").arg(from.row()).arg(to.row());
                });
        // The handlers take only the parent and the first row and leave out the last one. A block
        // of several rows told in one signal would therefore give a single entry, so "emptied"
        // also proves that the rows go one by one.
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex&, int first) { told << QStringLiteral("inserted %1").arg(first); });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex&, int first) { told << QStringLiteral("removed %1").arg(first); });
        connect(&model, &QAbstractItemModel::modelReset, this, [&] { told << QStringLiteral("reset"); });
        model.set(next);
        QTEST(told, "told");
        // The messages alone could be right while the rows are wrong, so the contents and the
        // count are checked after every kind of change, the reset included.
        QCOMPARE(model.held(), next);
        QCOMPARE(model.rowCount(), next.size());
    }

    // A table's changed row is changed in every column, so no cell keeps an old text.
    void tableRowChangesAcrossItsColumns() {
        TableRows model;
        model.set({{"a", "1"}, {"b", "1"}});
        // The spy starts after the first fill, so the count of 1 belongs to the second list alone.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.set({{"a", "1"}, {"b", "2"}});
        QCOMPARE(changed.count(), 1);
        const auto from = changed.first().at(0).value<QModelIndex>();
        const auto to = changed.first().at(1).value<QModelIndex>();
        // QPoint holds column as x and row as y, so one comparison checks both. The range runs
        // from column 0 to column 2 of row 1, the row of b.
        QCOMPARE(QPoint(from.column(), from.row()), QPoint(0, 1));
        QCOMPARE(QPoint(to.column(), to.row()), QPoint(2, 1));
        QCOMPARE(model.data(model.index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("2"));
    }

    // A new search is a new list: more than a handful of rows gone resets at once.
    void manyRowsGoneResets() {
        Rows model;
        model.set(numbered(500));
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // The three rows kept are unchanged and in the same order, so only the 497 missing rows
        // can be the reason for the reset.
        model.set(numbered(3));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(model.rowCount(), 3);
    }
};

// No application object is needed: the models are plain objects in one thread, and their signals
// reach the handlers by direct calls.
QTEST_APPLESS_MAIN(TestRowListModel)
#include "tst_row_list_model.moc"
