/*
 * Turns a shown result into bytes once and sends those same bytes to TCP clients and an optional
 * serial device. Publish fills the bytes, and SendNow, also driven by the repeat timer, passes
 * them to SendTo for each device. A client that has just been accepted, or a serial device just
 * opened, gets the current bytes without waiting for the timer. Listen and OpenSerial may come
 * before or after Publish, since empty bytes are not sent.
 */
#include "nmeaout/sender.h"

#include "export/degrees.h"

#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>

#include <utility>

namespace nmeaout {

Sender::Sender(QObject* parent) : QObject(parent)
{
    repeat_.setInterval(kRepeatMs);
    connect(&repeat_, &QTimer::timeout, this, &Sender::SendNow);
    repeat_.start();
}

Sender::~Sender()
{
    // Runs while the members still exist, before QObject deletes its remaining children.
    Stop();
}

QString Sender::Listen(const QHostAddress& address, quint16 port)
{
    // Must precede deleting the server: accepted sockets are its children, so clients_ would
    // otherwise hold dangling pointers.
    DropClients();
    delete server_;
    server_ = new QTcpServer(this);
    server_->setMaxPendingConnections(kMaxClients);
    connect(server_, &QTcpServer::newConnection, this, &Sender::Accept);
    if (!server_->listen(address, port)) {
        const QString why = QStringLiteral("cannot listen on %1 port %2: %3")
                                .arg(address.toString())
                                .arg(port)
                                .arg(server_->errorString());
        delete server_;
        server_ = nullptr;
        emit Changed();
        return why;
    }
    emit Changed();
    return {};
}

qint64 Sender::Backlog() const
{
    // Stays 0 without clients; the serial device's backlog is not counted.
    qint64 most = 0;
    for (const QTcpSocket* client : clients_)
        most = qMax(most, client->bytesToWrite());
    return most;
}

quint16 Sender::Port() const
{
    return server_ ? server_->serverPort() : 0;
}

QString Sender::OpenSerial(const QString& device, int baud)
{
    delete serial_;
    serial_ = nullptr;
    if (device.isEmpty())
        return {};
    serial_ = new QSerialPort(device, this);
    serial_->setBaudRate(baud);
    if (!serial_->open(QIODevice::WriteOnly)) {
        const QString why = QStringLiteral("cannot open %1: %2").arg(device, serial_->errorString());
        delete serial_;
        serial_ = nullptr;
        return why;
    }
    // The port the signal comes from: serial_ may already be another one, or none.
    QSerialPort* port = serial_;
    connect(port, &QSerialPort::errorOccurred, this, [this, port](QSerialPort::SerialPortError error) {
        if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError) {
            refusal_ = QStringLiteral("serial device: %1").arg(port->errorString());
            // The port is still emitting here, so it is deleted later, and disconnected first so
            // that another error cannot enter this handler meanwhile.
            disconnect(port, nullptr, this, nullptr);
            port->deleteLater();
            if (serial_ == port)
                serial_ = nullptr;
            emit Changed();
        }
    });
    SendTo(serial_);
    return {};
}

// Leaves the bytes and the timer alone, so a later Listen or OpenSerial resumes with the same
// sentences.
void Sender::Stop()
{
    DropClients();
    delete server_;
    server_ = nullptr;
    delete serial_;
    serial_ = nullptr;
}

void Sender::DropClients()
{
    // Taken out first: an aborted socket says it disconnected.
    const QList<QTcpSocket*> clients = std::exchange(clients_, {});
    for (QTcpSocket* client : clients) {
        client->disconnect(this);
        client->abort();
        delete client;
    }
}

void Sender::Publish(const calc::ShownResult& result)
{
    // Cleared first, so a refused result does not leave the previous one's sentences being
    // repeated.
    sentences_ = {};
    refusal_.clear();
    if (result.IsShown()) {
        try {
            sentences_ = MakeMarkSentences(result.grid, result.inputs.course);
        } catch (const exports::ExportError& e) {
            refusal_ = e.text();
        }
    }
    bytes_ = sentences_.Bytes();
    SendNow();
    repeat_.start();  // the next repeat a full interval after this one
    emit Changed();
}

void Sender::SendNow()
{
    if (bytes_.isEmpty())
        return;
    for (QTcpSocket* client : std::as_const(clients_))
        SendTo(client);
    if (serial_)
        SendTo(serial_);
}

bool Sender::SendTo(QIODevice* device)
{
    if (bytes_.isEmpty())
        return true;
    // What could not go out yet stays in the device's buffer; above the
    // limit this round is left out.
    if (device->bytesToWrite() > kMaxBacklog) {
        // Counted per device, not per timer tick. Exactly 65536 waiting bytes still let a round
        // through, so the buffer can exceed the limit by one round.
        ++skippedRounds_;
        return false;
    }
    device->write(bytes_);
    ++sentRounds_;
    return true;
}

void Sender::Accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied. With 16
    // clients held, the next is aborted.
    while (QTcpSocket* client = server_->nextPendingConnection()) {
        if (clients_.size() >= kMaxClients) {
            client->abort();
            client->deleteLater();
            continue;
        }
        clients_.append(client);
        client->setReadBufferSize(4096);
        connect(client, &QTcpSocket::readyRead, client, [client] { client->readAll(); });
        connect(client, &QTcpSocket::disconnected, this, [this, client] {
            clients_.removeAll(client);
            client->deleteLater();
            emit Changed();
        });
        SendTo(client);
        emit Changed();
    }
}

}  // namespace nmeaout
