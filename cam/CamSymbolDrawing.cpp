/*
 * Turns a symbol bitmap into RGB pixels and replays a line drawing through a layer. The two
 * functions share no state and can be called in either order. Drawing goes in two passes, poly
 * lines first and texts over them, with one snapped origin for both.
 */
#include "cam/CamSymbolDrawing.h"

#include <algorithm>
#include <cstdlib>

#include "cam/LineDrawing.h"
#include "cam/kvbitmap.h"

namespace {

// One pixel in the direction of the offset (one in x when there is none), so
// that a line includes its end pixel.
DPoint PixelStepToward(const DPoint& from, const DPoint& to, const GrafUtil& layer) {
    const DPoint px = layer.GetPixelSize();
    double sx = to.x > from.x ? px.x : to.x < from.x ? -px.x : 0.0;
    double sy = to.y > from.y ? px.y : to.y < from.y ? -px.y : 0.0;
    if (sx == 0.0 && sy == 0.0)
        sx = px.x;
    return DPoint(sx, sy);
}

} // namespace

// Dimensions are set only after the size test, so a bitmap with no width, no height or too few
// bytes gives an untouched RgbImage.
RgbImage SymbolImageOf(const kvbitmap& bitmap) {
    RgbImage image;
    const int w = bitmap.GetWidth();
    const int h = std::abs(bitmap.GetHeight());
    const std::vector<std::uint8_t>& bits = bitmap.GetBits();
    const std::vector<std::uint8_t>& info = bitmap.GetInfo();
    // Rows are padded to four bytes: a width of 5 takes 8.
    const size_t stride = (static_cast<size_t>(w) + 3) / 4 * 4;
    if (w <= 0 || h <= 0 || bits.size() < stride * h)
        return image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<size_t>(w) * h);
    // A positive height means the last row is stored first: with h = 20, y = 0 reads row 19.
    const bool bottomUp = bitmap.GetHeight() > 0;
    for (int y = 0; y < h; ++y) {
        const size_t row = bottomUp ? static_cast<size_t>(h - 1 - y) : static_cast<size_t>(y);
        for (int x = 0; x < w; ++x) {
            // The colour table follows a 40-byte header, four bytes an entry in the order blue,
            // green, red: index 2 starts at byte 48. An index past the table stays opaque black.
            const size_t entry = 40 + 4 * static_cast<size_t>(bits[row * stride + x]);
            std::uint32_t argb = 0xFF000000;
            if (entry + 2 < info.size())
                argb |= (std::uint32_t(info[entry + 2]) << 16) |
                        (std::uint32_t(info[entry + 1]) << 8) | info[entry];
            image.pixels[static_cast<size_t>(y) * w + x] = argb;
        }
    }
    return image;
}

void DrawLineDrawing(const LineDrawing& drawing, const DPoint& origin, GrafUtil& layer,
                     KvColour mask, bool withTexts) {
    const double zoom = layer.GetZoom();
    const DPoint o = layer.SnapToPixel(origin);
    for (const LineDrawing::PolyLine& line : drawing.GetPolyLines()) {
        if (line.points.size() < 2)
            continue;
        // The width is cut to whole pixels but kept at 1 or more: zoom 2.7 gives 2, zoom 0.5 gives
        // 1.
        layer.SelectPen(line.color.GetColorRef() & mask, std::max(1, static_cast<int>(zoom)));
        auto at = [&](const std::pair<int, int>& p) {
            const DPoint d = layer.DeviceToWorld(p.first, p.second, false);
            return layer.SnapToPixel(DPoint(o.x + zoom * d.x, o.y + zoom * d.y));
        };
        const DPoint first = at(line.points.front());
        layer.MoveTo(first);
        for (size_t i = 1; i < line.points.size(); ++i) {
            const DPoint p = at(line.points[i]);
            layer.LineTo(p + PixelStepToward(first, p, layer));
        }
    }
    if (!withTexts)
        return;
    // Background mode and font are put back at the end; the pen stays as last selected.
    const int oldMode = layer.SetBackgroundMode(kBackgroundTransparent);
    FontSpec font;
    layer.GetCurrentFont(font);
    FontSpec symbolFont = font;
    symbolFont.height = kSymbolTextPixels;
    layer.SelectFont(symbolFont);
    for (const LineDrawing::PolyText& text : drawing.GetTexts()) {
        layer.SelectPen(text.color.GetColorRef() & mask, 1);
        const DPoint d = layer.DeviceToWorld(text.x, text.y, false);
        // The floor is 9.0 / 24 = 0.375, so heights below 1.5 are raised to it.
        const double size = std::max(0.25 * text.height, kSymbolTextLeastPixels / kSymbolTextPixels);
        layer.DrawTextInRect(text.text, DPoint(o.x + zoom * d.x, o.y + zoom * d.y), size, 3);
    }
    layer.SelectFont(font);
    layer.SetBackgroundMode(oldMode);
}
