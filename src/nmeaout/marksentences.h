// The buoys of a result as NMEA 0183 sentences for chart plotters: a WPL
// sentence per buoy and the course as RTE sentences through the buoys in the
// course file's order.
//
// Positions are the grid's texts read back exactly (geo::ReadShownPosition):
// "DD.MM,MMM X" is written as ddmm.mmm / dddmm.mmm, "DD.MM.SS,S X" as
// ddmm.mmmm / dddmm.mmmm (a tenth of a second is 0.00167 minutes), so that a
// plotter shows the digits the grid shows. Longitudes are reduced into
// -180..180 as in the GPX file.
//
// Waypoint names are made to fit what plotters take (PlotterName): at most 8
// characters of A-Z, 0-9, '-' and inner spaces, unique within the result.
#pragma once

#include "calc/grid.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace nmeaout {

// The longest waypoint name sent.
constexpr int kNameLength = 8;
// The longest sentence, "$" to the line end included (NMEA 0183).
constexpr int kSentenceLength = 82;

// One buoy's name as the grid shows it and as it was sent.
struct NameEntry {
    QString buoy;
    QString sent;
    // Empty when sent as shown; else what was changed, e.g.
    // "lower case made upper case; cut to 8 characters".
    QString changes;
};

struct MarkSentences {
    // Each sentence whole: "$GPWPL,...*hh\r\n".
    QList<QByteArray> sentences;
    // A row per buoy, in the grid's order.
    QList<NameEntry> names;
    QString routeName;

    // The sentences one after the other, as they go over a link.
    QByteArray Bytes() const;
};

// The checksum of a sentence's body (between "$" and "*"): the exclusive or
// of its bytes, as two upper case hexadecimal digits.
QByteArray Checksum(const QByteArray& body);

// "$" + body + "*" + checksum + CR LF.
QByteArray Sentence(const QByteArray& body);

// A name as plotters take it: letters without their accents (É is E, ß is
// SS, Æ is AE, Ø is O), upper case; every other character that is not A-Z or
// 0-9 (a comma, an asterisk, "$", "!", a letter outside Latin) becomes '-'
// except spaces, which are kept inside the name; runs of them are one; cut to
// `length`. An empty result is empty. `changes` gets what was done.
QString PlotterName(const QString& name, int length, QString* changes = nullptr);

// The sentences of the grid (row 0 the titles, row k buoy k). Names: each
// buoy's PlotterName; a name already taken by an earlier buoy (or empty) ends
// in the lowest number from 2 (1 for an empty one, "WP1") that makes it
// unique, cut so that it fits. `routeName` names the route (the course type),
// made to fit in the same way, "ROUTE" when empty.
// Throws exports::ExportError for a position that cannot be written (a
// latitude beyond a pole, a text that is not a position text).
MarkSentences MakeMarkSentences(const calc::GridModel& grid, const QString& routeName);

}  // namespace nmeaout
