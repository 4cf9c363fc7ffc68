// The window-side run time: the general error report, modal showing with
// the main window's activation afterwards, message boxes and the end of the
// program.
#pragma once

#include "platform/messages.h"

#include <QString>
#include <exception>
#include <functional>

class QDialog;
class QWidget;

namespace ui {

// Called after every modal dialog or message box of the program has closed:
// the main window's activation steps run there, before the code that opened
// the box goes on.
void SetModalClosedHook(std::function<void()> hook);
void ModalClosed();

// Shows a modal dialog, then runs the activation steps; returns its result.
int RunModal(QDialog& dialog);

// Asks for a file to save into with a modal file dialog named `objectName`
// (tests find it by that name), of one type `filter` with the default suffix
// `suffix`. Empty when cancelled.
QString AskSaveFile(QWidget* parent, const QString& objectName, const QString& title, const QString& filter,
                    const QString& suffix);

// The general error report: one modal error box with the error's text.
void ReportError(const std::exception& error);

// Runs one command; an error it does not catch ends the command and is
// reported, and the program goes on. No exception leaves this call.
template <class F>
void Guarded(F&& command)
{
    try {
        command();
    } catch (const std::exception& error) {
        ReportError(error);
    } catch (...) {
        ReportError(std::runtime_error("Unknown error"));
    }
}

// Ends the program at once with an exit code. Tests replace the ending;
// ProgramEnded() then tells the code that called it to stop.
void EndProgram(int code);
void SetEndProgramHook(std::function<void(int)> hook);
bool ProgramEnded();

// Message boxes with one "OK" button, owned by `parent`; each box closing
// runs ModalClosed().
class BoxMessages : public plat::MessageSink {
public:
    explicit BoxMessages(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    void ShowError(const QString& text) override;
    void ShowInfo(const QString& text) override;

private:
    QWidget* parent_;
};

}  // namespace ui
