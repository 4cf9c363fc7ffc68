#include "ui/forms.h"

#include "ui/aboutform.h"
#include "ui/addremoveform.h"
#include "ui/mainform.h"
#include "ui/optionsform.h"
#include "ui/runtime.h"

namespace ui {

TMainForm* MainForm = nullptr;
TOptionsForm* OptionsForm = nullptr;
TAboutForm* AboutForm = nullptr;
TAddRemoveForm* AddRemoveForm = nullptr;

void CreateForms()
{
    MainForm = new TMainForm;
    OptionsForm = new TOptionsForm(MainForm);
    AboutForm = new TAboutForm(MainForm);
    AddRemoveForm = new TAddRemoveForm(MainForm);
    SetModalClosedHook([] {
        if (MainForm)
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
