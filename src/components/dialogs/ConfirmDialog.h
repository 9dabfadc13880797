#pragma once

#include <QString>
#include <functional>

class QWidget;

// A modal yes/no question whose safe answer is the default: the cancel button has the focus, so
// Enter or Esc never confirms by accident. Test seam: an answer given beforehand is used once in
// place of showing the question.
class ConfirmDialog {
public:
    struct Question {
        QString title;
        QString text;
        QString cancelText;
        QString confirmText;
    };

    // True only when the confirm button was pressed.
    static bool ask(QWidget* parent, const Question& question);

    using Answer = std::function<bool(const Question& question)>;
    static void setNextAnswer(Answer answer);
    // True while an answer given beforehand has not been used.
    static bool hasPendingAnswer();
};
