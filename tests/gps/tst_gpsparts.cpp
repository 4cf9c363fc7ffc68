// The GPS parts that need no source: the line splitter in front of Qt's
// NMEA reader, the jump filter, the source texts and the position texts.
#include "gps/fix.h"
#include "gps/fixfilter.h"
#include "gps/nmealines.h"
#include "gps/source.h"
#include "gps/steer.h"

#include <QtTest>

using gps::Counters;

namespace {

QByteArray Sentence(const QByteArray& body)
{
    unsigned char sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper();
}

const QByteArray kRmc = Sentence("GPRMC,120000.00,A,5540.1234,N,01234.5678,E,5.0,90.0,220626,,,A");

gps::Fix At(double lat, double lon, qint64 ms)
{
    gps::Fix fix;
    fix.lat = lat;
    fix.lon = lon;
    fix.mode = 3;
    fix.receivedMs = ms;
    return fix;
}

}  // namespace

class TestGpsParts : public QObject {
    Q_OBJECT

private slots:
    void splitterPassesOnlyWholeSentences_data();
    void splitterPassesOnlyWholeSentences();
    void splitterStaysBoundedOnAMegabyteWithoutLineEnd();
    void splitterJoinsSentencesSplitAcrossReads();
    void jumpFilter();
    void jumpFilterTakesANewPlaceThatKeepsBeingReported();
    void sourceArguments_data();
    void sourceArguments();
    void sourceIsStoredAndReadBack();
    void fixTexts_data();
    void fixTexts();
    void speedMadeGoodTowardsABearing();
};

void TestGpsParts::splitterPassesOnlyWholeSentences_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("passed");
    QTest::addColumn<QString>("counter");  // the counter that goes up by one, or empty

    QTest::newRow("good sentence, CR LF") << kRmc + "\r\n" << kRmc + "\r\n" << QString();
    QTest::newRow("good sentence, LF only") << kRmc + "\n" << kRmc + "\r\n" << QString();
    const QByteArray lower = kRmc.left(kRmc.size() - 2) + kRmc.right(2).toLower();
    QTest::newRow("lower-case checksum digits") << lower + "\n" << lower + "\r\n" << QString();
    QByteArray bad = kRmc;
    bad[bad.size() - 1] = bad.back() == '0' ? '1' : '0';
    QTest::newRow("bad checksum") << bad + "\r\n" << QByteArray() << "badChecksum";
    QTest::newRow("one digit changed") << QByteArray(kRmc).replace("5540.1234", "5540.1235") + "\r\n" << QByteArray() << "badChecksum";
    QTest::newRow("cut in the middle") << kRmc.left(30) + "\r\n" << QByteArray() << "cut";
    QTest::newRow("cut and followed by the next") << kRmc.left(30) + kRmc + "\r\n" << QByteArray() << "cut";
    QTest::newRow("tail of a cut sentence") << kRmc.mid(30) + "\r\n" << QByteArray() << "cut";
    QTest::newRow("no checksum") << kRmc.left(kRmc.size() - 3) + "\r\n" << QByteArray() << "cut";
    QTest::newRow("binary bytes") << QByteArray("$GP\x01\xff\x80RMC*00\r\n", 14) << QByteArray() << "binary";
    QTest::newRow("NUL in a sentence") << QByteArray(kRmc).insert(10, '\0') + "\r\n" << QByteArray() << "binary";
    QTest::newRow("overlong line") << "$" + QByteArray(300, 'A') + "*00\r\n" << QByteArray() << "overlong";
    QTest::newRow("empty lines") << QByteArray("\r\n\n\r\n") << QByteArray() << QString();
}

void TestGpsParts::splitterPassesOnlyWholeSentences()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, passed);
    QFETCH(QString, counter);
    gps::NmeaLineSplitter splitter;
    QByteArray out;
    splitter.Feed(input.constData(), input.size(), out);
    QCOMPARE(out, passed);
    const Counters& c = splitter.Counts();
    const QMap<QString, quint64> counts{{"badChecksum", c.badChecksum}, {"cut", c.cut}, {"overlong", c.overlong}, {"binary", c.binary}};
    for (auto it = counts.begin(); it != counts.end(); ++it)
        QCOMPARE(QString("%1=%2").arg(it.key()).arg(it.value()), QString("%1=%2").arg(it.key()).arg(it.key() == counter ? 1 : 0));
    QCOMPARE(c.accepted, passed.isEmpty() ? 0u : 1u);
}

void TestGpsParts::splitterStaysBoundedOnAMegabyteWithoutLineEnd()
{
    gps::NmeaLineSplitter splitter;
    QByteArray out;
    const QByteArray junk(1024 * 1024, 'x');
    for (int i = 0; i < 4; ++i)
        splitter.Feed(junk.constData(), junk.size(), out);
    QVERIFY(out.isEmpty());
    QCOMPARE(splitter.Counts().overlong, 1u);
    // The next line end ends the junk; the sentence after it passes.
    const QByteArray next = "\r\n" + kRmc + "\r\n";
    splitter.Feed(next.constData(), next.size(), out);
    QCOMPARE(out, kRmc + "\r\n");
    QCOMPARE(splitter.Counts().overlong, 1u);
}

void TestGpsParts::splitterJoinsSentencesSplitAcrossReads()
{
    gps::NmeaLineSplitter splitter;
    QByteArray out;
    const QByteArray stream = kRmc + "\r\n" + kRmc + "\r\n";
    for (char c : stream)
        splitter.Feed(&c, 1, out);
    QCOMPARE(out, stream);
    QCOMPARE(splitter.Counts().Ignored(), 0u);
}

void TestGpsParts::jumpFilter()
{
    gps::FixFilter filter;
    QVERIFY(filter.Accept(At(55.0, 12.0, 0)));
    QVERIFY(filter.Accept(At(55.0001, 12.0, 1000)));     // 11 m in a second
    QVERIFY(!filter.Accept(At(64.0, 12.0, 2000)));       // 1,000 km in a second
    QVERIFY(filter.Accept(At(55.0002, 12.0, 3000)));     // back on the track
    QVERIFY(!filter.Accept(At(55.0002, 12.05, 4000)));   // 3.2 km in a second
    QVERIFY(filter.Accept(At(55.0002, 12.05, 100000)));  // the same 3.2 km in 97 s: 33 m/s
}

void TestGpsParts::jumpFilterTakesANewPlaceThatKeepsBeingReported()
{
    gps::FixFilter filter;
    QVERIFY(filter.Accept(At(10.0, 10.0, 0)));
    for (int i = 1; i < gps::FixFilter::kAgreeing; ++i)
        QVERIFY2(!filter.Accept(At(55.0, 12.0, i * 1000)), qPrintable(QString::number(i)));
    QVERIFY(filter.Accept(At(55.0, 12.0, gps::FixFilter::kAgreeing * 1000)));
    QVERIFY(filter.Accept(At(55.00001, 12.0, (gps::FixFilter::kAgreeing + 1) * 1000)));
    QVERIFY(!filter.Accept(At(10.0, 10.0, (gps::FixFilter::kAgreeing + 2) * 1000)));
}

void TestGpsParts::sourceArguments_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("described");

    QTest::newRow("empty: the default gpsd") << "" << true << "gpsd at localhost:2947";
    QTest::newRow("gpsd host and port") << "boat.local:3000" << true << "gpsd at boat.local:3000";
    QTest::newRow("gpsd host only") << "boat.local" << true << "gpsd at boat.local:2947";
    QTest::newRow("gpsd IPv6") << "[::1]:2948" << true << "gpsd at [::1]:2948";
    QTest::newRow("NMEA over TCP") << "tcp://192.168.4.1:10110" << true << "NMEA at tcp://192.168.4.1:10110";
    QTest::newRow("NMEA over TCP, default port") << "tcp://192.168.4.1" << true << "NMEA at tcp://192.168.4.1:10110";
    QTest::newRow("serial device") << "/dev/ttyUSB0" << true << "NMEA on /dev/ttyUSB0 at 9600 baud";
    QTest::newRow("port not a number") << "localhost:gps" << false << "";
    QTest::newRow("port zero") << "localhost:0" << false << "";
    QTest::newRow("port too big") << "localhost:65536" << false << "";
    QTest::newRow("tcp without host") << "tcp://" << false << "";
}

void TestGpsParts::sourceArguments()
{
    QFETCH(QString, argument);
    QFETCH(bool, valid);
    QFETCH(QString, described);
    const std::optional<gps::SourceChoice> choice = gps::ParseSourceArgument(argument, 9600);
    QCOMPARE(choice.has_value(), valid);
    if (choice)
        QCOMPARE(choice->Describe(), described);
}

void TestGpsParts::sourceIsStoredAndReadBack()
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath("gps.conf"), QSettings::IniFormat);
    QCOMPARE(gps::LoadSource(settings).Describe(), QString("gpsd at localhost:2947"));
    for (const QString& argument : {QString("tcp://10.0.0.1:2000"), QString("/dev/ttyS1"), QString("host:1234")}) {
        const gps::SourceChoice choice = *gps::ParseSourceArgument(argument, 38400);
        gps::SaveSource(settings, choice);
        QCOMPARE(gps::LoadSource(settings), choice);
    }
    gps::SourceChoice none;
    none.kind = gps::SourceKind::None;
    gps::SaveSource(settings, none);
    QCOMPARE(gps::LoadSource(settings).kind, gps::SourceKind::None);
    // Only the source is kept: no position, whatever was received.
    for (const QString& key : settings.allKeys())
        QVERIFY2(key.startsWith("GPS/") && !key.contains("lat", Qt::CaseInsensitive), qPrintable(key));
}

void TestGpsParts::fixTexts_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");

    const double lat = 55 + 40.1234 / 60, lon = 12 + 34.5678 / 60;
    QTest::newRow("format 0") << lat << lon << 0 << "55.40,123 N" << "12.34,568 E";
    QTest::newRow("format 1") << lat << lon << 1 << "55.40.07,4 N" << "12.34.34,0 E";
    QTest::newRow("south and west") << -lat << -lon << 0 << "55.40,123 S" << "12.34,568 W";
    QTest::newRow("three-digit longitude") << 0.5 << -123.5 << 1 << "00.30.00,0 N" << "123.30.00,0 W";
}

void TestGpsParts::fixTexts()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(int, format);
    gps::Fix fix = At(lat, lon, 0);
    const gps::PositionTexts texts = gps::FormatFix(fix, format);
    QTEST(texts.latitude, "latitude");
    QTEST(texts.longitude, "longitude");
}

void TestGpsParts::speedMadeGoodTowardsABearing()
{
    gps::Fix fix = At(55, 12, 0);
    fix.speed = 2;
    fix.track = 90;
    QVERIFY(std::fabs(gps::SpeedTowards(fix, 90) - 2) < 1e-12);
    QVERIFY(std::fabs(gps::SpeedTowards(fix, 270) + 2) < 1e-12);
    QVERIFY(std::fabs(gps::SpeedTowards(fix, 0)) < 1e-12);
    QVERIFY(std::isnan(gps::SpeedTowards(At(55, 12, 0), 90)));
}

QTEST_GUILESS_MAIN(TestGpsParts)
#include "tst_gpsparts.moc"
