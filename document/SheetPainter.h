// SheetPainter: how chips and CAMs look on the sheet. It draws through the
// drawing layer (GrafUtil) only, so the same code paints the window's back
// buffer, a printed page and the pictures of a report. The layout (the chip's
// device outline, the CAM's symbol rectangle and contact positions) is made by
// the sheet before it paints; the painter only draws.
//
//   chip  the outline in its border colour with a thicker top band, filled
//         with the chip background (the selected chip background when the
//         chip is selected); the part name above it at two-thirds
//         scale, the chip's name below it; active and inactive chips take the
//         colour pairs of the display preferences
//   CAM   the symbol bitmap chosen by the CAM's symbol names, scaled to the
//         symbol rectangle, the composite line drawing over it (poly lines
//         with a pen as wide as the zoom, texts at a quarter of their height),
//         and the contacts as small squares (highlighted contacts in the
//         selection colour); a selected CAM's symbol is combined with the
//         selection colour (AND), a module without a valid approval mark is
//         outlined in blue, a CAM locked to its CAB carries the lock mark
//   IO cell as a CAM, without the outline and the lock, with its instance
//         name below the symbol, outside the chip, in the chip's text colour;
//         a cell that the chip's open resource panel covers in part shows no
//         texts (the panel would cut them)
#pragma once

#include "cam/CamSymbolDrawing.h"
#include "document/Preferences.h"
#include "foundation/GrafUtil.h"

#include <map>
#include <utility>

class CAMg;
class Drawable;
class LineDrawing;
class chip;
class kvbitmap;

class SheetPainter {
public:
    explicit SheetPainter(const DisplayPagePrefs& display) : m_display(display) {}

    // The chip, then the design-rule markers beside it (DesignMarks).
    void DrawChip(chip& c, GrafUtil& layer);
    // The CAM or IO cell; a contact with a design-rule marker shows the marker
    // instead, and the CAM's own marker sits at its top-right corner.
    void DrawCam(CAMg& cam, GrafUtil& layer);
    // The chip's resource meter beside it (chip::PaintResourcePanel).
    void DrawResourceMeter(chip& c, GrafUtil& layer);
    // Where an IO cell's name is drawn (sheet units; empty without a name or
    // before the cell is laid out).
    static DRect IOCellNameRect(CAMg& cell, GrafUtil& layer);
    // The display page's colour of selected items.
    KvColour GetSelectionColour() const { return m_display.colours[kSelectedItemColour]; }
    // A marker bitmap one sheet unit square with its top-left corner there.
    static void DrawMarker(GrafUtil& layer, int bitmap, const DPoint& topLeft);

    // The lock mark of a CAM locked to its CAB (a program bitmap).
    static constexpr int kLockMark = 1189;
    // The outline of a module whose approval mark does not hold (blue).
    static constexpr KvColour kUnapprovedOutline = 0xFF0000;
    // The size of an IO cell's name below its symbol.
    static constexpr double kIOCellNameScale = 0.75;

private:
    // The bitmap's pixels combined with the mask (a colour reference).
    const RgbImage& ImageOf(const kvbitmap& bitmap, KvColour mask);
    void DrawIOCellName(CAMg& cell, GrafUtil& layer);
    static bool IsSelected(const Drawable& object);
    // Whether the open resource panel of the cell's chip covers part of it.
    static bool UnderOpenPanel(CAMg& cell);

    const DisplayPagePrefs& m_display;
    struct Cached {
        unsigned long long checksum = 0;
        RgbImage image;
    };
    std::map<std::pair<const kvbitmap*, KvColour>, Cached> m_images;
};
