/*
 * Keeps one link to the chosen GPS source alive and turns what it reports into a current fix, a
 * link state and texts that explain them. SetSource clears what belonged to the old source and
 * starts the retry timer, whose timeout makes a link; a failure drops that link and starts the
 * timer again. Reported fixes pass a plausibility check, a check of the receiver's clock and a
 * jump filter before one replaces the current fix. The texts are worked out from the stored flags
 * and times at each call, so they age without a signal.
 */
#include "gps/client.h"

#include "gps/link.h"
#include "gps/linkmaker.h"

#include <algorithm>
#include <cmath>

namespace gps {

namespace {

// Works field by field, so a counter not listed here would be missing from the totals of Counts.
void Add(Counters& to, const Counters& from)
{
    to.accepted += from.accepted;
    to.badChecksum += from.badChecksum;
    to.cut += from.cut;
    to.badCoordinates += from.badCoordinates;
    to.overlong += from.overlong;
    to.binary += from.binary;
    to.noFix += from.noFix;
    to.jumps += from.jumps;
    to.badReports += from.badReports;
    to.clockHeld += from.clockHeld;
}

}  // namespace

Client::Client(QObject* parent) : QObject(parent)
{
    clockStart_.start();
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &Client::Connect);
    source_.kind = SourceKind::None;
}

Client::~Client()
{
    DropLink();
}

// Without a clock_ the time counts from construction and is no time of day; only differences
// between two readings mean anything.
qint64 Client::NowMs() const
{
    return clock_ ? clock_() : clockStart_.elapsed();
}

void Client::SetSource(const SourceChoice& source)
{
    // Must come before past_ is cleared: DropLink adds the old link's counts to past_, and they
    // would otherwise carry over to the new source.
    DropLink();
    retry_.stop();
    source_ = source;
    fix_.reset();
    filter_.Reset();
    receiverClock_.Reset();
    past_ = Counters();
    sawNoFix_ = false;
    noReceiver_ = false;
    failure_ = QStringLiteral("does not answer");
    if (source_.kind == SourceKind::None) {
        SetState(LinkState::NoSource);
        // SetState is silent when the state stays the same, but the source has changed even then.
        emit StateChanged();
        return;
    }
    SetState(LinkState::Connecting);
    emit StateChanged();
    retry_.start(0);
}

void Client::DropLink()
{
    if (!link_)
        return;
    // Taken while the link still exists, so that the totals survive a reconnection.
    Add(past_, link_->Counts());
    link_->disconnect(this);
    // Deletion waits for the event loop because this can run inside the link's own Failed signal,
    // by way of LinkFailed.
    link_->deleteLater();
    link_ = nullptr;
}

void Client::Connect()
{
    if (source_.kind == SourceKind::None || link_)
        return;
    QString why;
    SourceLink* link = MakeLink(source_, this, &why);
    if (!link) {
        LinkFailed(why);
        return;
    }
    link_ = link;
    connect(link, &SourceLink::Connected, this, [this] {
        // The flags describe one connection and are reset before SetState, whose listeners may ask
        // for the texts. The last fix stays, so after a quick reconnection it is usable again
        // while young enough.
        sawNoFix_ = false;
        noReceiver_ = false;
        heard_ = false;
        sentenceSeen_ = false;
        connectedMs_ = NowMs();
        SetState(LinkState::Connected);
    });
    connect(link, &SourceLink::SentenceArrived, this, [this] {
        const bool first = !sentenceSeen_;
        sentenceSeen_ = true;
        lastSentenceMs_ = NowMs();
        if (first)
            emit StateChanged();
    });
    connect(link, &SourceLink::Failed, this, &Client::LinkFailed);
    connect(link, &SourceLink::FixArrived, this, &Client::FixArrived);
    connect(link, &SourceLink::NoFixReported, this, [this] {
        if (!sawNoFix_) {
            sawNoFix_ = true;
            emit StateChanged();
        }
    });
    connect(link, &SourceLink::Heard, this, [this] {
        heard_ = true;
        emit StateChanged();
    });
    connect(link, &SourceLink::NoReceiver, this, [this] {
        noReceiver_ = true;
        emit StateChanged();
    });
}

void Client::LinkFailed(const QString& why)
{
    DropLink();
    failure_ = why;
    // The state stays NotAnswering through the retries until a link connects, since Connect never
    // sets Connecting.
    SetState(LinkState::NotAnswering);
    retry_.start(kRetryMs);
}

void Client::FixArrived(Fix fix)
{
    if (!IsPlausible(fix)) {
        ++past_.badReports;
        return;
    }
    // A rejected fix leaves fix_ untouched, so the last good one simply grows older. A fix held
    // for the clock never reaches the jump filter.
    fix.receivedMs = NowMs();
    switch (receiverClock_.Check(fix)) {
    case ClockWatch::Verdict::Held:
        ++past_.clockHeld;
        emit StateChanged();
        return;
    case ClockWatch::Verdict::Stepped:
        emit StateChanged();
        break;
    case ClockWatch::Verdict::Steady:
        break;
    }
    if (!filter_.Accept(fix)) {
        ++past_.jumps;
        return;
    }
    // Compared with the previous fix, so this must precede the assignment. A steady run of fixes
    // of one mode sends only FixUpdated.
    const bool changed = !fix_ || fix_->mode != fix.mode || AgeMs(*fix_) > kUsableAgeMs;
    fix_ = fix;
    sawNoFix_ = false;
    noReceiver_ = false;
    if (changed)
        emit StateChanged();
    emit FixUpdated(fix);
}

void Client::SetState(LinkState state)
{
    if (state_ == state)
        return;
    state_ = state;
    emit StateChanged();
}

Counters Client::Counts() const
{
    // No count appears twice, because DropLink clears link_ once its counts are in past_.
    Counters c = past_;
    if (link_)
        Add(c, link_->Counts());
    return c;
}

// A fix counts only while connected, however recent it is. The text in why is written only when
// nothing is returned.
std::optional<Fix> Client::UsableFix(QString* why, qint64 maxAgeMs) const
{
    if (fix_ && state_ == LinkState::Connected && AgeMs(*fix_) <= maxAgeMs)
        return fix_;
    if (why) {
        const QString head = QStringLiteral("No GPS fix: ");
        switch (state_) {
        case LinkState::NoSource:
            *why = head + QStringLiteral("no GPS source is chosen (Navigation, GPS...)");
            break;
        case LinkState::Connecting:
        case LinkState::NotAnswering:
            *why = head + source_.Describe() + QLatin1Char(' ') + failure_;
            break;
        case LinkState::Connected:
            if (fix_)
                *why = head + source_.Describe() + QStringLiteral(", last fix %1 s old").arg(AgeMs(*fix_) / 1000);
            else
                *why = head + source_.Describe() + MissingText();
            break;
        }
    }
    return std::nullopt;
}

QString Client::StatusText() const
{
    const QString where = source_.Describe();
    switch (state_) {
    case LinkState::NoSource:
        return QStringLiteral("No GPS source");
    case LinkState::Connecting:
        return where + QStringLiteral(": connecting");
    case LinkState::NotAnswering:
        return where + QStringLiteral(": ") + failure_ + QStringLiteral(", trying again");
    case LinkState::Connected:
        break;
    }
    // The limit here is fixed, while UsableFix takes the caller's, so the two can judge the same
    // fix differently. The reasons below run from no receiver to no satellites, and the first that
    // applies is shown.
    if (!fix_ || AgeMs(*fix_) > kUsableAgeMs) {
        QString text = where + QStringLiteral(": connected, no fix");
        if (fix_)
            text += QStringLiteral(" (last fix %1 s old)").arg(AgeMs(*fix_) / 1000);
        else if (noReceiver_)
            text += QStringLiteral(" (no receiver)");
        else if (!heard_)
            text += QStringLiteral(" (nothing received)");
        else if (const QString none = NoSentenceText(); !none.isEmpty())
            text += QStringLiteral(" (") + none + QLatin1Char(')');
        else if (sawNoFix_)
            text += QStringLiteral(" (no satellites)");
        return text;
    }
    QString text = where + QStringLiteral(": %1D fix, %2 s old").arg(fix_->mode).arg(AgeMs(*fix_) / 1000);
    if (std::isfinite(fix_->horizontalAccuracy))
        text += QStringLiteral(", accuracy %1 m").arg(fix_->horizontalAccuracy, 0, 'f', 1);
    return text;
}

QString Client::NoSentenceText() const
{
    // Bytes come, but no line of them is a whole sentence: a source that
    // drips, never ends a line, or sends only junk.
    const qint64 now = NowMs();
    // Empty when nothing was heard, a case both callers report before asking here.
    if (!heard_ || (sentenceSeen_ && now - lastSentenceMs_ <= kSentenceMs))
        return {};
    // After an earlier sentence the text names the limit, not the true gap. Otherwise it gives the
    // time since connecting: 300 ms is raised to 1000 and reads "1 s", not "0 s".
    const qint64 span = sentenceSeen_ ? kSentenceMs : std::clamp<qint64>(now - connectedMs_, 1000, kSentenceMs);
    return QStringLiteral("no complete sentence in %1 s").arg(span / 1000);
}

QString Client::MissingText() const
{
    if (noReceiver_)
        return QStringLiteral(", no receiver");
    if (!heard_)
        return QStringLiteral(" sends nothing");
    if (const QString none = NoSentenceText(); !none.isEmpty())
        return QStringLiteral(", ") + none;
    if (sawNoFix_)
        return QStringLiteral(", no satellites");
    return QStringLiteral(", no position received");
}

namespace {

// The sign only picks the direction. For -3725000 ms, s is 3725, giving 1 h, 62 % 60 = 2 min and 5
// s: "stepped back 1 h 02 min 05 s".
QString StepText(qint64 ms)
{
    const qint64 s = std::abs(ms) / 1000;
    QString size;
    if (s >= 3600)
        size = QStringLiteral("%1 h %2 min %3 s")
                   .arg(s / 3600)
                   .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                   .arg(s % 60, 2, 10, QLatin1Char('0'));
    else if (s >= 60)
        size = QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    else
        size = QStringLiteral("%1 s").arg(s);
    return (ms < 0 ? QStringLiteral("stepped back ") : QStringLiteral("stepped forward ")) + size;
}

}  // namespace

// A step of 0 means there is nothing to tell. A step still being checked is shown ahead of one
// already taken.
QString Client::ClockText() const
{
    if (const qint64 checked = receiverClock_.CheckedStepMs())
        return StepText(checked) + QStringLiteral("; its fixes wait until %1 agree").arg(ClockWatch::kAgreeing);
    if (const qint64 taken = receiverClock_.TakenStepMs())
        return StepText(taken) +
               QStringLiteral("; its fixes are taken again since %1 agreed").arg(ClockWatch::kAgreeing);
    return {};
}

}  // namespace gps
