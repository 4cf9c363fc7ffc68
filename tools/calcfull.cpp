// The GPS reader and the printed sheets of kelvane-calc-full.
#include "calcfull.h"

#include "export/sheet.h"
#include "gps/client.h"
#include "gps/fix.h"
#include "gps/fixfilter.h"
#include "gps/source.h"
#include "platform/convert.h"
#include "programdir/programdir.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSettings>
#include <QTimer>

namespace calctool {

namespace {

// The device access token stored with the program's GPS source when that
// source is the same Signal K server: a token on the command line would show
// in every process list.
QString StoredSignalKToken(const gps::SourceChoice& source)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, programdir::kProgramName,
                       programdir::kProgramName);
    const gps::SourceChoice stored = gps::LoadSource(settings);
    const bool same = stored.kind == gps::SourceKind::SignalK && stored.port == source.port &&
                      stored.host.compare(source.host, Qt::CaseInsensitive) == 0;
    return same ? stored.token : QString();
}

}  // namespace

std::optional<QString> CalcFull::ReadGpsInputs(const QCommandLineParser& parser, const OptionSet& o)
{
    int baud = gps::kDefaultBaud;
    if (parser.isSet(o.baud)) {
        bool ok = false;
        baud = parser.value(o.baud).toInt(&ok);
        if (!ok || baud <= 0)
            return QStringLiteral("--baud takes a whole number above 0, not ") + parser.value(o.baud);
    }
    if (parser.isSet(o.gps)) {
        const std::optional<gps::SourceChoice> source = gps::ParseSourceArgument(parser.value(o.gps), baud);
        if (!source)
            return QStringLiteral(
                       "--gps takes HOST:PORT, tcp://HOST:PORT, signalk://HOST:PORT or a device path, not ") +
                   parser.value(o.gps);
        gpsSource_ = *source;
        if (gpsSource_.kind == gps::SourceKind::SignalK)
            gpsSource_.token = StoredSignalKToken(gpsSource_);
    }
    if (parser.isSet(o.baud) && gpsSource_.kind != gps::SourceKind::NmeaSerial)
        return QStringLiteral("--baud needs --gps with a device path");
    if (parser.isSet(o.gpsTimeout)) {
        QString text = parser.value(o.gpsTimeout);
        text.replace(plat::DecimalSeparator(), QLatin1Char('.'));
        bool ok = false;
        const double seconds = text.toDouble(&ok);
        if (!ok || !(seconds >= 0) || seconds > 86400)
            return QStringLiteral("--gps-timeout takes a number of seconds, not ") + parser.value(o.gpsTimeout);
        gpsTimeoutMs_ = static_cast<int>(seconds * 1000 + 0.5);
    }
    return std::nullopt;
}

namespace {

// Fixes in a row that must agree before the tool takes one: a single fix
// may be a receiver's guess or a corrupt sentence with a good checksum, and
// the tool calculates a whole course from it with no one to look at it.
constexpr int kAgreeingFixes = 3;

}  // namespace

// The last of kAgreeingFixes fixes in a row of the source that agree with
// each other (as the client's jump filter judges them), within the timeout,
// as the texts of `format`; nothing, with the reason in `why`, when there
// are none in time or the source cannot be reached.
std::optional<gps::PositionTexts> CalcFull::ReadGpsFix(int format, QString& why)
{
    static int argc = 1;
    static char name[] = "kelvane-calc";
    static char* argv[] = {name, nullptr};
    std::optional<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);

    std::optional<gps::Fix> fix;
    {
        // The links' plugin is linked in (kelvane_gps): no module is loaded.
        gps::Client client;
        QEventLoop loop;
        std::optional<gps::Fix> last;
        int agreeing = 0;
        QObject::connect(&client, &gps::Client::FixUpdated, &loop, [&](const gps::Fix& f) {
            agreeing = last && gps::FixFilter::Agrees(*last, f) ? agreeing + 1 : 1;
            last = f;
            if (agreeing >= kAgreeingFixes) {
                fix = f;
                loop.quit();
            }
        });
        QObject::connect(&client, &gps::Client::StateChanged, &loop, [&] {
            if (client.State() == gps::LinkState::NotAnswering)
                loop.quit();
        });
        QTimer::singleShot(gpsTimeoutMs_, &loop, &QEventLoop::quit);
        client.SetSource(gpsSource_);
        loop.exec();
        if (!fix) {
            if (last && client.State() == gps::LinkState::Connected)
                why = QStringLiteral("No GPS fix: ") + gpsSource_.Describe() +
                      QStringLiteral(", no %1 fixes in a row that agree").arg(kAgreeingFixes);
            else
                client.UsableFix(&why);
            if (client.State() == gps::LinkState::Connected)
                why += QStringLiteral(" (waited %1 s)").arg(gpsTimeoutMs_ / 1000.0);
        }
    }
    if (!fix)
        return std::nullopt;
    return gps::FormatFix(*fix, format);
}

namespace {

int NoFix(const QString& why)
{
    Write(stderr, QStringLiteral("kelvane-calc: ") + why + QLatin1Char('\n'));
    return kExitNoFix;
}

}  // namespace

int CalcFull::RunGpsOnly(const ToolInputs& in)
{
    QString why;
    const std::optional<gps::PositionTexts> texts = ReadGpsFix(in.texts.format, why);
    if (!texts)
        return NoFix(why);
    Write(stdout, texts->latitude + QLatin1Char('\n') + texts->longitude + QLatin1Char('\n'));
    return kExitOk;
}

std::optional<int> CalcFull::TakeGpsPosition(ToolInputs& in)
{
    // The texts --gps prints, put where they would be typed.
    QString why;
    const std::optional<gps::PositionTexts> texts = ReadGpsFix(in.texts.format, why);
    if (!texts)
        return NoFix(why);
    if (in.latitudeFromGps)
        in.texts.latitude = texts->latitude;
    if (in.longitudeFromGps)
        in.texts.longitude = texts->longitude;
    return std::nullopt;
}

// The sheets are painted with fonts, which take a GUI application; it needs
// no display.
void CalcFull::StartPdf(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tool prints its own messages; the platform's notes (a missing
    // runtime directory and the like) are no concern of its user.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            Write(stderr, message + QLatin1Char('\n'));
    });
    argc_ = argc;
    gui_.emplace(argc_, argv);
}

QByteArray CalcFull::ResultSheetPdf(const exports::SheetInfo& info, const calc::GridModel& grid,
                                    const course::CourseData& data)
{
    return exports::ResultSheetPdf({info, grid, &data}, exports::LocalePageSize());
}

void CalcFull::WriteCribSheetPdf(const exports::SheetInfo& info, const exports::CribSheet& crib, QIODevice& out)
{
    exports::WriteCribSheetPdf(info, crib, exports::LocalePageSize(), out);
}

}  // namespace calctool
