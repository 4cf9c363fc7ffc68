// kelvane-calc: the buoy position calculation from the command line.
//
//   kelvane-calc COURSEFILE --wind DEG --reference NAME --length VALUE
//                --lat TEXT --lon TEXT [--unit m|nm] [--format ddm|dms]
//                [--output grid|csv|gpx]
//   kelvane-calc COURSEFILE --lengths [--unit m|nm]
//   kelvane-calc --help
//
// The inputs are judged as the main window judges them, in the window's
// order (course file, wind, reference, length, latitude, longitude), and the
// positions come from the same calculation. A refused input prints the
// program's own message on stderr, nothing on stdout, and exits with 2;
// so does a usage error. Numbers are read and written with the decimal
// separator of the user's locale.
#include "calc/calculation.h"
#include "calc/inputcheck.h"
#include "course/course.h"
#include "course/lengths.h"
#include "geo/position.h"
#include "geo/real48.h"
#include "platform/convert.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <clocale>
#include <cstdio>
#include <optional>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;   // an error of the calculation itself
constexpr int kExitRefused = 2;  // a refused input or a usage error

const char kUsage[] =
    "usage: kelvane-calc COURSEFILE --wind DEG --reference NAME --length VALUE --lat TEXT --lon TEXT\n"
    "                    [--unit m|nm] [--format ddm|dms] [--output grid|csv|gpx]\n"
    "       kelvane-calc COURSEFILE --lengths [--unit m|nm]\n"
    "       kelvane-calc --help\n";

const char kHelp[] =
    "\n"
    "Works out the latitude and longitude of every buoy of a course.\n"
    "\n"
    "  COURSEFILE        a course file (*.crs)\n"
    "  --wind DEG        wind direction, a whole number from 0 to 360\n"
    "  --reference NAME  the reference buoy, one of the course's buoy names\n"
    "  --length VALUE    course length, one of the lengths the course offers or between them\n"
    "  --lat TEXT        latitude of the reference buoy, e.g. \"55.40,123 N\"\n"
    "  --lon TEXT        longitude of the reference buoy, e.g. \"009.05,120 E\"\n"
    "  --unit m|nm       unit of --length and --lengths: meters (default) or nautical miles\n"
    "  --format ddm|dms  position text format: DD.MM,MMM X (default) or DD.MM.SS,S X\n"
    "  --output grid     tab-separated table as the program's grid shows it (default)\n"
    "  --output csv      the same table as CSV\n"
    "  --output gpx      a GPX 1.1 file with one waypoint per buoy\n"
    "  --lengths         list the lengths the course offers, one a line\n"
    "\n"
    "Numbers use the decimal separator of the locale. A refused input prints\n"
    "its message on standard error and exits with status 2.\n";

enum class Output { Grid, Csv, Gpx };

struct Options {
    QString courseFile;
    std::optional<QString> wind, reference, length, latitude, longitude;
    int unit = 0;    // 0 meters, 1 nautical miles
    int format = 0;  // 0 "DD.MM,MMM X", 1 "DD.MM.SS,S X"
    Output output = Output::Grid;
    bool lengths = false;
    bool help = false;
    bool formatGiven = false;
    bool outputGiven = false;
};

void Write(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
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

// Parses the arguments; returns an error text for a usage error, or nothing.
std::optional<QString> ParseArguments(const QStringList& args, Options& options)
{
    bool haveCourse = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString arg = args[i];
        if (!arg.startsWith(QLatin1String("--")) || arg == QLatin1String("--")) {
            if (arg == QLatin1String("--")) {
                if (++i >= args.size())
                    return QStringLiteral("missing COURSEFILE after --");
                arg = args[i];
            }
            if (haveCourse)
                return QStringLiteral("more than one COURSEFILE: ") + arg;
            options.courseFile = arg;
            haveCourse = true;
            continue;
        }
        if (arg == QLatin1String("--help")) {
            options.help = true;
            continue;
        }
        if (arg == QLatin1String("--lengths")) {
            options.lengths = true;
            continue;
        }
        // --name VALUE or --name=VALUE; the value may start with "-" (a wind of -1).
        QString name = arg;
        std::optional<QString> value;
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        if (eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
        }
        auto takeValue = [&]() -> std::optional<QString> {
            if (value)
                return value;
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        std::optional<QString>* target = nullptr;
        if (name == QLatin1String("--wind"))
            target = &options.wind;
        else if (name == QLatin1String("--reference"))
            target = &options.reference;
        else if (name == QLatin1String("--length"))
            target = &options.length;
        else if (name == QLatin1String("--lat"))
            target = &options.latitude;
        else if (name == QLatin1String("--lon"))
            target = &options.longitude;
        else if (name != QLatin1String("--unit") && name != QLatin1String("--format") && name != QLatin1String("--output"))
            return QStringLiteral("unknown option ") + name;

        const std::optional<QString> v = takeValue();
        if (!v)
            return QStringLiteral("missing value for ") + name;
        if (target) {
            *target = *v;
        } else if (name == QLatin1String("--unit")) {
            if (*v == QLatin1String("m"))
                options.unit = 0;
            else if (*v == QLatin1String("nm"))
                options.unit = 1;
            else
                return QStringLiteral("--unit takes m or nm, not ") + *v;
        } else if (name == QLatin1String("--format")) {
            options.formatGiven = true;
            if (*v == QLatin1String("ddm"))
                options.format = 0;
            else if (*v == QLatin1String("dms"))
                options.format = 1;
            else
                return QStringLiteral("--format takes ddm or dms, not ") + *v;
        } else {
            options.outputGiven = true;
            if (*v == QLatin1String("grid"))
                options.output = Output::Grid;
            else if (*v == QLatin1String("csv"))
                options.output = Output::Csv;
            else if (*v == QLatin1String("gpx"))
                options.output = Output::Gpx;
            else
                return QStringLiteral("--output takes grid, csv or gpx, not ") + *v;
        }
    }
    if (options.help)
        return std::nullopt;
    if (!haveCourse)
        return QStringLiteral("missing COURSEFILE");
    const bool anyInput = options.wind || options.reference || options.length || options.latitude || options.longitude;
    if (options.lengths) {
        if (anyInput || options.formatGiven || options.outputGiven)
            return QStringLiteral("--lengths takes only --unit");
        return std::nullopt;
    }
    const std::pair<const std::optional<QString>*, const char*> required[] = {
        {&options.wind, "--wind"},     {&options.reference, "--reference"}, {&options.length, "--length"},
        {&options.latitude, "--lat"}, {&options.longitude, "--lon"},
    };
    for (const auto& [option, optionName] : required)
        if (!*option)
            return QStringLiteral("missing ") + QLatin1String(optionName);
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Output

QString TabLine(const calc::GridModel& grid, int row)
{
    return grid.Cell(0, row) + QLatin1Char('\t') + grid.Cell(1, row) + QLatin1Char('\t') + grid.Cell(2, row);
}

QString GridText(const calc::GridModel& grid)
{
    QString out;
    for (int r = 0; r < grid.RowCount(); ++r)
        out += TabLine(grid, r) + QLatin1Char('\n');
    return out;
}

// A CSV field: quoted when it holds a comma, a quote or a line break, with
// quotes doubled.
QString CsvField(const QString& field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) && !field.contains(QLatin1Char('\r')) &&
        !field.contains(QLatin1Char('\n')))
        return field;
    QString quoted = field;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvText(const calc::GridModel& grid)
{
    QString out;
    for (int r = 0; r < grid.RowCount(); ++r) {
        for (int c = 0; c < calc::GridModel::kColumns; ++c) {
            if (c > 0)
                out += QLatin1Char(',');
            out += CsvField(grid.Cell(c, r));
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

// Text content for XML: the five special characters as entities, characters
// that XML 1.0 does not allow replaced by U+FFFD.
QString XmlEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const char16_t u = ch.unicode();
        if (u == u'&')
            out += QLatin1String("&amp;");
        else if (u == u'<')
            out += QLatin1String("&lt;");
        else if (u == u'>')
            out += QLatin1String("&gt;");
        else if (u == u'"')
            out += QLatin1String("&quot;");
        else if (u == u'\'')
            out += QLatin1String("&apos;");
        else if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            out += QChar(0xFFFD);
        else if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += ch;
            out += text[++i];
        } else if (ch.isSurrogate())
            out += QChar(0xFFFD);
        else
            out += ch;
    }
    return out;
}

// Decimal degrees with 7 decimals and a point, whatever the locale.
QString Degrees(geo::Extended value)
{
    QString text = QString::number(static_cast<double>(value), 'f', 7);
    if (text == QLatin1String("-0.0000000"))
        text.remove(0, 1);
    return text;
}

QString GpxText(const calc::GridModel& grid, const calc::BuoyPositions& positions)
{
    QString out = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"kelvane-calc\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n");
    for (int k = 0; k < positions.latitudes.size() && k < positions.longitudes.size(); ++k) {
        // GPX wants longitudes in -180..180; the grid writes them unwrapped.
        geo::Extended lon = positions.longitudes[k];
        if (lon >= 180)
            lon -= 360;
        else if (lon < -180)
            lon += 360;
        out += QStringLiteral("  <wpt lat=\"") + Degrees(positions.latitudes[k]) + QStringLiteral("\" lon=\"") + Degrees(lon) +
               QStringLiteral("\">\n");
        out += QStringLiteral("    <name>") + XmlEscaped(grid.Cell(0, k + 1)) + QStringLiteral("</name>\n");
        out += QStringLiteral("  </wpt>\n");
    }
    out += QStringLiteral("</gpx>\n");
    return out;
}

// ---------------------------------------------------------------------------

int Run(const Options& options)
{
    // Course file.
    course::CourseReadResult read;
    try {
        read = course::ReadCourseFile(options.courseFile);
    } catch (const plat::FileError& e) {
        return Refuse(e.text());
    }
    if (!read.ok)
        return Refuse(read.message);
    const course::CourseData& data = read.data;
    const QStringList items = course::LengthItems(data.CourseHeader, options.unit);

    if (options.lengths) {
        QString out;
        for (const QString& item : items)
            out += item + QLatin1Char('\n');
        Write(stdout, out);
        return kExitOk;
    }

    // Wind: the check on leaving the field.
    const QString& windText = *options.wind;
    if (windText.isEmpty())
        return Refuse(calc::MissingDataMessage());
    const calc::LeaveCheck wind = calc::WindLeave(windText);
    if (wind.colour != calc::Validity::Normal)
        return Refuse(wind.message);

    // Reference: one of the buoy names, exactly.
    const QStringList names = data.BuoyNames();
    const QString& reference = *options.reference;
    if (reference.isEmpty())
        return Refuse(calc::MissingDataMessage());
    if (!names.contains(reference))
        return Refuse(calc::ChooseFromListMessage());

    // Length: inside the offered range, then to nautical miles.
    const QString& lengthText = *options.length;
    if (lengthText.isEmpty())
        return Refuse(calc::MissingDataMessage());
    geo::Real48 lengthNM;
    try {
        if (!calc::LengthInRange(lengthText, items))
            return Refuse(calc::LengthRangeMessage(items));
        lengthNM = course::LengthToNM(plat::StrToFloat(lengthText), options.unit);
    } catch (const plat::ConvertError& e) {
        return Refuse(e.text());
    }

    // Positions.
    geo::Real48 position[2];
    const QString* texts[2] = {&*options.latitude, &*options.longitude};
    for (int i = 0; i < 2; ++i) {
        const bool longitude = i == 1;
        if (texts[i]->isEmpty())
            return Refuse(calc::MissingDataMessage());
        position[i] = geo::ParsePosition(*texts[i], longitude, options.format);
        if (geo::IsPositionFailure(position[i]))
            return Refuse(calc::PositionMessage(geo::RoundToInt(position[i]), longitude, options.format));
    }

    calc::CalcInput input;
    input.course = &data;
    input.wind = calc::WindValue(windText);
    input.reference = reference;
    input.buoyNames = names;
    input.lengthNM = lengthNM;
    input.refLatitude = position[0];
    input.refLongitude = position[1];
    input.format = options.format;
    calc::BuoyPositions positions;
    const calc::GridModel grid = calc::CalculateGrid(input, &positions);

    switch (options.output) {
    case Output::Grid:
        Write(stdout, GridText(grid));
        break;
    case Output::Csv:
        Write(stdout, CsvText(grid));
        break;
    case Output::Gpx:
        Write(stdout, GpxText(grid, positions));
        break;
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    plat::UseSystemDecimalSeparator();

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));

    Options options;
    if (const std::optional<QString> error = ParseArguments(args, options))
        return UsageError(*error);
    if (options.help) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    try {
        return Run(options);
    } catch (const plat::Error& e) {
        Write(stderr, e.text() + QLatin1Char('\n'));
        return kExitFailed;
    }
}
