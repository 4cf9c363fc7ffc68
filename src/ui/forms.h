// The program's windows. The main window is created at start-up and kept
// until the program ends; it makes each of its three dialogs at the first
// opening and reuses it for every later one (TMainForm::OptionsForm() ...).
#pragma once

namespace ui {

class TMainForm;

extern TMainForm* MainForm;

// Creates MainForm and wires its activation to the end of every modal box.
void CreateForms();
// Deletes it again, with its dialogs (tests).
void DestroyForms();

}  // namespace ui
