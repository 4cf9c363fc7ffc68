// The buoys of the result on screen as waypoints, and the course as a route,
// in a Signal K server's resources (PUT /signalk/v2/api/resources/waypoints/ID
// and /routes/ID). Each resource has a stable id made from the course and the
// buoy's name (StableId), so that the next calculation of the course replaces
// it in place; what an earlier publish put there and this one does not (the
// grid cleared, another course) is deleted.
#pragma once

#include "calc/shownresult.h"

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace signalk {

// A UUID from `course` and `name`: SHA-1 of both under the program's own
// namespace (as version 5), marked version 4, the only form the server's
// resources API takes as an id. The same texts give the same id.
QString StableId(const QString& kind, const QString& course, const QString& name);

// The resources of a result: id to JSON body. Positions are the grid's
// texts read back (exports::ShownDegrees). Throws exports::ExportError for a
// position that cannot be written.
struct Resources {
    QList<QPair<QString, QJsonObject>> waypoints;
    QPair<QString, QJsonObject> route;
};
Resources MakeResources(const calc::ShownResult& result);

class MarksPublisher : public QObject {
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 5000;

    explicit MarksPublisher(QObject* parent = nullptr);

    // The server at http://HOST:PORT; `token` sent as "Authorization:
    // Bearer" when not empty.
    void SetServer(const QString& host, quint16 port, const QString& token);
    // Off by default; switching off leaves the server's resources as they are.
    void SetEnabled(bool on) { enabled_ = on; }
    bool Enabled() const { return enabled_; }

    // What the last publish did: "sent 5 waypoints and 1 route",
    // and the server's refusals, if any.
    QString Status() const { return status_; }
    QStringList Refusals() const { return refusals_; }
    bool Busy() const { return pending_ > 0; }

public slots:
    // Puts the result's marks on the server and deletes the ones of the last
    // publish it no longer has; for a cleared grid, deletes them all.
    void Publish(const calc::ShownResult& result);

signals:
    // When a publish is done, all its requests answered or timed out.
    void Finished();

private:
    QNetworkReply* Send(const QByteArray& verb, const QString& path, const QByteArray& body);
    void Answered(QNetworkReply* reply, const QString& what);

    QNetworkAccessManager* network_ = nullptr;
    QUrl base_;
    QString token_;
    bool enabled_ = false;
    // The paths put on the server by earlier publishes, to delete when gone.
    QSet<QString> placed_;
    QString status_;
    QStringList refusals_;
    int pending_ = 0;
    int sentWaypoints_ = 0;
    int sentRoutes_ = 0;
    int deleted_ = 0;
};

}  // namespace signalk
