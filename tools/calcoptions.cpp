// The options and the run of kelvane-calc, shared by both of its programs.
#include "calcoptions.h"

#include "calc/calculation.h"
#include "calc/inputcheck.h"
#include "course/course.h"
#include "course/lengths.h"
#include "course/setupfile.h"
#include "export/cribsheet.h"
#include "export/degrees.h"
#include "export/positionfiles.h"
#include "geo/position.h"
#include "geo/real48.h"
#include "geodesy/bearings.h"
#include "nmeaout/marksentences.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/version.h"
#include "programdir/programdir.h"
#include "racelog/log.h"
#include "setup/setup.h"
#include "share/positionsjson.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>

#include <sys/auxv.h>
#include <unistd.h>

namespace calctool {

namespace {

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

const QStringList kOutputs = {"grid", "csv", "gpx", "pdf", "nmea", "json"};
const QStringList kUnits = {"m", "nm"};       // course::LengthItems' unit
const QStringList kFormats = {"ddm", "dms"};  // the position text format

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

}  // namespace

bool AsksForGps(const QCommandLineParser& parser, const OptionSet& o)
{
    const QLatin1String fromGps("gps");
    return parser.isSet(o.gps) || parser.isSet(o.baud) || parser.isSet(o.gpsTimeout) ||
           parser.value(o.latitude) == fromGps || parser.value(o.longitude) == fromGps;
}

void Write(std::FILE* stream, const QByteArray& bytes)
{
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream) !=
            static_cast<size_t>(bytes.size()) &&
        stream == stdout && g_outputError == 0)
        g_outputError = errno != 0 ? errno : EIO;
}

void Write(std::FILE* stream, const QString& text)
{
    Write(stream, text.toUtf8());
}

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

int Fail(const QString& message)
{
    Write(stderr, message + QLatin1Char('\n'));
    return kExitFailed;
}

namespace {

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
        alternatives =
            choices.mid(0, choices.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + alternatives;
    error = QStringLiteral("--") + option.names().constLast() + QStringLiteral(" takes ") + alternatives +
            QStringLiteral(", not ") + value;
    return std::nullopt;
}

// Reads the parsed command line, the GPS options through `full` where
// there is one; returns an error text for a usage error.
std::optional<QString> ReadInputs(const QCommandLineParser& parser, const OptionSet& o, ToolInputs& in, FullParts* full)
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

    if (full)
        if (const std::optional<QString> gpsError = full->ReadGpsInputs(parser, o))
            return gpsError;
    const QStringList positional = parser.positionalArguments();
    in.setupFile = parser.value(o.setup);
    if (parser.isSet(o.setup) && in.setupFile.isEmpty())
        return QStringLiteral("--setup needs a file name");
    in.given = {parser.isSet(o.wind),      parser.isSet(o.reference), parser.isSet(o.length), parser.isSet(o.latitude),
                parser.isSet(o.longitude), parser.isSet(o.unit),      parser.isSet(o.format)};
    if (positional.isEmpty() && parser.isSet(o.gps) && in.setupFile.isEmpty()) {
        for (const QCommandLineOption* option : o.All())
            if (option != &o.gps && option != &o.baud && option != &o.gpsTimeout && option != &o.format &&
                parser.isSet(*option))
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

// What the written files say about the calculation.
// The course type is the course's title, as the tool has no choice of
// installed courses.
exports::SheetInfo Info(const ToolInputs& in, const course::CourseData& data, const QString& wind)
{
    calc::InputSet texts = in.texts;
    texts.course = &data;
    texts.wind = wind;
    return exports::MakeSheetInfo(data.CourseHeader.value(course::kCourseTitle), texts, QDateTime::currentDateTime());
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

// A wind range's crib sheet, written as it is calculated, a wind at a time:
// to standard output, or through the atomic writer into the output file.
// Throws as the calculation does; a position that cannot be written fails
// with its message.
int WriteCribSheet(const ToolInputs& in, const course::CourseData& data, const calc::CalcInput& input,
                   const exports::WindRange& range, FullParts* full)
{
    const exports::CribSheet crib(input, range.winds);
    const exports::SheetInfo info = Info(in, data, range.Text());
    const auto write = [&](QIODevice& out) {
        switch (in.output) {
        case Output::Grid:
            WriteWindBlocks(crib, false, out);
            break;
        case Output::Csv:
            WriteWindBlocks(crib, true, out);
            break;
        case Output::Gpx:
            exports::WriteCribSheetGpx(info, crib, out);
            break;
        case Output::Nmea:
            break;  // refused with a range before this
        case Output::Pdf:
            if (full)
                full->WriteCribSheetPdf(info, crib, out);
            break;
        case Output::Json:
            break;  // refused with a range before this
        }
    };
    try {
        // Every position is checked before the first byte: standard output, a
        // pipe or a device cannot take back half a GPX file.
        if (in.output == Output::Gpx)
            exports::CheckCribSheetGpx(crib);
        if (in.outputFile.isEmpty()) {
            StandardOutput out;
            write(out);
            return kExitOk;  // a failed write is found by FinishOutput
        }
        // A named pipe is waited for, as the shell waits at "> pipe".
        plat::WriteFileAtomicallyStreamed(in.outputFile, write, {},
                                          plat::PipeReader::WaitFor);  // throws plat::FileError, caught in RunTool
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
    shown.inputs = {in.texts.wind,      data.CourseHeader.value(course::kCourseTitle),
                    in.texts.reference, in.texts.length,
                    in.texts.latitude,  in.texts.longitude};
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
QByteArray OutputBytes(const ToolInputs& in, const course::CourseData& data, const calc::GridModel& grid,
                       FullParts* full)
{
    switch (in.output) {
    case Output::Grid:
        return exports::GridTsv(grid).toUtf8();
    case Output::Csv:
        return exports::GridCsv(grid).toUtf8();
    case Output::Gpx:
        return exports::PositionsGpx(Info(in, data, in.texts.wind), grid);
    case Output::Nmea:
        return nmeaout::MakeMarkSentences(grid, data.CourseHeader.value(course::kCourseTitle)).Bytes();
    case Output::Json:
        return share::PositionsJson(ShownOf(in, data, grid));
    case Output::Pdf:
        if (full)
            return full->ResultSheetPdf(Info(in, data, in.texts.wind), grid, data);
        break;
    }
    return {};
}

// ---------------------------------------------------------------------------
// Files

}  // namespace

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

namespace {

// Refuses an output file that is the course file just read or a list of
// courses of the program ("Setup.dat" of the working directory, of this
// program's folder, of the user's program directory): writing it would
// destroy what it was made from. Throws plat::FileError.
void RefuseProgramFiles(const ToolInputs& in)
{
    plat::RefuseSameFile(in.outputFile, in.courseFile, QStringLiteral("the course file"));
    plat::RefuseSameFile(in.outputFile, in.setupFile, QStringLiteral("the set-up file"));
    QStringList lists{course::kSetupFileName, programdir::UserProgramDir() + QLatin1Char('/') + course::kSetupFileName};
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

// ---------------------------------------------------------------------------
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
    case setup::CourseFileState::Same:
        break;
    case setup::CourseFileState::Missing:
        Write(stderr,
              QStringLiteral("kelvane-calc: the course file \"%1\" is missing; using the course the set-up holds\n")
                  .arg(path));
        break;
    case setup::CourseFileState::Changed:
        Write(stderr,
              QStringLiteral("kelvane-calc: the course file \"%1\" has changed since the set-up was saved; using the "
                             "course the set-up holds\n")
                  .arg(path));
        break;
    }
    data = std::move(saved.course);
    return std::nullopt;
}

// ---------------------------------------------------------------------------

int Run(ToolInputs& in, FullParts* full)
{
    if (full && in.gpsOnly)
        return full->RunGpsOnly(in);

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

    if (full && (in.latitudeFromGps || in.longitudeFromGps))
        if (const std::optional<int> noFix = full->TakeGpsPosition(in))
            return *noFix;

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
        return WriteCribSheet(in, data, *check.input, *range, full);
    calc::BuoyPositions positions;
    const calc::GridModel grid = calc::CalculateGrid(*check.input, &positions);

    QByteArray bytes;
    if (in.bearings) {
        QString out;
        for (const QStringList& line : geodesy::BearingsLines(grid, positions, *check.input, in.texts.unit, variation))
            out += in.output == Output::Csv ? exports::CsvLine(line) : line.join(QLatin1Char('\t')) + QLatin1Char('\n');
        bytes = out.toUtf8();
    } else {
        try {
            bytes = OutputBytes(in, data, grid, full);
        } catch (const exports::ExportError& e) {
            return Fail(e.text());
        }
    }
    if (in.outputFile.isEmpty()) {
        Write(stdout, bytes);
        return kExitOk;  // a failed write is found by FinishOutput
    }
    // A named pipe is waited for, as the shell waits at "> pipe".
    plat::WriteFileAtomically(in.outputFile, bytes, {},
                              plat::PipeReader::WaitFor);  // throws plat::FileError, caught in RunTool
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
    const QString programDir = programdir::FindProgramDir(QFile::decodeName(OwnFolder()));
    try {
        racelog::Log log;
        log.Open(racelog::LogFilePath(programDir), racelog::Log::Access::ReadOnly);
        Write(stdout, log.DayCsv(day));
    } catch (const racelog::LogError& e) {
        return Fail(QStringLiteral("kelvane-calc: ") + e.text());
    }
    return kExitOk;
}

}  // namespace

int RunTool(int argc, char** argv, FullParts* full, HandOver handOver)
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
    if (!full && AsksForGps(parser, options))
        return handOver(argv, QStringLiteral("GPS reader"));
    if (const std::optional<QString> error = ReadInputs(parser, options, inputs, full))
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
    if (inputs.output == Output::Pdf) {
        if (!full)
            return handOver(argv, QStringLiteral("PDF writer"));
        full->StartPdf(argc, argv);
    }
    try {
        return Run(inputs, full);
    } catch (const plat::Error& e) {
        Write(stderr, e.text() + QLatin1Char('\n'));
        return kExitFailed;
    }
}

}  // namespace calctool
