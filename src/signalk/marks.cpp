/*
 * Turns a calculated course into JSON waypoints and one route, puts them on a Signal K server over
 * HTTP and deletes what an earlier publish left there. Publish builds the bodies with
 * MakeResources, compares their paths with placed_ and starts the requests through Send. The
 * replies come back later to Answered, which counts pending_ down and emits Finished with the last
 * one. SetServer and SetEnabled have to come first, as Publish does nothing while switched off or
 * without a host.
 */
#include "signalk/marks.h"

#include "export/degrees.h"
#include "signalk/server.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

namespace signalk {

namespace {

// The program's own namespace for the ids of its marks.
const QUuid kNamespace = QUuid::fromString(QStringLiteral("{6f1c9d2e-3a47-5b80-9c1d-4e2f7a8b9c0d}"));

const QString kResources = QStringLiteral("/signalk/v2/api/resources/");

// GeoJSON wants longitude before latitude, so column 2 of the grid goes first and column 1 second.
QJsonArray Coordinates(const calc::GridModel& grid, int row)
{
    const QString& name = grid.Cell(0, row);
    return QJsonArray{exports::ShownDegrees(grid.Cell(2, row), true, name).toDouble(),
                      exports::ShownDegrees(grid.Cell(1, row), false, name).toDouble()};
}

}  // namespace

QString StableId(const QString& kind, const QString& course, const QString& name)
{
    // The line breaks keep the three parts apart: course "A1" with name "2" would otherwise give
    // the same text, and so the same id, as course "A" with name "12".
    QUuid id = QUuid::createUuidV5(kNamespace, kind + QLatin1Char('\n') + course + QLatin1Char('\n') + name);
    // The top four bits of data3 hold the UUID version: 0x5abc becomes 0x0abc, then 0x4abc. The
    // other bits stay as hashed.
    id.data3 = static_cast<ushort>((id.data3 & 0x0fff) | 0x4000);
    return id.toString(QUuid::WithoutBraces);
}

Resources MakeResources(const calc::ShownResult& result)
{
    Resources out;
    const calc::GridModel& grid = result.grid;
    const QString& course = result.inputs.course;
    QJsonArray line;
    QJsonArray meta;
    QHash<QString, int> seen;  // a name given twice gets an id of its own for each buoy
    for (int row = 1; row < grid.RowCount(); ++row) {
        const QString& name = grid.Cell(0, row);
        // A name not met before enters the hash with 0, so repeat is the number of earlier rows
        // with the same name.
        const int repeat = seen[name]++;
        const QJsonArray point = Coordinates(grid, row);
        const QJsonObject waypoint{
            {QStringLiteral("name"), name},
            {QStringLiteral("description"),
             QStringLiteral("%1, %2 %3 (%4)").arg(name, grid.Cell(1, row), grid.Cell(2, row), course)},
            {QStringLiteral("type"), QStringLiteral("Race Mark")},
            {QStringLiteral("feature"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("Feature")},
                         {QStringLiteral("geometry"), QJsonObject{{QStringLiteral("type"), QStringLiteral("Point")},
                                                                  {QStringLiteral("coordinates"), point}}},
                         {QStringLiteral("properties"), QJsonObject{}}}}};
        // The first buoy of a name keeps the plain id; the second, with repeat 1, hashes the name
        // followed by a line break and "2". A later duplicate thus leaves the first one's id as it
        // was.
        const QString id = StableId(QStringLiteral("waypoint"), course,
                                    repeat == 0 ? name : name + QStringLiteral("\n%1").arg(repeat + 1));
        out.waypoints.append({id, waypoint});
        // Point and reference are appended in the same pass, so entry i of coordinatesMeta belongs
        // to point i of the line.
        line.append(point);
        meta.append(QJsonObject{{QStringLiteral("href"), QStringLiteral("/resources/waypoints/") + id}});
    }
    const QJsonObject route{
        {QStringLiteral("name"), course},
        {QStringLiteral("description"),
         QStringLiteral("%1, wind %2, length %3").arg(course, result.inputs.wind, result.inputs.length)},
        {QStringLiteral("feature"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("Feature")},
                     {QStringLiteral("geometry"), QJsonObject{{QStringLiteral("type"), QStringLiteral("LineString")},
                                                              {QStringLiteral("coordinates"), line}}},
                     {QStringLiteral("properties"), QJsonObject{{QStringLiteral("coordinatesMeta"), meta}}}}}};
    // Wind and length are left out of the id, so the course calculated for another wind replaces
    // its route instead of adding one.
    out.route = {StableId(QStringLiteral("route"), course, QString()), route};
    return out;
}

MarksPublisher::MarksPublisher(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this)) {}

void MarksPublisher::SetServer(const QString& host, quint16 port, const QString& token)
{
    base_ = QUrl();
    base_.setScheme(QStringLiteral("http"));
    base_.setHost(host);
    base_.setPort(port);
    token_ = token;
}

// Starts one request and returns before it is answered. The caller must connect the reply's
// finished signal to Answered, or pending_ never gets back to 0 and Finished is not emitted.
QNetworkReply* MarksPublisher::Send(const QByteArray& verb, const QString& path, const QByteArray& body)
{
    QUrl url = base_;
    url.setPath(path);
    QNetworkRequest request(url);
    // A silent server still ends in a finished signal, which brings pending_ down.
    request.setTransferTimeout(kTimeoutMs);
    // A redirect is not followed, so the token goes to no other address; its 3xx status reaches
    // Answered and counts as a refusal.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!token_.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token_.toUtf8());
    QNetworkReply* reply = network_->sendCustomRequest(request, verb, body);
    // The answer's body is not needed; a large one stops at this much and
    // runs into the timeout.
    reply->setReadBufferSize(kMaxMessage);
    ++pending_;
    return reply;
}

void MarksPublisher::Answered(QNetworkReply* reply, const QString& what)
{
    // Deleted later, not here: this runs inside the reply's own finished signal.
    reply->deleteLater();
    // Without an HTTP answer, as after a timeout, the attribute is missing and the status reads 0;
    // the reply's error text is then given instead of a code.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 401 || status == 403)
        refusals_ << QStringLiteral("%1: the server %2").arg(what, LoginNeeded());
    else if (status < 200 || status > 299)
        refusals_ << QStringLiteral("%1: %2").arg(
            what, status ? QStringLiteral("refused (HTTP %1)").arg(status) : reply->errorString());
    // The counts are of requests started, refused ones included: five waypoints and a route with
    // one PUT turned down read "sent 5 waypoints and 1 route, deleted 0; 1 refused".
    if (--pending_ == 0) {
        status_ = QStringLiteral("sent %1 waypoints and %2 route, deleted %3")
                      .arg(sentWaypoints_)
                      .arg(sentRoutes_)
                      .arg(deleted_);
        if (!refusals_.isEmpty())
            status_ += QStringLiteral("; %1 refused").arg(refusals_.size());
        emit Finished();
    }
}

void MarksPublisher::Publish(const calc::ShownResult& result)
{
    // Leaves the old status as it is and emits no Finished.
    if (!enabled_ || base_.host().isEmpty())
        return;
    refusals_.clear();
    sentWaypoints_ = sentRoutes_ = deleted_ = 0;

    QList<QPair<QString, QJsonObject>> puts;  // path, body
    // For a result that is not shown, puts stays empty and everything in placed_ falls due for
    // deletion.
    if (result.IsShown()) {
        try {
            // Built whole before anything is appended: if one position throws, no mark of this
            // result is sent, and those placed before are deleted.
            const Resources r = MakeResources(result);
            for (const auto& [id, body] : r.waypoints)
                puts.append({kResources + QStringLiteral("waypoints/") + id, body});
            puts.append({kResources + QStringLiteral("routes/") + r.route.first, r.route.second});
        } catch (const exports::ExportError& e) {
            refusals_ << e.text();
        }
    }
    QSet<QString> now;
    for (const auto& put : std::as_const(puts))
        now.insert(put.first);
    // With a, b and c placed before and b, c and d now, only a is deleted; b and c are overwritten
    // by their PUT.
    const QSet<QString> gone = placed_ - now;
    placed_ = now;

    // Without a request no reply would ever call Answered, so the publish is finished here.
    if (puts.isEmpty() && gone.isEmpty()) {
        status_ = refusals_.isEmpty() ? QStringLiteral("nothing to send") : refusals_.join(QLatin1Char('\n'));
        emit Finished();
        return;
    }
    for (const auto& [path, body] : std::as_const(puts)) {
        const bool route = path.contains(QLatin1String("/routes/"));
        (route ? sentRoutes_ : sentWaypoints_)++;
        QNetworkReply* reply = Send("PUT", path, QJsonDocument(body).toJson(QJsonDocument::Compact));
        const QString what = body.value(QLatin1String("name")).toString();
        // The lambda copies the name, since body is gone by the time the reply comes.
        connect(reply, &QNetworkReply::finished, this, [this, reply, what] { Answered(reply, what); });
    }
    for (const QString& path : gone) {
        ++deleted_;
        QNetworkReply* reply = Send("DELETE", path, {});
        // The last two parts of the path name the resource in a refusal: "waypoints/ID" or
        // "routes/ID".
        connect(reply, &QNetworkReply::finished, this, [this, reply, path] {
            Answered(reply, QStringLiteral("deleting ") + path.section(QLatin1Char('/'), -2));
        });
    }
}

}  // namespace signalk
