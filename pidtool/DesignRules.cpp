/*
 * Does the arithmetic and parsing behind the pages, the tuning dialog and the window layout, from
 * plain values to plain results, with no state kept between calls. SliderPosition reverses
 * SliderValue apart from truncation. ArrangeAnchor needs the entry that MakeAnchor made, and
 * WithEdgeMargin starts from the result of ComputeDrawingArea.
 */
#include "pidtool/DesignRules.h"

#include "foundation/CFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr double kTwoPi = 6.283185307179586;

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

double ConvertFilterConstant(double x, int from, int to) {
    if (from == to)
        return x;
    // The value goes through Hz: 0.001 s becomes 159.15 Hz and then 1000 rad/s. A source unit
    // other than 0 or 2 is read as Hz.
    double f = x;
    if (from == 0)
        f = 1.0 / (kTwoPi * x);
    else if (from == 2)
        f = x * 0.15915494309189535;
    switch (to) {
    case 0:
        return 1.0 / (kTwoPi * f);
    case 1:
        return f;
    case 2:
        return kTwoPi * f;
    default:
        return x;
    }
}

std::string FormatClock(double kHz) {
    return CFormat("%.2f", kHz);
}

std::string MaxSignalPathClockText(double masterClock) {
    return FormatClock(std::clamp(masterClock, kMinSignalPathClock, 4000.0));
}

double ReadNumber(std::string_view text) {
    return CAtof(text);
}

double SliderValue(double min, double max, int pos, int top) {
    if (max == min || top == 0)
        return min;
    // With 0 to 10 and a top of 100, position 25 gives 2.5, and SliderPosition leads 2.5 back to
    // 25.
    return min + pos * (max - min) / top;
}

int SliderPosition(double min, double max, double value, int top) {
    if (max == min)
        return 0;
    const double pos = top / (max - min) * (value - min);
    // std::clamp lets NaN through, and casting NaN to int is undefined, so it is caught first.
    if (std::isnan(pos))
        return 0;
    // Far outside the range: any position past the ends does (the slider
    // clamps it), and the truncation stays within int.
    return static_cast<int>(std::clamp(pos, -1e9, 1e9));
}

ScalingFaults CheckScaling(double rangeMin, double rangeMax, double scaleMin, double scaleMax) {
    ScalingFaults f;
    // Crossed or equal bounds mark both fields of a pair; in -5 to 3 only the minimum is marked.
    f.rangeMin = rangeMin < -4 || rangeMin >= rangeMax;
    f.rangeMax = rangeMax > 4 || rangeMax <= rangeMin;
    f.scaleMin = scaleMin < -4 || scaleMin >= scaleMax;
    f.scaleMax = scaleMax > 4 || scaleMax <= scaleMin;
    return f;
}

PidCommandLine ParsePidCommandLine(const std::vector<std::string>& args) {
    PidCommandLine line;
    for (const std::string& arg : args) {
        std::string flag;
        if (arg.starts_with("--"))
            flag = Lower(arg.substr(2));
        else if (arg.starts_with("-") || arg.starts_with("/"))
            flag = Lower(arg.substr(1));
        // An unknown switch such as "-X" ends in Others with its case kept, since only the copy in
        // flag is lowered.
        const bool known = flag == "kd2" || flag.starts_with("processid:");
        // "/" names a file unless it is one of the two switches.
        if (arg.starts_with("/") && !known)
            flag.clear();
        if (flag == "kd2") {
            line.StartedByKD20 = true;
        } else if (flag.starts_with("processid:")) {
            const std::string digits = flag.substr(10);
            int pid = 0;
            // No digits, or a number too large for int, sets ec and gives 0.
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
            line.ProcessId = r.ec == std::errc() ? pid : 0;
        } else {
            line.Others.push_back(arg);
        }
    }
    return line;
}

TileLayout TileWithKD20Layout(int w, int h) {
    return TileLayout{w - 475, 0, 475, h, 0, 0, w - 475, h};
}

int FittingColumns(int viewWidth, int columnWidth) {
    if (columnWidth <= 1)
        return 1;
    return std::max(1, (viewWidth + 2) / (columnWidth - 1));
}

DrawingArea ComputeDrawingArea(int w, int h, double dx, double dy) {
    DrawingArea a;
    if (dx <= 0 || dy <= 0)
        return a;
    const float W = static_cast<float>(w / dx), H = static_cast<float>(h / dy);
    // The smaller scale wins so that the whole picture fits. For 12.5 by 5 inches sx is 1.5625 and
    // sy 1.25, so the scale is 1.25 and offsetX is (12.5 - 10) / 2 = 1.25.
    const float sx = W / 8, sy = H / 4;
    if (sx < sy) {
        a.scale = sx;
        a.offsetY = (H - 4 * sx) / 2;
    } else {
        a.scale = sy;
        a.offsetX = (W - 8 * sy) / 2;
    }
    return a;
}

DrawingArea WithEdgeMargin(const DrawingArea& a, double margin) {
    // For a margin of 0.1 the factors are about 0.976 and 0.952, and the smaller one leaves room
    // for both margins. The 4 and 2 below are half the picture's size, which holds its centre
    // still.
    const double k = std::min(8 / (8 + 2 * margin), 4 / (4 + 2 * margin));
    DrawingArea m;
    m.scale = static_cast<float>(a.scale * k);
    m.offsetX = static_cast<float>(a.offsetX + 4 * a.scale * (1 - k));
    m.offsetY = static_cast<float>(a.offsetY + 2 * a.scale * (1 - k));
    return m;
}

AnchorEntry MakeAnchor(const AnchorRect& r, int w, int h, int tlx, int tly, int brx, int bry) {
    if (brx == kNoAnchor && bry == kNoAnchor) {
        brx = tlx;
        bry = tly;
    }
    AnchorEntry e;
    e.tlx = tlx;
    e.tly = tly;
    e.brx = brx;
    e.bry = bry;
    e.tlMarginX = r.left - w * tlx / 100;
    e.tlMarginY = r.top - h * tly / 100;
    // With w 200, a right edge of 190 and brx 100 the margin is -10, so at width 300 ArrangeAnchor
    // puts the edge at 290. Both use the same integer division, so the old size gives back the old
    // rectangle.
    e.brMarginX = r.right - w * brx / 100;
    e.brMarginY = r.bottom - h * bry / 100;
    return e;
}

AnchorRect ArrangeAnchor(const AnchorEntry& e, int w, int h) {
    return AnchorRect{e.tlMarginX + w * e.tlx / 100, e.tlMarginY + h * e.tly / 100,
                      e.brMarginX + w * e.brx / 100, e.brMarginY + h * e.bry / 100};
}
