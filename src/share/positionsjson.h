// The shown result as JSON: what the share server sends to the mark boats
// (/positions.json and the live events) and what kelvane-calc writes with
// --output json. The layout is described in the README.
//
// Every figure is measured between the positions as the grid shows them
// (geodesy/bearings.h), so a crew reading the page sees the grid's digits.
#pragma once

#include "calc/shownresult.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace share {

// "move 0.12 NM at 095°": a move in nautical miles with two decimals and its
// true bearing in whole degrees, three digits.
QString MoveText(double metres, double trueBearingDeg);

// The result as a JSON object; {"shown": false} when nothing is shown.
// `variationEastDeg`: the magnetic variation in use, if any (for the magnetic
// bearings of the page). Moves are given when `shown.replaced` is a result of
// the same course.
QJsonObject PositionsObject(const calc::ShownResult& shown, std::optional<double> variationEastDeg = std::nullopt);

// The same as UTF-8 text: indented for files, compact (one line) for events.
QByteArray PositionsJson(const calc::ShownResult& shown, std::optional<double> variationEastDeg = std::nullopt,
                         bool compact = false);

}  // namespace share
