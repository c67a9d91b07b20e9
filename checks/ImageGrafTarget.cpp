/*
 * Draws lines, rectangles, ellipses, text and bitmaps in software into an ARGB picture held in
 * memory, and turns such a picture into a PNG file. Shapes and glyphs reach the picture through
 * Plot, which clips and applies the draw mode; images go through Plot or, when transparent,
 * through Blend. Pen, brush, modes and current point are state kept between calls, so they have to
 * be set before the drawing call that uses them. For output, WritePngFile has EncodePng build the
 * whole file as a string and then writes it in one go.
 */
#include "checks/ImageGrafTarget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <zlib.h>

#include "checks/CheckBitmaps.h"
#include "platform/AtomicFile.h"

namespace {

// KvColour keeps red in its lowest byte, while the picture keeps blue there, so red and blue
// change places and alpha is set to opaque: 0x0000FF (red) becomes 0xFFFF0000.
std::uint32_t ToArgb(KvColour c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// The same swap backwards; alpha is dropped, so a trip through KvColour makes a pixel opaque.
KvColour FromArgb(std::uint32_t p) {
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

// The code points of a UTF-8 text (a byte that is no valid sequence counts as itself).
std::vector<unsigned> CodePoints(const std::string& text) {
    std::vector<unsigned> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow, and the mask keeps its payload
        // bits. For E2 82 AC, extra is 2 and the mask 0x0F, giving 2, then 0x82, then 0x20AC.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        unsigned cp = extra == 0 ? c : c & (0x3Fu >> extra);
        bool valid = true;
        for (int k = 1; valid && k <= extra; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        }
        // Only the lead byte is consumed, so the scan resumes at the very next byte and a valid
        // character after a broken one is still found.
        if (!valid) {
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// The glyph scale of a font: the 7-row cell and a row of spacing fill its height.
long GlyphScale(const FontSpec& font) {
    // Height may be negative, hence the abs. 16 gives scale 2, 12 rounds up to 2, 11 gives 1; tiny
    // fonts stay at 1 so that text never vanishes.
    return std::max(1L, static_cast<long>(std::lround(std::abs(font.height) / 8.0)));
}

void AppendBigEndian(std::string& out, std::uint32_t v) {
    out += static_cast<char>((v >> 24) & 0xFF);
    out += static_cast<char>((v >> 16) & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

// A PNG chunk is length, type, data, CRC. The length counts the data alone, but the CRC covers
// type and data, which is why the two are joined in body first.
void AppendChunk(std::string& out, const char type[5], const std::string& data) {
    AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.data()),
                            static_cast<uInt>(body.size()));
    AppendBigEndian(out, static_cast<std::uint32_t>(crc));
}

} // namespace

// Negative sizes become 0, which leaves an empty picture where every plot is clipped.
ImageGrafTarget::ImageGrafTarget(int width, int height, KvColour background) {
    m_image.width = std::max(0, width);
    m_image.height = std::max(0, height);
    m_image.pixels.assign(static_cast<std::size_t>(m_image.width) * m_image.height,
                          ToArgb(background));
}

// Outside the picture the result is 0, the same value as a black pixel, so callers can't tell the
// two apart.
KvColour ImageGrafTarget::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height)
        return 0;
    return FromArgb(m_image.pixels[static_cast<std::size_t>(y) * m_image.width + x]);
}

void ImageGrafTarget::Plot(long x, long y, KvColour colour) {
    if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height)
        return;
    std::uint32_t& p = m_image.pixels[static_cast<std::size_t>(y) * m_image.width + x];
    // XOR of two opaque pixels would clear alpha, so it is set again. Plotting the same colour
    // twice restores the old pixel.
    if (m_mode == kDrawModeXor)
        p = 0xFF000000u | ((p ^ ToArgb(colour)) & 0x00FFFFFFu);
    else
        p = ToArgb(colour);
}

// Mixes a source whose colours are not premultiplied, ignoring the draw mode. With alpha 128, a
// source channel of 200 over 100 gives (200*128 + 100*127) / 255 = 150. The result is always
// opaque.
void ImageGrafTarget::Blend(long x, long y, std::uint32_t argb) {
    if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height)
        return;
    const std::uint32_t a = argb >> 24;
    if (a == 0)
        return;
    std::uint32_t& p = m_image.pixels[static_cast<std::size_t>(y) * m_image.width + x];
    if (a == 255) {
        p = argb | 0xFF000000u;
        return;
    }
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t s = (argb >> shift) & 0xFF, d = (p >> shift) & 0xFF;
        out |= ((s * a + d * (255 - a)) / 255) << shift;
    }
    p = out;
}

void ImageGrafTarget::LineTo(IPoint to) {
    // Bresenham from the current point; the end pixel is left out, as on the
    // screen. Wide pens stamp a square; dashes and dots follow the pattern.
    long x = m_current.x, y = m_current.y;
    // dy is kept negative so that err can carry both axes. From (0,0) to (3,1), err starts at 2
    // and the inked points are (0,0), (1,0) and (2,1).
    const long dx = std::labs(to.x - x), dy = -std::labs(to.y - y);
    const long sx = x < to.x ? 1 : -1, sy = y < to.y ? 1 : -1;
    long err = dx + dy;
    const long w = std::max(1, m_pen.width);
    // The pattern counts steps from the start of this call, so each segment of a polyline begins
    // with ink.
    long step = 0;
    while (!(x == to.x && y == to.y)) {
        bool ink = true;
        if (m_pen.style == kPenDot)
            ink = step % 2 == 0;
        else if (m_pen.style == kPenDash)
            ink = step % 6 < 4;
        if (ink)
            for (long oy = 0; oy < w; ++oy)
                for (long ox = 0; ox < w; ++ox)
                    Plot(x - w / 2 + ox, y - w / 2 + oy, m_pen.colour);
        ++step;
        // Both tests need the error from before either step; a diagonal move passes both.
        const long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    // The next LineTo starts here and inks this point, so joined segments don't draw it twice.
    m_current = to;
}

// Corners may come in either order; the right and bottom edges are excluded. The outline lies
// inside the box: for 0..10 and pen width 2 it takes columns 0, 1, 8 and 9. It is drawn after the
// fill so that it stays on top.
void ImageGrafTarget::Rectangle(const IRect& r, bool outline, bool fill) {
    const long l = std::min(r.left, r.right), ri = std::max(r.left, r.right);
    const long t = std::min(r.top, r.bottom), b = std::max(r.top, r.bottom);
    if (fill && !m_brush.hollow)
        for (long y = t; y < b; ++y)
            for (long x = l; x < ri; ++x)
                Plot(x, y, m_brush.colour);
    if (!outline)
        return;
    const long w = std::max(1, m_pen.width);
    for (long y = t; y < b; ++y)
        for (long x = l; x < ri; ++x)
            if (x < l + w || x >= ri - w || y < t + w || y >= b - w)
                Plot(x, y, m_pen.colour);
}

void ImageGrafTarget::Ellipse(const IRect& r, bool outline, bool fill) {
    const double l = std::min(r.left, r.right), ri = std::max(r.left, r.right);
    const double t = std::min(r.top, r.bottom), b = std::max(r.top, r.bottom);
    const double cx = (l + ri) / 2.0, cy = (t + b) / 2.0;
    const double ax = (ri - l) / 2.0, ay = (b - t) / 2.0;
    // A flat box would divide by zero below.
    if (ax <= 0 || ay <= 0)
        return;
    const double w = std::max(1, m_pen.width);
    for (long y = static_cast<long>(t); y < static_cast<long>(b); ++y)
        for (long x = static_cast<long>(l); x < static_cast<long>(ri); ++x) {
            // Pixels are judged by their centres. In a 10 by 10 box with pen width 1, row 5, x = 0
            // lies within the outer ellipse (0.82) but outside the inner one (1.28), so it is
            // outline; x = 1 is already inside.
            const double px = x + 0.5 - cx, py = y + 0.5 - cy;
            const double outer = (px * px) / (ax * ax) + (py * py) / (ay * ay);
            if (outer > 1.0)
                continue;
            // A pen as wide as the radius leaves no inner ellipse, and the whole shape becomes
            // outline.
            const double ix = std::max(ax - w, 0.0), iy = std::max(ay - w, 0.0);
            const bool inner = ix > 0 && iy > 0 && (px * px) / (ix * ix) + (py * py) / (iy * iy) < 1.0;
            if (outline && !inner)
                Plot(x, y, m_pen.colour);
            else if (fill && !m_brush.hollow)
                Plot(x, y, m_brush.colour);
        }
}

// Each code point advances 6 cells, 5 for the glyph and 1 for spacing. Two characters at height 16
// measure 24 by 16; at height 12 the scale rounds up to 2, so the height is 16 rather than 12.
ISize ImageGrafTarget::MeasureText(const std::string& text, const FontSpec& font) {
    const long s = GlyphScale(font);
    const long count = static_cast<long>(CodePoints(text).size());
    return ISize{count * 6 * s, std::max(8 * s, static_cast<long>(std::abs(font.height)))};
}

// Returns the measured box, whose background is painted in the brush colour, not in a colour of
// its own. Empty text gives a box of zero width.
IRect ImageGrafTarget::DrawText(const std::string& text, IPoint topLeft, const FontSpec& font,
                                KvColour colour) {
    const ISize extent = MeasureText(text, font);
    const IRect box{topLeft.x, topLeft.y, topLeft.x + extent.cx, topLeft.y + extent.cy};
    if (m_backgroundMode == kBackgroundOpaque && !m_brush.hollow)
        for (long y = box.top; y < box.bottom; ++y)
            for (long x = box.left; x < box.right; ++x)
                Plot(x, y, m_brush.colour);
    const long s = GlyphScale(font);
    const long top = topLeft.y + (extent.cy - 8 * s) / 2;
    long x0 = topLeft.x;
    // Bold draws each dot again one pixel to the right. That fits in the spacing column, so
    // MeasureText needs no case for it.
    const int passes = font.weight >= 600 ? 2 : 1;
    for (unsigned cp : CodePoints(text)) {
        // The pointer is read at once, so the lookup has to yield seven rows for every code point.
        // Bit 4 of a row is the leftmost column.
        const std::uint8_t* glyph = PixelFontGlyph(cp);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (!(glyph[row] & (1u << (4 - col))))
                    continue;
                for (int pass = 0; pass < passes; ++pass)
                    for (long oy = 0; oy < s; ++oy)
                        for (long ox = 0; ox < s; ++ox)
                            Plot(x0 + col * s + ox + pass, top + row * s + oy, colour);
            }
        x0 += 6 * s;
    }
    return box;
}

// Flag 1 centres and 2 aligns right, 4 centres vertically and 8 aligns to the bottom; centring
// wins if both are set. Text larger than the box is not clipped to it and, when centred, sticks
// out on both sides.
IRect ImageGrafTarget::DrawTextInRect(const std::string& text, const IRect& box, int flags,
                                      const FontSpec& font, KvColour colour) {
    const ISize e = MeasureText(text, font);
    long x = box.left, y = box.top;
    if (flags & 1)
        x = box.left + (box.Width() - e.cx) / 2;
    else if (flags & 2)
        x = box.right - e.cx;
    if (flags & 4)
        y = box.top + (box.Height() - e.cy) / 2;
    else if (flags & 8)
        y = box.bottom - e.cy;
    return DrawText(text, IPoint{x, y}, font, colour);
}

// Scales by nearest pixel. A picture with fewer pixels than its size claims is refused, as the
// loops index without further checks.
void ImageGrafTarget::DrawImage(const RgbImage& image, const IRect& dest, bool transparent) {
    if (image.width <= 0 || image.height <= 0 || dest.IsRectEmpty() ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height)
        return;
    const long w = dest.Width(), h = dest.Height();
    for (long y = 0; y < h; ++y) {
        const long sy = y * image.height / h;
        for (long x = 0; x < w; ++x) {
            // Rounding down keeps sx below the image width: 4 pixels stretched over 8 are read as
            // 0, 0, 1, 1, 2, 2, 3, 3.
            const long sx = x * image.width / w;
            const std::uint32_t p = image.pixels[static_cast<std::size_t>(sy) * image.width + sx];
            if (transparent)
                Blend(dest.left + x, dest.top + y, p);
            else
                Plot(dest.left + x, dest.top + y, FromArgb(p));
        }
    }
}

void ImageGrafTarget::DrawBitmap(const BitmapRef& bitmap, const IRect& dest, bool transparent,
                                 int) {
    // A window-side handle is nothing this target can read.
    if (bitmap.pixels)
        DrawImage(*bitmap.pixels, dest, transparent);
}

// An unknown id measures 0 by 0, in step with DrawBitmapResource, which then draws nothing.
ISize ImageGrafTarget::BitmapResourceSize(int resourceId) {
    const RgbImage* image = GetCheckBitmap(resourceId);
    return image ? ISize{image->width, image->height} : ISize{0, 0};
}

void ImageGrafTarget::DrawBitmapResource(int resourceId, const IRect& dest, bool transparent, int) {
    if (const RgbImage* image = GetCheckBitmap(resourceId))
        DrawImage(*image, dest, transparent);
}

// ---- PNG --------------------------------------------------------------------------------

std::string EncodePng(const RgbImage& image) {
    const std::uint32_t w = static_cast<std::uint32_t>(std::max(image.width, 0));
    const std::uint32_t h = static_cast<std::uint32_t>(std::max(image.height, 0));
    // Rows of filter byte 0 and the RGB bytes.
    std::string raw;
    raw.reserve(static_cast<std::size_t>(h) * (1 + 3 * w));
    for (std::uint32_t y = 0; y < h; ++y) {
        raw += '\0';
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t p = image.pixels[static_cast<std::size_t>(y) * w + x];
            raw += static_cast<char>((p >> 16) & 0xFF);
            raw += static_cast<char>((p >> 8) & 0xFF);
            raw += static_cast<char>(p & 0xFF);
        }
    }
    // compressBound gives the worst case, so the buffer is large enough; compress2 then replaces
    // packedSize with the real length, to which the string is cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    AppendBigEndian(header, w);
    AppendBigEndian(header, h);
    header += static_cast<char>(8); // bit depth
    header += static_cast<char>(2); // colour type: RGB
    header += std::string(3, '\0'); // compression, filter, interlace
    // The format wants IHDR first and IEND last.
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", std::string());
    return png;
}

bool WritePngFile(const std::string& path, const RgbImage& image, std::string* error) {
    // PNG allows no zero dimension, so an empty picture is refused before encoding. The error text
    // is set only on failure, and error may be null.
    if (image.width <= 0 || image.height <= 0) {
        if (error)
            *error = "The picture is empty.";
        return false;
    }
    const std::string bytes = EncodePng(image);
    if (bytes.empty()) {
        if (error)
            *error = "The picture could not be compressed.";
        return false;
    }
    const FileResult written = WriteFileAtomically(path, bytes);
    if (!written && error)
        *error = written.error.empty() ? "Cannot write " + path : written.error;
    return written.ok;
}
