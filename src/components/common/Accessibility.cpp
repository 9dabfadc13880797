#include "Accessibility.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QVariant>

namespace {

constexpr char kProperty[] = "accessibleChoice";
constexpr char kPressableProperty[] = "accessiblePressable";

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

void Accessibility::markChoice(QAbstractButton* button) {
    install();
    button->setProperty(kProperty, true);
}

void Accessibility::markPressable(QWidget* widget) {
    install();
    widget->setProperty(kPressableProperty, true);
}
