/*
 * Turns a shown result into JSON. PositionsObject writes the inputs and settings, reads the grid
 * into a geodesy::ShownResult, measures it once against its reference and, where the two can be
 * compared, against the result it replaced, then adds one object per buoy. MeasurementObject
 * shapes both kinds of measurement, and PositionsJson only turns the finished object into bytes.
 * Nothing is kept between calls.
 */
#include "share/positionsjson.h"

#include "export/sheetinfo.h"
#include "geodesy/bearings.h"
#include "geodesy/bearingtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace share {

namespace {

// JSON has no NaN or infinity, so such values go out as null, just like an empty optional.
QJsonValue Number(const std::optional<double>& value)
{
    return value && std::isfinite(*value) ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Readers of the JSON see these words, so renaming an enumerator must not change them.
QString OriginName(calc::ShownResult::Origin origin)
{
    switch (origin) {
    case calc::ShownResult::Origin::Calculate:
        return QStringLiteral("calculate");
    case calc::ShownResult::Origin::Undo:
        return QStringLiteral("undo");
    case calc::ShownResult::Origin::None:
        break;
    }
    return QStringLiteral("none");
}

// Used for the new and the replaced result alike, each read with its own reference and position
// format.
geodesy::ShownResult Shown(const calc::ShownResult& result)
{
    return geodesy::ResultFromGrid(result.grid, result.inputs.reference, result.positionFormat);
}

// A measurement as the page shows it: figures and the bearings module's texts.
QJsonObject MeasurementObject(const geodesy::MaybeMeasurement& m, int unit, std::optional<double> variation)
{
    QJsonObject o;
    // An empty `m` has neither distance nor bearing. One that is not defined still has its
    // distance, so only the bearing figure becomes null.
    const bool defined = m && m->defined;
    o.insert(QStringLiteral("distanceMetres"), m ? QJsonValue(m->distanceMetres) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("distanceText"), m ? geodesy::DistanceText(m->distanceMetres, unit) : QStringLiteral("-"));
    o.insert(QStringLiteral("trueBearing"), defined ? QJsonValue(m->trueBearingDeg) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("trueBearingText"), m ? geodesy::TrueBearingText(*m) : QStringLiteral("-"));
    // Without a variation the key is left out altogether, not set to null.
    if (variation)
        o.insert(QStringLiteral("magneticBearingText"),
                 m ? geodesy::MagneticBearingText(*m, *variation) : QStringLiteral("-"));
    return o;
}

}  // namespace

QString MoveText(double metres, double trueBearingDeg)
{
    // Rounding can undo what Bearing360 did: 359.6 rounds to 360, which must wrap to 0 and is
    // written 000. 95.2 simply gives 095.
    int whole = static_cast<int>(std::lround(geodesy::Bearing360(trueBearingDeg)));
    if (whole >= 360)
        whole -= 360;
    return QStringLiteral("move %1 NM at %2%3")
        .arg(QString::number(metres / geodesy::kMetresPerNauticalMile, 'f', 2))
        .arg(whole, 3, 10, QLatin1Char('0'))
        .arg(QChar(0x00B0));
}

QJsonObject PositionsObject(const calc::ShownResult& shown, std::optional<double> variation)
{
    QJsonObject root;
    root.insert(QStringLiteral("shown"), shown.IsShown());
    // With nothing shown the object has this one key, so a reader must test it before using any
    // other.
    if (!shown.IsShown())
        return root;

    const int unit = shown.distanceUnit;
    root.insert(QStringLiteral("origin"), OriginName(shown.origin));
    // Converted to UTC, so the text ends in Z and does not depend on this machine's time zone.
    root.insert(QStringLiteral("calculatedAt"), shown.calculatedAt.toUTC().toString(Qt::ISODate));
    QJsonObject inputs;
    inputs.insert(QStringLiteral("wind"), shown.inputs.wind);
    inputs.insert(QStringLiteral("course"), shown.inputs.course);
    inputs.insert(QStringLiteral("reference"), shown.inputs.reference);
    inputs.insert(QStringLiteral("length"), shown.inputs.length);
    inputs.insert(QStringLiteral("latitude"), shown.inputs.latitude);
    inputs.insert(QStringLiteral("longitude"), shown.inputs.longitude);
    root.insert(QStringLiteral("inputs"), inputs);
    root.insert(QStringLiteral("unit"), exports::UnitText(unit));
    root.insert(QStringLiteral("positionFormat"), exports::FormatName(shown.positionFormat));
    root.insert(QStringLiteral("referenceFromGps"), shown.referenceFromGps);
    root.insert(QStringLiteral("variation"), Number(variation));

    const geodesy::ShownResult now = Shown(shown);
    // Moves only between two results of one course, buoy by buoy.
    std::optional<geodesy::ShownResult> before;
    if (shown.replaced && shown.replaced->IsShown() && shown.replaced->inputs.course == shown.inputs.course) {
        before = Shown(*shown.replaced);
        // The loop below pairs buoys by index, which holds only when both results have the same
        // names in the same order. One buoy added or renamed drops the moves of all.
        if (before->names != now.names)
            before.reset();
    }
    const geodesy::Bearings bearings = geodesy::MeasureResult(now, before ? &*before : nullptr, nullptr);
    root.insert(QStringLiteral("hasMoves"), before.has_value());

    QJsonArray buoys;
    bool referenceSeen = false;  // the reference is the first buoy of its name
    for (qsizetype k = 0; k < now.names.size(); ++k) {
        QJsonObject b;
        b.insert(QStringLiteral("name"), now.names[k]);
        b.insert(QStringLiteral("latitude"), now.latitudes[k]);
        b.insert(QStringLiteral("longitude"), now.longitudes[k]);
        // The plain numbers beside the grid's own positions above. A list shorter than the names
        // gives null for the remaining buoys.
        b.insert(QStringLiteral("lat"),
                 Number(k < shown.latitudes.size() ? std::optional(shown.latitudes[k]) : std::nullopt));
        b.insert(QStringLiteral("lon"),
                 Number(k < shown.longitudes.size() ? std::optional(shown.longitudes[k]) : std::nullopt));
        // Names may repeat: with A, B, A and the reference A, only the first row is marked.
        const bool isReference = !referenceSeen && now.names[k] == now.reference;
        referenceSeen = referenceSeen || isReference;
        b.insert(QStringLiteral("isReference"), isReference);
        b.insert(QStringLiteral("fromReference"),
                 MeasurementObject(bearings.fromReference.value(k).measurement, unit, variation));
        if (before) {
            const geodesy::MaybeMeasurement& m = bearings.moves.value(k).measurement;
            // Moves use the fixed unit 1, not the result's own unit. The text added next tells an
            // unmeasured move ("-") from a measured one without a bearing ("no move").
            QJsonObject move = MeasurementObject(m, 1, variation);
            move.insert(QStringLiteral("text"), !m           ? QStringLiteral("-")
                                                : m->defined ? MoveText(m->distanceMetres, m->trueBearingDeg)
                                                             : QStringLiteral("no move"));
            b.insert(QStringLiteral("move"), move);
        }
        buoys.append(b);
    }
    root.insert(QStringLiteral("buoys"), buoys);
    return root;
}

QByteArray PositionsJson(const calc::ShownResult& shown, std::optional<double> variation, bool compact)
{
    return QJsonDocument(PositionsObject(shown, variation))
        .toJson(compact ? QJsonDocument::Compact : QJsonDocument::Indented);
}

}  // namespace share
