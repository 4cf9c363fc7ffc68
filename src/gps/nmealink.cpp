#include "gps/nmealink.h"

#include "gps/nmealines.h"

#include <QGeoPositionInfo>
#include <QSerialPort>
#include <QTcpSocket>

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
    fix.mode = c.type() == QGeoCoordinate::Coordinate3D ? 3 : 2;
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        fix.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    if (info.hasAttribute(QGeoPositionInfo::GroundSpeed))
        fix.speed = info.attribute(QGeoPositionInfo::GroundSpeed);
    if (info.hasAttribute(QGeoPositionInfo::Direction))
        fix.track = info.attribute(QGeoPositionInfo::Direction);
    return fix;
}

NmeaLink::NmeaLink(const SourceChoice& source, QObject* parent) : SourceLink(parent), choice_(source)
{
    watchdog_.setSingleShot(true);
    connect(&watchdog_, &QTimer::timeout, this, [this] {
        Drop(io_ && io_->isOpen() && lines_ ? QStringLiteral("sends nothing") : QStringLiteral("does not answer"));
    });
    if (choice_.kind == SourceKind::NmeaSerial) {
        auto* port = new QSerialPort(choice_.device, this);
        port->setBaudRate(choice_.baud);
        port->setReadBufferSize(kReadBuffer);
        io_ = port;
        QTimer::singleShot(0, this, [this, port] {
            if (!port->open(QIODevice::ReadOnly)) {
                Drop(QStringLiteral("cannot be opened: ") + port->errorString());
                return;
            }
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
    watchdog_.start(kConnectMs);
    socket->connectToHost(choice_.host, choice_.port, QIODevice::ReadOnly);
}

NmeaLink::~NmeaLink()
{
    // The reader goes first: it watches the device.
    delete source_;
    delete lines_;
    if (io_)
        io_->disconnect(this);
}

void NmeaLink::Start()
{
    lines_ = new NmeaLineDevice(io_, this);
    lines_->open(QIODevice::ReadOnly);
    connect(lines_, &NmeaLineDevice::BytesArrived, this, [this] {
        watchdog_.start(kSilenceMs);
        if (!heard_) {
            heard_ = true;
            emit Heard();
        }
    });
    source_ = new CountingNmeaSource(this);
    source_->setDevice(lines_);
    source_->onNoFix = [this] { emit NoFixReported(); };
    connect(source_, &QGeoPositionInfoSource::positionUpdated, this,
            [this](const QGeoPositionInfo& info) { emit FixArrived(FixFromPositionInfo(info)); });
    source_->startUpdates();
    watchdog_.start(kSilenceMs);
    emit Connected();
}

void NmeaLink::Drop(const QString& why)
{
    if (dropped_)
        return;
    dropped_ = true;
    watchdog_.stop();
    if (source_)
        source_->stopUpdates();
    if (io_) {
        io_->disconnect(this);
        io_->close();
    }
    emit Failed(why);
}

Counters NmeaLink::Counts() const
{
    Counters c = lines_ ? lines_->Counts() : Counters();
    if (source_)
        c.noFix += source_->NoFixSentences();
    return c;
}

}  // namespace gps
