// The arithmetic of the controller's summing stage, its branches and its
// output stage that needs no KD20: which summing-stage input each branch
// takes, the constants limited to what the chip realised, the proportional
// gain, and the output filter's CAM type, tag and corner frequency. The
// stages that build these in KD20 (BranchStages) read them from here.
#pragma once

#include "pidtool/PIDDoc.h"
#include "pidtool/PidCircuitBuilder.h"

#include <optional>
#include <string>

// The inputs (1 to 4) of the summing stage that the branches take, in the
// order proportional, integral, derivative, offset; 0 for a branch the design
// does not have. A "GainHalf" summing stage has one input: a second branch
// does not fit (Fits false; the type rule of the summing stage never asks for it).
struct SummingInputPlan {
    int P = 0, I = 0, D = 0, Offset = 0;
    int Used = 0; // the inputs taken; a "SumDiff" switches Used + 1 .. 4 "Off"
    bool Fits = true;
};
SummingInputPlan PlanSummingInputs(int controllerType, double offsetCompensation, bool singleInput);

// x limited to min .. max: the maximum is applied first and the minimum wins
// (min when min > min(x, max)).
double LimitConstant(double x, double min, double max);

// The constants Kp, Ki (1/us) and Kd (ms) the gains are set from: the
// document's requested ones, limited to the realisable ranges of the last
// build once a proportional gain was realised (ProportionalSumGRealized not 0).
// The document keeps its requested values.
struct PidConstants {
    double P = 0, I = 0, D = 0;
};
PidConstants ConstantsToBuild(const CPIDDoc& doc, const RealizedValues& values);

// The summing stage's proportional gain: Kp + clock (kHz) x Kd for PD and PID
// controllers (the derivative path's share of it), Kp for P and PI.
double ProportionalGain(int controllerType, double kp, double kd, double clockKHz);

// The output filter's CAM type name ("FilterBilinear" for type 0, else
// "FilterBiquad") and the text of its "KorvanePID_FilterType" property
// ("Bilinear" for type 0, else "Biquad").
const char* OutputFilterCamType(int filterType);
const char* OutputFilterTagText(int filterType);
// The filter type a built filter was made as: 1 when its tag is exactly
// "Biquad", 0 for any other tag, the document's type when it has none.
int BuiltFilterType(const std::optional<std::string>& tag, int documentType);

// An output filter constant is valid when it is above 0 and finite (a time
// constant of 0 would give an infinite frequency); the Filter page colours
// an invalid one.
bool ValidFilterConstant(double constant);
// The filter's "Fo" (kHz) from the constant c in its unit (0 time constant in
// s, 1 Hz, 2 rad/s). Nothing for another unit and for an invalid constant:
// "Fo" is not set.
std::optional<double> OutputFilterFo(double constant, int unit);
