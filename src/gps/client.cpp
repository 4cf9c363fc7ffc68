#include "gps/client.h"

#include "gps/link.h"
#include "gps/linkmaker.h"

#include <cmath>

namespace gps {

namespace {

void Add(Counters& to, const Counters& from)
{
    to.accepted += from.accepted;
    to.badChecksum += from.badChecksum;
    to.cut += from.cut;
    to.overlong += from.overlong;
    to.binary += from.binary;
    to.noFix += from.noFix;
    to.jumps += from.jumps;
    to.badReports += from.badReports;
}

}  // namespace

Client::Client(QObject* parent) : QObject(parent)
{
    clockStart_.start();
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &Client::Connect);
    source_.kind = SourceKind::None;
}

Client::~Client() { DropLink(); }

qint64 Client::NowMs() const { return clock_ ? clock_() : clockStart_.elapsed(); }

void Client::SetSource(const SourceChoice& source)
{
    DropLink();
    retry_.stop();
    source_ = source;
    fix_.reset();
    filter_.Reset();
    past_ = Counters();
    sawNoFix_ = false;
    noReceiver_ = false;
    failure_ = QStringLiteral("does not answer");
    if (source_.kind == SourceKind::None) {
        SetState(LinkState::NoSource);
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
    Add(past_, link_->Counts());
    link_->disconnect(this);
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
        sawNoFix_ = false;
        noReceiver_ = false;
        heard_ = false;
        SetState(LinkState::Connected);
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
    SetState(LinkState::NotAnswering);
    retry_.start(kRetryMs);
}

void Client::FixArrived(Fix fix)
{
    if (!IsPlausible(fix)) {
        ++past_.badReports;
        return;
    }
    fix.receivedMs = NowMs();
    if (!filter_.Accept(fix)) {
        ++past_.jumps;
        return;
    }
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
    Counters c = past_;
    if (link_)
        Add(c, link_->Counts());
    return c;
}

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
            else if (noReceiver_)
                *why = head + source_.Describe() + QStringLiteral(", no receiver");
            else if (!heard_)
                *why = head + source_.Describe() + QStringLiteral(" sends nothing");
            else
                *why = head + source_.Describe() + QStringLiteral(", no satellites");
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
    if (!fix_ || AgeMs(*fix_) > kUsableAgeMs) {
        QString text = where + QStringLiteral(": connected, no fix");
        if (fix_)
            text += QStringLiteral(" (last fix %1 s old)").arg(AgeMs(*fix_) / 1000);
        else if (noReceiver_)
            text += QStringLiteral(" (no receiver)");
        else if (!heard_)
            text += QStringLiteral(" (nothing received)");
        else if (sawNoFix_)
            text += QStringLiteral(" (no satellites)");
        return text;
    }
    QString text = where + QStringLiteral(": %1D fix, %2 s old").arg(fix_->mode).arg(AgeMs(*fix_) / 1000);
    if (std::isfinite(fix_->horizontalAccuracy))
        text += QStringLiteral(", accuracy %1 m").arg(fix_->horizontalAccuracy, 0, 'f', 1);
    return text;
}

}  // namespace gps
