// NMEA 0183 waypoints and route of a result: every sentence checked against
// its own checksum computed here, its length and its field count (so that no
// name adds a field), the positions against the grid's texts to the last
// digit, and the whole read back by gpsbabel's NMEA reader.
#include "export/degrees.h"
#include "nmeaout/marksentences.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>

namespace {

// Builds a grid in the layout MakeMarkSentences reads: column 0 holds the name, column 1 the
// latitude and column 2 the longitude. Row 0 is the heading, so input row r lands in grid row r +
// 1 and the row count is one more than the number of buoys. Each inner list needs at least three
// texts.
calc::GridModel Grid(const QList<QStringList>& rows)
{
    calc::GridModel grid;
    grid.SetRowCount(static_cast<int>(rows.size()) + 1);
    grid.SetCell(0, 0, QStringLiteral("Buoy"));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 3; ++c)
            grid.SetCell(c, r + 1, rows[r][c]);
    return grid;
}

// The fields of a sentence after checking its frame: "$", body, "*", the
// checksum of the body computed here, CR LF, at most 82 bytes, printable
// ASCII without the reserved characters inside.
QByteArrayList CheckedFields(const QByteArray& sentence)
{
    if (sentence.size() > 82 || !sentence.startsWith('$') || !sentence.endsWith("\r\n"))
        return {};
    // The tail is "*", two hex digits, CR and LF, five bytes in all. In "$A*41\r\n", seven bytes
    // long, the star is at index 2, the body is "A" and its checksum is 0x41.
    const qsizetype star = sentence.size() - 5;
    if (sentence.at(star) != '*')
        return {};
    const QByteArray body = sentence.mid(1, star - 1);
    int sum = 0;
    for (const char c : body) {
        // A byte above 0x7f fails whether char is signed or not: it is below 0x20 as a negative
        // number and above 0x7e otherwise. The comma passes because it parts the fields; one that
        // slipped out of a name shows up as an extra field, which the callers catch by the count
        // or by comparing.
        if (c < 0x20 || c > 0x7e || c == '$' || c == '*' || c == '!' || c == '\\' || c == '^' || c == '~')
            return {};
        sum ^= static_cast<unsigned char>(c);
    }
    bool ok = false;
    // A text that is not hexadecimal converts to 0, which would match a body whose bytes cancel
    // out, so ok is needed besides the comparison.
    if (sentence.mid(star + 1, 2).toInt(&ok, 16) != sum || !ok)
        return {};
    return body.split(',');
}

// The decimal degrees of a shown text, to compare with a reader's value to
// half of the last shown digit.
bool SameAsShown(const QString& text, double degrees, bool longitude)
{
    const double shown = exports::ShownDegrees(text, longitude, QString()).toDouble();
    // Two dots mean degrees, minutes and seconds, as in "55.40.07,3 N", whose last digit is 0.1
    // second; half of it is 0.05 / 3600 degrees. One dot means minutes to the thousandth, as in
    // "55.40,123 N", and half of that digit is 0.0005 / 60 degrees.
    const double half = text.count(QLatin1Char('.')) == 2 ? 0.05 / 3600 : 0.0005 / 60;
    double d = std::fabs(shown - degrees);
    // The grid may show a longitude beyond 180 degrees where the reader gives the same meridian
    // from the other side: 181 against -179 differs by 360, and the shorter way round is 0.
    if (longitude)
        d = std::fmin(d, 360 - d);
    return d < half;
}

// Names with reserved characters, accents, no Latin letters, a difference in case alone or nothing
// but a line break, and positions next to the equator, the Greenwich meridian, the 180th meridian
// and the pole. The order counts: hostileNamesKeepTheSentences expects the sent names by index and
// looks at row 5 on its own.
const QList<QStringList> kHostile = {
    {QStringLiteral("Pin, end"), QStringLiteral("55.40,123 N"), QStringLiteral("009.05,120 E")},
    {QStringLiteral("A*B$C!D"), QStringLiteral("55.41,000 N"), QStringLiteral("009.06,000 E")},
    {QStringLiteral("Öresund Bøje"), QStringLiteral("55.42,999 N"), QStringLiteral("009.07,001 E")},
    {QStringLiteral("Старт"), QStringLiteral("00.00,001 S"), QStringLiteral("000.00,001 W")},
    {QStringLiteral("Pin end"), QStringLiteral("55.40,500 N"), QStringLiteral("181.00,000 E")},
    {QStringLiteral("pin end"), QStringLiteral("55.40,600 N"), QStringLiteral("179.59,999 W")},
    {QStringLiteral("\r\n"), QStringLiteral("89.59,999 N"), QStringLiteral("009.05,120 E")},
};

}  // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the one without the suffix. The last test needs KELVANE_CALC_PATH and KELVANE_COURSES
// defined as string literals by the build.
class TestNmeaOut : public QObject {
    Q_OBJECT

private slots:
    void plotterNames_data();
    void plotterNames();
    void hostileNamesKeepTheSentences();
    void positions_data();
    void positions();
    void beyondThePoleIsRefused();
    void longRouteIsSplit();
    void readBackByGpsbabel();
    void kelvaneCalcWritesSentences();
};

void TestNmeaOut::plotterNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("changes");
    QTest::newRow("kept") << "START1"
                          << "START1"
                          << "";
    QTest::newRow("lower case") << "gate 2"
                                << "GATE 2"
                                << "lower case made upper case";
    QTest::newRow("cut") << "Committee boat"
                         << "COMMITTE"
                         << "lower case made upper case; cut to 8 characters";
    // The first eight characters are "PIN END " and the space at the cut goes too, which leaves
    // seven. This is reported as the cut, not as trimmed spaces.
    QTest::newRow("cut at a space") << "Pin end boat"
                                    << "PIN END"
                                    << "lower case made upper case; cut to 8 characters";
    QTest::newRow("comma and asterisk") << "A,B*C"
                                        << "A-B-C"
                                        << "other characters replaced by '-'";
    QTest::newRow("accents") << "ÉTÉ"
                             << "ETE"
                             << "letters written without accents";
    QTest::newRow("spelt out") << "STRAßE"
                               << "STRASSE"
                               << "letters written without accents";
    QTest::newRow("not Latin") << "ΑΒ"
                               << "--"
                               << "other characters replaced by '-'";
    QTest::newRow("surrogate pair") << "A\U0001F600"
                                    << "A-"
                                    << "other characters replaced by '-'";
    QTest::newRow("spaces") << "  A \t B "
                            << "A B"
                            << "spaces trimmed";
}

void TestNmeaOut::plotterNames()
{
    QFETCH(QString, name);
    QFETCH(QString, sent);
    QFETCH(QString, changes);
    QString said;
    QCOMPARE(nmeaout::PlotterName(name, nmeaout::kNameLength, &said), sent);
    QCOMPARE(said, changes);
}

void TestNmeaOut::hostileNamesKeepTheSentences()
{
    const nmeaout::MarkSentences out = nmeaout::MakeMarkSentences(Grid(kHostile), QStringLiteral("Test, *course*"));
    QCOMPARE(out.sentences.size(), kHostile.size() + 1);
    QStringList sent;
    for (int i = 0; i < kHostile.size(); ++i) {
        const QByteArrayList fields = CheckedFields(out.sentences[i]);
        QVERIFY2(fields.size() == 6, out.sentences[i].constData());
        QCOMPARE(fields[0], QByteArray("GPWPL"));
        QCOMPARE(out.names[i].buoy, kHostile[i][0]);
        QCOMPARE(QString::fromLatin1(fields[5]), out.names[i].sent);
        QVERIFY(!out.names[i].sent.isEmpty());
        QVERIFY(!sent.contains(out.names[i].sent));
        sent << out.names[i].sent;
    }
    // The two names that differ only in case are told apart, as is the
    // name of nothing but a line break.
    QCOMPARE(sent, QStringList({"PIN- END", "A-B-C-D", "ORESUND", "-----", "PIN END", "PIN END2", "WP1"}));
    // "pin end" becomes PIN END, which the row before has taken; the number makes it PIN END2,
    // exactly eight characters.
    QCOMPARE(out.names[5].changes, QStringLiteral("lower case made upper case; numbered to be unique"));
    const QByteArrayList route = CheckedFields(out.sentences.last());
    // The course name is changed like a buoy's: "Test, *course*" becomes "TEST- -COURSE-" and is
    // cut to eight characters.
    QCOMPARE(route.mid(0, 5), QByteArrayList({"GPRTE", "1", "1", "c", "TEST- -C"}));
    QCOMPARE(route.mid(5).join(','), sent.join(',').toLatin1());
}

void TestNmeaOut::positions_data()
{
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    QTest::addColumn<QByteArray>("fields");
    QTest::newRow("minutes") << "55.40,123 N"
                             << "009.05,120 E" << QByteArray("5540.123,N,00905.120,E");
    QTest::newRow("south west") << "05.00,001 S"
                                << "100.59,999 W" << QByteArray("0500.001,S,10059.999,W");
    // 181 degrees 0.500 minutes east is 360 degrees less that, 178 degrees 59.500 minutes, west.
    QTest::newRow("unwrapped east") << "00.00,000 N"
                                    << "181.00,500 E" << QByteArray("0000.000,N,17859.500,W");
    QTest::newRow("unwrapped far") << "89.59,999 S"
                                   << "540.00,000 W" << QByteArray("8959.999,S,18000.000,W");
    // Seconds become decimal minutes with four places: 7.3 / 60 = 0.12167 gives 40.1217, and 59.9
    // / 60 = 0.99833 gives 5.9983.
    QTest::newRow("seconds") << "55.40.07,3 N"
                             << "009.05.59,9 W" << QByteArray("5540.1217,N,00905.9983,W");
    QTest::newRow("seconds round down") << "55.40.00,1 N"
                                        << "009.05.00,2 E" << QByteArray("5540.0017,N,00905.0033,E");
}

void TestNmeaOut::positions()
{
    QFETCH(QString, lat);
    QFETCH(QString, lon);
    QFETCH(QByteArray, fields);
    const nmeaout::MarkSentences out = nmeaout::MakeMarkSentences(Grid({{"A", lat, lon}}), QStringLiteral("R"));
    QCOMPARE(CheckedFields(out.sentences[0]).mid(1, 4).join(','), fields);
}

void TestNmeaOut::beyondThePoleIsRefused()
{
    // A latitude does not wrap as a longitude does, so a thousandth of a minute past 90 degrees
    // throws instead of giving a sentence.
    QVERIFY_THROWS_EXCEPTION(exports::ExportError,
                             nmeaout::MakeMarkSentences(Grid({{"A", "90.00,001 N", "009.00,000 E"}}), QString()));
}

void TestNmeaOut::longRouteIsSplit()
{
    // 1200 buoys: more than 99 sentences, so the counts grow to three digits.
    QList<QStringList> rows;
    // Cut to eight characters, each of these names is "BUOY NUM", so the sent names can differ
    // only by being numbered.
    for (int i = 0; i < 1200; ++i)
        rows.append(
            {QStringLiteral("Buoy number %1").arg(i), QStringLiteral("10.00,000 N"), QStringLiteral("010.00,000 E")});
    const nmeaout::MarkSentences out = nmeaout::MakeMarkSentences(Grid(rows), QStringLiteral("Long"));
    QByteArrayList names;
    const qsizetype first = rows.size();
    const qsizetype total = out.sentences.size() - first;
    // With three-digit counts "$GPRTE,200,200,c,LONG" takes 21 bytes and the tail 5, which leaves
    // 56 of the 82. Six names of eight with their commas need 54, so 1200 names make about 200
    // sentences.
    QVERIFY(total > 99);
    for (qsizetype i = first; i < out.sentences.size(); ++i) {
        const QByteArrayList fields = CheckedFields(out.sentences[i]);
        QVERIFY2(fields.size() > 5, out.sentences[i].constData());
        QCOMPARE(fields.mid(0, 5),
                 QByteArrayList({"GPRTE", QByteArray::number(total), QByteArray::number(i - first + 1), "c", "LONG"}));
        names += fields.mid(5);
    }
    QCOMPARE(names.size(), rows.size());
    QSet<QByteArray> unique(names.begin(), names.end());
    QCOMPARE(unique.size(), rows.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        QVERIFY(names[i].size() <= nmeaout::kNameLength);
        QCOMPARE(names[i], out.names[i].sent.toLatin1());
    }
}

void TestNmeaOut::readBackByGpsbabel()
{
    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    if (gpsbabel.isEmpty())
        QSKIP("gpsbabel is not installed");
    QList<QStringList> rows = kHostile;
    // The rows of kHostile give minutes without seconds; this one adds the seconds form and the
    // other tolerance in SameAsShown.
    rows.append({QStringLiteral("Seconds"), QStringLiteral("55.40.07,3 N"), QStringLiteral("009.05.59,9 W")});
    const calc::GridModel grid = Grid(rows);
    const nmeaout::MarkSentences out = nmeaout::MakeMarkSentences(grid, QStringLiteral("Course"));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("marks.nmea")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(out.Bytes());
    file.close();

    QProcess process;
    process.start(gpsbabel, {"-i", "nmea", "-f", file.fileName(), "-o", "gpx", "-F", "-"});
    QVERIFY(process.waitForFinished(60000));
    const QByteArray errors = process.readAllStandardError();
    QVERIFY2(process.exitCode() == 0 && !errors.contains("checksum"), errors.constData());

    QXmlStreamReader xml(process.readAllStandardOutput());
    // The grid row of the waypoint being read. It starts after the heading, while out.names counts
    // from 0, hence row - 1 below. It moves on at the end tag, so the name inside the element
    // still belongs to the same row.
    int row = 1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("wpt")) {
            QVERIFY(row < grid.RowCount());
            const double lat = xml.attributes().value(QLatin1String("lat")).toDouble();
            const double lon = xml.attributes().value(QLatin1String("lon")).toDouble();
            QVERIFY2(SameAsShown(grid.Cell(1, row), lat, false), qPrintable(grid.Cell(1, row)));
            QVERIFY2(SameAsShown(grid.Cell(2, row), lon, true), qPrintable(grid.Cell(2, row)));
        } else if (xml.isStartElement() && xml.name() == QLatin1String("name") && row < grid.RowCount()) {
            // Once the waypoints are through, row equals the row count and the condition above
            // fails, so names that follow, such as those in the route, are passed over.
            QCOMPARE(xml.readElementText(), out.names[row - 1].sent);
        } else if (xml.isEndElement() && xml.name() == QLatin1String("wpt")) {
            ++row;
        }
    }
    QVERIFY(!xml.hasError());
    QCOMPARE(row, grid.RowCount());
}

void TestNmeaOut::kelvaneCalcWritesSentences()
{
    QProcess process;
    process.start(
        QStringLiteral(KELVANE_CALC_PATH),
        {QStringLiteral(KELVANE_COURSES "/olympic-triangle.crs"), "--wind", "45", "--reference", "Committee boat",
         "--length", "1000", "--lat", "55.40,000 N", "--lon", "009.05,000 E", "--output", "nmea"});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    QCOMPARE(lines.size(), 7);  // five buoys, one route, nothing after the last line end
    QByteArrayList names;
    for (int i = 0; i < 5; ++i) {
        // The split took the LF off and left the CR, so the LF is put back before the frame is
        // checked.
        const QByteArrayList fields = CheckedFields(lines[i] + '\n');
        QCOMPARE(fields.value(0), QByteArray("GPWPL"));
        names << fields.value(5);
    }
    QCOMPARE(names, QByteArrayList({"1 WINDWA", "2 WING", "3 LEEWAR", "PIN END", "COMMITTE"}));
    QCOMPARE(CheckedFields(lines[5] + '\n'), QByteArrayList({"GPRTE", "1", "1", "c", "OLYMPIC"}) + names);

    // The first run has finished, which lets the same QProcess start again; on a process still
    // running, start would do nothing.
    process.start(
        QStringLiteral(KELVANE_CALC_PATH),
        {QStringLiteral(KELVANE_COURSES "/olympic-triangle.crs"), "--wind", "0:90:45", "--reference", "Committee boat",
         "--length", "1000", "--lat", "55.40,000 N", "--lon", "009.05,000 E", "--output", "nmea"});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardError().contains("--output nmea takes one --wind"));
}

QTEST_GUILESS_MAIN(TestNmeaOut)
#include "tst_nmeaout.moc"
