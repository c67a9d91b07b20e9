// The sheet's painter lives with the model (document/SheetPainter.h), so that the
// report pictures are drawn by it without a window.
#pragma once

#include "document/SheetPainter.h"
