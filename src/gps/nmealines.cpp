/*
 * Cuts incoming bytes into lines, checks each as a sentence and hands the accepted ones on through
 * a sequential QIODevice. Pull reads the source and feeds the splitter, which appends whole
 * sentences to lines_; readData takes them from the front of that buffer. The splitter keeps an
 * unfinished line between calls, so a sentence may arrive in several reads. A refused line is
 * counted under the first check it fails.
 */
#include "gps/nmealines.h"

#include <QTimer>

namespace gps {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Bytes read from the source in one go; more waits for the next turn of the
// event loop, so that a flood cannot hold the window.
constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kPerTurn = 256 * 1024;

// One coordinate field and its hemisphere: `degreeDigits` digits of
// degrees, two of minutes, a point and 1 to 9 more digits of minutes.
bool CoordinateWellFormed(QByteArrayView value, QByteArrayView hemisphere, int degreeDigits, const char* hemispheres,
                          int mostDegrees)
{
    // The size is tested first, so an empty hemisphere is refused before its first character is
    // read.
    if (hemisphere.size() != 1 || (hemisphere[0] != hemispheres[0] && hemisphere[0] != hemispheres[1]))
        return false;
    const qsizetype point = degreeDigits + 2;
    // A latitude has its point at index 4: "5540.1" with 6 characters is the shortest form, and
    // nine decimals make 14 the longest.
    if (value.size() < point + 2 || value.size() > point + 10 || value[point] != '.')
        return false;
    for (qsizetype i = 0; i < value.size(); ++i)
        if (i != point && (value[i] < '0' || value[i] > '9'))
            return false;
    int degrees = 0;
    for (int i = 0; i < degreeDigits; ++i)
        degrees = degrees * 10 + (value[i] - '0');
    // The tens digit of the minutes is enough: "5560.0" fails here, "5559.9" passes.
    if (value[degreeDigits] > '5')
        return false;  // minutes 60 or more
    if (degrees < mostDegrees)
        return true;
    // Exactly the pole or the antimeridian, or beyond it.
    for (qsizetype i = degreeDigits; i < value.size(); ++i)
        if (value[i] != '0' && value[i] != '.')
            return false;
    // Reached only with all minutes zero: "9000.0" passes, "9100.0" fails here, and "9000.1" has
    // failed in the loop above.
    return degrees == mostDegrees;
}

}  // namespace

bool NmeaLineSplitter::CoordinatesWellFormed(const QByteArray& line)
{
    if (line.size() < 6 || line[0] != '$')
        return true;
    const QByteArrayView type = QByteArrayView(line).sliced(3, 3);
    int first = 0;  // the field of the latitude
    if (type == "RMC")
        first = 3;
    else if (type == "GGA" || type == "GNS")
        first = 2;
    else if (type == "GLL")
        first = 1;
    else
        return true;
    // The checksum is cut off first; otherwise a GLL that ends at its hemisphere would have "E*hh"
    // as that field and fail the one-character test.
    qsizetype end = line.lastIndexOf('*');
    if (end < 0)
        end = line.size();
    // The views below point into this list, so it must live until the checks are done. Fields the
    // sentence lacks stay empty views.
    const QList<QByteArray> fields = line.first(end).split(',');
    QByteArrayView field[4];
    for (int k = 0; k < 4; ++k)
        if (first + k < fields.size())
            field[k] = fields[first + k];
    // No position (some receivers keep the hemispheres without one).
    if (field[0].isEmpty() && field[2].isEmpty())
        return true;
    return CoordinateWellFormed(field[0], field[1], 2, "NS", 90) &&
           CoordinateWellFormed(field[2], field[3], 3, "EW", 180);
}

void NmeaLineSplitter::Feed(const char* data, qsizetype size, QByteArray& out)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            EndLine(out);
            continue;
        }
        if (overlong_)
            continue;
        if (line_.size() >= kMaxLine + 1) {  // room for a CR before the LF
            overlong_ = true;
            ++counts_.overlong;
            line_.clear();
            continue;
        }
        line_.append(c);
    }
}

void NmeaLineSplitter::EndLine(QByteArray& out)
{
    // Feed counted this line when it grew too long; its LF only ends the skipping.
    if (overlong_) {
        overlong_ = false;
        line_.clear();
        return;
    }
    if (line_.endsWith('\r'))
        line_.chop(1);
    // line_ is emptied before the checks, so every early return below leaves it ready for the next
    // line.
    const QByteArray line = line_;
    line_.clear();
    if (line.isEmpty())
        return;
    // Feed lets 201 bytes through to leave room for a CR; 201 without one are refused here.
    if (line.size() > kMaxLine) {
        ++counts_.overlong;
        return;
    }
    for (const char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7e) {
            ++counts_.binary;
            return;
        }
    }
    // "$...*hh": a start, a body with no second start, a star and two hex digits.
    const qsizetype star = line.size() - 3;
    // A line of three characters or fewer gives star < 1, which stops the test before line[star]
    // is read.
    if ((line[0] != '$' && line[0] != '!') || star < 1 || line[star] != '*') {
        ++counts_.cut;
        return;
    }
    const int high = HexValue(line[star + 1]), low = HexValue(line[star + 2]);
    if (high < 0 || low < 0) {
        ++counts_.cut;
        return;
    }
    unsigned char sum = 0;
    // The checksum is the XOR of the characters between start and star: for "$AB*03" it is 0x41 ^
    // 0x42 = 0x03, which matches.
    for (qsizetype k = 1; k < star; ++k) {
        const char c = line[k];
        if (c == '$' || c == '!' || c == '*') {
            ++counts_.cut;
            return;
        }
        sum ^= static_cast<unsigned char>(c);
    }
    if (sum != high * 16 + low) {
        ++counts_.badChecksum;
        return;
    }
    if (!CoordinatesWellFormed(line)) {
        ++counts_.badCoordinates;
        return;
    }
    ++counts_.accepted;
    out.append(line);
    out.append("\r\n", 2);
}

NmeaLineDevice::NmeaLineDevice(QIODevice* source, QObject* parent) : QIODevice(parent), source_(source)
{
    connect(source, &QIODevice::readyRead, this, &NmeaLineDevice::Pull);
}

void NmeaLineDevice::Pull()
{
    pullPending_ = false;
    if (!source_)
        return;
    const qsizetype before = lines_.size();
    qint64 taken = 0;
    char chunk[kChunk];
    // The limit is tested before each read, so with full chunks of 64 KiB a turn ends after four.
    while (taken < kPerTurn) {
        const qint64 n = source_->read(chunk, sizeof chunk);
        if (n <= 0)
            break;
        taken += n;
        splitter_.Feed(chunk, static_cast<qsizetype>(n), lines_);
    }
    if (taken > 0)
        emit BytesArrived();
    // Bytes the source already holds may bring no new readyRead, so the rest is fetched by a
    // timer; pullPending_ keeps a second one from being queued.
    if (source_->bytesAvailable() > 0 && !pullPending_) {
        pullPending_ = true;
        QTimer::singleShot(0, this, &NmeaLineDevice::Pull);
    }
    // Emitted last, because a slot may read from this device at once and change lines_.
    if (lines_.size() > before)
        emit readyRead();
}

qint64 NmeaLineDevice::readData(char* data, qint64 maxSize)
{
    const qint64 n = std::min<qint64>(maxSize, lines_.size());
    std::memcpy(data, lines_.constData(), static_cast<size_t>(n));
    lines_.remove(0, static_cast<qsizetype>(n));
    return n;
}

}  // namespace gps
