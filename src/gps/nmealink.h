// NMEA 0183 from a TCP socket or a serial port, read by Qt Positioning's
// QNmeaPositionInfoSource in real-time mode. Between the two sits an
// NmeaLineDevice, which passes on only whole sentences with a good checksum.
#pragma once

#include "gps/link.h"
#include "gps/source.h"

#include <QNmeaPositionInfoSource>
#include <QTimer>

#include <functional>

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

class NmeaLink : public SourceLink {
    Q_OBJECT

public:
    // A source silent for this long is dropped and connected again.
    static constexpr int kSilenceMs = 10000;
    static constexpr int kConnectMs = 5000;

    // Starts connecting (TCP) or opens the port (serial) at once.
    NmeaLink(const SourceChoice& source, QObject* parent = nullptr);
    ~NmeaLink() override;
    Counters Counts() const override;

private:
    void Start();
    void Drop(const QString& why);

    SourceChoice choice_;
    QIODevice* io_ = nullptr;
    NmeaLineDevice* lines_ = nullptr;
    CountingNmeaSource* source_ = nullptr;
    QTimer watchdog_;
    bool dropped_ = false;
    bool heard_ = false;
};

}  // namespace gps
