// NMEA 0183 from a TCP socket or a serial port. An NmeaLineDevice passes on
// only whole sentences with a good checksum and well-formed coordinates;
// NmeaFixReader reads each with Qt Positioning's sentence reader and joins
// the sentences of one moment into one fix.
//
// Qt's own real-time reader is not used for the joining: it drops every
// update whose receiver time is not later than the last one (a receiver
// whose clock steps back is silent for as long as the step), and it never
// reports a position from GGA or GLL alone (they carry no date). Here the
// receiver's time only tells which sentences belong together; a fix is aged
// by the time it arrived, and the client judges the receiver's clock.
#pragma once

#include "gps/link.h"
#include "gps/source.h"

#include <QGeoPositionInfo>
#include <QNmeaPositionInfoSource>
#include <QTime>
#include <QTimer>

#include <functional>
#include <optional>

class QGeoPositionInfo;

namespace gps {

class NmeaLineDevice;

// Qt's NMEA source, counting the sentences that say there is no fix.
class CountingNmeaSource : public QNmeaPositionInfoSource {
public:
    explicit CountingNmeaSource(QObject* parent = nullptr);
    quint64 NoFixSentences() const { return noFix_; }
    std::function<void()> onNoFix;
    // The library's reading of one sentence (public for the benchmark).
    bool Parse(const char* data, int size, QGeoPositionInfo* info, bool* hasFix)
    {
        return parsePosInfoFromNmeaData(data, size, info, hasFix);
    }

protected:
    bool parsePosInfoFromNmeaData(const char* data, int size, QGeoPositionInfo* info, bool* hasFix) override;

private:
    quint64 noFix_ = 0;
};

// A position update of Qt Positioning as a fix.
Fix FixFromPositionInfo(const QGeoPositionInfo& info);

// Joins sentences into fixes. The sentences of one moment (RMC, GGA, GLL
// with the same receiver time, and VTG or GSA between them) make one fix;
// the moment ends when a sentence with another time comes, when a second
// position sentence of the same kind comes (a receiver without a clock or
// with a stuck one), or when the link calls Flush() after a pause.
class NmeaFixReader {
public:
    NmeaFixReader();
    // One sentence as the line splitter passes it (with or without its line
    // end). Returns the fix of the moment this sentence ended, if it had one.
    std::optional<Fix> Take(const QByteArray& sentence);
    // Ends the moment in progress; its fix, if it has one.
    std::optional<Fix> Flush();
    quint64 NoFixSentences() const { return parser_.NoFixSentences(); }
    CountingNmeaSource& Parser() { return parser_; }

private:
    CountingNmeaSource parser_;
    QGeoPositionInfo moment_;  // what the moment's sentences said so far
    QTime time_;               // the moment's receiver time, if one came
    bool hasPosition_ = false;
    int positionKinds_ = 0;  // the kinds of position sentence the moment had, one bit each
};

class NmeaLink : public SourceLink {
    Q_OBJECT

public:
    // A source silent for this long is dropped and connected again.
    static constexpr int kSilenceMs = 10000;
    static constexpr int kConnectMs = 5000;
    // Bytes that pause this long end the moment: its fix is delivered. Within
    // a moment a slow serial line brings a sentence every 150 ms or so, with
    // bytes arriving all the time.
    static constexpr int kPauseMs = 100;

    // Starts connecting (TCP) or opens the port (serial) at once.
    NmeaLink(const SourceChoice& source, QObject* parent = nullptr);
    ~NmeaLink() override;
    Counters Counts() const override;

private:
    void Start();
    void Drop(const QString& why);
    void ReadSentences();
    void Deliver(const std::optional<Fix>& fix);

    SourceChoice choice_;
    QIODevice* io_ = nullptr;
    NmeaLineDevice* lines_ = nullptr;
    NmeaFixReader reader_;
    QTimer watchdog_;
    QTimer pause_;  // a pause in the bytes ends the moment
    bool dropped_ = false;
    bool heard_ = false;
    quint64 sentences_ = 0;  // whole sentences so far
};

}  // namespace gps
