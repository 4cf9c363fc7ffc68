#include "calc/undo.h"

#include "platform/convert.h"
#include "platform/textfile.h"

namespace calc {

namespace {
constexpr int kRowCountLine = 6;
constexpr int kFirstCellLine = 7;
}  // namespace

QStringList MakeUndoSnapshot(const InputTexts& inputs, const GridModel& grid)
{
    QStringList lines;
    lines.reserve(kFirstCellLine + GridModel::kColumns * grid.RowCount());
    lines << inputs.wind << inputs.course << inputs.reference << inputs.length << inputs.latitude << inputs.longitude;
    lines << QString::number(grid.RowCount());
    // The title row is not recorded; texts go in exactly as shown, empty ones
    // as empty lines.
    for (int r = 1; r < grid.RowCount(); ++r)
        for (int c = 0; c < GridModel::kColumns; ++c)
            lines << grid.Cell(c, r);
    return lines;
}

InputTexts SnapshotInputs(const QStringList& snapshot)
{
    InputTexts inputs;
    inputs.wind = plat::LineAt(snapshot, 0);
    inputs.course = plat::LineAt(snapshot, 1);
    inputs.reference = plat::LineAt(snapshot, 2);
    inputs.length = plat::LineAt(snapshot, 3);
    inputs.latitude = plat::LineAt(snapshot, 4);
    inputs.longitude = plat::LineAt(snapshot, 5);
    return inputs;
}

GridModel SnapshotGrid(const QStringList& snapshot)
{
    const int rows = plat::StrToInt(plat::LineAt(snapshot, kRowCountLine));
    // A damaged count must not make a huge grid: the last cell line has to be there.
    if (rows > 1)
        plat::LineAt(snapshot, kFirstCellLine + qsizetype{GridModel::kColumns} * (rows - 1) - 1);
    GridModel grid;
    grid.SetRowCount(rows);
    for (int r = 1; r < grid.RowCount(); ++r)
        for (int c = 0; c < GridModel::kColumns; ++c)
            grid.SetCell(c, r, plat::LineAt(snapshot, kFirstCellLine + GridModel::kColumns * (r - 1) + c));
    return grid;
}

}  // namespace calc
