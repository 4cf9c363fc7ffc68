#include "export/sheetinfo.h"

namespace exports {

QString UnitText(int unit) { return unit == 0 ? QStringLiteral("M") : QStringLiteral("NM"); }

QString FormatName(int format) { return format == 0 ? QStringLiteral("DD.MM,MMM") : QStringLiteral("DD.MM.SS,S"); }

QString LengthWithUnit(const SheetInfo& info) { return info.length + QLatin1Char(' ') + UnitText(info.unit); }

QString WindTag(int wind) { return QStringLiteral("W%1").arg(wind, 3, 10, QLatin1Char('0')); }

}  // namespace exports
