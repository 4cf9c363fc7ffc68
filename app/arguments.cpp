/*
 * Handles the command line in two passes. Before there is an application object, the raw arguments
 * are parsed for the two text options, and an answer goes through one writer that turns the
 * outcome of the output into an exit status. An empty result lets start-up go on, and the second
 * pass then picks a set-up file from the application's arguments. The application name and version
 * must be set before the first pass, which builds the version text from them.
 */
#include "arguments.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace app {

namespace {

const char kUsage[] =
    "usage: gps-kelvane [FILE.kvset]\n"
    "       gps-kelvane --help | --version\n";

const char kDescription[] =
    "Works out the latitude and longitude of every buoy of a sailing race\n"
    "course, in a window. The course library and the help are in the program\n"
    "directory (see gps-kelvane(1)).";

int Print(const QString& text)
{
    // Cleared so that the message below names an error of this output; EIO stands in when a
    // failure leaves no number.
    errno = 0;
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    // A full disk may show only when the buffer is flushed, while ferror still remembers a failed
    // fwrite.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fprintf(stderr, "gps-kelvane: cannot write to standard output: %s\n", std::strerror(errno != 0 ? errno : EIO));
    return 1;
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv)
{
    if (argc < 2)
        return std::nullopt;
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    // Options as kelvane-calc takes them. Qt's own single-dash options
    // ("-reverse", "-style fusion") must not read as letters of "-v" or "-h".
    const QCommandLineOption help{QStringList{"h", "help"}, "show this help"};
    const QCommandLineOption version{QStringList{"version"}, "show the program version"};
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    parser.addOption(help);
    parser.addOption(version);
    // Unknown arguments are no error: they stay Qt's, as before.
    parser.parse(args);
    // Help wins when both options are given.
    if (parser.isSet(help)) {
        const QString text = parser.helpText();
        // Drops Qt's own usage line, up to the first newline, in favour of kUsage. Without a
        // newline indexOf gives -1, so mid(0) keeps the whole text.
        return Print(QString::fromLatin1(kUsage) + QLatin1Char('\n') + text.mid(text.indexOf(QLatin1Char('\n')) + 1));
    }
    if (parser.isSet(version))
        return Print(QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion() +
                     QLatin1Char('\n'));
    return std::nullopt;
}

QString SetupFileArgument(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The first match wins, and the ending is matched with its case: "a.KVSET" is passed over.
        if (!argument.startsWith(QLatin1Char('-')) && argument.endsWith(QStringLiteral(".kvset")))
            return QFileInfo(argument).absoluteFilePath();
    }
    return {};
}

}  // namespace app
