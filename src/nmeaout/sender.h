// The result's waypoints and route sent to chart plotters: on one listening
// TCP port of this machine (the plotters' "network connection"; any number
// of clients up to kMaxClients) and, optionally, on a serial device. The
// sentences go out at each Publish and again every kRepeatMs, so that a
// plotter connected later gets them too.
//
// A client that does not read is skipped while kMaxBacklog bytes wait for it,
// so memory stays bounded whatever the clients do; what clients send is read
// and thrown away.
#pragma once

#include "calc/shownresult.h"
#include "nmeaout/marksentences.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QIODevice;
class QSerialPort;
class QTcpServer;
class QTcpSocket;

namespace nmeaout {

class Sender : public QObject {
    Q_OBJECT

public:
    static constexpr int kRepeatMs = 10000;
    static constexpr qint64 kMaxBacklog = 64 * 1024;
    static constexpr int kMaxClients = 16;

    explicit Sender(QObject* parent = nullptr);
    ~Sender() override;

    // Listens on `address`:`port` (port 0: any free one, see Port()). Returns
    // the refusal's text, empty when listening. A second call moves the port.
    QString Listen(const QHostAddress& address, quint16 port);
    quint16 Port() const;
    // Opens `device` for writing at `baud`; an empty device closes it.
    // Returns the refusal's text, empty when open.
    QString OpenSerial(const QString& device, int baud);
    void Stop();
    // The repeat's interval, kRepeatMs unless changed.
    void SetRepeatInterval(int ms) { repeat_.setInterval(ms); }

    // What is sent: the sentences of the result, nothing when no result is
    // shown or its positions cannot be written (Refusal() says why).
    const MarkSentences& Sentences() const { return sentences_; }
    QString Refusal() const { return refusal_; }
    int Clients() const { return static_cast<int>(clients_.size()); }
    // Rounds sent to a client, and those skipped because it did not read.
    quint64 SentRounds() const { return sentRounds_; }
    quint64 SkippedRounds() const { return skippedRounds_; }
    // The most bytes waiting for one client.
    qint64 Backlog() const;

public slots:
    // Takes the result on screen and sends its sentences at once.
    void Publish(const calc::ShownResult& result);
    // Sends the current sentences to every client and the serial device.
    void SendNow();

signals:
    // After every change of what is sent, of the clients or of a refusal.
    void Changed();

private:
    void Accept();
    void DropClients();
    bool SendTo(QIODevice* device);

    QTcpServer* server_ = nullptr;
    QList<QTcpSocket*> clients_;
    QSerialPort* serial_ = nullptr;
    QTimer repeat_;
    MarkSentences sentences_;
    QByteArray bytes_;
    QString refusal_;
    quint64 sentRounds_ = 0;
    quint64 skippedRounds_ = 0;
};

}  // namespace nmeaout
