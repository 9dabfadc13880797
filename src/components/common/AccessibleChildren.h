#pragma once

#include <QAccessible>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>

// The child interfaces a view's accessible interface keeps (rows, cells, tabs), by their place.
// Qt owns each once registered; the view's interface deletes them when it goes.
namespace AccessibleChildren {

using Kept = QHash<int, QAccessible::Id>;

// The interface kept for the `key`-th child, made anew when the kept one no longer stands for what
// is there (`current` says whether it does).
template <class Child, class Current, class Make>
QAccessibleInterface* kept(Kept& children, int key, Current current, Make make) {
    const auto known = children.find(key);
    if (known != children.end()) {
        auto* cached = static_cast<Child*>(QAccessible::accessibleInterface(known.value()));
        if (cached && current(*cached))
            return cached;
        QAccessible::deleteAccessibleInterface(known.value());
        children.erase(known);
    }
    Child* fresh = make();
    children.insert(key, QAccessible::registerAccessibleInterface(fresh));
    return fresh;
}

inline int indexOf(const Kept& children, const QAccessibleInterface* child) {
    for (auto it = children.cbegin(); it != children.cend(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key();
    }
    return -1;
}

inline void forget(Kept& children) {
    for (const QAccessible::Id id : std::as_const(children))
        QAccessible::deleteAccessibleInterface(id);
    children.clear();
}

// A child that is only a place in its owner (a row, a cell, a tab): no object and no children of its
// own, in its owner's window, its owner's interface its parent.
class Leaf : public QAccessibleInterface {
public:
    explicit Leaf(QWidget* owner) : _owner(owner) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return _owner ? _owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(_owner.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

private:
    QPointer<QWidget> _owner;
};

} // namespace AccessibleChildren
