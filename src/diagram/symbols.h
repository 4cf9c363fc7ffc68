// The wind arrow, the boat outline and the north arrow of the course diagram.
//
// Each symbol hangs at an anchor, a plane position from the course header;
// only the anchor is scaled, the shapes have fixed sizes in window pixels
// (x right, y down). An anchor with x or y 0 means the course has no such
// symbol: nothing is drawn and no pen or font setting changes. Pen blue,
// width 1, solid; the words "Wind" and "North" blue, size 8, placed by their
// top-left corner.
//
// Each function works out every point before it draws, so when it throws
// (the errors of MapToWindow) nothing of the symbol has been drawn.
#pragma once

#include "diagram/diagram.h"

namespace diagram {

// Arrow pointing down the diagram, as the wind blows, with "Wind" above it
// to the left. It never turns.
void DrawWindSymbol(const DrawTarget& target, int x, int y);

// Hull 4 pixels wide pointing up the diagram, bow 10 pixels above the anchor.
void DrawBoatSymbol(const DrawTarget& target, int x, int y);

// "North" at a fixed place and an arrow of length 10 turned w degrees
// anticlockwise from up, which is where north lies on a wind-up diagram with
// the wind from w. The arrow starts higher for winds from the lower half so
// that it stays near the word. w is the wind text's value as typed, not
// reduced: 360 draws like 0, other values outside 0..360 are drawn as the
// trigonometry gives them.
void DrawNorthSymbol(const DrawTarget& target, int x, int y, int w);

}  // namespace diagram
