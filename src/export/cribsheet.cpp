/*
 * Turns a typed wind range into a list of winds and tabulates the buoy positions for each of them
 * as CSV. Parsing yields either the winds or an error text, and the winds then go with the
 * calculation input into a CribSheet. The sheet stores no positions: it calculates a grid whenever
 * a row is asked for, and the CSV writer takes the rows one by one. CribRow is a compact copy of
 * one such grid's positions.
 */
#include "export/cribsheet.h"

#include "export/degrees.h"
#include "export/positionfiles.h"
#include "platform/convert.h"

#include <QBuffer>

namespace exports {

QString WindRange::Text() const
{
    return QStringLiteral("%1 to %2 by %3").arg(from).arg(to).arg(step);
}

WindRange ParseWindRange(const QString& fromText, const QString& toText, const QString& stepText)
{
    WindRange range;
    auto whole = [](const QString& text, int low, int high, int& value) {
        return plat::TryStrToInt(text, value) && value >= low && value <= high;
    };
    // The first field that fails decides the error, and winds stays empty on every error return.
    if (!whole(fromText, 0, 360, range.from)) {
        range.error = QStringLiteral("Wind from must be a whole number from 0 to 360, not \"%1\"").arg(fromText);
        return range;
    }
    if (!whole(toText, 0, 360, range.to)) {
        range.error = QStringLiteral("Wind to must be a whole number from 0 to 360, not \"%1\"").arg(toText);
        return range;
    }
    if (!whole(stepText, 1, 90, range.step)) {
        range.error = QStringLiteral("Step must be a whole number from 1 to 90, not \"%1\"").arg(stepText);
        return range;
    }
    // A range whose end lies below its start runs through north: 350 to 10 by 5 gets end 370 and 5
    // rows, giving 350, 355, 0, 5, 10. Without the wrap 360 is kept, so 0 to 360 by 90 lists both
    // 0 and 360.
    const bool wraps = range.to < range.from;
    const int end = wraps ? range.to + 360 : range.to;
    // The division rounds down, so the end is left out when the step misses it: 0 to 100 by 30 has
    // 4 rows, the last at 90.
    const int rows = (end - range.from) / range.step + 1;
    if (rows > kMaxCribRows) {
        range.error = QStringLiteral("A crib sheet has at most %1 rows; %2 gives %3")
                          .arg(kMaxCribRows)
                          .arg(range.Text())
                          .arg(rows);
        return range;
    }
    range.winds.reserve(rows);
    for (int w = range.from; w <= end; w += range.step)
        range.winds.append(wraps && w >= 360 ? w - 360 : w);
    return range;
}

WindRange ParseWindRange(const QString& text)
{
    // Empty parts are kept, so "0:90:" still has three and its empty step goes on to the field
    // checks.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3) {
        WindRange range;
        range.error = QStringLiteral("A wind range is FROM:TO:STEP, not \"%1\"").arg(text);
        return range;
    }
    return ParseWindRange(parts[0], parts[1], parts[2]);
}

QString CribSizeError(qint64 buoys, qint64 winds)
{
    const qint64 positions = buoys * winds;
    if (positions <= kMaxCribPositions)
        return {};
    return QStringLiteral("A crib sheet has at most %1 positions (buoys times winds); %2 buoys and %3 winds give %4")
        .arg(kMaxCribPositions)
        .arg(buoys)
        .arg(winds)
        .arg(positions);
}

// Joins columns 1 and 2 of each row below the heading into one UTF-8 buffer, noting where each
// cell ends. Cells "ab" and "c" give ends 2 and 3, so Text(1) reads the one byte from 2.
CribRow::CribRow(const WindGrid& grid) : wind_(grid.wind)
{
    const int rows = grid.grid.RowCount();
    ends_.reserve(2 * (rows - 1));
    for (int r = 1; r < rows; ++r)
        for (int column = 1; column <= 2; ++column) {
            utf8_ += grid.grid.Cell(column, r).toUtf8();
            ends_.append(static_cast<qint32>(utf8_.size()));
        }
    utf8_.squeeze();
}

// Cells count across, then down: row r, column c of the grid is index 2 * (r - 1) + c - 1. The
// index must be in range.
QString CribRow::Text(int index) const
{
    const qint32 begin = index == 0 ? 0 : ends_[index - 1];
    return QString::fromUtf8(utf8_.constData() + begin, ends_[index] - begin);
}

CribSheet::CribSheet(const calc::CalcInput& base, const QList<int>& winds) : input_(base), winds_(winds)
{
    if (winds_.isEmpty())
        return;
    const int buoys = input_.course ? input_.course->BuoyCount() : 0;
    // Checked before the first grid is calculated.
    if (const QString error = CribSizeError(buoys, winds_.size()); !error.isEmpty())
        throw ExportError(error);
    // Names come from the first wind's grid alone, so the CSV heading fits only if the other grids
    // list the same buoys in the same order.
    const calc::GridModel grid = Grid(0).grid;
    for (int row = 1; row < grid.RowCount(); ++row)
        buoyNames_.append(grid.Cell(0, row));
}

// Calculates afresh at each call, on a copy so that the shared input keeps its own wind.
WindGrid CribSheet::Grid(int row) const
{
    calc::CalcInput input = input_;
    input.wind = winds_[row];
    return {winds_[row], calc::CalculateGrid(input)};
}

void WriteCribSheetCsv(const CribSheet& crib, QIODevice& out)
{
    QString head = QStringLiteral("Wind");
    for (const QString& name : crib.BuoyNames())
        head += QLatin1Char(',') + CsvField(name + QStringLiteral(" Lattitude")) + QLatin1Char(',') +
                CsvField(name + QStringLiteral(" Longtitude"));
    head += QLatin1String("\r\n");
    QByteArray block = head.toUtf8();
    // A short write ends the output without a return value; the caller has to ask the device
    // whether it failed.
    if (out.write(block) != block.size())
        return;
    for (int i = 0; i < crib.RowCount(); ++i) {
        const WindGrid row = crib.Grid(i);
        QString line = QString::number(row.wind);
        for (int r = 1; r < row.grid.RowCount(); ++r)
            line += QLatin1Char(',') + CsvField(row.grid.Cell(1, r)) + QLatin1Char(',') + CsvField(row.grid.Cell(2, r));
        line += QLatin1String("\r\n");
        block = line.toUtf8();
        if (out.write(block) != block.size())
            return;
    }
}

QByteArray CribSheetCsv(const CribSheet& crib)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteCribSheetCsv(crib, buffer);
    return buffer.data();
}

}  // namespace exports
