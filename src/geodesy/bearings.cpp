// Bearings and distances of one shown result.
//
// Notation: R is the reference buoy's shown position, P a buoy's shown
// position, Q the point the WGS84 direct problem gives from R with the flat
// calculation's distance and true bearing of that buoy; the flat-earth
// difference of a buoy is the geodesic distance from P to Q.
#include "geodesy/bearings.h"

#include "geo/position.h"
#include "geodesy/bearingtext.h"
#include "platform/convert.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace geodesy {

namespace {

using MaybePlace = std::optional<LatLon>;

// The list has one entry per name, in the same order, so callers index it with a buoy's row.
// value(k) gives an empty text where a coordinate list is shorter than the names, and the reader
// returns nothing for it. One unreadable coordinate leaves the whole position empty.
QList<MaybePlace> ReadPositions(const ShownResult& result)
{
    QList<MaybePlace> positions;
    positions.reserve(result.names.size());
    for (qsizetype k = 0; k < result.names.size(); ++k) {
        const std::optional<double> lat = geo::ReadShownDegrees(result.latitudes.value(k), false, result.format);
        const std::optional<double> lon = geo::ReadShownDegrees(result.longitudes.value(k), true, result.format);
        positions.append(lat && lon ? MaybePlace(LatLon{*lat, *lon}) : std::nullopt);
    }
    return positions;
}

MaybeMeasurement Between(const MaybePlace& from, const MaybePlace& to)
{
    if (!from || !to)
        return std::nullopt;
    return Measure(from->lat, from->lon, to->lat, to->lon);
}

QString DistanceCaption(int unit)
{
    return unit == 0 ? QStringLiteral("Distance (M)") : QStringLiteral("Distance (NM)");
}

// The bearing and distance columns of one measurement.
void AppendMeasurement(QStringList& row, const MaybeMeasurement& m, int unit, std::optional<double> variation)
{
    const QString none = QStringLiteral("-");
    // Dashes arise in two ways: without a measurement each column shows one, while a measurement
    // whose bearing is undefined shows them for the bearings and still gives its distance.
    row << (m ? TrueBearingText(*m) : none);
    if (variation)
        row << (m ? MagneticBearingText(*m, *variation) : none);
    row << (m ? DistanceText(m->distanceMetres, unit) : none);
}

// Must choose its columns as AppendMeasurement does: two without a variation, three with one. A
// variation of 0 is still a variation and keeps its column.
void AppendCaptions(QStringList& header, int unit, std::optional<double> variation)
{
    header << QStringLiteral("True bearing");
    if (variation)
        header << QStringLiteral("Magnetic bearing");
    header << DistanceCaption(unit);
}

QString DifferenceText(const std::optional<double>& metres)
{
    return metres ? MetresText(*metres) : QStringLiteral("-");
}

}  // namespace

ShownResult ResultFromGrid(const calc::GridModel& grid, const QString& reference, int format)
{
    ShownResult result;
    result.reference = reference;
    result.format = format;
    const int buoys = grid.RowCount() - 1;
    result.names.reserve(buoys);
    result.latitudes.reserve(buoys);
    result.longitudes.reserve(buoys);
    for (int r = 1; r <= buoys; ++r) {
        result.names.append(grid.Cell(0, r));
        result.latitudes.append(grid.Cell(1, r));
        result.longitudes.append(grid.Cell(2, r));
    }
    return result;
}

// Runs the calculation's first step again and takes its texts through StrToFloat and Store, so
// each number is rounded to 40 significant bits before the overload below scales it.
QList<FlatPolar> FlatPolars(const calc::CalcInput& input)
{
    QStringList polarList;
    calc::ComputeBearings(input, polarList);
    // Read back as the calculation's next step reads them.
    calc::BuoyPositions read;
    read.polars.reserve(polarList.size());
    for (const QString& entry : std::as_const(polarList))
        read.polars.append(geo::Real48::Store(plat::StrToFloat(entry)));
    return FlatPolars(read, input.lengthNM);
}

QList<FlatPolar> FlatPolars(const calc::BuoyPositions& positions, geo::Real48 lengthNM)
{
    // Plane units are hundredths of the course length: d x L x 0.01 nautical
    // miles, the product with the length first, as the calculation forms it.
    const geo::Extended length = lengthNM;
    QList<FlatPolar> polars;
    polars.reserve(positions.polars.size() / 2);
    // Entries come in pairs, distance then bearing, and the loop condition leaves out an unpaired
    // last entry. With a distance of 50 and a length of 2 the product is 50 x 2 x 0.01 = 1
    // nautical mile.
    for (qsizetype i = 0; i + 1 < positions.polars.size(); i += 2) {
        const geo::Extended d = positions.polars[i];
        const geo::Extended t = positions.polars[i + 1];
        const geo::Extended nm = (d * length) * 0.01L;
        polars.append({static_cast<double>(nm * kMetresPerNauticalMile), static_cast<double>(t)});
    }
    return polars;
}

// The texts are read once, and the parts of the result are worked out from those positions by row
// number, independently of each other: an unusable reference leaves legs and moves intact, and a
// null argument just leaves its part empty.
Bearings MeasureResult(const ShownResult& result, const ShownResult* previous, const QList<FlatPolar>* flat)
{
    Bearings out;
    const qsizetype n = result.names.size();
    const QList<MaybePlace> positions = ReadPositions(result);
    // indexOf finds the first buoy of the name, or gives -1. With no such buoy, or with its
    // position unreadable, origin stays null; fromReference then still gets a row per buoy, each
    // without a measurement.
    const qsizetype ref = result.names.indexOf(result.reference);
    // A pointer rather than a copied optional: GCC 12 takes a copied
    // optional's members for uninitialised here (-Wmaybe-uninitialized).
    const MaybePlace* origin = ref >= 0 && positions[ref] ? &positions[ref] : nullptr;
    static const MaybePlace kNowhere;

    out.fromReference.reserve(n);
    for (qsizetype k = 0; k < n; ++k)
        out.fromReference.append({result.names[k], Between(origin ? *origin : kNowhere, positions[k])});

    // n is signed: without buoys n - 1 is -1, which is no size to reserve, and the loop below does
    // not run.
    out.legs.reserve(std::max<qsizetype>(n - 1, 0));
    // A sum over only some of the legs would pass for the course length, so one missing leg
    // withholds the total. With fewer than two buoys there is no leg, and the total stays empty
    // rather than 0.
    double total = 0;
    bool totalKnown = true;
    for (qsizetype k = 0; k + 1 < n; ++k) {
        const MaybeMeasurement leg = Between(positions[k], positions[k + 1]);
        out.legs.append({result.names[k], result.names[k + 1], leg});
        if (leg)
            total += leg->distanceMetres;
        else
            totalKnown = false;
    }
    if (n > 1 && totalKnown)
        out.legsTotalMetres = total;

    if (previous) {
        const QList<MaybePlace> before = ReadPositions(*previous);
        out.moves.reserve(n);
        // The k-th buoy of a name in the new result moved from the k-th buoy
        // of that name in the old one: the buoy in the same row when the
        // names are the same (as they are for one course).
        if (previous->names == result.names) {
            for (qsizetype k = 0; k < n; ++k)
                out.moves.append({result.names[k], Between(before[k], positions[k])});
        } else {
            // Old rows are listed per name in ascending order. With old names A, B, A and new
            // names A, A, C, the first A pairs with row 0, the second with row 2, and C gets no
            // entry, so moves can be shorter than the names.
            QHash<QString, QList<qsizetype>> oldRows;
            for (qsizetype k = 0; k < previous->names.size(); ++k)
                oldRows[previous->names[k]].append(k);
            QHash<QString, qsizetype> seen;
            for (qsizetype k = 0; k < n; ++k) {
                const QString& name = result.names[k];
                const qsizetype occurrence = seen[name]++;
                const auto rows = oldRows.constFind(name);
                if (rows == oldRows.constEnd() || occurrence >= rows->size())
                    continue;
                out.moves.append({name, Between(before[(*rows)[occurrence]], positions[k])});
            }
        }
    }

    // Polars are matched by row, so a list of another length is not used at all: differences stays
    // empty, and the tables compare its size with fromReference to notice that.
    if (flat && flat->size() == n) {
        out.differences.reserve(n);
        for (qsizetype k = 0; k < n; ++k) {
            std::optional<double> difference;
            if (origin && positions[k]) {
                // Q from R by the calculation's polar, then the distance to P.
                const FlatPolar& polar = (*flat)[k];
                const LatLon q =
                    Destination((*origin)->lat, (*origin)->lon, polar.trueBearingDeg, polar.distanceMetres);
                difference = Measure(positions[k]->lat, positions[k]->lon, q.lat, q.lon).distanceMetres;
                // The first known difference is taken whatever its size, so a result where all are
                // 0 reports 0 and not a dash.
                if (!out.largestDifference || *difference > *out.largestDifference)
                    out.largestDifference = difference;
            }
            // Appended even when empty, to keep one entry per buoy; leaving it out would shift
            // later differences to the wrong names and fail the tables' size test.
            out.differences.append(difference);
        }
    }
    return out;
}

TextTable FromReferenceTable(const Bearings& bearings, int unit, std::optional<double> variationEastDeg,
                             bool withDifferences)
{
    TextTable table;
    table.header << QStringLiteral("Name of Buoy");
    AppendCaptions(table.header, unit, variationEastDeg);
    // A request for differences is dropped when there is not exactly one per row, which also keeps
    // the index below within the list.
    withDifferences = withDifferences && bearings.differences.size() == bearings.fromReference.size();
    if (withDifferences)
        table.header << QStringLiteral("Flat-earth difference (M)");
    table.rows.reserve(bearings.fromReference.size());
    for (qsizetype k = 0; k < bearings.fromReference.size(); ++k) {
        const BuoyMeasurement& buoy = bearings.fromReference[k];
        QStringList row{buoy.name};
        AppendMeasurement(row, buoy.measurement, unit, variationEastDeg);
        if (withDifferences)
            row << DifferenceText(bearings.differences[k]);
        table.rows.append(row);
    }
    return table;
}

TextTable LegsTable(const Bearings& bearings, int unit, std::optional<double> variationEastDeg)
{
    TextTable table;
    table.header << QStringLiteral("From") << QStringLiteral("To");
    AppendCaptions(table.header, unit, variationEastDeg);
    table.rows.reserve(bearings.legs.size() + 1);
    for (const LegMeasurement& leg : bearings.legs) {
        QStringList row{leg.from, leg.to};
        AppendMeasurement(row, leg.measurement, unit, variationEastDeg);
        table.rows.append(row);
    }
    // The total has to land under the distance column: two blank cells fill To and the true
    // bearing, and a third the magnetic bearing when it is shown. Without legs there is no total
    // row.
    if (!bearings.legs.isEmpty()) {
        QStringList total{QStringLiteral("Total"), QString(), QString()};
        if (variationEastDeg)
            total << QString();
        total << (bearings.legsTotalMetres ? DistanceText(*bearings.legsTotalMetres, unit) : QStringLiteral("-"));
        table.rows.append(total);
    }
    return table;
}

TextTable MovesTable(const Bearings& bearings, int unit, std::optional<double> variationEastDeg)
{
    TextTable table;
    table.header << QStringLiteral("Name of Buoy");
    AppendCaptions(table.header, unit, variationEastDeg);
    table.rows.reserve(bearings.moves.size());
    for (const BuoyMeasurement& move : bearings.moves) {
        QStringList row{move.name};
        AppendMeasurement(row, move.measurement, unit, variationEastDeg);
        table.rows.append(row);
    }
    return table;
}

TextTable DifferencesTable(const Bearings& bearings)
{
    TextTable table;
    table.header << QStringLiteral("Name of Buoy") << QStringLiteral("Flat-earth difference (M)");
    if (bearings.differences.size() != bearings.fromReference.size())
        return table;
    for (qsizetype k = 0; k < bearings.differences.size(); ++k)
        table.rows.append({bearings.fromReference[k].name, DifferenceText(bearings.differences[k])});
    return table;
}

QString DifferenceLine(const Bearings& bearings)
{
    return QStringLiteral("flat-earth difference: up to ") + DifferenceText(bearings.largestDifference) +
           QStringLiteral(" m");
}

QString TabSeparated(const TextTable& table)
{
    QString out = table.header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const QStringList& row : table.rows)
        out += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    return out;
}

QList<QStringList> BearingsLines(const calc::GridModel& grid, const calc::BuoyPositions& positions,
                                 const calc::CalcInput& input, int unit, std::optional<double> variation)
{
    const ShownResult shown = ResultFromGrid(grid, input.reference, input.format);
    const QList<FlatPolar> polars = FlatPolars(positions, input.lengthNM);
    const Bearings bearings = MeasureResult(shown, nullptr, &polars);
    const TextTable fromReference = FromReferenceTable(bearings, unit, variation, false);

    QList<QStringList> lines;
    for (int r = 0; r < grid.RowCount(); ++r) {
        // Grid row r belongs to table row r - 1, since the table keeps its titles apart. value()
        // gives an empty row past the table's end, and the temporary lives as long as the
        // reference. mid(1) then drops the name, which the grid's first cell already gives.
        const QStringList& extra = r == 0 ? fromReference.header : fromReference.rows.value(r - 1);
        lines.append(QStringList{grid.Cell(0, r), grid.Cell(1, r), grid.Cell(2, r)} + extra.mid(1));
    }
    for (const TextTable& table : {LegsTable(bearings, unit, variation), DifferencesTable(bearings)}) {
        // An empty list of fields makes the separating line; the table's rows are then appended
        // one by one as further lines, not as a nested list.
        lines.append(QStringList{});
        lines.append(table.header);
        lines.append(table.rows);
    }
    lines.append(QStringList{DifferenceLine(bearings)});
    return lines;
}

}  // namespace geodesy
