#include "ui/forms.h"

#include "ui/aboutform.h"
#include "ui/addremoveform.h"
#include "ui/bearingsform.h"
#include "ui/mainform.h"
#include "ui/optionsform.h"
#include "ui/runtime.h"

#include <QApplication>

namespace ui {

TMainForm* MainForm = nullptr;
TOptionsForm* OptionsForm = nullptr;
TAboutForm* AboutForm = nullptr;
TAddRemoveForm* AddRemoveForm = nullptr;

void CreateForms()
{
    MainForm = new TMainForm;
    AttachBearingsWindow(MainForm);
    OptionsForm = new TOptionsForm(MainForm);
    AboutForm = new TAboutForm(MainForm);
    AddRemoveForm = new TAddRemoveForm(MainForm);
    // When a box closes over another dialog, that dialog becomes active
    // again, not the main window.
    SetModalClosedHook([] {
        if (MainForm && !QApplication::activeModalWidget())
            Guarded([] { MainForm->FormActivate(); });
    });
}

void DestroyForms()
{
    SetModalClosedHook({});
    delete MainForm;  // owns the dialogs
    MainForm = nullptr;
    OptionsForm = nullptr;
    AboutForm = nullptr;
    AddRemoveForm = nullptr;
}

}  // namespace ui
