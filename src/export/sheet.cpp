#include "export/sheet.h"

#include "diagram/diagram.h"
#include "diagram/paintercanvas.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

#ifdef __GLIBC__
#include <langinfo.h>
#endif

namespace exports {

// Layout is done in points (1/72 inch): the painter is scaled from the
// device's pixels to points once per sheet, and fonts are sized in pixels of
// that scaled system, so a font of 10 "pixels" is 10 points on paper.

namespace {

constexpr qreal kMarginMm = 15;
constexpr qreal kPadding = 4;        // space left and right of a cell's text
constexpr qreal kFooterHeight = 14;  // kept free at the page's foot for its number
// The diagram's frame in window pixels, and window pixels per point.
constexpr int kFrameWidth = 289;
constexpr int kFrameHeight = 185;
constexpr qreal kPointsPerPixel = 72.0 / 96.0;
const QColor kHeaderFill(225, 225, 225);
const QColor kStripeFill(242, 242, 242);
const QColor kRule(160, 160, 160);

QFont TextFont(int points, bool bold = false)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(points);
    font.setBold(bold);
    return font;
}

// The window's bold face, in which the diagram draws its texts.
QFont DiagramFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(15);
    font.setBold(true);
    return font;
}

// The paintable area in points; the painter is scaled to match.
QSizeF BeginPoints(QPainter& painter, const QPagedPaintDevice& device)
{
    const qreal scale = device.logicalDpiX() / 72.0;
    painter.resetTransform();
    painter.scale(scale, scale);
    return {device.width() / scale, device.height() / scale};
}

// Text with its baseline's left end at (x, y).
void Text(QPainter& painter, qreal x, qreal y, const QString& text)
{
    painter.drawText(QPointF(x, y), text);
}

void Footer(QPainter& painter, const QSizeF& page, int number, int count)
{
    if (count < 2)
        return;
    painter.setFont(TextFont(8));
    const QString text = QStringLiteral("Page %1 of %2").arg(number).arg(count);
    const qreal w = QFontMetricsF(painter.font()).horizontalAdvance(text);
    Text(painter, page.width() - w, page.height() - 2, text);
}

qreal Widest(const QFont& font, const QStringList& texts)
{
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}

// A row of cells from x, each in its column's width. Unless the columns were
// sized to their texts (`fitted`), a text too wide is elided to fit.
void Row(QPainter& painter, qreal x, qreal baseline, const QList<qreal>& widths, const QStringList& cells,
         bool fitted = false)
{
    const QFontMetricsF metrics(painter.font());
    for (qsizetype c = 0; c < cells.size() && c < widths.size(); ++c) {
        const qreal room = widths[c] - 2 * kPadding;
        const QString& cell = cells[c];
        Text(painter, x + kPadding, baseline,
             fitted || metrics.horizontalAdvance(cell) <= room ? cell : metrics.elidedText(cell, Qt::ElideRight, room));
        x += widths[c];
    }
}

// Paints a PDF into `out`; the PDF writer writes each page as it is done.
void WritePdf(QIODevice& out, const QPageSize& pageSize, QPageLayout::Orientation orientation, const QString& title,
              const std::function<void(QPainter&, QPagedPaintDevice&)>& paint)
{
    QPdfWriter writer(&out);
    writer.setPageLayout(QPageLayout(pageSize, orientation, QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
    writer.setCreator(QStringLiteral("GPS Kelvane"));
    writer.setTitle(title);
    QPainter painter(&writer);
    paint(painter, writer);
}

QByteArray Pdf(const QPageSize& pageSize, QPageLayout::Orientation orientation, const QString& title,
               const std::function<void(QPainter&, QPagedPaintDevice&)>& paint)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WritePdf(buffer, pageSize, orientation, title, paint);
    return buffer.data();
}

}  // namespace

QPageSize PageSizeForPaper(int widthMm, int heightMm)
{
    if (widthMm == 216 && (heightMm == 279 || heightMm == 356))
        return QPageSize(QPageSize::Letter);
    return QPageSize(QPageSize::A4);
}

QPageSize LocalePageSize()
{
#ifdef __GLIBC__
    // The paper of the user's LC_PAPER, in millimetres (glibc returns the
    // numbers in the pointer's place).
    union {
        char* string;
        unsigned int word;
    } width{}, height{};
    width.string = nl_langinfo(_NL_PAPER_WIDTH);
    height.string = nl_langinfo(_NL_PAPER_HEIGHT);
    if (width.word > 0 && height.word > 0)
        return PageSizeForPaper(static_cast<int>(width.word), static_cast<int>(height.word));
#endif
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize(QPageSize::Letter)
                                                                      : QPageSize(QPageSize::A4);
}

// ---------------------------------------------------------------------------
// One result

namespace {

// The title and the facts of the result from the top of the page; gives the
// y below them.
qreal PaintResultHeader(QPainter& painter, const SheetInfo& info)
{
    qreal y = 0;
    painter.setFont(TextFont(16, true));
    Text(painter, 0, y + 16, QStringLiteral("GPS Kelvane: buoy positions"));
    y += 28;

    const QList<QPair<QString, QString>> facts = {
        {QStringLiteral("Date and time:"), QLocale::c().toString(info.time, QStringLiteral("yyyy-MM-dd HH:mm"))},
        {QStringLiteral("Course type:"), info.courseType},
        {QStringLiteral("Course title:"), info.courseTitle},
        {QStringLiteral("Wind direction:"), info.wind},
        {QStringLiteral("Reference buoy:"), info.reference},
        {QStringLiteral("Course length:"), LengthWithUnit(info)},
        {QStringLiteral("Reference position:"), info.refLatitude + QStringLiteral("   ") + info.refLongitude},
        {QStringLiteral("Position format:"), FormatName(info.format)},
    };
    const QFont label = TextFont(10, true);
    const QFont value = TextFont(10);
    QStringList labels;
    for (const auto& fact : facts)
        labels << fact.first;
    const qreal valueX = Widest(label, labels) + 10;
    for (const auto& [name, text] : facts) {
        painter.setFont(label);
        Text(painter, 0, y + 10, name);
        painter.setFont(value);
        Text(painter, valueX, y + 10, text);
        y += 14;
    }
    return y + 10;
}

// The course diagram at `y`, at up to twice its window size, scaled from
// window pixels; the canvas sizes its texts at the window's 96 dpi. Gives the
// y below it.
qreal PaintResultDiagram(QPainter& painter, const ResultSheet& sheet, qreal pageWidth, qreal y)
{
    const SheetInfo& info = sheet.info;
    const qreal zoom = std::min(2.0, pageWidth / (kFrameWidth * kPointsPerPixel));
    const qreal scale = kPointsPerPixel * zoom;
    painter.save();
    painter.translate(0, y);
    painter.scale(scale, scale);
    painter.setPen(QPen(kRule, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0, 0, kFrameWidth, kFrameHeight));
    painter.setClipRect(QRectF(0, 0, kFrameWidth, kFrameHeight));
    {
        diagram::PainterCanvas canvas(painter, DiagramFont(), 96);
        const QString courseText = info.courseType.isEmpty() ? info.courseTitle : info.courseType;
        const diagram::DiagramInput input{sheet.course,
                                          {0, 0, kFrameWidth, kFrameHeight},
                                          courseText.isEmpty() ? QStringLiteral("-") : courseText,
                                          info.reference,
                                          info.wind};
        diagram::DrawCourseDiagram(canvas, input, false);
    }
    painter.restore();
    return y + kFrameHeight * scale + 14;
}

// The grid as a table: its type size, row height, columns and texts.
struct GridTable {
    int points = 10;
    qreal rowHeight = 0;
    QFont body;
    QFont head;
    QStringList names, lats, lons;  // row 0 is the headings
    QList<qreal> widths;
    qreal width = 0;
};

// The largest type from 10 down to 7 points in which the whole grid fits the
// page below `y`, and the columns sized to their texts; the name column gives
// way where the page is too narrow.
GridTable LayOutGrid(const calc::GridModel& grid, const QSizeF& page, qreal y)
{
    GridTable table;
    const int rows = grid.RowCount() - 1;
    for (; table.points > 7; --table.points)
        if ((rows + 1) * table.points * 1.45 <= page.height() - y - kFooterHeight)
            break;
    table.rowHeight = table.points * 1.45;
    table.body = TextFont(table.points);
    table.head = TextFont(table.points, true);

    for (int r = 0; r <= rows; ++r) {
        table.names << grid.Cell(0, r);
        table.lats << grid.Cell(1, r);
        table.lons << grid.Cell(2, r);
    }
    const QFont& body = table.body;
    const QFont& head = table.head;
    const qreal latWidth = std::max(Widest(body, table.lats), Widest(head, {table.lats.front()})) + 2 * kPadding + 6;
    const qreal lonWidth = std::max(Widest(body, table.lons), Widest(head, {table.lons.front()})) + 2 * kPadding + 6;
    const qreal nameWidth =
        std::min(page.width() - latWidth - lonWidth,
                 std::max(Widest(body, table.names), Widest(head, {table.names.front()})) + 2 * kPadding + 20);
    table.widths = {nameWidth, latWidth, lonWidth};
    table.width = nameWidth + latWidth + lonWidth;
    return table;
}

// One page's part of the table at `y`: the heading row, then `count` rows of
// the grid from row `next`, striped, and a rule under them. Gives the y below.
qreal PaintGridRows(QPainter& painter, const GridTable& table, const calc::GridModel& grid, int next, int count,
                    qreal y)
{
    painter.fillRect(QRectF(0, y, table.width, table.rowHeight), kHeaderFill);
    painter.setFont(table.head);
    Row(painter, 0, y + table.rowHeight - table.points * 0.4, table.widths,
        {grid.Cell(0, 0), grid.Cell(1, 0), grid.Cell(2, 0)});
    y += table.rowHeight;
    painter.setFont(table.body);
    for (int i = 0; i < count; ++i, ++next) {
        if (i % 2 == 1)
            painter.fillRect(QRectF(0, y, table.width, table.rowHeight), kStripeFill);
        Row(painter, 0, y + table.rowHeight - table.points * 0.4, table.widths,
            {table.names[next], table.lats[next], table.lons[next]});
        y += table.rowHeight;
    }
    painter.setPen(QPen(kRule, 0.5));
    painter.drawLine(QPointF(0, y), QPointF(table.width, y));
    painter.setPen(Qt::black);
    return y;
}

// The grid from `y` on the first page, going on over further pages, each
// with the heading row and numbered when there are several.
void PaintResultGrid(QPainter& painter, QPagedPaintDevice& device, const calc::GridModel& grid, const QSizeF& page,
                     qreal y)
{
    const GridTable table = LayOutGrid(grid, page, y);
    const int rows = grid.RowCount() - 1;
    const int firstRows = std::max(1, static_cast<int>((page.height() - y - kFooterHeight) / table.rowHeight) - 1);
    const int laterRows = std::max(1, static_cast<int>((page.height() - kFooterHeight) / table.rowHeight) - 1);
    const int pages = rows <= firstRows ? 1 : 1 + (rows - firstRows + laterRows - 1) / laterRows;

    int next = 1;
    for (int p = 1; p <= pages; ++p) {
        if (p > 1) {
            device.newPage();
            y = 0;
        }
        const int count = std::min(rows - next + 1, p == 1 ? firstRows : laterRows);
        PaintGridRows(painter, table, grid, next, count, y);
        next += count;
        Footer(painter, page, p, pages);
    }
}

}  // namespace

void PaintResultSheet(QPainter& painter, QPagedPaintDevice& device, const ResultSheet& sheet)
{
    const QSizeF page = BeginPoints(painter, device);
    painter.setPen(Qt::black);
    qreal y = PaintResultHeader(painter, sheet.info);
    if (sheet.course && sheet.course->IsLoaded())
        y = PaintResultDiagram(painter, sheet, page.width(), y);
    PaintResultGrid(painter, device, sheet.grid, page, y);
}

QByteArray ResultSheetPdf(const ResultSheet& sheet, const QPageSize& pageSize)
{
    return Pdf(pageSize, QPageLayout::Portrait, QStringLiteral("Buoy positions: ") + sheet.info.courseType,
               [&](QPainter& painter, QPagedPaintDevice& device) { PaintResultSheet(painter, device, sheet); });
}

QByteArray ResultSheetsPdf(const QList<ResultSheet>& sheets, const QPageSize& pageSize, const QString& title)
{
    return Pdf(pageSize, QPageLayout::Portrait, title, [&](QPainter& painter, QPagedPaintDevice& device) {
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            if (i > 0)
                device.newPage();
            PaintResultSheet(painter, device, sheets[i]);
        }
    });
}

// ---------------------------------------------------------------------------
// Crib sheet

namespace {

// The crib sheet's type and columns: the wind column, then a latitude and a
// longitude column per buoy, each as wide as the widest text of its kind.
struct CribLayout {
    static constexpr int points = 8;
    qreal rowHeight = points * 1.5;
    QFont body = TextFont(points);
    QFont head = TextFont(points, true);
    qreal windWidth = 0;
    qreal latWidth = 0;
    qreal lonWidth = 0;
    // Title, two lines of the inputs, the two heading rows.
    qreal headerHeight = 18 + 2 * 12 + 6 + 2 * rowHeight;
};

// The column widths over all rows. The rows are calculated here once for the
// widths and again page by page, so that no more than a page's rows are held
// at a time.
CribLayout LayOutCrib(const CribSheet& crib)
{
    CribLayout layout;
    const QFontMetricsF bodyMetrics(layout.body);
    qreal latWidth = 0, lonWidth = 0;
    for (int i = 0; i < crib.RowCount(); ++i) {
        const WindGrid row = crib.Grid(i);
        for (int r = 1; r < row.grid.RowCount(); ++r) {
            latWidth = std::max(latWidth, bodyMetrics.horizontalAdvance(row.grid.Cell(1, r)));
            lonWidth = std::max(lonWidth, bodyMetrics.horizontalAdvance(row.grid.Cell(2, r)));
        }
    }
    layout.latWidth = std::max(latWidth, Widest(layout.head, {QStringLiteral("Lattitude")})) + 2 * kPadding + 4;
    layout.lonWidth = std::max(lonWidth, Widest(layout.head, {QStringLiteral("Longtitude")})) + 2 * kPadding + 4;
    layout.windWidth = Widest(layout.head, {QStringLiteral("Wind")}) + 2 * kPadding + 6;
    return layout;
}

// The two lines of the inputs under the title.
QStringList CribInputLines(const SheetInfo& info)
{
    const QString course = info.courseTitle.isEmpty() || info.courseTitle == info.courseType
                               ? info.courseType
                               : QStringLiteral("%1 (%2)").arg(info.courseType, info.courseTitle);
    return {QStringLiteral("Course type: %1    Reference buoy: %2 at %3 %4    Course length: %5")
                .arg(course, info.reference, info.refLatitude, info.refLongitude, LengthWithUnit(info)),
            QStringLiteral("Winds: %1    Position format: %2    Made: %3")
                .arg(info.wind, FormatName(info.format),
                     QLocale::c().toString(info.time, QStringLiteral("yyyy-MM-dd HH:mm")))};
}

// One page: the winds `rows` for the buoys from `firstBuoy` up to `lastBuoy`
// (exclusive), page `number` of `count`.
struct CribPage {
    const QList<CribRow>& rows;
    int firstBuoy = 0;
    int lastBuoy = 0;
    int number = 0;
    int count = 0;
};

// The title and the inputs from the top of the page; gives the y below them.
qreal PaintCribTitle(QPainter& painter, const QStringList& inputLines)
{
    qreal y = 0;
    painter.setFont(TextFont(13, true));
    Text(painter, 0, y + 13, QStringLiteral("GPS Kelvane: crib sheet"));
    y += 18;
    painter.setFont(TextFont(9));
    Text(painter, 0, y + 9, inputLines[0]);
    y += 12;
    Text(painter, 0, y + 9, inputLines[1]);
    return y + 12 + 6;
}

// The buoy names over their two columns, then the column titles; gives the
// y below them.
qreal PaintCribHeadings(QPainter& painter, const CribLayout& layout, const QStringList& buoyNames, const CribPage& page,
                        const QList<qreal>& widths, qreal tableWidth, qreal y)
{
    painter.fillRect(QRectF(0, y, tableWidth, 2 * layout.rowHeight), kHeaderFill);
    painter.setFont(layout.head);
    const qreal baseline = layout.rowHeight - layout.points * 0.45;
    QList<qreal> spans{layout.windWidth};
    QStringList names{QString()};
    for (int b = page.firstBuoy; b < page.lastBuoy; ++b) {
        spans << layout.latWidth + layout.lonWidth;
        names << buoyNames[b];
    }
    Row(painter, 0, y + baseline, spans, names);
    y += layout.rowHeight;
    QStringList titles{QStringLiteral("Wind")};
    for (int b = page.firstBuoy; b < page.lastBuoy; ++b)
        titles << QStringLiteral("Lattitude") << QStringLiteral("Longtitude");
    Row(painter, 0, y + baseline, widths, titles);
    return y + layout.rowHeight;
}

// A striped row per wind; gives the y below them.
qreal PaintCribRows(QPainter& painter, const CribLayout& layout, const CribPage& page, const QList<qreal>& widths,
                    qreal tableWidth, qreal y)
{
    painter.setFont(layout.body);
    const qreal baseline = layout.rowHeight - layout.points * 0.45;
    QStringList cells;
    for (qsizetype i = 0; i < page.rows.size(); ++i) {
        const CribRow& row = page.rows[i];
        if (i % 2 == 1)
            painter.fillRect(QRectF(0, y, tableWidth, layout.rowHeight), kStripeFill);
        cells.clear();
        cells << QString::number(row.Wind());
        for (int b = page.firstBuoy; b < page.lastBuoy; ++b)
            cells << row.Text(2 * b) << row.Text(2 * b + 1);
        Row(painter, 0, y + baseline, widths, cells, true);  // columns as wide as their widest text
        y += layout.rowHeight;
    }
    return y;
}

// Rules between the buoys from the headings down to `bottom`, and one under
// the table.
void PaintCribRules(QPainter& painter, const CribLayout& layout, const CribPage& page, qreal tableWidth, qreal bottom)
{
    painter.setPen(QPen(kRule, 0.5));
    qreal x = layout.windWidth;
    for (int b = page.firstBuoy; b < page.lastBuoy; ++b) {
        painter.drawLine(QPointF(x, layout.headerHeight - 2 * layout.rowHeight), QPointF(x, bottom));
        x += layout.latWidth + layout.lonWidth;
    }
    painter.drawLine(QPointF(0, bottom), QPointF(tableWidth, bottom));
    painter.setPen(Qt::black);
}

void PaintCribPage(QPainter& painter, const QSizeF& pageSize, const CribLayout& layout, const CribSheet& crib,
                   const QStringList& inputLines, const CribPage& page)
{
    QList<qreal> widths{layout.windWidth};
    for (int b = page.firstBuoy; b < page.lastBuoy; ++b)
        widths << layout.latWidth << layout.lonWidth;
    qreal tableWidth = 0;
    for (const qreal w : widths)
        tableWidth += w;

    painter.setPen(Qt::black);
    qreal y = PaintCribTitle(painter, inputLines);
    y = PaintCribHeadings(painter, layout, crib.BuoyNames(), page, widths, tableWidth, y);
    y = PaintCribRows(painter, layout, page, widths, tableWidth, y);
    PaintCribRules(painter, layout, page, tableWidth, y);
    Footer(painter, pageSize, page.number, page.count);
}

}  // namespace

void PaintCribSheet(QPainter& painter, QPagedPaintDevice& device, const SheetInfo& info, const CribSheet& crib)
{
    const QSizeF page = BeginPoints(painter, device);
    const CribLayout layout = LayOutCrib(crib);

    // Buoys across in groups that fit the page's width, winds down in chunks
    // that fit its height: every chunk of winds on a page per group of buoys.
    const qsizetype buoys = crib.BuoyNames().size();
    const int perPage =
        std::max(1, static_cast<int>((page.width() - layout.windWidth) / (layout.latWidth + layout.lonWidth)));
    const int groups = std::max<int>(1, static_cast<int>((buoys + perPage - 1) / perPage));
    const int rowsPerPage =
        std::max(1, static_cast<int>((page.height() - layout.headerHeight - kFooterHeight) / layout.rowHeight));
    const qsizetype winds = crib.RowCount();
    const int chunks = std::max<int>(1, static_cast<int>((winds + rowsPerPage - 1) / rowsPerPage));
    const int pages = chunks * groups;
    const QStringList inputLines = CribInputLines(info);

    int number = 0;
    QList<CribRow> rows;  // the winds of this chunk of pages
    for (int chunk = 0; chunk < chunks; ++chunk) {
        const qsizetype first = static_cast<qsizetype>(chunk) * rowsPerPage;
        const qsizetype last = std::min<qsizetype>(winds, first + rowsPerPage);
        rows.clear();
        for (qsizetype i = first; i < last; ++i)
            rows.append(crib.Row(static_cast<int>(i)));
        for (int group = 0; group < groups; ++group) {
            if (++number > 1)
                device.newPage();
            const int firstBuoy = group * perPage;
            const int lastBuoy = std::min<int>(static_cast<int>(buoys), firstBuoy + perPage);
            PaintCribPage(painter, page, layout, crib, inputLines, {rows, firstBuoy, lastBuoy, number, pages});
        }
    }
}

void WriteCribSheetPdf(const SheetInfo& info, const CribSheet& crib, const QPageSize& pageSize, QIODevice& out)
{
    WritePdf(out, pageSize, QPageLayout::Landscape, QStringLiteral("Crib sheet: ") + info.courseType,
             [&](QPainter& painter, QPagedPaintDevice& device) { PaintCribSheet(painter, device, info, crib); });
}

QByteArray CribSheetPdf(const SheetInfo& info, const CribSheet& crib, const QPageSize& pageSize)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteCribSheetPdf(info, crib, pageSize, buffer);
    return buffer.data();
}

}  // namespace exports
