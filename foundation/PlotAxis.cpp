#include "foundation/PlotAxis.h"

#include <algorithm>
#include <cmath>

namespace {
double Transformed(double v, PlotAxis::Scale scale) {
    if (scale == PlotAxis::Scale::Linear)
        return v;
    return v > 0.0 ? std::log10(v) : -HUGE_VAL;
}
} // namespace

double PlotAxis::ClampWorld(double world) const {
    return std::clamp(world, std::min(lo, hi), std::max(lo, hi));
}

double PlotAxis::ToWorld(double value, bool clamp) const {
    const double a = Transformed(start, scale), b = Transformed(stop, scale);
    double w = lo;
    if (b != a && std::isfinite(a) && std::isfinite(b))
        w = lo + (Transformed(value, scale) - a) * (hi - lo) / (b - a);
    return clamp ? ClampWorld(w) : w;
}

double PlotAxis::ToValue(double world, bool clamp) const {
    if (clamp)
        world = ClampWorld(world);
    if (hi == lo)
        return start;
    const double t = (world - lo) / (hi - lo);
    if (scale == Scale::Linear)
        return start + t * (stop - start);
    const double a = Transformed(start, scale), b = Transformed(stop, scale);
    return std::pow(10.0, a + t * (b - a));
}

std::vector<int> DecadesOf(double start, double stop) {
    std::vector<int> decades;
    if (!(start > 0.0) || !(stop > 0.0) || !std::isfinite(start) || !std::isfinite(stop))
        return decades;
    const int first = int(std::floor(std::log10(start)));
    const int last = int(std::ceil(std::log10(stop)));
    for (int d = first; d <= last && decades.size() < 400; ++d)
        decades.push_back(d);
    return decades;
}

double ClampToRange(double value, double upper, double lower) {
    if (value > upper)
        value = upper;
    if (value < lower)
        value = lower;
    return value;
}
