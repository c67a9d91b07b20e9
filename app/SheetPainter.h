// SheetPainter: how chips and CAMs look on the sheet. It draws through the
// drawing layer (GrafUtil) only, so the same code paints the window's back
// buffer, a printed page and the pictures of a report. The layout (the chip's
// device outline, the CAM's symbol rectangle and contact positions) is made by
// the sheet before it paints; the painter only draws.
//
//   chip  the outline in its border colour with a thicker top band, filled
//         with the chip background; the part name above it at two-thirds
//         scale, the chip's name below it; active and inactive chips take the
//         colour pairs of the display preferences
//   CAM   the symbol bitmap chosen by the CAM's symbol names, scaled to the
//         symbol rectangle, the composite line drawing over it (poly lines
//         with a pen as wide as the zoom, texts at a quarter of their height),
//         and the contacts as small squares (highlighted contacts in the
//         selection colour)
#pragma once

#include "app/Preferences.h"
#include "cam/CamSymbolDrawing.h"
#include "foundation/GrafUtil.h"

#include <map>

class CAMg;
class LineDrawing;
class chip;
class kvbitmap;

class SheetPainter {
public:
    explicit SheetPainter(const DisplayPagePrefs& display) : m_display(display) {}

    // The chip, then the design-rule markers beside it (DesignMarks).
    void DrawChip(chip& c, GrafUtil& layer);
    // The CAM; a contact with a design-rule marker shows the marker instead,
    // and the CAM's own marker sits at its top-right corner.
    void DrawCam(CAMg& cam, GrafUtil& layer);
    // The chip's resource meter beside it (chip::PaintResourcePanel).
    void DrawResourceMeter(chip& c, GrafUtil& layer);
    // A marker bitmap one sheet unit square with its top-left corner there.
    static void DrawMarker(GrafUtil& layer, int bitmap, const DPoint& topLeft);

private:
    const RgbImage& ImageOf(const kvbitmap& bitmap);

    const DisplayPagePrefs& m_display;
    struct Cached {
        unsigned long long checksum = 0;
        RgbImage image;
    };
    std::map<const kvbitmap*, Cached> m_images;
};
