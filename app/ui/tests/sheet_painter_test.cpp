#include "app/ui/SheetPainter.h"

#include "app/SelectionManager.h"
#include "cam/CAMg.h"
#include "cam/CamView.h"
#include "cam/io_cells.h"
#include "checks/CheckBitmaps.h"
#include "circuit/chip.h"
#include "foundation/Singleton.h"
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

namespace {

const std::string kLibrary = KV_SOURCE_DIR "/Libraries/KorvaneZephan/";

// A module of the library (or of the CAM tests) with its symbol laid out at
// (100, 80) in its bitmap's size.
struct PlacedCam {
    CamView view;
    std::unique_ptr<CAMg> cam;
    RgbImage image;
    IRect symbol{};
    PlacedCam(const std::string& path, const std::string& symbolNames,
              std::unique_ptr<CAMg> made = nullptr) {
        cam = made ? std::move(made) : std::make_unique<CAMg>("CAMg_test", &view);
        EXPECT_EQ(cam->LoadCAMFromFile(path), 0) << cam->GetMessageText();
        cam->SetCurrentSymbolNames(symbolNames);
        image = SymbolImageOf(*cam->GetSymbolBitmap());
        symbol = IRect{100, 80, 100 + image.width, 80 + image.height};
        cam->SetSymbolRect(symbol);
    }
    QRgb Own(int x, int y) const {
        return image.pixels[static_cast<size_t>(y) * image.width + x] & 0xFFFFFF;
    }
};

QRgb At(const QImage& img, long x, long y) {
    return img.pixel(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF;
}

// The colour reference as the picture's RGB.
QRgb Rgb(KvColour c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

} // namespace

// A selected CAM shows its symbol combined with the display page's selection
// colour (the white body takes the colour, the black frame stays black); a
// selected chip is filled with the selected chip background.
TEST(SheetPainter, SelectionIsDrawnInTheDisplayColours) {
    PlacedCam placed(kLibrary + "GainInv.cam", " body glyph");
    DisplayPagePrefs display;
    SheetPainter painter(display);
    SelectionManager& selection = Singleton<SelectionManager>::Instance();
    const int rx = 30, ry = 5; // a pixel of the white body clear of the glyph
    ASSERT_EQ(placed.Own(rx, ry), 0xFFFFFFu);
    ASSERT_EQ(placed.Own(0, 0), 0x000000u);
    struct Row {
        bool selected;
        KvColour colour;
        QRgb body;
    } rows[] = {{false, 0x8080FF, 0xFFFFFF}, {true, 0x8080FF, 0xFF8080}, {true, 0x00FF00, 0x00FF00}};
    for (const Row& row : rows) {
        display.colours[kSelectedItemColour] = row.colour;
        selection.Clear();
        if (row.selected)
            selection.Select(placed.cam.get());
        Layer l;
        l.Begin();
        painter.DrawCam(*placed.cam, l.layer);
        const QImage& img = l.End();
        EXPECT_EQ(At(img, 100 + rx, 80 + ry), row.body) << row.selected << " " << row.colour;
        EXPECT_EQ(At(img, 100, 80), 0x000000u) << "the frame";
        // Every pixel of the symbol (but those of the glyph drawn over it).
        const QRgb mask = row.selected ? Rgb(row.colour) : 0xFFFFFF;
        int same = 0;
        for (int y = 0; y < placed.image.height; ++y)
            for (int x = 0; x < placed.image.width; ++x)
                same += At(img, 100 + x, 80 + y) == (placed.Own(x, y) & mask);
        EXPECT_GT(same, placed.image.width * placed.image.height * 9 / 10) << row.selected;
    }
    selection.Clear();

    Folders::SetProgramFolder(KV_BINARY_DIR "/bin");
    chip c(2, 5, 5);
    c.SetDeviceRect(50, 50, 250, 200);
    for (bool selected : {false, true}) {
        selection.Clear();
        if (selected)
            selection.Select(&c);
        Layer l;
        l.Begin();
        painter.DrawChip(c, l.layer);
        EXPECT_EQ(At(l.End(), 150, 120),
                  Rgb(display.colours[selected ? kSelectedChipBackground : kUnselectedChipBackground]))
            << selected;
    }
    selection.Clear();
    Folders::SetProgramFolder("");
}

// A module whose approval mark does not hold is outlined in blue; an approved
// one and an IO cell (the chip's own, without a mark) are not. A CAM locked to
// its CAB carries the lock mark a quarter unit right of its top-left corner.
TEST(SheetPainter, UnapprovedOutlineAndLockMark) {
    const RgbImage* lock = GetCheckBitmap(SheetPainter::kLockMark);
    ASSERT_NE(lock, nullptr);
    BitmapResources::Register(SheetPainter::kLockMark, ImageFromRgb(*lock));
    struct Row {
        std::string path;
        std::string symbol;
        bool ioCell;
        bool outlined;
    } rows[] = {
        {KV_SOURCE_DIR "/cam/tests/data/GainStage.cam", "", false, true},
        {kLibrary + "GainInv.cam", " body glyph", false, false},
        {kLibrary + "KVx4x_INPUTCELL.cam", " body in_left", true, false},
    };
    DisplayPagePrefs display;
    SheetPainter painter(display);
    for (const Row& row : rows) {
        CamView view;
        PlacedCam placed(row.path, row.symbol,
                         row.ioCell ? std::make_unique<io_cells>("IOCell_test", &view) : nullptr);
        EXPECT_EQ(placed.cam->IsApproved(), !row.outlined && !row.ioCell) << row.path;
        const IRect s = placed.symbol;
        for (bool locked : {false, true}) {
            placed.cam->lockedInPresentCab = locked;
            Layer l;
            l.Begin();
            painter.DrawCam(*placed.cam, l.layer);
            const QImage& img = l.End();
            // The middle of the left edge and of the top edge, and the right edge.
            const long midY = (s.top + s.bottom) / 2, midX = (s.left + s.right) / 2;
            for (const auto& [x, y] : {std::pair{s.left, midY}, std::pair{midX, s.top},
                                       std::pair{s.right - 1, midY}})
                EXPECT_EQ(At(img, x, y) == 0x0000FF, row.outlined)
                    << row.path << " at " << x << "," << y;
            // The lock mark: 2.5 pixels (rounded) right of the corner at zoom 1.
            int shown = 0, opaque = 0;
            for (int y = 0; y < lock->height; ++y)
                for (int x = 0; x < lock->width; ++x) {
                    const std::uint32_t p = lock->pixels[static_cast<size_t>(y) * lock->width + x];
                    if ((p >> 24) == 0)
                        continue;
                    ++opaque;
                    shown += At(img, s.left + 3 + x, s.top + y) == (p & 0xFFFFFF);
                }
            ASSERT_GT(opaque, 20);
            if (locked)
                EXPECT_EQ(shown, opaque) << row.path;
            else
                EXPECT_LT(shown, opaque / 2) << row.path;
        }
    }
}

// An IO cell is named below its symbol, outside the chip: ending at the
// outline (the symbol's middle) on the left side, starting there on the right.
TEST(SheetPainter, IOCellsAreNamedBelowTheirSymbolOutsideTheChip) {
    DisplayPagePrefs display;
    display.colours[kInactiveChipText] = 0x00FFFF; // yellow, a colour of no symbol
    SheetPainter painter(display);
    // The name's pixels (smoothed edges included): yellowish, on black.
    auto isText = [](QRgb p) { return qRed(p) > 96 && qGreen(p) > 96 && qBlue(p) < 48; };
    for (const char* side : {"left", "right"}) {
        CamView view;
        auto made = std::make_unique<io_cells>("IOCell_test", &view);
        io_cells* cell = made.get();
        PlacedCam placed(kLibrary + "KVx4x_INPUTCELL.cam", " body in_left", std::move(made));
        cell->SetOrientationText(side);
        cell->SetUserVisibleInstanceName("InputCell1");
        Layer l;
        l.Begin();
        painter.DrawCam(*placed.cam, l.layer);
        const QImage& img = l.End();
        const IRect s = placed.symbol;
        const long middle = (s.left + s.right) / 2;
        int before = 0, after = 0, elsewhere = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if (!isText(At(img, x, y)))
                    continue;
                if (y >= s.bottom && y < s.bottom + 12)
                    (x < middle ? before : after) += 1;
                else
                    ++elsewhere;
            }
        EXPECT_EQ(elsewhere, 0) << side;
        if (std::string(side) == "left") {
            EXPECT_GT(before, 30) << side;
            EXPECT_EQ(after, 0) << side;
        } else {
            EXPECT_EQ(before, 0) << side;
            EXPECT_GT(after, 30) << side;
        }
    }
}
