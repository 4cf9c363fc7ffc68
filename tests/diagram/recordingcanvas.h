// A Canvas that records every call as one short line of text, for tests that
// compare what the diagram drew:
//   "pen blue 1 solid"   "pen red 1 dot"      "font blue 8"
//   "move 10,20"         "line 10,28"
//   "ellipse 47,17 53,23"
//   "fill 11,41 299,225 white"
//   "text 35,5 Wind"
// Colours are named when they are blue, red or white, otherwise "r,g,b".
#pragma once

#include "diagram/canvas.h"

#include <QString>
#include <QStringList>

namespace diagramtest {

inline QString ColourName(diagram::Rgb c)
{
    if (c == diagram::kBlue)
        return QStringLiteral("blue");
    if (c == diagram::kRed)
        return QStringLiteral("red");
    if (c == diagram::kWhite)
        return QStringLiteral("white");
    return QStringLiteral("%1,%2,%3").arg(c.r).arg(c.g).arg(c.b);
}

class RecordingCanvas : public diagram::Canvas {
public:
    QStringList ops;

    void SetPen(diagram::Rgb colour, int width, diagram::PenStyle style) override
    {
        ops << QStringLiteral("pen %1 %2 %3")
                   .arg(ColourName(colour))
                   .arg(width)
                   .arg(style == diagram::PenStyle::Dot ? QStringLiteral("dot") : QStringLiteral("solid"));
    }
    void SetFont(diagram::Rgb colour, int pointSize) override
    {
        ops << QStringLiteral("font %1 %2").arg(ColourName(colour)).arg(pointSize);
    }
    void MoveTo(int x, int y) override { ops << QStringLiteral("move %1,%2").arg(x).arg(y); }
    void LineTo(int x, int y) override { ops << QStringLiteral("line %1,%2").arg(x).arg(y); }
    void Ellipse(int x1, int y1, int x2, int y2) override
    {
        ops << QStringLiteral("ellipse %1,%2 %3,%4").arg(x1).arg(y1).arg(x2).arg(y2);
    }
    void FillRect(int x1, int y1, int x2, int y2, diagram::Rgb colour) override
    {
        ops << QStringLiteral("fill %1,%2 %3,%4 %5").arg(x1).arg(y1).arg(x2).arg(y2).arg(ColourName(colour));
    }
    void TextOut(int x, int y, const QString& text) override
    {
        ops << QStringLiteral("text %1,%2 %3").arg(x).arg(y).arg(text);
    }
};

}  // namespace diagramtest
