// Sharing with the mark boats, with 64 phones following the live page
// (clients on the loopback, in a thread of their own):
//  - Publish, what sharing adds to the Calculate click, against the
//    calculation itself (goal: under 1 ms more);
//  - the time from Publish until every one of the 64 has the new result
//    (goal: under 100 ms);
//  - the process's CPU time while the share is idle with the 64 connected,
//    as a share of one core (goal: under 0.5 %).
#include "bench.h"

#include "calc/calculation.h"
#include "calc/shownresult.h"
#include "platform/convert.h"
#include "share/shareserver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSharedPointer>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClients = 64;
constexpr int kPublishes = 30;
constexpr double kIdleSeconds = 10;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

calc::ShownResult Shown(const course::CourseData& data, const calc::CalcInput& input, const calc::GridModel& grid)
{
    calc::ShownResult r;
    r.origin = calc::ShownResult::Origin::Calculate;
    r.inputs = {QString::number(input.wind), data.CourseHeader.value(0),    input.reference,
                QStringLiteral("1.5"),       QStringLiteral("55.40,123 N"), QStringLiteral("009.05,120 E")};
    r.courseHeader = data.CourseHeader;
    r.coursePoints = data.CoursePoints;
    r.distanceUnit = 1;
    r.grid = grid;
    r.calculatedAt = QDateTime::currentDateTimeUtc();
    return r;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The phones: each reads its event stream and notes when the marker of the
// result it waits for has come.
class Phones {
public:
    // Connects the phones from their own thread, so that the server can
    // take them meanwhile.
    void Connect(quint16 port, const QByteArray& token)
    {
        const std::string request = "GET /" + token.toStdString() +
                                    "/events HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                    "Accept: text/event-stream\r\n\r\n";
        buffers_.resize(kClients);
        arrived_.assign(kClients, Clock::time_point{});
        thread_ = std::thread([this, port, request] {
            for (int i = 0; i < kClients; ++i) {
                const int fd = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_port = htons(port);
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 ||
                    write(fd, request.data(), request.size()) != ssize_t(request.size())) {
                    if (fd >= 0)
                        close(fd);
                    continue;
                }
                fds_.push_back(fd);
            }
            Run();
        });
    }

    ~Phones()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (int fd : fds_)
            close(fd);
    }

    // From now on each phone waits for a result holding `marker`.
    void Expect(const std::string& marker)
    {
        std::lock_guard lock(mutex_);
        marker_ = marker;
        arrived_.assign(kClients, Clock::time_point{});
        for (std::string& b : buffers_)
            b.clear();
    }

    // The latest arrival of the expected result; nothing until all have it.
    std::optional<Clock::time_point> AllArrived()
    {
        std::lock_guard lock(mutex_);
        Clock::time_point last{};
        for (const Clock::time_point& t : arrived_) {
            if (t == Clock::time_point{})
                return std::nullopt;
            last = std::max(last, t);
        }
        return last;
    }

private:
    void Run()
    {
        std::vector<pollfd> polls;
        for (int fd : fds_)
            polls.push_back({fd, POLLIN, 0});
        char chunk[65536];
        while (!stop_) {
            if (poll(polls.data(), polls.size(), 200) <= 0)
                continue;
            const Clock::time_point now = Clock::now();
            std::lock_guard lock(mutex_);
            for (size_t i = 0; i < polls.size(); ++i) {
                if (!(polls[i].revents & POLLIN))
                    continue;
                const ssize_t n = read(polls[i].fd, chunk, sizeof chunk);
                if (n <= 0) {
                    polls[i].fd = -1;
                    continue;
                }
                if (arrived_[i] != Clock::time_point{} || marker_.empty())
                    continue;
                buffers_[i].append(chunk, size_t(n));
                // The whole event: its marker and the blank line that ends it.
                const size_t at = buffers_[i].find(marker_);
                if (at != std::string::npos && buffers_[i].find("\n\n", at) != std::string::npos)
                    arrived_[i] = now;
            }
        }
    }

    std::vector<int> fds_;
    std::vector<std::string> buffers_;
    std::vector<Clock::time_point> arrived_;
    std::string marker_;
    std::mutex mutex_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The event loop, waiting for events as the window's does, for `ms`.
void RunEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    plat::SetDecimalSeparator(QLatin1Char('.'));
    const course::CourseData data = bench::PlaneCourse(20);

    share::ShareServer server;
    share::ShareOptions options;
    options.port = 0;
    QString error;
    if (!server.Start(options, &error)) {
        std::printf("share: cannot listen on the loopback (%s); skipped\n", qPrintable(error));
        return 0;
    }
    calc::ShownResult shown =
        Shown(data, bench::CalcInputFor(data, 0), calc::CalculateGrid(bench::CalcInputFor(data, 0)));
    server.Publish(shown);
    Phones phones;
    phones.Connect(server.Port(), server.Token());
    QElapsedTimer waited;
    waited.start();
    while (server.LiveClients() < kClients && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (server.LiveClients() < kClients) {
        std::printf("share: only %d of %d clients got the live page; skipped\n", server.LiveClients(), kClients);
        return 0;
    }
    RunEventsFor(200);

    // Each round: the calculation, then Publish of its result (the previous
    // one as the result Undo would restore, so the moves are measured too),
    // then the event loop until every phone has it.
    std::vector<double> calculate, publish, delivered;
    int late = 0;
    for (int k = 1; k <= kPublishes; ++k) {
        const calc::CalcInput input = bench::CalcInputFor(data, 100 + k);
        auto start = Clock::now();
        const calc::GridModel grid = calc::CalculateGrid(input);
        calculate.push_back(Ms(Clock::now() - start));
        calc::ShownResult next = Shown(data, input, grid);
        calc::ShownResult before = shown;
        before.replaced.reset();  // one step back, as Undo holds it
        next.replaced = QSharedPointer<const calc::ShownResult>::create(std::move(before));
        shown = next;
        phones.Expect("\"wind\":\"" + std::to_string(100 + k) + "\"");
        start = Clock::now();
        server.Publish(shown);
        const Clock::time_point published = Clock::now();
        publish.push_back(Ms(published - start));
        std::optional<Clock::time_point> all;
        while (!(all = phones.AllArrived()) && Clock::now() - published < std::chrono::seconds(2))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!all) {
            ++late;
            continue;
        }
        delivered.push_back(Ms(*all - start));
        RunEventsFor(20);
    }
    const double calculateMs = bench::Median(calculate), publishMs = bench::Median(publish);
    std::printf("%-48s %10.3f ms per call\n", "CalculateGrid, 20 buoys", calculateMs);
    std::printf("%-48s %10.3f ms per call\n", "Publish to 64 live clients", publishMs);
    std::printf("%-48s %10.2f\n", "ratio Publish / CalculateGrid (medians)", publishMs / calculateMs);
    std::printf("%-48s %10s\n", "Publish adds under 1 ms", publishMs < 1 ? "yes" : "NO");
    if (!delivered.empty()) {
        const double worst = *std::max_element(delivered.begin(), delivered.end());
        std::printf("%-48s %10.3f ms\n", "all 64 have the new result (median)", bench::Median(delivered));
        std::printf("%-48s %10.3f ms\n", "all 64 have the new result (worst)", worst);
        std::printf("%-48s %10s\n", "every client within 100 ms", late == 0 && worst < 100 ? "yes" : "NO");
    } else {
        std::printf("%-48s %10s\n", "every client within 100 ms", "NO (no result arrived)");
    }

    // Idle: the share with its 64 phones and nothing to send but the
    // heartbeat; the yardstick is one core over the same wall time.
    const double cpuBefore = CpuSeconds();
    const auto idleStart = Clock::now();
    RunEventsFor(int(kIdleSeconds * 1000));
    const double wall = std::chrono::duration<double>(Clock::now() - idleStart).count();
    const double percent = 100 * (CpuSeconds() - cpuBefore) / wall;
    std::printf("%-48s %10.3f %% of one core\n", "idle share with 64 live clients", percent);
    std::printf("%-48s %10s\n", "idle under 0.5 % of one core",
                percent < 0.5 && server.LiveClients() == kClients ? "yes" : "NO");
    return 0;
}
