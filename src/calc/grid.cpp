/*
 * Holds the grid as rows of exactly kColumns texts. Only SetRowCount changes the number of rows,
 * so Cell and SetCell can check a column against the constant and need only the current row count
 * besides.
 */
#include "calc/grid.h"

#include "platform/errors.h"

#include <algorithm>

namespace calc {

void GridModel::SetRowCount(int count)
{
    // Like the window's grid, the model always keeps its title row.
    count = std::max(count, 1);
    rows_.resize(count, QStringList(kColumns, QString()));
}

const QString& GridModel::Cell(int column, int row) const
{
    if (column < 0 || column >= kColumns || row < 0 || row >= RowCount())
        throw plat::ListError(plat::ListIndexText());
    return rows_[row][column];
}

void GridModel::SetCell(int column, int row, const QString& text)
{
    if (column < 0 || column >= kColumns || row < 0 || row >= RowCount())
        throw plat::ListError(plat::ListIndexText());
    rows_[row][column] = text;
}

}  // namespace calc
