// kelvane-calc: the calculator with Qt Core alone, which starts fast. For
// --output pdf and for every command line that asks for the GPS it runs
// kelvane-calc-full in its place (calcoptions.h).
#include "calcoptions.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// Runs kelvane-calc-full with the same arguments in this process's place:
// from this program's own folder (the build tree), else from the package's
// libexec folder, never from anywhere else (the working directory). Returns
// only when it cannot be started; `what` names it in the message.
int RunFullTool(char** argv, const QString& what)
{
    using calctool::Fail;
    const QByteArray dir = calctool::OwnFolder();
    if (dir.isEmpty())
        return Fail(
            QStringLiteral("kelvane-calc: cannot start the %1: the folder of this program is unknown").arg(what));
    QByteArray path = dir + "/kelvane-calc-full";
    if (::access(path.constData(), X_OK) != 0)
        path = dir + "/" KELVANE_CALC_FULL_FROM_BIN "/kelvane-calc-full";
    std::fflush(stdout);
    ::execv(path.constData(), argv);
    return Fail(QStringLiteral("kelvane-calc: cannot start the %1 %2: %3")
                    .arg(what, QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno))));
}

}  // namespace

int main(int argc, char** argv)
{
    return calctool::FinishOutput(calctool::RunTool(argc, argv, nullptr, RunFullTool));
}
