#pragma once

#include <QObject>

// Enter on a focused button presses it, in screens and dialogs alike. Left to Qt, Enter on a focused
// button of a screen does nothing and in a dialog often presses the dialog's default button instead
// ("Print Bill" focused, "Direct Done" pressed). A button that is one option of a choice (property
// `choiceOption` true, such as the payment-mode tiles) leaves Enter to its dialog, as a radio button does.
class EnterActivation : public QObject {
    Q_OBJECT

public:
    // Watches the whole application; calling it again does nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
