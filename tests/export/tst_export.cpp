// The written positions read back: GPX by gpsbabel, the sheets' PDF text by
// pdftotext, CSV byte for byte; the crib sheet's range rules and rows.
//
// Positions compare "to the last shown digit": a decimal degree read back is
// turned into thousandths of a minute (or tenths of a second) and must give
// the grid text's own number, modulo a full turn for longitudes.
#include "calc/calctest.h"
#include "export/cribsheet.h"
#include "export/degrees.h"
#include "export/positionfiles.h"
#include "export/sheet.h"
#include "geo/position.h"
#include "platform/convert.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>

namespace {

// Minimal RFC 4180 reader for what the tools print: rows of fields.
QList<QStringList> ParseCsv(const QString& text)
{
    // A field goes into `row`, and a row into `rows`, only when its separator is met, so the three
    // variables always hold finished rows, the open row and the open field.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes a comma or line break is data. Only a quote has a meaning here, and it
        // needs one character of lookahead to tell a doubled quote from the closing one.
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                // Skips the second quote of the pair, which would otherwise be taken as the
                // closing one: `"Gate, ""A"""` gives Gate, "A" as one field.
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            // The last field of a line has no comma after it, so the line break has to store it
            // before the row is closed. An empty line therefore gives a row with one empty field.
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else if (c != QLatin1Char('\r')) {
            // Carriage returns outside quotes are dropped, so text with CRLF and with LF line ends
            // gives the same rows.
            field += c;
        }
    }
    // Keeps a last line that has no line break. After a final line break both are empty, and no
    // extra row is added that would upset the row counts the tests compare.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

// A shown position text as a whole number of its last digit: thousandths of
// a minute (format 0) or tenths of a second (format 1), signed.
struct Shown {
    // `units` is negative for south and west; `perDegree` is how many of those units make one
    // degree, so that decimal degrees can be brought to the same scale.
    long long units = 0;
    long long perDegree = 0;
};

// Tells the format from the number of fields, not from a parameter. The text must hold a blank and
// a hemisphere letter, because both parts are read without a check.
Shown ReadShown(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    // Point and comma both separate, so "55.40,123" gives three fields and "55.40.07,4" gives
    // four.
    const QStringList fields = parts[0].split(QRegularExpression(QStringLiteral("[.,]")));
    Shown s;
    if (fields.size() == 3) {
        s.perDegree = 60000;
        // Whole numbers keep the comparison free of rounding: 55.40,123 is 55 * 60000 + 40 * 1000
        // + 123 = 3340123.
        s.units = fields[0].toLongLong() * 60000 + fields[1].toLongLong() * 1000 + fields[2].toLongLong();
    } else {
        s.perDegree = 36000;
        // One minute is 600 tenths of a second, so 55.40.07,4 is 1980000 + 24000 + 70 + 4 =
        // 2004074.
        s.units = fields[0].toLongLong() * 36000 + fields[1].toLongLong() * 600 + fields[2].toLongLong() * 10 +
                  fields[3].toLongLong();
    }
    // The sign is put on the whole sum, since the degrees field alone could not carry it for a
    // position such as 00.30,000 S.
    if (parts[1] == QLatin1String("S") || parts[1] == QLatin1String("W"))
        s.units = -s.units;
    return s;
}

// True when `degrees` read back is the shown text to its last digit.
bool SamePosition(const QString& shown, double degrees, bool longitude)
{
    const Shown s = ReadShown(shown);
    // Rounding absorbs what the seven decimals of a written degree lose: 55.6687167 * 60000 is
    // 3340123.002, which becomes 3340123 and matches 55.40,123 exactly.
    long long diff = std::llround(degrees * static_cast<double>(s.perDegree)) - s.units;
    // The grid may show 180.00,600 E where the file holds -179.99. The difference is then
    // -10799400 - 10800600 = -21600000, exactly one turn of 360 * 60000, and its remainder is 0.
    if (longitude)
        diff %= 360 * s.perDegree;
    return diff == 0;
}

QString Tool(const QString& name)
{
    // An empty string means the tool is not on the search path; callers test for that and skip
    // instead of failing.
    return QStandardPaths::findExecutable(name);
}

// Runs a tool to its end and returns its standard output as UTF-8 text.
QString Run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    // A tool that does not start, takes more than a minute or ends with an error code gives its
    // error text instead of output. The caller's next comparison then fails and can show the
    // reason.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("FAILED: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Four buoys around the reference: north, east and south-west of it, one
// named with a comma, quotes, an ampersand and letters beyond ASCII.
course::CourseData FourBuoys()
{
    // The coordinates are x to the right and y downwards, so y = 50 lies north of the reference at
    // y = 100. Each neighbour is 50 units away along an axis, or along both for the south-west
    // one.
    return calctest::MakeCourse({{"Ref", "100", "100"},
                                 {"North", "100", "50"},
                                 {"Gate, \"A\" & Ærø", "150", "100"},
                                 {"Südwest <1>", "50", "150"}});
}

// The calculation gets the reference position parsed from the same text that Info() passes on
// unparsed. Tests that use both must give them the same latitude, longitude, wind and format, or
// the file's description would not fit its positions.
calc::CalcInput Input(const course::CourseData& data, const QString& lat, const QString& lon, int wind, int format)
{
    calc::CalcInput input = calctest::MakeInput(data, QStringLiteral("Ref"), wind);
    // The second argument chooses between latitude (false) and longitude (true), and the format
    // must be the one the text is written in.
    input.refLatitude = geo::ParsePosition(lat, false, format);
    input.refLongitude = geo::ParsePosition(lon, true, format);
    input.format = format;
    return input;
}

exports::SheetInfo Info(const QString& lat, const QString& lon, int wind, int format)
{
    exports::SheetInfo info;
    info.courseType = QStringLiteral("Four buoys");
    info.courseTitle = QStringLiteral("Test course");
    info.wind = QString::number(wind);
    info.reference = QStringLiteral("Ref");
    info.length = QStringLiteral("1852");
    info.unit = 0;
    info.refLatitude = lat;
    info.refLongitude = lon;
    info.format = format;
    // A fixed UTC time, because the GPX and PDF tests look for this exact moment in the output.
    info.time = QDateTime(QDate(2026, 6, 1), QTime(10, 30), Qt::UTC);
    return info;
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure. The file is closed when `file` goes out of scope, so its
    // bytes are flushed before an external tool opens it.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

// The tests build positions with CalculateGrid, write them in one format and read them back with
// something other than the writer: a tool, an XML reader or ParseCsv. What they expect comes from
// the grid or from literals worked out by hand.
class TestExport : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each of its data rows, so a separator set
    // elsewhere cannot leak in. The grid texts keep their comma regardless, as "55.40,500 N" in
    // the CSV test shows.
    void init() { plat::SetDecimalSeparator(QLatin1Char('.')); }

    // Qt Test pairs a function with its table by name: the `_data` slot fills the rows and the
    // function without the suffix runs once for each.
    void shownDegrees_data();
    void shownDegrees();
    void positionBeyondAPoleIsRefused();
    void gpxReadBackByGpsbabel_data();
    void gpxReadBackByGpsbabel();
    void sheetInfoIsTheTypedInputs();
    void gpxMetadataAndRoute();
    void gpxOfManyWindsNamesEachWaypoint();
    void csvQuotesNamesAndIsUtf8();
    void clipboardTextIsTheGridWithItsHeader();
    void windRange_data();
    void windRange();
    void cribSheetRowsAreSingleCalculations();
    void pageSizeFromTheLocalePaper();
    void resultSheetPdfHoldsEveryPosition();
    void cribSheetPdfHoldsEveryPositionOnNumberedPages();

private:
    // Removed together with the test object. Each test that writes here uses its own file name,
    // and the GPX test overwrites its file for every data row.
    QTemporaryDir dir_;
};

void TestExport::shownDegrees_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<QString>("degrees");

    QTest::newRow("whole minutes") << "55.40,000 N" << false << "55.6666667";
    // The degrees come from the shown digits, not from a more exact position behind them: 9 +
    // 5.887 / 60 = 9.0981167.
    QTest::newRow("thousandths read as shown") << "09.05,887 E" << true << "9.0981167";
    QTest::newRow("south is negative") << "00.30,000 S" << false << "-0.5000000";
    // Negating zero could print as "-0.0000000", so this case needs a row of its own.
    QTest::newRow("zero south has no sign") << "00.00,000 S" << false << "0.0000000";
    // Four fields mean seconds: 55 + 40 / 60 + 30.5 / 3600 = 55.6751389.
    QTest::newRow("tenths of a second") << "55.40.30,5 N" << false << "55.6751389";
    QTest::newRow("the north pole") << "90.00,000 N" << false << "90.0000000";
    QTest::newRow("the south pole") << "90.00,000 S" << false << "-90.0000000";
    // Both ends of the longitude range are kept with their own sign; only a value beyond them is
    // wrapped.
    QTest::newRow("180 east stays") << "180.00,000 E" << true << "180.0000000";
    QTest::newRow("180 west stays") << "180.00,000 W" << true << "-180.0000000";
    // 0.600 minutes are 0.01 degree, so this is 180.01, and 180.01 - 360 = -179.99.
    QTest::newRow("past 180 east wraps west") << "180.00,600 E" << true << "-179.9900000";
    QTest::newRow("past 180 west wraps east") << "181.00.00,0 W" << true << "179.0000000";
    // A full turn is taken off: -360.5 + 360 = -0.5.
    QTest::newRow("more than a turn") << "360.30,000 W" << true << "-0.5000000";
}

void TestExport::shownDegrees()
{
    QFETCH(QString, text);
    QFETCH(bool, longitude);
    QFETCH(QString, degrees);
    // The last argument is the name put in front of an error message. These rows are all valid, so
    // it has no effect on the result.
    QCOMPARE(exports::ShownDegrees(text, longitude, QStringLiteral("B")), degrees);
}

void TestExport::positionBeyondAPoleIsRefused()
{
    // One last digit beyond the pole, a whole degree beyond it, a longitude letter on a latitude,
    // and two decimals where the format has three.
    for (const QString& text : {QStringLiteral("90.00,001 N"), QStringLiteral("91.00,000 S"),
                                QStringLiteral("55.40,000 E"), QStringLiteral("55.40,00 N")}) {
        // A plain try block is used because the message is tested too: it has to begin with the
        // given name and quote the refused text, so that a user can find the buoy.
        try {
            exports::ShownDegrees(text, false, QStringLiteral("Top"));
            QFAIL(qPrintable(text + " was accepted"));
        } catch (const exports::ExportError& e) {
            QVERIFY2(e.text().startsWith(QLatin1String("Top: ")) && e.text().contains(text), qPrintable(e.text()));
        }
    }
    // A whole file is refused, not written in part.
    calc::GridModel grid;
    // Cells are addressed by column and then row: column 0 is the name, 1 the latitude and 2 the
    // longitude, with row 0 left for the header. The good buoy comes first, so the refusal must
    // still happen after a row that could have been written.
    grid.SetRowCount(3);
    grid.SetCell(0, 1, QStringLiteral("Ref"));
    grid.SetCell(1, 1, QStringLiteral("89.59,900 N"));
    grid.SetCell(2, 1, QStringLiteral("09.05,000 E"));
    grid.SetCell(0, 2, QStringLiteral("Over"));
    grid.SetCell(1, 2, QStringLiteral("90.00,400 N"));
    grid.SetCell(2, 2, QStringLiteral("09.05,000 E"));
    QVERIFY_THROWS_EXCEPTION(exports::ExportError, exports::PositionsCsv(grid));
    QVERIFY_THROWS_EXCEPTION(exports::ExportError, exports::PositionsGpx(exports::SheetInfo(), grid));
}

void TestExport::gpxReadBackByGpsbabel_data()
{
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    QTest::addColumn<int>("wind");
    QTest::addColumn<int>("format");

    QTest::newRow("north sea") << "55.40,123 N"
                               << "009.05,120 E" << 217 << 0;
    QTest::newRow("north sea in seconds") << "55.40.07,4 N"
                                          << "009.05.07,2 E" << 33 << 1;
    // The reference is 1.5 minutes from the pole, where meridians lie so close together that a
    // small distance east or west is a large change of longitude.
    QTest::newRow("near the north pole") << "89.58,500 N"
                                         << "009.05,000 E" << 30 << 0;
    QTest::newRow("near the south pole") << "89.58,500 S"
                                         << "150.00,000 W" << 300 << 0;
    // Only 0.2 minutes are left to the 180th meridian, less than the half minute or so between the
    // buoys, so the layout reaches across it. The shown text and the written longitude may then
    // differ by a full turn.
    QTest::newRow("across 180 going east") << "10.00,000 S"
                                           << "179.59,800 E" << 90 << 0;
    QTest::newRow("across 180 going west") << "60.00.00,0 N"
                                           << "179.59.50,0 W" << 270 << 1;
}

void TestExport::gpxReadBackByGpsbabel()
{
    const QString gpsbabel = Tool(QStringLiteral("gpsbabel"));
    // The tool is optional on a build machine, so the test is skipped, not failed, without it.
    if (gpsbabel.isEmpty())
        QSKIP("gpsbabel is not installed");
    QFETCH(QString, lat);
    QFETCH(QString, lon);
    QFETCH(int, wind);
    QFETCH(int, format);

    const course::CourseData data = FourBuoys();
    const calc::GridModel grid = calc::CalculateGrid(Input(data, lat, lon, wind, format));
    const QString path = dir_.filePath(QStringLiteral("read-back.gpx"));
    QVERIFY(Write(path, exports::PositionsGpx(Info(lat, lon, wind, format), grid)));

    // The same file is read twice, first for its waypoints and then, with -r, for its route
    // points. Both must hold all buoys in the grid's order.
    for (const bool route : {false, true}) {
        // The output file "-" is standard output, which is what Run() returns.
        QStringList args{QStringLiteral("-i"), QStringLiteral("gpx"),    QStringLiteral("-f"), path,
                         QStringLiteral("-o"), QStringLiteral("unicsv"), QStringLiteral("-F"), QStringLiteral("-")};
        if (route)
            args.prepend(QStringLiteral("-r"));
        const QString out = Run(gpsbabel, args);
        const QList<QStringList> rows = ParseCsv(out);
        // The grid counts its own header row, so the two sizes agree without an adjustment. If the
        // tool failed, its error text gives the wrong rows and the test stops here, before any
        // field is indexed.
        QCOMPARE(rows.size(), grid.RowCount());  // header + one per buoy
        QCOMPARE(rows[0].mid(0, 4), QStringList({"No", "Latitude", "Longitude", "Name"}));
        for (int r = 1; r < grid.RowCount(); ++r) {
            const QStringList& row = rows[r];
            QCOMPARE(row.value(3), grid.Cell(0, r));
            QVERIFY2(SamePosition(grid.Cell(1, r), row[1].toDouble(), false),
                     qPrintable(grid.Cell(1, r) + " read back as " + row[1]));
            QVERIFY2(SamePosition(grid.Cell(2, r), row[2].toDouble(), true),
                     qPrintable(grid.Cell(2, r) + " read back as " + row[2]));
            // SamePosition accepts longitudes a full turn apart, so the range has to be checked
            // separately.
            QVERIFY(row[2].toDouble() >= -180 && row[2].toDouble() <= 180);
        }
    }
}

// Every fact of a written result is the input typed for it, the course
// title from the course itself.
void TestExport::sheetInfoIsTheTypedInputs()
{
    // The unit is set to 1 although Info() gives 0, and the format to 1, so that a value left at
    // zero is noticed. For this reason the unit is compared with a literal and not with
    // `expected`.
    const course::CourseData data = FourBuoys();
    const exports::SheetInfo expected = Info(QStringLiteral("55.40.07,4 N"), QStringLiteral("009.05.07,2 E"), 217, 1);
    const calc::InputSet texts{.course = &data,
                               .wind = expected.wind,
                               .reference = expected.reference,
                               .length = expected.length,
                               .latitude = expected.refLatitude,
                               .longitude = expected.refLongitude,
                               .unit = 1,
                               .format = expected.format};
    const exports::SheetInfo info = exports::MakeSheetInfo(expected.courseType, texts, expected.time);
    const QStringList made{info.courseType, info.courseTitle, info.wind,        info.reference,
                           info.length,     info.refLatitude, info.refLongitude};
    QCOMPARE(made, (QStringList{expected.courseType, expected.courseTitle, expected.wind, expected.reference,
                                expected.length, expected.refLatitude, expected.refLongitude}));
    QCOMPARE(info.unit, 1);
    QCOMPARE(info.format, 1);
    QCOMPARE(info.time, expected.time);

    // Without a course there is no title.
    calc::InputSet noCourse = texts;
    // A null course is valid input here and leaves only the title empty.
    noCourse.course = nullptr;
    QCOMPARE(exports::MakeSheetInfo(expected.courseType, noCourse, expected.time).courseTitle, QString());
}

void TestExport::gpxMetadataAndRoute()
{
    const course::CourseData data = FourBuoys();
    const QString lat = QStringLiteral("55.40,123 N"), lon = QStringLiteral("009.05,120 E");
    const calc::GridModel grid = calc::CalculateGrid(Input(data, lat, lon, 45, 0));
    QXmlStreamReader xml(exports::PositionsGpx(Info(lat, lon, 45, 0), grid));

    // `path` is the stack of open elements. It tells apart the many elements called "name": the
    // file's own, a waypoint's and a route point's.
    QStringList waypoints, routePoints, path;
    QXmlStreamAttributes course;
    QString metadataName, metadataTime, desc;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            // Pushed at each start and popped at each end. An empty element reports both a start
            // and an end, so the stack stays balanced for it as well.
            path << xml.name().toString();
            // The attributes are copied now because the reader moves on with the next token.
            if (xml.name() == QLatin1String("course"))
                course = xml.attributes();
        } else if (xml.isEndElement()) {
            path.removeLast();
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            const QString where = path.join(QLatin1Char('/'));
            if (where == QLatin1String("gpx/metadata/name"))
                metadataName = xml.text().toString();
            else if (where == QLatin1String("gpx/metadata/desc"))
                desc = xml.text().toString();
            else if (where == QLatin1String("gpx/metadata/time"))
                metadataTime = xml.text().toString();
            else if (where == QLatin1String("gpx/wpt/name"))
                waypoints << xml.text().toString();
            else if (where == QLatin1String("gpx/rte/rtept/name"))
                routePoints << xml.text().toString();
        }
    }
    // The loop also ends at a parse error, so without this check a broken document would be judged
    // only by what was read before the fault.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    const QStringList names = calctest::BuoyNames(data);
    // The names hold "&", "<" and quotes, so equality also shows that they were escaped on writing
    // and came back whole.
    QCOMPARE(waypoints, names);
    QCOMPARE(routePoints, names);  // the course file's order
    QCOMPARE(metadataName, QString("Four buoys"));
    QCOMPARE(metadataTime, QString("2026-06-01T10:30:00Z"));
    QCOMPARE(desc, QString("Test course; wind 45; length 1852 M; reference buoy Ref at 55.40,123 N 009.05,120 E"));
    QCOMPARE(course.value("wind").toString(), QString("45"));
    QCOMPARE(course.value("length").toString(), QString("1852"));
    QCOMPARE(course.value("unit").toString(), QString("M"));
    QCOMPARE(course.value("reference").toString(), QString("Ref"));
    // Here too the typed text is the source: 55 + 40.123 / 60 = 55.6687167 and 9 + 5.120 / 60 =
    // 9.0853333.
    QCOMPARE(course.value("lat").toString(), QString("55.6687167"));
    QCOMPARE(course.value("lon").toString(), QString("9.0853333"));
}

void TestExport::gpxOfManyWindsNamesEachWaypoint()
{
    const course::CourseData data = FourBuoys();
    // Gives 350, 0 and 10. The range crosses north on purpose, to show that the wind tags are
    // padded to three digits: W000 and W010.
    const exports::WindRange range = exports::ParseWindRange(QStringLiteral("350:10:10"));
    QVERIFY(range.ok());
    const exports::CribSheet crib =
        exports::MakeCribSheet(Input(data, "55.40,123 N", "009.05,120 E", 0, 0), range.winds);
    const QString text = QString::fromUtf8(exports::PositionsGpx(Info("55.40,123 N", "009.05,120 E", 0, 0), crib));
    for (const char* tag : {"W350", "W000", "W010"}) {
        // The raw text is searched, which works because "North" holds nothing that XML would
        // escape.
        QVERIFY(text.contains(QStringLiteral("<name>North %1</name>").arg(tag)));
        QVERIFY(text.contains(QStringLiteral("<name>%1</name>").arg(tag)));  // the route of that wind
    }
    // Four buoys for each of three winds make 12 waypoints, while each wind has a single route.
    QCOMPARE(text.count(QStringLiteral("<wpt ")), 12);
    QCOMPARE(text.count(QStringLiteral("<rte>")), 3);
}

void TestExport::csvQuotesNamesAndIsUtf8()
{
    const course::CourseData data = FourBuoys();
    const calc::GridModel grid = calc::CalculateGrid(Input(data, "55.40,000 N", "009.05,000 E", 0, 0));
    const QByteArray csv = exports::PositionsCsv(grid);
    // With wind 0 the 50 units are half a minute of latitude. Eastwards that is 0.5 / cos(55.67°)
    // = 0.887 minutes, hence 09.05,887 and 09.04,113. The shown positions are quoted for their
    // comma. The literal is split after \xbc because a hex escape would otherwise take the
    // following "d" as another digit.
    const QByteArray expected =
        "Name of Buoy,Lattitude,Longtitude,Latitude (decimal degrees),Longitude (decimal degrees)\r\n"
        "Ref,\"55.40,000 N\",\"09.05,000 E\",55.6666667,9.0833333\r\n"
        "North,\"55.40,500 N\",\"09.05,000 E\",55.6750000,9.0833333\r\n"
        "\"Gate, \"\"A\"\" & \xc3\x86r\xc3\xb8\",\"55.40,000 N\",\"09.05,887 E\",55.6666667,9.0981167\r\n"
        "S\xc3\xbc"
        "dwest <1>,\"55.39,500 N\",\"09.04,113 E\",55.6583333,9.0685500\r\n";
    QCOMPARE(csv, expected);
    // Read back by a CSV reader, every field is the grid's text.
    const QList<QStringList> rows = ParseCsv(QString::fromUtf8(csv));
    // Only the first three columns are compared below, as the decimal degrees are added by the
    // export and have no cell in the grid.
    QCOMPARE(rows.size(), grid.RowCount());
    for (int r = 1; r < grid.RowCount(); ++r)
        QCOMPARE(rows[r].mid(0, 3), QStringList({grid.Cell(0, r), grid.Cell(1, r), grid.Cell(2, r)}));
}

void TestExport::clipboardTextIsTheGridWithItsHeader()
{
    const course::CourseData data = FourBuoys();
    const calc::GridModel grid = calc::CalculateGrid(Input(data, "55.40,000 N", "009.05,000 E", 0, 0));
    // Tabs separate the fields, so commas and quotes in a name stay as they are, unlike in the
    // CSV. Lines end with a plain line feed, the last one included.
    QCOMPARE(exports::GridTsv(grid), QString("Name of Buoy\tLattitude\tLongtitude\n"
                                             "Ref\t55.40,000 N\t09.05,000 E\n"
                                             "North\t55.40,500 N\t09.05,000 E\n"
                                             "Gate, \"A\" & Ærø\t55.40,000 N\t09.05,887 E\n"
                                             "Südwest <1>\t55.39,500 N\t09.04,113 E\n"));
}

void TestExport::windRange_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QList<int>>("winds");  // empty: refused
    QTest::addColumn<QString>("error");     // start of the message

    QTest::newRow("plain") << "0"
                           << "20"
                           << "5" << QList<int>{0, 5, 10, 15, 20} << "";
    // A range that ends below its start is carried through north: 350, 355, then 360 and on,
    // written as 0, 5, 10.
    QTest::newRow("to below from wraps through 360") << "350"
                                                     << "10"
                                                     << "5" << QList<int>{350, 355, 0, 5, 10} << "";
    QTest::newRow("a step past the end stops before it") << "10"
                                                         << "25"
                                                         << "10" << QList<int>{10, 20} << "";
    // 360 is reached without wrapping and stays 360. In the next row it is the start of a wrapping
    // range and becomes 0.
    QTest::newRow("360 kept without wrapping") << "350"
                                               << "360"
                                               << "10" << QList<int>{350, 360} << "";
    QTest::newRow("from 360 wraps to 0") << "360"
                                         << "5"
                                         << "5" << QList<int>{0, 5} << "";
    // Equal ends mean one wind, not a full turn, and the step does not matter.
    QTest::newRow("one wind") << "45"
                              << "45"
                              << "90" << QList<int>{45} << "";
    // 1 to 359 and then 0 make exactly 360 rows. The list is too long to write out, so windRange()
    // recognises this row by its name, which must be changed in both places.
    QTest::newRow("360 rows are allowed") << "1"
                                          << "0"
                                          << "1" << QList<int>() << "";
    // 0 does not wrap to reach 360, so both ends count: 361 rows, one over the limit.
    QTest::newRow("361 rows are refused") << "0"
                                          << "360"
                                          << "1" << QList<int>() << "A crib sheet has at most 360 rows";
    QTest::newRow("from not a number") << "a"
                                       << "10"
                                       << "5" << QList<int>() << "Wind from must be a whole number";
    QTest::newRow("from empty") << ""
                                << "10"
                                << "5" << QList<int>() << "Wind from must be a whole number";
    QTest::newRow("to above 360") << "0"
                                  << "361"
                                  << "5" << QList<int>() << "Wind to must be a whole number";
    QTest::newRow("to below 0") << "0"
                                << "-5"
                                << "5" << QList<int>() << "Wind to must be a whole number";
    QTest::newRow("step 0") << "0"
                            << "10"
                            << "0" << QList<int>() << "Step must be a whole number from 1 to 90";
    QTest::newRow("step 91") << "0"
                             << "10"
                             << "91" << QList<int>() << "Step must be a whole number from 1 to 90";
    QTest::newRow("step a fraction") << "0"
                                     << "10"
                                     << "2.5" << QList<int>() << "Step must be a whole number";
}

void TestExport::windRange()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, step);
    QFETCH(QList<int>, winds);
    QFETCH(QString, error);

    const exports::WindRange range = exports::ParseWindRange(from, to, step);
    // The one-string form must agree with the three separate fields. This is compared before the
    // error branch, so for refused input both forms must give the same empty list.
    QCOMPARE(exports::ParseWindRange(from + ":" + to + ":" + step).winds, range.winds);
    if (!error.isEmpty()) {
        QVERIFY2(range.error.startsWith(error), qPrintable(range.error));
        QVERIFY(range.winds.isEmpty());
        // Leaves before ok() is tested, which a refused range would not pass.
        return;
    }
    QVERIFY2(range.ok(), qPrintable(range.error));
    // Checks the size and both ends instead of every wind; the last value, 0, shows that the range
    // wrapped.
    if (QByteArray(QTest::currentDataTag()) == "360 rows are allowed") {
        QCOMPARE(range.winds.size(), 360);
        QCOMPARE(range.winds.front(), 1);
        QCOMPARE(range.winds.back(), 0);
        return;
    }
    QCOMPARE(range.winds, winds);
}

void TestExport::cribSheetRowsAreSingleCalculations()
{
    const course::CourseData data = FourBuoys();
    const calc::CalcInput base = Input(data, "55.40,123 N", "009.05,120 E", 0, 1);
    // 190 lies below 200, so the end is 190 + 360 = 550. (550 - 200) / 7 = 50 steps give 51 rows,
    // the last of which is exactly 190.
    const exports::WindRange range =
        exports::ParseWindRange(QStringLiteral("200"), QStringLiteral("190"), QStringLiteral("7"));
    QVERIFY(range.ok());
    QCOMPARE(range.winds.size(), 51);  // 200, 207, ... 550 - 360
    const exports::CribSheet crib = exports::MakeCribSheet(base, range.winds);
    QCOMPARE(crib.BuoyNames(), calctest::BuoyNames(data));

    // The CSV, read back, row by row against a calculation of that wind alone.
    const QList<QStringList> rows = ParseCsv(QString::fromUtf8(exports::CribSheetCsv(crib)));
    QCOMPARE(rows.size(), 1 + range.winds.size());
    QCOMPARE(rows[0].mid(0, 3), QStringList({"Wind", "Ref Lattitude", "Ref Longtitude"}));
    // Column 0 is the wind and each buoy takes two columns, so the third buoy's latitude is at 1 +
    // 2 * 2 = 5.
    QCOMPARE(rows[0][5], QString("Gate, \"A\" & Ærø Lattitude"));
    for (qsizetype i = 0; i < range.winds.size(); ++i) {
        // Only the wind differs from the shared input, so a crib sheet row that carries anything
        // over from the row before it shows up as a difference.
        calc::CalcInput single = base;
        single.wind = range.winds[i];
        const calc::GridModel grid = calc::CalculateGrid(single);
        QStringList expected{QString::number(range.winds[i])};
        for (int r = 1; r < grid.RowCount(); ++r)
            expected << grid.Cell(1, r) << grid.Cell(2, r);
        // The CSV has a header in row 0, so wind i is in row i + 1.
        QCOMPARE(rows[i + 1], expected);
    }
}

void TestExport::pageSizeFromTheLocalePaper()
{
    // Paper sizes arrive in whole millimetres; Letter is really 215.9 x 279.4, so the match has to
    // allow for rounding.
    QCOMPARE(exports::PageSizeForPaper(216, 279).id(), QPageSize::Letter);
    QCOMPARE(exports::PageSizeForPaper(210, 297).id(), QPageSize::A4);
    // The tests run in the C locale, whose paper is A4.
    QCOMPARE(exports::LocalePageSize().id(), QPageSize::A4);
}

void TestExport::resultSheetPdfHoldsEveryPosition()
{
    const QString pdftotext = Tool(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    const course::CourseData data = FourBuoys();
    exports::ResultSheet sheet;
    sheet.info = Info("55.40,123 N", "009.05,120 E", 217, 0);
    sheet.grid = calc::CalculateGrid(Input(data, "55.40,123 N", "009.05,120 E", 217, 0));
    sheet.course = &data;
    const QString path = dir_.filePath(QStringLiteral("sheet.pdf"));
    QVERIFY(Write(path, exports::ResultSheetPdf(sheet, QPageSize(QPageSize::A4))));

    const QString text = Run(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Starts at row 0 so that the column titles are looked for as well.
    for (int r = 0; r < sheet.grid.RowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            QVERIFY2(text.contains(sheet.grid.Cell(c, r)), qPrintable(sheet.grid.Cell(c, r) + " not in:\n" + text));
    for (const char* fact : {"Four buoys", "Test course", "217", "1852 M", "DD.MM,MMM", "2026-06-01 10:30"})
        QVERIFY2(text.contains(fact), qPrintable(fact));
    // pdftotext ends every page with a form feed, so their number is the number of pages.
    QCOMPARE(text.count(QLatin1Char('\f')), 1);  // one page
}

void TestExport::cribSheetPdfHoldsEveryPositionOnNumberedPages()
{
    const QString pdftotext = Tool(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    // 12 buoys and 72 winds: more columns and rows than one landscape page holds.
    QList<calctest::Point> points;
    // x grows by 20 per buoy, while y jumps by 37 within a band of 150: buoy 5 gets x = 120 and y
    // = 30 + 185 % 150 = 65. No two buoys share an x or a y.
    for (int k = 0; k < 12; ++k)
        points.append(
            {QStringLiteral("Mark %1").arg(k), QString::number(20 + 20 * k), QString::number(30 + (k * 37) % 150)});
    const course::CourseData data = calctest::MakeCourse(points);
    calc::CalcInput base = calctest::MakeInput(data, QStringLiteral("Mark 0"), 0);
    base.format = 1;
    const exports::CribSheet crib =
        exports::MakeCribSheet(base, exports::ParseWindRange(QStringLiteral("0:355:5")).winds);
    exports::SheetInfo info = Info("55.40.00,0 N", "09.05.00,0 E", 0, 1);
    // The wind is free text in the sheet's heading, so a range can stand where a single
    // calculation has its number.
    info.wind = QStringLiteral("0 to 355 by 5");
    const QString path = dir_.filePath(QStringLiteral("crib.pdf"));
    QVERIFY(Write(path, exports::CribSheetPdf(info, crib, QPageSize(QPageSize::A4))));

    const QString text = Run(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // The form feed after the last page leaves an empty piece, which must be skipped for the
    // number of pieces to be the number of pages.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY2(pages.size() >= 4, qPrintable(QString::number(pages.size())));
    for (qsizetype p = 0; p < pages.size(); ++p) {
        QVERIFY(pages[p].contains(QStringLiteral("GPS Kelvane: crib sheet")));
        // The total is taken from the text itself, so the number printed on each page must agree
        // with the pages really made.
        QVERIFY(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size())));
    }
    // Every position of every row is there; each wind's row begins with its wind.
    for (int i = 0; i < crib.RowCount(); ++i) {
        // The grid of one wind is searched for in the text of all pages together, because the
        // columns of one row may be spread over several of them.
        const exports::WindGrid row = crib.Grid(i);
        for (int r = 1; r < row.grid.RowCount(); ++r)
            for (int c = 1; c < 3; ++c)
                QVERIFY2(text.contains(row.grid.Cell(c, r)), qPrintable(row.grid.Cell(c, r)));
    }

    const QString pdfinfo = Tool(QStringLiteral("pdfinfo"));
    // Landscape A4 is 297 x 210 mm, about 841.9 x 595.3 points; the pattern allows for either
    // rounding of the width. Without pdfinfo only this last check is left out.
    if (!pdfinfo.isEmpty())
        QVERIFY(Run(pdfinfo, {path})
                    .contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12][.\\d]* x 595[.\\d]* pts"))));
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
