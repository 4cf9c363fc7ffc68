// Start-up of the real program as whole processes on a private Xvfb display,
// against yardsticks of the same client size (622 x 396): the main window's
// controls written the plain Qt way with no logic behind them (the one the
// program is held to: goal, at most its time), and for reference the window
// with one caption in the main window's font (what any window with text pays
// for starting the font system) and an empty Qt Widgets window. Each run is
// timed from just before the process is started until its top-level window
// is mapped, and until the first drawing into that window (the first paint,
// seen through the X DAMAGE extension). The programs are started in turn,
// each round beginning with the next one, after one unmeasured start of
// each; min, median and max of 30 runs each are printed, with the ratios to
// the yardsticks: of the medians, and min, median and max of the ratios of
// the runs side by side in one round. Where valgrind is installed, the
// instructions each program runs until its first paint are counted with
// callgrind, one start each.
//
//   bench_startup [RUNS [PROGRAM PROGRAM_DIR]]   (another build of the program, to compare)
#ifdef KELVANE_NO_XCB_DAMAGE
#include <cstdio>

int main()
{
    std::printf("%-48s skipped: built without libxcb-damage0-dev\n", "start-up to first paint");
    return 0;
}
#else
#include "bench.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTimeoutMs = 20000;

double MsSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

struct Program {
    const char* name;
    std::vector<std::string> args;  // the executable, then its arguments
    std::string dir;                // working directory
};

// Starts argv in dir with the given display; the child dies with us.
pid_t Spawn(const std::vector<std::string>& args, const std::string& dir, const std::string& display, int keepFd = -1)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setpgid(0, 0);
    if (!dir.empty() && chdir(dir.c_str()) != 0)
        _exit(127);
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd)
            close(fd);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(-pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Xvfb on a free display number of its own choosing.
struct Display {
    pid_t pid = -1;
    std::string name;
    ~Display() { Stop(pid); }

    bool Start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     "-noreset"},
                    "", "", fds[1]);
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && poll(&p, 1, kTimeoutMs) > 0) {
            char buffer[32];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, static_cast<size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos)
            return false;
        number.resize(number.find('\n'));
        name = std::string(":").append(number);
        return true;
    }
};

struct Timing {
    double mappedMs = 0;
    double paintedMs = 0;
};

class Watcher {
public:
    bool Connect(const std::string& display)
    {
        conn_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(conn_))
            return false;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(conn_, &xcb_damage_id);
        if (!damage || !damage->present)
            return false;
        damageEvent_ = damage->first_event;
        free(xcb_damage_query_version_reply(conn_, xcb_damage_query_version(conn_, 1, 1), nullptr));
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(conn_);
        return true;
    }
    ~Watcher()
    {
        if (conn_)
            xcb_disconnect(conn_);
    }

    // One start of the program: the times to its window's map and first paint.
    std::optional<Timing> Run(const Program& program, const std::string& display, int timeoutMs = kTimeoutMs)
    {
        Drain();
        const Clock::time_point start = Clock::now();
        const pid_t pid = Spawn(program.args, program.dir, display);
        std::optional<Timing> result = WaitForPaint(start, timeoutMs);
        Stop(pid);
        ForgetWindows();
        return result;
    }

private:
    std::optional<Timing> WaitForPaint(Clock::time_point start, int timeoutMs)
    {
        Timing timing;
        std::map<xcb_window_t, bool> mapped;
        const Clock::time_point deadline = start + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            xcb_generic_event_t* event = xcb_poll_for_event(conn_);
            if (!event) {
                if (xcb_connection_has_error(conn_))
                    return std::nullopt;
                pollfd p{xcb_get_file_descriptor(conn_), POLLIN, 0};
                poll(&p, 1, 50);
                continue;
            }
            const Clock::time_point now = Clock::now();
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                // Watched from its creation, so that no drawing is missed.
                const auto* create = reinterpret_cast<xcb_create_notify_event_t*>(event);
                const xcb_damage_damage_t damage = xcb_generate_id(conn_);
                xcb_damage_create(conn_, damage, create->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(conn_);
                damages_.push_back(damage);
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (mapped.empty())
                    timing.mappedMs = MsSince(start, now);
                mapped[map->window] = true;
            } else if (type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
                const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                if (mapped.count(damage->drawable)) {
                    timing.paintedMs = MsSince(start, now);
                    free(event);
                    return timing;
                }
            }
            free(event);
        }
        return std::nullopt;
    }

    void ForgetWindows()
    {
        for (const xcb_damage_damage_t damage : damages_)
            xcb_damage_destroy(conn_, damage);
        damages_.clear();
        // A round trip, so that the ended client's windows are gone.
        free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
    }

    void Drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(conn_))
            free(event);
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    uint8_t damageEvent_ = 0;
    std::vector<xcb_damage_damage_t> damages_;
};

bool HaveProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t begin = 0;
    while (begin <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', begin), dirs.size());
        const std::string candidate = dirs.substr(begin, end - begin) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        begin = end + 1;
    }
    return false;
}

// The instructions a program runs until its first paint: started under
// callgrind, ended (with its profile written) once its window has painted.
std::optional<unsigned long long> CountInstructions(Watcher& watcher, const Program& program,
                                                    const std::string& display)
{
    char pattern[] = "/tmp/kelvane-bench-callgrind-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0)
        return std::nullopt;
    close(fd);
    const std::string out = pattern;
    Program counted = program;
    counted.args = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out};
    counted.args.insert(counted.args.end(), program.args.begin(), program.args.end());
    const bool painted = watcher.Run(counted, display, 120000).has_value();
    std::optional<unsigned long long> total;
    if (FILE* file = painted ? std::fopen(out.c_str(), "r") : nullptr) {
        char line[512];
        while (std::fgets(line, sizeof line, file))
            if (std::strncmp(line, "summary:", 8) == 0 || std::strncmp(line, "totals:", 7) == 0)
                total = std::strtoull(line + (line[0] == 's' ? 8 : 7), nullptr, 10);
        std::fclose(file);
    }
    unlink(out.c_str());
    return total;
}

void PrintTimes(const char* name, const std::vector<double>& painted, const std::vector<double>& mapped)
{
    std::printf("%-48s %10.1f ms (median of %zu; min %.1f, max %.1f; mapped at %.1f ms)\n",
                (std::string("start-up to first paint, ") + name).c_str(), bench::Median(painted), painted.size(),
                *std::min_element(painted.begin(), painted.end()), *std::max_element(painted.begin(), painted.end()),
                bench::Median(mapped));
}

// The ratios of the runs of `program` to those of `yardstick` beside them in
// the same rounds, and of their medians.
void PrintRatio(const char* name, const std::vector<double>& program, const std::vector<double>& yardstick,
                const char* note)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < program.size(); ++i)
        ratios.push_back(program[i] / yardstick[i]);
    std::printf("%-48s %10.2f x    (ratio of the medians; single runs min %.2f, median %.2f, max %.2f; %s)\n", name,
                bench::Median(program) / bench::Median(yardstick), *std::min_element(ratios.begin(), ratios.end()),
                bench::Median(ratios), *std::max_element(ratios.begin(), ratios.end()), note);
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    if (!HaveProgram("Xvfb")) {
        std::printf("%-48s skipped: Xvfb is not installed (Debian package xvfb)\n", "start-up to first paint");
        return 0;
    }
    const Program real{"GPS Kelvane", {argc > 3 ? argv[2] : KELVANE_PROGRAM}, argc > 3 ? argv[3] : KELVANE_PROGRAM_DIR};
    const Program same{"same controls, plain Qt", {KELVANE_SAME_CONTROLS}, ""};
    const Program empty{"empty window", {KELVANE_EMPTY_WINDOW}, ""};
    const Program label{"window with one caption", {KELVANE_EMPTY_WINDOW, "--label"}, ""};
    const Program* programs[] = {&real, &same, &empty, &label};
    const int count = static_cast<int>(std::size(programs));

    Display display;
    Watcher watcher;
    if (!display.Start() || !watcher.Connect(display.name)) {
        std::printf("%-48s failed: no Xvfb display with the DAMAGE extension\n", "start-up to first paint");
        return 1;
    }

    std::map<const Program*, std::vector<double>> mapped, painted;
    for (int i = -1; i < runs; ++i) {  // run -1 warms the caches up
        // Each round starts with the next program, so that none of them is
        // always the one started right after the same other one.
        for (int k = 0; k < count; ++k) {
            const Program* program = programs[(i + 1 + k) % count];
            const std::optional<Timing> t = watcher.Run(*program, display.name);
            if (!t) {
                std::printf("%-48s failed: %s showed no painted window within %d s\n", "start-up to first paint",
                            program->name, kTimeoutMs / 1000);
                return 1;
            }
            if (i < 0)
                continue;
            mapped[program].push_back(t->mappedMs);
            painted[program].push_back(t->paintedMs);
        }
    }
    for (const Program* program : programs)
        PrintTimes(program->name, painted[program], mapped[program]);
    PrintRatio("start-up ratio GPS Kelvane / same controls", painted[&real], painted[&same], "goal: 1.00 x or less");
    PrintRatio("start-up ratio GPS Kelvane / one caption", painted[&real], painted[&label], "for reference");
    std::printf("%-48s %10.2f x    (the least a window with text takes)\n", "start-up ratio one caption / empty window",
                bench::Median(painted[&label]) / bench::Median(painted[&empty]));

    if (!HaveProgram("valgrind")) {
        std::printf("%-48s skipped: valgrind is not installed (Debian package valgrind)\n",
                    "instructions to first paint");
        return 0;
    }
    const std::optional<unsigned long long> realCount = CountInstructions(watcher, real, display.name);
    const std::optional<unsigned long long> sameCount = CountInstructions(watcher, same, display.name);
    const std::optional<unsigned long long> labelCount = CountInstructions(watcher, label, display.name);
    if (!realCount || !sameCount || !labelCount) {
        std::printf("%-48s failed: no callgrind count\n", "instructions to first paint");
        return 1;
    }
    std::printf("%-48s %10.1f M  (callgrind)\n", "instructions to first paint, GPS Kelvane", *realCount / 1e6);
    std::printf("%-48s %10.1f M  (callgrind)\n", "instructions to first paint, same controls", *sameCount / 1e6);
    std::printf("%-48s %10.1f M  (callgrind)\n", "instructions to first paint, one caption", *labelCount / 1e6);
    std::printf("%-48s %10.2f x\n", "instruction ratio GPS Kelvane / same controls",
                static_cast<double>(*realCount) / static_cast<double>(*sameCount));
    std::printf("%-48s %10.2f x    (for reference)\n", "instruction ratio GPS Kelvane / one caption",
                static_cast<double>(*realCount) / static_cast<double>(*labelCount));
    return 0;
}
#endif
