// gpsd through its client library (libgps): gps_open, gps_stream with
// WATCH_ENABLE | WATCH_JSON, then gps_read whenever a QSocketNotifier on the
// library's socket says there is data.
//
// gps_open resolves the host name and connects with blocking calls, which
// can take minutes for a host that does not answer. It therefore runs on a
// short-lived thread of its own; the window's thread only learns the outcome
// through an eventfd watched by another QSocketNotifier, and never waits for
// it. A link dropped while its connect is still running leaves the thread to
// finish alone; the thread then closes what it opened. After the hand-over
// the socket is made non-blocking, so gps_read never waits either: with no
// complete report buffered it reads what the socket has and returns.
#pragma once

#include "gps/link.h"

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
    enum class Report { Other, Fix, NoFix, BadFix, NoReceiver };
    static Report Classify(const gps_data_t& data, Fix& fix);

    struct Attempt;

private:
    void AttemptDone();
    void ReadReports();
    void Drop(const QString& why);

    std::shared_ptr<Attempt> attempt_;
    QSocketNotifier* attemptNotifier_ = nullptr;
    std::unique_ptr<gps_data_t> data_;
    QSocketNotifier* dataNotifier_ = nullptr;
    bool readPending_ = false;
    Counters counts_;
};

}  // namespace gps
