// The four windows of the program, created at start-up in this order and
// kept until the program ends; the three dialogs are reused at every opening.
#pragma once

namespace ui {

class TMainForm;
class TOptionsForm;
class TAboutForm;
class TAddRemoveForm;

extern TMainForm* MainForm;
extern TOptionsForm* OptionsForm;
extern TAboutForm* AboutForm;
extern TAddRemoveForm* AddRemoveForm;

// Creates MainForm, OptionsForm, AboutForm and AddRemoveForm, in this order,
// and wires the main window's activation to the end of every modal box.
void CreateForms();
// Deletes them again (tests).
void DestroyForms();

}  // namespace ui
