// GPS Kelvane: start-up. The working directory is the program directory (an
// installed program started elsewhere first changes to the user's own, see
// install/programdir.h); the options start at their defaults at every start.
// The only setting kept is the GPS source, in gps-kelvane/gps-kelvane.conf of
// the user's configuration folder.
#include "arguments.h"
#include "course/setupfile.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/version.h"
#include "programdir/programdir.h"
#include "state/programstate.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/runtime.h"
#include "ui/setupfiles.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QFileInfo>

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
    // One name for the data folder, the settings file and the window class.
    QCoreApplication::setOrganizationName(programdir::kProgramName);
    QCoreApplication::setApplicationName(programdir::kProgramName);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(plat::kProgramVersion));
    if (const std::optional<int> answered = app::AnswerCommandLine(argc, argv))
        return *answered;
    // The menu stays in the window, also on desktops with a global menu bar.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    KelvaneApplication app(argc, argv);
    ui::UseProgramStyle();
    ui::UseProgramIcon();
    plat::UseSystemDecimalSeparator();
    // Named from the working directory of the start, before it changes.
    const QString setupFile = app::SetupFileArgument(QCoreApplication::arguments());
    ui::BoxMessages boxes;
    plat::SetMessages(&boxes);
    // A failure is shown; without a "Setup.dat" to go on with, the program
    // then ends with a failure status.
    try {
        programdir::EnterProgramDir(QString::fromLatin1(plat::kProgramVersion));
    } catch (const plat::Error& error) {
        if (QFileInfo(course::kSetupFileName).isFile()) {
            boxes.ShowError(error.text());
        } else {
            boxes.ShowError(error.text() + QStringLiteral("\n\nGPS Kelvane cannot work without its list of "
                                                          "installed courses and will close."));
            plat::SetMessages(nullptr);
            return 1;
        }
    }
    programdir::CarryOverOldSettings();
    state::InitProgramState();
    // Ties the windows to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(KELVANE_APP_ID));

    ui::CreateForms();
    boxes.SetParent(ui::MainForm);
    ui::MainForm->show();
    if (!setupFile.isEmpty())
        ui::SetupFiles::Of(ui::MainForm)->OpenAtStart(setupFile);
    const int code = app.exec();
    plat::SetMessages(nullptr);
    ui::DestroyForms();
    return code;
}
