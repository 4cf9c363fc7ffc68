// Helpers of the GPS tests: a real gpsd fed by gpsfake on a private port,
// and a TCP server of the test's own that sends what the test gives it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace testing {

// An NMEA sentence with its checksum.
inline QByteArray Nmea(const QByteArray& body)
{
    unsigned char sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// A port nobody listens on at the moment.
inline quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// gpsfake feeding a private gpsd on `port` with an NMEA log, looping.
// Stopped by its own process id when it goes out of scope.
class GpsFake {
public:
    ~GpsFake() { Stop(); }

    // Empty when it runs; otherwise why gpsd could not be started.
    QString Start(const QString& log, quint16 port, double cycleSeconds = 0.1)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("gpsfake"));
        if (program.isEmpty())
            return QStringLiteral("gpsfake is not installed");
        if (!QFile::exists(log))
            return QStringLiteral("no log ") + log;
        port_ = port;
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program, {QStringLiteral("-q"), QStringLiteral("-n"), QStringLiteral("-P"), QString::number(port),
                                 QStringLiteral("-c"), QString::number(cycleSeconds), log});
        if (!process_.waitForStarted(5000))
            return QStringLiteral("gpsfake does not start: ") + process_.errorString();
        // The daemon listens once gpsfake has set it up.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket socket;
            socket.connectToHost(QStringLiteral("127.0.0.1"), port);
            if (socket.waitForConnected(100))
                return {};
            if (process_.state() != QProcess::Running)
                return QStringLiteral("gpsfake ended: ") + QString::fromLocal8Bit(process_.readAll()).trimmed();
            QTest::qWait(100);
        }
        Stop();
        return QStringLiteral("gpsd does not listen on port %1").arg(port);
    }

    void Stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();  // SIGTERM to gpsfake's own pid; it stops its gpsd
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

private:
    QProcess process_;
    quint16 port_ = 0;
};

// A TCP server that sends `greeting` to each client that connects, and
// after that whatever Send() gives it.
class FeedServer : public QObject {
public:
    explicit FeedServer(QByteArray greeting = {}) : greeting_(std::move(greeting))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                client_ = socket;
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { received += socket->readAll(); });
                if (!greeting_.isEmpty())
                    socket->write(greeting_);
            }
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    bool Send(const QByteArray& bytes)
    {
        if (!client_)
            return false;
        client_->write(bytes);
        return true;
    }
    void DropClient()
    {
        if (client_)
            client_->disconnectFromHost();
    }
    int connections = 0;
    QByteArray received;

private:
    QTcpServer server_;
    QByteArray greeting_;
    QPointer<QTcpSocket> client_;
};

}  // namespace testing
