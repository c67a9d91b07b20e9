#include "document/SheetPainter.h"

#include "document/DesignMarks.h"
#include "document/SchematicSheet.h"

#include "cam/CAMg.h"
#include "cam/CamSymbolDrawing.h"
#include "cam/LineDrawing.h"
#include "cam/kvbitmap.h"
#include "circuit/ChipTypes.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"

#include <cmath>

namespace {

unsigned long long Checksum(const kvbitmap& b) {
    unsigned long long h = 1469598103934665603ull;
    for (std::uint8_t v : b.GetBits())
        h = (h ^ v) * 1099511628211ull;
    for (std::uint8_t v : b.GetInfo())
        h = (h ^ v) * 1099511628211ull;
    return h ^ (static_cast<unsigned long long>(b.GetWidth()) << 32) ^ b.GetHeight();
}

} // namespace

const RgbImage& SheetPainter::ImageOf(const kvbitmap& bitmap, KvColour mask) {
    Cached& c = m_images[{&bitmap, mask}];
    const unsigned long long sum = Checksum(bitmap);
    if (c.image.pixels.empty() || c.checksum != sum) {
        const unsigned generation = c.image.generation + 1;
        c.image = SymbolImageOf(bitmap);
        // The mask is a colour reference (red in the low byte), the pixels ARGB.
        const std::uint32_t argbMask = 0xFF000000u | ((mask & 0xFFu) << 16) | (mask & 0xFF00u) |
                                       ((mask >> 16) & 0xFFu);
        for (std::uint32_t& pixel : c.image.pixels)
            pixel &= argbMask;
        c.image.generation = generation;
        c.checksum = sum;
    }
    return c.image;
}

void SheetPainter::DrawChip(chip& c, GrafUtil& layer) {
    int l = 0, t = 0, r = 0, b = 0;
    c.GetDeviceRect(l, t, r, b);
    if (r <= l || b <= t)
        return;
    const bool active = c.IsActive() && m_display.activeChipColours;
    const KvColour border = m_display.colours[active ? kActiveChipBorder : kInactiveChipBorder];
    const KvColour text = m_display.colours[active ? kActiveChipText : kInactiveChipText];
    const KvColour background =
        m_display.colours[IsSelected(c) ? kSelectedChipBackground : kUnselectedChipBackground];
    const DRect outline = layer.DeviceToWorldRect(IRect{l, t, r, b});
    const BrushSpec oldBrush = layer.SelectBrush(background);
    const PenSpec oldPen = layer.SelectPen(border, 1);
    layer.DrawRect(outline, kShapeBoth);
    // The top band and the three thin sides: thick lines of the border, so a
    // printed sheet maps them as it maps the pen (white becomes black).
    const int band = std::max(2, c.GetBandThickness());
    const bool printing = layer.SetPrinting(false);
    layer.SelectBrush(printing ? GrafUtil::PrintPenColour(border) : border);
    layer.DrawRect(layer.DeviceToWorldRect(IRect{l, t, r, t + band}), kShapeFill);
    for (const IRect& side : {IRect{l, t, l + 2, b}, IRect{r - 2, t, r, b}, IRect{l, b - 2, r, b}})
        layer.DrawRect(layer.DeviceToWorldRect(side), kShapeFill);
    layer.SetPrinting(printing);
    // The part name above the outline, the chip's name below it.
    layer.SelectPen(text, 1);
    const int oldMode = layer.SetBackgroundMode(kBackgroundTransparent);
    const std::string part = GetChipTypeName(c.GetChipType());
    const DPoint partSize = layer.MeasureText(part, 2.0 / 3.0);
    layer.DrawTextAt(part, DPoint(outline.left, outline.top - partSize.y), 2.0 / 3.0);
    layer.DrawTextAt(c.GetName(), DPoint(outline.left, outline.bottom + 0.1), 1.0);
    layer.SetBackgroundMode(oldMode);
    layer.SelectPenEx(oldPen);
    layer.SelectBrushEx(oldBrush);
    if (DesignMarks* marks = GetDesignMarks()) {
        int bitmap = 0, index = 0;
        DPoint at;
        while (marks->NextChipMarker(c, bitmap, at, index))
            DrawMarker(layer, bitmap, at);
    }
}

void SheetPainter::DrawMarker(GrafUtil& layer, int bitmap, const DPoint& topLeft) {
    // One sheet unit square, whatever the bitmap's own size.
    const ISize size = layer.GetTarget()->BitmapResourceSize(bitmap);
    const double zoom = layer.GetZoom();
    if (size.cx <= 0 || size.cy <= 0 || zoom <= 0)
        return;
    const DPoint scale = layer.GetScale();
    layer.DrawBitmapResource(bitmap, topLeft,
                             DPoint(scale.x / (size.cx * zoom), scale.y / (size.cy * zoom)), true,
                             0);
}

void SheetPainter::DrawResourceMeter(chip& c, GrafUtil& layer) {
    c.PaintResourcePanel(layer);
}

bool SheetPainter::IsSelected(const Drawable& object) {
    SheetEditor* editor = GetSheetEditor(true);
    return editor && editor->IsSelected(&object);
}

void SheetPainter::DrawCam(CAMg& cam, GrafUtil& layer) {
    const IRect symbol = cam.GetSymbolExtent();
    if (symbol.IsRectEmpty() || cam.IsHidden())
        return;
    // A selected CAM shows its symbol combined with the selection colour (the
    // white body takes the colour, the black drawing stays black).
    const KvColour mask = IsSelected(cam) ? m_display.colours[kSelectedItemColour] : kColourWhite;
    bool body = false;
    if (const kvbitmap* bitmap = cam.GetSymbolBitmap()) {
        const RgbImage& image = ImageOf(*bitmap, mask);
        if (!image.pixels.empty()) {
            body = true;
            BitmapRef ref;
            ref.width = image.width;
            ref.height = image.height;
            ref.pixels = &image;
            layer.GetTarget()->DrawBitmap(ref, symbol, false, 0);
        }
    }
    const PenSpec oldPen = layer.GetCurrentPen();
    const BrushSpec oldBrush = layer.GetCurrentBrush();
    const DRect world = layer.DeviceToWorldRect(symbol);
    const bool ioCell = cam.GetObjectType() == kObjectIOCell;
    // An IO cell that its chip's open resource panel covers in part shows no
    // texts: the panel, drawn over it, would cut them.
    const bool covered = ioCell && UnderOpenPanel(cam);
    // The drawing over the symbol's own body keeps its colours in a printed
    // picture, as the body does (the black captions would turn white on it).
    const bool printing = body && layer.SetPrinting(false);
    DrawLineDrawing(cam.GetLineDrawing(), world.TopLeft(), layer, mask, !covered);
    if (body)
        layer.SetPrinting(printing);
    // A module whose approval mark does not hold is outlined in blue (the IO
    // cells are the chips' own and carry no mark).
    if (!ioCell && !cam.IsApproved()) {
        layer.SelectPen(kUnapprovedOutline, 1);
        layer.SelectBrushEx(BrushSpec{kColourWhite, true});
        layer.GetTarget()->Rectangle(symbol, true, false);
    }
    DesignMarks* marks = GetDesignMarks();
    for (const auto& contact : cam.GetContacts()) {
        // A design-rule marker is drawn in place of the contact and becomes its rectangle.
        IRect marker{};
        if (marks && marks->DrawContactMarker(*contact, layer, contact->GetRect(), marker)) {
            contact->SetDeviceRect(static_cast<int>(marker.left), static_cast<int>(marker.top),
                                   static_cast<int>(marker.right), static_cast<int>(marker.bottom));
            continue;
        }
        const KvColour colour =
            contact->IsHighlighted() ? m_display.colours[kSelectedItemColour] : KvColour(0xC0C0C0);
        layer.SelectPen(colour, 1);
        layer.SelectBrush(colour);
        layer.DrawRect(contact->GetRect(), kShapeBoth);
    }
    layer.SelectPenEx(oldPen);
    layer.SelectBrushEx(oldBrush);
    int bitmap = 0;
    if (marks && marks->GetCamMarker(cam, bitmap))
        DrawMarker(layer, bitmap, DPoint(world.right - 0.25, world.top));
    // The lock mark of a CAM locked to its CAB, at the symbol's top left.
    if (cam.lockedInPresentCab)
        layer.DrawBitmapResource(kLockMark, DPoint(world.left + 0.25, world.top));
    if (ioCell && !covered)
        DrawIOCellName(cam, layer);
}

bool SheetPainter::UnderOpenPanel(CAMg& cell) {
    const chip* owner = dynamic_cast<const chip*>(cell.GetOwner());
    const ChipResourcePanel* panel = owner ? owner->GetResourcePanel() : nullptr;
    if (!panel || !panel->IsExpanded())
        return false;
    const IRect p = panel->GetShownRect(), s = cell.GetSymbolExtent();
    return !p.IsRectEmpty() && s.left < p.right && p.left < s.right && s.top < p.bottom &&
           p.top < s.bottom;
}

DRect SheetPainter::IOCellNameRect(CAMg& cell, GrafUtil& layer) {
    const std::string& name = cell.GetUserVisibleInstanceName();
    const IRect extent = cell.GetSymbolExtent();
    if (name.empty() || extent.IsRectEmpty())
        return DRect(0, 0, 0, 0);
    // Below the symbol (the probes on its contacts rise above it), outside the
    // chip: ending at the outline on the chip's left side, starting there on
    // its right side.
    const DRect symbol = layer.DeviceToWorldRect(extent);
    const DPoint size = layer.MeasureText(name, kIOCellNameScale);
    const double middle = (symbol.left + symbol.right) / 2;
    const double left = cell.GetOrientationText() == "right" ? middle : middle - size.x;
    return DRect(left, symbol.bottom, left + size.x, symbol.bottom + size.y);
}

void SheetPainter::DrawIOCellName(CAMg& cell, GrafUtil& layer) {
    const DRect at = IOCellNameRect(cell, layer);
    if (at.Width() <= 0)
        return;
    const chip* owner = dynamic_cast<const chip*>(cell.GetOwner());
    const bool active = owner && owner->IsActive() && m_display.activeChipColours;
    const KvColour colour = IsSelected(cell) ? m_display.colours[kSelectedItemColour]
                            : m_display.colours[active ? kActiveChipText : kInactiveChipText];
    const PenSpec oldPen = layer.SelectPen(colour, 1);
    const int oldMode = layer.SetBackgroundMode(kBackgroundTransparent);
    layer.DrawTextAt(cell.GetUserVisibleInstanceName(), at.TopLeft(), kIOCellNameScale);
    layer.SetBackgroundMode(oldMode);
    layer.SelectPenEx(oldPen);
}
