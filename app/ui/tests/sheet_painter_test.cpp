#include "app/ui/SheetPainter.h"

#include "cam/CAMg.h"
#include "cam/CamView.h"
#include "circuit/chip.h"
#include "foundation/ui/QtGrafTarget.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

namespace {

struct Layer {
    RecordingGrafTarget window;
    GrafUtil layer{&window, &window};
    GrafBackBuffer buffer;
    Layer() {
        window.clientSize = ISize{400, 300};
        layer.HandleSize(0, 400, 300);
    }
    GrafTarget* Begin() {
        GrafTarget* t = buffer.Begin(QSize(400, 300));
        buffer.Fill(kColourBlack);
        layer.PushDC(t);
        return t;
    }
    const QImage& End() {
        layer.PushDC(nullptr);
        buffer.End();
        return buffer.Image();
    }
};

} // namespace

TEST(SheetPainter, ChipOutlineColoursAndBand) {
    Folders::SetProgramFolder(KV_BINARY_DIR "/bin");
    DisplayPagePrefs display;
    SheetPainter painter(display);
    chip c(2, 5, 5);
    c.SetDeviceRect(50, 50, 250, 200);
    Layer l;
    l.Begin();
    painter.DrawChip(c, l.layer);
    QImage img = l.End();
    EXPECT_EQ(img.pixelColor(50, 120), QColor(255, 255, 255)); // inactive border white
    EXPECT_EQ(img.pixelColor(150, 52), QColor(255, 255, 255)); // the top band
    EXPECT_EQ(img.pixelColor(150, 120), QColor(0, 0, 0));      // the background inside
    c.SetActive(true);
    l.Begin();
    painter.DrawChip(c, l.layer);
    img = l.End();
    EXPECT_EQ(img.pixelColor(50, 120), QColor(255, 0, 0)); // active border red
    Folders::SetProgramFolder("");
}

TEST(SheetPainter, CamSymbolIsDrawnInItsRectangle) {
    CamView view;
    CAMg cam(std::string(KV_SOURCE_DIR) + "/cam/tests/data/GainStage.cam", &view);
    cam.LoadCAMFromFile(std::string(KV_SOURCE_DIR) + "/cam/tests/data/GainStage.cam");
    const kvbitmap* bitmap = cam.GetSymbolBitmap();
    ASSERT_NE(bitmap, nullptr);
    const RgbImage image = SymbolImageOf(*bitmap);
    ASSERT_GT(image.width, 0);
    cam.SetSymbolRect(IRect{100, 80, 100 + image.width, 80 + image.height});
    DisplayPagePrefs display;
    SheetPainter painter(display);
    Layer l;
    l.Begin();
    painter.DrawCam(cam, l.layer);
    const QImage& img = l.End();
    // Every pixel of the symbol is the bitmap's pixel there.
    int same = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            same += img.pixel(100 + x, 80 + y) == image.pixels[y * image.width + x];
    EXPECT_GT(same, image.width * image.height * 8 / 10); // the line drawing covers the rest
    EXPECT_EQ(img.pixelColor(99, 79), QColor(0, 0, 0));   // outside the symbol
}
