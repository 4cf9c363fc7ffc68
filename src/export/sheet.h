// The printed sheet of one result and the crib sheet of many winds, painted
// on any paged device (QPrinter, QPdfWriter), and both as PDF bytes.
//
// One result: a page with the title, the date and time, the course type and
// title, wind, reference buoy, length with unit, reference position and
// format; the course diagram drawn by the diagram code itself (vectors and
// text, scaled from its window pixels onto the page); the grid as a table.
// A grid too long for the page goes on over further pages.
//
// Crib sheet: landscape, a row per wind with a latitude and a longitude
// column per buoy; the header repeated on every page, pages numbered. Buoys
// that do not fit across one page go on further pages, the wind column
// repeated. Its rows are calculated twice, once for the column widths and
// once page by page as the pages are painted.
//
// Texts are real text, every position exactly as the grid shows it.
#pragma once

#include "course/course.h"
#include "export/cribsheet.h"
#include "export/sheetinfo.h"

#include <QByteArray>
#include <QList>
#include <QPageSize>

class QIODevice;
class QPainter;
class QPagedPaintDevice;

namespace exports {

// A4, or Letter where the user's locale uses it.
QPageSize LocalePageSize();
// The page size for a paper size in millimetres as the locale gives it:
// Letter for 216 x 279 (and Legal's 216 x 356), A4 for everything else.
QPageSize PageSizeForPaper(int widthMm, int heightMm);

// What the one-result sheet shows.
struct ResultSheet {
    SheetInfo info;
    calc::GridModel grid;
    const course::CourseData* course = nullptr;  // the diagram; none when null
};

// Paints on `device` through `painter` (already begun on it).
void PaintResultSheet(QPainter& painter, QPagedPaintDevice& device, const ResultSheet& sheet);
void PaintCribSheet(QPainter& painter, QPagedPaintDevice& device, const SheetInfo& info, const CribSheet& crib);

// The same as PDF files.
QByteArray ResultSheetPdf(const ResultSheet& sheet, const QPageSize& pageSize);
// Several results in one PDF, each sheet beginning on a page of its own.
QByteArray ResultSheetsPdf(const QList<ResultSheet>& sheets, const QPageSize& pageSize, const QString& title);
QByteArray CribSheetPdf(const SheetInfo& info, const CribSheet& crib, const QPageSize& pageSize);
// The crib sheet's PDF written into `out` page by page.
void WriteCribSheetPdf(const SheetInfo& info, const CribSheet& crib, const QPageSize& pageSize, QIODevice& out);

}  // namespace exports
