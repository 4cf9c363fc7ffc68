/*
 * Turns grids of buoy positions into tab-separated text, CSV and GPX. GPX and the export CSV take
 * their decimal degrees from the shown texts through ShownDegrees, so a position that cannot be
 * written ends either with ExportError. One result and a crib sheet share WriteGpx: each passes a
 * function giving the grid of wind i, and the crib sheet's calculates that grid anew on each call.
 * CheckCribSheetGpx makes the same conversions without writing, so it helps only when run before
 * WriteCribSheetGpx.
 */
#include "export/positionfiles.h"

#include "export/cribsheet.h"
#include "export/degrees.h"
#include "platform/version.h"

#include <QBuffer>
#include <QXmlStreamWriter>

#include <functional>

namespace exports {

namespace {

// Readers compare this as plain text to recognise GPX 1.1 elements, so it must not change by a
// single character.
const QString kGpxNamespace = QStringLiteral("http://www.topografix.com/GPX/1/1");
// Our own GPX extension: the course inputs as separate values.
const QString kCourseNamespace = QStringLiteral("urn:gps-kelvane:course:1");

// A buoy's position in decimal degrees, read back from the grid's texts.
struct Point {
    // In a crib sheet's GPX the wind tag follows the buoy's name, as in "NAME W045".
    QString name;
    QString lat;
    QString lon;
};

// Row 0 holds the headings, so point i comes from row i + 1. The suffix goes into the point's name
// only; an error names the buoy without it.
QList<Point> GridPoints(const calc::GridModel& grid, const QString& suffix = {})
{
    QList<Point> points;
    points.reserve(grid.RowCount() - 1);
    for (int row = 1; row < grid.RowCount(); ++row) {
        const QString& name = grid.Cell(0, row);
        points.append(
            {name + suffix, ShownDegrees(grid.Cell(1, row), false, name), ShownDegrees(grid.Cell(2, row), true, name)});
    }
    return points;
}

// The reference buoy's row: the first whose name is the reference.
int ReferenceRow(const calc::GridModel& grid, const QString& reference)
{
    for (int row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(0, row) == reference)
            return row;
    // WriteMetadata then leaves out "lat" and "lon".
    return -1;
}

QString Description(const SheetInfo& info)
{
    return QStringLiteral("%1; wind %2; length %3; reference buoy %4 at %5 %6")
        .arg(info.courseTitle, info.wind, LengthWithUnit(info), info.reference, info.refLatitude, info.refLongitude);
}

// The inputs go out twice: as one sentence in "desc" for people, and as separate attributes in our
// own namespace for programs. GPX 1.1 fixes the order name, desc, time, extensions.
void WriteMetadata(QXmlStreamWriter& xml, const SheetInfo& info, const calc::GridModel& grid)
{
    xml.writeStartElement(kGpxNamespace, QStringLiteral("metadata"));
    xml.writeTextElement(kGpxNamespace, QStringLiteral("name"), info.courseType);
    xml.writeTextElement(kGpxNamespace, QStringLiteral("desc"), Description(info));
    // An invalid time has no ISO text, so the element is left out. Converting to UTC makes the
    // text end in "Z".
    if (info.time.isValid())
        xml.writeTextElement(kGpxNamespace, QStringLiteral("time"), info.time.toUTC().toString(Qt::ISODate));
    xml.writeStartElement(kGpxNamespace, QStringLiteral("extensions"));
    xml.writeStartElement(kCourseNamespace, QStringLiteral("course"));
    xml.writeAttribute(QStringLiteral("type"), info.courseType);
    xml.writeAttribute(QStringLiteral("title"), info.courseTitle);
    xml.writeAttribute(QStringLiteral("wind"), info.wind);
    xml.writeAttribute(QStringLiteral("length"), info.length);
    xml.writeAttribute(QStringLiteral("unit"), UnitText(info.unit));
    xml.writeAttribute(QStringLiteral("reference"), info.reference);
    xml.writeAttribute(QStringLiteral("referenceLatitude"), info.refLatitude);
    xml.writeAttribute(QStringLiteral("referenceLongitude"), info.refLongitude);
    // The reference buoy's position as the grid shows it, in decimal degrees, beside the texts
    // held in `info`. For a crib sheet this is the grid of the first wind.
    if (const int row = ReferenceRow(grid, info.reference); row > 0) {
        xml.writeAttribute(QStringLiteral("lat"), ShownDegrees(grid.Cell(1, row), false, info.reference));
        xml.writeAttribute(QStringLiteral("lon"), ShownDegrees(grid.Cell(2, row), true, info.reference));
    }
    xml.writeAttribute(QStringLiteral("format"), FormatName(info.format));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
}

void WritePoint(QXmlStreamWriter& xml, const QString& element, const Point& point)
{
    xml.writeStartElement(kGpxNamespace, element);
    xml.writeAttribute(QStringLiteral("lat"), point.lat);
    xml.writeAttribute(QStringLiteral("lon"), point.lon);
    xml.writeTextElement(kGpxNamespace, QStringLiteral("name"), point.name);
    xml.writeEndElement();
}

// The GPX of `count` winds, written into `out` as it goes: the grid of wind
// i comes from `gridAt(i)`, asked for twice (for the waypoints, then for the
// routes), so that only one grid is held at a time. Throws ExportError for a
// position that cannot be written, with what came before written.
void WriteGpx(QIODevice& out, const SheetInfo& info, int count, const std::function<WindGrid(int)>& gridAt, bool tagged)
{
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    // Both declarations wait for the next start element, so they land on the root and hold for
    // everything inside it.
    xml.writeDefaultNamespace(kGpxNamespace);
    xml.writeNamespace(kCourseNamespace, QStringLiteral("kelvane"));
    xml.writeStartElement(kGpxNamespace, QStringLiteral("gpx"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml.writeAttribute(QStringLiteral("creator"),
                       QStringLiteral("GPS Kelvane ") + QLatin1String(plat::kProgramVersion));
    // Without winds gridAt(0) would ask for a row that does not exist, so an empty model takes its
    // place. Otherwise the first wind is calculated here as well as in both loops.
    WriteMetadata(xml, info, count == 0 ? calc::GridModel() : gridAt(0).grid);
    // The tag keeps the waypoints of one buoy apart when it appears once per wind.
    const auto points = [&](const WindGrid& g) {
        return GridPoints(g.grid, tagged ? QLatin1Char(' ') + WindTag(g.wind) : QString());
    };
    // A failed write throws nothing; it ends the loop before the next wind is calculated. The list
    // of points owns its texts, so the temporary grid may go before the inner loop runs.
    for (int i = 0; i < count && !xml.hasError(); ++i)
        for (const Point& point : points(gridAt(i)))
            WritePoint(xml, QStringLiteral("wpt"), point);
    // GPX 1.1 wants every waypoint before the first route, hence a second pass over the winds
    // rather than one pass writing both.
    for (int i = 0; i < count && !xml.hasError(); ++i) {
        const WindGrid g = gridAt(i);
        xml.writeStartElement(kGpxNamespace, QStringLiteral("rte"));
        xml.writeTextElement(kGpxNamespace, QStringLiteral("name"), tagged ? WindTag(g.wind) : info.courseType);
        for (const Point& point : points(g))
            WritePoint(xml, QStringLiteral("rtept"), point);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();  // ends the last line too
}

// The same as bytes: a position that cannot be written throws, and no half
// file is returned.
QByteArray Gpx(const SheetInfo& info, int count, const std::function<WindGrid(int)>& gridAt, bool tagged)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteGpx(buffer, info, count, gridAt, tagged);
    return buffer.data();
}

}  // namespace

QString GridTsv(const calc::GridModel& grid)
{
    QString out;
    for (int row = 0; row < grid.RowCount(); ++row) {
        out += grid.Cell(0, row);
        for (int column = 1; column < calc::GridModel::kColumns; ++column)
            out += QLatin1Char('\t') + grid.Cell(column, row);
        out += QLatin1Char('\n');
    }
    return out;
}

QString CsvField(const QString& field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) && !field.contains(QLatin1Char('\r')) &&
        !field.contains(QLatin1Char('\n')))
        return field;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too:
    // A "1" becomes "A ""1""".
    QString quoted = field;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvLine(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // The comma depends on the index, not on the text so far, so an empty first field still
        // keeps its column.
        if (i > 0)
            line += QLatin1Char(',');
        line += CsvField(fields[i]);
    }
    return line + QLatin1String("\r\n");
}

QString GridCsv(const calc::GridModel& grid)
{
    QString out;
    for (int row = 0; row < grid.RowCount(); ++row)
        out += CsvLine({grid.Cell(0, row), grid.Cell(1, row), grid.Cell(2, row)});
    return out;
}

QByteArray PositionsCsv(const calc::GridModel& grid)
{
    // Every position is converted before any line is built.
    const QList<Point> points = GridPoints(grid);
    QString out =
        CsvLine({QStringLiteral("Name of Buoy"), QStringLiteral("Lattitude"), QStringLiteral("Longtitude"),
                 QStringLiteral("Latitude (decimal degrees)"), QStringLiteral("Longitude (decimal degrees)")});
    for (int row = 1; row < grid.RowCount(); ++row) {
        const Point& p = points[row - 1];
        // The shown texts have a decimal comma and so come out quoted; the decimal degrees have a
        // point and stay bare.
        out += CsvLine({p.name, grid.Cell(1, row), grid.Cell(2, row), p.lat, p.lon});
    }
    return out.toUtf8();
}

QByteArray PositionsGpx(const SheetInfo& info, const calc::GridModel& grid)
{
    return Gpx(
        info, 1,
        [&](int) {
            // The wind is a filler: with `tagged` false neither the point names nor the route name
            // read it.
            return WindGrid{0, grid};
        },
        false);
}

QByteArray PositionsGpx(const SheetInfo& info, const CribSheet& crib)
{
    return Gpx(
        info, crib.RowCount(), [&](int i) { return crib.Grid(i); }, true);
}

void WriteCribSheetGpx(const SheetInfo& info, const CribSheet& crib, QIODevice& out)
{
    WriteGpx(
        out, info, crib.RowCount(), [&](int i) { return crib.Grid(i); }, true);
}

void CheckCribSheetGpx(const CribSheet& crib)
{
    // The points are dropped; only the throw matters. This costs one more calculation of each
    // wind, with one grid held at a time.
    for (int i = 0; i < crib.RowCount(); ++i)
        GridPoints(crib.Grid(i).grid);
}

}  // namespace exports
