#include "diagram/paintercanvas.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QList>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <QRect>
#include <QRectF>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace diagram {

namespace {

QColor ToQColor(Rgb c)
{
    return QColor(c.r, c.g, c.b);
}

// Windows' point size to pixels: MulDiv(points, dpi, 72), rounded to nearest
// with halves away from zero (10 points at 96 dpi are 13 pixels, 8 are 11).
int PointsToPixels(int points, int dpi)
{
    const long long n = static_cast<long long>(points) * dpi;
    const long long pixels = n >= 0 ? (2 * n + 72) / 144 : -((-2 * n + 72) / 144);
    return pixels > 0 ? static_cast<int>(pixels) : 1;
}

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter, const QFont& font, int pointDpi)
    : painter_(painter), font_(font), textColour_(Qt::black), pen_(Qt::black), pointDpi_(pointDpi)
{
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
    // White fill: circle insides, and the gaps of dotted lines.
    painter_.setBrush(Qt::white);
    painter_.setBackground(Qt::white);
    font_.setStyleStrategy(QFont::NoAntialias);
    font_.setKerning(false);
    // The font is taken into use at the first text: a diagram without texts
    // (no course yet) makes no font engine.
    SetPen(Rgb{}, 1, PenStyle::Solid);
}

PainterCanvas::~PainterCanvas()
{
    painter_.restore();
}

void PainterCanvas::UseFont()
{
    const QFontMetrics metrics(font_, painter_.device());
    ascent_ = metrics.ascent();
    height_ = metrics.height();
    rawFont_ = QRawFont::fromFont(font_);
    painter_.setFont(font_);
    fontInUse_ = true;
}

void PainterCanvas::SetPen(Rgb colour, int width, PenStyle style)
{
    pen_ = QPen(ToQColor(colour));
    pen_.setWidth(width < 1 ? 1 : width);
    // Flat caps leave the end point of a line out.
    pen_.setCapStyle(Qt::FlatCap);
    if (style == PenStyle::Dot)
        pen_.setDashPattern({3, 3});
    painter_.setPen(pen_);
    // The gaps are painted in the background colour only in opaque mode,
    // which is kept to dotted pens: it also changes how QPainter strokes a
    // small ellipse (one pixel narrower).
    painter_.setBackgroundMode(style == PenStyle::Dot ? Qt::OpaqueMode : Qt::TransparentMode);
}

void PainterCanvas::SetFont(Rgb colour, int pointSize)
{
    textColour_ = ToQColor(colour);
    const QPaintDevice* device = painter_.device();
    const int dpi = pointDpi_ > 0 ? pointDpi_ : device != nullptr ? device->logicalDpiY() : 96;
    const int pixels = PointsToPixels(pointSize, dpi);
    if (pixels != font_.pixelSize()) {
        font_.setPixelSize(pixels);
        fontInUse_ = false;
    }
}

void PainterCanvas::MoveTo(int x, int y)
{
    current_ = QPoint(x, y);
}

void PainterCanvas::LineTo(int x, int y)
{
    const QPoint to(x, y);
    if (pen_.width() > 1) {
        if (to != current_)
            painter_.drawLine(current_, to);
        current_ = to;
        return;
    }
    // The pixels are chosen here: QPainter orders a line along its major axis
    // and leaves out its lower end, which for a line running left or up is
    // the start point, not the end point. Stepping from the current point
    // along the major axis, the minor coordinate is rounded half away from
    // the start; the end point itself is not drawn.
    const int dx = x - current_.x(), dy = y - current_.y();
    const int steps = std::max(std::abs(dx), std::abs(dy));
    QPolygon on, off;
    on.reserve(steps);
    const bool dotted = pen_.style() != Qt::SolidLine;
    for (int i = 0; i < steps; ++i) {
        const auto along = [&](int d) {
            // current + round(d * i / steps), halves away from the start.
            const long long n = 2LL * std::abs(d) * i + steps;
            const int offset = static_cast<int>(n / (2LL * steps));
            return d < 0 ? -offset : offset;
        };
        const QPoint pixel(current_.x() + along(dx), current_.y() + along(dy));
        // A dotted pen: 3 pixels in the pen's colour, 3 white.
        (dotted && i % 6 >= 3 ? off : on) << pixel;
    }
    painter_.setPen(QPen(pen_.color(), 1, Qt::SolidLine, Qt::SquareCap));
    painter_.drawPoints(on);
    if (!off.isEmpty()) {
        painter_.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap));
        painter_.drawPoints(off);
    }
    painter_.setPen(pen_);
    current_ = to;
}

void PainterCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (x2 == x1 || y2 == y1)
        return;
    // An aliased QRectF(x, y, w, h) outline covers columns x..x+w, so one
    // pixel less gives the x1..x2-1 of a GDI ellipse.
    painter_.drawEllipse(QRectF(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void PainterCanvas::FillRect(int x1, int y1, int x2, int y2, Rgb colour)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    painter_.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ToQColor(colour));
}

void PainterCanvas::TextOut(int x, int y, const QString& text)
{
    // The glyphs are placed here rather than by QPainter::drawText, which
    // lays the text out again at every call and takes three times as long:
    // that counts for a course with many buoys.
    if (!fontInUse_)
        UseFont();
    QList<quint32> glyphs;
    QList<QPointF> advances;
    bool direct = rawFont_.isValid();
    if (direct) {
        glyphs = rawFont_.glyphIndexesForString(text);
        advances = rawFont_.advancesForGlyphIndexes(glyphs);
        // A character the face lacks is left to drawText, which finds a font that has it.
        direct = advances.size() == glyphs.size() && !glyphs.contains(0u);
    }
    painter_.setPen(textColour_);
    if (direct) {
        QList<QPointF> positions;
        positions.reserve(glyphs.size());
        int width = 0;
        for (const QPointF& advance : advances) {
            positions << QPointF(width, 0);
            width += qRound(advance.x());
        }
        painter_.fillRect(QRect(x, y, width, height_), Qt::white);
        QGlyphRun run;
        run.setRawFont(rawFont_);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        painter_.drawGlyphRun(QPointF(x, y + ascent_), run);
    } else {
        const QFontMetrics metrics(font_, painter_.device());
        painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(text), height_), Qt::white);
        painter_.drawText(x, y + ascent_, text);
    }
    painter_.setPen(pen_);
}

}  // namespace diagram
