/*
 * Sorts an object into what its picture shows, measures that at the wanted zoom and paints it
 * through the sheet's own layer. The layer is shared with the rest of the program, so DrawPicture
 * borrows its zoom, origin, target, printing flag and draw mode and hands them back at the end.
 * The sheet is laid out again after each change of zoom or origin.
 */
#include "checks/ReportPictures.h"

#include <algorithm>
#include <cmath>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "checks/ImageGrafTarget.h"
#include "circuit/chip.h"
#include "document/SchematicSheet.h"
#include "document/SheetPainter.h"
#include "foundation/Singleton.h"
#include "wiring/CompoundWire.h"
#include "wiring/MeshLabel.h"
#include "wiring/WireMeshManager.h"

namespace {

// The canvas owns its target, so the pointer handed to the layer is valid only while the canvas
// lives.
class ImageCanvas : public PictureCanvas {
public:
    ImageCanvas(int w, int h, KvColour background) : m_target(w, h, background) {}
    GrafTarget& Target() override { return m_target; }
    RgbImage TakeImage() override { return m_target.TakeImage(); }

private:
    ImageGrafTarget m_target;
};

// What a picture of the object shows, and the extent it covers (sheet units).
struct PictureContent {
    DRect extent{};
    chip* chipObject = nullptr;
    std::vector<CAMg*> cams;
};

// An object that is neither a chip nor a CAM leaves both the chip pointer and the list empty,
// which DrawPicture takes as nothing to draw.
PictureContent ContentOf(Drawable& object) {
    PictureContent content;
    if (auto* c = dynamic_cast<chip*>(&object)) {
        content.chipObject = c;
        content.extent = c->GetSheetRect();
        CAMSetFromChip set(c);
        Singleton<CAMManager>::Instance().FindCam(set);
        content.cams.assign(set.Begin().begin(), set.Begin().end());
    } else if (auto* cam = dynamic_cast<CAMg*>(&object)) {
        content.cams.push_back(cam);
        content.extent = cam->GetBounds();
    }
    content.extent.NormalizeRect();
    return content;
}

// Holds the painter by reference; it must outlive the hooks.
class PainterHooks : public PaintHooks {
public:
    explicit PainterHooks(SheetPainter& painter) : m_painter(painter) {}
    void DrawChip(chip& c, GrafUtil& layer) override { m_painter.DrawChip(c, layer); }
    void DrawCam(CAMg& cam, GrafUtil& layer) override { m_painter.DrawCam(cam, layer); }
    void DrawResourceMeter(chip& c, GrafUtil& layer) override {
        m_painter.DrawResourceMeter(c, layer);
    }

private:
    SheetPainter& m_painter;
};

} // namespace

std::unique_ptr<PaintHooks> MakeSheetPainterHooks(SheetPainter& painter) {
    return std::make_unique<PainterHooks>(painter);
}

std::unique_ptr<PictureCanvas> MakeImageCanvas(int width, int height, KvColour background) {
    return std::make_unique<ImageCanvas>(width, height, background);
}

SheetPictureDrawer::SheetPictureDrawer(SchematicSheet& sheet, PaintHooks& painter,
                                       bool whiteBackground, PictureCanvasFactory canvas)
    : m_sheet(sheet), m_painter(painter), m_white(whiteBackground), m_canvas(std::move(canvas)) {
    if (!m_canvas)
        m_canvas = MakeImageCanvas;
}

RgbImage SheetPictureDrawer::DrawPicture(Drawable& object, double zoom) {
    PictureContent content = ContentOf(object);
    // Leaves before the layer is touched, so nothing has to be restored.
    if (!content.chipObject && content.cams.empty())
        return {};
    GrafUtil& layer = m_sheet.GetLayer();
    const double oldZoom = layer.GetZoom();
    const IPoint oldOrigin = layer.GetScrollOrigin();

    layer.SetZoom(zoom, -1, -1);
    m_sheet.LayOut();
    // Modules are laid out now: take the extent again at this zoom (a chip's
    // covers the IO cells beside its outline).
    // An IO cell's name, below it, belongs to its picture and to its chip's.
    auto unite = [&content](DRect b) {
        b.NormalizeRect();
        // Skips a rectangle without width and height, which would otherwise pull the extent to its
        // corner.
        if (b.Width() <= 0 && b.Height() <= 0)
            return;
        content.extent = DRect(std::min(content.extent.left, b.left),
                               std::min(content.extent.top, b.top),
                               std::max(content.extent.right, b.right),
                               std::max(content.extent.bottom, b.bottom));
    };
    // A lone module's bounds are read again after the layout; a chip keeps its sheet rectangle,
    // which the loop widens by its modules' bounds.
    if (!content.chipObject)
        content.extent = content.cams.front()->GetBounds();
    content.extent.NormalizeRect();
    for (CAMg* cam : content.cams) {
        if (content.chipObject)
            unite(cam->GetBounds());
        if (cam->GetObjectType() == kObjectIOCell)
            unite(SheetPainter::IOCellNameRect(*cam, layer));
    }
    content.extent.NormalizeRect();
    // A chip's part name stands above its outline, its name below it and its
    // markers beside it.
    const bool isChip = content.chipObject != nullptr;
    // A chip extent of 10..20 by 5..15 gives an area of 9.5..21.5 by 3.5..17.
    DRect area(content.extent.left - kMargin, content.extent.top - (isChip ? 1.5 : kMargin),
               content.extent.right + (isChip ? 1.5 : kMargin),
               content.extent.bottom + (isChip ? 2.0 : kMargin));
    const IPoint corner = layer.WorldToDevice(area.TopLeft(), false);
    const IPoint far = layer.WorldToDevice(area.BottomRight(), false);
    // Corners at 120 and 720 give 600 pixels; the lower limit of 1 keeps a tiny area from asking
    // for an empty image.
    const int width = static_cast<int>(std::max(1L, far.x - corner.x));
    const int height = static_cast<int>(std::max(1L, far.y - corner.y));

    layer.SetScrollOrigin(corner);
    m_sheet.LayOut();
    std::unique_ptr<PictureCanvas> canvas =
        m_canvas(width, height, m_white ? kColourWhite : kColourBlack);
    const bool printing = layer.SetPrinting(m_white);
    // The layer draws into the canvas until PushDC(nullptr) below, so the canvas must stay alive
    // until then.
    layer.PushDC(&canvas->Target());
    const int mode = layer.SetDrawMode(kDrawModeCopy);
    if (content.chipObject)
        m_painter.DrawChip(*content.chipObject, layer);
    for (CAMg* cam : content.cams)
        m_painter.DrawCam(*cam, layer);
    if (content.chipObject) {
        // The chip's wires and the name of each net; what lies outside is clipped.
        WireMeshManager& nets = Singleton<WireMeshManager>::Instance();
        std::vector<int> named;
        // Walks a copy of the wire list, so a change to the sheet's list during Display cannot
        // upset the loop.
        for (CompoundWire* w : std::vector<CompoundWire*>(m_sheet.GetWires())) {
            w->Display(false, false);
            const int net = w->GetMeshIndex();
            // Several wires can share a net; three wires on net 4 draw its label once.
            if (!nets.IsValidIndex(net) || std::find(named.begin(), named.end(), net) != named.end())
                continue;
            named.push_back(net);
            if (MeshLabel* label = nets.GetMeshNameLabel(net))
                label->Draw(layer);
        }
    }
    layer.SetDrawMode(mode);
    layer.PushDC(nullptr);
    layer.SetPrinting(printing);

    layer.SetZoom(oldZoom, -1, -1);
    layer.SetScrollOrigin(oldOrigin);
    m_sheet.LayOut();
    // Moves the pixels out, so this comes after the last drawing call.
    return canvas->TakeImage();
}
