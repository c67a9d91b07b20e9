// SetupSimulation: the model of the "Setup Simulation" dialog (resource 1016),
// which edits copies of the seven simulation settings that the view keeps and
// saves with the circuit. The Qt dialog (simulator/ui) shows the fields and
// calls Apply, OK and Cancel here.
//
// Times are seconds; the time step and the iteration count are shown only.
#pragma once

#include <cstdint>
#include <string>

struct SimulationSettings;

class SetupSimulation {
public:
    // Control ids.
    enum Control : int {
        kStartTime = 1065,
        kEndTime = 1059,
        kTimeStep = 1139,
        kIterations = 1066,
        kShowEquations = 1067,
        kDoNotRunCompiled = 1069,
        kShowPerfStats = 1071,
        kRealTimeOscope = 1459,
        kSaveAllNodes = 1181,
        kSaveProbedNodes = 1182,
        kApply = 12321,
        kHelp = 9,
    };
    static constexpr unsigned kHelpContext = 132088;

    // rateKHz: the rate whose half period is the run's time step
    // (SimulationDriver::RateOf: the fastest chip clock divided by the common
    // divisor of the CAM clocks), so that the dialog shows the step and the
    // iterations a run makes.
    explicit SetupSimulation(double rateKHz);

    // The view's settings into the fields, and back.
    void CopyFrom(const SimulationSettings& settings);
    void CopyTo(SimulationSettings& settings) const;

    // The dialog opens: the iterations of the fields; the save mode and live
    // traces taken from the view.
    void OnInitDialog(const SimulationSettings& view);
    // The texts the real fields show: FormatWithUnitPrefix, 4 digits, a blank.
    static std::string RealText(double value);
    // Reads a real field's text (with an optional unit prefix); false when it
    // is no number (the dialog then prompts "Enter a number.").
    static bool ReadReal(const std::string& text, double& value);

    // Apply with the times as the edits hold them. A text that is no number is
    // refused with the prompt; an interval shorter than the step with "Please
    // correct". Once the times read, the save mode and the live traces reach
    // the view whether or not the check passed. Returns applyOk.
    bool OnApply(const std::string& startText, const std::string& endText,
                 SimulationSettings& view);
    // OK: Apply; the dialog closes only when it passed.
    bool OnOK(const std::string& startText, const std::string& endText, SimulationSettings& view) {
        return OnApply(startText, endText, view);
    }
    // Cancel closes with OK once an Apply succeeded (so that the applied
    // values reach the view); returns that result (1 OK, 2 Cancel).
    int OnCancel() const { return applied ? 1 : 2; }

    double endTime = 1;
    double startTime = 0;
    double timeStep = 0;
    std::int64_t iterations = 0;
    int showEquations = 0;
    int doNotRunCompiled = 0;
    int showPerfStats = 0;
    int simDataSaveMode = 1;
    int realTimeOscopeDisplay = 1;
    bool applyOk = true;
    bool applied = false;
    // The Apply button is enabled after a change.
    bool applyEnabled = false;

private:
    void ComputeIterations();
};
