// The controller behind the error stage and its output side, built in KD20 by
// the synthesis (PidSynthesis calls them through its PidStages hooks):
//
//   summing stage  "PID Component 1": "SumDiff", or "GainHalf" for a P
//                  controller without offset compensation; its
//                  "KorvanePID_CamType" property names the type it was made
//                  as, and a stage of the wrong type is deleted and made again
//   integrator     "PID Component 3" (PI, PID)
//   derivative     "PID Component 4", a "GainHalf" (PD, PID)
//   offset source  "Offset", a "Voltage" (offset compensation not 0)
//   output cell    "OutputCell2", else "OutputCell1" (the first free one)
//   output stage   "Sample and Hold" without output filter, else "Output
//                  Filter" ("FilterBilinear" or "FilterBiquad", its type in
//                  "KorvanePID_FilterType"), with its corner "Fo" and gain "G"
//
// The branches take successive inputs of the summing stage (proportional,
// integral, derivative, offset; spare inputs "Off"), and the gains are set
// from the document's constants, limited to what the chip realised in the
// previous build (BranchRules). Every KD20 failure propagates as Kd20Error to
// the rebuild, which reports it.
#pragma once

#include "pidtool/synthesis/PidSynthesis.h"

// Installs the summing stage, branch, connection and gain hooks.
void InstallBranchStages(PidStages& stages);
// Installs the output cell, hold and output filter hooks.
void InstallOutputStages(PidStages& stages);

// The stages themselves (the hooks call these).
Kd20Object FindOrCreateSummingStage(PidSynthesis& s, const Kd20Object& chip);
Kd20Object PrepareSummingStage(PidSynthesis& s, const Kd20Object& chip);
Kd20Object PrepareIntegrator(PidSynthesis& s, const Kd20Object& chip);
Kd20Object PrepareDerivativeStage(PidSynthesis& s, const Kd20Object& chip);
Kd20Object PrepareOffsetSource(PidSynthesis& s, const Kd20Object& chip);
// Wires the branches to the summing stage; false when a branch has no input
// left (a second branch on a "GainHalf").
bool ConnectSummingInputs(PidSynthesis& s, const Kd20Object& errorStage,
                          const Kd20Object& integrator, const Kd20Object& derivativeStage,
                          const Kd20Object& offsetSource, const Kd20Object& summingStage,
                          SummingInputs& inputs);
void SetPidGains(PidSynthesis& s, const Kd20Object& integrator, const Kd20Object& derivativeStage,
                 const Kd20Object& summingStage, const SummingInputs& inputs);
// The proportional gain (Kp, plus clock x Kd for PD and PID) on input nP, and
// its limits and realised value in RealizedValues.
void SetProportionalGain(PidSynthesis& s, const Kd20Object& summingStage, int nP, double kp,
                         double kd);

Kd20Object PrepareOutputCell(PidSynthesis& s, const Kd20Object& chip);
// The output cell by its tag, else the first free of "OutputCell2" and
// "OutputCell1"; none free restores the chip with the output-cell text.
Kd20Object ClaimOutputCell(PidSynthesis& s, const Kd20Object& chip);
Kd20Object PrepareHold(PidSynthesis& s, const Kd20Object& chip);
Kd20Object FindOrCreateOutputFilter(PidSynthesis& s, const Kd20Object& chip);
Kd20Object PrepareOutputFilter(PidSynthesis& s, const Kd20Object& chip);

// The texts of the custom properties and of the output-cell failure.
inline constexpr const char* kCamTypeProperty = "KorvanePID_CamType";
inline constexpr const char* kFilterTypeProperty = "KorvanePID_FilterType";
const char* NoOutputCellText();
