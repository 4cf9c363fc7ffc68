// kelvane-calc: the buoy position calculation from the command line.
//
//   kelvane-calc COURSEFILE --wind DEG|FROM:TO:STEP --reference NAME --length VALUE
//                --lat TEXT --lon TEXT [--unit m|nm] [--format ddm|dms]
//                [--output grid|csv|gpx|pdf|nmea|json] [--output-file FILE]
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
// directory as the program finds it (programdir::FindProgramDir), read-only.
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
// Two programs run this: kelvane-calc (kelvane-calc.cpp) with Qt Core alone,
// which starts fast, and kelvane-calc-full (kelvane-calc-full.cpp) with the
// printed sheets, Qt Gui and the GPS (calcfull.h), which kelvane-calc runs
// in its place for --output pdf and for every command line that asks for
// the GPS.
//
// --setup takes every input from a saved set-up; options given too
// override it, and so does COURSEFILE. Without COURSEFILE the course is the
// one the set-up stores; when the file at its path is missing or changed, a
// note on stderr says so and the stored course is used all the same.
//
// A new option: declare it in OptionSet, read it into ToolInputs in
// ReadInputs, add it to kUsage; the help lists it from its declaration.
#pragma once

#include "calc/inputcheck.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

class QIODevice;

namespace calc {
class GridModel;
}
namespace course {
struct CourseData;
}
namespace exports {
class CribSheet;
struct SheetInfo;
}  // namespace exports

namespace calctool {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;   // an error of the calculation itself
constexpr int kExitRefused = 2;  // a refused input or a usage error
constexpr int kExitNoFix = 3;    // no GPS fix in time, or the GPS source cannot be reached

// The values of the choice options, each at the index of its meaning.
enum class Output { Grid, Csv, Gpx, Pdf, Nmea, Json };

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
    QCommandLineOption format{"format", "position text format: ddm DD.MM,MMM X (default) or dms DD.MM.SS,S X",
                              "ddm|dms"};
    QCommandLineOption output{
        "output",
        "grid: tab-separated table as the program's grid shows it (default); csv: the same "
        "table as CSV; gpx: a GPX 1.1 file with one waypoint per buoy and a route; pdf: the "
        "printed sheet, or for a wind range the crib sheet (needs --output-file). With a "
        "wind range, grid and csv give a block per wind headed \"Wind 045\", gpx a waypoint "
        "per buoy and wind named \"NAME W045\"; nmea: NMEA 0183 WPL sentences, one per buoy, and "
        "RTE sentences of the course (one wind only); json: the positions with bearings and distances from the "
        "reference buoy, as the share server's positions.json (one wind only)",
        "grid|csv|gpx|pdf|nmea|json"};
    QCommandLineOption outputFile{"output-file",
                                  "write the output to FILE (whole, or not at all) instead of standard output", "FILE"};
    QCommandLineOption lengths{"lengths", "list the lengths the course offers, one a line"};
    QCommandLineOption bearings{"bearings",
                                "grid and csv: add the true bearing and distance on the WGS84 ellipsoid from the "
                                "reference buoy to every row, then the legs from buoy to buoy and the flat-earth "
                                "differences"};
    QCommandLineOption variation{
        "variation", "with --bearings: magnetic variation, e.g. \"3.5 W\"; adds the magnetic bearing", "TEXT"};
    QCommandLineOption gps{
        "gps",
        "print the fix of a GPS source as two position texts; with COURSEFILE, the source of "
        "\"--lat gps\" and \"--lon gps\". SOURCE: HOST:PORT of a gpsd (default localhost:2947), "
        "tcp://HOST:PORT for NMEA 0183 over TCP, signalk://HOST:PORT for a Signal K server (with the "
        "access token stored for that server by the program), or a serial device path",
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
        return {&wind,       &reference, &length,    &latitude, &longitude, &format,    &output,
                &outputFile, &bearings,  &variation, &gps,      &baud,      &gpsTimeout};
    }
    // The inputs a calculation needs, in the order they are reported missing.
    QList<const QCommandLineOption*> RequiredOptions() const
    {
        return {&wind, &reference, &length, &latitude, &longitude};
    }

    // Every option, in the order the help lists them.
    QList<const QCommandLineOption*> All() const
    {
        return {&help,       &version, &wind,     &reference, &length, &latitude, &longitude,  &unit,  &format, &output,
                &outputFile, &lengths, &bearings, &variation, &gps,    &baud,     &gpsTimeout, &setup, &log};
    }

    void AddTo(QCommandLineParser& parser) const
    {
        for (const QCommandLineOption* option : All())
            parser.addOption(*option);
        parser.addPositionalArgument("COURSEFILE", "a course file (*.crs); with --setup, optional");
    }
};

// What the command line asks for. The GPS source and timeout are read by
// the full tool's GPS part, which keeps them.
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
    bool gpsOnly = false;  // --gps without COURSEFILE: print the fix
    bool latitudeFromGps = false;
    bool longitudeFromGps = false;
    // --setup: the file, and which of its inputs the command line overrides.
    QString setupFile;
    bool courseFileGiven = false;
    struct {
        bool wind, reference, length, latitude, longitude, unit, format;
    } given{};
};

// The GPS reader and the printed sheets, which only kelvane-calc-full links
// (calcfull.h). kelvane-calc has none of them and runs kelvane-calc-full in
// its place for the command lines that need them.
class FullParts {
public:
    virtual ~FullParts() = default;

    // Reads --gps, --baud and --gps-timeout; an error text for a usage error.
    virtual std::optional<QString> ReadGpsInputs(const QCommandLineParser& parser, const OptionSet& o) = 0;
    // --gps without COURSEFILE: prints the fix; the exit status.
    virtual int RunGpsOnly(const ToolInputs& in) = 0;
    // "--lat gps", "--lon gps": the fix's texts put where they would be
    // typed; the exit status when there is no fix.
    virtual std::optional<int> TakeGpsPosition(ToolInputs& in) = 0;
    // Readies the PDF writer, before the run.
    virtual void StartPdf(int argc, char** argv) = 0;
    // The printed sheet of one wind; throws exports::ExportError.
    virtual QByteArray ResultSheetPdf(const exports::SheetInfo& info, const calc::GridModel& grid,
                                      const course::CourseData& data) = 0;
    // The crib sheet of a wind range, written into `out` as it is made.
    virtual void WriteCribSheetPdf(const exports::SheetInfo& info, const exports::CribSheet& crib, QIODevice& out) = 0;
};

// Runs kelvane-calc-full in this process's place, `what` naming the part
// that is missing here; returns (an exit status) only when it cannot.
using HandOver = int (*)(char** argv, const QString& what);

void Write(std::FILE* stream, const QByteArray& bytes);
void Write(std::FILE* stream, const QString& text);
// Prints `message` on stderr; exit status 1.
int Fail(const QString& message);

// The folder of this program's executable as the system knows it, empty
// when unknown.
QByteArray OwnFolder();

// Whether the command line asks for the GPS, which only the full tool reads.
bool AsksForGps(const QCommandLineParser& parser, const OptionSet& o);

// The whole tool, up to its exit status; FinishOutput then closes standard
// output. `full` is null in kelvane-calc, which hands the command lines that
// need it to `handOver`.
int RunTool(int argc, char** argv, FullParts* full, HandOver handOver);
// Standard output is flushed and closed before the exit: output that did not
// reach its file (a full disk, /dev/full) is an error with status 1, never a
// success.
int FinishOutput(int status);

}  // namespace calctool
