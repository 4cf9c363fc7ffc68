// The diagram's canvas on a QPainter, drawing as the Windows GDI surface that
// the diagram's pixel offsets were laid out on:
//  - no antialiasing, pens of whole pixels, mode copy;
//  - LineTo draws from its start point up to, not including, its end point,
//    in every direction; a dotted pen draws 3 pixels, leaves 3 white, and
//    starts afresh at each line;
//  - Ellipse(x1, y1, x2, y2) occupies columns x1..x2-1 and rows y1..y2-1, the
//    outline in the pen, the inside white;
//  - FillRect leaves out its right column and bottom row;
//  - texts in the window's face and style at the point size set, converted
//    to pixels at the device's resolution and rounded as Windows does, each
//    character advancing by its whole-pixel width without kerning, on an
//    opaque white box the size of the text, top-left at the point.
#pragma once

#include "diagram/canvas.h"

#include <QColor>
#include <QFont>
#include <QPen>
#include <QPoint>
#include <QRawFont>

class QPainter;

namespace diagram {

class PainterCanvas : public Canvas {
public:
    // `font` gives the face and style of every text (the main window's bold
    // "Times New Roman", or its metric twin "Liberation Serif"); its size is
    // replaced by the size of each SetFont. The painter's state is saved here
    // and restored by the destructor. Point sizes become pixels at
    // `pointDpi`, or at the device's resolution when it is 0; a painter that
    // scales window pixels onto a page (a printed sheet) passes 96, the
    // resolution the diagram is laid out at.
    PainterCanvas(QPainter& painter, const QFont& font, int pointDpi = 0);
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    void SetPen(Rgb colour, int width, PenStyle style) override;
    void SetFont(Rgb colour, int pointSize) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void FillRect(int x1, int y1, int x2, int y2, Rgb colour) override;
    void TextOut(int x, int y, const QString& text) override;

private:
    // Takes font_ into use: metrics, raw font and the painter's font.
    void UseFont();

    QPainter& painter_;
    QFont font_;
    QRawFont rawFont_;  // font_ at its current size, for drawing glyphs directly
    int ascent_ = 0;
    int height_ = 0;          // ascent + descent: the height of the box behind a text
    bool fontInUse_ = false;  // font_ is the one of rawFont_ and the metrics
    QColor textColour_;
    QPen pen_;
    QPoint current_;
    int pointDpi_ = 0;
};

}  // namespace diagram
