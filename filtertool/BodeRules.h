// The rules of the Bode plot that need no window: the mapping between the four
// axes and the plot area, the fits, zooms, pans and frequency range buttons that
// change the axis ranges, the axis label texts, the readout at the pointer and
// the frequency-response CSV file.
//
// The ranges live in the filter instance's ScaleSettings: frequency in Hz
// (mode 0 logarithmic, 1 linear), magnitude in dB whatever its unit (mode 0 dB,
// 1 V/V, 2 off), phase in radians (0 radians, 1 degrees, 2 off), delay in
// seconds (0 shown, 1 off). World coordinates are those of the plot window
// (0..100, y downwards); `area` is the plot area in them.
#pragma once

#include "filtertool/FilterInstance.h"
#include "filtertool/PlotData.h"
#include "foundation/Geometry.h"
#include "foundation/PlotAxis.h"

#include <string>

// Limits every range change respects.
struct BodeLimits {
    static constexpr double kMinLogFrequency = 0.1;
    static constexpr double kMaxFrequency = 2e7;
    static constexpr double kMagnitudeDb = 200.0;     // +-
    static constexpr double kMaxVoltsPerVolt = 1e10;
    static constexpr double kPhase = 314.1592653589793; // +-100 pi
    static constexpr double kMinDelay = -1.0;
    static constexpr double kMaxDelay = 50.0;
};

// Ids of the four frequency range buttons.
enum BodeRangeButton : int {
    kLowerDown = 1212, // "Decrease lower visible frequency limit"
    kLowerUp = 1213,
    kUpperDown = 1214,
    kUpperUp = 1215,
};

class BodeScales {
public:
    BodeScales(FrequencyScaleSettings& f, MagnitudeScaleSettings& m, PhaseScaleSettings& p,
               DelayScaleSettings& d, const DRect& area)
        : frequency(f), magnitude(m), phase(p), delay(d), area(area) {}
    explicit BodeScales(FilterInstance& i, const DRect& area = DRect(5, 5, 95, 85))
        : BodeScales(i.frequencyScale, i.magnitudeScale, i.phaseScale, i.delayScale, area) {}

    FrequencyScaleSettings& frequency;
    MagnitudeScaleSettings& magnitude;
    PhaseScaleSettings& phase;
    DelayScaleSettings& delay;
    DRect area;

    bool LogFrequency() const { return frequency.Mode == 0; }
    bool MagnitudeOn() const { return magnitude.Mode != 2; }
    bool MagnitudeInDb() const { return magnitude.Mode == 0; }
    bool PhaseOn() const { return phase.Mode != 2; }
    bool PhaseInDegrees() const { return phase.Mode == 1; }
    bool DelayOn() const { return delay.Mode != 1; }

    // Each with a flag that clamps the result into the plot area.
    double FrequencyToX(double f, bool clamp) const;
    double XToFrequency(double x, bool clamp) const;
    // A value in dB (valueInDb) or V/V, drawn on the axis in its unit.
    double MagnitudeToY(double value, bool valueInDb, bool clamp) const;
    // In V/V mode a negative value becomes 0 before any conversion to dB.
    double YToMagnitude(double y, bool wantDb, bool clamp) const;
    double PhaseToY(double value, bool valueInRadians, bool clamp) const;
    // Radians, or degrees when inRadians is false.
    double YToPhase(double y, bool inRadians, bool clamp) const;
    double DelayToY(double seconds, bool clamp) const;
    double YToDelay(double y, bool clamp) const;

private:
    PlotAxis FrequencyAxis() const;
};

// --- fits -------------------------------------------------------------------------------

// Fits the frequency range to the natural frequencies of the ideal (and, when given, the
// realised) sections and, while the parameter lines are shown, the requirements'
// frequencies; a decade more on each side of a logarithmic axis. Without any frequency
// to fit (no section, or none with a natural frequency) the previous range stays; false.
bool FitFrequencyRange(BodeScales& scales, const TransferFunction& ideal,
                       const TransferFunction* realised, const Filter& filter);
// The value fits: which 0 all, 1 magnitude, 2 phase, 3 delay; realised (null while not
// shown) widens the extremes. An empty data set, or one whose extremes are not finite,
// keeps the range; a flat one gets a range of its own (the mapping needs one).
void FitValueRanges(BodeScales& scales, int which, const PlotData& ideal,
                    const PlotData* realised);

// --- zoom, pan and buttons ----------------------------------------------------------------

// Zooms every axis that is on to the world rectangle (clamped to the plot area unless
// fromClick); an axis whose new range would be narrower than 1e-4 of its top keeps its
// range. Returns the lines of "Minimum ... zoom level reached.\n" for the axes that kept it.
std::string ZoomBodeToRect(BodeScales& scales, const DRect& rect, bool fromClick);
// Shifts the axes by the vector between two world points: the frequency axis unless
// ctrlKey, the value axes that are on, not automatic (and phase not wrapped) unless
// shiftKey; never past the limits.
void PanBode(BodeScales& scales, const DPoint& from, const DPoint& to, bool ctrlKey,
             bool shiftKey);
// One press of a frequency range button (BodeRangeButton).
void PressRangeButton(FrequencyScaleSettings& frequency, int button);
bool IsRangeButtonEnabled(const FrequencyScaleSettings& frequency, int button);
// The status text of a range button; empty for another id.
std::string RangeButtonText(int button);

// --- label texts ------------------------------------------------------------------------

// "%.3g" of the magnitude (dB or V/V), 0 within 0.001 of it on a wide axis.
std::string MagnitudeLabel(double value, double dbTop, double dbBottom);
// Radians in units of pi ("pi", "-pi", "0.5 pi") or degrees with the degree sign
// (the UTF-8 text of code page 1252's 0xB0).
std::string PhaseLabel(double value, bool inRadians);
// The prefixed number followed by "s" ("2 ms").
std::string DelayLabel(double seconds);
// The prefixed number without a unit ("1 k").
std::string FrequencyLabel(double hz);

// --- readout and export -----------------------------------------------------------------

struct BodeReadoutInput {
    Filter* filter = nullptr;
    const PlotData* ideal = nullptr;
    const PlotData* realised = nullptr; // null while no realised data are shown
    double nyquistFrequency = -1.0;
    bool autoClock = true;
};
// The readout at a frequency, lines separated by "\r\n".
std::string BodeReadout(double frequency, BodeScales& scales, const BodeReadoutInput& input);

// Writes the sweep as CSV (CR LF lines): a header of the curves that are on and a line per
// sample. A realised sweep shorter than the ideal one ends the file at its end. Returns the
// message "Can't write to file %s, error = %u\n" when the file cannot be written (checked
// through to the disk), else an empty text.
std::string WriteFrequencyResponseCsv(const std::string& path, BodeScales& scales,
                                      const PlotData& ideal, const PlotData* realised);

// "%.*g" in the C locale.
std::string FormatPrecision(double value, int precision);
