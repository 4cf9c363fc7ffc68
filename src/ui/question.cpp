/*
 * Gets a yes or no from the installed hook or, without one, from a message box. Both ways run
 * ModalClosed() before the answer is returned.
 */
#include "ui/question.h"

#include "ui/runtime.h"

#include <QMessageBox>

namespace ui {

namespace {

std::function<bool(const QString&)> g_answer;

}  // namespace

void SetQuestionHook(std::function<bool(const QString&)> hook)
{
    g_answer = std::move(hook);
}

bool AskYesNo(QWidget* parent, const QString& title, const QString& text)
{
    bool yes = false;
    if (g_answer) {
        yes = g_answer(text);
    } else {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        // Pressing Enter without reading therefore answers No.
        box.setDefaultButton(QMessageBox::No);
        yes = box.exec() == QMessageBox::Yes;
    }
    ModalClosed();
    return yes;
}

}  // namespace ui
