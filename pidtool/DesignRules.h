// The rules of KorvanePID's pages, tuning dialog and window layout that hold
// no window: unit conversions, clock texts, slider arithmetic, the range
// colouring of the input scaling, the command line, tiling beside KD20, the
// tool-window columns, the 8 by 4 inch drawing area and control anchors.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The output filter constant converted between units (0 s, 1 Hz, 2 rad/s);
// an unknown target unit leaves the value unchanged.
double ConvertFilterConstant(double x, int from, int to);

// The maximum signal path clock: the master clock limited to 0.5 .. 4000 kHz,
// "%.2f". The minimum is 0.5 kHz.
inline constexpr double kMinSignalPathClock = 0.5;
std::string MaxSignalPathClockText(double masterClock);
// "%.2f" of a clock in kHz.
std::string FormatClock(double kHz);
// The number a clock text reads as (0 when it reads as none).
double ReadNumber(std::string_view text);

// A tuning slider over [min, max] with range 0 .. top: the value of a
// position, and the position of a value (truncated toward zero). When
// max == min the range has no width: every position gives min and every
// value position 0 (the formula would divide by zero). A value far outside
// the range gives a position far past its end, kept within +-1e9.
double SliderValue(double min, double max, int pos, int top);
int SliderPosition(double min, double max, double value, int top);

// Whether a requested value lies in its limits (bounds included).
inline bool WithinLimits(double value, double min, double max) {
    return min <= value && value <= max;
}

// The four range fields of one input's scaling that are out of range
// (coloured RGB(255, 200, 200)): range min, range max, scale min, scale max.
struct ScalingFaults {
    bool rangeMin = false, rangeMax = false, scaleMin = false, scaleMax = false;
};
ScalingFaults CheckScaling(double rangeMin, double rangeMax, double scaleMin, double scaleMax);

// The command line KD20 starts the tool with: "kd2" and "processid:N" as
// flags ("-" or "--", any case; "/" for these two known switches too). Other
// parameters are kept, never opened as documents.
struct PidCommandLine {
    bool StartedByKD20 = false;
    int ProcessId = 0;
    std::vector<std::string> Others;
};
PidCommandLine ParsePidCommandLine(const std::vector<std::string>& args);

// Tiling beside KD20 on a work area of width W and height H: KD20 takes a
// 475-pixel column at the right, the tool the rest.
struct TileLayout {
    int kd20Left, kd20Top, kd20Width, kd20Height;
    int toolLeft, toolTop, toolRight, toolBottom;
};
TileLayout TileWithKD20Layout(int workWidth, int workHeight);

// The number of bottom tool-window columns of width w that fit a view of the
// given width ((viewWidth + 2) / (w - 1)); at least 1, also for a column of
// width 1 or less (the formula would divide by zero).
int FittingColumns(int viewWidth, int columnWidth);

// The 8 by 4 inch drawing area of a tool window of w x h pixels at dx, dy dots
// per inch: one scale for both directions and the offsets (inches) that centre
// the picture in the spare direction.
struct DrawingArea {
    float scale = 1, offsetX = 0, offsetY = 0;
};
DrawingArea ComputeDrawingArea(int w, int h, double dx, double dy);
// The area shrunk about its centre so that a margin of the given inches around
// the 8 by 4 inch picture stays in the window too: the pictures reach the
// area's edges (the feedback path runs along y 4, the transfer function's
// frame ends there), and their pens and edge texts end past them.
DrawingArea WithEdgeMargin(const DrawingArea& a, double margin);
inline constexpr double kDrawingEdgeMargin = 0.1; // inches

// Control anchors: a control tied at its corners to percentages of the
// parent's client area, with the distances it had when it was anchored.
struct AnchorRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const AnchorRect&) const = default;
};
struct AnchorEntry {
    int tlx = 0, tly = 0, tlMarginX = 0, tlMarginY = 0;
    int brx = 0, bry = 0, brMarginX = 0, brMarginY = 0;
};
inline constexpr int kNoAnchor = -1;
// The entry of a control at rect in a client area of w x h; a bottom-right
// anchor of (-1, -1) takes the top-left one (the control keeps its size).
AnchorEntry MakeAnchor(const AnchorRect& rect, int w, int h, int tlx, int tly, int brx, int bry);
// The control's rectangle for a client area of w x h.
AnchorRect ArrangeAnchor(const AnchorEntry& entry, int w, int h);
