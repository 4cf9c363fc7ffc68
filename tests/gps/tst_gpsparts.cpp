// The GPS parts that need no source: the line splitter in front of Qt's
// NMEA reader, the jump filter, the source texts and the position texts.
#include "gps/fix.h"
#include "gps/fixfilter.h"
#include "gps/nmealines.h"
#include "gps/nmealink.h"
#include "gps/source.h"
#include "gps/steer.h"

#include <QtTest>

using gps::Counters;

namespace {

// Builds a complete NMEA sentence from its body. The checksum is the XOR of the bytes between "$"
// and "*", with neither sign included, so tests can change a field and still get a sentence that
// passes the checksum test.
QByteArray Sentence(const QByteArray& body)
{
    unsigned char sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    // A sum below 16 gives one hex digit, so it is padded: 7 becomes "07". Only the two digits are
    // put in upper case, not the body.
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper();
}

// Arrival and receiver times of fixes, in seconds.
using Times = QList<QPair<double, double>>;

// The sum over this body is 0x6B, so the sentence ends in "*6B". It is 66 characters long without
// a line end. The rows below cut and alter it by position, so a change of its text or length can
// change what they test.
const QByteArray kRmc = Sentence("GPRMC,120000.00,A,5540.1234,N,01234.5678,E,5.0,90.0,220626,,,A");

// Makes a 3D fix that arrived at ms on the local clock. Speed, track and receiver time keep the
// defaults of gps::Fix; tests that need them set them afterwards.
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

// Qt Test runs each private slot as a test. A slot whose name ends in _data runs first and fills
// the table, and the slot of the same name without the suffix then runs once for each row. The two
// names must therefore stay in step.
class TestGpsParts : public QObject {
    Q_OBJECT

private slots:
    void splitterPassesOnlyWholeSentences_data();
    void splitterPassesOnlyWholeSentences();
    void splitterRefusesMalformedCoordinates_data();
    void splitterRefusesMalformedCoordinates();
    void readerJoinsTheSentencesOfAMoment_data();
    void readerJoinsTheSentencesOfAMoment();
    void clockWatchTakesAStepOnlyAfterAgreeingFixes_data();
    void clockWatchTakesAStepOnlyAfterAgreeingFixes();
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

// Each row is one line of input, or a few empty ones. A refused line must raise exactly one
// counter, even where it breaks more than one rule.
void TestGpsParts::splitterPassesOnlyWholeSentences_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("passed");
    QTest::addColumn<QString>("counter");  // the counter that goes up by one, or empty

    QTest::newRow("good sentence, CR LF") << kRmc + "\r\n" << kRmc + "\r\n" << QString();
    // The splitter writes CR LF whatever line end came in, so what follows it sees one form only.
    QTest::newRow("good sentence, LF only") << kRmc + "\n" << kRmc + "\r\n" << QString();
    // The checksum of kRmc holds a letter, so this really differs: "6B" becomes "6b". The digits
    // are passed on as they came, not turned into upper case.
    const QByteArray lower = kRmc.left(kRmc.size() - 2) + kRmc.right(2).toLower();
    QTest::newRow("lower-case checksum digits") << lower + "\n" << lower + "\r\n" << QString();
    QByteArray bad = kRmc;
    // Changes the last checksum digit to one that is surely different: "6B" becomes "60", and a
    // final 0 would become 1.
    bad[bad.size() - 1] = bad.back() == '0' ? '1' : '0';
    QTest::newRow("bad checksum") << bad + "\r\n" << QByteArray() << "badChecksum";
    // Turning 4 into 5 flips one bit of the sum, so the body now gives 6A while the sentence still
    // says 6B.
    QTest::newRow("one digit changed") << QByteArray(kRmc).replace("5540.1234", "5540.1235") + "\r\n"
                                       << QByteArray() << "badChecksum";
    // The first 30 characters end right after the N of the latitude, so the piece has a "$" but no
    // "*" and no checksum.
    QTest::newRow("cut in the middle") << kRmc.left(30) + "\r\n" << QByteArray() << "cut";
    // Two "$" share one line here. The whole line is dropped, including the complete sentence at
    // its end, and counts as one cut, not as one cut and one accepted.
    QTest::newRow("cut and followed by the next") << kRmc.left(30) + kRmc + "\r\n" << QByteArray() << "cut";
    // The other half of the same cut: it has a checksum but no "$" at the start.
    QTest::newRow("tail of a cut sentence") << kRmc.mid(30) + "\r\n" << QByteArray() << "cut";
    // Takes off the last three characters, "*6B", so the fields are all there but nothing vouches
    // for them.
    QTest::newRow("no checksum") << kRmc.left(kRmc.size() - 3) + "\r\n" << QByteArray() << "cut";
    QTest::newRow("binary bytes") << QByteArray("$GP\x01\xff\x80RMC*00\r\n", 14) << QByteArray() << "binary";
    // XOR with zero changes nothing, so the checksum of this sentence still matches. The test for
    // binary bytes has to catch it, and the size given to Feed must count the NUL.
    QTest::newRow("NUL in a sentence") << QByteArray(kRmc).insert(10, '\0') + "\r\n" << QByteArray() << "binary";
    QTest::newRow("overlong line") << "$" + QByteArray(300, 'A') + "*00\r\n" << QByteArray() << "overlong";
    // Empty lines are neither passed nor counted, since they are no sign of a bad connection.
    QTest::newRow("empty lines") << QByteArray("\r\n\n\r\n") << QByteArray() << QString();
}

void TestGpsParts::splitterPassesOnlyWholeSentences()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, passed);
    QFETCH(QString, counter);
    // A new splitter for each row, so that its counters start at zero and no unfinished line is
    // left from the row before.
    gps::NmeaLineSplitter splitter;
    QByteArray out;
    splitter.Feed(input.constData(), input.size(), out);
    QCOMPARE(out, passed);
    const Counters& c = splitter.Counts();
    const QMap<QString, quint64> counts{{"badChecksum", c.badChecksum},
                                        {"cut", c.cut},
                                        {"overlong", c.overlong},
                                        {"binary", c.binary},
                                        {"badCoordinates", c.badCoordinates}};
    // Compares "name=count" texts rather than bare numbers, so a failure shows which counter is
    // off. Counters the row does not name must be 0.
    for (auto it = counts.begin(); it != counts.end(); ++it)
        QCOMPARE(QString("%1=%2").arg(it.key()).arg(it.value()),
                 QString("%1=%2").arg(it.key()).arg(it.key() == counter ? 1 : 0));
    QCOMPARE(c.accepted, passed.isEmpty() ? 0u : 1u);
}

// What Qt's reader would otherwise take as a position: each row's fields go
// into an RMC, a GGA and a GLL, and each sentence has a good checksum.
void TestGpsParts::splitterRefusesMalformedCoordinates_data()
{
    // The column holds a QByteArray, and Qt Test stores a bare string literal as a QString, so the
    // rows wrap their text explicitly.
    QTest::addColumn<QByteArray>("fields");  // latitude, N/S, longitude, E/W
    QTest::addColumn<bool>("passed");

    QTest::newRow("well-formed") << QByteArray("5540.1234,N,01234.5678,E") << true;
    // Fields are degrees and minutes run together: 17959.9 is 179 degrees 59.9 minutes. One
    // decimal is enough.
    QTest::newRow("south and west, one decimal") << QByteArray("0000.1,S,17959.9,W") << true;
    // The limits themselves are valid; 9000.001 and 18100.000 further down lie beyond them.
    QTest::newRow("the pole and the antimeridian") << QByteArray("9000.000,N,18000.000,W") << true;
    // A receiver without a position sends empty fields. That is well-formed and must reach the
    // reader, which then finds no fix in it.
    QTest::newRow("no position: four empty fields") << QByteArray(",,,") << true;
    QTest::newRow("signed latitude") << QByteArray("-5540.123,N,01234.5678,E") << false;
    QTest::newRow("signed longitude") << QByteArray("5540.1234,N,-01205.000,E") << false;
    QTest::newRow("plus sign") << QByteArray("+5540.123,N,01234.5678,E") << false;
    // 5599.999 would be 55 degrees and 99.999 minutes. As plain arithmetic that is a latitude of
    // about 56.67, so a test of the range of degrees alone would not refuse it.
    QTest::newRow("minutes 60 or more") << QByteArray("5599.999,N,01234.5678,E") << false;
    // A general number parser reads 1e1 as 10 and 1e2 as 100, so the fields have to be checked
    // character by character or by pattern.
    QTest::newRow("exponents") << QByteArray("1e1,N,1e2,E") << false;
    QTest::newRow("whole degrees only") << QByteArray("55,N,12,E") << false;
    QTest::newRow("no point") << QByteArray("554012,N,0123456,E") << false;
    QTest::newRow("no decimals") << QByteArray("5540.,N,01234.,E") << false;
    // Latitude has exactly two digits of degrees and longitude exactly three. With another width
    // the split between degrees and minutes would be in doubt.
    QTest::newRow("three degree digits in the latitude") << QByteArray("05540.123,N,01234.5678,E") << false;
    QTest::newRow("two degree digits in the longitude") << QByteArray("5540.1234,N,1234.5678,E") << false;
    QTest::newRow("beyond the pole") << QByteArray("9000.001,N,01234.5678,E") << false;
    QTest::newRow("beyond 180 degrees") << QByteArray("5540.1234,N,18100.000,E") << false;
    QTest::newRow("letter in the minutes") << QByteArray("5540.12a4,N,01234.5678,E") << false;
    QTest::newRow("space in the field") << QByteArray("5540.1234 ,N,01234.5678,E") << false;
    QTest::newRow("hemispheres swapped") << QByteArray("5540.1234,E,01234.5678,N") << false;
    QTest::newRow("lower-case hemisphere") << QByteArray("5540.1234,n,01234.5678,e") << false;
    QTest::newRow("hemisphere missing") << QByteArray("5540.1234,,01234.5678,E") << false;
    QTest::newRow("longitude missing") << QByteArray("5540.1234,N,,") << false;
    // Latitude and longitude must be both present or both empty. A hemisphere letter may stay
    // behind without its number, but a number needs its letter.
    QTest::newRow("no position, hemispheres kept") << QByteArray(",N,,E") << true;
    QTest::newRow("latitude without longitude") << QByteArray("5540.1234,N,,E") << false;
}

void TestGpsParts::splitterRefusesMalformedCoordinates()
{
    QFETCH(QByteArray, fields);
    QFETCH(bool, passed);
    // The four fields start at a different place in each type: after time and status in RMC, after
    // the time in GGA, and first in GLL. All three layouts are tried, so a wrong field index for
    // one type shows up.
    const QByteArray sentences[] = {Sentence("GPRMC,120000.00,A," + fields + ",5.0,90.0,220626,,,A"),
                                    Sentence("GNGGA,120000.00," + fields + ",1,08,0.9,12.0,M,40.0,M,,"),
                                    Sentence("GPGLL," + fields + ",120000.00,A,A")};
    for (const QByteArray& sentence : sentences) {
        gps::NmeaLineSplitter splitter;
        QByteArray out;
        const QByteArray line = sentence + "\r\n";
        splitter.Feed(line.constData(), line.size(), out);
        // Output must be empty exactly when the row is to be refused. The sentence is printed on
        // failure because one row tries three of them.
        QVERIFY2(out.isEmpty() != passed, sentence.constData());
        QCOMPARE(splitter.Counts().badCoordinates, passed ? 0u : 1u);
        // Shows that the refusal came from the coordinates and not from a faulty test sentence.
        QCOMPARE(splitter.Counts().badChecksum, 0u);
    }
    // Other sentences are not read for coordinates.
    QVERIFY(gps::NmeaLineSplitter::CoordinatesWellFormed(Sentence("GPWPL," + fields + ",MARK")));
}

// Sentences in, fixes out: "lat lon mode receiver-time" each, after the
// last sentence and a pause.
void TestGpsParts::readerJoinsTheSentencesOfAMoment_data()
{
    QTest::addColumn<QList<QByteArray>>("sentences");
    QTest::addColumn<QStringList>("fixes");

    const QByteArray rmc0 = Sentence("GPRMC,120000.00,A,5540.1234,N,01234.5678,E,5.0,90.0,220626,,,A");
    const QByteArray gga0 = Sentence("GPGGA,120000.00,5540.1234,N,01234.5678,E,1,08,0.9,12.0,M,40.0,M,,");
    const QByteArray gsa = Sentence("GPGSA,A,3,01,02,03,04,05,06,07,08,,,,,1.5,0.9,1.2");
    const QByteArray rmc1 = Sentence("GPRMC,120001.00,A,5540.1240,N,01234.5678,E,5.0,90.0,220626,,,A");
    const QByteArray gga1 = Sentence("GPGGA,120001.00,5540.1240,N,01234.5678,E,1,08,0.9,12.0,M,40.0,M,,");
    // 5540.1234 is 55 + 40.1234 / 60 = 55.668723 degrees, and 01234.5678 is 12 + 34.5678 / 60 =
    // 12.576130.
    const QString at0 = "55.668723 12.576130", at1 = "55.668733 12.576130";
    // Receiver time is in milliseconds since midnight: 12:00:00 is 43,200 s, so 43200000. Six
    // sentences give two fixes, and the altitude in the GGA makes them 3D.
    QTest::newRow("RMC and GGA of one moment: one 3D fix")
        << QList<QByteArray>{rmc0, gga0, gsa, rmc1, gga1, gsa} << QStringList{at0 + " 3 43200000", at1 + " 3 43201000"};
    QTest::newRow("GGA alone") << QList<QByteArray>{gga0, gga1}
                               << QStringList{at0 + " 3 43200000", at1 + " 3 43201000"};
    QTest::newRow("GGA without altitude: 2D")
        << QList<QByteArray>{Sentence("GPGGA,120000.00,5540.1234,N,01234.5678,E,1,08,0.9,,M,,M,,")}
        << QStringList{at0 + " 2 43200000"};
    QTest::newRow("GLL alone") << QList<QByteArray>{Sentence("GPGLL,5540.1234,N,01234.5678,E,120000.00,A,A"),
                                                    Sentence("GPGLL,5540.1240,N,01234.5678,E,120001.00,A,A")}
                               << QStringList{at0 + " 2 43200000", at1 + " 2 43201000"};
    QTest::newRow("RMC alone") << QList<QByteArray>{rmc0, rmc1}
                               << QStringList{at0 + " 2 43200000", at1 + " 2 43201000"};
    // 11:00:01 is 39601000 ms, which is less than the moment before. A new moment must therefore
    // be known by a different time, not by a later one.
    QTest::newRow("the receiver's clock steps back an hour: every moment still a fix")
        << QList<QByteArray>{rmc0, gga0, Sentence("GPRMC,110001.00,A,5540.1240,N,01234.5678,E,5.0,90.0,220626,,,A"),
                             Sentence("GPGGA,110001.00,5540.1240,N,01234.5678,E,1,08,0.9,12.0,M,40.0,M,,")}
        << QStringList{at0 + " 3 43200000", at1 + " 3 39601000"};
    // Both sentences carry the same time but different positions. A second RMC opens a new moment,
    // or the two would be merged into one fix.
    QTest::newRow("a stuck clock: each RMC its own moment")
        << QList<QByteArray>{rmc0, Sentence("GPRMC,120000.00,A,5540.1240,N,01234.5678,E,5.0,90.0,220626,,,A")}
        << QStringList{at0 + " 2 43200000", at1 + " 2 43200000"};
    // A receiver time of -1 stands for no time. The position is still given out.
    QTest::newRow("no time at all") << QList<QByteArray>{Sentence("GPGLL,5540.1234,N,01234.5678,E,,A,A")}
                                    << QStringList{at0 + " 2 -1"};
    // Each of the three types has its own way to say that its position is not valid, though the
    // coordinates look good. None may give a fix, and all three must be counted.
    QTest::newRow("status V and quality 0: no fix")
        << QList<QByteArray>{Sentence("GPRMC,120000.00,V,5540.1234,N,01234.5678,E,,,220626,,,N"),
                             Sentence("GPGGA,120000.00,5540.1234,N,01234.5678,E,0,00,,,M,,M,,"),
                             Sentence("GPGLL,5540.1234,N,01234.5678,E,120000.00,V,N")}
        << QStringList{};
}

void TestGpsParts::readerJoinsTheSentencesOfAMoment()
{
    QFETCH(QList<QByteArray>, sentences);
    QFETCH(QStringList, fixes);
    gps::NmeaFixReader reader;
    QList<gps::Fix> out;
    for (const QByteArray& sentence : sentences)
        if (const std::optional<gps::Fix> fix = reader.Take(sentence + "\r\n"))
            out.append(*fix);
    // Flush plays the part of the pause. Without it the last moment could stay in the reader,
    // waiting for a sentence that never comes.
    if (const std::optional<gps::Fix> fix = reader.Flush())
        out.append(*fix);
    QStringList texts;
    for (const gps::Fix& fix : out)
        texts
            << QString("%1 %2 %3 %4").arg(fix.lat, 0, 'f', 6).arg(fix.lon, 0, 'f', 6).arg(fix.mode).arg(fix.receiverMs);
    QCOMPARE(texts, fixes);
    // Picks the row whose third sentence is a GSA. The size is tested before sentences[2] is read,
    // since some rows have only one or two sentences.
    if (!out.isEmpty() && sentences.first().contains("RMC") && sentences.size() > 2 && sentences[2].contains("GSA")) {
        // Speed and track from the RMC, accuracy from the GGA and GSA of the same moment.
        QVERIFY(std::fabs(out.first().speed - 5.0 * 1852 / 3600) < 1e-9);
        QCOMPARE(out.first().track, 90.0);
        QVERIFY(std::isfinite(out.first().horizontalAccuracy));
    }
    // In the row without any fix every sentence counts as one without a fix; in the other rows
    // none does.
    QCOMPARE(reader.NoFixSentences(), fixes.isEmpty() ? quint64(sentences.size()) : 0u);
}

// Fixes as "arrival receiver-time" in seconds, and what the watch says of each.
void TestGpsParts::clockWatchTakesAStepOnlyAfterAgreeingFixes_data()
{
    QTest::addColumn<Times>("fixes");
    QTest::addColumn<QString>("verdicts");  // S steady, H held, T step taken
    QTest::addColumn<qint64>("takenMs");

    // The last fix is a second ahead after 99 s, as the difference goes from 43,200 to 43,201. So
    // small a change is no step.
    QTest::newRow("a steady clock") << Times{{0, 43200}, {0.5, 43200.5}, {1, 43201}, {100, 43301}} << "SSSS"
                                    << qint64(0);
    // The difference falls by 1 s with each fix, from 100 to 96. That is 4 s in all, yet no fix is
    // held and no step is recorded.
    QTest::newRow("a slow drift is followed")
        << Times{{0, 100}, {10, 109}, {20, 118}, {30, 127}, {40, 136}} << "SSSSS" << qint64(0);
    // The difference drops from 43,200 to 39,600 s. Two fixes are held, the third that agrees with
    // them is taken as the step of -3,600 s, and the next is steady against the new difference.
    QTest::newRow("back an hour, then steady")
        << Times{{0, 43200}, {0.5, 43200.5}, {1, 39601}, {1.5, 39601.5}, {2, 39602}, {2.5, 39602.5}} << "SSHHTS"
        << qint64(-3600000);
    QTest::newRow("forward 42 s") << Times{{0, 43200}, {1, 43243}, {2, 43244}, {3, 43245}} << "SHHT" << qint64(42000);
    // One fix far off is held, but the next agrees with the old difference again, so nothing is
    // taken.
    QTest::newRow("one replayed old fix")
        << Times{{0, 43200}, {1, 40000}, {2, 43202}, {3, 43203}} << "SHSS" << qint64(0);
    // The receiver's time of day goes from 86,399 to 0 while one second passes. The difference
    // changes by a whole day, which must count as no change.
    QTest::newRow("midnight is no step") << Times{{0, 86399}, {1, 0}, {2, 1}} << "SSS" << qint64(0);
    QTest::newRow("no receiver time") << Times{{0, -1}, {1, -1}} << "SS" << qint64(0);
}

void TestGpsParts::clockWatchTakesAStepOnlyAfterAgreeingFixes()
{
    QFETCH(Times, fixes);
    QFETCH(QString, verdicts);
    QFETCH(qint64, takenMs);
    gps::ClockWatch watch;
    QString seen;
    for (const auto& [arrival, receiver] : fixes) {
        gps::Fix fix = At(55, 12, static_cast<qint64>(arrival * 1000));
        // Negative stands for no receiver time and must become exactly -1, not -1000. The halves
        // of a second in the table are exact in binary, so the casts lose nothing.
        fix.receiverMs = receiver < 0 ? -1 : static_cast<qint64>(receiver * 1000);
        switch (watch.Check(fix)) {
        case gps::ClockWatch::Verdict::Steady:
            seen += 'S';
            break;
        case gps::ClockWatch::Verdict::Held:
            seen += 'H';
            break;
        case gps::ClockWatch::Verdict::Stepped:
            seen += 'T';
            break;
        }
    }
    QCOMPARE(seen, verdicts);
    QCOMPARE(watch.TakenStepMs(), takenMs);
}

void TestGpsParts::splitterStaysBoundedOnAMegabyteWithoutLineEnd()
{
    gps::NmeaLineSplitter splitter;
    QByteArray out;
    const QByteArray junk(1024 * 1024, 'x');
    // 4 MiB arrive in four reads without a line end. They are one overlong line, so the counter
    // must stop at 1 and not go up with each read.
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
    // One byte at a time is the hardest split: even CR and LF come in separate calls. Feed adds to
    // out and keeps the unfinished line between calls, and an unfinished line must not count as
    // cut.
    for (char c : stream)
        splitter.Feed(&c, 1, out);
    QCOMPARE(out, stream);
    QCOMPARE(splitter.Counts().Ignored(), 0u);
}

// Each fix is judged by the speed needed to reach it from the last accepted one. A refused fix
// does not become the new reference, or the return to the track would itself look like a jump.
void TestGpsParts::jumpFilter()
{
    gps::FixFilter filter;
    QVERIFY(filter.Accept(At(55.0, 12.0, 0)));
    QVERIFY(filter.Accept(At(55.0001, 12.0, 1000)));     // 11 m in a second
    QVERIFY(!filter.Accept(At(64.0, 12.0, 2000)));       // 1,000 km in a second
    QVERIFY(filter.Accept(At(55.0002, 12.0, 3000)));     // back on the track
    QVERIFY(!filter.Accept(At(55.0002, 12.05, 4000)));   // 3.2 km in a second
    // The 97 s run from the fix accepted at 3,000 ms, not from the one refused at 4,000 ms.
    QVERIFY(filter.Accept(At(55.0002, 12.05, 100000)));  // the same 3.2 km in 97 s: 33 m/s
}

void TestGpsParts::jumpFilterTakesANewPlaceThatKeepsBeingReported()
{
    gps::FixFilter filter;
    QVERIFY(filter.Accept(At(10.0, 10.0, 0)));
    // The first kAgreeing - 1 reports of the new place are refused and the next one is accepted.
    // Were kAgreeing 3, those at 1 and 2 s would fail and the one at 3 s would pass. Without this,
    // one wrong first fix could block good ones for a long time.
    for (int i = 1; i < gps::FixFilter::kAgreeing; ++i)
        QVERIFY2(!filter.Accept(At(55.0, 12.0, i * 1000)), qPrintable(QString::number(i)));
    QVERIFY(filter.Accept(At(55.0, 12.0, gps::FixFilter::kAgreeing * 1000)));
    QVERIFY(filter.Accept(At(55.00001, 12.0, (gps::FixFilter::kAgreeing + 1) * 1000)));
    // The filter has moved its reference, so the old place is now the jump.
    QVERIFY(!filter.Accept(At(10.0, 10.0, (gps::FixFilter::kAgreeing + 2) * 1000)));
}

// Rows with false leave the last column empty; it is not compared for them.
void TestGpsParts::sourceArguments_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("described");

    QTest::newRow("empty: the default gpsd") << "" << true << "gpsd at localhost:2947";
    QTest::newRow("gpsd host and port") << "boat.local:3000" << true << "gpsd at boat.local:3000";
    QTest::newRow("gpsd host only") << "boat.local" << true << "gpsd at boat.local:2947";
    // The brackets keep the colons of an IPv6 address apart from the one before the port.
    QTest::newRow("gpsd IPv6") << "[::1]:2948" << true << "gpsd at [::1]:2948";
    QTest::newRow("NMEA over TCP") << "tcp://192.168.4.1:10110" << true << "NMEA at tcp://192.168.4.1:10110";
    // The default port depends on the kind of source: 2947 for gpsd, 10110 for NMEA over TCP and
    // 3000 for Signal K.
    QTest::newRow("NMEA over TCP, default port") << "tcp://192.168.4.1" << true << "NMEA at tcp://192.168.4.1:10110";
    QTest::newRow("serial device") << "/dev/ttyUSB0" << true << "NMEA on /dev/ttyUSB0 at 9600 baud";
    QTest::newRow("port not a number") << "localhost:gps" << false << "";
    QTest::newRow("port zero") << "localhost:0" << false << "";
    // Ports have 16 bits, so 65535 is the highest and this is the first one too big.
    QTest::newRow("port too big") << "localhost:65536" << false << "";
    QTest::newRow("tcp without host") << "tcp://" << false << "";
    QTest::newRow("Signal K") << "signalk://boat.local:3443" << true << "Signal K at boat.local:3443";
    QTest::newRow("Signal K, default port") << "signalk://10.10.10.1" << true << "Signal K at 10.10.10.1:3000";
    QTest::newRow("Signal K IPv6") << "signalk://[fe80::1]:3000" << true << "Signal K at [fe80::1]:3000";
    QTest::newRow("Signal K without host") << "signalk://" << false << "";
    QTest::newRow("Signal K with a bad port") << "signalk://boat:http" << false << "";
}

void TestGpsParts::sourceArguments()
{
    QFETCH(QString, argument);
    QFETCH(bool, valid);
    QFETCH(QString, described);
    // The second argument is the baud rate, which shows up in the text of a serial device.
    const std::optional<gps::SourceChoice> choice = gps::ParseSourceArgument(argument, 9600);
    QCOMPARE(choice.has_value(), valid);
    if (choice)
        QCOMPARE(choice->Describe(), described);
}

void TestGpsParts::sourceIsStoredAndReadBack()
{
    QTemporaryDir dir;
    // Declared after the directory, so it is destroyed first and can still write its file before
    // the directory is removed.
    QSettings settings(dir.filePath("gps.conf"), QSettings::IniFormat);
    // Nothing has been saved yet, so this is the default source, the same one an empty argument
    // gives.
    QCOMPARE(gps::LoadSource(settings).Describe(), QString("gpsd at localhost:2947"));
    // Signal K has to come last: its token is then in the settings when the source None is saved
    // below, and the check of the keys can show that saving removes it.
    for (const QString& argument : {QString("tcp://10.0.0.1:2000"), QString("/dev/ttyS1"), QString("host:1234"),
                                    QString("signalk://boat:3000")}) {
        // The result is used without a test, so every argument in this list must be a valid one.
        gps::SourceChoice choice = *gps::ParseSourceArgument(argument, 38400);
        if (choice.kind == gps::SourceKind::SignalK)
            choice.token = "eyJhbGciOi.token";
        gps::SaveSource(settings, choice);
        QCOMPARE(gps::LoadSource(settings), choice);
    }
    gps::SourceChoice none;
    none.kind = gps::SourceKind::None;
    gps::SaveSource(settings, none);
    QCOMPARE(gps::LoadSource(settings).kind, gps::SourceKind::None);
    // Only the source is kept: no position, whatever was received, and no
    // token once the source is not a Signal K server.
    for (const QString& key : settings.allKeys())
        QVERIFY2(key.startsWith("GPS/") && !key.contains("lat", Qt::CaseInsensitive) && key != "GPS/token",
                 qPrintable(key));
}

void TestGpsParts::fixTexts_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");

    // The position 55 degrees 40.1234 minutes, 12 degrees 34.5678 minutes, written as decimal
    // degrees.
    const double lat = 55 + 40.1234 / 60, lon = 12 + 34.5678 / 60;
    // Format 0 gives minutes with three decimals, rounded: 34.5678 becomes 34,568. A point follows
    // the degrees and a comma marks the decimals.
    QTest::newRow("format 0") << lat << lon << 0 << "55.40,123 N"
                              << "12.34,568 E";
    // Format 1 gives seconds with one decimal: 0.1234 minutes are 7.404 s, shown as 07,4, and
    // 0.5678 minutes are 34.068 s, expected as 34,0.
    QTest::newRow("format 1") << lat << lon << 1 << "55.40.07,4 N"
                              << "12.34.34,0 E";
    // The sign goes into the letter, and the digits are those of the positive value.
    QTest::newRow("south and west") << -lat << -lon << 0 << "55.40,123 S"
                                    << "12.34,568 W";
    QTest::newRow("three-digit longitude") << 0.5 << -123.5 << 1 << "00.30.00,0 N"
                                           << "123.30.00,0 W";
}

void TestGpsParts::fixTexts()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(int, format);
    gps::Fix fix = At(lat, lon, 0);
    const gps::PositionTexts texts = gps::FormatFix(fix, format);
    // QTEST fetches the expected value from the named column itself, so these two columns have no
    // QFETCH above.
    QTEST(texts.latitude, "latitude");
    QTEST(texts.longitude, "longitude");
}

void TestGpsParts::speedMadeGoodTowardsABearing()
{
    gps::Fix fix = At(55, 12, 0);
    fix.speed = 2;
    fix.track = 90;
    // The result is the part of the speed that points along the bearing, speed times the cosine of
    // the angle between track and bearing: 2 straight ahead, -2 directly away and 0 at right
    // angles. The cosine of 90 degrees is not exactly 0 in floating point, hence the tolerance.
    QVERIFY(std::fabs(gps::SpeedTowards(fix, 90) - 2) < 1e-12);
    QVERIFY(std::fabs(gps::SpeedTowards(fix, 270) + 2) < 1e-12);
    QVERIFY(std::fabs(gps::SpeedTowards(fix, 0)) < 1e-12);
    // At sets no speed or track, and the answer must then be NaN, not a 0 that would look like a
    // measured value.
    QVERIFY(std::isnan(gps::SpeedTowards(At(55, 12, 0), 90)));
}

// Runs the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestGpsParts)
#include "tst_gpsparts.moc"
