// The program's GPS client: one source at a time, connected on the event
// loop of the thread that owns it, never waiting. It reconnects every few
// seconds while the source is away, keeps the last accepted fix, and counts
// what it had to ignore.
//
// States: no source; connecting (also after a failed attempt: the source
// "does not answer"); connected without fix; connected with a 2D or 3D fix,
// which has an age and possibly a horizontal accuracy.
#pragma once

#include "gps/fix.h"
#include "gps/fixfilter.h"
#include "gps/source.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

namespace gps {

class SourceLink;

enum class LinkState { NoSource, Connecting, NotAnswering, Connected };

class Client : public QObject {
    Q_OBJECT

public:
    static constexpr int kRetryMs = 3000;
    // A fix older than this is not used for the reference position.
    static constexpr qint64 kUsableAgeMs = 5000;
    // Bytes without a whole sentence for this long are reported as such.
    static constexpr qint64 kSentenceMs = 10000;

    explicit Client(QObject* parent = nullptr);
    ~Client() override;

    // Drops the current source, forgets its fix and counters, and starts the
    // new one (at the next turn of the event loop).
    void SetSource(const SourceChoice& source);
    const SourceChoice& Source() const { return source_; }

    LinkState State() const { return state_; }
    // The last accepted fix, if any since the source was set.
    const std::optional<Fix>& LastFix() const { return fix_; }
    qint64 NowMs() const;
    qint64 AgeMs(const Fix& fix) const { return NowMs() - fix.receivedMs; }
    Counters Counts() const;

    // The last fix when it is at most maxAgeMs old; otherwise nothing, and
    // `why` says why, e.g. "No GPS fix: gpsd at localhost:2947 does not answer".
    std::optional<Fix> UsableFix(QString* why, qint64 maxAgeMs = kUsableAgeMs) const;

    // One line for the dialog and the menu's status tips, e.g.
    // "gpsd at localhost:2947: 3D fix, 1 s old, accuracy 4.2 m".
    QString StatusText() const;

    // What the dialog says of the receiver's clock, e.g. "stepped back
    // 1 h 00 min 00 s; its fixes are taken again since 3 agreed"; empty
    // while it has not stepped.
    QString ClockText() const;

    // Tests: a clock in place of the monotonic one.
    void SetClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

signals:
    // The link state, the fix state or the source changed.
    void StateChanged();
    // A new fix was accepted.
    void FixUpdated(const gps::Fix& fix);

private:
    void Connect();
    void LinkFailed(const QString& why);
    void FixArrived(Fix fix);
    void SetState(LinkState state);
    void DropLink();
    // The part of the "no fix" texts after the source when the link is up
    // without a fix, e.g. ", no satellites".
    QString MissingText() const;
    // "no complete sentence in 10 s" when bytes come but no whole sentence
    // did lately; empty otherwise.
    QString NoSentenceText() const;

    SourceChoice source_;
    LinkState state_ = LinkState::NoSource;
    QString failure_ = QStringLiteral("does not answer");
    bool sawNoFix_ = false;
    bool noReceiver_ = false;
    bool heard_ = false;         // bytes came over the current connection
    bool sentenceSeen_ = false;  // a whole sentence came over it
    qint64 connectedMs_ = 0;
    qint64 lastSentenceMs_ = 0;
    ClockWatch receiverClock_;
    std::optional<Fix> fix_;
    FixFilter filter_;
    Counters past_;  // counts of links already dropped
    QPointer<SourceLink> link_;
    QTimer retry_;
    QElapsedTimer clockStart_;
    std::function<qint64()> clock_;
};

}  // namespace gps
