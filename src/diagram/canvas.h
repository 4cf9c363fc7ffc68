// The drawing surface the course diagram draws on, in window pixels.
// The window implements it with QPainter; tests record the calls.
// Fill colour is white throughout: erased areas, circle insides, the box
// behind texts and the gaps of a dotted line.
#pragma once

#include <QString>
#include <cstdint>

namespace diagram {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

enum class PenStyle { Solid, Dot };

class Canvas {
public:
    virtual ~Canvas() = default;
    // Pen for lines and circle outlines; mode is always copy.
    virtual void SetPen(Rgb colour, int width, PenStyle style) = 0;
    // Colour and point size of texts, in the window's bold face.
    virtual void SetFont(Rgb colour, int pointSize) = 0;
    virtual void MoveTo(int x, int y) = 0;
    // Line from the current point to (x, y), the end point itself not drawn;
    // (x, y) becomes the current point.
    virtual void LineTo(int x, int y) = 0;
    // Ellipse in the bounding rectangle (x1, y1)-(x2, y2), filled white.
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
    // Fills (x1, y1)-(x2, y2), right column and bottom row excluded.
    virtual void FillRect(int x1, int y1, int x2, int y2, Rgb colour) = 0;
    // Text with its top-left corner at (x, y), on a white box.
    virtual void TextOut(int x, int y, const QString& text) = 0;
};

// A canvas that draws nothing: for running a drawing for its other effects
// and its cost alone.
class NullCanvas : public Canvas {
public:
    void SetPen(Rgb, int, PenStyle) override {}
    void SetFont(Rgb, int) override {}
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}
    void Ellipse(int, int, int, int) override {}
    void FillRect(int, int, int, int, Rgb) override {}
    void TextOut(int, int, const QString&) override {}
};

}  // namespace diagram
