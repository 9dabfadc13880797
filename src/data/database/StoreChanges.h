#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

// What one commit changed: for each table, the ids of its rows that were inserted, updated or
// deleted. A row changed several times in one commit appears once, with its last kind (a replaced
// row counts as updated).
class StoreChanges {
public:
    enum class Kind { Inserted, Updated, Deleted };

    void note(const QString& table, const QString& id, Kind kind);
    void merge(const StoreChanges& later);
    bool isEmpty() const { return _tables.isEmpty(); }
    bool touches(const QString& table) const { return _tables.contains(table); }
    // The tables the commit changed, in no particular order.
    QStringList tables() const { return _tables.keys(); }
    // Every changed id of the table, in no particular order.
    QStringList ids(const QString& table) const;
    QStringList ids(const QString& table, Kind kind) const;
    QHash<QString, Kind> rows(const QString& table) const { return _tables.value(table); }
    qsizetype size() const;

private:
    QHash<QString, QHash<QString, Kind>> _tables;
};

// Carries the store's change notices to the state objects, on the thread that runs the store.
class StoreNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // Emitted once after each commit that changed rows; never for a rolled-back transaction.
    void committed(const StoreChanges& changes);
};
