#include "diagram/diagram.h"

#include "diagram/symbols.h"
#include "geo/real48.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/textfile.h"

#include <algorithm>

namespace diagram {

namespace {

using course::CourseData;

// Values are read from the course texts at every drawing. The accessors throw
// plat::ListError for a line that is not there and plat::ConvertError for a
// text that is not a number of its kind.

const QString& HeaderText(const CourseData& c, course::HeaderLine line)
{
    return plat::LineAt(c.CourseHeader, line);
}

int HeaderInt(const CourseData& c, course::HeaderLine line)
{
    return plat::StrToInt(HeaderText(c, line));
}

const QString& PointText(const CourseData& c, long long record, course::PointField field)
{
    return plat::LineAt(c.CoursePoints, record * course::kRecordLineCount + field);
}

// PointX and PointY are reals in the user's number format, drawn at the
// nearest whole plane unit (halves to even: 20.5 is drawn at 20).
int PointCoordinate(const CourseData& c, long long record, course::PointField field)
{
    return geo::RoundToInt(plat::StrToFloat(PointText(c, record, field)));
}

int PointInt(const CourseData& c, long long record, course::PointField field)
{
    return plat::StrToInt(PointText(c, record, field));
}

// Whole point records held in the lists. Loops stop there: a record beyond
// them could only be left out, and a huge count must not cost one failed
// lookup per missing record.
long long RecordsPresent(const CourseData& c)
{
    return c.CoursePoints.size() / course::kRecordLineCount;
}

// Runs the drawing of one item. A platform error (a value that does not
// convert, a line that is not there, a number out of range) leaves that item
// out and the rest of the diagram is drawn: the diagram is drawn at every
// paint, so an error here would otherwise come back at each one.
template <class Draw>
void LeaveOutOnError(Draw&& draw)
{
    try {
        draw();
    } catch (const plat::Error&) {
    }
}

constexpr long long kPixelLimit = 1LL << 30;

int CheckedPixel(long long value)
{
    if (value < -kPixelLimit || value > kPixelLimit)
        throw plat::MathError(plat::OverflowText());
    return static_cast<int>(value);
}

// Circle of radius 3 at a plane position, outlined in `colour`.
void DrawBuoyCircle(const DrawTarget& target, int x, int y, Rgb colour)
{
    // The pen is set even when nothing is drawn. Its colour is set here too:
    // every drawing sets its own colour, so that changes nothing visible.
    target.canvas.SetPen(colour, 1, PenStyle::Solid);
    if (x == 0 || y == 0)
        return;
    const Pixel p = MapToWindow(target, x, y);
    target.canvas.Ellipse(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
}

// Blue circle of radius 2 at a plane position.
void DrawExtraPoint(const DrawTarget& target, int x, int y)
{
    target.canvas.SetPen(kBlue, 1, PenStyle::Solid);
    if (x == 0 || y == 0)
        return;
    const Pixel p = MapToWindow(target, x, y);
    target.canvas.Ellipse(p.x - 2, p.y - 2, p.x + 2, p.y + 2);
}

// Buoy name with its top-left corner at a plane position.
void DrawBuoyLabel(const DrawTarget& target, int x, int y, const QString& text, Rgb colour)
{
    if (x == 0 || y == 0)
        return;
    const Pixel p = MapToWindow(target, x, y);
    target.canvas.SetFont(colour, 10);
    target.canvas.TextOut(p.x, p.y, text);
}

// Circles and name labels of the buoys (the reference buoy red: every buoy
// whose name equals the reference text exactly), then the extra points.
void DrawBuoys(const DrawTarget& target, const QString& reference)
{
    const CourseData& c = target.course;
    const long long present = RecordsPresent(c);
    int buoys = 0;
    try {
        buoys = HeaderInt(c, course::kBuoyCount);
    } catch (const plat::Error&) {
        return;  // the extra points are counted from the buoys, so they are lost too
    }
    for (long long k = 0; k < std::min<long long>(buoys, present); ++k) {
        const QString& name = PointText(c, k, course::kPointName);
        const Rgb colour = name == reference ? kRed : kBlue;
        LeaveOutOnError([&] {
            DrawBuoyCircle(target, PointCoordinate(c, k, course::kPointX), PointCoordinate(c, k, course::kPointY),
                           colour);
        });
        LeaveOutOnError([&] {
            DrawBuoyLabel(target, PointInt(c, k, course::kLabelX), PointInt(c, k, course::kLabelY), name, colour);
        });
    }
    LeaveOutOnError([&] {
        const long long end =
            std::min<long long>(static_cast<long long>(buoys) + HeaderInt(c, course::kExtraPointCount), present);
        for (long long k = std::max(buoys, 0); k < end; ++k) {
            LeaveOutOnError([&] {
                DrawExtraPoint(target, PointCoordinate(c, k, course::kPointX), PointCoordinate(c, k, course::kPointY));
            });
        }
    });
}

// Dotted blue line between the point records CourseLineFrom and CourseLineTo
// (buoys and extra points counted together), over the circles. Drawn whatever
// its end points, zeros included; left out when an index names no record.
void DrawCourseLine(const DrawTarget& target)
{
    const CourseData& c = target.course;
    const long long records =
        static_cast<long long>(HeaderInt(c, course::kBuoyCount)) + HeaderInt(c, course::kExtraPointCount);
    const int a = HeaderInt(c, course::kCourseLineFrom);
    const int b = HeaderInt(c, course::kCourseLineTo);
    if (a < 0 || a >= records || b < 0 || b >= records)
        return;
    const Pixel from =
        MapToWindow(target, PointCoordinate(c, a, course::kPointX), PointCoordinate(c, a, course::kPointY));
    const Pixel to =
        MapToWindow(target, PointCoordinate(c, b, course::kPointX), PointCoordinate(c, b, course::kPointY));
    target.canvas.SetPen(kBlue, 1, PenStyle::Dot);
    target.canvas.MoveTo(from.x, from.y);
    target.canvas.LineTo(to.x, to.y);
}

}  // namespace

PixelRect LayoutInnerRect(int left, int top, int width, int height)
{
    return {left + 1, top + 1, left + width, top + height};
}

void ClearCourseDiagram(Canvas& canvas, const FrameRect& layout)
{
    const PixelRect r = LayoutInnerRect(layout.left, layout.top, layout.width, layout.height);
    canvas.FillRect(r.x1, r.y1, r.x2, r.y2, kWhite);
}

int ScaleToPixels(const course::CourseData& course, int v)
{
    const geo::Real48 percent = geo::Real48::Store(HeaderInt(course, course::kDrawingScale));
    const geo::Real48 s = geo::Real48::Store(percent * 0.01L);
    const geo::Real48 r = geo::Real48::Store(v * s);
    return geo::RoundToInt(r);  // 150 %: 3 -> 4.5 -> 4, 5 -> 7.5 -> 8
}

Pixel MapToWindow(const DrawTarget& target, int x, int y)
{
    return {CheckedPixel(static_cast<long long>(target.layout.left) + ScaleToPixels(target.course, x)),
            CheckedPixel(static_cast<long long>(target.layout.top) + ScaleToPixels(target.course, y))};
}

std::optional<QString> DrawCourseDiagram(Canvas& canvas, const DiagramInput& input, bool clear)
{
    if (clear)
        ClearCourseDiagram(canvas, input.layout);
    if (input.courseText.isEmpty() || input.course == nullptr || !input.course->IsLoaded())
        return std::nullopt;

    const CourseData& c = *input.course;
    const DrawTarget target{canvas, c, input.layout};
    const QString title = c.CourseHeader.front();
    DrawBuoys(target, input.referenceText);
    LeaveOutOnError([&] { DrawCourseLine(target); });
    LeaveOutOnError(
        [&] { DrawWindSymbol(target, HeaderInt(c, course::kWindSymbolX), HeaderInt(c, course::kWindSymbolY)); });
    LeaveOutOnError(
        [&] { DrawBoatSymbol(target, HeaderInt(c, course::kBoatSymbolX), HeaderInt(c, course::kBoatSymbolY)); });
    if (!input.windText.isEmpty()) {
        // A wind text that is not a whole number (the field shows red) draws no north symbol.
        LeaveOutOnError([&] {
            DrawNorthSymbol(target, HeaderInt(c, course::kNorthSymbolX), HeaderInt(c, course::kNorthSymbolY),
                            plat::StrToInt(input.windText));
        });
    }
    return title;
}

}  // namespace diagram
