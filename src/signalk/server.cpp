/*
 * Finds the live stream's address in a Signal K discovery document and words the server's demand
 * for a login, keeping no state.
 */
#include "signalk/server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace signalk {

QString LoginNeeded()
{
    return QStringLiteral("asks for a login: give a device access token in Navigation > GPS");
}

QUrl StreamUrl(const QByteArray& discovery)
{
    // Text that is not JSON gives a null document, and a missing key an empty object, so any gap
    // on the way down ends as an empty address, which the check below turns away.
    const QJsonDocument doc = QJsonDocument::fromJson(discovery);
    const QJsonValue ws = doc.object()
                              .value(QLatin1String("endpoints"))
                              .toObject()
                              .value(QLatin1String("v1"))
                              .toObject()
                              .value(QLatin1String("signalk-ws"));
    const QUrl url(ws.toString(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("ws") && url.scheme() != QLatin1String("wss")) ||
        url.host().isEmpty())
        return {};
    return url;
}

}  // namespace signalk
