/*
 * Writes a grid of buoys as NMEA waypoint and route sentences. For each row MakeMarkSentences
 * reads both positions into integer units, formats them, and fits the buoy's name to the plotter
 * limits, numbering it when it is empty or taken. The names sent are collected on the way, because
 * the route sentences that follow must refer to exactly the same ones. Formatting in integer
 * arithmetic keeps floating-point rounding out of the digits. A position that cannot be read
 * throws, and no sentences are returned.
 */
#include "nmeaout/marksentences.h"

#include "export/degrees.h"
#include "geo/position.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace nmeaout {

namespace {

// Letters whose decomposition gives no Latin base letter.
QString SpelledOut(char32_t c)
{
    // The replacements are upper case already, so PlotterName notes them as spelled out but not as
    // lower case; an empty result sends it on to decomposition.
    switch (c) {
    case U'ß':
        return QStringLiteral("SS");
    case U'Æ':
    case U'æ':
        return QStringLiteral("AE");
    case U'Œ':
    case U'œ':
        return QStringLiteral("OE");
    case U'Ø':
    case U'ø':
        return QStringLiteral("O");
    case U'Đ':
    case U'đ':
    case U'Ð':
    case U'ð':
        return QStringLiteral("D");
    case U'Ł':
    case U'ł':
        return QStringLiteral("L");
    case U'Þ':
    case U'þ':
        return QStringLiteral("TH");
    default:
        return {};
    }
}

bool IsPlain(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'-';
}

// A shown position as a whole number of `units` per degree, signed; the
// latitude checked, the longitude reduced into -180..180. Throws
// exports::ExportError.
struct Units {
    // Thousandths of a minute (60000 per degree) or tenths of a second (36000 per degree), after
    // the format of the text.
    long long value = 0;
    long long perDegree = 0;
};

Units ReadUnits(const QString& text, bool longitude, const QString& name)
{
    // ShownDegrees does the checks and throws the same errors as the GPX file.
    exports::ShownDegrees(text, longitude, name);
    // Dereferenced unchecked: the call above must come first and throw for a text that cannot be
    // read.
    const geo::ShownPosition p = *geo::ReadShownPosition(text, longitude);
    Units u;
    u.perDegree = p.format == 0 ? 60'000 : 36'000;
    // 54 degrees 30.500 minutes gives 54 * 60000 + 30 * 1000 + 500 = 3270500.
    u.value = p.format == 0 ? p.degrees * u.perDegree + p.minutes * 1000 + p.thousandths
                            : p.degrees * u.perDegree + p.minutes * 600 + p.seconds * 10 + p.tenths;
    if (p.negative)
        u.value = -u.value;
    if (longitude) {
        const long long turn = 360 * u.perDegree;
        // The remainder keeps the sign and lies within one turn, so a single correction is enough:
        // 190 E becomes 170 W, while exactly 180 keeps its sign.
        u.value %= turn;
        if (u.value > 180 * u.perDegree)
            u.value -= turn;
        else if (u.value < -180 * u.perDegree)
            u.value += turn;
    }
    return u;
}

// "ddmm.mmm,N" / "dddmm.mmm,E" (4 decimals of a minute for tenths of seconds).
QByteArray NmeaPosition(const Units& u, bool longitude)
{
    // Zero counts as not negative, so it is written N or E.
    const bool negative = u.value < 0;
    const long long magnitude = negative ? -u.value : u.value;
    const long long degrees = magnitude / u.perDegree;
    const long long rest = magnitude % u.perDegree;
    QString minutes;
    if (u.perDegree == 60'000) {
        minutes =
            QStringLiteral("%1.%2").arg(rest / 1000, 2, 10, QLatin1Char('0')).arg(rest % 1000, 3, 10, QLatin1Char('0'));
    } else {
        // Tenths of a second in ten-thousandths of a minute: rest * 100 / 6,
        // never a half, so rounding to nearest is plain.
        const long long tenThousandths = (rest * 100 + 3) / 6;
        minutes = QStringLiteral("%1.%2")
                      .arg(tenThousandths / 10000, 2, 10, QLatin1Char('0'))
                      .arg(tenThousandths % 10000, 4, 10, QLatin1Char('0'));
    }
    const QString deg = QStringLiteral("%1").arg(degrees, longitude ? 3 : 2, 10, QLatin1Char('0'));
    const char hemisphere = longitude ? (negative ? 'W' : 'E') : (negative ? 'S' : 'N');
    return (deg + minutes).toLatin1() + ',' + hemisphere;
}

// `base` ending in `number`, cut so that the whole fits `length`.
QString Numbered(const QString& base, int number, int length)
{
    const QString digits = QString::number(number);
    // "ANCHOR B" with number 2 and length 8 is cut to "ANCHOR " and trimmed, giving "ANCHOR2".
    return base.left(qMax(0, length - static_cast<int>(digits.size()))).trimmed() + digits;
}

}  // namespace

QByteArray MarkSentences::Bytes() const
{
    QByteArray out;
    for (const QByteArray& s : sentences)
        out += s;
    return out;
}

QByteArray Checksum(const QByteArray& body)
{
    unsigned char sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    // Padded because a sum below 16 has one digit: "AB" gives 3, sent as "03".
    return QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

QByteArray Sentence(const QByteArray& body)
{
    return '$' + body + '*' + Checksum(body) + "\r\n";
}

QString PlotterName(const QString& name, int length, QString* changes)
{
    bool lower = false, spelled = false, replaced = false, spaces = false;
    QString out;
    // Whole code points, so that a character stored as a surrogate pair becomes one '-' and not
    // two.
    for (const char32_t c : name.toUcs4()) {
        QString piece;
        if (c < 0x80) {
            piece = QChar(c);
        } else if (const QString s = SpelledOut(c); !s.isEmpty()) {
            piece = s;
            spelled = true;
        } else {
            // The base letter of an accented letter (É: E and a combining accent).
            const QString d = QString(QString::fromUcs4(&c, 1)).normalized(QString::NormalizationForm_D);
            // The base letter may still be lower case; the loop below raises it, so é is noted
            // under both changes.
            if (!d.isEmpty() && d.at(0).unicode() < 0x80 && d.at(0).isLetter()) {
                piece = d.at(0);
                spelled = true;
            } else {
                piece = QStringLiteral("-");
                replaced = true;
            }
        }
        for (QChar ch : piece) {
            if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) {
                ch = ch.toUpper();
                lower = true;
            }
            if (ch.isSpace()) {
                // Only a single space after a character passes unnoted here; a tab, a leading
                // space or a repeated one sets the flag.
                if (ch != QLatin1Char(' ') || out.isEmpty() || out.endsWith(QLatin1Char(' ')))
                    spaces = true;
                if (!out.isEmpty() && !out.endsWith(QLatin1Char(' ')))
                    out += QLatin1Char(' ');
                continue;
            }
            if (!IsPlain(ch.unicode())) {
                ch = QLatin1Char('-');
                replaced = true;
            }
            out += ch;
        }
    }
    if (out.endsWith(QLatin1Char(' '))) {
        out.chop(1);
        spaces = true;
    }
    bool cut = false;
    if (out.size() > length) {
        // The cut can leave a space at the end: "HARBOUR WEST" at length 8 becomes "HARBOUR".
        out = out.left(length).trimmed();
        cut = true;
    }
    if (changes) {
        QStringList what;
        if (lower)
            what << QStringLiteral("lower case made upper case");
        if (spelled)
            what << QStringLiteral("letters written without accents");
        if (replaced)
            what << QStringLiteral("other characters replaced by '-'");
        if (spaces)
            what << QStringLiteral("spaces trimmed");
        if (cut)
            what << QStringLiteral("cut to %1 characters").arg(length);
        *changes = what.join(QStringLiteral("; "));
    }
    return out;
}

MarkSentences MakeMarkSentences(const calc::GridModel& grid, const QString& routeName)
{
    MarkSentences out;
    QSet<QString> taken;
    QHash<QString, int> nextNumber;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const QString& buoy = grid.Cell(0, row);
        const QByteArray lat = NmeaPosition(ReadUnits(grid.Cell(1, row), false, buoy), false);
        const QByteArray lon = NmeaPosition(ReadUnits(grid.Cell(2, row), true, buoy), true);

        QString changes;
        QString sent = PlotterName(buoy, kNameLength, &changes);
        if (sent.isEmpty() || taken.contains(sent)) {
            const QString base = sent.isEmpty() ? QStringLiteral("WP") : sent;
            // Numbers tried before for this base are not tried again, so that
            // many buoys of one name take linear time.
            int& number = nextNumber[base];
            // A new base holds 0, which is raised to the first number to try.
            number = qMax(number, sent.isEmpty() ? 1 : 2);
            // Names from the grid can look numbered too: after BUOY and BUOY2 a second BUOY
            // becomes BUOY3.
            while (taken.contains(Numbered(base, number, kNameLength)))
                ++number;
            sent = Numbered(base, number, kNameLength);
            ++number;
            changes += QLatin1String(changes.isEmpty() ? "" : "; ") + QStringLiteral("numbered to be unique");
        }
        taken.insert(sent);
        out.names.append({buoy, sent, changes});
        out.sentences.append(Sentence("GPWPL," + lat + ',' + lon + ',' + sent.toLatin1()));
    }

    out.routeName = PlotterName(routeName, kNameLength);
    if (out.routeName.isEmpty())
        out.routeName = QStringLiteral("ROUTE");
    if (out.names.isEmpty())
        return out;

    // The route's names packed into as few sentences as the length allows:
    // "$" + body + "*hh\r\n" fits kSentenceLength.
    constexpr int kBodyLength = kSentenceLength - 6;
    const auto head = [&](qsizetype total, qsizetype index) {
        return "GPRTE," + QByteArray::number(total) + ',' + QByteArray::number(index) + ",c," +
               out.routeName.toLatin1();
    };
    // The counts' width is guessed, and the packing done again with wider
    // counts when more sentences came out than the guess allows.
    QList<QByteArrayList> parts;
    // Twelve sentences exceed 9, so the names are packed again with heads sized for 99. The real
    // counts are then never wider than those measured, and the limit holds.
    for (qsizetype widest = 9;; widest = widest * 10 + 9) {
        parts = {QByteArrayList()};
        const qsizetype headLength = head(widest, widest).size();
        qsizetype length = headLength;
        for (const NameEntry& e : out.names) {
            // One for the comma before the name. With the route name ROUTE the head is 17 long,
            // and six names of 8 characters bring it to 71 of 76.
            const qsizetype add = 1 + e.sent.size();
            // The first name is taken without the length test, so no part stays empty.
            if (!parts.last().isEmpty() && length + add > kBodyLength) {
                parts.append(QByteArrayList());
                length = headLength;
            }
            parts.last().append(e.sent.toLatin1());
            length += add;
        }
        if (parts.size() <= widest)
            break;
    }
    // The total is known only now, after packing; the indexes sent count from 1.
    for (qsizetype i = 0; i < parts.size(); ++i)
        out.sentences.append(Sentence(head(parts.size(), i + 1) + ',' + parts[i].join(',')));
    return out;
}

}  // namespace nmeaout
