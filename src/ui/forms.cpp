#include "ui/forms.h"

#include "ui/mainform.h"
#include "ui/runtime.h"

#include <QApplication>

namespace ui {

TMainForm* MainForm = nullptr;

void CreateForms()
{
    MainForm = new TMainForm;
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
}

}  // namespace ui
