// What a GPS source sends, as the program reads it.
//   NMEA: the bytes go through the line splitter in front of Qt's reader;
//         every line it passes must be a whole sentence (a "$" or "!",
//         printable ASCII, at most kMaxLine characters, a matching
//         checksum), each ending in CR LF, and the counters must add up to
//         no more lines than the input has. A passed RMC, GGA or GLL must
//         have its coordinates in the NMEA form (checked here by a pattern
//         of its own), and the position Qt's reader makes of them must be
//         the one the digits and hemispheres say. The passed lines then go
//         through the reader that joins them into fixes; every fix must be
//         a plausible position whose texts read back as positions.
//   gpsd: the bytes, cut at line ends, go through the screen and the
//         client library's unpacker (which, unscreened, never returns from
//         some lines); a report taken as a fix must be a plausible position
//         whose two texts read back as positions.
//   Signal K: the bytes, cut at line ends, go one by one as stream messages
//         into the Signal K link's reader; every fix it gives must be a
//         plausible position whose texts read back, and its counters must
//         add up to no more than the messages read.
// The first byte chooses the path: odd gpsd, 2 (mod 4) Signal K, else NMEA.
#include "geo/position.h"
#include "gps/fix.h"
#include "gps/gpsdlink.h"
#include "gps/nmealines.h"
#include "gps/nmealink.h"
#include "gps/signalklink.h"

#include <QCoreApplication>
#include <QGeoPositionInfo>
#include <QRegularExpression>

#include <gps.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what, const QByteArray& line)
{
    std::fprintf(stderr, "FINDING: %s: \"%s\"\n", what, line.toPercentEncoding(" $*,.").constData());
    std::abort();
}

bool ChecksumMatches(const QByteArray& line)
{
    unsigned char sum = 0;
    for (qsizetype k = 1; k < line.size() - 3; ++k)
        sum ^= static_cast<unsigned char>(line[k]);
    bool ok = false;
    return line.mid(line.size() - 2).toUInt(&ok, 16) == sum && ok;
}

// The position the coordinate fields of a passed sentence give, by their
// digits; false when they are not both in the NMEA form or both empty.
bool ExpectedPosition(const QByteArray& line, bool& empty, double& lat, double& lon)
{
    static const QRegularExpression latForm(QStringLiteral("^[0-9]{2}[0-5][0-9]\\.[0-9]{1,9}$"));
    static const QRegularExpression lonForm(QStringLiteral("^[0-9]{3}[0-5][0-9]\\.[0-9]{1,9}$"));
    const QByteArray type = line.mid(3, 3);
    const int first = type == "RMC" ? 3 : type == "GGA" || type == "GNS" ? 2 : 1;
    const QList<QByteArray> fields = line.left(line.lastIndexOf('*')).split(',');
    const QString f[4] = {QString::fromLatin1(fields.value(first)), QString::fromLatin1(fields.value(first + 1)),
                          QString::fromLatin1(fields.value(first + 2)), QString::fromLatin1(fields.value(first + 3))};
    empty = f[0].isEmpty() && f[2].isEmpty();
    if (empty)
        return true;
    if (!latForm.match(f[0]).hasMatch() || !lonForm.match(f[2]).hasMatch() || (f[1] != "N" && f[1] != "S") ||
        (f[3] != "E" && f[3] != "W"))
        return false;
    lat = f[0].left(2).toInt() + f[0].mid(2).toDouble() / 60;
    lon = f[2].left(3).toInt() + f[2].mid(3).toDouble() / 60;
    if (lat > 90 || lon > 180)
        return false;
    if (f[1] == "S")
        lat = -lat;
    if (f[3] == "W")
        lon = -lon;
    return true;
}

void CheckTexts(const gps::Fix& fix, const QByteArray& input)
{
    if (!gps::IsPlausible(fix))
        Fail("an implausible fix taken", input);
    const gps::PositionTexts texts = gps::FormatFix(fix, 0);
    // Within a hair of a pole or of 180 degrees the texts round to 90 or
    // 180 degrees, which the position check refuses as a typed text is.
    if (std::fabs(fix.lat) >= 89.99999 || std::fabs(fix.lon) >= 179.99999)
        return;
    if (geo::IsPositionFailure(geo::ParsePosition(texts.latitude, false, 0)) ||
        geo::IsPositionFailure(geo::ParsePosition(texts.longitude, true, 0)))
        Fail("a fix whose texts do not read back", input);
}

void Nmea(const char* data, qsizetype size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static gps::CountingNmeaSource source;
    gps::NmeaFixReader reader;

    gps::NmeaLineSplitter splitter;
    QByteArray out;
    // In two pieces, as two reads would bring it.
    splitter.Feed(data, size / 2, out);
    splitter.Feed(data + size / 2, size - size / 2, out);
    qsizetype lineEnds = 0;
    for (qsizetype i = 0; i < size; ++i)
        lineEnds += data[i] == '\n';
    const gps::Counters& c = splitter.Counts();
    if (static_cast<qsizetype>(c.accepted + c.badChecksum + c.cut + c.binary) > lineEnds)
        Fail("more lines counted than there are", QByteArray(data, size));
    if (c.overlong > static_cast<quint64>(lineEnds) + 1)
        Fail("more overlong lines than lines", QByteArray(data, size));

    qsizetype passed = 0;
    for (QByteArray line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        ++passed;
        if (!line.endsWith('\r'))
            Fail("a passed line without CR LF", line);
        line.chop(1);
        if (line.size() > gps::NmeaLineSplitter::kMaxLine || line.size() < 4)
            Fail("a passed line of the wrong length", line);
        if ((line[0] != '$' && line[0] != '!') || line[line.size() - 3] != '*')
            Fail("a passed line that is not a sentence", line);
        for (char ch : line)
            if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7e)
                Fail("a passed line with binary bytes", line);
        if (!ChecksumMatches(line))
            Fail("a passed line with a bad checksum", line);
        QGeoPositionInfo info;
        bool hasFix = false;
        const QByteArray withEnd = line + "\r\n";
        source.Parse(withEnd.constData(), static_cast<int>(withEnd.size()), &info, &hasFix);
        const QByteArray type = line.mid(3, 3);
        if (line[0] == '$' && (type == "RMC" || type == "GGA" || type == "GLL" || type == "GNS")) {
            bool empty = false;
            double lat = 0, lon = 0;
            if (!ExpectedPosition(line, empty, lat, lon))
                Fail("a passed sentence with coordinates not in the NMEA form", line);
            const QGeoCoordinate c = info.coordinate();
            if (!empty && std::isfinite(c.latitude()) &&
                (std::fabs(c.latitude() - lat) > 1e-9 || std::fabs(c.longitude() - lon) > 1e-9))
                Fail("a position other than the digits say", line);
        }
        if (const std::optional<gps::Fix> fix = reader.Take(withEnd))
            CheckTexts(*fix, QByteArray(data, size));
    }
    if (const std::optional<gps::Fix> fix = reader.Flush())
        CheckTexts(*fix, QByteArray(data, size));
    if (static_cast<quint64>(passed) != c.accepted)
        Fail("passed lines and the count differ", out);
}

void Gpsd(const char* data, qsizetype size)
{
    static auto* report = new gps_data_t();
    for (const QByteArray& line : QByteArray(data, size).split('\n')) {
        gps::Fix fix;
        if (gps::GpsdLink::ClassifyLine(line, *report, fix) == gps::GpsdLink::Report::Fix)
            CheckTexts(fix, line);
    }
}

void SignalK(const char* data, qsizetype size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // A link to a port nobody listens on: only its reader is used.
    gps::SignalKLink link(QStringLiteral("127.0.0.1"), 1, QString());
    QByteArray input(data, size);
    QObject::connect(&link, &gps::SourceLink::FixArrived, &link,
                     [&input](const gps::Fix& fix) { CheckTexts(fix, input); });
    const QList<QByteArray> messages = input.split('\n');
    for (const QByteArray& message : messages)
        link.ReadMessage(message);
    const gps::Counters c = link.Counts();
    if (c.badReports > static_cast<quint64>(messages.size()) * 64 || c.overlong > static_cast<quint64>(messages.size()))
        Fail("more refused than could be in the messages", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 1 << 16)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data) + 1;
    const auto n = static_cast<qsizetype>(size - 1);
    if (data[0] & 1)
        Gpsd(bytes, n);
    else if (data[0] & 2)
        SignalK(bytes, n);
    else
        Nmea(bytes, n);
    return 0;
}
