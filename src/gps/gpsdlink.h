// gpsd through its client library (libgps): gps_open, gps_stream with
// WATCH_ENABLE | WATCH_JSON, and the library's gps_unpack for each report
// line, read whenever a QSocketNotifier on the library's socket says there
// is data.
//
// gps_open resolves the host name and connects with blocking calls, which
// can take minutes for a host that does not answer. It therefore runs on a
// short-lived thread of its own; the window's thread only learns the outcome
// through an eventfd watched by another QSocketNotifier, and never waits for
// it. A link dropped while its connect is still running leaves the thread to
// finish alone; the thread then closes what it opened. After the hand-over
// the socket is non-blocking.
//
// The lines are cut and screened here, not by gps_read: libgps 3.22's
// gps_unpack (which gps_read calls) never returns from a line such as
// {"class":"TPV"}"class":"TPV", or from a well-formed object whose first
// key merely contains "class", so a broken or hostile daemon could hang the
// window. Only a line that is exactly one well-formed JSON object, at most
// kMaxLine bytes, reaches the library's reader, and that reader is called
// once per line (see gpsdlink.cpp).
#pragma once

#include "gps/link.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QSocketNotifier;
struct gps_data_t;

namespace gps {

class GpsdLink : public SourceLink {
    Q_OBJECT

public:
    // Starts connecting at once.
    GpsdLink(const QString& host, quint16 port, QObject* parent = nullptr);
    ~GpsdLink() override;
    Counters Counts() const override { return counts_; }

    // Turns one report that gps_read or gps_unpack left in `data` into what
    // the link says about it. Shared with the fuzz harness.
    enum class Report { Other, Fix, NoFix, BadFix, NoReceiver, Junk };
    static Report Classify(const gps_data_t& data, Fix& fix);
    // One line of the daemon's JSON (without its line end): screened, read
    // by the library into `data`, classified. Shared with the fuzz harness.
    static Report ClassifyLine(const QByteArray& line, gps_data_t& data, Fix& fix);
    // True for a line that is one well-formed JSON object and nothing else.
    static bool IsOneJsonObject(const QByteArray& line);
    static constexpr qsizetype kMaxLine = 16 * 1024;  // gpsd's longest reports are a few KB

    struct Attempt;

private:
    void AttemptDone();
    void ReadReports();
    void HandleLine(const QByteArray& line);
    void Drop(const QString& why);

    std::shared_ptr<Attempt> attempt_;
    QSocketNotifier* attemptNotifier_ = nullptr;
    std::unique_ptr<gps_data_t> data_;
    QSocketNotifier* dataNotifier_ = nullptr;
    QByteArray line_;
    bool overlong_ = false;
    bool heard_ = false;
    Counters counts_;
};

}  // namespace gps
