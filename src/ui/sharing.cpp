/*
 * Adds the menu item and links the main window's result and variation to a share window made on
 * demand. The two update callbacks and the click share one ShareWindow, which their lambdas keep
 * alive. Updates that come before the window exists are dropped, and Open makes up for them by
 * passing the current values to a new window.
 */
#include "ui/sharing.h"

#include "platform/errors.h"
#include "ui/bearingsform.h"
#include "ui/mainform.h"
#include "ui/runtime.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace ui {

namespace {

// The share window of one main window, made at the first use of the menu
// item; until then nothing of the module is loaded.
struct ShareWindow {
    ShareInterface* module = nullptr;
    // Becomes null when the window is destroyed, so the callbacks stop using it and the next Open
    // makes another.
    QPointer<QWidget> dialog;

    void Open(TMainForm* form)
    {
        // An existing window is only shown again and brought forward, with its server untouched.
        if (!dialog) {
            QString error;
            module = plat::Module<ShareInterface>(kShareModuleFileName, &error);
            if (!module)
                throw plat::Error(QStringLiteral("Cannot share: %1.").arg(error));
            dialog = module->MakeShareDialog(form);
            module->Publish(dialog, form->Shown());
            const TBearingsForm* bearings = BearingsWindow(form);
            module->SetVariation(dialog, bearings ? bearings->Variation() : std::nullopt);
        }
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    }
};

}  // namespace

void AddShareAction(QMenu* menu, TMainForm* form)
{
    QAction* action = menu->addAction(QStringLiteral("Share with &mark boats..."));
    action->setObjectName(QStringLiteral("ShareWithMarkBoats"));
    auto window = std::make_shared<ShareWindow>();
    // With action as the context object, the connection ends when the action is destroyed.
    QObject::connect(form, &TMainForm::ShownResultChanged, action, [window](const calc::ShownResult& shown) {
        if (window->dialog)
            window->module->Publish(window->dialog, shown);
    });
    FollowVariation(form, action, [window](std::optional<double> eastDeg) {
        if (window->dialog)
            window->module->SetVariation(window->dialog, eastDeg);
    });
    QObject::connect(action, &QAction::triggered, form, [form, window] { Guarded([&] { window->Open(form); }); });
}

}  // namespace ui
