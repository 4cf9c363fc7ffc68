#include "gps/gpsdlink.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QSocketNotifier>
#include <QTimer>

#include <gps.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

// The library's reader of one JSON report. gps_unpack, its public wrapper,
// calls it in a loop over the text that follows the report and never leaves
// that loop when the reader stops short (libgps 3.22), so the program calls
// the reader itself, once per line. Exported by libgps.so.28; declared in the
// library's own sources only.
extern "C" int libgps_json_unpack(const char* buf, struct gps_data_t* gpsdata, const char** end);

namespace gps {

namespace {

// Bytes read in one turn of the event loop; more wait for the next turn.
constexpr qint64 kPerTurn = 256 * 1024;

// Connects still running on their threads. A host that swallows connects
// would otherwise gather one thread per retry.
std::atomic<int> g_running{0};
constexpr int kMostRunning = 4;

}  // namespace

struct GpsdLink::Attempt {
    std::string host, port;
    std::unique_ptr<gps_data_t> data = std::make_unique<gps_data_t>();
    int result = -1;
    std::atomic<bool> done{false};
    int eventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

    ~Attempt()
    {
        if (data && result == 0)
            gps_close(data.get());
        if (eventFd >= 0)
            ::close(eventFd);
    }

    void Run()
    {
        result = gps_open(host.c_str(), port.c_str(), data.get());
        if (result == 0) {
            const int flags = fcntl(data->gps_fd, F_GETFL, 0);
            if (flags < 0 || fcntl(data->gps_fd, F_SETFL, flags | O_NONBLOCK) < 0 ||
                gps_stream(data.get(), WATCH_ENABLE | WATCH_JSON, nullptr) != 0) {
                gps_close(data.get());
                result = -1;
            }
        }
        done.store(true, std::memory_order_release);
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(eventFd, &one, sizeof one);
        --g_running;
    }
};

GpsdLink::GpsdLink(const QString& host, quint16 port, QObject* parent) : SourceLink(parent)
{
    auto attempt = std::make_shared<Attempt>();
    attempt->host = host.toStdString();
    attempt->port = std::to_string(port);
    if (attempt->eventFd < 0 || g_running.load() >= kMostRunning) {
        QTimer::singleShot(0, this, [this] { Drop(QStringLiteral("does not answer")); });
        return;
    }
    attempt_ = attempt;
    attemptNotifier_ = new QSocketNotifier(attempt->eventFd, QSocketNotifier::Read, this);
    connect(attemptNotifier_, &QSocketNotifier::activated, this, &GpsdLink::AttemptDone);
    ++g_running;
    std::thread([attempt] { attempt->Run(); }).detach();
}

GpsdLink::~GpsdLink()
{
    delete dataNotifier_;
    if (data_)
        gps_close(data_.get());
    delete attemptNotifier_;
}

void GpsdLink::AttemptDone()
{
    if (!attempt_ || !attempt_->done.load(std::memory_order_acquire))
        return;
    delete attemptNotifier_;
    attemptNotifier_ = nullptr;
    const std::shared_ptr<Attempt> attempt = std::move(attempt_);
    if (attempt->result != 0) {
        Drop(QStringLiteral("does not answer"));
        return;
    }
    data_ = std::move(attempt->data);
    dataNotifier_ = new QSocketNotifier(data_->gps_fd, QSocketNotifier::Read, this);
    connect(dataNotifier_, &QSocketNotifier::activated, this, &GpsdLink::ReadReports);
    emit Connected();
}

void GpsdLink::Drop(const QString& why)
{
    delete dataNotifier_;
    dataNotifier_ = nullptr;
    if (data_) {
        gps_close(data_.get());
        data_.reset();
    }
    emit Failed(why);
}

GpsdLink::Report GpsdLink::Classify(const gps_data_t& data, Fix& fix)
{
    if ((data.set & DEVICELIST_SET) && data.devices.ndevices == 0)
        return Report::NoReceiver;
    // A TPV report is the one that sets STATUS_SET; its fields that were
    // missing or of the wrong type are left NaN or zero by the library.
    if (!(data.set & STATUS_SET))
        return Report::Other;
    if (!(data.set & MODE_SET) || data.fix.mode < MODE_2D)
        return Report::NoFix;
    fix = Fix();
    fix.mode = data.fix.mode == MODE_3D ? 3 : 2;
    if (data.fix.mode > MODE_3D)
        return Report::BadFix;
    fix.lat = data.fix.latitude;
    fix.lon = data.fix.longitude;
    if (std::isfinite(data.fix.eph) && data.fix.eph >= 0)
        fix.horizontalAccuracy = data.fix.eph;
    else if (std::isfinite(data.fix.epx) && std::isfinite(data.fix.epy) && data.fix.epx >= 0 && data.fix.epy >= 0)
        fix.horizontalAccuracy = std::hypot(data.fix.epx, data.fix.epy);
    if (std::isfinite(data.fix.speed) && data.fix.speed >= 0)
        fix.speed = data.fix.speed;
    if (std::isfinite(data.fix.track))
        fix.track = data.fix.track;
    return IsPlausible(fix) ? Report::Fix : Report::BadFix;
}

bool GpsdLink::IsOneJsonObject(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    return error.error == QJsonParseError::NoError && document.isObject();
}

GpsdLink::Report GpsdLink::ClassifyLine(const QByteArray& line, gps_data_t& data, Fix& fix)
{
    if (line.size() > kMaxLine || !IsOneJsonObject(line))
        return Report::Junk;
    data.set = 0;
    gps_clear_fix(&data.fix);
    const char* end = nullptr;
    // A report with a field of the wrong type or out of the library's
    // bounds is refused by the library's reader as a whole.
    if (libgps_json_unpack(line.constData(), &data, &end) != 0)
        return Report::Junk;
    return Classify(data, fix);
}

void GpsdLink::ReadReports()
{
    if (!data_)
        return;
    // What the socket has now, at most kPerTurn bytes: the notifier fires
    // again at the next turn of the event loop while more is waiting.
    char chunk[16 * 1024];
    for (qint64 taken = 0; taken < kPerTurn;) {
        const ssize_t n = ::recv(data_->gps_fd, chunk, sizeof chunk, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            Drop(QStringLiteral("does not answer"));
            return;
        }
        if (n < 0)
            break;
        if (taken == 0 && !heard_) {
            heard_ = true;
            emit Heard();
        }
        taken += n;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = chunk[i];
            if (c != '\n') {
                if (overlong_)
                    continue;
                if (line_.size() > kMaxLine) {
                    overlong_ = true;
                    ++counts_.overlong;
                    line_.clear();
                    continue;
                }
                line_.append(c);
                continue;
            }
            if (overlong_) {
                overlong_ = false;
                continue;
            }
            if (line_.endsWith('\r'))
                line_.chop(1);
            const QByteArray line = std::exchange(line_, QByteArray());
            if (!line.isEmpty())
                HandleLine(line);
            if (!data_)
                return;  // dropped while handling
        }
    }
}

void GpsdLink::HandleLine(const QByteArray& line)
{
    Fix fix;
    const Report report = ClassifyLine(line, *data_, fix);
    if (report != Report::Junk)
        emit SentenceArrived();
    switch (report) {
    case Report::Other:
        break;
    case Report::Fix:
        ++counts_.accepted;
        emit FixArrived(fix);
        break;
    case Report::NoFix:
        ++counts_.accepted;
        ++counts_.noFix;
        emit NoFixReported();
        break;
    case Report::BadFix:
    case Report::Junk:
        ++counts_.badReports;
        break;
    case Report::NoReceiver:
        emit NoReceiver();
        break;
    }
}

}  // namespace gps
