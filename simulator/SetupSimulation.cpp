/*
 * Holds the editable copy of the simulation settings and checks the times the user types. CopyFrom
 * has to fill the fields before OnInitDialog, because the iteration count is worked out from the
 * stored times. OnApply parses both texts, stores them, recomputes the count and then tests the
 * interval against the time step.
 */
#include "simulator/SetupSimulation.h"

#include <cmath>

#include "document/SchematicSheet.h"
#include "foundation/NumberFormat.h"
#include "foundation/RtfMessage.h"

SetupSimulation::SetupSimulation(double rateKHz) {
    // Half a period of the rate, in seconds: 1000 kHz gives 0.5 / 1,000,000 = 5e-7 s, which makes
    // 2,000,000 iterations for the default one-second interval.
    timeStep = 0.5 / (rateKHz * 1000.0);
    iterations = static_cast<std::int64_t>(1.0 / timeStep + 0.5);
}

void SetupSimulation::CopyFrom(const SimulationSettings& s) {
    startTime = s.simulationStartTime;
    endTime = s.simulationEndTime;
    showEquations = s.showSimulationEquations;
    showPerfStats = s.showSimulationPerfStats;
    doNotRunCompiled = s.doNotRunCompiledSimEq;
    simDataSaveMode = s.simDataSaveMode;
    realTimeOscopeDisplay = s.realTimeOscopeDisplay;
}

void SetupSimulation::CopyTo(SimulationSettings& s) const {
    s.simulationStartTime = startTime;
    s.simulationEndTime = endTime;
    s.showSimulationEquations = showEquations;
    s.showSimulationPerfStats = showPerfStats;
    s.doNotRunCompiledSimEq = doNotRunCompiled;
    s.simDataSaveMode = simDataSaveMode;
    s.realTimeOscopeDisplay = realTimeOscopeDisplay;
}

void SetupSimulation::ComputeIterations() {
    const double n = (endTime - startTime) / timeStep + 0.5;
    // Adding 0.5 rounds a positive quotient to the nearest count. The bound lies just below the
    // largest 64-bit integer, since converting a larger or non-finite double is undefined; such a
    // quotient shows as 0.
    iterations = std::isfinite(n) && std::fabs(n) < 9.2e18 ? static_cast<std::int64_t>(n) : 0;
}

void SetupSimulation::OnInitDialog(const SimulationSettings& view) {
    ComputeIterations();
    applyOk = true;
    simDataSaveMode = view.simDataSaveMode;
    realTimeOscopeDisplay = view.realTimeOscopeDisplay;
    applyEnabled = false;
}

std::string SetupSimulation::RealText(double value) {
    return FormatWithUnitPrefix(value, 4, kUnitPrefixForm);
}

bool SetupSimulation::ReadReal(const std::string& text, double& value) {
    return ParseWithUnitPrefix(text, value);
}

bool SetupSimulation::OnApply(const std::string& startText, const std::string& endText,
                              SimulationSettings& view) {
    applyOk = true;
    // Parsing goes into locals, so a bad second text leaves both stored times as they were.
    double start = startTime, end = endTime;
    if (!ReadReal(startText, start) || !ReadReal(endText, end)) {
        ShowMessageBox("Enter a number.", nullptr, kMbOk | kMbIconExclamation);
        applyOk = false;
        return false;
    }
    {
        // Stored before the check because ComputeIterations reads the members.
        startTime = start;
        endTime = end;
        ComputeIterations();
        if (endTime - startTime < timeStep) {
            ShowMessageBox(std::string("The length of the simulation must be greater than") + "\n" +
                               "the simulation time step.",
                           "Please correct", kMbOk | kMbIconExclamation);
            applyOk = false;
        } else {
            applied = true;
            applyEnabled = false;
        }
    }
    view.simDataSaveMode = simDataSaveMode;
    view.realTimeOscopeDisplay = realTimeOscopeDisplay;
    return applyOk;
}
