#include "Accessibility.h"
#include "AccessibleChildren.h"
#include "AccessibleTable.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QVariant>
#include <QWindow>

namespace {

constexpr char kProperty[] = "accessibleChoice";
constexpr char kPressableProperty[] = "accessiblePressable";
// On a widget: the popup list shown as its last child. On the list: the widget it belongs to.
constexpr char kSuggestionsProperty[] = "accessibleSuggestions";
constexpr char kOwnerProperty[] = "accessibleOwner";

QWidget* widgetIn(const QObject* object, const char* property) {
    return object ? object->property(property).value<QPointer<QWidget>>().data() : nullptr;
}

class PressInterface : public QAccessibleWidget {
public:
    PressInterface(QWidget* widget, AccessiblePressable* pressable)
        : QAccessibleWidget(widget, QAccessible::Button), _pressable(pressable) {}

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override {
        if (widget()->isEnabled() && action == pressAction())
            _pressable->accessiblePress();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    AccessiblePressable* _pressable;
};

class ChoiceInterface : public QAccessibleWidget {
public:
    explicit ChoiceInterface(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(object()); }

    QString text(QAccessible::Text t) const override {
        const QString own = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && own.isEmpty())
            return QString(button()->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
        return own;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }

    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }

    void doAction(const QString& action) override {
        // Either action is a click: the owner's clicked() handler is what makes the choice.
        if (button()->isEnabled() && (action == pressAction() || action == toggleAction()))
            button()->click();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A combo box named by its label (its accessible name, else its buddy label) with its choice as the
// value. Children as Qt gives them: the list of choices and, when it can be typed in, the field.
class ComboInterface : public QAccessibleWidget {
public:
    explicit ComboInterface(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox* combo() const { return static_cast<QComboBox*>(object()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return combo()->isEditable() && combo()->lineEdit() ? combo()->lineEdit()->text()
                                                                : combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return combo()->isEditable() && combo()->lineEdit() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->isEditable() && combo()->lineEdit())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        if (child->object() == combo()->view())
            return 0;
        if (combo()->isEditable() && child->object() == combo()->lineEdit())
            return 1;
        return -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override {
        if (combo()->isEnabled() && (action == showMenuAction() || action == pressAction()))
            combo()->showPopup();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// One row of a list whose rows a delegate paints: named by the row's accessible text (what the row
// shows), placed where the view draws it, and not showing while its list is hidden (a page not on
// screen) or scrolled away. Its action does what Enter on the row does.
class RowInterface : public AccessibleChildren::Leaf, public QAccessibleActionInterface {
public:
    RowInterface(QListView* view, const QModelIndex& index) : Leaf(view), _view(view), _index(index) {}

    QModelIndex index() const { return _index; }

    bool isValid() const override { return _view && _index.isValid(); }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            const QString own = _index.data(Qt::AccessibleTextRole).toString();
            return own.isEmpty() ? _index.data(Qt::DisplayRole).toString() : own;
        }
        if (t == QAccessible::Description)
            return _index.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }

    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect drawn = _view->visualRect(_index);
        return QRect(_view->viewport()->mapToGlobal(drawn.topLeft()), drawn.size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = _view->selectionModel() && _view->selectionModel()->isSelected(_index);
        s.focused = _view->hasFocus() && _view->currentIndex() == QModelIndex(_index);
        if (!_view->isVisible()) {
            s.invisible = true;
        } else if (!_view->viewport()->rect().intersects(_view->visualRect(_index))) {
            s.offscreen = true;
            s.invisible = true;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override {
        if (!isValid() || action != pressAction() || !_view->isEnabled())
            return;
        _view->setFocus(Qt::OtherFocusReason);
        _view->setCurrentIndex(_index);
        // Through the view's own event path, so its owner's key handling sees it as a user's Enter.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(_view.data(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(_view.data(), &release);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QListView> _view;
    QPersistentModelIndex _index;
};

// A list of painted rows, each row a RowInterface.
class ListInterface : public QAccessibleWidget {
public:
    explicit ListInterface(QListView* view) : QAccessibleWidget(view, QAccessible::List) {}

    // A popup list is not among the application's windows for assistive tools: it hangs below the
    // widget it belongs to, which shows it as a child.
    QAccessibleInterface* parent() const override {
        if (QWidget* owner = widgetIn(view(), kOwnerProperty))
            return QAccessible::queryAccessibleInterface(owner);
        return QAccessibleWidget::parent();
    }

    ~ListInterface() override { AccessibleChildren::forget(_rows); }

    QListView* view() const { return static_cast<QListView*>(object()); }

    int childCount() const override {
        const QAbstractItemModel* model = view()->model();
        return model ? model->rowCount(view()->rootIndex()) : 0;
    }

    QAccessibleInterface* child(int row) const override {
        if (row < 0 || row >= childCount())
            return nullptr;
        const QModelIndex index = view()->model()->index(row, view()->modelColumn(), view()->rootIndex());
        return AccessibleChildren::kept<RowInterface>(
            _rows, row, [&](const RowInterface& kept) { return kept.isValid() && kept.index() == index; },
            [&] { return new RowInterface(view(), index); });
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return AccessibleChildren::indexOf(_rows, child);
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    mutable AccessibleChildren::Kept _rows;
};

// One tab of a tab bar: a page tab, selected while it is the current one, whose action shows its
// page as a click does. Qt's own tab reports no selection, so a screen reader cannot tell which
// page is open.
class TabInterface : public AccessibleChildren::Leaf, public QAccessibleActionInterface {
public:
    TabInterface(QTabBar* bar, int index) : Leaf(bar), _bar(bar), _index(index) {}

    bool isValid() const override { return _bar && _index < _bar->count(); }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            const QString own = _bar->accessibleTabName(_index);
            return own.isEmpty() ? QString(_bar->tabText(_index)).remove(QLatin1Char('&')) : own;
        }
        if (t == QAccessible::Description)
            return _bar->tabToolTip(_index);
        return {};
    }

    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect drawn = _bar->tabRect(_index);
        return QRect(_bar->mapToGlobal(drawn.topLeft()), drawn.size());
    }

    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = _bar->currentIndex() == _index;
        s.focused = s.selected && _bar->hasFocus();
        s.disabled = !_bar->isTabEnabled(_index);
        if (!_bar->isVisible() || !_bar->isTabVisible(_index) ||
            !_bar->rect().intersects(_bar->tabRect(_index)))
            s.invisible = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override {
        if (isValid() && action == pressAction() && _bar->isEnabled() && _bar->isTabEnabled(_index))
            _bar->setCurrentIndex(_index);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> _bar;
    int _index;
};

// A tab bar: its tabs as TabInterface children.
class TabBarInterface : public QAccessibleWidget {
public:
    explicit TabBarInterface(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TabBarInterface() override { AccessibleChildren::forget(_tabs); }

    QTabBar* bar() const { return static_cast<QTabBar*>(object()); }

    int childCount() const override { return bar()->count(); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        return AccessibleChildren::kept<TabInterface>(
            _tabs, index, [](const TabInterface& kept) { return kept.isValid(); },
            [&] { return new TabInterface(bar(), index); });
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return AccessibleChildren::indexOf(_tabs, child);
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const int index = bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y)));
        return index >= 0 ? child(index) : nullptr;
    }

private:
    mutable AccessibleChildren::Kept _tabs;
};

// A widget whose popup list of suggestions is its last child while the list shows, so a screen reader
// walking the window finds the suggestions where they are typed for.
class SuggestionOwnerInterface : public QAccessibleWidget {
public:
    explicit SuggestionOwnerInterface(QWidget* owner) : QAccessibleWidget(owner) {}

    QWidget* list() const {
        QWidget* shown = widgetIn(object(), kSuggestionsProperty);
        return shown && shown->isVisible() ? shown : nullptr;
    }

    int childCount() const override { return QAccessibleWidget::childCount() + (list() ? 1 : 0); }

    QAccessibleInterface* child(int index) const override {
        const int own = QAccessibleWidget::childCount();
        if (index == own && list())
            return QAccessible::queryAccessibleInterface(list());
        return index < own ? QAccessibleWidget::child(index) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child && list() && child->object() == list())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }
};

// The icons Qt puts inside a text field are tool buttons: the clear button is named for what it
// does; an icon that only decorates the field is shown as a picture, not as a button without a name.
QAccessibleInterface* fieldIcon(QToolButton* icon) {
    const QAction* action = icon->defaultAction();
    if (action && action->objectName() == QLatin1String("_q_qlineeditclearaction")) {
        if (icon->accessibleName().isEmpty())
            icon->setAccessibleName(QStringLiteral("Clear"));
        return nullptr; // Qt's own button interface, now with a name
    }
    return new QAccessibleWidget(icon, QAccessible::Graphic);
}

QAccessibleInterface* factory(const QString&, QObject* object) {
    if (auto* combo = qobject_cast<QComboBox*>(object))
        return new ComboInterface(combo);
    if (auto* list = qobject_cast<QListView*>(object))
        return new ListInterface(list);
    if (auto* bar = qobject_cast<QTabBar*>(object))
        return new TabBarInterface(bar);
    if (auto* table = qobject_cast<QTableView*>(object))
        return Accessibility::tableInterface(table);
    // The field of a combo box one can type in carries the combo box's label.
    if (auto* field = qobject_cast<QLineEdit*>(object)) {
        auto* owner = qobject_cast<QComboBox*>(field->parentWidget());
        if (owner && field->accessibleName().isEmpty())
            field->setAccessibleName(owner->accessibleName());
        return nullptr;
    }
    if (object && object->inherits("QLineEditIconButton")) {
        if (auto* icon = qobject_cast<QToolButton*>(object))
            return fieldIcon(icon);
    }
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (button && button->property(kProperty).toBool())
        return new ChoiceInterface(button);
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widgetIn(widget, kSuggestionsProperty))
        return new SuggestionOwnerInterface(widget);
    if (widget && widget->property(kPressableProperty).toBool()) {
        if (auto* pressable = dynamic_cast<AccessiblePressable*>(widget))
            return new PressInterface(widget, pressable);
    }
    return nullptr;
}

} // namespace

void Accessibility::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    (void)installed;
}

namespace {

// Qt keeps the first interface made for an object; one made before the mark (setting the button's
// name makes one) would stand for ever. Drop it so the next query makes the marked one.
void forgetEarlierInterface(QObject* object, QAccessible::Role wanted) {
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
        iface && iface->role() != wanted)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace

void Accessibility::markChoice(QAbstractButton* button) {
    install();
    button->setProperty(kProperty, true);
    forgetEarlierInterface(button, QAccessible::RadioButton);
}

void Accessibility::showSuggestionsWithin(QWidget* owner, QListView* suggestions) {
    install();
    owner->setProperty(kSuggestionsProperty, QVariant::fromValue(QPointer<QWidget>(suggestions)));
    suggestions->setProperty(kOwnerProperty, QVariant::fromValue(QPointer<QWidget>(owner)));
    // Interfaces made before (naming the list makes one) are Qt's: they go, the next query makes ours.
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(owner);
        iface && !dynamic_cast<SuggestionOwnerInterface*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(suggestions);
        iface && !dynamic_cast<ListInterface*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void Accessibility::markPressable(QWidget* widget) {
    install();
    widget->setProperty(kPressableProperty, true);
    forgetEarlierInterface(widget, QAccessible::Button);
}
