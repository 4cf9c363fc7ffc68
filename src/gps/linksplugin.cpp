// The GPS links as a plugin: built as the module kelvane-gps.so for the
// window, and linked in statically by the programs that always need them.
#include "gps/gpsdlink.h"
#include "gps/linksinterface.h"
#include "gps/markoutputs.h"
#include "gps/nmealink.h"
#include "gps/signalklink.h"
#include "gps/source.h"
#include "nmeaout/sender.h"
#include "signalk/marks.h"

#include <QObject>
#include <QSerialPortInfo>

namespace gps {

namespace {

// Fits a MarksPublisher to the SignalKMarks interface. The publisher is a child of this object, so
// Qt deletes it along with its owner and no destructor is needed.
class SignalKMarksOutput : public SignalKMarks {
public:
    explicit SignalKMarksOutput(QObject* parent) : SignalKMarks(parent), publisher_(new signalk::MarksPublisher(this))
    {
        // Passes the end of a transfer on as Changed, so that a listener showing "sending" knows
        // to read Status() again.
        connect(publisher_, &signalk::MarksPublisher::Finished, this, &MarksOutput::Changed);
    }
    void SetServer(const QString& host, quint16 port, const QString& token) override
    {
        publisher_->SetServer(host, port, token);
    }
    void SetEnabled(bool on) override { publisher_->SetEnabled(on); }
    QString Status() const override
    {
        // While the publisher is busy, "sending" stands in for its own status; the refusals follow
        // in both cases, one to a line.
        QStringList lines{publisher_->Busy() ? QStringLiteral("sending") : publisher_->Status()};
        lines += publisher_->Refusals();
        return lines.join(QLatin1Char('\n'));
    }
    void Publish(const calc::ShownResult& result) override
    {
        publisher_->Publish(result);
        // Announced at once, without waiting for Finished, so that listeners can pick up the new
        // status early.
        emit Changed();
    }

private:
    signalk::MarksPublisher* publisher_;
};

// Fits a Sender, owned as a child, to the NmeaMarks interface. The last result of each way out,
// TCP and serial, is kept here because Status() builds its text afresh on each call.
class NmeaMarksOutput : public NmeaMarks {
public:
    explicit NmeaMarksOutput(QObject* parent) : NmeaMarks(parent), sender_(new nmeaout::Sender(this))
    {
        connect(sender_, &nmeaout::Sender::Changed, this, &MarksOutput::Changed);
    }
    QString Listen(quint16 port) override
    {
        // Stored before Changed is emitted, since a directly connected slot may call Status()
        // during the signal. Any asks for all network interfaces, so other machines can connect
        // too.
        listenError_ = sender_->Listen(QHostAddress::Any, port);
        emit Changed();
        return listenError_;
    }
    quint16 Port() const override { return sender_->Port(); }
    QString OpenSerial(const QString& device, int baud) override
    {
        serialError_ = sender_->OpenSerial(device, baud);
        emit Changed();
        return serialError_;
    }
    QList<nmeaout::NameEntry> Names() const override { return sender_->Sentences().names; }
    QString Status() const override
    {
        const int waypoints = static_cast<int>(sender_->Sentences().names.size());
        // Port 0 stands for not listening. With port 2000, 2 clients, 3 waypoints and route A the
        // line reads "TCP port 2000, 2 clients; sending 3 waypoints and route A".
        QString text = sender_->Port()
                           ? QStringLiteral("TCP port %1, %2 clients").arg(sender_->Port()).arg(sender_->Clients())
                           : QStringLiteral("not listening");
        text += waypoints ? QStringLiteral("; sending %1 waypoints and route %2")
                                .arg(waypoints)
                                .arg(sender_->Sentences().routeName)
                          : QStringLiteral("; nothing to send");
        // Empty texts are skipped, so a line is added just for what went wrong, in the order TCP,
        // serial, sentences.
        for (const QString& refusal : {listenError_, serialError_, sender_->Refusal()})
            if (!refusal.isEmpty())
                text += QLatin1Char('\n') + refusal;
        return text;
    }
    void Publish(const calc::ShownResult& result) override { sender_->Publish(result); }

private:
    nmeaout::Sender* sender_;
    QString listenError_;
    QString serialError_;
};

}  // namespace

// The plugin's root object; Q_INTERFACES lets qobject_cast find LinksInterface on it. What it
// makes is handed the caller's parent, so with a null parent the caller has to delete it.
class LinksPlugin : public QObject, public LinksInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KELVANE_GPS_LINKS_IID)
    Q_INTERFACES(gps::LinksInterface)

public:
    SourceLink* MakeLink(const SourceChoice& source, QObject* parent) override
    {
        if (source.kind == SourceKind::Gpsd)
            return new GpsdLink(source.host, source.port, parent);
        if (source.kind == SourceKind::SignalK)
            return new SignalKLink(source.host, source.port, source.token, parent);
        // A source that is neither gpsd nor Signal K ends here, and the link gets the whole choice
        // instead of single fields.
        return new NmeaLink(source, parent);
    }

    QStringList SerialPorts() override
    {
        QStringList ports;
        for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
            ports.append(port.systemLocation());
        return ports;
    }

    SignalKMarks* MakeSignalKMarks(QObject* parent) override { return new SignalKMarksOutput(parent); }
    NmeaMarks* MakeNmeaMarks(QObject* parent) override { return new NmeaMarksOutput(parent); }
};

}  // namespace gps

#include "linksplugin.moc"
