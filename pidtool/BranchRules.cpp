/*
 * Works out which summing input each branch gets, which constants the gains are built from, and
 * how the output filter is named and tuned. The functions keep no state between calls.
 * ConstantsToBuild limits the document's requests with LimitConstant, and OutputFilterFo turns
 * away what ValidFilterConstant refuses.
 */
#include "pidtool/BranchRules.h"

#include <algorithm>
#include <cmath>

SummingInputPlan PlanSummingInputs(int type, double offset, bool singleInput) {
    SummingInputPlan in;
    // Each branch that exists takes the next input; a one-input stage takes one.
    auto take = [&](int& slot) {
        if (singleInput && in.Used != 0) {
            in.Fits = false;
            return;
        }
        slot = ++in.Used;
    };
    take(in.P);
    if (type == 1 || type == 3)
        take(in.I);
    if (type == 2 || type == 3)
        take(in.D);
    if (offset != 0.0)
        take(in.Offset);
    return in;
}

double LimitConstant(double x, double min, double max) {
    const double upper = std::min(x, max);
    // For x 5 in 1 to 3 the result is 3; for min 4 above max 3 it is 4, a case std::clamp does not
    // allow.
    return min > upper ? min : upper;
}

PidConstants ConstantsToBuild(const CPIDDoc& doc, const RealizedValues& values) {
    PidConstants k{doc.GetRequestedP(), doc.GetRequestedI(), doc.GetRequestedD()};
    if (values.ProportionalSumGRealized == 0.0)
        return k; // nothing realised yet: the first build is not limited
    const PidLimits l = ComputeLimits(values, doc.GetControllerType());
    k.P = LimitConstant(k.P, l.PMin, l.PMax);
    k.I = LimitConstant(k.I, l.IMin, l.IMax);
    k.D = LimitConstant(k.D, l.DMin, l.DMax);
    return k;
}

double ProportionalGain(int type, double kp, double kd, double clockKHz) {
    return type == 2 || type == 3 ? kp + clockKHz * kd : kp;
}

const char* OutputFilterCamType(int filterType) {
    return filterType == 0 ? "FilterBilinear" : "FilterBiquad";
}

const char* OutputFilterTagText(int filterType) {
    return filterType == 0 ? "Bilinear" : "Biquad";
}

int BuiltFilterType(const std::optional<std::string>& tag, int documentType) {
    if (!tag)
        return documentType;
    return *tag == "Biquad" ? 1 : 0;
}

bool ValidFilterConstant(double c) {
    return c > 0.0 && std::isfinite(c);
}

std::optional<double> OutputFilterFo(double c, int unit) {
    if (!ValidFilterConstant(c))
        return std::nullopt;
    switch (unit) {
    case 0:
        // c is in seconds and the result in kHz: 0.001 s gives 1 / 6.283, about 0.159.
        return 1.0 / (c * 6283.185307179585834);
    case 1:
        return c * 0.001;
    case 2:
        return c * 0.00015915494309189535;
    default:
        return std::nullopt;
    }
}
