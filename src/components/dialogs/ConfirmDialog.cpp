/*
 * Asks a yes/no question in a warning box, or takes the reply from a function stored beforehand.
 * That function sits in one slot shared by the whole program: setNextAnswer() fills it, replacing
 * an unused one, and ask() empties it.
 */
#include "ConfirmDialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

ConfirmDialog::Answer& nextAnswer() {
    static ConfirmDialog::Answer answer;
    return answer;
}

} // namespace

void ConfirmDialog::setNextAnswer(Answer answer) {
    nextAnswer() = std::move(answer);
}

bool ConfirmDialog::hasPendingAnswer() {
    return static_cast<bool>(nextAnswer());
}

bool ConfirmDialog::ask(QWidget* parent, const Question& question) {
    // The slot is emptied before the answer runs, so an answer may itself call setNextAnswer() for
    // a following question.
    if (Answer answer = std::exchange(nextAnswer(), {}))
        return answer(question);

    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("confirmDialog"));
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(question.title);
    box.setText(question.title);
    box.setInformativeText(question.text);
    QPushButton* confirm = box.addButton(question.confirmText, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(question.cancelText, QMessageBox::RejectRole);
    confirm->setObjectName(QStringLiteral("confirmDialogConfirm"));
    cancel->setObjectName(QStringLiteral("confirmDialogCancel"));
    confirm->setAccessibleName(question.confirmText);
    cancel->setAccessibleName(question.cancelText);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    cancel->setFocus();
    box.exec();
    // Compares the button itself, so closing the box by Esc counts as no.
    return box.clickedButton() == confirm;
}
