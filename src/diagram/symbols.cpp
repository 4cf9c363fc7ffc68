#include "diagram/symbols.h"

#include "geo/geometry.h"
#include "geo/real48.h"

namespace diagram {

namespace {

void SetSymbolPen(Canvas& canvas)
{
    canvas.SetPen(kBlue, 1, PenStyle::Solid);
}
void SetSymbolFont(Canvas& canvas)
{
    canvas.SetFont(kBlue, 8);
}

// The end of a stroke of `length` pixels leaving `from` in compass direction
// `bearing`, drawn mirrored (east to the left, north up) so that a bearing of
// w points to north on a diagram turned by w. Components rounded halves to even.
Pixel StrokeEnd(Pixel from, int length, long long bearing)
{
    const geo::Offsets o =
        geo::PolarToOffsets(geo::Real48::Store(length), geo::Real48::Store(static_cast<geo::Extended>(bearing)));
    return {from.x - geo::RoundToInt(o.east), from.y - geo::RoundToInt(o.north)};
}

}  // namespace

void DrawWindSymbol(const DrawTarget& target, int x, int y)
{
    if (x == 0 || y == 0)
        return;
    const Pixel a = MapToWindow(target, x, y);
    Canvas& canvas = target.canvas;
    SetSymbolPen(canvas);
    SetSymbolFont(canvas);
    canvas.MoveTo(a.x, a.y);
    canvas.LineTo(a.x, a.y + 8);      // shaft
    canvas.LineTo(a.x - 3, a.y + 5);  // left stroke of the head, from the tip
    canvas.MoveTo(a.x, a.y + 8);
    canvas.LineTo(a.x + 3, a.y + 5);  // right stroke
    canvas.TextOut(a.x - 15, a.y - 15, QStringLiteral("Wind"));
}

void DrawBoatSymbol(const DrawTarget& target, int x, int y)
{
    if (x == 0 || y == 0)
        return;
    const Pixel a = MapToWindow(target, x, y);
    Canvas& canvas = target.canvas;
    SetSymbolPen(canvas);
    canvas.MoveTo(a.x - 2, a.y - 5);
    canvas.LineTo(a.x - 2, a.y + 4);  // port side
    canvas.LineTo(a.x + 2, a.y + 4);  // stern
    canvas.LineTo(a.x + 2, a.y - 5);  // starboard side
    canvas.LineTo(a.x, a.y - 10);     // bow
    canvas.LineTo(a.x - 2, a.y - 5);
    canvas.LineTo(a.x - 1, a.y - 6);  // short stroke inside the bow
}

void DrawNorthSymbol(const DrawTarget& target, int x, int y, int w)
{
    if (x == 0 || y == 0)
        return;
    const Pixel a = MapToWindow(target, x, y);

    // The arrow starts higher the further it turns down; the three steps add
    // up to 0, 2, 5 or 10 pixels.
    Pixel start = a;
    if (30 < w && w < 330)
        start.y -= 2;
    if (50 < w && w < 320)
        start.y -= 3;
    if (100 < w && w < 260)
        start.y -= 5;

    // Head strokes leave the tip at 135 degrees either side of the shaft.
    // Computed in long long: a wind text near the int limit must not overflow.
    long long w2 = static_cast<long long>(w) + 135;
    if (w2 > 359)
        w2 -= 360;
    long long w3 = w2 + 90;
    if (w3 > 359)
        w3 -= 360;
    const Pixel tip = StrokeEnd(start, 10, w);
    const Pixel head1 = StrokeEnd(tip, 5, w2);
    const Pixel head2 = StrokeEnd(tip, 5, w3);

    Canvas& canvas = target.canvas;
    SetSymbolPen(canvas);
    SetSymbolFont(canvas);
    canvas.TextOut(a.x - 15, a.y - 25, QStringLiteral("North"));  // does not move with the wind
    canvas.MoveTo(start.x, start.y);
    canvas.LineTo(tip.x, tip.y);
    canvas.LineTo(head1.x, head1.y);
    canvas.MoveTo(tip.x, tip.y);
    canvas.LineTo(head2.x, head2.y);
}

}  // namespace diagram
