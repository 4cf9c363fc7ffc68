// The real Signal K server for tests: installed into the build tree by
// "make deps", started on a private loopback port with a temporary
// configuration and its resources plugin enabled, fed a position by an NMEA
// 0183 stream of the test (one RMC sentence every 200 ms at 55°40.123' N,
// 9°05.121' W, stamped with the time it is sent as a receiver stamps it),
// and killed by its own process id at the end.
#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace testing {

class SignalKServer : public QObject {
public:
    // The folder "make deps" installs the server into.
    explicit SignalKServer(const QString& installDir) : installDir_(installDir) {}
    ~SignalKServer() override
    {
        if (server_ && server_->state() == QProcess::Running) {
            server_->kill();
            server_->waitForFinished(10000);
        }
    }

    // Starts the server and waits until it has a position from the feed.
    // False when it did not start; Missing() then says whether it is not
    // installed at all (a reason to skip).
    bool Start()
    {
        const QString program = installDir_ + QStringLiteral("/node_modules/.bin/signalk-server");
        if (!QFileInfo(program).isExecutable() || QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) {
            missing_ = QStringLiteral("the Signal K server is not installed in the build tree (make deps)");
            return false;
        }
        feed_ = std::make_unique<QTcpServer>();
        feed_->listen(QHostAddress::LocalHost, 0);
        connect(feed_.get(), &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = feed_->nextPendingConnection())
                feedClients_.append(s);
        });
        connect(&feedTimer_, &QTimer::timeout, this, [this] {
            for (QTcpSocket* s : std::as_const(feedClients_))
                s->write(Nmea(QStringLiteral("GPRMC,%1,A,5540.123,N,00905.121,W,0.0,0.0,%2,,,A")
                                  .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("hhmmss.zzz")).left(9),
                                       QDateTime::currentDateTimeUtc().toString(QStringLiteral("ddMMyy")))
                                  .toLatin1()));
        });
        feedTimer_.start(200);

        config_ = std::make_unique<QTemporaryDir>();
        const QDir dir(config_->path());
        const QJsonObject settings{
            {"interfaces", QJsonObject{{"tcp", false}, {"nmea-tcp", false}, {"mdns", false}}},
            {"mdns", false},
            {"ssl", false},
            {"pipedProviders",
             QJsonArray{QJsonObject{
                 {"id", "feed"},
                 {"enabled", true},
                 {"pipeElements",
                  QJsonArray{QJsonObject{
                      {"type", "providers/simple"},
                      {"options", QJsonObject{{"logging", false},
                                              {"type", "NMEA0183"},
                                              {"subOptions", QJsonObject{{"type", "tcp"},
                                                                         {"host", "127.0.0.1"},
                                                                         {"port", feed_->serverPort()}}}}}}}}}}}};
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(dir.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        dir.mkpath(QStringLiteral("plugin-config-data"));
        if (!write(QStringLiteral("settings.json"), QJsonDocument(settings).toJson()) ||
            !write(QStringLiteral("package.json"), "{}") ||
            !write(QStringLiteral("plugin-config-data/resources-provider.json"),
                   R"({"enabled":true,"configuration":{}})") ||
            !QFile::link(installDir_ + QStringLiteral("/node_modules"), dir.filePath(QStringLiteral("node_modules"))))
            return false;

        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port_ = probe.serverPort();
        }
        server_ = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PORT"), QString::number(port_));
        env.insert(QStringLiteral("HOME"), config_->path());
        server_->setProcessEnvironment(env);
        server_->setProcessChannelMode(QProcess::MergedChannels);
        server_->start(program, {QStringLiteral("-c"), config_->path()});
        if (!server_->waitForStarted(10000))
            return false;
        for (int i = 0; i < 120; ++i) {
            QTest::qWait(250);
            if (Position().contains(QLatin1String("latitude")))
                return true;
            if (server_->state() != QProcess::Running)
                break;
        }
        qWarning("%s", server_->readAll().constData());
        return false;
    }

    QString Missing() const { return missing_; }
    quint16 Port() const { return port_; }
    QUrl Api(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path)); }
    // The own vessel's position as the REST API gives it.
    QJsonObject Position() const
    {
        return Get(Api(QStringLiteral("/signalk/v1/api/vessels/self/navigation/position")))
            .object()
            .value("value")
            .toObject();
    }

    static QJsonDocument Get(const QUrl& url)
    {
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(10000);
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
        delete reply;
        return doc;
    }

    static QByteArray Nmea(const QByteArray& body)
    {
        unsigned char sum = 0;
        for (const char c : body)
            sum ^= static_cast<unsigned char>(c);
        return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
    }

private:
    QString installDir_;
    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QTcpServer> feed_;
    QTimer feedTimer_;
    QList<QTcpSocket*> feedClients_;
    quint16 port_ = 0;
    QString missing_;
};

}  // namespace testing
