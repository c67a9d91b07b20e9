// The model step functions of KD20.sim, by family. Each takes the two input sequences of a
// call and returns the result text (see SimContract.h). SimModelTable.cpp binds them to ids.
#pragma once

#include "simmodels/SimContract.h"

namespace kd20sim {

// I/O cells and the clock output (IoCellModels.cpp).
std::string ClockOutput(const SimCall& c);     // 0
std::string InputCell(const SimCall& c);       // 1, 4
std::string MuxInputCell(const SimCall& c);    // 2, 3
std::string InputOutputCell(const SimCall& c); // 5
std::string OutputCell(const SimCall& c);      // 6, 7
std::string MuxCell(const SimCall& c);         // 8

// Biquad filters and resonator oscillators (BiquadModels.cpp).
std::string Biquad14(const SimCall& c); // 14, 36
std::string Biquad19(const SimCall& c);
std::string Biquad20(const SimCall& c);
std::string Biquad35(const SimCall& c);
std::string Biquad39(const SimCall& c);
std::string Biquad47(const SimCall& c);
std::string Biquad48(const SimCall& c);
std::string Resonator15(const SimCall& c);
std::string Resonator37(const SimCall& c);
std::string Resonator57(const SimCall& c);
std::string Resonator28(const SimCall& c);
std::string ThirdOrder68(const SimCall& c);

// First-order stages and integrators (StageModels.cpp).
std::string FirstOrder18(const SimCall& c);
std::string FirstOrder45(const SimCall& c);
std::string FirstOrder46(const SimCall& c);
std::string FirstOrder70(const SimCall& c);
std::string ControlledStage22(const SimCall& c);
std::string HighPass21(const SimCall& c);
std::string LossyIntegrator73(const SimCall& c);
std::string MultiplierIntegrator26(const SimCall& c);
std::string IntegrateDump24(const SimCall& c);
std::string ResetIntegrator55(const SimCall& c);
std::string ComparatorIntegrator56(const SimCall& c);
std::string ThreeInputIntegrator40(const SimCall& c);
std::string SummingIntegrator63(const SimCall& c);

// Waveform generators (WaveformModels.cpp).
std::string Sawtooth9(const SimCall& c);
std::string Sawtooth27(const SimCall& c);
std::string Relaxation10(const SimCall& c);
std::string Relaxation29(const SimCall& c);
std::string TriangleSquare69(const SimCall& c);
std::string Vco38(const SimCall& c);

// Peak detectors and rectifiers (PeakModels.cpp).
std::string PeakReset11(const SimCall& c);
std::string PeakReset30(const SimCall& c);
std::string Peak12(const SimCall& c);
std::string Peak32(const SimCall& c);
std::string TrackingPeak31(const SimCall& c);
std::string RectifierLowPass59(const SimCall& c);
std::string RectifierGain60(const SimCall& c);
std::string HalfWave61(const SimCall& c);

// Comparators, modulators, converter and sample-and-hold (ComparatorModels.cpp).
std::string Modulator13(const SimCall& c);
std::string Modulator34(const SimCall& c);
std::string SarConverter16(const SimCall& c);
std::string Comparator43(const SimCall& c);
std::string PulseComparator72(const SimCall& c);
std::string PolarityStage52(const SimCall& c);
std::string InputSelector53(const SimCall& c);
std::string SampleHold67(const SimCall& c);

// Look-up-table models (TableModels.cpp).
std::string TableGain23(const SimCall& c);
std::string TableTransfer33(const SimCall& c); // 33, 65
std::string TableWave58(const SimCall& c);
std::string TableWave71(const SimCall& c);

// Gains, sums and sources whose rule fits one line (SimpleModels.cpp).
std::string Divider17(const SimCall& c);
std::string Multiplier25(const SimCall& c);
std::string Cascade41(const SimCall& c);
std::string Gain42(const SimCall& c);
std::string DifferenceGain44(const SimCall& c);
std::string SampledGain49(const SimCall& c);
std::string HoldGain50(const SimCall& c);
std::string InvertingGain51(const SimCall& c);
std::string TrackHold54(const SimCall& c);
std::string Sum62(const SimCall& c);
std::string InvertingSum64(const SimCall& c);
std::string ConstantSource66(const SimCall& c);

// Ideal elements, sources, gains, sums, small integrators and comparators of the second share
// (SimpleModels2.cpp).
std::string ConstantSource80(const SimCall& c);
std::string Lag81(const SimCall& c);
std::string Wire82(const SimCall& c);
std::string Step83(const SimCall& c);
std::string ThresholdSwitch84(const SimCall& c);
std::string TwoStage79(const SimCall& c);
std::string TwoStage99(const SimCall& c);
std::string DifferenceGain91(const SimCall& c);
std::string PolarityGain96(const SimCall& c);
std::string PolarityGain126(const SimCall& c);
std::string HoldingGain97(const SimCall& c);
std::string HoldingGain127(const SimCall& c);
std::string InvertingGain98(const SimCall& c);
std::string TrackHold103(const SimCall& c);
std::string Sum116(const SimCall& c);
std::string LossyIntegrator117(const SimCall& c);
std::string ResetIntegrator118(const SimCall& c);
std::string ContinuousSum119(const SimCall& c);
std::string Gain121(const SimCall& c);
std::string ConstantSource122(const SimCall& c);
std::string CrossingComparator123(const SimCall& c);
std::string ConstantSource128(const SimCall& c);
std::string ClockOutput137(const SimCall& c);

// Integrators, first-order sections, biquads and the oscillator of the second share
// (FilterModels2.cpp).
std::string Integrator85(const SimCall& c);
std::string TwoNodeStage86(const SimCall& c);
std::string FirstOrder88(const SimCall& c);
std::string FirstOrder93(const SimCall& c);
std::string FirstOrder124(const SimCall& c);
std::string ExternalIntegrator95(const SimCall& c);
std::string Biquad94(const SimCall& c);
std::string Biquad125(const SimCall& c);
std::string TwoInputBiquad115(const SimCall& c);
std::string Oscillator108(const SimCall& c);

// Coded-capacitor stages and converters of the second share (CodedModels2.cpp).
std::string TableGain102(const SimCall& c);
std::string FeedbackIntegrator76(const SimCall& c);
std::string CodedFeedbackIntegrator114(const SimCall& c);
std::string Divider92(const SimCall& c);
std::string Multiplier106(const SimCall& c);
std::string MultiplierIntegrator107(const SimCall& c);
std::string Divider130(const SimCall& c);
std::string Multiplier132(const SimCall& c);
std::string MultiplierIntegrator133(const SimCall& c);
std::string SarConverter77(const SimCall& c);
std::string SarConverter89(const SimCall& c);
std::string SarConverter129(const SimCall& c);

// The comparator and comparator-controlled stages with 2 V decisions (ComparatorModels2.cpp).
std::string Comparator90(const SimCall& c);
std::string PolarityStage100(const SimCall& c);
std::string InputSelector101(const SimCall& c);
std::string SampleHold104(const SimCall& c);
std::string ComparatorIntegrator105(const SimCall& c);

// Look-up-table models of the second share (TableModels2.cpp).
std::string TableTransfer120(const SimCall& c);
std::string TableTransfer136(const SimCall& c);
std::string TableGain131(const SimCall& c);
std::string CounterGenerator110(const SimCall& c);
std::string TriggeredGenerator135(const SimCall& c);
std::string SteppedTableGain87(const SimCall& c);

// Rectifiers and the peak detector of the second share (PeakModels2.cpp).
std::string Rectifier112(const SimCall& c);
std::string SmoothingRectifier111(const SimCall& c);
std::string HalfWave113(const SimCall& c);
std::string PeakDetector109(const SimCall& c); // 109, 134

// I/O cells of the second share and the empty model (IoCellModels2.cpp).
std::string OutputCell138(const SimCall& c);
std::string MuxCell139(const SimCall& c);
std::string InputOutputCell140(const SimCall& c);
std::string MuxCell141(const SimCall& c);
std::string InputOutputCell142(const SimCall& c);
std::string OutputCell143(const SimCall& c);
std::string DigitalOutputs144(const SimCall& c);
std::string TwoWayCell145(const SimCall& c);
std::string TwoWayCell146(const SimCall& c);
std::string PinPairCell147(const SimCall& c);
std::string PinPairCell148(const SimCall& c);
std::string SinglePinCell149(const SimCall& c);
std::string SinglePinPair150(const SimCall& c);
std::string EmptyModel151(const SimCall& c);

// The prepared forms (see PreparedModel in SimContract.h), by the models they prepare.
extern const PreparedModel kPreparedClockOutput; // 0
extern const PreparedModel kPreparedInputCell;  // 1, 4
extern const PreparedModel kPreparedMuxInputCell; // 2, 3
extern const PreparedModel kPreparedInputOutputCell; // 5
extern const PreparedModel kPreparedOutputCell; // 6, 7
extern const PreparedModel kPreparedMuxCell;    // 8
extern const PreparedModel kPreparedBiquad14;   // 14, 36
extern const PreparedModel kPreparedBiquad19;   // 19
extern const PreparedModel kPreparedBiquad20;   // 20
extern const PreparedModel kPreparedBiquad35;   // 35
extern const PreparedModel kPreparedBiquad47;   // 47
extern const PreparedModel kPreparedBiquad48;   // 48
// (The gains' forms, by their output limits, are in SimGains.h.)

// The prepared forms of the models described by input tables (SimInputTables.h).
extern const PreparedModel kPreparedFirstOrder18;           // 18
extern const PreparedModel kPreparedFirstOrder45;           // 45
extern const PreparedModel kPreparedFirstOrder46;           // 46
extern const PreparedModel kPreparedFirstOrder70;           // 70
extern const PreparedModel kPreparedControlledStage22;      // 22
extern const PreparedModel kPreparedHighPass21;             // 21
extern const PreparedModel kPreparedLossyIntegrator73;      // 73
extern const PreparedModel kPreparedIntegrateDump24;        // 24
extern const PreparedModel kPreparedResetIntegrator55;      // 55
extern const PreparedModel kPreparedComparatorIntegrator56; // 56
extern const PreparedModel kPreparedThreeInputIntegrator40; // 40
extern const PreparedModel kPreparedSummingIntegrator63;    // 63
extern const PreparedModel kPreparedIntegrator85;           // 85
extern const PreparedModel kPreparedTwoNodeStage86;         // 86
extern const PreparedModel kPreparedFirstOrder88;           // 88
extern const PreparedModel kPreparedFirstOrder93;           // 93
extern const PreparedModel kPreparedFirstOrder124;          // 124
extern const PreparedModel kPreparedExternalIntegrator95;   // 95
extern const PreparedModel kPreparedBiquad94;               // 94
extern const PreparedModel kPreparedBiquad125;              // 125
extern const PreparedModel kPreparedTwoInputBiquad115;      // 115
extern const PreparedModel kPreparedOscillator108;          // 108
extern const PreparedModel kPreparedSar16;                  // 16
extern const PreparedModel kPreparedSar77;                  // 77
extern const PreparedModel kPreparedSar89;                  // 89
extern const PreparedModel kPreparedSar129;                 // 129
extern const PreparedModel kPreparedFeedbackIntegrator76;   // 76
extern const PreparedModel kPreparedCodedFeedbackIntegrator114; // 114
extern const PreparedModel kPreparedDivider17;              // 17
extern const PreparedModel kPreparedMultiplier25;           // 25
extern const PreparedModel kPreparedMultiplierIntegrator26; // 26
extern const PreparedModel kPreparedDivider92;              // 92
extern const PreparedModel kPreparedMultiplier106;          // 106
extern const PreparedModel kPreparedMultiplierIntegrator107; // 107
extern const PreparedModel kPreparedDivider130;             // 130
extern const PreparedModel kPreparedMultiplier132;          // 132
extern const PreparedModel kPreparedMultiplierIntegrator133; // 133
extern const PreparedModel kPreparedSum62;                  // 62
extern const PreparedModel kPreparedInvertingSum64;         // 64
extern const PreparedModel kPreparedConstantSource66;       // 66
extern const PreparedModel kPreparedConstantSource80;       // 80
extern const PreparedModel kPreparedLag81;                  // 81
extern const PreparedModel kPreparedWire82;                 // 82
extern const PreparedModel kPreparedStep83;                 // 83
extern const PreparedModel kPreparedThresholdSwitch84;      // 84
extern const PreparedModel kPreparedSum116;                 // 116
extern const PreparedModel kPreparedLossyIntegrator117;     // 117
extern const PreparedModel kPreparedResetIntegrator118;     // 118
extern const PreparedModel kPreparedContinuousSum119;       // 119
extern const PreparedModel kPreparedConstantSource122;      // 122
extern const PreparedModel kPreparedConstantSource128;      // 128
extern const PreparedModel kPreparedCrossingComparator123;  // 123
extern const PreparedModel kPreparedClockOutput137;         // 137
extern const PreparedModel kPreparedOutputCell138;          // 138
extern const PreparedModel kPreparedMuxCell139;             // 139
extern const PreparedModel kPreparedInputOutputCell140;     // 140
extern const PreparedModel kPreparedMuxCell141;             // 141
extern const PreparedModel kPreparedInputOutputCell142;     // 142
extern const PreparedModel kPreparedOutputCell143;          // 143
extern const PreparedModel kPreparedDigitalOutputs144;      // 144
extern const PreparedModel kPreparedTwoWayCell145;          // 145
extern const PreparedModel kPreparedTwoWayCell146;          // 146
extern const PreparedModel kPreparedPinPairCell147;         // 147
extern const PreparedModel kPreparedPinPairCell148;         // 148
extern const PreparedModel kPreparedSinglePinCell149;       // 149
extern const PreparedModel kPreparedSinglePinPair150;       // 150
extern const PreparedModel kPreparedEmptyModel151;          // 151
extern const PreparedModel kPreparedPolarityStage52;        // 52
extern const PreparedModel kPreparedInputSelector53;        // 53
extern const PreparedModel kPreparedSampleHold67;           // 67
extern const PreparedModel kPreparedPolarityStage100;       // 100
extern const PreparedModel kPreparedInputSelector101;       // 101
extern const PreparedModel kPreparedSampleHold104;          // 104

} // namespace kd20sim
