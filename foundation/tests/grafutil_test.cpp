/*
 * Checks the drawing layer against a recording target, which logs each drawing call as text and
 * supplies the client size, bitmap resources and window services. The expected values tie together
 * four pieces of state: base scale, zoom, scroll origin and client size. World coordinates are
 * multiplied by scale and zoom, then the scroll origin is subtracted in device pixels. Sheet tests
 * share a fixture with 10 pixels per world unit, while the plot test derives its scale from the
 * client size. Tests that compare the log clear it first, since earlier setup calls are recorded
 * too.
 */
#include "foundation/GrafUtil.h"

#include <gtest/gtest.h>

namespace {

struct SheetLayer : ::testing::Test {
    RecordingGrafTarget target;
    // The target is declared first so that it is constructed before the layer receives its
    // address, and destroyed after it.
    GrafUtil layer{&target, &target};
    void SetUp() override {
        target.clientSize = ISize{1000, 800};
        layer.SetBaseScale(10.0, 10.0);
    }
};

} // namespace

TEST_F(SheetLayer, TransformsWithAndWithoutScrollOrigin) {
    layer.SetScrollOrigin(IPoint{100, 50});
    // The parentheses around the braced value keep the preprocessor from splitting the macro
    // argument at its commas.
    EXPECT_EQ(layer.WorldToDevice(DPoint(12.34, 5.25), true),
              (IPoint{23, 3})); // 123.4-100, 52.5->53-50
    EXPECT_EQ(layer.WorldToDevice(DPoint(-0.25, 0.25), false),
              (IPoint{-3, 3})); // halves away from zero
    // The inverse adds the scroll origin before dividing: (20+100)/10 = 12 and (0+50)/10 = 5.
    EXPECT_EQ(layer.DeviceToWorld(20, 0, true), DPoint(12.0, 5.0));
    EXPECT_EQ(layer.DeviceToWorld(20, 0, false), DPoint(2.0, 0.0));
    EXPECT_EQ(layer.WorldToDeviceRect(DRect(10, 5, 20, 10), true), (IRect{0, 0, 100, 50}));
    EXPECT_EQ(layer.DeviceToWorldRect(IRect{0, 0, 100, 50}), DRect(10, 5, 20, 10));
    layer.SetZoom(2.0, 0, 0);
    // One pixel is 1/(10*2) = 0.05 world units, so the zoom counts as well as the base scale.
    EXPECT_EQ(layer.GetPixelSize(), DPoint(0.05, 0.05));
}

TEST_F(SheetLayer, ZoomIsClampedAndKeepsTheAnchor) {
    layer.SetZoom(25.0);
    EXPECT_DOUBLE_EQ(layer.GetZoom(), 10.0);
    layer.SetZoom(0.01);
    EXPECT_DOUBLE_EQ(layer.GetZoom(), 0.1);

    layer.SetZoom(1.0, 0, 0);
    layer.SetScrollOrigin(IPoint{2000, 2000});
    const DPoint centre = layer.DeviceToWorld(500, 400, true);
    // The centre is world (250, 240), so at 20 pixels per unit the origin has to become (4500,
    // 4400).
    layer.SetZoom(2.0); // -1, -1: the centre of the client area stays
    EXPECT_EQ(layer.DeviceToWorld(500, 400, true), centre);

    const DPoint under = layer.DeviceToWorld(100, 700, true);
    // The anchor is a device position: world (230, 255) lies under (100, 700) and must still lie
    // there at 40 pixels per unit.
    layer.SetZoom(4.0, 100, 700);
    EXPECT_EQ(layer.DeviceToWorld(100, 700, true), under);

    // Zooming out near the sheet's corner cannot scroll before the origin.
    layer.SetScrollOrigin(IPoint{0, 0});
    layer.SetZoom(0.5);
    EXPECT_EQ(layer.GetScrollOrigin(), (IPoint{0, 0}));
}

TEST_F(SheetLayer, ZoomingBackAfterTheCornerStoppedAZoomShowsTheViewAsItWas) {
    layer.SetZoom(1.0, 0, 0);
    layer.SetScrollOrigin(IPoint{300, 100});
    const DPoint centre = layer.DeviceToWorld(500, 400, true); // (80, 50)
    layer.SetZoom(0.5);
    EXPECT_EQ(layer.GetScrollOrigin(), (IPoint{0, 0})) << "the corner stops it (-100, -150)";
    EXPECT_NE(layer.DeviceToWorld(500, 400, true), centre);
    // A second stopped zoom must not replace the remembered centre (80, 50) with the one now
    // visible, (200, 160).
    layer.SetZoom(0.25);
    EXPECT_EQ(layer.GetScrollOrigin(), (IPoint{0, 0}));
    // The origin follows from the remembered centre: 80*10-500 = 300 and 50*10-400 = 100. Starting
    // from the visible centre would give (1500, 1200).
    layer.SetZoom(1.0);
    EXPECT_EQ(layer.GetScrollOrigin(), (IPoint{300, 100})) << "the view as it was";
    EXPECT_EQ(layer.DeviceToWorld(500, 400, true), centre);
    layer.SetZoom(2.0);
    EXPECT_EQ(layer.GetScrollOrigin(), (IPoint{1100, 600}));

    // A scroll since the last zoom: the centre the view shows now stays.
    layer.SetZoom(0.5);
    // Setting the scroll origin discards the remembered centre, so the next zoom works from what
    // is visible: (10+500)/5 = 102 and (20+400)/5 = 84.
    layer.SetScrollOrigin(IPoint{10, 20});
    const DPoint scrolled = layer.DeviceToWorld(500, 400, true); // (102, 84)
    layer.SetZoom(1.0);
    EXPECT_EQ(layer.DeviceToWorld(500, 400, true), scrolled);
    // So does a zoom with an anchor, and a resize.
    layer.SetZoom(1.0);
    layer.SetScrollOrigin(IPoint{300, 100});
    layer.SetZoom(0.5);
    // The zoom value does not change here, yet the explicit anchor is enough to drop the
    // remembered centre (80, 50).
    layer.SetZoom(0.5, 0, 0);
    layer.SetZoom(1.0);
    EXPECT_EQ(layer.GetScrollOrigin(), (IPoint{500, 400})) << "(100, 80) at the centre";
    layer.SetScrollOrigin(IPoint{300, 100});
    layer.SetZoom(0.5);
    // No call tells the layer about the resize; the next zoom has to notice the new client size
    // and use its centre, (300, 200) in pixels.
    target.clientSize = ISize{600, 400};
    layer.SetZoom(1.0);
    EXPECT_EQ(layer.GetScrollOrigin(), (IPoint{300, 200})) << "(60, 40) at the centre";
}

TEST_F(SheetLayer, SnapToPixelAndAspect) {
    layer.SetZoom(1.0, 0, 0);
    // Snapping rounds in device pixels and converts back: 10.4 becomes 10, and the half in 10.5
    // goes up to 11.
    EXPECT_EQ(layer.SnapToPixel(DPoint(1.04, 1.05)), DPoint(1.0, 1.1));
    EXPECT_EQ(layer.SnapToPixel(DPoint(-1.05, 0.0)), DPoint(-1.1, 0.0));
    layer.SetAspectRatio(2.0);
    // The ratio only ever shrinks a coordinate here: above 1 it divides y, below 1 it multiplies
    // x.
    EXPECT_EQ(layer.ApplyAspectRatio(DPoint(0.45, 0.45)), DPoint(0.45, 0.225));
    layer.SetAspectRatio(0.5);
    EXPECT_EQ(layer.ApplyAspectRatio(DPoint(0.45, 0.45)), DPoint(0.225, 0.45));
    EXPECT_EQ(layer.RemoveAspectRatio(layer.ApplyAspectRatio(DPoint(3, 4))), DPoint(3, 4));
}

TEST_F(SheetLayer, DrawModesOutside1To16AreIgnored) {
    for (const int mode : {0, 17, -1}) {
        // The setter returns the mode in force before the call, so a rejected value shows up as
        // Copy both here and in the getter.
        EXPECT_EQ(layer.SetDrawMode(mode), kDrawModeCopy) << mode;
        EXPECT_EQ(layer.GetDrawMode(), kDrawModeCopy) << mode;
    }
    for (const int mode : {1, 16}) {
        layer.SetDrawMode(mode);
        EXPECT_EQ(layer.GetDrawMode(), mode);
    }
}

TEST_F(SheetLayer, PrintingMapsColoursAndForcesCopy) {
    EXPECT_EQ(layer.SetDrawMode(kDrawModeXor), kDrawModeCopy);
    EXPECT_EQ(layer.GetDrawMode(), kDrawModeXor);
    EXPECT_FALSE(layer.SetPrinting(true));
    // While printing, the getter reports the forced Copy, whereas the setter's return value is the
    // mode the caller chose.
    EXPECT_EQ(layer.GetDrawMode(), kDrawModeCopy);
    // Saving and restoring the mode while printing keeps the chosen one.
    const int old = layer.SetDrawMode(kDrawModeCopy);
    EXPECT_EQ(old, kDrawModeXor);
    layer.SetDrawMode(old);
    target.calls.clear();
    layer.SelectPen(kColourBlack);
    layer.SelectPen(kColourYellow, 2);
    layer.SelectPen(kColourWhite);
    layer.SelectPen(0x0000FF);
    layer.SelectBrush(kColourBlack);
    layer.SelectBrush(kColourWhite);
    // The whole log is compared, so an extra or reordered call fails too. Black pens turn white,
    // yellow and white pens turn black, other colours pass through, and both brushes end up white.
    const std::vector<std::string> expected = {"pen #FFFFFF 1 0", "pen #000000 2 0",
                                               "pen #000000 1 0", "pen #0000FF 1 0",
                                               "brush #FFFFFF",   "brush #FFFFFF"};
    EXPECT_EQ(target.calls, expected);
    // The previous settings come back as the caller chose them, not as mapped.
    EXPECT_EQ(layer.SelectPen(kColourBlack).colour, 0x0000FFu);
    EXPECT_TRUE(layer.SetPrinting(false));
    EXPECT_EQ(layer.GetDrawMode(), kDrawModeXor);
    EXPECT_EQ(target.calls.back(), "bkmode 2");
}

TEST_F(SheetLayer, PushDCDrawsIntoTheOtherTargetUntilPopped) {
    RecordingGrafTarget memory;
    layer.SetZoom(1.0, 0, 0);
    layer.SelectPen(0x00FF00, 3);
    layer.PushDC(&memory);
    EXPECT_EQ(memory.calls.front(), "pen #00FF00 3 0"); // the state follows into the new target
    target.calls.clear();
    layer.DrawLine(DPoint(1, 1), DPoint(2, 3));
    EXPECT_TRUE(target.calls.empty());
    EXPECT_EQ(memory.calls.back(), "lineto 20,30");
    // A null pointer pops the pushed target. This must happen before the local memory target goes
    // out of scope, because the fixture's layer outlives it.
    layer.PushDC(nullptr);
    layer.PushDC(nullptr); // popping past the window's target does nothing
    EXPECT_EQ(layer.DrawRect(DRect(3, 3, 1, 1)), (IRect{10, 10, 30, 30}));
    EXPECT_EQ(target.calls.back(), "rect 10,10,30,30 outline");
}

TEST_F(SheetLayer, TextBitmapsAndWindowServices) {
    layer.SetZoom(2.0, 0, 0);
    FontSpec font;
    font.height = 13;
    layer.SelectFont(font);
    // 3 characters of 7 pixels at height 26 -> 14 pixels each = 42 pixels = 2.1 world units at 20
    // px/unit.
    EXPECT_EQ(layer.MeasureText("abc", 1.0), DPoint(2.1, 1.3));
    // The result is the position after the text: x advances by the measured 2.1 and y stays.
    EXPECT_EQ(layer.DrawTextAt("abc", DPoint(1, 1), 1.0), DPoint(3.1, 1.0));

    EXPECT_EQ(layer.DrawBitmapResource(500, DPoint(1, 1)), IRect{}); // does not load: nothing drawn
    target.resources.push_back({500, ISize{16, 8}});
    // The size scales with the zoom: 16*2 = 32 and 8*2 = 16 pixels, added to the corner at (20,
    // 20).
    EXPECT_EQ(layer.DrawBitmapResource(500, DPoint(1, 1)), (IRect{20, 20, 52, 36}));
    EXPECT_EQ(layer.DrawBitmap(BitmapRef{nullptr, 16, 8}, DPoint(1, 1), 0.0, 0.0, true, 4),
              (IRect{20, 20, 36, 28})); // factor 0 keeps the bitmap's own size

    layer.SetStatusText("Ready");
    EXPECT_EQ(layer.GetStatusText(), "Ready");
    // Both cursor setters return the previous cursor and share one record of it, so the system
    // call below gives back 1177.
    EXPECT_EQ(layer.SetCursorResource(1177), 0);
    EXPECT_EQ(layer.SetCursorSystem(32512), 1177);
}

TEST_F(SheetLayer, ShapeKindsReversedRectanglesAndScaledBitmaps) {
    layer.SetZoom(1.0, 0, 0);
    static const struct {
        int kind;
        const char* call; // what the target is asked to draw, "" for nothing
    } kinds[] = {
        {kShapeNone, ""},
        {kShapeOutline, "rect 10,10,30,30 outline"},
        {kShapeFill, "rect 10,10,30,30 fill"},
        {kShapeBoth, "rect 10,10,30,30 outline fill"},
    };
    for (const auto& k : kinds) {
        target.calls.clear();
        // The rectangle is returned even for the kind that draws nothing, so callers can't take it
        // as proof of drawing.
        EXPECT_EQ(layer.DrawRect(DRect(1, 1, 3, 3), k.kind), (IRect{10, 10, 30, 30}));
        // The empty check comes first because calling back() on an empty vector is undefined.
        EXPECT_EQ(target.calls.empty() ? "" : target.calls.back(), std::string(k.call)) << k.kind;
    }
    // An ellipse of a rectangle given corner to corner backwards is the same ellipse.
    target.calls.clear();
    // Without a kind argument an ellipse is outlined and filled, while DrawRect defaults to the
    // outline alone.
    EXPECT_EQ(layer.DrawEllipse(DRect(3, 3, 1, 1)), (IRect{10, 10, 30, 30}));
    EXPECT_EQ(target.calls.back(), "ellipse 10,10,30,30 outline fill");
    // Width and height factors scale the bitmap with the zoom.
    layer.SetZoom(2.0, 0, 0);
    // Each side is size * zoom * factor: 10*2*1.5 = 30 and 20*2*0.5 = 20 pixels.
    EXPECT_EQ(layer.DrawBitmap(BitmapRef{nullptr, 10, 20}, DPoint(1, 1), 1.5, 0.5, false, 0),
              (IRect{20, 20, 50, 40}));
}

TEST(PlotLayer, WorldHundredSpansTheClient) {
    RecordingGrafTarget target;
    target.clientSize = ISize{400, 200};
    GrafUtil plot(&target, &target, GrafUtil::Mapping::Plot);
    // Each axis has its own scale, 400/100 = 4 and 200/100 = 2 pixels per unit, so plots stretch
    // with the window.
    EXPECT_EQ(plot.WorldToDevice(DPoint(100, 100)), (IPoint{400, 200}));
    EXPECT_EQ(plot.WorldToDevice(DPoint(50, 25)), (IPoint{200, 50}));
    plot.SetZoom(2.0, -1, -1);
    EXPECT_EQ(plot.WorldToDevice(DPoint(50, 25)), (IPoint{400, 100}));
    // Zooming about the centre leaves the origin at zero in this mapping, unlike on a sheet.
    EXPECT_EQ(plot.GetScrollOrigin(), (IPoint{0, 0}));

    RecordingGrafTarget page;
    plot.BeginExternalTarget(&page, ISize{800, 1000});
    EXPECT_TRUE(plot.IsExternalTarget());
    // The page size replaces the client size but the zoom of 2 stays: 800*2 = 1600 and 1000*2 =
    // 2000.
    EXPECT_EQ(plot.WorldToDevice(DPoint(100, 100)), (IPoint{1600, 2000}));
    plot.EndExternalTarget();
    EXPECT_FALSE(plot.IsExternalTarget());
    EXPECT_EQ(plot.WorldToDevice(DPoint(100, 100)), (IPoint{800, 400}));

    target.clientSize = ISize{0, 0}; // a window not shown yet keeps a finite mapping
    // The result matches a client size taken as 1 pixel: 1/100*2 = 0.02 pixels per unit, and
    // 1/0.02 = 50.
    EXPECT_EQ(plot.DeviceToWorld(1, 1), DPoint(50, 50));
}
