// The filter's requirements drawn over the Bode plot's magnitude curve as a
// mask of lines, which the user grabs and drags: the rules of which line the
// pointer claims and of what a drag does to the filter. The Bode plot draws the
// lines and handles the mouse; it asks this class.
//
// Parameter ids (13 = none):
//   0 pass-band gain level      1 ripple level         2 stop-band attenuation level
//   3 band centre (band types)  4 corner frequency     5 stop-band frequency
//   6 lower inner band edge     7 upper inner edge     8 lower outer edge
//   9 upper outer edge         10 lower transition    11 upper transition
//  12 transition band (low pass, high pass)
// Levels are world y positions, the others world x positions, clamped into the plot
// area when computed.
#pragma once

#include "filtertool/BodeRules.h"
#include "filtertool/Filter.h"

#include <array>
#include <vector>

class RequirementLines {
public:
    static constexpr int kNone = 13;
    static constexpr int kCount = 13;
    // A pointer closer than this (world units) to a line grabs it.
    static constexpr double kGrabDistance = 1.5;

    // The lines are shown while the magnitude curve is on, its parameter lines
    // are switched on and the filter is not custom.
    static bool AreShown(const BodeScales& scales, const Filter& filter);

    // The positions of the lines for the filter on the axes.
    void Compute(const BodeScales& scales, const Filter& filter);
    double Position(int id) const { return m_pos[id]; }

    // The line that claims the pointer (kNone for none); dragMode is the line
    // being dragged (kNone while nothing is).
    int HitTest(const DPoint& pointer, int dragMode, int filterType) const;
    // The id highlighted for a claimed line: 6 for both inner edges, 8 for both
    // outer edges, else the line's own id.
    static int HighlightOf(int id);

    // Applies a drag of line `id` to the pointer (f in Hz, m in dB); designs the
    // filter again and returns true when the filter changed.
    static bool ApplyDrag(int id, Filter& filter, double f, double mDb);

    // The view's edit boxes: the parameter that focusing a box highlights (kNone
    // for 0, -1 for a box without one), and whether a box is highlighted by an id.
    static int ParameterOfControl(int controlId);
    static bool IsControlHighlighted(int controlId, int highlighted);
    // The boxes redrawn when the highlight of an id changes.
    static std::vector<int> ControlsOf(int id);

    // The ids a line of the mask belongs to (it is drawn wide while one of them is
    // highlighted). Lines: 0..2 the levels, 4 corner, 5 stop-band, 6..9 the edges.
    static bool LineBelongsTo(int line, int highlighted);

private:
    bool Claims(int id, const DPoint& p, int dragMode) const;
    std::array<double, kCount> m_pos{};
};
