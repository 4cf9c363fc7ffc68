#include "gps/gpsdlink.h"

#include <QSocketNotifier>
#include <QTimer>

#include <gps.h>

#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace gps {

namespace {

// Reports read in one turn of the event loop; more wait for the next turn.
constexpr int kReportsPerTurn = 100;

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

void GpsdLink::ReadReports()
{
    readPending_ = false;
    if (!data_)
        return;
    for (int i = 0; i < kReportsPerTurn; ++i) {
        data_->set = 0;
        const int status = gps_read(data_.get(), nullptr, 0);
        if (status < 0) {
            // The daemon went away, or sent a line longer than the library
            // takes; either way the connection is of no more use.
            Drop(QStringLiteral("does not answer"));
            return;
        }
        if (status == 0)
            return;
        Fix fix;
        switch (Classify(*data_, fix)) {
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
            ++counts_.badReports;
            break;
        case Report::NoReceiver:
            emit NoReceiver();
            break;
        }
        if (!data_)
            return;
    }
    // Reports may be waiting in the library's buffer, where the notifier
    // cannot see them.
    if (!readPending_) {
        readPending_ = true;
        QTimer::singleShot(0, this, &GpsdLink::ReadReports);
    }
}

}  // namespace gps
