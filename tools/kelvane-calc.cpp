// kelvane-calc: the buoy position calculation from the command line.
//
//   kelvane-calc COURSEFILE --wind DEG|FROM:TO:STEP --reference NAME --length VALUE
//                --lat TEXT --lon TEXT [--unit m|nm] [--format ddm|dms]
//                [--output grid|csv|gpx|pdf|nmea] [--output-file FILE]
//                [--bearings [--variation TEXT]]
//   kelvane-calc COURSEFILE --lengths [--unit m|nm]
//   kelvane-calc --setup FILE.kvset [COURSEFILE] [any option above]
//   kelvane-calc --gps [SOURCE] [--baud N] [--gps-timeout SECONDS] [--format ddm|dms]
//   kelvane-calc --log [DAY]
//   kelvane-calc --help | --version
//
// --gps prints the current fix of a GPS source as the two position texts of
// the format and exits, once three fixes in a row agree; "--lat gps" and
// "--lon gps" take the reference position from the fix as those texts, as
// if they were typed. No such fixes within the timeout, or a source that
// cannot be reached: a message on stderr and exit status 3.
//
// --log prints the race log's records of a local day (YYYY-MM-DD, default
// today) as CSV (racelog::RecordsCsv), from the log of the program
// directory as the program finds it (install::FindProgramDir), read-only.
//
// The inputs are judged by the shared input checks (calc::CheckInputSet), in
// the window's order (course file, wind, reference, length, latitude,
// longitude), and the positions come from the same calculation. A refused
// input prints the program's own message on stderr, nothing on stdout, and
// exits with 2; so does a usage error. Numbers are read and written with the
// decimal separator of the user's locale.
//
// A wind range FROM:TO:STEP calculates every wind of it in this one process,
// each through the same calculation (the window's crib sheet), and writes
// the sheet a wind at a time as it is calculated; a sheet of more than
// exports::kMaxCribPositions positions is refused before it is started.
// Files are written by the export library, the same writers as the
// window's, and atomically: a refused range, a position that cannot be written (beyond a
// pole) or a file that cannot be written prints its message and exits with 1,
// and nothing is written. So does an --output-file that is the course file
// or a "Setup.dat" of the program, or a file name that is not UTF-8 (for the
// course file: exit status 2, as for a course that cannot be read). A pipe
// or device as --output-file gets the output written into it.
//
// This source builds two programs: kelvane-calc with Qt Core alone, which
// starts fast, and kelvane-calc-full (KELVANE_CALC_FULL) with the printed
// sheets, Qt Gui and the GPS, which kelvane-calc runs in its place for
// --output pdf and for every command line that asks for the GPS.
//
// --setup takes every input from a saved set-up; options given too
// override it, and so does COURSEFILE. Without COURSEFILE the course is the
// one the set-up stores; when the file at its path is missing or changed, a
// note on stderr says so and the stored course is used all the same.
//
// A new option: declare it in OptionSet, read it into ToolInputs in
// ReadInputs, add it to kUsage; the help lists it from its declaration.
#include "calc/calculation.h"
#include "calc/inputcheck.h"
#include "course/course.h"
#include "course/lengths.h"
#include "course/setupfile.h"
#include "export/cribsheet.h"
#include "export/degrees.h"
#include "export/positionfiles.h"
#include "nmeaout/marksentences.h"
#ifdef KELVANE_CALC_FULL
#include "export/sheet.h"
#endif
#include "geodesy/bearings.h"
#ifdef KELVANE_CALC_FULL
#include "gps/client.h"
#include "gps/fix.h"
#include "gps/fixfilter.h"
#include "gps/source.h"
#endif
#include "geo/position.h"
#include "geo/real48.h"
#include "install/programdir.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/version.h"
#include "setup/setup.h"
#include "install/programdir.h"
#include "racelog/log.h"
#include "share/positionsjson.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QDir>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#ifdef KELVANE_CALC_FULL
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#endif

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>

#include <sys/auxv.h>
#include <unistd.h>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;   // an error of the calculation itself
constexpr int kExitRefused = 2;  // a refused input or a usage error
constexpr int kExitNoFix = 3;    // no GPS fix in time, or the GPS source cannot be reached

const char kUsage[] =
    "usage: kelvane-calc COURSEFILE --wind DEG --reference NAME --length VALUE --lat TEXT --lon TEXT\n"
    "                    [--unit m|nm] [--format ddm|dms] [--output grid|csv|gpx|pdf|nmea|json] [--output-file FILE]\n"
    "                    [--bearings [--variation TEXT]]\n"
    "       kelvane-calc COURSEFILE --wind FROM:TO:STEP ... (every wind of the range)\n"
    "       kelvane-calc COURSEFILE --lengths [--unit m|nm]\n"
    "       kelvane-calc --setup FILE.kvset [COURSEFILE] [options] (inputs from a saved set-up)\n"
    "       kelvane-calc --gps [SOURCE] [--baud N] [--gps-timeout SECONDS] [--format ddm|dms]\n"
    "       kelvane-calc --log [DAY]\n"
    "       kelvane-calc --help | --version\n";

const char kDescription[] =
    "Works out the latitude and longitude of every buoy of a course.\n"
    "\n"
    "Numbers use the decimal separator of the locale. A refused input prints\n"
    "its message on standard error and exits with status 2; a refused wind\n"
    "range, a position that cannot be written (beyond a pole) or a file that\n"
    "cannot be written exits with status 1, and nothing is written.";

// The values of the choice options, each at the index of its meaning.
enum class Output { Grid, Csv, Gpx, Pdf, Nmea, Json };
const QStringList kOutputs = {"grid", "csv", "gpx", "pdf", "nmea", "json"};
const QStringList kUnits = {"m", "nm"};       // course::LengthItems' unit
const QStringList kFormats = {"ddm", "dms"};  // the position text format

// Every option of the tool, declared once: the parser, the help text and
// ReadInputs use these.
struct OptionSet {
    QCommandLineOption help{QStringList{"h", "help"}, "show this help"};
    QCommandLineOption version{"version", "show the program version"};
    QCommandLineOption wind{"wind",
                            "wind direction, a whole number from 0 to 360; or FROM:TO:STEP, every wind from FROM to "
                            "TO by STEP (1 to 90; a TO below FROM wraps through 360; at most 360 winds and 5000000 "
                            "positions, buoys times winds)",
                            "DEG"};
    QCommandLineOption reference{"reference", "the reference buoy, one of the course's buoy names", "NAME"};
    QCommandLineOption length{"length", "course length, one of the lengths the course offers or between them", "VALUE"};
    QCommandLineOption latitude{"lat", "latitude of the reference buoy, e.g. \"55.40,123 N\"", "TEXT"};
    QCommandLineOption longitude{"lon", "longitude of the reference buoy, e.g. \"009.05,120 E\"", "TEXT"};
    QCommandLineOption unit{"unit", "unit of --length and --lengths: m meters (default) or nm nautical miles", "m|nm"};
    QCommandLineOption format{"format", "position text format: ddm DD.MM,MMM X (default) or dms DD.MM.SS,S X", "ddm|dms"};
    QCommandLineOption output{"output",
                              "grid: tab-separated table as the program's grid shows it (default); csv: the same "
                              "table as CSV; gpx: a GPX 1.1 file with one waypoint per buoy and a route; pdf: the "
                              "printed sheet, or for a wind range the crib sheet (needs --output-file). With a "
                              "wind range, grid and csv give a block per wind headed \"Wind 045\", gpx a waypoint "
                              "per buoy and wind named \"NAME W045\"; nmea: NMEA 0183 WPL sentences, one per buoy, and "
                              "RTE sentences of the course (one wind only); json: the positions with bearings and distances from the "
                              "reference buoy, as the share server's positions.json (one wind only)",
                              "grid|csv|gpx|pdf|nmea|json"};
    QCommandLineOption outputFile{"output-file", "write the output to FILE (whole, or not at all) instead of standard output",
                                  "FILE"};
    QCommandLineOption lengths{"lengths", "list the lengths the course offers, one a line"};
    QCommandLineOption bearings{"bearings",
                                "grid and csv: add the true bearing and distance on the WGS84 ellipsoid from the "
                                "reference buoy to every row, then the legs from buoy to buoy and the flat-earth "
                                "differences"};
    QCommandLineOption variation{"variation", "with --bearings: magnetic variation, e.g. \"3.5 W\"; adds the magnetic bearing",
                                 "TEXT"};
    QCommandLineOption gps{"gps",
                           "print the fix of a GPS source as two position texts; with COURSEFILE, the source of "
                           "\"--lat gps\" and \"--lon gps\". SOURCE: HOST:PORT of a gpsd (default localhost:2947), "
                           "tcp://HOST:PORT for NMEA 0183 over TCP, or a serial device path",
                           "SOURCE"};
    QCommandLineOption baud{"baud", "baud rate of a serial GPS device (default 4800)", "N"};
    QCommandLineOption gpsTimeout{"gps-timeout", "longest wait for a GPS fix (default 10)", "SECONDS"};
    QCommandLineOption setup{"setup",
                             "take the course and every input from a saved set-up; options given too override it, "
                             "COURSEFILE the stored course",
                             "FILE.kvset"};
    QCommandLineOption log{"log",
                           "print the race log's records of DAY (YYYY-MM-DD, local time; default today) as CSV, "
                           "from racelog.db in the program directory",
                           "DAY"};

    // The inputs of a calculation, which --lengths does not take.
    QList<const QCommandLineOption*> CalculationOptions() const
    {
        return {&wind, &reference, &length, &latitude, &longitude, &format, &output, &outputFile, &bearings, &variation,
                &gps,  &baud,      &gpsTimeout};
    }
    // The inputs a calculation needs, in the order they are reported missing.
    QList<const QCommandLineOption*> RequiredOptions() const
    {
        return {&wind, &reference, &length, &latitude, &longitude};
    }

    // Every option, in the order the help lists them.
    QList<const QCommandLineOption*> All() const
    {
        return {&help,   &version, &wind,    &reference, &length,     &latitude,  &longitude,
                &unit,   &format,  &output,  &outputFile, &lengths, &bearings, &variation, &gps, &baud, &gpsTimeout,
                &setup, &log};
    }

    void AddTo(QCommandLineParser& parser) const
    {
        for (const QCommandLineOption* option : All())
            parser.addOption(*option);
        parser.addPositionalArgument("COURSEFILE", "a course file (*.crs); with --setup, optional");
    }
};

// What the command line asks for.
struct ToolInputs {
    QString courseFile;
    calc::InputSet texts;  // course left empty until the file is read
    Output output = Output::Grid;
    QString outputFile;  // empty: standard output
    bool bearings = false;
    std::optional<QString> variation;
    bool lengths = false;
    bool help = false;
    bool version = false;
#ifdef KELVANE_CALC_FULL
    gps::SourceChoice gpsSource;  // the default gpsd unless --gps names another
    int gpsTimeoutMs = 10000;
#endif
    bool gpsOnly = false;       // --gps without COURSEFILE: print the fix
    bool latitudeFromGps = false;
    bool longitudeFromGps = false;
    // --setup: the file, and which of its inputs the command line overrides.
    QString setupFile;
    bool courseFileGiven = false;
    struct {
        bool wind, reference, length, latitude, longitude, unit, format;
    } given{};
};

// The reason of the first failed write to standard output, 0 while none failed.
int g_outputError = 0;
// "--gps" takes an optional SOURCE, which QCommandLineParser cannot express:
// a following argument that is not an option and not a file (a course file)
// is the SOURCE; "--gps" alone becomes "--gps=" (the default source).
QStringList JoinGpsSource(const QStringList& args)
{
    QStringList joined;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] != QLatin1String("--gps")) {
            joined << args[i];
            continue;
        }
        if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1Char('-')) && !QFileInfo(args[i + 1]).isFile())
            joined << QStringLiteral("--gps=") + args[++i];
        else
            joined << QStringLiteral("--gps=");
    }
    return joined;
}

// "--log" takes an optional DAY: a following argument of the form
// YYYY-MM-DD is it; "--log" alone becomes "--log=" (today).
QStringList JoinLogDay(const QStringList& args)
{
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    QStringList joined;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] != QLatin1String("--log"))
            joined << args[i];
        else if (i + 1 < args.size() && day.match(args[i + 1]).hasMatch())
            joined << QStringLiteral("--log=") + args[++i];
        else
            joined << QStringLiteral("--log=");
    }
    return joined;
}

#ifdef KELVANE_CALC_FULL
// The GPS options; an error text for a usage error.
std::optional<QString> ReadGpsInputs(const QCommandLineParser& parser, const OptionSet& o, ToolInputs& in)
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
            return QStringLiteral("--gps takes HOST:PORT, tcp://HOST:PORT or a device path, not ") + parser.value(o.gps);
        in.gpsSource = *source;
    }
    if (parser.isSet(o.baud) && in.gpsSource.kind != gps::SourceKind::NmeaSerial)
        return QStringLiteral("--baud needs --gps with a device path");
    if (parser.isSet(o.gpsTimeout)) {
        QString text = parser.value(o.gpsTimeout);
        text.replace(plat::DecimalSeparator(), QLatin1Char('.'));
        bool ok = false;
        const double seconds = text.toDouble(&ok);
        if (!ok || !(seconds >= 0) || seconds > 86400)
            return QStringLiteral("--gps-timeout takes a number of seconds, not ") + parser.value(o.gpsTimeout);
        in.gpsTimeoutMs = static_cast<int>(seconds * 1000 + 0.5);
    }
    return std::nullopt;
}
#else
// Whether the command line asks for the GPS, which the full tool reads.
bool AsksForGps(const QCommandLineParser& parser, const OptionSet& o)
{
    const QLatin1String fromGps("gps");
    return parser.isSet(o.gps) || parser.isSet(o.baud) || parser.isSet(o.gpsTimeout) ||
           parser.value(o.latitude) == fromGps || parser.value(o.longitude) == fromGps;
}
#endif

void Write(std::FILE* stream, const QByteArray& bytes)
{
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream) != static_cast<size_t>(bytes.size()) &&
        stream == stdout && g_outputError == 0)
        g_outputError = errno != 0 ? errno : EIO;
}

void Write(std::FILE* stream, const QString& text) { Write(stream, text.toUtf8()); }

// Standard output is flushed and closed before the exit: output that did not
// reach its file (a full disk, /dev/full) is an error with status 1, never a
// success.
int FinishOutput(int status)
{
    errno = 0;
    if (std::fflush(stdout) != 0 && g_outputError == 0)
        g_outputError = errno != 0 ? errno : EIO;
    if (std::ferror(stdout) && g_outputError == 0)
        g_outputError = EIO;
    errno = 0;
    if (std::fclose(stdout) != 0 && g_outputError == 0)
        g_outputError = errno != 0 ? errno : EIO;
    if (g_outputError == 0)
        return status;
    std::fprintf(stderr, "kelvane-calc: cannot write to standard output: %s\n", std::strerror(g_outputError));
    return kExitFailed;
}

int UsageError(const QString& what)
{
    Write(stderr, QStringLiteral("kelvane-calc: ") + what + QLatin1Char('\n'));
    std::fputs(kUsage, stderr);
    return kExitRefused;
}

int Refuse(const QString& message)
{
    Write(stderr, message + QLatin1Char('\n'));
    return kExitRefused;
}

// The help: our usage lines, then the parser's text without its own usage line.
QString HelpText(const QCommandLineParser& parser)
{
    const QString text = parser.helpText();
    return QString::fromLatin1(kUsage) + QLatin1Char('\n') + text.mid(text.indexOf(QLatin1Char('\n')) + 1);
}

// The value of `option` as its index among `choices` (0 when not given), or
// nothing with a usage error text in `error`.
std::optional<int> Choice(const QCommandLineParser& parser, const QCommandLineOption& option,
                          const QStringList& choices, QString& error)
{
    if (!parser.isSet(option))
        return 0;
    const QString value = parser.value(option);
    const qsizetype index = choices.indexOf(value);
    if (index >= 0)
        return static_cast<int>(index);
    QString alternatives = choices.constLast();
    if (choices.size() > 1)
        alternatives = choices.mid(0, choices.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + alternatives;
    error = QStringLiteral("--") + option.names().constLast() + QStringLiteral(" takes ") + alternatives +
            QStringLiteral(", not ") + value;
    return std::nullopt;
}

// Reads the parsed command line; returns an error text for a usage error.
std::optional<QString> ReadInputs(const QCommandLineParser& parser, const OptionSet& o, ToolInputs& in)
{
    in.help = parser.isSet(o.help);
    in.version = parser.isSet(o.version);
    if (in.help || in.version)
        return std::nullopt;

    QString error;
    const std::optional<int> unit = Choice(parser, o.unit, kUnits, error);
    if (!unit)
        return error;
    const std::optional<int> format = Choice(parser, o.format, kFormats, error);
    if (!format)
        return error;
    const std::optional<int> output = Choice(parser, o.output, kOutputs, error);
    if (!output)
        return error;
    in.texts.unit = *unit;
    in.texts.format = *format;
    in.output = static_cast<Output>(*output);

#ifdef KELVANE_CALC_FULL
    if (const std::optional<QString> gpsError = ReadGpsInputs(parser, o, in))
        return gpsError;
#endif
    const QStringList positional = parser.positionalArguments();
    in.setupFile = parser.value(o.setup);
    if (parser.isSet(o.setup) && in.setupFile.isEmpty())
        return QStringLiteral("--setup needs a file name");
    in.given = {parser.isSet(o.wind), parser.isSet(o.reference), parser.isSet(o.length), parser.isSet(o.latitude),
                parser.isSet(o.longitude), parser.isSet(o.unit), parser.isSet(o.format)};
    if (positional.isEmpty() && parser.isSet(o.gps) && in.setupFile.isEmpty()) {
        for (const QCommandLineOption* option : o.All())
            if (option != &o.gps && option != &o.baud && option != &o.gpsTimeout && option != &o.format && parser.isSet(*option))
                return QStringLiteral("--gps without COURSEFILE takes only --baud, --gps-timeout and --format");
        in.gpsOnly = true;
        return std::nullopt;
    }
    if (positional.isEmpty() && in.setupFile.isEmpty())
        return QStringLiteral("missing COURSEFILE");
    if (positional.size() > 1)
        return QStringLiteral("more than one COURSEFILE: ") + positional[1];
    in.courseFile = positional.value(0);
    in.courseFileGiven = !positional.isEmpty();

    in.lengths = parser.isSet(o.lengths);
    if (in.lengths) {
        for (const QCommandLineOption* option : o.CalculationOptions())
            if (parser.isSet(*option))
                return QStringLiteral("--lengths takes only --unit");
        return std::nullopt;
    }
    for (const QCommandLineOption* option : o.RequiredOptions())
        if (!parser.isSet(*option) && in.setupFile.isEmpty())
            return QStringLiteral("missing --") + option->names().constLast();
    in.bearings = parser.isSet(o.bearings);
    if (parser.isSet(o.variation)) {
        if (!in.bearings)
            return QStringLiteral("--variation takes --bearings");
        in.variation = parser.value(o.variation);
    }
    if (in.bearings && in.output != Output::Grid && in.output != Output::Csv)
        return QStringLiteral("--bearings takes --output grid or csv");
    if (in.bearings && parser.value(o.wind).contains(QLatin1Char(':')))
        return QStringLiteral("--bearings takes one --wind, not a range");
    if (in.output == Output::Nmea && parser.value(o.wind).contains(QLatin1Char(':')))
        return QStringLiteral("--output nmea takes one --wind, not a range");
    if (in.output == Output::Json && parser.value(o.wind).contains(QLatin1Char(':')))
        return QStringLiteral("--output json takes one --wind, not a range");
    in.outputFile = parser.value(o.outputFile);
    if (parser.isSet(o.outputFile) && in.outputFile.isEmpty())
        return QStringLiteral("--output-file needs a file name");
    if (in.output == Output::Pdf && in.outputFile.isEmpty())
        return QStringLiteral("--output pdf needs --output-file");
    in.texts.wind = parser.value(o.wind);
    in.texts.reference = parser.value(o.reference);
    in.texts.length = parser.value(o.length);
    in.texts.latitude = parser.value(o.latitude);
    in.texts.longitude = parser.value(o.longitude);
    in.latitudeFromGps = in.texts.latitude == QLatin1String("gps");
    in.longitudeFromGps = in.texts.longitude == QLatin1String("gps");
    if (parser.isSet(o.gps) && !in.latitudeFromGps && !in.longitudeFromGps)
        return QStringLiteral("--gps with COURSEFILE needs --lat gps or --lon gps");
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Output

int Fail(const QString& message)
{
    Write(stderr, message + QLatin1Char('\n'));
    return kExitFailed;
}

QString CsvLine(const QStringList& fields)
{
    QString out;
    for (qsizetype c = 0; c < fields.size(); ++c) {
        if (c > 0)
            out += QLatin1Char(',');
        out += exports::CsvField(fields[c]);
    }
    return out + QLatin1String("\r\n");
}

// What the written files say about the calculation.
exports::SheetInfo Info(const ToolInputs& in, const course::CourseData& data, const QString& wind)
{
    exports::SheetInfo info;
    info.courseType = data.CourseHeader.value(course::kCourseTitle);
    info.courseTitle = info.courseType;
    info.wind = wind;
    info.reference = in.texts.reference;
    info.length = in.texts.length;
    info.unit = in.texts.unit;
    info.refLatitude = in.texts.latitude;
    info.refLongitude = in.texts.longitude;
    info.format = in.texts.format;
    info.time = QDateTime::currentDateTime();
    return info;
}

// Standard output as a device: its writes go through Write(), so that a
// failure is reported by FinishOutput; after one it takes nothing more.
class StandardOutput : public QIODevice {
public:
    StandardOutput() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        Write(stdout, QByteArray::fromRawData(data, static_cast<qsizetype>(size)));
        return g_outputError == 0 ? size : -1;
    }
    qint64 readData(char*, qint64) override { return -1; }
};

// A block per wind, headed by its wind, blocks apart by an empty line;
// written a wind at a time.
void WriteWindBlocks(const exports::CribSheet& crib, bool csv, QIODevice& out)
{
    const QString eol = csv ? QStringLiteral("\r\n") : QStringLiteral("\n");
    for (int i = 0; i < crib.RowCount(); ++i) {
        const exports::WindGrid g = crib.Grid(i);
        QString block = i > 0 ? eol : QString();
        block += QStringLiteral("Wind %1").arg(g.wind, 3, 10, QLatin1Char('0')) + eol;
        block += csv ? exports::GridCsv(g.grid) : exports::GridTsv(g.grid);
        const QByteArray bytes = block.toUtf8();
        if (out.write(bytes) != bytes.size())
            return;
    }
}

// Every position of the sheet read back as GPX reads it, so that a position
// that cannot be written is found before the first byte goes out. Throws
// exports::ExportError.
void CheckGpxPositions(const exports::CribSheet& crib)
{
    for (int i = 0; i < crib.RowCount(); ++i) {
        const exports::WindGrid g = crib.Grid(i);
        for (int r = 1; r < g.grid.RowCount(); ++r) {
            exports::ShownDegrees(g.grid.Cell(1, r), false, g.grid.Cell(0, r));
            exports::ShownDegrees(g.grid.Cell(2, r), true, g.grid.Cell(0, r));
        }
    }
}

// A wind range's crib sheet, written as it is calculated, a wind at a time:
// to standard output, or through the atomic writer into the output file.
// Throws as the calculation does; a position that cannot be written fails
// with its message.
int WriteCribSheet(const ToolInputs& in, const course::CourseData& data, const calc::CalcInput& input,
                   const exports::WindRange& range)
{
    const exports::CribSheet crib(input, range.winds);
    const exports::SheetInfo info = Info(in, data, range.Text());
    const auto write = [&](QIODevice& out) {
        switch (in.output) {
        case Output::Grid: WriteWindBlocks(crib, false, out); break;
        case Output::Csv: WriteWindBlocks(crib, true, out); break;
        case Output::Gpx: exports::WriteCribSheetGpx(info, crib, out); break;
        case Output::Nmea: break;  // refused before
        case Output::Pdf:
#ifdef KELVANE_CALC_FULL
            exports::WriteCribSheetPdf(info, crib, exports::LocalePageSize(), out);
#endif
            break;
        case Output::Json: break;  // refused with a range before this
        }
    };
    try {
        if (in.outputFile.isEmpty()) {
            if (in.output == Output::Gpx)
                CheckGpxPositions(crib);
            StandardOutput out;
            write(out);
            return kExitOk;  // a failed write is found by FinishOutput
        }
        // A named pipe is waited for, as the shell waits at "> pipe".
        plat::WriteFileAtomicallyStreamed(in.outputFile, write, {}, plat::PipeReader::WaitFor);  // throws plat::FileError, caught in RunTool
    } catch (const exports::ExportError& e) {
        return Fail(e.text());
    }
    return kExitOk;
}

// The result as the window would publish it after Calculate.
calc::ShownResult ShownOf(const ToolInputs& in, const course::CourseData& data, const calc::GridModel& grid)
{
    calc::ShownResult shown;
    shown.origin = calc::ShownResult::Origin::Calculate;
    shown.inputs = {in.texts.wind,   data.CourseHeader.value(course::kCourseTitle), in.texts.reference, in.texts.length,
                    in.texts.latitude, in.texts.longitude};
    shown.courseHeader = data.CourseHeader;
    shown.distanceUnit = in.texts.unit;
    shown.positionFormat = in.texts.format;
    shown.grid = grid;
    for (int r = 1; r < grid.RowCount(); ++r) {
        shown.latitudes.append(geo::ReadShownDegrees(grid.Cell(1, r), false, in.texts.format).value_or(qQNaN()));
        shown.longitudes.append(geo::ReadShownDegrees(grid.Cell(2, r), true, in.texts.format).value_or(qQNaN()));
    }
    shown.calculatedAt = QDateTime::currentDateTimeUtc();
    return shown;
}

// The output's bytes for one wind; throws exports::ExportError for a
// position that cannot be written.
QByteArray OutputBytes(const ToolInputs& in, const course::CourseData& data, const calc::GridModel& grid)
{
    switch (in.output) {
    case Output::Grid: return exports::GridTsv(grid).toUtf8();
    case Output::Csv: return exports::GridCsv(grid).toUtf8();
    case Output::Gpx: return exports::PositionsGpx(Info(in, data, in.texts.wind), grid);
    case Output::Nmea: return nmeaout::MakeMarkSentences(grid, data.CourseHeader.value(course::kCourseTitle)).Bytes();
    case Output::Json: return share::PositionsJson(ShownOf(in, data, grid));
    case Output::Pdf:
#ifdef KELVANE_CALC_FULL
        return exports::ResultSheetPdf({Info(in, data, in.texts.wind), grid, &data}, exports::LocalePageSize());
#else
        break;
#endif
    }
    return {};
}

// With --bearings: each grid row with the bearing and distance from the
// reference buoy, an empty line, the legs, an empty line, the flat-earth
// difference of every buoy and the line with the largest.
QList<QStringList> BearingsLines(const calc::GridModel& grid, const calc::BuoyPositions& positions,
                                 const calc::CalcInput& input, int unit, std::optional<double> variation)
{
    const geodesy::ShownResult shown = geodesy::ResultFromGrid(grid, input.reference, input.format);
    const QList<geodesy::FlatPolar> polars = geodesy::FlatPolars(positions, input.lengthNM);
    const geodesy::Bearings bearings = geodesy::MeasureResult(shown, nullptr, &polars);
    const geodesy::TextTable fromReference = geodesy::FromReferenceTable(bearings, unit, variation, false);

    QList<QStringList> lines;
    for (int r = 0; r < grid.RowCount(); ++r) {
        const QStringList& extra = r == 0 ? fromReference.header : fromReference.rows.value(r - 1);
        lines.append(QStringList{grid.Cell(0, r), grid.Cell(1, r), grid.Cell(2, r)} + extra.mid(1));
    }
    for (const geodesy::TextTable& table : {geodesy::LegsTable(bearings, unit, variation), geodesy::DifferencesTable(bearings)}) {
        lines.append(QStringList{});
        lines.append(table.header);
        lines.append(table.rows);
    }
    lines.append(QStringList{geodesy::DifferenceLine(bearings)});
    return lines;
}

// ---------------------------------------------------------------------------
// GPS
#ifdef KELVANE_CALC_FULL

// Fixes in a row that must agree before the tool takes one: a single fix
// may be a receiver's guess or a corrupt sentence with a good checksum, and
// the tool calculates a whole course from it with no one to look at it.
constexpr int kAgreeingFixes = 3;

// The last of kAgreeingFixes fixes in a row of the source that agree with
// each other (as the client's jump filter judges them), within the timeout,
// as the texts of `format`; nothing, with the reason in `why`, when there
// are none in time or the source cannot be reached.
std::optional<gps::PositionTexts> ReadGpsFix(const ToolInputs& in, QString& why)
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
        QTimer::singleShot(in.gpsTimeoutMs, &loop, &QEventLoop::quit);
        client.SetSource(in.gpsSource);
        loop.exec();
        if (!fix) {
            if (last && client.State() == gps::LinkState::Connected)
                why = QStringLiteral("No GPS fix: ") + in.gpsSource.Describe() +
                      QStringLiteral(", no %1 fixes in a row that agree").arg(kAgreeingFixes);
            else
                client.UsableFix(&why);
            if (client.State() == gps::LinkState::Connected)
                why += QStringLiteral(" (waited %1 s)").arg(in.gpsTimeoutMs / 1000.0);
        }
    }
    if (!fix)
        return std::nullopt;
    return gps::FormatFix(*fix, in.texts.format);
}

int NoFix(const QString& why)
{
    Write(stderr, QStringLiteral("kelvane-calc: ") + why + QLatin1Char('\n'));
    return kExitNoFix;
}

int RunGpsOnly(const ToolInputs& in)
{
    QString why;
    const std::optional<gps::PositionTexts> texts = ReadGpsFix(in, why);
    if (!texts)
        return NoFix(why);
    Write(stdout, texts->latitude + QLatin1Char('\n') + texts->longitude + QLatin1Char('\n'));
    return kExitOk;
}
#endif

// ---------------------------------------------------------------------------
// Files

// The folder of this program's executable as the system knows it:
// /proc/self/exe, or where /proc is missing the path the system started it
// from (AT_EXECFN, the name given to execve, never argv[0], which the caller
// chooses), its links resolved. Empty when neither is there.
QByteArray OwnFolder()
{
    char self[PATH_MAX];
    QByteArray path;
    if (const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1); n > 0) {
        path = QByteArray(self, n);
    } else if (const auto* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN))) {
        if (::realpath(started, self))
            path = self;
    }
    return path.left(path.lastIndexOf('/'));
}

// Refuses an output file that is the course file just read or a list of
// courses of the program ("Setup.dat" of the working directory, of this
// program's folder, of the user's program directory): writing it would
// destroy what it was made from. Throws plat::FileError.
void RefuseProgramFiles(const ToolInputs& in)
{
    plat::RefuseSameFile(in.outputFile, in.courseFile, QStringLiteral("the course file"));
    plat::RefuseSameFile(in.outputFile, in.setupFile, QStringLiteral("the set-up file"));
    QStringList lists{course::kSetupFileName, install::UserProgramDir() + QLatin1Char('/') + course::kSetupFileName};
    if (const QByteArray own = OwnFolder(); !own.isEmpty())
        lists << QFile::decodeName(own) + QLatin1Char('/') + course::kSetupFileName;
    for (const QString& list : lists)
        plat::RefuseSameFile(in.outputFile, list, QStringLiteral("the list of courses"));
}

// The bytes of the command-line argument that gave the file name `name`
// when they are not a faithful file name (plat::IsFaithfulFileName), as the
// argument itself or the value after "--option=". Empty when they are.
QByteArray UnfaithfulArgument(int argc, char** argv, const QString& name)
{
    for (int i = 1; i < argc && !name.isEmpty(); ++i) {
        const QByteArray raw(argv[i]);
        if (plat::IsFaithfulFileName(raw))
            continue;
        const QString decoded = QFile::decodeName(raw);
        if (decoded == name)
            return raw;
        if (decoded.startsWith(QLatin1Char('-')) && decoded.endsWith(QLatin1Char('=') + name) && raw.contains('='))
            return raw.mid(raw.indexOf('=') + 1);
    }
    return {};
}

// A course file or output file whose name Qt cannot give back would open or
// create a file of another name: refused with exit status 2 for the course
// file (as a course file that cannot be read), 1 for the output file.
std::optional<int> RefuseUnfaithfulNames(int argc, char** argv, const ToolInputs& in)
{
    if (const QByteArray raw = UnfaithfulArgument(argc, argv, in.courseFile); !raw.isEmpty())
        return Refuse(plat::UnfaithfulNameText(raw, QStringLiteral("open")));
    if (const QByteArray raw = UnfaithfulArgument(argc, argv, in.outputFile); !raw.isEmpty())
        return Fail(plat::UnfaithfulNameText(raw, QStringLiteral("create")));
    return std::nullopt;
}

// Set-ups

// Reads the set-up and puts its inputs where the command line gives none,
// and its course into `data` when there is no COURSEFILE. Returns the
// message of a refused set-up.
std::optional<QString> ApplySetup(ToolInputs& in, course::CourseData& data)
{
    setup::Setup saved;
    try {
        saved = setup::ReadSetupFile(in.setupFile);
    } catch (const plat::Error& e) {
        return e.text();
    }
    const auto take = [](bool given, QString& text, const QString& stored) {
        if (!given)
            text = stored;
    };
    take(in.given.wind, in.texts.wind, saved.wind);
    take(in.given.reference, in.texts.reference, saved.reference);
    take(in.given.length, in.texts.length, saved.length);
    take(in.given.latitude, in.texts.latitude, saved.latitude);
    take(in.given.longitude, in.texts.longitude, saved.longitude);
    if (!in.given.unit)
        in.texts.unit = saved.unit;
    if (!in.given.format)
        in.texts.format = saved.format;
    if (in.courseFileGiven)
        return std::nullopt;

    // A relative path is taken from the working directory.
    const QString path = setup::CourseFilePath(saved, QDir::currentPath());
    switch (setup::CompareCourseFile(saved, QDir::currentPath())) {
    case setup::CourseFileState::Same: break;
    case setup::CourseFileState::Missing:
        Write(stderr, QStringLiteral("kelvane-calc: the course file \"%1\" is missing; using the course the set-up holds\n").arg(path));
        break;
    case setup::CourseFileState::Changed:
        Write(stderr, QStringLiteral("kelvane-calc: the course file \"%1\" has changed since the set-up was saved; using the "
                                     "course the set-up holds\n")
                          .arg(path));
        break;
    }
    data = std::move(saved.course);
    return std::nullopt;
}

// ---------------------------------------------------------------------------

int Run(ToolInputs& in)
{
#ifdef KELVANE_CALC_FULL
    if (in.gpsOnly)
        return RunGpsOnly(in);
#endif

    course::CourseData data;
    if (!in.setupFile.isEmpty())
        if (const std::optional<QString> refused = ApplySetup(in, data))
            return Refuse(*refused);
    if (in.courseFileGiven) {
        course::CourseReadResult read;
        try {
            read = course::ReadCourseFile(in.courseFile);
        } catch (const plat::FileError& e) {
            return Refuse(e.text());
        }
        if (!read.ok)
            return Refuse(read.message);
        data = std::move(read.data);
    }
    if (!in.outputFile.isEmpty())
        RefuseProgramFiles(in);  // throws plat::FileError, caught in RunTool

    if (in.lengths) {
        QString out;
        for (const QString& item : course::LengthItems(data.CourseHeader, in.texts.unit))
            out += item + QLatin1Char('\n');
        Write(stdout, out);
        return kExitOk;
    }

#ifdef KELVANE_CALC_FULL
    if (in.latitudeFromGps || in.longitudeFromGps) {
        // The texts --gps prints, put where they would be typed.
        QString why;
        const std::optional<gps::PositionTexts> texts = ReadGpsFix(in, why);
        if (!texts)
            return NoFix(why);
        if (in.latitudeFromGps)
            in.texts.latitude = texts->latitude;
        if (in.longitudeFromGps)
            in.texts.longitude = texts->longitude;
    }
#endif

    // A wind range is judged first, as the wind comes first; the other
    // inputs are then judged with the range's first wind.
    std::optional<exports::WindRange> range;
    calc::InputSet texts = in.texts;
    texts.course = &data;
    if (texts.wind.contains(QLatin1Char(':'))) {
        range = exports::ParseWindRange(texts.wind);
        if (!range->ok())
            return Fail(range->error);
        // Refused before any work: a sheet too large for memory and time.
        if (const QString error = exports::CribSizeError(data.BuoyCount(), range->winds.size()); !error.isEmpty())
            return Fail(error);
        texts.wind = QString::number(range->winds.front());
    }
    const calc::InputSetCheck check = calc::CheckInputSet(texts);
    if (!check.Accepted())
        return Refuse(check.message);
    // The variation is judged last, as the field of the bearings window.
    std::optional<double> variation;
    if (in.variation && !in.variation->isEmpty()) {
        const calc::LeaveCheck variationCheck = calc::VariationLeave(*in.variation);
        if (variationCheck.colour != calc::Validity::Normal)
            return Refuse(variationCheck.message);
        double east = 0;
        calc::ParseVariation(*in.variation, east);
        variation = east;
    }
    if (range)
        return WriteCribSheet(in, data, *check.input, *range);
    calc::BuoyPositions positions;
    const calc::GridModel grid = calc::CalculateGrid(*check.input, &positions);

    QByteArray bytes;
    if (in.bearings) {
        QString out;
        for (const QStringList& line : BearingsLines(grid, positions, *check.input, in.texts.unit, variation))
            out += in.output == Output::Csv ? CsvLine(line) : line.join(QLatin1Char('\t')) + QLatin1Char('\n');
        bytes = out.toUtf8();
    } else {
        try {
            bytes = OutputBytes(in, data, grid);
        } catch (const exports::ExportError& e) {
            return Fail(e.text());
        }
    }
    if (in.outputFile.isEmpty()) {
        Write(stdout, bytes);
        return kExitOk;  // a failed write is found by FinishOutput
    }
    // A named pipe is waited for, as the shell waits at "> pipe".
    plat::WriteFileAtomically(in.outputFile, bytes, {}, plat::PipeReader::WaitFor);  // throws plat::FileError, caught in RunTool
    return kExitOk;
}

// --log [DAY]: the race log's records of that day as CSV on standard output.
int RunLog(const QCommandLineParser& parser, const OptionSet& o)
{
    for (const QCommandLineOption* option : o.All())
        if (option != &o.log && parser.isSet(*option))
            return UsageError(QStringLiteral("--log takes no other option"));
    if (!parser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("--log takes no COURSEFILE"));
    const QString text = parser.value(o.log);
    const QDate day = text.isEmpty() ? QDate::currentDate() : QDate::fromString(text, Qt::ISODate);
    if (!day.isValid() || (!text.isEmpty() && text.size() != 10))
        return UsageError(QStringLiteral("--log takes a day YYYY-MM-DD, not ") + text);
    const QString programDir = install::FindProgramDir(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
    try {
        racelog::Log log;
        log.Open(racelog::LogFilePath(programDir), racelog::Log::Access::ReadOnly);
        Write(stdout, log.DayCsv(day));
    } catch (const racelog::LogError& e) {
        return Fail(QStringLiteral("kelvane-calc: ") + e.text());
    }
    return kExitOk;
}

#ifndef KELVANE_CALC_FULL
// Runs kelvane-calc-full with the same arguments in this process's place:
// from this program's own folder (the build tree), else from the package's
// libexec folder, never from anywhere else (the working directory). Returns
// only when it cannot be started; `what` names it in the message.
int RunFullTool(char** argv, const QString& what)
{
    const QByteArray dir = OwnFolder();
    if (dir.isEmpty())
        return Fail(QStringLiteral("kelvane-calc: cannot start the %1: the folder of this program is unknown").arg(what));
    QByteArray path = dir + "/kelvane-calc-full";
    if (::access(path.constData(), X_OK) != 0)
        path = dir + "/" KELVANE_CALC_FULL_FROM_BIN "/kelvane-calc-full";
    std::fflush(stdout);
    ::execv(path.constData(), argv);
    return Fail(QStringLiteral("kelvane-calc: cannot start the %1 %2: %3")
                    .arg(what, QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno))));
}
#endif

}  // namespace

static int RunTool(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    plat::UseSystemDecimalSeparator();
    QCoreApplication::setApplicationName(QStringLiteral("kelvane-calc"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(plat::kProgramVersion));

    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QFile::decodeName(argv[i]));

    const OptionSet options;
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    options.AddTo(parser);

    ToolInputs inputs;
    if (!parser.parse(JoinLogDay(JoinGpsSource(args))))
        return UsageError(parser.errorText());
    if (parser.isSet(options.log) && !parser.isSet(options.help) && !parser.isSet(options.version))
        return RunLog(parser, options);
#ifndef KELVANE_CALC_FULL
    if (AsksForGps(parser, options))
        return RunFullTool(argv, QStringLiteral("GPS reader"));
#endif
    if (const std::optional<QString> error = ReadInputs(parser, options, inputs))
        return UsageError(*error);
    if (inputs.help) {
        Write(stdout, HelpText(parser));
        return kExitOk;
    }
    if (inputs.version) {
        Write(stdout, QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion() +
                          QLatin1Char('\n'));
        return kExitOk;
    }
    if (const std::optional<int> refused = RefuseUnfaithfulNames(argc, argv, inputs))
        return *refused;
#ifdef KELVANE_CALC_FULL
    // The sheets are painted with fonts, which take a GUI application; it
    // needs no display.
    std::optional<QGuiApplication> gui;
    if (inputs.output == Output::Pdf) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The tool prints its own messages; the platform's notes (a missing
        // runtime directory and the like) are no concern of its user.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                Write(stderr, message + QLatin1Char('\n'));
        });
        gui.emplace(argc, argv);
    }
#else
    if (inputs.output == Output::Pdf)
        return RunFullTool(argv, QStringLiteral("PDF writer"));
#endif
    try {
        return Run(inputs);
    } catch (const plat::Error& e) {
        Write(stderr, e.text() + QLatin1Char('\n'));
        return kExitFailed;
    }
}

int main(int argc, char** argv) { return FinishOutput(RunTool(argc, argv)); }
