#include "EnterActivation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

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
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible() ||
        button->property("choiceOption").toBool())
        return false;
    // A held key presses once: a repeated Enter must not record a second sale.
    if (!key->isAutoRepeat())
        button->click();
    return true;
}
