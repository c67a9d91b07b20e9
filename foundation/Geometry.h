// Sheet geometry: world points and rectangles (doubles, y growing downward), the
// integer device points and rectangles of the drawing layer, and the distance
// helpers shared by wires, routers and nets.
//
// World units are sheet units; device units are pixels of the current drawing
// target. Conversions between the two live in GrafUtil.
#pragma once

#include <cstdint>

// Two world points closer than this on both axes are the same point.
inline constexpr double kDPointTolerance = 1e-6;

// Rounds half away from zero. NaN gives 0; values beyond the range of long are
// clamped to it (a conversion of such a value would be undefined).
long RoundToLong(double value);

// Truncates toward zero with the same guards as RoundToLong.
long TruncateToLong(double value);

struct IPoint {
    long x = 0;
    long y = 0;
    friend bool operator==(const IPoint&, const IPoint&) = default;
};

struct ISize {
    long cx = 0;
    long cy = 0;
    friend bool operator==(const ISize&, const ISize&) = default;
};

// A device rectangle; right and bottom are exclusive as on the screen.
struct IRect {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
    long Width() const { return right - left; }
    long Height() const { return bottom - top; }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const IRect&, const IRect&) = default;
};

class DPoint {
public:
    double x = 0.0;
    double y = 0.0;

    DPoint() = default;
    DPoint(double px, double py) : x(px), y(py) { Sync(); }
    DPoint(const DPoint&) = default;
    DPoint& operator=(const DPoint& other) {
        x = other.x;
        y = other.y;
        Sync();
        return *this;
    }

    static DPoint DPointFromDoubles(double px, double py) { return DPoint(px, py); }

    // The truncated integer copy, kept in step by the constructors, assignment
    // and the compound operators. Code that writes x or y directly calls Sync().
    long IntX() const { return m_ix; }
    long IntY() const { return m_iy; }
    void Sync() {
        m_ix = TruncateToLong(x);
        m_iy = TruncateToLong(y);
    }

    DPoint operator+(const DPoint& o) const { return DPoint(x + o.x, y + o.y); }
    DPoint operator-(const DPoint& o) const { return DPoint(x - o.x, y - o.y); }
    DPoint operator*(double f) const { return DPoint(x * f, y * f); }
    DPoint operator/(double d) const { return DPoint(x / d, y / d); }
    DPoint& operator+=(const DPoint& o) {
        x += o.x;
        y += o.y;
        Sync();
        return *this;
    }
    DPoint& operator-=(const DPoint& o) {
        x -= o.x;
        y -= o.y;
        Sync();
        return *this;
    }

    // Equal when both coordinates differ by at most kDPointTolerance.
    bool operator==(const DPoint& o) const;
    bool operator!=(const DPoint& o) const { return !(*this == o); }

private:
    long m_ix = 0;
    long m_iy = 0;
};

class DRect {
public:
    double top = 0.0;
    double bottom = 0.0;
    double left = 0.0;
    double right = 0.0;

    DRect() = default;
    // left = x1, top = y1, right = x2, bottom = y2 (not normalised).
    DRect(double x1, double y1, double x2, double y2) : top(y1), bottom(y2), left(x1), right(x2) {}
    static DRect DRectFromDoubles(double x1, double y1, double x2, double y2) {
        return DRect(x1, y1, x2, y2);
    }

    // The first corner becomes left/top, the second right/bottom, as given.
    void SetCorners(const DPoint& a, const DPoint& b);
    // Swaps edges so that top <= bottom and left <= right.
    void NormalizeRect();
    // Strictly inside: a point on an edge is outside.
    bool PtInRect(const DPoint& p) const;
    // All four edges exactly 0.
    bool IsRectNull() const;
    // This rectangle becomes the intersection of a and b (both taken
    // normalised); when they do not overlap it becomes the null rectangle and
    // the result is false.
    bool IntersectRect(const DRect& a, const DRect& b);

    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    DPoint TopLeft() const { return DPoint(left, top); }
    DPoint BottomRight() const { return DPoint(right, bottom); }
    DPoint CenterPoint() const { return DPoint((left + right) / 2.0, (top + bottom) / 2.0); }

    // The truncated integer copy of the four edges.
    IRect IntRect() const {
        return IRect{TruncateToLong(left), TruncateToLong(top), TruncateToLong(right),
                     TruncateToLong(bottom)};
    }

    friend bool operator==(const DRect&, const DRect&) = default;
};

// The Euclidean distance between two points.
double PointDistance(const DPoint& p, const DPoint& q);

// The distance from P to the segment A-B multiplied by the zoom factor, only
// when P lies beside the segment (|P-A|^2 < |B-A|^2 and |P-B|^2 < |B-A|^2,
// strictly); otherwise 1e30. The overload taking the drawing layer is in
// GrafUtil.h.
double SegmentDistance(const DPoint& a, const DPoint& b, const DPoint& p, double zoom);

inline constexpr double kFarDistance = 1e30;
