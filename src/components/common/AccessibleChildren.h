#pragma once

#include <QAccessible>
#include <QHash>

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

} // namespace AccessibleChildren
