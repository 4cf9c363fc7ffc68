// A yes/no question in a modal box, for the few commands that ask before
// they act (use a stored course, delete old records). Tests answer through
// a hook instead of a box.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ui {

// Asks `text` under `title`; true for Yes. The box closing runs ModalClosed()
// as every modal box of the program does.
bool AskYesNo(QWidget* parent, const QString& title, const QString& text);

// Answers every question without a box while set (tests); empty: boxes again.
void SetQuestionHook(std::function<bool(const QString& text)> hook);

}  // namespace ui
