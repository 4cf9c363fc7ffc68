// The course diagram: the loaded course drawn unturned inside the Layout
// frame (x right, y down, wind from the top), in window pixels relative to the
// frame's top-left corner. A plane value v is drawn at v * DrawingScale * 0.01
// pixels. Zero means absent: a circle, label or symbol whose x or y is 0 is
// not drawn. Reference buoy red, other buoys blue, extra points small blue
// circles, the dotted course line, then the wind, boat and north symbols.
//
// Every value is read from the course texts at each drawing. An item whose
// values do not convert is left out; nothing here throws.
#pragma once

#include "course/course.h"
#include "diagram/canvas.h"

#include <QString>
#include <optional>

namespace diagram {

// The frame in window pixels.
struct FrameRect {
    int left = 0, top = 0, width = 0, height = 0;
};

// What one drawing reads beside the course.
struct DiagramInput {
    const course::CourseData* course = nullptr;
    FrameRect layout;
    QString courseText;     // empty: no course chosen
    QString referenceText;  // the reference buoy's name
    QString windText;       // empty: no north symbol
};

// Draws the whole diagram, erasing the frame first when `clear` is true.
// Returns the course title for the label above the frame when a course was
// drawn, nothing when only the erase happened.
std::optional<QString> DrawCourseDiagram(Canvas& canvas, const DiagramInput& input, bool clear);

// Fills the inside of the frame white (left and top edge lines kept).
void ClearCourseDiagram(Canvas& canvas, const FrameRect& layout);

// The rectangle (left + 1, top + 1)-(left + width, top + height).
struct PixelRect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
PixelRect LayoutInnerRect(int left, int top, int width, int height);

// Pixel offset of plane value v at the course's drawing scale (percent):
// round(v * (DrawingScale * 0.01)), each product stored as a Real48, halves to
// the even integer. Throws plat::ConvertError when the scale line is not a
// whole number, plat::ListError when it is missing, plat::MathError when the
// result leaves the integer range; the drawing catches them.
int ScaleToPixels(const course::CourseData& course, int v);

// One drawing in progress: the surface, the course whose scale applies and
// the frame that plane positions are measured from.
struct DrawTarget {
    Canvas& canvas;
    const course::CourseData& course;
    FrameRect layout;
};

struct Pixel {
    int x = 0, y = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Window pixel of the plane position (x, y): (left + ScaleToPixels(x),
// top + ScaleToPixels(y)). Throws as ScaleToPixels does, and
// plat::MathError for a pixel more than 2^30 from the origin: such an item
// lies far outside any window, and the fixed offsets of the symbols added to
// it must stay within int.
Pixel MapToWindow(const DrawTarget& target, int x, int y);

}  // namespace diagram
