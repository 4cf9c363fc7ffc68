// One connection to a source, made and dropped by Client. A link reports
// what it hears; Client keeps the state, the last fix and the retries.
#pragma once

#include "gps/fix.h"

#include <QObject>
#include <QString>

namespace gps {

class SourceLink : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~SourceLink() override = default;
    // What this link counted so far.
    virtual Counters Counts() const = 0;

signals:
    void Connected();
    // The link is finished: it could not connect, or the source went away.
    // `why` completes "No GPS fix: <source> ...", e.g. "does not answer".
    void Failed(const QString& why);
    // A position the source reports as a fix (not yet checked).
    void FixArrived(const gps::Fix& fix);
    // The source reports that it has no fix (no satellites, status V).
    void NoFixReported();
    // The source has no receiver behind it (gpsd without a device).
    void NoReceiver();
    // The first bytes came from the source.
    void Heard();
    // A whole sentence with a good checksum, or a well-formed report, came.
    void SentenceArrived();
};

}  // namespace gps
