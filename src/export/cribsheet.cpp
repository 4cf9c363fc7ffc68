#include "export/cribsheet.h"

#include "export/positionfiles.h"
#include "platform/convert.h"

namespace exports {

QString WindRange::Text() const { return QStringLiteral("%1 to %2 by %3").arg(from).arg(to).arg(step); }

WindRange ParseWindRange(const QString& fromText, const QString& toText, const QString& stepText)
{
    WindRange range;
    auto whole = [](const QString& text, int low, int high, int& value) {
        return plat::TryStrToInt(text, value) && value >= low && value <= high;
    };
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
    const bool wraps = range.to < range.from;
    const int end = wraps ? range.to + 360 : range.to;
    const int rows = (end - range.from) / range.step + 1;
    if (rows > kMaxCribRows) {
        range.error = QStringLiteral("A crib sheet has at most %1 rows; %2 gives %3").arg(kMaxCribRows).arg(range.Text()).arg(rows);
        return range;
    }
    range.winds.reserve(rows);
    for (int w = range.from; w <= end; w += range.step)
        range.winds.append(wraps && w >= 360 ? w - 360 : w);
    return range;
}

WindRange ParseWindRange(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3) {
        WindRange range;
        range.error = QStringLiteral("A wind range is FROM:TO:STEP, not \"%1\"").arg(text);
        return range;
    }
    return ParseWindRange(parts[0], parts[1], parts[2]);
}

CribSheet MakeCribSheet(const calc::CalcInput& base, const QList<int>& winds)
{
    CribSheet crib;
    calc::CalcInput input = base;
    crib.rows.reserve(winds.size());
    for (const int wind : winds) {
        input.wind = wind;
        crib.rows.append({wind, calc::CalculateGrid(input)});
    }
    if (!crib.rows.isEmpty()) {
        const calc::GridModel& grid = crib.rows.front().grid;
        for (int row = 1; row < grid.RowCount(); ++row)
            crib.buoyNames.append(grid.Cell(0, row));
    }
    return crib;
}

QByteArray CribSheetCsv(const CribSheet& crib)
{
    QString out = QStringLiteral("Wind");
    for (const QString& name : crib.buoyNames)
        out += QLatin1Char(',') + CsvField(name + QStringLiteral(" Lattitude")) + QLatin1Char(',') +
               CsvField(name + QStringLiteral(" Longtitude"));
    out += QLatin1String("\r\n");
    for (const WindGrid& row : crib.rows) {
        out += QString::number(row.wind);
        for (int r = 1; r < row.grid.RowCount(); ++r)
            out += QLatin1Char(',') + CsvField(row.grid.Cell(1, r)) + QLatin1Char(',') + CsvField(row.grid.Cell(2, r));
        out += QLatin1String("\r\n");
    }
    return out.toUtf8();
}

}  // namespace exports
