// The marks sent into the boat's chart systems after each Calculate and
// Undo: waypoints and a route into a Signal K server's resources, and WPL
// and RTE sentences out on a TCP port (and a serial device) for chart
// plotters. The objects that send them need Qt Network and come from the GPS
// links module (LinksInterface); the window uses them through these classes
// alone, so that it loads no network library before the module.
#pragma once

#include "calc/shownresult.h"
#include "gps/source.h"
#include "nmeaout/marksentences.h"

#include <QObject>
#include <QString>

class QSettings;

namespace gps {

// Which outputs the user switched on, kept beside the GPS source.
struct OutputChoice {
    // Marks into the Signal K server at host:port (the Signal K fields of
    // the GPS dialog, also when another GPS source is chosen).
    bool signalKMarks = false;
    QString signalKHost = QStringLiteral("localhost");
    quint16 signalKPort = kSignalKPort;
    QString signalKToken;
    // NMEA 0183 out on this TCP port of every address, and on `nmeaDevice`
    // at `nmeaBaud` when one is named.
    bool nmeaOut = false;
    quint16 nmeaPort = kNmeaTcpPort;
    QString nmeaDevice;
    int nmeaBaud = kDefaultBaud;
    friend bool operator==(const OutputChoice&, const OutputChoice&) = default;
};

OutputChoice LoadOutputs(QSettings& settings);
// Stores `outputs` and keeps the file private (KeepPrivate).
void SaveOutputs(QSettings& settings, const OutputChoice& outputs);

// One output of the marks.
class MarksOutput : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~MarksOutput() override = default;
    // What the last publish did and what was refused, for the dialog.
    virtual QString Status() const = 0;

public slots:
    // Sends the marks of `result`; for a cleared grid, removes them.
    virtual void Publish(const calc::ShownResult& result) = 0;

signals:
    // The status changed (a publish was answered, a client came).
    void Changed();
};

class SignalKMarks : public MarksOutput {
    Q_OBJECT

public:
    using MarksOutput::MarksOutput;
    virtual void SetServer(const QString& host, quint16 port, const QString& token) = 0;
    // Off: later publishes send nothing; what is on the server stays.
    virtual void SetEnabled(bool on) = 0;
};

class NmeaMarks : public MarksOutput {
    Q_OBJECT

public:
    using MarksOutput::MarksOutput;
    // Listens on `port` of every address; the refusal's text, empty when
    // listening.
    virtual QString Listen(quint16 port) = 0;
    virtual quint16 Port() const = 0;
    // Opens `device` at `baud` (an empty device closes it); the refusal's
    // text, empty when open.
    virtual QString OpenSerial(const QString& device, int baud) = 0;
    // Which buoy's name became which name in the sentences.
    virtual QList<nmeaout::NameEntry> Names() const = 0;
};

}  // namespace gps
