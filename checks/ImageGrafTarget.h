// ImageGrafTarget: a drawing target that paints into an image in memory, so
// that the pictures of the design report are drawn by the sheet's own drawing
// code without a window (the driver, the tests, a program without a screen).
//
// It draws what the sheet draws: lines of any width (solid, dashed, dotted;
// the end pixel left out), rectangles and ellipses outlined and filled, model
// bitmaps scaled to their rectangle (blended by their alpha when drawn
// transparent), the design checks' program bitmaps (CheckBitmaps.h) and text
// in a built-in 5 x 7 pixel font scaled to the font's height (bold drawn
// twice). The exclusive-or raster mode inverts into the picture.
//
// WritePngFile saves an image as an 8-bit RGB PNG (zlib-compressed, the
// chunk CRCs of zlib), through a temporary file renamed into place.
//
// Pixels are 0xAARRGGBB; colours of the layer are 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/GrafUtil.h"

class ImageGrafTarget : public GrafTarget {
public:
    // An image of that size filled with the background (0x00BBGGRR).
    ImageGrafTarget(int width, int height, KvColour background = kColourWhite);

    const RgbImage& Image() const { return m_image; }
    RgbImage TakeImage() { return std::move(m_image); }
    // The pixel as 0x00BBGGRR (for tests); 0 outside the image.
    KvColour PixelAt(int x, int y) const;

    void SetPen(const PenSpec& pen) override { m_pen = pen; }
    void SetBrush(const BrushSpec& brush) override { m_brush = brush; }
    void SetRasterMode(int mode) override { m_mode = mode; }
    void SetBackgroundMode(int mode) override { m_backgroundMode = mode; }
    void MoveTo(IPoint p) override { m_current = p; }
    void LineTo(IPoint p) override;
    void Rectangle(const IRect& r, bool outline, bool fill) override;
    void Ellipse(const IRect& r, bool outline, bool fill) override;
    ISize MeasureText(const std::string& text, const FontSpec& font) override;
    IRect DrawText(const std::string& text, IPoint topLeft, const FontSpec& font,
                   KvColour colour) override;
    // flags: bit 0 centre horizontally, bit 1 right-align, bit 2 centre
    // vertically, bit 3 bottom-align (0: top-left).
    IRect DrawTextInRect(const std::string& text, const IRect& box, int flags, const FontSpec& font,
                         KvColour colour) override;
    void DrawBitmap(const BitmapRef& bitmap, const IRect& dest, bool transparent,
                    int option) override;
    ISize BitmapResourceSize(int resourceId) override;
    void DrawBitmapResource(int resourceId, const IRect& dest, bool transparent,
                            int option) override;

private:
    void Plot(long x, long y, KvColour colour);
    void Blend(long x, long y, std::uint32_t argb);
    void DrawImage(const RgbImage& image, const IRect& dest, bool transparent);

    RgbImage m_image;
    PenSpec m_pen;
    BrushSpec m_brush;
    int m_mode = kDrawModeCopy;
    int m_backgroundMode = kBackgroundTransparent;
    IPoint m_current;
};

// The 8-bit RGB PNG of the image (its bytes).
std::string EncodePng(const RgbImage& image);
// Writes the PNG file; false, with the reason, when it cannot be written.
bool WritePngFile(const std::string& path, const RgbImage& image, std::string* error = nullptr);

// The built-in pixel font: the 5 x 7 cell of a character (bit 4 of each of
// the seven rows is the leftmost pixel) of a printable ASCII character or
// the plus-minus sign; any other character draws as a question mark.
const std::uint8_t* PixelFontGlyph(unsigned codePoint);
