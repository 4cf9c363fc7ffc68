// Helpers of the GPS tests: a real gpsd fed by gpsfake on a private port,
// and a TCP server of the test's own that sends what the test gives it.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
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
        process_.start(program, {QStringLiteral("-q"), QStringLiteral("-n"), QStringLiteral("-P"),
                                 QString::number(port), QStringLiteral("-c"), QString::number(cycleSeconds), log});
        if (!process_.waitForStarted(5000))
            return QStringLiteral("gpsfake does not start: ") + process_.errorString();
        // The daemon listens before gpsfake has handed it the log's device;
        // on a loaded machine that can take seconds, and a client asking in
        // between hears of no receiver at all. Ready means the device is listed.
        QElapsedTimer waited;
        waited.start();
        bool listening = false;
        while (waited.elapsed() < kReadyMs) {
            if (process_.state() != QProcess::Running)
                return QStringLiteral("gpsfake ended: ") + QString::fromLocal8Bit(process_.readAll()).trimmed();
            QTcpSocket socket;
            socket.connectToHost(QStringLiteral("127.0.0.1"), port);
            if (socket.waitForConnected(100)) {
                listening = true;
                if (ListsADevice(socket))
                    return {};
            }
            QTest::qWait(100);
        }
        Stop();
        return listening
                   ? QStringLiteral("gpsd on port %1 was given no device within %2 s").arg(port).arg(kReadyMs / 1000)
                   : QStringLiteral("gpsd does not listen on port %1").arg(port);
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
    static constexpr int kReadyMs = 30000;

    // Asks gpsd for its devices; true once the answer names one.
    static bool ListsADevice(QTcpSocket& socket)
    {
        socket.write("?DEVICES;\n");
        QByteArray answer;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 2000 && socket.waitForReadyRead(200)) {
            answer += socket.readAll();
            const QList<QByteArray> lines = answer.split('\n');
            for (qsizetype i = 0; i + 1 < lines.size(); ++i)  // whole lines only
                if (lines[i].contains("\"class\":\"DEVICES\""))
                    return lines[i].contains("\"path\":");
        }
        return false;
    }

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
