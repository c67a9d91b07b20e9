// The C functions of the library's CAMs, on the library's example circuits: kdcgen writes the
// C code of each example, gcc compiles it (C99, pedantic, every warning an error) with a host
// program that calls one CAM function, and the reconfiguration stream the host builds is held
// against the reconfiguration KD20 writes for the same parameter values: the state-driven
// transition from the circuit as saved to the circuit with those values (its own routing and
// configuration image). Both streams carry the same header, and each, applied to the chip's
// configuration memory, leaves exactly the memory KD20 routes for the new values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <sys/wait.h>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamChipServices.h"
#include "cam/CamServices.h"
#include "cam/IOCellFactory.h"
#include "cam/LutText.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/McuFileFormatter.h"
#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "configdata/StateDrivenGeneration.h"
#include "configdata/StateManager.h"
#include "configdata/StateParamGroup.h"
#include "document/CircuitFile.h"
#include "document/SchematicSheet.h"
#include "foundation/Singleton.h"
#include "foundation/testing/ShellQuote.h"
#include "platform/Folders.h"
#include "platform/com/KvCom.h"
#include "router/chiprouters/ChipRouters.h"
#include "tools/camlib/LibraryCheck.h"
#include "tools/kdcgen/KdcgenTool.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"

namespace {

namespace fs = std::filesystem;

// Ends in a slash because file names are appended directly; kInstalled has none, so its users add
// one.
const std::string kExamples = KV_SOURCE_DIR "/examples/";
const std::string kInstalled = KV_BINARY_DIR "/Libraries";

// One call of a CAM function: the C statement that sets `r` (the host prints it: what the
// function returned, never 0, which says the change did not fit the stream), and the
// parameters KD20 is given for the same change: values, and radio choices counted from 0.
struct Call {
    // Copied unchanged into a case of the host's switch, so it must be C99 that stands there by
    // itself. Calls that need local variables, such as a table of 256 levels, are written as a
    // block in braces.
    const char* statement;
    // Parameters left out keep their saved values, though the C call passes them all:
    // SetLowPass(..., 0.5, 0.7071, 1) is paired with F0 alone. Such a row holds only if the other
    // arguments equal what the circuit was saved with.
    std::map<std::string, double> values;
    // Must give the same levels as the loop in `statement`, since the two sides fill their tables
    // separately. Null leaves the table alone.
    double (*table)(int) = nullptr; // the level of each entry of the CAM's table "vtable"
};

// The levels a host loads into a table (multiples of 1/16 V, exact in the table's text).
double Levels(int k) {
    // Runs from -20/16 = -1.25 at k = 0 to 19/16 = 1.1875 at k = 39 and starts again at k = 40.
    // The same formula is written out in the C statements, so a change here has to be made there
    // too.
    return ((k % 40) - 20) / 16.0;
}

// The gains a host loads into a gain table (multiples of 1/8, exact in the table's text).
double Gains(int k) {
    // Runs from 0 to 49/8 = 6.125 and repeats every 50 entries. The TableGain statement that loads
    // a table repeats this formula in C.
    return (k % 50) / 8.0;
}

// One row of the test: a circuit, one CAM in it, and calls that each start from the circuit as
// saved (with the `prepare` choices made), not from the result of the call before.
struct Example {
    // The example, or a copy of it with the CAM's `prepare` choices; or a module of the
    // installed library ("KorvaneZephan/WaveformTable.cam"), alone on a new chip of its
    // family (KV641R4, KV672R4; KV675R4 for KorvaneNimbSE) whose clock 0 runs at 1 MHz, its
    // CAM named `cam`.
    const char* file;
    // Also the name by which the test finds the chip after opening the circuit, and the one given
    // to kdcgen's --buffer option.
    const char* chip; // the chip's name on the sheet, so its C name is kv_<chip>
    // Chooses the family part of the host's C names (kv_InitializeNimbReconfigData or
    // kv_InitializeZephanReconfigData), its control flags and, for a module row, the part number.
    bool nimb;
    const char* cam; // the CAM's instance name
    // The position in this list is the argument the host program is started with.
    std::vector<Call> calls;
    // Radio choices (from 0) and values made before the code, in the order of their names.
    std::map<std::string, double> prepare = {};
};

// Every row changes at least one capacitor, comparator or table byte of the circuit as saved.
const std::vector<Example>& Examples() {
    // The file, the CAM and the `prepare` choices together name a row's output folder, so two rows
    // must not agree in all three. Out-of-range arguments are deliberate rows too: Gain 250 goes
    // to both sides, which must limit it alike. Where the C argument and the dialog differ in
    // form, the row states the equivalent: hysteresis 10 on Zephan is radio choice 1, a
    // GainSwitchable threshold of 3.5 is held against vref 3, and an Integrator negative threshold
    // of 0.7 against -2/255, about -0.0078.
    static const std::vector<Example> examples = {
        {"zephan_antialias_gain.kd2",
         "Zephan",
         false,
         "Gain1",
         {
             {"r = kv_GainInv_SetGain(kv_Zephan_Gain1, 2.5);", {{"Gain", 2.5}}},
             {"r = kv_GainInv_SetGain(kv_Zephan_Gain1, 0.37);", {{"Gain", 0.37}}},
             {"r = kv_GainInv_SetGain(kv_Zephan_Gain1, 100);", {{"Gain", 100}}},
             {"r = kv_GainInv_SetGain(kv_Zephan_Gain1, 250);", {{"Gain", 250}}},
         }},
        {"nimb_antialias_gain.kd2",
         "Nimb",
         true,
         "Gain1",
         {
             {"r = kv_GainInv_SetGain(kv_Nimb_Gain1, 0.01);", {{"Gain", 0.01}}},
             {"r = kv_GainInv_SetGain(kv_Nimb_Gain1, 7.3);", {{"Gain", 7.3}}},
         }},
        {"zephan_antialias_gain.kd2",
         "Zephan",
         false,
         "AntiAlias1",
         {
             {"r = kv_FilterBiquad_SetLowPass(kv_Zephan_AntiAlias1, 8, 1.2, 2);",
              {{"F0", 8}, {"Q", 1.2}, {"Gain", 2}}},
             {"r = kv_FilterBiquad_SetLowPass(kv_Zephan_AntiAlias1, 0.5, 0.7071, 1);",
              {{"F0", 0.5}}},
         }},
        {"zephan_antialias_gain.kd2",
         "Zephan",
         false,
         "AntiAlias1",
         {
             {"r = kv_FilterBiquad_SetHighPass(kv_Zephan_AntiAlias1, 5, 0.9, 1.5);",
              {{"F0", 5}, {"Q", 0.9}, {"Gain", 1.5}}},
         },
         {{"filt", 1}}},
        {"zephan_antialias_gain.kd2",
         "Zephan",
         false,
         "AntiAlias1",
         {
             {"r = kv_FilterBiquad_SetBandPass(kv_Zephan_AntiAlias1, 12, 8, 1);",
              {{"F0", 12}, {"Q", 8}}},
         },
         {{"filt", 2}}},
        {"zephan_antialias_gain.kd2",
         "Zephan",
         false,
         "AntiAlias1",
         {
             {"r = kv_FilterBiquad_SetNotch(kv_Zephan_AntiAlias1, 10, 2, 1, 0.5);",
              {{"F0", 10}, {"Q", 2}, {"Glow", 0.5}}},
         },
         {{"filt", 3}}},
        {"nimb_antialias_gain.kd2",
         "Nimb",
         true,
         "AntiAlias1",
         {
             {"r = kv_FilterBiquad_SetLowPass(kv_Nimb_AntiAlias1, 45, 3, 1);",
              {{"F0", 45}, {"Q", 3}}},
         }},
        {"nimb_antialias_gain.kd2",
         "Nimb",
         true,
         "AntiAlias1",
         {
             {"r = kv_FilterBiquad_SetNotch(kv_Nimb_AntiAlias1, 3, 5, 2, 1);",
              {{"F0", 3}, {"Q", 5}, {"Gain", 2}}},
         },
         {{"filt", 3}}},
        {"zephan_rectifier_peak.kd2",
         "Zephan",
         false,
         "Rectifier1",
         {
             {"r = kv_Rectifier_SetGain(kv_Zephan_Rectifier1, 3.3);", {{"Gain", 3.3}}},
         }},
        {"zephan_rectifier_peak.kd2",
         "Zephan",
         false,
         "Peak1",
         {
             {"r = kv_PeakDetector_SetSteps(kv_Zephan_Peak1, 0.5, 2);", {{"Rise", 0.5}, {"Fall", 2}}},
             {"r = kv_PeakDetector_SetSteps(kv_Zephan_Peak1, 0.012, 50);",
              {{"Rise", 0.012}, {"Fall", 50}}},
         }},
        {"nimb_rectifier_peak.kd2",
         "Nimb",
         true,
         "Rectifier1",
         {
             {"r = kv_Rectifier_SetGain(kv_Nimb_Rectifier1, 12);", {{"Gain", 12}}},
         }},
        {"nimb_rectifier_peak.kd2",
         "Nimb",
         true,
         "Peak1",
         {
             {"r = kv_PeakDetector_SetMargin(kv_Nimb_Peak1, 40);", {{"Margin", 40}}},
             {"r = kv_PeakDetector_SetDecay(kv_Nimb_Peak1, 7.5);", {{"Fall", 7.5}}},
         }},
        {"zephan_comparator_hysteresis.kd2",
         "Zephan",
         false,
         "Comparator1",
         {
             {"r = kv_Comparator_SetPositiveThreshold(kv_Zephan_Comparator1, 0.25);",
              {{"vref", 0.25}}},
             {"r = kv_Comparator_SetPositiveThreshold(kv_Zephan_Comparator1, 2.9);",
              {{"vref", 2.9}}},
             {"r = kv_Comparator_SetHysteresis(kv_Zephan_Comparator1, 0);", {{"hyst", 0}}},
             {"r = kv_Comparator_SetHysteresis(kv_Zephan_Comparator1, 10);", {{"hyst", 1}}},
             {"r = kv_Comparator_SetHysteresis(kv_Zephan_Comparator1, 20);", {{"hyst", 2}}},
         }},
        {"nimb_comparator_hysteresis.kd2",
         "Nimb",
         true,
         "Comparator1",
         {
             {"r = kv_Comparator_SetHysteresis(kv_Nimb_Comparator1, 0);", {{"hyst", 0}}},
         }},
        {"zephan_sine_oscillator.kd2",
         "Zephan",
         false,
         "Sine1",
         {
             {"r = kv_OscillatorSine_SetOscillator(kv_Zephan_Sine1, 2.5, 1);", {{"F0", 2.5}}},
             {"r = kv_OscillatorSine_SetOscillator(kv_Zephan_Sine1, 20, 0.4);",
              {{"F0", 20}, {"Amplitude", 0.4}}},
         }},
        {"nimb_sine_oscillator.kd2",
         "Nimb",
         true,
         "Sine1",
         {
             {"r = kv_OscillatorSine_SetOscillator(kv_Nimb_Sine1, 4, 2);",
              {{"F0", 4}, {"Amplitude", 2}}},
         }},
        {"KorvaneZephan/WaveformTable.cam",
         "Zephan",
         false,
         "Wave1",
         {
             {"r = kv_WaveformTable_SetSine(kv_Zephan_Wave1, 25, 1.5, 0.5);",
              {{"F", 25}, {"Amplitude", 1.5}, {"Offset", 0.5}}},
             {"r = kv_WaveformTable_SetSine(kv_Zephan_Wave1, 3.91, 2, -0.25);",
              {{"F", 3.91}, {"Offset", -0.25}}},
         }},
        {"KorvaneZephan/WaveformTable.cam",
         "Zephan",
         false,
         "Wave1",
         {
             {"r = kv_WaveformTable_SetSquare(kv_Zephan_Wave1, 100, 3.9, -3);",
              {{"F", 100}, {"Amplitude", 3.9}, {"Offset", -3}}},
         },
         {{"shape", 3}}},
        {"KorvaneZephan/WaveformTable.cam",
         "Zephan",
         false,
         "Wave1",
         {
             {"{ double v[256]; int k; for (k = 0; k < 256; k++) v[k] = ((k % 40) - 20) / 16.0;"
              " r = kv_WaveformTable_SetTable(kv_Zephan_Wave1, v); }",
              {},
              Levels},
             {"r = kv_WaveformTable_SetFrequency(kv_Zephan_Wave1, 7);", {{"F", 7}}},
         },
         {{"shape", 4}}},
        // The ramp: its peak within 0.1 to 3.9 V, its frequency within what clock A allows at
        // that peak (55.6 to 333 kHz at 1 MHz for a peak of 0.1 V, 1.5 to 333 kHz at 3.9 V);
        // the square's duty cycle within 5 to 95 per cent of the peak, its pair following the
        // peak with the square output off too.
        {"KorvaneZephan/Sawtooth.cam",
         "Zephan",
         false,
         "Saw1",
         {
             {"r = kv_Sawtooth_SetWaveform(kv_Zephan_Saw1, 25, 1.5, 50);", {{"F", 25}, {"Peak", 1.5}}},
             {"r = kv_Sawtooth_SetWaveform(kv_Zephan_Saw1, 500, 0.05, 4);",
              {{"F", 500}, {"Peak", 0.05}, {"Duty", 4}}},
             {"r = kv_Sawtooth_SetWaveform(kv_Zephan_Saw1, 0.1, 5, 96);",
              {{"F", 0.1}, {"Peak", 5}, {"Duty", 96}}},
             {"r = kv_Sawtooth_SetWaveform(kv_Zephan_Saw1, 333, 0.1, 5);",
              {{"F", 333}, {"Peak", 0.1}, {"Duty", 5}}},
         }},
        {"KorvaneZephan/Sawtooth.cam",
         "Zephan",
         false,
         "Saw1",
         {
             {"r = kv_Sawtooth_SetWaveform(kv_Zephan_Saw1, 10, 2, 25);", {{"Duty", 25}}},
             {"r = kv_Sawtooth_SetWaveform(kv_Zephan_Saw1, 1.5, 3.9, 95);",
              {{"F", 1.5}, {"Peak", 3.9}, {"Duty", 95}}},
             {"r = kv_Sawtooth_SetWaveform(kv_Zephan_Saw1, 1.4, 3.9, 99);",
              {{"F", 1.4}, {"Peak", 3.9}, {"Duty", 99}}},
         },
         {{"sqr", 1}}},
        {"KorvaneNimb/WaveformTable.cam",
         "Nimb",
         true,
         "Wave1",
         {
             {"r = kv_WaveformTable_SetTriangle(kv_Nimb_Wave1, 40, 1, 1);",
              {{"F", 40}, {"Amplitude", 1}, {"Offset", 1}}},
         },
         {{"shape", 1}}},
        {"KorvaneNimb/WaveformTable.cam",
         "Nimb",
         true,
         "Wave1",
         {
             {"r = kv_WaveformTable_SetDualSawtooth(kv_Nimb_Wave1, 5, 1.5, 0);", {{"F", 5}}},
         },
         {{"shape", 2}, {"dual", 1}}},
        {"KorvaneNimb/WaveformTable.cam",
         "Nimb",
         true,
         "Wave1",
         {
             {"{ double v[256]; int k; for (k = 0; k < 256; k++) v[k] = ((k % 40) - 20) / 16.0;"
              " r = kv_WaveformTable_SetDualTable(kv_Nimb_Wave1, v); }",
              {},
              Levels},
             {"r = kv_WaveformTable_SetDualFrequency(kv_Nimb_Wave1, 2.5);", {{"F", 2.5}}},
         },
         {{"shape", 4}, {"dual", 1}}},
        // The gain stages of each family: one capacitor pair.
        {"KorvaneZephan/GainHalfCycle.cam",
         "Zephan",
         false,
         "Gain1",
         {
             {"r = kv_GainHalfCycle_SetGain(kv_Zephan_Gain1, 3.7);", {{"Gain", 3.7}}},
             {"r = kv_GainHalfCycle_SetGain(kv_Zephan_Gain1, 250);", {{"Gain", 250}}},
         }},
        {"KorvaneNimb/GainHalfCycle.cam",
         "Nimb",
         true,
         "Gain1",
         {
             {"r = kv_GainHalfCycle_SetGain(kv_Nimb_Gain1, 0.37);", {{"Gain", 0.37}}},
         }},
        {"KorvaneNimbSE/GainHalfCycle.cam",
         "Nimb",
         true,
         "Gain1",
         {
             {"r = kv_GainHalfCycle_SetGain(kv_Nimb_Gain1, 12);", {{"Gain", 12}}},
         }},
        {"KorvaneZephan/GainHold.cam",
         "Zephan",
         false,
         "Gain1",
         {
             {"r = kv_GainHold_SetGain(kv_Zephan_Gain1, 5.5);", {{"Gain", 5.5}}},
         }},
        {"KorvaneNimb/GainHold.cam",
         "Nimb",
         true,
         "Gain1",
         {
             {"r = kv_GainHold_SetGain(kv_Nimb_Gain1, 0.01);", {{"Gain", 0.01}}},
         }},
        {"KorvaneNimbSE/GainHold.cam",
         "Nimb",
         true,
         "Gain1",
         {
             {"r = kv_GainHold_SetGain(kv_Nimb_Gain1, 64);", {{"Gain", 64}}},
         }},
        {"KorvaneZephan/Differentiator.cam",
         "Zephan",
         false,
         "Diff1",
         {
             {"r = kv_Differentiator_SetGain(kv_Zephan_Diff1, 2.2);", {{"Gain", 2.2}}},
         }},
        {"KorvaneNimb/Differentiator.cam",
         "Nimb",
         true,
         "Diff1",
         {
             {"r = kv_Differentiator_SetGain(kv_Nimb_Diff1, 0.005);", {{"Gain", 0.005}}},
         }},
        // The sums: the gains of the inputs in use and the one feedback capacitor.
        {"KorvaneZephan/SumInv.cam",
         "Zephan",
         false,
         "Sum1",
         {
             {"r = kv_SumInv_SetGains(kv_Zephan_Sum1, 1.5, 0.25);", {{"G1", 1.5}, {"G2", 0.25}}},
         }},
        {"KorvaneZephan/SumInv.cam",
         "Zephan",
         false,
         "Sum1",
         {
             {"r = kv_SumInv_SetThreeGains(kv_Zephan_Sum1, 2, 0.5, 7);",
              {{"G1", 2}, {"G2", 0.5}, {"G3", 7}}},
         },
         {{"in3", 1}}},
        {"KorvaneNimb/SumInv.cam",
         "Nimb",
         true,
         "Sum1",
         {
             {"r = kv_SumInv_SetGains(kv_Nimb_Sum1, 3, 0.1);", {{"G1", 3}, {"G2", 0.1}}},
         }},
        {"KorvaneZephan/Sum.cam",
         "Zephan",
         false,
         "Sum1",
         {
             {"r = kv_Sum_SetGains(kv_Zephan_Sum1, 2.5, 0.4);", {{"G1", 2.5}, {"G2", 0.4}}},
         }},
        {"KorvaneZephan/Sum.cam",
         "Zephan",
         false,
         "Sum1",
         {
             {"r = kv_Sum_SetGainsWith3(kv_Zephan_Sum1, 1, 2, 3);", {{"G2", 2}, {"G3", 3}}},
         },
         {{"in3", 1}}},
        {"KorvaneZephan/Sum.cam",
         "Zephan",
         false,
         "Sum1",
         {
             {"r = kv_Sum_SetGainsWith4(kv_Zephan_Sum1, 0.5, 1.5, 4);",
              {{"G1", 0.5}, {"G2", 1.5}, {"G4", 4}}},
         },
         {{"in4", 2}}},
        {"KorvaneZephan/Sum.cam",
         "Zephan",
         false,
         "Sum1",
         {
             {"r = kv_Sum_SetAllGains(kv_Zephan_Sum1, 1, 2, 0.5, 8);",
              {{"G2", 2}, {"G3", 0.5}, {"G4", 8}}},
         },
         {{"in3", 2}, {"in4", 1}}},
        {"KorvaneNimb/Sum.cam",
         "Nimb",
         true,
         "Sum1",
         {
             {"r = kv_Sum_SetGains(kv_Nimb_Sum1, 6, 0.75);", {{"G1", 6}, {"G2", 0.75}}},
         }},
        // The first-order filters: the corner within what clock A allows (0.62 to 110 kHz
        // at 1 MHz), the gain.
        {"KorvaneZephan/FilterBilinear.cam",
         "Zephan",
         false,
         "Filter1",
         {
             {"r = kv_FilterBilinear_SetLowPass(kv_Zephan_Filter1, 5, 2);", {{"Fc", 5}, {"Gain", 2}}},
             {"r = kv_FilterBilinear_SetLowPass(kv_Zephan_Filter1, 200, 1);", {{"Fc", 200}}},
         }},
        {"KorvaneZephan/FilterBilinear.cam",
         "Zephan",
         false,
         "Filter1",
         {
             {"r = kv_FilterBilinear_SetHighPass(kv_Zephan_Filter1, 0.5, 0.5);",
              {{"Fc", 0.5}, {"Gain", 0.5}}},
         },
         {{"filt", 1}}},
        {"KorvaneZephan/FilterBilinear.cam",
         "Zephan",
         false,
         "Filter1",
         {
             {"r = kv_FilterBilinear_SetAllPass(kv_Zephan_Filter1, 10);", {{"Fc", 10}}},
         },
         {{"filt", 2}}},
        {"KorvaneNimb/FilterBilinear.cam",
         "Nimb",
         true,
         "Filter1",
         {
             {"r = kv_FilterBilinear_SetLowPass(kv_Nimb_Filter1, 0.8, 3);", {{"Fc", 0.8}, {"Gain", 3}}},
         }},
        {"KorvaneNimb/FilterBilinear.cam",
         "Nimb",
         true,
         "Filter1",
         {
             {"r = kv_FilterBilinear_SetHighPass(kv_Nimb_Filter1, 4, 1.5);", {{"Fc", 4}, {"Gain", 1.5}}},
         },
         {{"filt", 1}}},
        {"KorvaneNimbSE/FilterBilinear.cam",
         "Nimb",
         true,
         "Filter1",
         {
             {"r = kv_FilterBilinear_SetAllPass(kv_Nimb_Filter1, 20);", {{"Fc", 20}}},
         },
         {{"filt", 2}}},
        {"KorvaneZephan/FilterLowFreqBilinear.cam",
         "Zephan",
         false,
         "Filter1",
         {
             {"r = kv_FilterLowFreqBilinear_SetBilinearLowPass(kv_Zephan_Filter1, 3, 2);",
              {{"Fc", 3}, {"Gain", 2}}},
         },
         {{"filt", 3}}},
        {"KorvaneNimb/FilterLowFreqBilinear.cam",
         "Nimb",
         true,
         "Filter1",
         {
             {"r = kv_FilterLowFreqBilinear_SetHighPass(kv_Nimb_Filter1, 1.2, 0.7);",
              {{"Fc", 1.2}, {"Gain", 0.7}}},
         },
         {{"filt", 1}}},
        {"KorvaneNimbSE/FilterLowFreqBilinear.cam",
         "Nimb",
         true,
         "Filter1",
         {
             {"r = kv_FilterLowFreqBilinear_SetLowPass(kv_Nimb_Filter1, 0.7, 4);",
              {{"Fc", 0.7}, {"Gain", 4}}},
         }},
        // The integrators: the unity-gain frequency (1 MHz / 2 pi x 255 to 1 MHz / 2 pi).
        {"KorvaneZephan/Integrator.cam",
         "Zephan",
         false,
         "Int1",
         {
             {"r = kv_Integrator_SetUnityGainFrequency(kv_Zephan_Int1, 5);", {{"Fu", 5}}},
             {"r = kv_Integrator_SetUnityGainFrequency(kv_Zephan_Int1, 500);", {{"Fu", 500}}},
         }},
        {"KorvaneNimb/Integrator.cam",
         "Nimb",
         true,
         "Int1",
         {
             {"r = kv_Integrator_SetUnityGainFrequency(kv_Nimb_Int1, 2.5);", {{"Fu", 2.5}}},
         }},
        {"KorvaneNimb/Integrator.cam",
         "Nimb",
         true,
         "Int1",
         {
             {"r = kv_Integrator_SetPositiveThreshold(kv_Nimb_Int1, 1.2);", {{"vref", 1.2}}},
             {"r = kv_Integrator_SetUnityGainFrequency(kv_Nimb_Int1, 0.4);", {{"Fu", 0.4}}},
         },
         {{"ctrl", 3}}},
        {"KorvaneNimb/Integrator.cam",
         "Nimb",
         true,
         "Int1",
         {
             {"r = kv_Integrator_SetNegativeThreshold(kv_Nimb_Int1, -1.5);", {{"vref", -1.5}}},
             {"r = kv_Integrator_SetNegativeThreshold(kv_Nimb_Int1, 0.7);", {{"vref", -2.0 / 255}}},
         },
         {{"ctrl", 3}, {"vref", -0.5}}},
        // The internal references (DC levels) the control input is compared with.
        {"KorvaneZephan/GainSwitchable.cam",
         "Zephan",
         false,
         "Gain1",
         {
             {"r = kv_GainSwitchable_SetGain(kv_Zephan_Gain1, 6);", {{"Gain", 6}}},
         }},
        {"KorvaneZephan/GainSwitchable.cam",
         "Zephan",
         false,
         "Gain1",
         {
             {"r = kv_GainSwitchable_SetPositiveThreshold(kv_Zephan_Gain1, 1.7);", {{"vref", 1.7}}},
             {"r = kv_GainSwitchable_SetPositiveThreshold(kv_Zephan_Gain1, 3.5);", {{"vref", 3}}},
             {"r = kv_GainSwitchable_SetGain(kv_Zephan_Gain1, 0.2);", {{"Gain", 0.2}}},
         },
         {{"ctrl", 2}}},
        {"KorvaneNimb/GainSwitchable.cam",
         "Nimb",
         true,
         "Gain1",
         {
             {"r = kv_GainSwitchable_SetNegativeThreshold(kv_Nimb_Gain1, -0.3);", {{"vref", -0.3}}},
         },
         {{"ctrl", 2}, {"vref", -1}}},
        {"KorvaneZephan/SampleHold.cam",
         "Zephan",
         false,
         "Hold1",
         {
             {"r = kv_SampleHold_SetPositiveThreshold(kv_Zephan_Hold1, 2.2);", {{"vref", 2.2}}},
         },
         {{"ctrl", 2}}},
        {"KorvaneNimb/SampleHold.cam",
         "Nimb",
         true,
         "Hold1",
         {
             {"r = kv_SampleHold_SetNegativeThreshold(kv_Nimb_Hold1, -1.8);", {{"vref", -1.8}}},
         },
         {{"ctrl", 2}, {"vref", -1}}},
        {"KorvaneZephan/GainLimiter.cam",
         "Zephan",
         false,
         "Limiter1",
         {
             {"r = kv_GainLimiter_SetGain(kv_Zephan_Limiter1, 25, 2);", {{"Gain", 25}, {"Limit", 2}}},
             {"r = kv_GainLimiter_SetGain(kv_Zephan_Limiter1, 1000, 0.01);",
              {{"Gain", 1000}, {"Limit", 0.01}}},
         }},
        {"KorvaneNimb/GainLimiter.cam",
         "Nimb",
         true,
         "Limiter1",
         {
             {"r = kv_GainLimiter_SetGain(kv_Nimb_Limiter1, 5, 2.5);", {{"Gain", 5}, {"Limit", 2.5}}},
         }},
        // The look-up tables: a curve's parameters, or the host's own entries.
        {"KorvaneZephan/TableGain.cam",
         "Zephan",
         false,
         "Table1",
         {
             {"r = kv_TableGain_SetLinear(kv_Zephan_Table1, 6.3);", {{"Gmax", 6.3}}},
             {"r = kv_TableGain_SetLinear(kv_Zephan_Table1, 9);", {{"Gmax", 9}}},
         }},
        {"KorvaneZephan/TableGain.cam",
         "Zephan",
         false,
         "Table1",
         {
             {"r = kv_TableGain_SetExponential(kv_Zephan_Table1, 2, 10);", {{"Gmax", 2}, {"Slope", 10}}},
         },
         {{"curve", 1}}},
        {"KorvaneNimb/TableGain.cam",
         "Nimb",
         true,
         "Table1",
         {
             {"{ double v[256]; int k; for (k = 0; k < 256; k++) v[k] = (k % 50) / 8.0;"
              " r = kv_TableGain_SetTable(kv_Nimb_Table1, v); }",
              {},
              Gains},
         },
         {{"curve", 2}}},
        {"KorvaneNimbSE/TableGain.cam",
         "Nimb",
         true,
         "Table1",
         {
             {"r = kv_TableGain_SetLinear4V(kv_Nimb_Table1, 3);", {{"Gmax", 3}}},
         },
         {{"sarVoltage", 1}}},
        {"KorvaneNimbSE/TableGain.cam",
         "Nimb",
         true,
         "Table1",
         {
             {"r = kv_TableGain_SetExponential(kv_Nimb_Table1, 5, 3);", {{"Gmax", 5}, {"Slope", 3}}},
         },
         {{"curve", 1}}},
        {"KorvaneZephan/TableTransfer.cam",
         "Zephan",
         false,
         "Table1",
         {
             {"r = kv_TableTransfer_SetLine(kv_Zephan_Table1, -2.5);", {{"Slope", -2.5}}},
         }},
        {"KorvaneZephan/TableTransfer.cam",
         "Zephan",
         false,
         "Table1",
         {
             {"{ double v[256]; int k; for (k = 0; k < 256; k++) v[k] = ((k % 40) - 20) / 16.0;"
              " r = kv_TableTransfer_SetTable(kv_Zephan_Table1, v); }",
              {},
              Levels},
         },
         {{"curve", 3}}},
        {"KorvaneNimb/TableTransfer.cam",
         "Nimb",
         true,
         "Table1",
         {
             {"r = kv_TableTransfer_SetLine(kv_Nimb_Table1, 2);", {{"Slope", 2}}},
             {"r = kv_TableTransfer_SetLine(kv_Nimb_Table1, -7);", {{"Slope", -7}}},
         }},
        {"KorvaneNimb/TableTransfer.cam",
         "Nimb",
         true,
         "Table1",
         {
             {"{ double v[256]; int k; for (k = 0; k < 256; k++) v[k] = ((k % 40) - 20) / 16.0;"
              " r = kv_TableTransfer_SetTable(kv_Nimb_Table1, v); }",
              {},
              Levels},
         },
         {{"curve", 3}}},
        {"KorvaneNimbSE/TableTransfer.cam",
         "Nimb",
         true,
         "Table1",
         {
             {"r = kv_TableTransfer_SetLine4V(kv_Nimb_Table1, 0.5);", {{"Slope", 0.5}}},
         },
         {{"sarVoltage", 1}}},
        // The chips of the second family's SE parts take the second family's functions.
        {"KorvaneNimbSE/FilterBiquad.cam",
         "Nimb",
         true,
         "Filter1",
         {
             {"r = kv_FilterBiquad_SetLowPass(kv_Nimb_Filter1, 6, 0.9, 2);",
              {{"F0", 6}, {"Q", 0.9}, {"Gain", 2}}},
         }},
        {"KorvaneNimbSE/OscillatorSine.cam",
         "Nimb",
         true,
         "Sine1",
         {
             {"r = kv_OscillatorSine_SetOscillator(kv_Nimb_Sine1, 8, 1.5);",
              {{"F0", 8}, {"Amplitude", 1.5}}},
         }},
        {"KorvaneNimbSE/Comparator.cam",
         "Nimb",
         true,
         "Comparator1",
         {
             {"r = kv_Comparator_SetHysteresis(kv_Nimb_Comparator1, 1);", {{"hyst", 1}}},
         }},
        {"KorvaneNimbSE/Comparator.cam",
         "Nimb",
         true,
         "Comparator1",
         {
             {"r = kv_Comparator_SetPositiveThreshold(kv_Nimb_Comparator1, 0.9);", {{"vref", 0.9}}},
         },
         {{"inputs", 2}}},
        {"KorvaneNimbSE/PeakDetector.cam",
         "Nimb",
         true,
         "Peak1",
         {
             {"r = kv_PeakDetector_SetMargin(kv_Nimb_Peak1, 25);", {{"Margin", 25}}},
             {"r = kv_PeakDetector_SetDecay(kv_Nimb_Peak1, 3);", {{"Fall", 3}}},
         }},
        {"KorvaneNimbSE/WaveformTrigger.cam",
         "Nimb",
         true,
         "Wave1",
         {
             {"r = kv_WaveformTrigger_SetSine(kv_Nimb_Wave1, 25, 1.5, 0.5);",
              {{"F", 25}, {"Offset", 0.5}}},
             {"r = kv_WaveformTrigger_SetSine(kv_Nimb_Wave1, 2, 5, -4);",
              {{"F", 2}, {"Amplitude", 5}, {"Offset", -4}}},
         }},
        {"KorvaneNimbSE/WaveformTrigger.cam",
         "Nimb",
         true,
         "Wave1",
         {
             {"{ double v[256]; int k; for (k = 0; k < 256; k++) v[k] = ((k % 40) - 20) / 16.0;"
              " r = kv_WaveformTrigger_SetTable(kv_Nimb_Wave1, v); }",
              {},
              Levels},
             {"r = kv_WaveformTrigger_SetFrequency(kv_Nimb_Wave1, 7);", {{"F", 7}}},
             {"r = kv_WaveformTrigger_SetPositiveThreshold(kv_Nimb_Wave1, 2.5);", {{"vref", 2.5}}},
         },
         {{"shape", 4}, {"ctrl", 3}}},
    };
    return examples;
}

// The part a module of the installed library is tried on.
std::string PartOf(const Example& e) {
    // The SE folder is tested first because its rows also have `nimb` set and would otherwise get
    // KV672R4. rfind with position 0 matches at the start of the name only.
    const std::string file = e.file;
    if (file.rfind("KorvaneNimbSE/", 0) == 0)
        return "KV675R4";
    return e.nimb ? "KV672R4" : "KV641R4";
}

// Whether a name is a value item of the CAM's dialog (else a radio).
bool IsValue(CAMg& cam, const std::string& name) {
    // Looks in the dialog as it stands now, so the answer belongs to the CAM's present choices. A
    // name that is not found is treated by the caller as a radio and set as an integer.
    for (const Dialog_Value& item : cam.GetCurrentDialogItemList().values)
        if (item.name == name)
            return true;
    return false;
}

// A status of -1 means that the command could not be started or did not exit by itself; otherwise
// it is the exit status.
struct RunResult {
    int status = -1;
    std::string output;
};

// Runs the command through the shell with standard error joined to standard output, so that
// compiler messages reach the failure text. Paths in the command must already be quoted with Q.
RunResult RunCommand(const std::string& command) {
    RunResult r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return r;
    char buffer[4096];
    // The output is read to its end before pclose. Closing earlier could cut off a program that is
    // still writing, and its status would then tell of the broken pipe instead of its result.
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        r.output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose gives a wait status, not an exit code; a command ended by a signal has no exit code
    // and becomes -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string Q(const std::string& text) {
    return kvtest::ShellQuote(text);
}

// The host: its reconfiguration stream begins with KD20's control byte of a transition
// (end of execution and pull-ups, on the second family the clock update too), then the one
// call the first argument chooses; it prints what the call returned and the stream's bytes.
std::string HostProgram(const Example& e) {
    // Builds the C source as text. The family and the chip name are put into the identifiers, so
    // for a row with the chip "Zephan" the calls read kv_InitializeZephanReconfigData(kv_Zephan)
    // and so on.
    const std::string family = e.nimb ? "Nimb" : "Zephan";
    const std::string chipId = std::string("kv_") + e.chip;
    // These flags make the control byte, the third byte of the header, which the test compares
    // with the one in KD20's stream.
    const std::string flags =
        e.nimb ? "kv_NimbControlByte_EndExecute | kv_NimbControlByte_Pullups | "
                 "kv_NimbControlByte_UpdateClocks"
               : "kv_ZephanControlByte_EndExecute | kv_ZephanControlByte_Pullups";
    std::string text = "#include <stdio.h>\n#include <stdlib.h>\n#include \"CAMCode.h\"\n\n"
                       "int main(int argc, char** argv)\n{\n"
                       "   int which = argc > 1 ? atoi(argv[1]) : -1, count = 0, i;\n"
                       "   double r = 0;\n"
                       "   const kv_Byte* data;\n";
    // The order in the host matters: the stream is initialised, then given its control flags, then
    // the chosen call adds its data, and only after that are the bytes fetched.
    text += "   kv_Initialize" + family + "ReconfigData(" + chipId + ");\n";
    text += "   kv_Set" + family + "ReconfigControlFlags(" + chipId + ", (kv_" + family +
            "ControlByte) (" + flags + "));\n";
    // Case i is calls[i]. A missing or unknown argument reaches default and returns 2 without
    // printing, so the test sees a failed run rather than an empty stream.
    text += "   switch (which) {\n";
    for (std::size_t i = 0; i < e.calls.size(); ++i)
        text += "   case " + std::to_string(i) + ":\n      " + e.calls[i].statement +
                "\n      break;\n";
    text += "   default:\n      return 2;\n   }\n";
    text += "   data = kv_Get" + family + "ReconfigData(" + chipId + ", &count);\n";
    // The line printed is the returned value with six decimals, then the bytes as two-digit hex,
    // for example "2.500000 D5 ...". The test takes the first word as text and gives the rest to
    // ParseHex, so both must change together.
    text += "   printf(\"%.6f\", r);\n"
            "   for (i = 0; i < count; i++)\n"
            "      printf(\" %02X\", data[i]);\n"
            "   printf(\"\\n\");\n"
            "   return 0;\n}\n";
    return text;
}

using Bytes = std::vector<std::uint8_t>;

// Reads from where the stream stands to its end, so the caller must have taken the returned value
// off first. The word "D5" becomes 213; a word that does not start as a hex number makes
// std::stoul throw, which fails the test.
Bytes ParseHex(std::istringstream& in) {
    Bytes bytes;
    std::string word;
    while (in >> word)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
    return bytes;
}

// Applies a reconfiguration stream to an image: the 3-byte header (0xD5, address, control),
// then blocks of {byte number | 0x80, | 0x40 when a block follows; bank; count (0 for 256);
// the data; 0x2A}. False with the reason when the stream is not so made.
bool Apply(const Bytes& s, ConfigRamImage& image, std::string& why) {
    // When this function returns false, blocks ahead of the bad one have already been written into
    // `image`; callers therefore pass a copy and drop it on failure.
    if (s.size() < 3 || s[0] != 0xD5) {
        why = "no header";
        return false;
    }
    std::size_t at = 3;
    // A stream of just the header is valid and changes nothing. With a fourth byte present, at
    // least one whole block must follow.
    bool more = s.size() > 3;
    while (more) {
        // Four bytes are needed before the block is looked at: flags, bank, count and, at the
        // least, the closing 0x2A. This also catches a block that announces a successor which is
        // not there.
        if (at + 4 > s.size()) {
            why = "a block runs past the end at " + std::to_string(at);
            return false;
        }
        const std::uint8_t flags = s[at];
        // A byte cannot hold 256, so 0 stands for it; the blocks that load a whole table need
        // this.
        const int bank = s[at + 1], count = s[at + 2] == 0 ? 256 : s[at + 2];
        // The end mark is looked for at at + 3 + count. For a block at 3 with count 2 the data are
        // bytes 6 and 7, the mark is byte 8 and the next block begins at 9. The length test comes
        // before the mark is read, so a count that is too large cannot read past the stream.
        if (!(flags & 0x80) || (flags & 0x20) || bank >= ConfigRamImage::kBanks ||
            at + 3 + count >= s.size() || s[at + 3 + count] != 0x2A) {
            why = "a bad block at " + std::to_string(at);
            return false;
        }
        // The low five bits are the byte number within the bank, 0 to 31. The data then run on
        // through consecutive bytes of the image, so one block may go beyond the bank it starts
        // in: 256 bytes fill eight banks of 32.
        const std::size_t start = ConfigRamImage::Offset(bank, flags & 0x1F);
        // A valid start does not prove that the whole block fits, so the end is tested before any
        // byte of it is written.
        if (start + count > image.bytes.size()) {
            why = "a block past the memory at " + std::to_string(at);
            return false;
        }
        for (int i = 0; i < count; ++i)
            image.bytes[start + i] = s[at + 3 + i];
        more = (flags & 0x40) != 0;
        // Four bytes besides the data: three in front and the end mark.
        at += 4 + count;
    }
    // The last block has no 0x40 flag, so anything left here means that the flags and the length
    // of the stream disagree.
    if (at != s.size()) {
        why = "bytes after the last block";
        return false;
    }
    return true;
}

// The banks and bytes in which two images differ, for a failure message.
std::string Differences(const ConfigRamImage& a, const ConfigRamImage& b) {
    // An empty result means that the images are equal, and the test uses it as its comparison.
    // Byte 70 is reported as bank 2 byte 6, with the value of `a` first and that of `b` after the
    // slash. The images must have the same size, since the loop runs over `a`.
    std::string text;
    for (std::size_t i = 0; i < a.bytes.size(); ++i)
        if (a.bytes[i] != b.bytes[i]) {
            char line[64];
            std::snprintf(line, sizeof line, " bank %zu byte %zu: %02X/%02X", i / 32, i % 32,
                          a.bytes[i], b.bytes[i]);
            text += line;
        }
    return text;
}

// `after` is the whole configuration memory expected for the new parameters, and `stream` the
// transition that leads to it from the saved one. The test needs both, because it checks the
// stream by applying it and comparing with `after`.
struct Kd20Change {
    ConfigRamImage after;
    Bytes stream;
};

// The reconfiguration KD20 writes for new parameters of a CAM: the image of the chip routed
// with them, and the state-driven transition from `before` to it (the byte ranges in which
// the two differ). Values take the way of a parameter state's sub-state (the CAM's variables
// with "circuit_restore", its dialog equations, the chip routed); a radio choice the way
// automation selects it. The CAM gets its parameters back.
Kd20Change Kd20Transition(chip& c, CAMg& cam, const std::map<std::string, double>& set,
                          double (*table)(int), const ConfigRamImage& before) {
    // `choices` are the radios to set and `previous` what they were. Both are filled before the
    // CAM is changed, so the old choices can be put back at the end.
    std::map<std::string, int> choices, previous;
    // Each value parameter becomes one group of this state; radios and tables do not take part in
    // it and are set on the CAM directly.
    StateParamGroup state;
    state.SetChip(&c);
    state.SetGroupName("Host");
    for (const auto& [name, value] : set) {
        bool isValue = false;
        for (const Dialog_Value& item : cam.GetCurrentDialogItemList().values)
            if (item.name == name) {
                isValue = true;
                ParameterGroup group(name);
                // The range goes from the present value to the new one, whichever is smaller
                // coming first. With a Gain of 1 on the CAM, asking for 2.5 gives 1 to 2.5 and
                // asking for 0.37 gives 0.37 to 1. The one step makes the two ends the values of
                // the sweep.
                group.SetMin(std::min(item.value, value));
                group.SetMax(std::max(item.value, value));
                group.SetNumberOfSteps(1);
                state.AddGroup(&cam, group);
            }
        if (!isValue) {
            choices[name] = static_cast<int>(value);
            int now = 0;
            // A name that is neither a value of the dialog nor an integer variable of the CAM
            // fails here, so a misspelt parameter in a row does not pass unnoticed.
            EXPECT_TRUE(cam.GetIntVariable(name, now)) << name;
            previous[name] = now;
        }
    }
    // Used both to make the new choices and to put the old ones back. "circuit_restore" is set
    // anew before each variable, and the equations run twice, so that the second run works on what
    // the first one left. The test makes its `prepare` choices in the same way.
    auto choose = [&cam](const std::map<std::string, int>& to) {
        for (const auto& [name, index] : to) {
            cam.SetIntVariable("circuit_restore", 1);
            cam.SetIntVariable(name, index);
            cam.runDialogEquations();
            cam.runDialogEquations();
        }
    };
    // The radios come before the table and the image, because both are to be made with the new
    // choices in force.
    choose(choices);
    // A table is the CAM's table text with the levels written into its entries.
    std::string tableBefore;
    if (table) {
        // The old text is kept whole, so that the table can be put back exactly and not rebuilt
        // from its levels.
        EXPECT_TRUE(cam.GetStringVariable("vtable", tableBefore));
        std::string text = tableBefore;
        // The CAM's own table text decides how many entries are written, whereas the C statements
        // fill 256. LutTextSetValue has to report 1 for every entry; an entry not taken would
        // otherwise show up later as a puzzling difference between the images.
        for (int k = 0; k < LutTextGetSize(text); ++k)
            EXPECT_EQ(LutTextSetValue(k, text, table(k)), 1);
        cam.SetIntVariable("circuit_restore", 1);
        cam.SetStringVariable("vtable", text);
        cam.runDialogEquations();
    }
    // `from` is given the saved image instead of routing for it. `to` is a placeholder until the
    // sweep list shows which of the two ways below applies.
    SubState from(&state, "saved"), to(&state, "");
    from.SetImage(before);
    std::vector<SweptParameter> sweep;
    state.GetSweepList(sweep);
    // With no value to sweep, only radios or the table have changed. The CAM already carries
    // those, so routing the chip as it stands gives the new image.
    if (sweep.empty()) {
        to = SubState(&state, "chosen");
        to.SetImage(RoutedImageOfChip(c));
    } else {
        // The name tells the sub-state which value of each range is meant, for example "F0[8],
        // Gain[2], Q[1.2]" when the sweep list has that order. ShortestDouble writes the number so
        // that the value asked for is not altered by rounding in the text.
        std::string name;
        for (const SweptParameter& p : sweep)
            name += (name.empty() ? "" : ", ") + p.name + "[" + ShortestDouble(set.at(p.name)) +
                    "]";
        to = SubState(&state, name);
        to.ComputeImage();
    }
    // Putting back starts here, after the new image has been stored in `to`. Done any earlier, it
    // would route the old choices into the result.
    choose(previous);
    if (table) {
        cam.SetIntVariable("circuit_restore", 1);
        cam.SetStringVariable("vtable", tableBefore);
        cam.runDialogEquations();
    }
    // Called for its effect, not its result: the chip is routed again with the old parameters, so
    // that the next call of the row starts from the circuit as saved.
    RoutedImageOfChip(c);
    // Built from both images, so that the ranges cover the bytes in which they differ. The block
    // then takes its data from the new image for just those ranges.
    TransitionRanges ranges;
    std::vector<SubState*> both = {&from, &to};
    ranges.Build(both);
    OutputBlock block;
    block.BuildTransition(to.GetName(), to.GetImage(), c.GetID1(), ranges);
    return {to.GetImage(), Bytes(block.data.GetStream().begin(), block.data.GetStream().end())};
}

class LibraryCCode : public ::testing::Test {
protected:
    // Every test works in a folder named after itself. It is emptied here and not in TearDown, so
    // the generated code and circuits of a failed test can still be looked at afterwards.
    void SetUp() override {
        folder = fs::path(KV_BINARY_DIR) / "tests" / "tools" /
                 ("camlib_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Points the user's configuration folder into the test folder, so that settings on the
        // machine neither influence the test nor get changed by it.
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        Folders::SetProgramFolder(std::string(KV_BINARY_DIR) + "/bin/");
        // Objects registered by a test that ran earlier in the same process are dropped before any
        // circuit is opened.
        ResetObjectRegistry();
        // The device files and the IO cells must come from the same installed library, so both
        // folders are set together, before a Session or kdcgen needs them.
        Singleton<DeviceLibrary>::Instance().SetFolder(kInstalled);
        Singleton<IOCellFactory>::Instance().SetLibrariesFolder(kInstalled);
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
    }
    // The singletons, folders and environment belong to the process, not the test, so whatever a
    // test or its Sessions installed is taken back here. The Sessions are local to the test bodies
    // and are gone by now, so nothing of theirs still uses the services being reset.
    void TearDown() override {
        Singleton<McuFileHeaderEnvironment>::Reset();
        Singleton<McuFileCodeOptions>::Reset();
        Singleton<RoutingServices>::Reset();
        Singleton<ChipServices>::Reset();
        Singleton<CamServices>::Reset();
        Singleton<IOCellFactory>::Reset();
        Singleton<WireNodeManager>::Reset();
        Singleton<WireMeshManager>::Reset();
        KvComSetServerFolder("");
        Folders::SetProgramFolder("");
        unsetenv("XDG_CONFIG_HOME");
    }

    // kdcgen's four files of the circuit, compiled with the host into `host`.
    void BuildHost(const Example& e, const std::string& circuit, const std::string& out) {
        // The ASSERT macros leave this function only, not the test that called it; the caller has
        // to wrap the call in ASSERT_NO_FATAL_FAILURE, or it would go on to run a host that was
        // not built.
        std::ostringstream o, err;
        // A table's 256 bytes take a stream of 264 bytes: the chip's buffer is made larger
        // than the 64 bytes it has by default.
        ASSERT_EQ(RunKdcgen({"--buffer", std::string(e.chip) + "=300", circuit, out}, o, err), 0)
            << e.file << ": " << err.str();
        // kdcgen can return 0 and still have complained, so a message by itself counts as a
        // failure.
        EXPECT_EQ(err.str(), "") << e.file;
        // The stream is a temporary that closes at the end of this statement. gcc, started next,
        // therefore finds the whole file on disk.
        std::ofstream(out + "/host.c") << HostProgram(e);
        // -lm stands after the sources because a linker may resolve libraries from left to right.
        // Warnings are errors here for the generated code and the host alike, so a call statement
        // in the table must be free of them too.
        const RunResult built =
            RunCommand(Q(KV_GCC) + " -std=c99 -pedantic -Wall -Wextra -Werror -I" + Q(out) + " " +
                       Q(out + "/ApiCode.c") + " " + Q(out + "/CAMCode.c") + " " +
                       Q(out + "/host.c") + " -lm -o " + Q(out + "/host"));
        ASSERT_EQ(built.status, 0) << e.file << ":\n" << built.output;
    }

    fs::path folder;
};

// For each row the circuit is made or found, prepared, saved and opened again, and its code is
// compiled once. For each call the change is then made twice, by KD20 in this process and by the
// host in its own, and both streams are applied to copies of the same starting image. The streams
// need not be equal byte for byte after the header; the memory they leave must be.
TEST_F(LibraryCCode, EachFunctionBuildsTheReconfigurationKD20WritesForItsValues) {
    const std::string gcc = KV_GCC;
    // CMake's find_program leaves a value ending in NOTFOUND when it finds nothing. Without a
    // compiler the test fails instead of being skipped.
    ASSERT_FALSE(gcc.empty() || gcc.find("NOTFOUND") != std::string::npos) << "no gcc";
    for (const Example& e : Examples()) {
        SCOPED_TRACE(e.file);
        // A module's folder names its family: KorvaneNimb_GainHold_Gain1.
        const fs::path path(e.file);
        // The choices are part of the name: Sum.cam with in3 at 2 and in4 at 1 gives
        // KorvaneZephan_Sum_Sum1_in32_in41. The name serves for the output folder and for the
        // saved circuit, so rows with different preparations do not overwrite each other.
        std::string name = (path.has_parent_path() ? path.parent_path().string() + "_" : "") +
                           path.stem().string() + "_" + e.cam;
        for (const auto& [radio, choice] : e.prepare)
            name += "_" + radio + ShortestDouble(choice);
        const std::string out = (folder / name).string();
        // Right for the example circuits only; for a module row it is replaced below by the
        // circuit that is made from the module.
        std::string circuit = kExamples + e.file;

        // A new session for each row, so no chip, wire or recorded message of the row before is
        // left over.
        camlib::Session session({KV_BINARY_DIR "/bin", kInstalled});
        chip* c = nullptr;
        CAMg* cam = nullptr;
        // Brings the circuit back to its saved state and finds the chip and the CAM by name. The
        // two pointers belong to one opening of the circuit; they are cleared before the search,
        // so that a failed look-up cannot leave those of an earlier opening in use.
        auto open = [&](const std::string& path) {
            const OpenResult opened = OpenCircuit(session.Sheet(), path);
            ASSERT_TRUE(opened.Ok()) << opened.report;
            c = nullptr;
            cam = nullptr;
            for (chip* each : Singleton<ChipManager>::Instance().GetChips())
                if (each->GetName() == e.chip)
                    c = each;
            ASSERT_NE(c, nullptr);
            for (CAMg* each : StateParamGroup::CamsOfChip(c))
                if (each->GetUserVisibleInstanceName() == e.cam)
                    cam = each;
            ASSERT_NE(cam, nullptr);
        };
        // A module row becomes a saved circuit first and from then on takes the same path as an
        // example.
        if (fs::path(e.file).extension() == ".cam") {
            std::string error;
            CAMg* made = camlib::AddModule(session, kInstalled + "/" + e.file,
                                           PartOf(e), error);
            ASSERT_NE(made, nullptr) << error;
            // The names of the CAM and the chip are set before saving, because `open` looks for
            // them in the file and the C statements contain them, as in kv_Zephan_Wave1.
            made->SetUserVisibleInstanceName(e.cam);
            // The session is new, so the chip that AddModule made is the one to take.
            chip* owner = Singleton<ChipManager>::Instance().GetChips().front();
            owner->SetName(e.chip);
            ASSERT_TRUE(owner->RouteChip().ok());
            circuit = (folder / (name + ".kd2")).string();
            ASSERT_TRUE(SaveCircuit(session.Sheet(), circuit, &error)) << error;
        }
        ASSERT_NO_FATAL_FAILURE(open(circuit));
        if (!e.prepare.empty()) {
            // The choices made as automation makes them, the CAM placed again, and saved.
            for (const auto& [radio, choice] : e.prepare) {
                // std::map gives the choices in the order of their names, so with {"ctrl", 2} and
                // {"vref", -1} the control input is chosen before its threshold is set. A row
                // whose choices depend on each other relies on this order.
                cam->SetIntVariable("circuit_restore", 1);
                if (IsValue(*cam, radio))
                    ASSERT_TRUE(cam->SetDoubleVariable(radio, choice)) << radio;
                else
                    cam->SetIntVariable(radio, static_cast<int>(choice));
                cam->runDialogEquations();
                cam->runDialogEquations();
            }
            // The CAM gives back what it holds on the chip before it is placed again. Otherwise
            // its old placement would still occupy the chip while the new choices look for room.
            cam->deallocateAllChipResourcesThatI_Use();
            ASSERT_TRUE(cam->PlaceMeInChip(c));
            cam->RebuildSymbolAndContacts();
            ASSERT_TRUE(c->RouteChip().ok());
            // The prepared circuit goes into the test folder even when it began as an example, so
            // the example files of the source tree are not overwritten.
            circuit = (folder / (name + ".kd2")).string();
            std::string error;
            ASSERT_TRUE(SaveCircuit(session.Sheet(), circuit, &error)) << error;
            // Opened again so that everything after this works on what the file holds, which is
            // also what kdcgen reads, and not on the state left by the changes above.
            ASSERT_NO_FATAL_FAILURE(open(circuit));
        }
        ASSERT_NO_FATAL_FAILURE(BuildHost(e, circuit, out));
        // kdcgen has just run in this same process, on the same singletons. The circuit is opened
        // once more, so that `c` and `cam` point to live objects and not to those from before the
        // run.
        ASSERT_NO_FATAL_FAILURE(open(circuit));
        // Taken once for all calls of the row. This is right because Kd20Transition puts the CAM's
        // parameters back, and because each host run starts from the compiled-in state.
        const ConfigRamImage before = RoutedImageOfChip(*c);

        for (std::size_t i = 0; i < e.calls.size(); ++i) {
            const Call& call = e.calls[i];
            SCOPED_TRACE(call.statement);
            // KD20's transition from the circuit as saved to the circuit with the new parameters.
            const Kd20Change kd20 = Kd20Transition(*c, *cam, call.values, call.table, before);
            // Without this a row could pass while testing nothing: if the new values routed to the
            // same memory, a host stream that changed nothing would be accepted.
            ASSERT_NE(Differences(before, kd20.after), "") << "the parameters change nothing";

            // Each call runs in a process of its own, so the generated code's variables have their
            // initial values again and no earlier call influences the stream.
            const RunResult ran = RunCommand(Q(out + "/host") + " " + std::to_string(i));
            ASSERT_EQ(ran.status, 0) << ran.output;
            std::istringstream words(ran.output);
            std::string returned;
            // Kept as text and compared as text: the host prints six decimals, so a returned 0
            // reads "0.000000".
            words >> returned;
            const Bytes host = ParseHex(words);
            EXPECT_NE(returned, "0.000000") << "the change did not fit the stream";

            // Has to be an ASSERT, since the comparison below takes the first three bytes and
            // needs them to exist.
            ASSERT_GE(host.size(), 3u) << ran.output;
            EXPECT_EQ(Bytes(host.begin(), host.begin() + 3),
                      Bytes(kd20.stream.begin(), kd20.stream.begin() + 3))
                << "the headers";
            // Both start as copies of the saved image, because a transition carries only the
            // changed bytes and has a meaning only on top of that image.
            ConfigRamImage byHost = before, byKd20 = before;
            std::string why;
            ASSERT_TRUE(Apply(kd20.stream, byKd20, why)) << "KD20's stream: " << why;
            // Checks KD20's stream against KD20's own image first. If this fails, the fault lies
            // in the transition or in Apply, and the host's result below tells nothing yet.
            EXPECT_EQ(Differences(byKd20, kd20.after), "");
            ASSERT_TRUE(Apply(host, byHost, why)) << "the host's stream: " << why << "\n"
                                                  << ran.output;
            // Compared with the routed image, not with KD20's stream, so the host may divide its
            // changes into other blocks or send bytes that did not change. A wrong byte and a
            // missing one both show here, with the expected changes printed beside them.
            EXPECT_EQ(Differences(byHost, kd20.after), "")
                << "host: " << ran.output << "before/after:" << Differences(before, kd20.after);
        }
    }
}

// Every example circuit: kdcgen's code compiles as C99 without a warning (pedantic), and its
// CAM-functions header declares each function of each CAM's code group.
TEST_F(LibraryCCode, EveryExampleCompilesWithTheFunctionsOfItsCams) {
    const std::string gcc = KV_GCC;
    ASSERT_FALSE(gcc.empty() || gcc.find("NOTFOUND") != std::string::npos) << "no gcc";
    std::vector<fs::path> files;
    // The folder is listed instead of naming the files, so a new example is covered as soon as it
    // is there. The list is sorted because a directory is read in no particular order.
    for (const auto& entry : fs::directory_iterator(kExamples))
        if (entry.path().extension() == ".kd2")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string out = (folder / file.stem()).string();
        std::ostringstream o, err;
        ASSERT_EQ(RunKdcgen({file.string(), out}, o, err), 0) << err.str();
        EXPECT_EQ(err.str(), "");
        const RunResult built =
            RunCommand("cd " + Q(out) + " && " + Q(gcc) +
                       " -std=c99 -pedantic -Wall -Wextra -Werror -c ApiCode.c CAMCode.c");
        EXPECT_EQ(built.status, 0) << built.output;

        std::ifstream in(out + "/CAMCode.h");
        // The extra parentheses around the first iterator keep the line from being read as a
        // function declaration.
        const std::string header((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
        // The same circuit is opened here too, because the CAMs' own code groups say which
        // functions the generated header has to declare.
        camlib::Session session({KV_BINARY_DIR "/bin", kInstalled});
        const OpenResult opened = OpenCircuit(session.Sheet(), file.string());
        ASSERT_TRUE(opened.Ok()) << opened.report;
        int functions = 0;
        for (chip* c : Singleton<ChipManager>::Instance().GetChips())
            for (CAMg* cam : StateParamGroup::CamsOfChip(c))
                for (const auto& group : cam->GetMcuProgrammable().GetCodeGroups()) {
                    // A CAM may define several code groups; the header is held against the one in
                    // force for the CAM's present choices.
                    if (group.name != cam->GetCurrentMcuGroup())
                        continue;
                    for (const auto& set : group.sets) {
                        // The names of a set's lines up to a comment; a name that CAMs of
                        // two types define carries its type's suffix (_1, _2, ...).
                        std::istringstream lines(set.text);
                        std::string line, name;
                        while (std::getline(lines, line)) {
                            // Without a comment in the line, find gives npos and substr keeps the
                            // whole line. The words left are the function names, separated by
                            // blanks.
                            std::istringstream names(line.substr(0, line.find("//")));
                            while (names >> name) {
                                ++functions;
                                // The blank and "kv_" in front keep a name from matching the tail
                                // of a longer one. After it comes the bracket or a suffix:
                                // GainInv_SetGain is found as " kv_GainInv_SetGain(" or as "
                                // kv_GainInv_SetGain_1(".
                                EXPECT_TRUE(header.find(" kv_" + name + "(") != std::string::npos ||
                                            header.find(" kv_" + name + "_") != std::string::npos)
                                    << cam->GetUserVisibleInstanceName() << ": " << name;
                            }
                        }
                    }
                }
        // Guards the loops above, which would pass silently if no current group were found or its
        // sets held no names.
        EXPECT_GT(functions, 0) << "no CAM of the example has C functions";
    }
}

} // namespace
