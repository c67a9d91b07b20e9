// The rules of the pole-zero plot that need no window: the mapping between the
// s-plane and the plot area, the fit, zoom and pan of the two axes, the quality
// factor and its lines, the constrained drags of a pole and the readout.
//
// Axis ranges and poles and zeros are held in rad/s; what the user reads (labels,
// readout) is in Hz, divided by 2 pi. The real axis is horizontal, the imaginary
// axis vertical with its Stop at the top of the plot area.
#pragma once

#include "filtertool/FilterInstance.h"
#include "filtertool/PlotData.h"
#include "foundation/Geometry.h"

#include <optional>
#include <string>

inline constexpr double kTwoPiHz = 6.283185307179586;

class PoleZeroScales {
public:
    PoleZeroScales(RealAxisScaleSettings& re, ImagAxisScaleSettings& im, const DRect& area)
        : real(re), imag(im), area(area) {}
    explicit PoleZeroScales(FilterInstance& i, const DRect& area = DRect(5, 5, 95, 85))
        : PoleZeroScales(i.realAxisScale, i.imagAxisScale, area) {}

    RealAxisScaleSettings& real;
    ImagAxisScaleSettings& imag;
    DRect area;

    // inHz: the point is in Hz (multiplied by 2 pi first).
    DPoint PlaneToWorld(double re, double im, bool clamp, bool inHz) const;
    // toHz: the result is divided by 2 pi.
    Complex WorldToPlane(const DPoint& p, bool clamp, bool toHz) const;
};

// |0.5 |s| / re|, -1 when re is 0.
double QualityFactor(double re, double im);
// The ratio |im|/|re| along the lines of constant Q through the origin; 0 for a Q
// below 0.5 (where no such line exists).
double QLineSlope(double q);

// Fits the axes to every pole and zero of both transfer functions (Hz ranges of
// powers of ten). Without any root the ranges stay; false.
bool FitPoleZero(PoleZeroScales& scales, const TransferFunction& ideal,
                 const TransferFunction& realised, bool fitReal, bool fitImag);
// Zooms both axes to the world rectangle (clamped to the plot area unless fromClick);
// false, with the ranges kept, when it is too small ("Minimum zoom level reached.").
bool ZoomPoleZero(PoleZeroScales& scales, const DRect& rect, bool fromClick);
// Shifts the real axis (unless ctrlKey) and the imaginary axis (unless shiftKey).
void PanPoleZero(PoleZeroScales& scales, const DPoint& from, const DPoint& to, bool ctrlKey,
                 bool shiftKey);

// Where a dragged pole goes (rad/s) when the pointer is at `pointer`: with keepQ its
// quality factor stays, with keepFrequency its natural frequency; of the two
// candidates the one nearer the pointer. A position that does not keep the value (a
// real pole cannot keep its Q) leaves the pole where it was.
Complex ConstrainPoleDrag(Complex pole, Complex pointer, bool keepQ, bool keepFrequency);

// Axis labels: the prefixed Hz value ("1 k", "-500 "), the imaginary one with " j".
std::string RealAxisLabel(double hz, double spanHz);
std::string ImagAxisLabel(double hz, double spanHz);

struct PoleZeroReadoutInput {
    const PoleZeroSet* ideal = nullptr;
    const PoleZeroSet* realised = nullptr; // null while no realised data are shown
    double nyquistFrequency = -1.0;
    bool autoClock = true;
};
// The readout at a point: the marks under the device point, else the point itself.
std::string PoleZeroReadout(const PoleZeroScales& scales, const DPoint& world, IPoint device,
                            const PoleZeroReadoutInput& input);
