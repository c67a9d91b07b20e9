/*
 * Keeps the one active sheet for the process and compares coordinates at pixel precision for the
 * wiring code. The comparisons take their grid from WiringLayer, so their result depends on the
 * layer in use as well as on the points.
 */
#include "wiring/WireSheet.h"

#include <cmath>

#include "foundation/HeadlessGrafTarget.h"
#include "foundation/Singleton.h"

namespace {

struct ActiveSheetSlot {
    WireSheet* sheet = nullptr;
};

// The layer used while no sheet is active: 10 pixels per sheet unit, zoom 1.
struct FallbackLayer {
    // Must stay declared before layer, which is built from its address: members are constructed in
    // declaration order.
    HeadlessGrafTarget target;
    GrafUtil layer{&target, &target};
};

} // namespace

KvColour WirePreferences::ChoiceColour() const {
    switch (colourChoice) {
    case 0:
        return kWireYellow;
    case 1:
        return kWireGreen;
    case 2:
        return kWireBlue;
    default:
        return customColour;
    }
}

WireSheet* GetActiveWireSheet() {
    return Singleton<ActiveSheetSlot>::Instance().sheet;
}

void SetActiveWireSheet(WireSheet* sheet) {
    Singleton<ActiveSheetSlot>::Instance().sheet = sheet;
}

GrafUtil& WiringLayer() {
    if (WireSheet* s = GetActiveWireSheet())
        return s->GetLayer();
    return Singleton<FallbackLayer>::Instance().layer;
}

bool IsNoPoint(const DPoint& p) {
    // The comparison is exact because the marker lies so close to zero that a tolerance would also
    // match the sheet's origin.
    return p.x == kNoPoint.x && p.y == kNoPoint.y;
}

bool CoordsEqual(double a, double b, int axis, int n) {
    GrafUtil& layer = WiringLayer();
    DPoint pa = axis == 0 ? DPoint(a, 0) : DPoint(0, a);
    DPoint pb = axis == 0 ? DPoint(b, 0) : DPoint(0, b);
    pa = layer.SnapToPixel(pa);
    pb = layer.SnapToPixel(pb);
    DPoint pixel = layer.GetPixelSize();
    // At 0.1 units per pixel and n = 2, 1.0 and 1.2 are equal while 1.0 and 1.3 are not.
    double d = axis == 0 ? std::fabs(pa.x - pb.x) : std::fabs(pa.y - pb.y);
    double size = axis == 0 ? pixel.x : pixel.y;
    // Snapped values are whole pixels apart; the tolerance absorbs the
    // rounding of the division by the scale.
    return d <= n * size + size * 1e-6;
}

bool PointsCoincide(const DPoint& p, const DPoint& q) {
    GrafUtil& layer = WiringLayer();
    DPoint a = layer.SnapToPixel(p), b = layer.SnapToPixel(q);
    DPoint pixel = layer.GetPixelSize();
    // Each axis is tested alone, so points two pixels apart both ways, about 2.8 pixels in
    // distance, still coincide.
    return std::fabs(a.x - b.x) <= 2 * pixel.x * (1 + 1e-6) &&
           std::fabs(a.y - b.y) <= 2 * pixel.y * (1 + 1e-6);
}
