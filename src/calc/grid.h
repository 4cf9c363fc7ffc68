// A plain model of the result grid: 3 columns, row 0 the title row.
// The main window copies it into its table widget; the command-line tool
// prints it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace calc {

class GridModel {
public:
    static constexpr int kColumns = 3;

    GridModel() { SetRowCount(2); }

    int RowCount() const { return static_cast<int>(rows_.size()); }
    // New rows are empty; removed rows are gone. The title row always stays:
    // a count below 1 counts as 1.
    void SetRowCount(int count);
    // Both throw plat::ListError for a cell outside the grid.
    const QString& Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);

private:
    QList<QStringList> rows_;
};

}  // namespace calc
