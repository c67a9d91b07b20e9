// The design checks' program bitmaps, drawn once on first use with the image
// target (the same drawing primitives as the report pictures).
#include "checks/CheckBitmaps.h"

#include <functional>
#include <map>

#include "checks/ImageGrafTarget.h"

namespace {

// Make gives each picture this colour as its background, lets a painter draw over it and then
// clears what is left of it, so no painter may use it as ink. Its red and blue bytes are equal, so
// it reads the same in either byte order.
constexpr KvColour kKey = 0xFF00FF; // the background drawn, made transparent afterwards
constexpr KvColour kActive = 0xB06020;
constexpr KvColour kInactive = 0x808080;
constexpr KvColour kWhite = 0xFFFFFF;
constexpr KvColour kFreeUnit = 0x808080;
constexpr KvColour kUsedUnit = 0x40E040;
constexpr KvColour kSelectedUnit = 0xA0A0FF;

using Painter = std::function<void(ImageGrafTarget&)>;

// The painter runs before Make returns, so the lambdas below can capture their caller's arguments
// by reference.
RgbImage Make(int width, int height, const Painter& paint) {
    ImageGrafTarget target(width, height, kKey);
    paint(target);
    RgbImage image = target.TakeImage();
    // The image's pixels carry alpha in the top byte, so the key is compared as an opaque colour.
    // Only exact matches become 0, which is fully transparent.
    const std::uint32_t key = 0xFF000000u | 0xFF00FFu;
    for (std::uint32_t& p : image.pixels)
        if (p == key)
            p = 0;
    return image;
}

// The callers count on the end point being left out: x to x + 1 is a single pixel, and 0 to h
// covers rows 0 to h - 1.
void Line(ImageGrafTarget& t, long x1, long y1, long x2, long y2, KvColour colour) {
    t.SetPen(PenSpec{colour, 1, kPenSolid});
    t.MoveTo(IPoint{x1, y1});
    t.LineTo(IPoint{x2, y2});
}

// The right and bottom edges are one past the last pixel, as in the 7 by 9 box that fills a 7 by 9
// icon. Without filling, the brush is hollow and the fill colour has no effect.
void Box(ImageGrafTarget& t, long l, long top, long r, long b, KvColour pen, bool filled,
         KvColour fill) {
    t.SetPen(PenSpec{pen, 1, kPenSolid});
    t.SetBrush(BrushSpec{fill, !filled});
    t.Rectangle(IRect{l, top, r, b}, true, filled);
}

// A triangle pointing right inside the cell (the op-amp and comparator icons).
void Triangle(ImageGrafTarget& t, int w, int h, KvColour colour, bool filled) {
    for (int y = 0; y < h; ++y) {
        const int dist = y < h / 2 ? y : h - 1 - y;
        // Multiplying before dividing keeps the slope in whole numbers. With w = 7 and h = 9, dist
        // runs 0 to 4 and back, and span is 0, 1, 3, 4, 6, so the tip touches the last column in
        // the middle row. h must be greater than 1.
        const int span = dist * (w - 1) * 2 / (h - 1);
        if (filled)
            Line(t, 0, y, span + 1, y, colour);
        else {
            Line(t, 0, y, 1, y, colour);
            Line(t, span, y, span + 1, y, colour);
        }
    }
    Line(t, 0, 0, 0, h, colour);
}

RgbImage UnitIcon(const std::string& kind, KvColour colour, bool filled) {
    return Make(7, 9, [&](ImageGrafTarget& t) {
        if (kind == "cap") {
            // Two plates in columns 1-2 and 4-5; column 3 stays transparent between them.
            Box(t, 1, 1, 3, 8, colour, filled, colour);
            Box(t, 4, 1, 6, 8, colour, filled, colour);
        } else if (kind == "opamp") {
            Triangle(t, 7, 9, colour, filled);
        } else if (kind == "comp") {
            // One column narrower than the op-amp, which leaves column 6 for the bar at the tip.
            Triangle(t, 6, 9, colour, filled);
            Line(t, 6, 2, 6, 7, colour);
        } else { // SAR
            Box(t, 0, 0, 7, 9, colour, filled, colour);
            // On a filled box the strokes would vanish in the box's own colour, so they are black
            // there.
            const KvColour ink = filled ? 0x000000 : colour;
            Line(t, 2, 2, 5, 2, ink);
            Line(t, 2, 2, 2, 4, ink);
            Line(t, 2, 4, 5, 4, ink);
            Line(t, 4, 4, 4, 7, ink);
            Line(t, 2, 6, 5, 6, ink);
        }
    });
}

RgbImage OpenButton(KvColour colour) {
    return Make(10, 20, [&](ImageGrafTarget& t) {
        Box(t, 0, 0, 10, 20, colour, true, colour);
        // The arms start at rows 6 and 13 in column 3 and meet at rows 9 and 10 in column 6.
        for (int k = 0; k < 4; ++k) { // a chevron pointing right
            Line(t, 3 + k, 6 + k, 3 + k + 1, 6 + k, kWhite);
            Line(t, 3 + k, 13 - k, 3 + k + 1, 13 - k, kWhite);
        }
    });
}

RgbImage CloseButton(KvColour colour) {
    return Make(11, 11, [&](ImageGrafTarget& t) {
        Box(t, 0, 0, 11, 11, colour, true, colour);
        Line(t, 3, 3, 8, 8, kWhite);
        // Ends at column 2 because the end point is not drawn; both strokes thus cover columns 3
        // to 7.
        Line(t, 7, 3, 2, 8, kWhite);
    });
}

RgbImage Title(KvColour colour) {
    return Make(84, 9, [&](ImageGrafTarget& t) {
        FontSpec font;
        font.height = 8;
        t.DrawText("Resource Panel", IPoint{0, 0}, font, colour);
    });
}

RgbImage Padlock() {
    const KvColour gold = 0x00C0FF;
    return Make(8, 10, [&](ImageGrafTarget& t) {
        // The sides run down to row 4, the top row of the body, so the shackle joins it without a
        // gap.
        Line(t, 2, 1, 2, 5, gold);
        Line(t, 5, 1, 5, 5, gold);
        Line(t, 3, 0, 5, 0, gold);
        Box(t, 0, 4, 8, 10, gold, true, gold);
        Line(t, 4, 6, 4, 8, 0x000000);
    });
}

RgbImage Marker() {
    return Make(10, 10, [&](ImageGrafTarget& t) {
        for (int y = 0; y < 10; ++y) { // a yellow warning triangle
            // The width grows by two pixels every second row: 2 at rows 0 and 1, 10 at rows 8 and
            // 9. The base line and the exclamation mark are drawn later, to lie on top.
            const int half = y / 2;
            Line(t, 5 - half - 1, y, 5 + half + 1, y, kColourYellow);
        }
        Line(t, 0, 9, 10, 9, 0x0000C0);
        Line(t, 5, 3, 5, 7, 0x000000);
        Line(t, 4, 3, 4, 7, 0x000000);
        Line(t, 4, 8, 6, 8, 0x000000);
    });
}

const std::map<int, RgbImage>& Bitmaps() {
    using namespace CheckBitmap;
    // Built by the first call and not changed afterwards, so pointers into the map stay valid
    // until the program ends.
    static const std::map<int, RgbImage> bitmaps = [] {
        std::map<int, RgbImage> m;
        m[kOpenActive] = OpenButton(kActive);
        m[kOpenInactive] = OpenButton(kInactive);
        m[kCloseActive] = CloseButton(kActive);
        m[kCloseInactive] = CloseButton(kInactive);
        m[kTitleActive] = Title(kActive);
        m[kTitleInactive] = Title(kInactive);
        // The last branch of each choice below, and of UnitIcon, takes any other kind as SAR. A
        // new kind needs its own branch in all of them, or it would replace the SAR pictures.
        for (const char* kind : {"cap", "opamp", "comp", "SAR"}) {
            const std::string k = kind;
            const int free = k == "cap" ? kCapFree : k == "opamp" ? kOpampFree
                                                 : k == "comp"    ? kCompFree
                                                                  : kSarFree;
            const int used = k == "cap" ? kCapUsed : k == "opamp" ? kOpampUsed
                                                 : k == "comp"    ? kCompUsed
                                                                  : kSarUsed;
            const int selected = k == "cap"     ? kCapSelected
                                 : k == "opamp" ? kOpampSelected
                                 : k == "comp"  ? kCompSelected
                                                : kSarSelected;
            // A free unit is an outline, while used and selected units are filled and differ only
            // in colour.
            m[free] = UnitIcon(k, kFreeUnit, false);
            m[used] = UnitIcon(k, kUsedUnit, true);
            m[selected] = UnitIcon(k, kSelectedUnit, true);
        }
        m[kPadlock] = Padlock();
        m[kMarker] = Marker();
        return m;
    }();
    return bitmaps;
}

} // namespace

// The picture belongs to the shared map, so the caller must not delete it. An id without an entry,
// such as kToggleCursor, gives null.
const RgbImage* GetCheckBitmap(int resourceId) {
    const auto& bitmaps = Bitmaps();
    auto it = bitmaps.find(resourceId);
    return it == bitmaps.end() ? nullptr : &it->second;
}

// Taken from the map's keys, so the list cannot drift from what GetCheckBitmap finds. It is in
// ascending order, from 1189 to 11415.
const std::vector<int>& CheckBitmapIds() {
    static const std::vector<int> ids = [] {
        std::vector<int> out;
        for (const auto& [id, image] : Bitmaps())
            out.push_back(id);
        return out;
    }();
    return ids;
}
