// How a CAM's symbol is drawn, shared by the sheet and the parameter dialog:
// the symbol bitmap's pixels and the line drawing over it, through the
// drawing layer.
#pragma once

#include "foundation/GrafUtil.h"

class LineDrawing;
class kvbitmap;

// The 8-bit bitmap's pixels as an RGB image (rows from the top).
RgbImage SymbolImageOf(const kvbitmap& bitmap);

// A line drawing whose origin (sheet units) is the symbol's top-left corner:
// poly lines with a pen as wide as the zoom, texts at a quarter of their height.
void DrawLineDrawing(const LineDrawing& drawing, const DPoint& origin, GrafUtil& layer);
