// Shown results for the share tests: a small course with a buoy whose name
// holds markup, and the same course moved, as Calculate would show them.
#pragma once

#include "calc/shownresult.h"
#include "geo/position.h"

#include <QDateTime>
#include <QSharedPointer>
#include <QString>

#include <cmath>

namespace sharetest {

// Holds angle brackets, both kinds of quotes and an ampersand, so a writer that leaves out
// escaping lets a tag through that the tests can search for.
inline const QString kMarkupName = QStringLiteral("<img src=x onerror=\"document.title='owned'\"> & 'B'");

struct Buoy {
    QString name, lat, lon;
};

// The first buoy serves as the reference and fills the name and position of the inputs, so the
// list must not be empty.
inline calc::ShownResult MakeShown(const QList<Buoy>& buoys, const QString& wind = QStringLiteral("45"))
{
    calc::ShownResult shown;
    shown.origin = calc::ShownResult::Origin::Calculate;
    shown.inputs = {wind,
                    QStringLiteral("Trapezoid"),
                    buoys.first().name,
                    QStringLiteral("1000"),
                    buoys.first().lat,
                    buoys.first().lon};
    shown.courseHeader = {QStringLiteral("Trapezoid, inner/outer loop")};
    shown.grid.SetRowCount(static_cast<int>(buoys.size()) + 1);
    shown.grid.SetCell(0, 0, QStringLiteral("Name of Buoy"));
    shown.grid.SetCell(1, 0, QStringLiteral("Latitude"));
    shown.grid.SetCell(2, 0, QStringLiteral("Longitude"));
    // Grid cells are addressed column first, and row 0 holds the titles. Buoy k is therefore in
    // row k + 1 of the grid but at index k of the two coordinate lists.
    for (int k = 0; k < buoys.size(); ++k) {
        shown.grid.SetCell(0, k + 1, buoys[k].name);
        shown.grid.SetCell(1, k + 1, buoys[k].lat);
        shown.grid.SetCell(2, k + 1, buoys[k].lon);
        // Text that cannot be read becomes NAN instead of being left out, which keeps the lists in
        // step with the buoys.
        shown.latitudes.append(geo::ReadShownDegrees(buoys[k].lat, false, 0).value_or(NAN));
        shown.longitudes.append(geo::ReadShownDegrees(buoys[k].lon, true, 0).value_or(NAN));
    }
    // A fixed time in UTC, so the tests can compare the written form exactly.
    shown.calculatedAt = QDateTime(QDate(2024, 6, 1), QTime(14, 3, 12), Qt::UTC);
    return shown;
}

inline calc::ShownResult Course()
{
    return MakeShown({{QStringLiteral("1 Windward"), QStringLiteral("55.40,123 N"), QStringLiteral("09.05,120 E")},
                      {QStringLiteral("2 Reach"), QStringLiteral("55.40,218 N"), QStringLiteral("09.04,504 E")},
                      {kMarkupName, QStringLiteral("55.40,039 N"), QStringLiteral("09.04,105 E")}});
}

// The same course after a wind shift, replacing `before` on screen.
inline calc::ShownResult Shifted(const calc::ShownResult& before)
{
    // The wind goes from 45 to 55 and the first buoy stays where it was, so one result gives both
    // "no move" and real moves.
    calc::ShownResult shown =
        MakeShown({{QStringLiteral("1 Windward"), QStringLiteral("55.40,123 N"), QStringLiteral("09.05,120 E")},
                   {QStringLiteral("2 Reach"), QStringLiteral("55.40,300 N"), QStringLiteral("09.04,600 E")},
                   {kMarkupName, QStringLiteral("55.40,000 N"), QStringLiteral("09.04,000 E")}},
                  QStringLiteral("55"));
    shown.calculatedAt = before.calculatedAt.addSecs(60);
    // Holds a copy of the earlier result, so the caller's own may go away.
    shown.replaced = QSharedPointer<const calc::ShownResult>::create(before);
    return shown;
}

}  // namespace sharetest
