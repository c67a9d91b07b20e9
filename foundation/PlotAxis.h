// PlotAxis: the mapping between the values of one plot axis and the world
// coordinates of a plot window (foundation/ui/PlotWindow.h), linear or
// logarithmic (base 10), and the grid positions the plots share.
//
// An axis maps its start value to the world position `lo` and its stop value
// to `hi`; a vertical axis whose values grow upwards gives lo the bottom edge
// and hi the top edge of the plot area (world y grows downwards). With
// clamping a world position is kept between lo and hi, in either direction.
// A logarithmic axis of a value at or below 0 lies at minus infinity (clamped:
// at lo); an empty range (start == stop) maps every value to lo.
#pragma once

#include <vector>

class PlotAxis {
public:
    enum class Scale { Linear, Log10 };

    PlotAxis() = default;
    PlotAxis(double start, double stop, double lo, double hi, Scale scale = Scale::Linear)
        : start(start), stop(stop), lo(lo), hi(hi), scale(scale) {}

    double start = 0.0;
    double stop = 1.0;
    double lo = 0.0;
    double hi = 100.0;
    Scale scale = Scale::Linear;

    bool IsLog() const { return scale == Scale::Log10; }
    // The world position of a value.
    double ToWorld(double value, bool clamp) const;
    // The value at a world position (clamped to the axis first when asked).
    double ToValue(double world, bool clamp) const;
    // Limits a world position to [lo, hi] (whichever is smaller first).
    double ClampWorld(double world) const;
    // The world position of division i of n equal divisions from lo (0) to hi (n).
    double Division(int i, int n) const { return lo + (hi - lo) * i / n; }
};

// The decades of a logarithmic range: every d from floor(log10 start) to
// ceil(log10 stop) (empty when start or stop is not above 0).
std::vector<int> DecadesOf(double start, double stop);

// A value above upper becomes upper, then a value below lower becomes lower
// (so lower wins when the two are crossed).
double ClampToRange(double value, double upper, double lower);
