// The one-level undo record: the six input texts and the grid of the last
// finished calculation, as a text list.
//   line 0..5  wind, course, reference, length, latitude, longitude texts
//   line 6     the grid's row count (title row included)
//   then       3 lines per data row: name, latitude text, longitude text
#pragma once

#include "calc/grid.h"

#include <QString>
#include <QStringList>

namespace calc {

struct InputTexts {
    QString wind, course, reference, length, latitude, longitude;
};

QStringList MakeUndoSnapshot(const InputTexts& inputs, const GridModel& grid);

// The inputs of a snapshot; throws plat::ListError for a short list.
InputTexts SnapshotInputs(const QStringList& snapshot);

// The grid of a snapshot (row 0 left empty); throws plat::ConvertError or
// plat::ListError for a damaged list.
GridModel SnapshotGrid(const QStringList& snapshot);

}  // namespace calc
