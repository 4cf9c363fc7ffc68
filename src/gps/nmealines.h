// The bytes of an NMEA 0183 source, before Qt Positioning reads them.
//
// Qt's reader takes whatever lines its device gives it; a source that never
// sends a line end would make the device buffer grow without end, and a
// line of junk would reach the sentence parser. NmeaLineSplitter cuts the
// byte stream into lines and passes on only lines that are whole sentences:
// "$" or "!", printable ASCII, at most kMaxLine characters, ending in "*hh"
// with the checksum right. Of the fields it reads only the coordinates of
// the position sentences (RMC, GGA, GLL, GNS): Qt's reader takes "-5540.1,N"
// or "1e1,N" as positions, so a sentence whose coordinates are not in the
// NMEA form is refused here. The rest of the fields are Qt's part.
// NmeaLineDevice puts the splitter between a socket or serial port and
// QNmeaPositionInfoSource.
#pragma once

#include "gps/fix.h"

#include <QByteArray>
#include <QIODevice>
#include <QPointer>

namespace gps {

class NmeaLineSplitter {
public:
    // The longest NMEA sentence is 82 characters with its line end; some
    // receivers send longer proprietary ones. Anything longer is junk.
    static constexpr qsizetype kMaxLine = 200;

    // Takes the next bytes; whole sentences are appended to `out`, each
    // ending in "\r\n". Memory stays bounded whatever the input.
    void Feed(const char* data, qsizetype size, QByteArray& out);
    const Counters& Counts() const { return counts_; }

    // False for a position sentence ("$" and RMC, GGA, GLL or GNS at the
    // third byte, as Qt's reader tells them apart) whose coordinates are
    // not in the NMEA form: latitude ddmm.m... with N or S, longitude
    // dddmm.m... with E or W, digits only around one point, minutes below
    // 60, at most 90 and 180 degrees. Both coordinates empty (no position)
    // is allowed. `line` is the sentence without its line end.
    static bool CoordinatesWellFormed(const QByteArray& line);

private:
    void EndLine(QByteArray& out);

    QByteArray line_;
    bool overlong_ = false;
    Counters counts_;
};

class NmeaLineDevice : public QIODevice {
    Q_OBJECT

public:
    // Reads from `source` (not owned; opened by the caller) whenever it has data.
    explicit NmeaLineDevice(QIODevice* source, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return lines_.size() + QIODevice::bytesAvailable(); }
    bool canReadLine() const override { return !lines_.isEmpty() || QIODevice::canReadLine(); }
    const Counters& Counts() const { return splitter_.Counts(); }

signals:
    // Bytes came from the source (also when none of them made a sentence).
    void BytesArrived();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void Pull();

    QPointer<QIODevice> source_;
    NmeaLineSplitter splitter_;
    QByteArray lines_;
    bool pullPending_ = false;
};

}  // namespace gps
