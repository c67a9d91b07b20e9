/*
 * Turns a filter's requirements into line positions on the plot, decides which line a pointer
 * claims, and converts a drag back into filter parameters. Compute fills the stored positions that
 * HitTest measures against, so it has to run before a hit test and again after the filter or the
 * axes change. ApplyDrag is static and works on the filter alone, leaving the stored positions as
 * they were. The remaining functions are fixed tables linking line ids, highlight ids and edit box
 * numbers.
 */
#include "filtertool/RequirementLines.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

bool IsLevel(int id) {
    return id >= 0 && id <= 2;
}

bool In(int id, std::initializer_list<int> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

bool RequirementLines::AreShown(const BodeScales& scales, const Filter& filter) {
    return scales.MagnitudeOn() && scales.magnitude.ShowParameterLines && filter.FilterType >= 0 &&
           filter.FilterType <= 3;
}

void RequirementLines::Compute(const BodeScales& s, const Filter& filter) {
    const double gain = filter.PassBandGain;
    m_pos[0] = s.MagnitudeToY(gain, true, true);
    m_pos[1] = s.MagnitudeToY(gain - filter.PassBandRipple, true, true);
    m_pos[2] = s.MagnitudeToY(gain - filter.StopBandAttenuation, true, true);
    // Ids 3 and 4 share one position; the filter type decides in HitTest which of the two claims
    // the pointer.
    m_pos[3] = s.FrequencyToX(filter.CenterFreq, true);
    m_pos[4] = s.FrequencyToX(filter.CenterFreq, true);
    m_pos[5] = s.FrequencyToX(filter.GetStopBandFreq(), true);
    m_pos[6] = s.FrequencyToX(filter.GetLowerInnerEdge(), true);
    m_pos[7] = s.FrequencyToX(filter.GetUpperInnerEdge(), true);
    m_pos[8] = s.FrequencyToX(filter.GetLowerOuterEdge(), true);
    m_pos[9] = s.FrequencyToX(filter.GetUpperOuterEdge(), true);
    // The transition handles sit halfway between their two edges in plot units. ApplyDrag takes
    // the same handles as geometric means of the edge frequencies, which is the same point on a
    // logarithmic axis.
    m_pos[10] = (m_pos[8] + m_pos[6]) / 2;
    m_pos[11] = (m_pos[9] + m_pos[7]) / 2;
    m_pos[12] = (m_pos[4] + m_pos[5]) / 2;
}

// During a drag the dragged line claims the pointer at any distance and the others claim nothing,
// so a fast move can't switch lines.
bool RequirementLines::Claims(int id, const DPoint& p, int dragMode) const {
    if (dragMode == id)
        return true;
    if (dragMode != kNone)
        return false;
    const double d = IsLevel(id) ? std::fabs(p.y - m_pos[id]) : std::fabs(p.x - m_pos[id]);
    return d < kGrabDistance;
}

int RequirementLines::HitTest(const DPoint& p, int dragMode, int type) const {
    for (int id : {2, 1, 0})
        if (Claims(id, p, dragMode))
            return id;
    // A dragged level has already been returned by the loop above; this keeps hold of the other
    // lines.
    if (dragMode >= 3 && dragMode <= 12)
        return dragMode;

    // Candidates in order of priority: the first one within grab distance wins, so later repeats
    // are harmless.
    std::vector<int> order;
    const double x = p.x;
    auto nearer = [&](int a, int b, int onTie) {
        const double da = std::fabs(x - m_pos[a]), db = std::fabs(x - m_pos[b]);
        return da < db ? a : db < da ? b : onTie;
    };
    if (type == kLowPass) {
        if (x < m_pos[4])
            order = {4};
        else if (x <= m_pos[5])
            order = {12, nearer(4, 5, 5)};
        else
            order = {5};
        order.insert(order.end(), {3, 5});
    } else if (type == kHighPass) {
        if (x < m_pos[5])
            order = {5};
        else if (x <= m_pos[4])
            order = {12, nearer(5, 4, 4)};
        else
            order = {4};
        order.insert(order.end(), {5, 4});
    } else {
        const std::vector<int> outer = {8, 9}, inner = {6, 7};
        if (x < m_pos[8] || x > m_pos[9]) {
            order = outer;
        } else if (x < m_pos[6]) {
            order = {10};
            // The nearer pair of edges is tried first; on a tie the inner pair wins.
            const bool toOuter = std::fabs(x - m_pos[8]) < std::fabs(x - m_pos[6]);
            order.insert(order.end(), toOuter ? outer.begin() : inner.begin(),
                         toOuter ? outer.end() : inner.end());
        } else if (x <= m_pos[7]) {
            order = {3, 6, 7};
        } else {
            order = {11};
            const bool toOuter = std::fabs(x - m_pos[9]) < std::fabs(x - m_pos[7]);
            order.insert(order.end(), toOuter ? outer.begin() : inner.begin(),
                         toOuter ? outer.end() : inner.end());
        }
        order.insert(order.end(), {6, 7, 8, 9});
    }
    for (int id : order)
        if (Claims(id, p, dragMode))
            return id;
    return kNone;
}

int RequirementLines::HighlightOf(int id) {
    if (id == 7)
        return 6;
    if (id == 9)
        return 8;
    return id;
}

bool RequirementLines::ApplyDrag(int id, Filter& filter, double f, double m) {
    // All values are read before any setter runs, since the cases below need the band as it was
    // before the drag.
    const double fc = filter.CenterFreq;
    const double li = filter.GetLowerInnerEdge(), ui = filter.GetUpperInnerEdge();
    const double lo = filter.GetLowerOuterEdge(), uo = filter.GetUpperOuterEdge();
    const double inner = filter.GetInnerBandwidth(), outer = filter.GetOuterBandwidth();
    const double stop = filter.GetStopBandFreq();
    const bool lowPass = filter.FilterType == kLowPass;
    // Sets the centre and both widths (the inner width first, which keeps the
    // outer one, then the outer width).
    auto setBand = [&](double centre, double in, double out) {
        filter.SetCenterFreq(centre);
        filter.SetInnerBandwidth(in);
        filter.SetOuterBandwidth(out);
    };
    bool applied = false;
    switch (id) {
    case 0: {
        const double g = std::clamp(m, -20.0, 20.0);
        if ((applied = g != filter.PassBandGain))
            filter.SetPassBandGain(g);
        break;
    }
    case 1: {
        const double r = std::clamp(filter.PassBandGain - m, 0.001, 10.0);
        if ((applied = r != filter.PassBandRipple))
            filter.SetPassBandRipple(r);
        break;
    }
    case 2: {
        double a = std::clamp(filter.PassBandGain - m, 3.0, 80.0);
        // Attenuation must stay above the ripple: with gain 0, ripple 5 and m = -4, the result is
        // 5.00001 instead of 4.
        if (filter.PassBandRipple >= a)
            a = filter.PassBandRipple + 0.00001;
        if ((applied = a != filter.StopBandAttenuation))
            filter.SetStopBandAttenuation(a);
        break;
    }
    case 3:
        if ((applied = f != fc))
            setBand(f, f * (ui - li) / fc, f * (uo - lo) / fc);
        break;
    case 4:
        // The corner may not reach or cross the stop-band frequency, which is written back
        // afterwards so that it stays put.
        if ((applied = f != fc && (lowPass ? f < stop : f > stop))) {
            filter.SetCenterFreq(f);
            filter.SetStopBandFreq(stop);
        }
        break;
    case 5:
        if ((applied = (lowPass ? f > fc : f < fc) && f != stop))
            filter.SetStopBandFreq(f);
        break;
    case 6:
    case 7: {
        // The edges mirror each other around the centre (lower * upper = fc * fc), so one edge
        // gives the width: fc = 1000 and f = 800 give 1250 - 800 = 450.
        const double w = id == 6 ? fc * fc / f - f : f - fc * fc / f;
        const bool wide = id == 6 ? w >= 0.1 : w > 0.1;
        if ((applied = wide && w < outer && w != inner))
            filter.SetInnerBandwidth(w);
        break;
    }
    case 8:
        if (const double w = fc * fc / f - f; (applied = w > 0.1 && w > inner && w != outer))
            filter.SetOuterBandwidth(w);
        break;
    case 9: {
        double w = std::max(f - fc * fc / f, 0.1);
        // Unlike the lower edge, which ignores such a drag, this one stops just outside the inner
        // band: an inner width of 450 gives about 450.45.
        if (inner >= w)
            w = inner / 0.999;
        if ((applied = w != outer))
            filter.SetOuterBandwidth(w);
        break;
    }
    case 10: {
        // The upper edges stay fixed and the lower pair takes over their ratio, with f as its
        // geometric mean. For ui = 1600, uo = 2500 and f = 400, newLo is 320 and newLi is 500, so
        // the widths become 1100 and 2180 around a centre of about 894.4.
        const double newLo = f * std::sqrt(ui / uo), newLi = f * f / newLo;
        if ((applied = f != std::sqrt(li * lo) && ui - newLi > 0))
            setBand(std::sqrt(ui * newLi), ui - newLi, uo - newLo);
        break;
    }
    case 11: {
        // The mirror image of case 10: the lower edges stay fixed and give the ratio.
        const double newUo = f * std::sqrt(li / lo), newUi = f * f / newUo;
        if ((applied = f != std::sqrt(ui * uo) && newUi - li > 0))
            setBand(std::sqrt(li * newUi), newUi - li, newUo - lo);
        break;
    }
    case 12: {
        // The pointer is compared with the geometric mean of corner and stop band: for 1000 and
        // 4000 that is 2000, so f = 3000 moves the corner to 1500.
        const double scale = f / std::sqrt(fc * stop);
        if ((applied = scale != 1.0 && std::isfinite(scale)))
            filter.SetCenterFreq(fc * scale);
        break;
    }
    default:
        break;
    }
    // A refused or unchanged drag skips the new design.
    if (applied)
        filter.Design();
    return applied;
}

int RequirementLines::ParameterOfControl(int controlId) {
    switch (controlId) {
    case 0:
        return kNone;
    case 1016:
        return 1;
    case 1019:
        return 0;
    case 1021:
        return 2;
    case 1032:
        return 8;
    case 1036:
        return 5;
    case 1038:
        return 4;
    case 1040:
        return 6;
    default:
        return -1;
    }
}

// Expects an id already passed through HighlightOf: 7 and 9 match no box here.
bool RequirementLines::IsControlHighlighted(int controlId, int h) {
    switch (controlId) {
    case 1019:
        return h == 0;
    case 1016:
        return h == 1;
    case 1021:
        return h == 2;
    case 1038:
        return In(h, {3, 4, 10, 11, 12});
    case 1036:
        return In(h, {5, 12});
    case 1040:
        return In(h, {6, 3, 10, 11});
    case 1032:
        return In(h, {8, 3, 10, 11});
    default:
        return false;
    }
}

std::vector<int> RequirementLines::ControlsOf(int id) {
    switch (id) {
    case 0:
        return {1019};
    case 1:
        return {1016};
    case 2:
        return {1021};
    case 4:
        return {1038};
    case 5:
        return {1036};
    case 6:
    case 7:
        return {1040};
    case 8:
    case 9:
        return {1032};
    case 12:
        return {1038, 1036};
    case 3:
    case 10:
    case 11:
        return {1038, 1040, 1032};
    default:
        return {};
    }
}

bool RequirementLines::LineBelongsTo(int line, int h) {
    switch (line) {
    case 0:
    case 1:
    case 2:
        return h == line;
    case 4:
        return In(h, {4, 12});
    case 5:
        return In(h, {5, 12});
    case 6:
        // Id 4 is included because ParameterOfControl gives 4 for box 1038 whatever the filter
        // type, so focusing it also widens the band edges.
        return In(h, {6, 7, 3, 4, 10});
    case 7:
        return In(h, {6, 7, 3, 4, 11});
    case 8:
        return In(h, {8, 9, 3, 4, 10});
    case 9:
        return In(h, {8, 9, 3, 4, 11});
    default:
        return false;
    }
}
