/*
 * Turns an NMEA byte source into fixes and reports its state by signals. Once the socket is
 * connected or the serial port open, Start puts an NmeaLineDevice on it; the sentences go through
 * NmeaFixReader::Take, and Deliver emits the fix of each finished moment that has one. Two timers
 * steer this: pause_ ends a moment when the bytes stop, and watchdog_ drops a source that does not
 * connect or falls silent. Drop is final: the link closes its source and delivers no further fix.
 */
#include "gps/nmealink.h"

#include "gps/nmealines.h"

#include <QGeoPositionInfo>
#include <QSerialPort>
#include <QTcpSocket>

#include <cmath>
#include <cstring>

namespace gps {

namespace {

// The socket or port keeps at most this much unread; more waits in the
// operating system's buffers (and the sender slows down).
constexpr qint64 kReadBuffer = 512 * 1024;

// The sentences that carry the fix status.
bool IsFixSentence(const char* data, int size)
{
    if (size < 6)
        return false;
    const char* type = data + 3;
    return std::memcmp(type, "RMC", 3) == 0 || std::memcmp(type, "GGA", 3) == 0 || std::memcmp(type, "GLL", 3) == 0 ||
           std::memcmp(type, "GNS", 3) == 0;
}

}  // namespace

CountingNmeaSource::CountingNmeaSource(QObject* parent) : QNmeaPositionInfoSource(RealTimeMode, parent)
{
    // Gives an accuracy estimate from the dilution of precision (a typical
    // receiver's user equivalent range error, in metres).
    setUserEquivalentRangeError(5.1);
}

bool CountingNmeaSource::parsePosInfoFromNmeaData(const char* data, int size, QGeoPositionInfo* info, bool* hasFix)
{
    *hasFix = false;
    const bool parsed = QNmeaPositionInfoSource::parsePosInfoFromNmeaData(data, size, info, hasFix);
    // Only a type that carries the fix status counts, so another sentence that leaves hasFix false
    // is not taken for a lost fix.
    if (parsed && !*hasFix && IsFixSentence(data, size)) {
        ++noFix_;
        if (onNoFix)
            onNoFix();
    }
    return parsed;
}

Fix FixFromPositionInfo(const QGeoPositionInfo& info)
{
    Fix fix;
    const QGeoCoordinate c = info.coordinate();
    fix.lat = c.latitude();
    fix.lon = c.longitude();
    // Every type but 3D gives mode 2, so the caller must pass a real position; Flush tests
    // hasPosition_ first.
    fix.mode = c.type() == QGeoCoordinate::Coordinate3D ? 3 : 2;
    // Attributes the update lacks leave the fix's fields at their defaults.
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        fix.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    if (info.hasAttribute(QGeoPositionInfo::GroundSpeed))
        fix.speed = info.attribute(QGeoPositionInfo::GroundSpeed);
    if (info.hasAttribute(QGeoPositionInfo::Direction))
        fix.track = info.attribute(QGeoPositionInfo::Direction);
    return fix;
}

namespace {

// The position sentences Qt's reader reads, as bits of NmeaFixReader::positionKinds_.
int PositionKind(const QByteArray& sentence)
{
    const QByteArrayView type = QByteArrayView(sentence).sliced(3, 3);
    // RMC and GGA together give 3, and a second GGA is found by 3 & 2. Other types, GNS among
    // them, give 0 and so never set the position.
    return type == "RMC" ? 1 : type == "GGA" ? 2 : type == "GLL" ? 4 : 0;
}

constexpr QGeoPositionInfo::Attribute kAttributes[] = {
    QGeoPositionInfo::GroundSpeed, QGeoPositionInfo::Direction, QGeoPositionInfo::HorizontalAccuracy,
    QGeoPositionInfo::VerticalAccuracy, QGeoPositionInfo::MagneticVariation};

}  // namespace

NmeaFixReader::NmeaFixReader() = default;

std::optional<Fix> NmeaFixReader::Take(const QByteArray& sentence)
{
    QByteArray line = sentence;
    if (!line.endsWith('\n'))
        line.append("\r\n", 2);
    QGeoPositionInfo info;
    bool hasFix = false;
    if (line.size() < 6 || !parser_.Parse(line.constData(), static_cast<int>(line.size()), &info, &hasFix))
        return std::nullopt;
    const int kind = PositionKind(line);
    const QTime time = info.timestamp().time();
    std::optional<Fix> ended;
    // Decided before anything of the new sentence is stored, or its values would get into the old
    // fix. RMC and GGA of 12:00:00 join; a GGA of 12:00:01 flushes them and opens the next moment.
    // An earlier time ends the moment too, while a sentence without a time can do so only by
    // repeating a kind.
    if ((time.isValid() && time_.isValid() && time != time_) || (kind & positionKinds_))
        ended = Flush();
    // After a flush time_ is invalid, so the new moment takes its time from this sentence.
    if (time.isValid() && !time_.isValid())
        time_ = time;
    positionKinds_ |= kind;
    for (const QGeoPositionInfo::Attribute attribute : kAttributes)
        if (info.hasAttribute(attribute))
            moment_.setAttribute(attribute, info.attribute(attribute));
    QGeoCoordinate c = info.coordinate();
    if (kind && hasFix && std::isfinite(c.latitude()) && std::isfinite(c.longitude())) {
        // RMC has no altitude: keep the one a GGA of the same moment gave.
        if (!std::isfinite(c.altitude()) && hasPosition_)
            c.setAltitude(moment_.coordinate().altitude());
        moment_.setCoordinate(c);
        hasPosition_ = true;
    }
    return ended;
}

std::optional<Fix> NmeaFixReader::Flush()
{
    std::optional<Fix> fix;
    if (hasPosition_) {
        fix = FixFromPositionInfo(moment_);
        // Time of day without a date: 12:00:01 gives 43201000.
        if (time_.isValid())
            fix->receiverMs = time_.msecsSinceStartOfDay();
    }
    // Reset even when there was no position, so that speed or accuracy of this moment cannot pass
    // into the next.
    moment_ = QGeoPositionInfo();
    time_ = QTime();
    hasPosition_ = false;
    positionKinds_ = 0;
    return fix;
}

NmeaLink::NmeaLink(const SourceChoice& source, QObject* parent) : SourceLink(parent), choice_(source)
{
    pause_.setSingleShot(true);
    pause_.setInterval(kPauseMs);
    connect(&pause_, &QTimer::timeout, this, [this] { Deliver(reader_.Flush()); });
    // Runs inside reader_.Take, so NoFixReported goes out before the fix that the same call may
    // return.
    reader_.Parser().onNoFix = [this] { emit NoFixReported(); };
    watchdog_.setSingleShot(true);
    // lines_ exists only after Start, which tells a silent source from one that never connected.
    connect(&watchdog_, &QTimer::timeout, this, [this] {
        Drop(io_ && io_->isOpen() && lines_ ? QStringLiteral("sends nothing") : QStringLiteral("does not answer"));
    });
    if (choice_.kind == SourceKind::NmeaSerial) {
        auto* port = new QSerialPort(choice_.device, this);
        port->setBaudRate(choice_.baud);
        port->setReadBufferSize(kReadBuffer);
        io_ = port;
        // Opened on the next turn of the event loop: signals emitted from within the constructor
        // would find nobody connected yet.
        QTimer::singleShot(0, this, [this, port] {
            if (!port->open(QIODevice::ReadOnly)) {
                Drop(QStringLiteral("cannot be opened: ") + port->errorString());
                return;
            }
            // Connected only after a successful open, so that a failed one is reported with the
            // port's own error text.
            connect(port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
                if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError)
                    Drop(QStringLiteral("does not answer"));
            });
            Start();
        });
        return;
    }
    auto* socket = new QTcpSocket(this);
    socket->setReadBufferSize(kReadBuffer);
    io_ = socket;
    connect(socket, &QTcpSocket::connected, this, &NmeaLink::Start);
    connect(socket, &QTcpSocket::errorOccurred, this, [this] { Drop(QStringLiteral("does not answer")); });
    // Start replaces this limit of 5 s with the silence limit of 10 s.
    watchdog_.start(kConnectMs);
    socket->connectToHost(choice_.host, choice_.port, QIODevice::ReadOnly);
}

NmeaLink::~NmeaLink()
{
    // The line device goes while its source still exists. The source is a child that QObject
    // deletes later, so its signals are cut from the link before that.
    delete lines_;
    if (io_)
        io_->disconnect(this);
}

void NmeaLink::Start()
{
    lines_ = new NmeaLineDevice(io_, this);
    lines_->open(QIODevice::ReadOnly);
    connect(lines_, &NmeaLineDevice::BytesArrived, this, [this] {
        // Any bytes restart both timers, even those that make no sentence.
        watchdog_.start(kSilenceMs);
        pause_.start();
        if (!heard_) {
            heard_ = true;
            emit Heard();
        }
        // Whole sentences, also those refused for their coordinates.
        const Counters& c = lines_->Counts();
        // BytesArrived comes once per pull, after all its bytes were fed, so several sentences in
        // one pull give one signal.
        if (c.accepted + c.badCoordinates != sentences_) {
            sentences_ = c.accepted + c.badCoordinates;
            emit SentenceArrived();
        }
    });
    connect(lines_, &QIODevice::readyRead, this, &NmeaLink::ReadSentences);
    watchdog_.start(kSilenceMs);
    emit Connected();
}

void NmeaLink::ReadSentences()
{
    while (lines_ && !dropped_ && lines_->canReadLine()) {
        const QByteArray line = lines_->readLine();
        if (line.isEmpty())
            break;
        // Take returns the fix of the moment before; the latest one waits for another sentence or
        // for pause_.
        Deliver(reader_.Take(line));
    }
}

void NmeaLink::Deliver(const std::optional<Fix>& fix)
{
    if (fix && !dropped_)
        emit FixArrived(*fix);
}

void NmeaLink::Drop(const QString& why)
{
    if (dropped_)
        return;
    // Set first, so that any later call returns at once and Failed goes out only once.
    dropped_ = true;
    watchdog_.stop();
    pause_.stop();
    if (io_) {
        // Disconnected before close(), so that closing cannot call back into the link.
        io_->disconnect(this);
        io_->close();
    }
    emit Failed(why);
}

Counters NmeaLink::Counts() const
{
    Counters c = lines_ ? lines_->Counts() : Counters();
    c.noFix += reader_.NoFixSentences();
    return c;
}

}  // namespace gps
