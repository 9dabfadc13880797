#include "EnterActivation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

void EnterActivation::install() {
    static QPointer<EnterActivation> installed;
    if (installed || !qApp)
        return;
    installed = new EnterActivation(qApp);
    qApp->installEventFilter(installed);
}

bool EnterActivation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // Push and tool buttons only: Enter on a check box or radio button still goes to the dialog.
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !(qobject_cast<QPushButton*>(watched) || qobject_cast<QToolButton*>(watched)) ||
        !button->hasFocus() || !button->isEnabled() || !button->isVisible() ||
        button->property("choiceOption").toBool())
        return false;
    // A held key presses once: a repeated Enter must not record a second sale.
    if (!key->isAutoRepeat())
        button->click();
    return true;
}
