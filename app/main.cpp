// GPS Kelvane: start-up. The working directory is the program directory (an
// installed program started elsewhere first changes to the user's own, see
// install/programdir.h); the options start at their defaults at every start
// and nothing is saved.
#include "core/state.h"
#include "install/programdir.h"
#include "platform/convert.h"
#include "platform/messages.h"
#include "platform/version.h"
#include "ui/earlyfonts.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/runtime.h"
#include "ui/widgets.h"

#include <QApplication>

namespace {

// Last line of defence: an error escaping an event handler is reported like
// any other, and the event loop goes on.
class KelvaneApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            ui::ReportError(error);
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // The menu stays in the window, also on desktops with a global menu bar.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    ui::EarlyFonts fonts;
    KelvaneApplication app(argc, argv);
    ui::UseProgramStyle();
    ui::UseProgramIcon();
    plat::UseSystemDecimalSeparator();
    ui::BoxMessages boxes;
    plat::SetMessages(&boxes);
    // A failure is shown; the program then goes on in whatever directory it
    // is in, and the missing "Setup.dat" message ends it.
    ui::Guarded([] { install::EnterProgramDir(QString::fromLatin1(plat::kProgramVersion)); });
    core::InitProgramState();
    QApplication::setApplicationName(QStringLiteral("GPS Kelvane"));
    // The settings (only the GPS source) live in the user's configuration folder.
    QApplication::setOrganizationName(QStringLiteral("Kelvane"));
    // Ties the windows to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(KELVANE_APP_ID));

    fonts.Wait();
    ui::CreateForms();
    boxes.SetParent(ui::MainForm);
    ui::MainForm->show();
    const int code = app.exec();
    plat::SetMessages(nullptr);
    ui::DestroyForms();
    return code;
}
