/*
 * Turns doubles into longs with defined results for every input and does the comparing, hit
 * testing, intersecting and measuring for world points and rectangles. Both conversions settle the
 * fraction first and then go through one shared clamp. Hit tests and intersections work on
 * normalised copies, so swapped corners do no harm and the inputs stay as they were.
 */
#include "foundation/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

long ClampToLong(double v) {
    if (std::isnan(v))
        return 0;
    // The largest double below 2^63 is exactly representable; comparing
    // against it keeps the conversion defined.
    constexpr double hi = 9223372036854774784.0;
    constexpr double lo = -9223372036854775808.0;
    if (v >= hi)
        return std::numeric_limits<long>::max();
    if (v <= lo)
        return std::numeric_limits<long>::min();
    return static_cast<long>(v);
}

} // namespace

long RoundToLong(double value) {
    // std::round rounds halves away from zero, as the drawing code expects.
    return ClampToLong(std::round(value));
}

long TruncateToLong(double value) {
    return ClampToLong(std::trunc(value));
}

// Closeness is not transitive: x values 0, 0.8e-6 and 1.6e-6 match their neighbours, yet the first
// and last differ, so this must not serve as a key for sorting or hashing.
bool DPoint::operator==(const DPoint& o) const {
    return std::fabs(x - o.x) <= kDPointTolerance && std::fabs(y - o.y) <= kDPointTolerance;
}

void DRect::SetCorners(const DPoint& a, const DPoint& b) {
    left = a.x;
    top = a.y;
    right = b.x;
    bottom = b.y;
}

void DRect::NormalizeRect() {
    if (top > bottom)
        std::swap(top, bottom);
    if (left > right)
        std::swap(left, right);
}

bool DRect::PtInRect(const DPoint& p) const {
    DRect n = *this;
    n.NormalizeRect();
    return p.x > n.left && p.x < n.right && p.y > n.top && p.y < n.bottom;
}

bool DRect::IsRectNull() const {
    return top == 0.0 && bottom == 0.0 && left == 0.0 && right == 0.0;
}

bool DRect::IntersectRect(const DRect& a, const DRect& b) {
    DRect na = a, nb = b;
    na.NormalizeRect();
    nb.NormalizeRect();
    DRect r(std::max(na.left, nb.left), std::max(na.top, nb.top), std::min(na.right, nb.right),
            std::min(na.bottom, nb.bottom));
    // Touching edges do not overlap: 0..10 and 10..20 give left 10 and right 10.
    if (r.left >= r.right || r.top >= r.bottom) {
        *this = DRect();
        return false;
    }
    *this = r;
    return true;
}

double PointDistance(const DPoint& p, const DPoint& q) {
    return std::hypot(p.x - q.x, p.y - q.y);
}

double SegmentDistance(const DPoint& a, const DPoint& b, const DPoint& p, double zoom) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const double pax = p.x - a.x, pay = p.y - a.y;
    const double pbx = p.x - b.x, pby = p.y - b.y;
    // Equal end points give len2 = 0 and leave here, as does NaN.
    if (!(pax * pax + pay * pay < len2 && pbx * pbx + pby * pby < len2))
        return kFarDistance;
    if (std::fabs(dx) > 1e-10 || std::fabs(dy) > 1e-10) {
        // The test above keeps t between 0 and 1, so no clamp is needed. A (0,0), B (10,0), P
        // (4,3) give t = 0.4 and distance 3.
        const double t = (dx * pax + dy * pay) / len2;
        return std::hypot(t * dx - pax, t * dy - pay) * zoom;
    }
    return std::hypot(pax, pay) * zoom;
}
