// The pictures of the design report: a chip (with the CAMs, IO cells, wires
// and net labels on it) or one CAM or IO cell, drawn by the sheet's own
// painters through its drawing layer onto an image.
//
// SheetPictureDrawer sets the layer's zoom (1.5 for a chip, 1.0 for a
// module), scrolls it so that the object's extent starts at the image's
// corner, lays the sheet out, pushes the canvas as the layer's target and
// draws; afterwards the zoom, the scroll origin and the layout are as they
// were. The background follows the view's clipboard rule: white with the
// printing colour mapping, or black.
//
// The canvas is an ImageGrafTarget unless the program installs another (the
// window side draws with its fonts); every canvas yields the pixels as an
// RgbImage, which WritePngFile saves.
#pragma once

#include <functional>
#include <memory>

#include "foundation/GrafUtil.h"

class Drawable;
class PaintHooks;
class SchematicSheet;

// A drawing surface of a given size that gives its pixels back.
class PictureCanvas {
public:
    virtual ~PictureCanvas() = default;
    virtual GrafTarget& Target() = 0;
    virtual RgbImage TakeImage() = 0;
};
using PictureCanvasFactory =
    std::function<std::unique_ptr<PictureCanvas>(int width, int height, KvColour background)>;
// The built-in canvas (ImageGrafTarget).
std::unique_ptr<PictureCanvas> MakeImageCanvas(int width, int height, KvColour background);

class ReportPictureDrawer {
public:
    virtual ~ReportPictureDrawer() = default;
    // The object's picture at the zoom; an empty image when it cannot be drawn.
    virtual RgbImage DrawPicture(Drawable& object, double zoom) = 0;
};

// The sheet's painter as the paint hooks of a picture (the driver's; the
// window passes its own view).
class SheetPainter;
std::unique_ptr<PaintHooks> MakeSheetPainterHooks(SheetPainter& painter);

class SheetPictureDrawer : public ReportPictureDrawer {
public:
    static constexpr double kMargin = 0.5; // sheet units around the object

    // The painter draws chips and CAMs (the view's, or SheetPainter headless);
    // whiteBackground: white with the printing colours (else black).
    SheetPictureDrawer(SchematicSheet& sheet, PaintHooks& painter, bool whiteBackground,
                       PictureCanvasFactory canvas = {});
    RgbImage DrawPicture(Drawable& object, double zoom) override;

private:
    SchematicSheet& m_sheet;
    PaintHooks& m_painter;
    bool m_white;
    PictureCanvasFactory m_canvas;
};
