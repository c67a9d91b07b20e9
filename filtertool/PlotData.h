// The samples the filter tool's plots draw from: PlotData, one frequency sweep
// of a transfer function (frequency, magnitude in V/V and dB, phase, group
// delay), and PoleZeroSet, the poles and zeros of a transfer function with the
// section each belongs to and the device rectangle of its drawn mark.
//
// Units: frequencies in Hz, phase in radians, delay in seconds; poles and zeros
// in rad/s (complex frequency s). A sweep needs at least two samples and an
// index outside an array raises InvalidArgumentError (a caller's fault).
#pragma once

#include "filtertool/TransferFunction.h"
#include "foundation/Geometry.h"

#include <array>
#include <vector>

// One sampled quantity, with the indexes of its extremes kept while it fills.
class PlotSeries {
public:
    std::vector<double> values;
    int maxIndex = -1;
    int minIndex = -1;

    // Exactly `count` zero samples; the extremes are reset to -1.
    void SetSize(int count);
    // Stores the sample and updates the extremes (ties keep the earlier index).
    void SetAt(int index, double value);
    int GetSize() const { return int(values.size()); }
    double At(int index) const;
    bool IsEmpty() const { return values.empty(); }
    double Max() const { return maxIndex < 0 ? 0.0 : values[maxIndex]; }
    double Min() const { return minIndex < 0 ? 0.0 : values[minIndex]; }
};

class PlotData {
public:
    enum Series { kFrequency = 0, kMagnitude = 1, kMagnitudeDb = 2, kPhase = 3, kDelay = 4 };

    std::array<PlotSeries, 5> series;
    bool logSweep = true;

    PlotSeries& operator[](int s) { return series[s]; }
    const PlotSeries& operator[](int s) const { return series[s]; }
    int GetSize() const { return series[kFrequency].GetSize(); }

    // Samples tf at `count` frequencies from fStart, one step of (fStop - fStart)/count
    // (logarithmic: of the decades) apart, so the last lies one step short of fStop.
    // The phase is wrapped into -pi..pi with wrapPhase, else the sum of the sections'
    // phases; the delay is -dphi/domega, the previous sample's where the phase wraps.
    void Compute(const TransferFunction& tf, double fStart, double fStop, int count, bool logSweep,
                 bool wrapPhase);
    // The sample index of a frequency: below the sweep the first, at or above its
    // last sample the last; -1 for an empty sweep.
    int FrequencyToIndex(double frequency) const;
};

class PoleZeroSet {
public:
    // Takes the transfer function (not owned; it must outlive the set) and rebuilds.
    void SetTransferFunction(TransferFunction* tf);
    void Rebuild();
    TransferFunction* GetTransferFunction() const { return m_tf; }

    const std::vector<Complex>& GetPoles() const { return m_poles; }
    const std::vector<Complex>& GetZeros() const { return m_zeros; }
    int GetPoleCount() const { return int(m_poles.size()); }
    int GetZeroCount() const { return int(m_zeros.size()); }
    int GetPoleSection(int index) const;
    int GetZeroSection(int index) const;

    // Mark rectangles: a store at or past the count is ignored, a read gives an
    // empty rectangle.
    void SetPoleRect(int index, const IRect& r);
    void SetZeroRect(int index, const IRect& r);
    IRect GetPoleRect(int index) const;
    IRect GetZeroRect(int index) const;
    // The first index from `start` on (below 0 counts as 0) whose rectangle
    // contains the device point; -1 when none does.
    int HitTestPole(long x, long y, int start) const;
    int HitTestZero(long x, long y, int start) const;

    // Moves a pole (kept in the left half-plane: re at most -1e-10; |im| below
    // 0.001 counts as 0) or a zero (only along the imaginary axis), rewriting its
    // section with the same gain. False, with nothing changed, for a bad index or
    // a position that the section's root count cannot take.
    bool MovePole(int index, double re, double im);
    bool MoveZero(int index, double im);

private:
    void Rewrite(int section, const Complex* zeros, int zeroCount, const Complex* poles,
                 int poleCount);

    TransferFunction* m_tf = nullptr;
    std::vector<int> m_sectionFirstPole, m_sectionFirstZero;
    std::vector<IRect> m_poleRects, m_zeroRects;
    std::vector<int> m_poleSection, m_zeroSection;
    std::vector<Complex> m_poles, m_zeros;
};
