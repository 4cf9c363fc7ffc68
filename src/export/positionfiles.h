// The positions of a result as files: GPX 1.1 for plotters and phones, CSV
// for spreadsheets, and the grid as tab-separated text (the clipboard and the
// command-line tool's table).
//
// Positions in GPX and CSV come from the grid's texts read back (degrees.h),
// so a plotter shows what the grid shows. The writers of one result return
// the whole file as bytes, written by the caller in one atomic save; those of
// a crib sheet also write into a device as they go.
#pragma once

#include "export/sheetinfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

namespace exports {

class CribSheet;

// The grid, title row included, a line per row with its cells joined by tabs
// and each line ending in "\n" (what spreadsheets paste as cells).
QString GridTsv(const calc::GridModel& grid);

// One CSV field (RFC 4180): quoted when it holds a comma, a quote or a line
// break, quotes doubled.
QString CsvField(const QString& field);
// The fields as one CSV line, ended by CR LF.
QString CsvLine(const QStringList& fields);

// The grid as CSV, title row included: three columns, CR LF line ends.
QString GridCsv(const calc::GridModel& grid);

// The export CSV, UTF-8 with CR LF line ends: a header row, then per buoy its
// name, latitude and longitude as shown, and both in decimal degrees.
// Throws ExportError for a position that cannot be written (degrees.h);
// nothing is returned then.
QByteArray PositionsCsv(const calc::GridModel& grid);

// GPX 1.1: a waypoint per buoy named by the buoy, a route through the buoys
// in the course file's order, and in the metadata the course type, wind,
// length with unit, reference buoy and position, and the time.
// Throws ExportError as PositionsCsv does.
QByteArray PositionsGpx(const SheetInfo& info, const calc::GridModel& grid);

// GPX of a crib sheet: a waypoint per buoy and wind named "NAME W045", a
// route per wind named "W045" and the metadata of `info` (its wind the range).
QByteArray PositionsGpx(const SheetInfo& info, const CribSheet& crib);
// The same written into `out` as it is made, each row calculated twice (the
// waypoints, then the routes) so that one row is held at a time. Throws
// ExportError as PositionsCsv does, with what came before written.
void WriteCribSheetGpx(const SheetInfo& info, const CribSheet& crib, QIODevice& out);
// Every position of the crib sheet read as its GPX reads it, so that one
// that cannot be written is found before the first byte goes out (a writer
// into a stream that cannot be taken back). Throws ExportError as
// PositionsCsv does.
void CheckCribSheetGpx(const CribSheet& crib);

}  // namespace exports
