// How a CAM's symbol is drawn, shared by the sheet and the parameter dialog:
// the symbol bitmap's pixels and the line drawing over it, through the
// drawing layer.
#pragma once

#include "foundation/GrafUtil.h"

class LineDrawing;
class kvbitmap;

// The 8-bit bitmap's pixels as an RGB image (rows from the top).
RgbImage SymbolImageOf(const kvbitmap& bitmap);

// The pixel height of a symbol text's font per unit of its size value (a
// quarter of the text's height) at zoom 1, and the least height of a symbol
// text at zoom 1: a text of scale 1.0 (height 1.75) is 10.5 pixels high, one of
// scale 0.85 or less 9, legible in the 20- to 40-pixel bodies of the library's
// symbols.
inline constexpr int kSymbolTextPixels = 24;
inline constexpr double kSymbolTextLeastPixels = 9.0;

// A line drawing whose origin (sheet units) is the symbol's top-left corner:
// poly lines with a pen as wide as the zoom, texts at a quarter of their height
// (in the layer's font face, kSymbolTextPixels high per unit, at least
// kSymbolTextLeastPixels; none without withTexts). Every colour is
// combined with the mask (bitwise AND), as the symbol of a selected CAM is.
void DrawLineDrawing(const LineDrawing& drawing, const DPoint& origin, GrafUtil& layer,
                     KvColour mask = kColourWhite, bool withTexts = true);
