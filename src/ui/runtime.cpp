/*
 * Runs modal dialogs, message boxes and the program's ending, with hooks for what follows them.
 * The dialogs and boxes shown here call ModalClosed() once their event loop has returned, before
 * the caller continues. ReportError() goes through plat::Messages(), so the sink in use decides
 * how an error appears.
 */
#include "ui/runtime.h"

#include "platform/errors.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

std::function<void()> g_modalClosed;
std::function<void(int)> g_endProgram;
bool g_ended = false;

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
    ModalClosed();
}

}  // namespace

void SetModalClosedHook(std::function<void()> hook)
{
    g_modalClosed = std::move(hook);
}

void ModalClosed()
{
    if (g_modalClosed)
        g_modalClosed();
}

QString AskSaveFile(QWidget* parent, const QString& objectName, const QString& title, const QString& filter,
                    const QString& suffix)
{
    QFileDialog dialog(parent, title);
    dialog.setObjectName(objectName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({filter});
    dialog.setDefaultSuffix(suffix);
    // Accepting without a file counts as cancelling, which keeps front() below from being called
    // on an empty list.
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

int RunModal(QDialog& dialog)
{
    const int result = dialog.exec();
    ModalClosed();
    return result;
}

void ReportError(const std::exception& error)
{
    // A plat::Error brings its text as it is; other exceptions have only bytes, read in the local
    // 8-bit encoding.
    const auto* own = dynamic_cast<const plat::Error*>(&error);
    plat::Messages().ShowError(own ? own->text() : QString::fromLocal8Bit(error.what()));
}

void EndProgram(int code)
{
    // Set before the hook is called, because a hook may return and the code after it then asks
    // ProgramEnded().
    g_ended = true;
    if (g_endProgram) {
        g_endProgram(code);
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

void SetEndProgramHook(std::function<void(int)> hook)
{
    g_endProgram = std::move(hook);
    // Installing or removing a hook also clears the mark of an earlier ending.
    g_ended = false;
}

bool ProgramEnded()
{
    return g_ended;
}

void BoxMessages::ShowError(const QString& text)
{
    ShowBox(parent_, QMessageBox::Critical, QStringLiteral("Error"), text);
}

void BoxMessages::ShowInfo(const QString& text)
{
    ShowBox(parent_, QMessageBox::Information, QStringLiteral("Information"), text);
}

}  // namespace ui
