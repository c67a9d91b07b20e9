// The view's side of a simulation as model code, so that the shell's
// commands, a driver without windows and the tests get the same run:
//
//   BeginSimulation      command 33047 "Begin Simulation": the generators'
//                        signal files loaded, the oscilloscope cleared, the run counts reset, one
//                        SimulationDriver run while the simulating mark is set, the time measured
//                        and the "Simulation Statistics" report (which ShowSimulationResult shows
//                        when ShowSimulationPerfStats is set)
//   RefreshScopeTraces   command 33108: each oscilloscope probe's channel gets
//                        the stored samples of its contact again
//   IsSimulationRunning  the simulating mark (automation calls and CAM rename
//                        or delete are refused while it is set)
//   InterpreterAnswers   the interpreter self-test of the program's start
//   SaveAllCams          command 38179 "Save all CAMs to file...": every
//                        placed CAM's definition into a folder tree
//
// The window's parts (the default edit state, showing the oscilloscope, the
// message pump) are the caller's, through SimulationHost.
#pragma once

#include <string>

#include "simulator/SignalFileSources.h"
#include "simulator/SimulationDriver.h"

class SchematicSheet;

// How a Begin Simulation went: the run's result, its time and the
// "Simulation Statistics" report.
struct BeginSimulationResult {
    SimulationRunResult run;
    double elapsedMs = 0;        // wall-clock time of the run
    std::string statistics;      // the rich text of the report
    bool showStatistics = false; // the options ask for the report to be shown
};

// The generators' signal files are loaded first (SignalFileSources.h); a
// refusal ends it with SimulationStatus::SignalFiles and the message. Nothing
// is shown but the run's questions: the caller shows the result
// (ShowSimulationResult). The options are the sheet's unless given.
BeginSimulationResult BeginSimulation(SchematicSheet& sheet, SimulationHost& host,
                                      const SignalFiles::RunSources& sources = {});
BeginSimulationResult BeginSimulation(SchematicSheet& sheet, SimulationHost& host,
                                      const SimulationOptions& options,
                                      const SignalFiles::RunSources& sources = {});

// The run's box (ShowSimulationResult of SimulationDriver.h), then the
// statistics report when the options ask for it and the run began.
void ShowSimulationResult(const BeginSimulationResult& result);

// The report of the CAMs that ran (run count above 0), in the registry's
// order, with the total time and the average time per CAM evaluation.
std::string BuildSimulationStatistics(double elapsedMs, bool doNotRunCompiled);

// Rebuilds the probes' traces from the node store; a channel whose contact has
// no stored samples (a run that kept only the probes' samples) keeps its own.
// The command checks IsSimulationRunning first; the driver calls it at the end
// of a run.
void RefreshScopeTraces(SchematicSheet& sheet);

bool IsSimulationRunning();

// The interpreter self-test: the script "string answer = StrMake(10);\n
// return answer;\n" evaluated by a fresh interpreter answers exactly "10".
bool InterpreterAnswers();
// What the program tells before it ends when the interpreter does not answer.
std::string InterpreterFailureText();

class CAMg;
// Where command 38179 writes a CAM below the folder: <library name>/<module
// id>/<module version>/<module id>.cam (an empty library name adds no level).
// Empty when a name would leave the folder (empty, ".", "..", a '/' or a NUL).
std::string CamDefinitionPath(const CAMg& cam, const std::string& folder);
// Writes the definition of every CAM of the registry, in its order, to its
// CamDefinitionPath (the missing folders made; a second CAM of the same
// module and version overwrites the first). Empty on success, else the
// text of the first failure; the CAMs after it are not saved.
std::string SaveAllCams(const std::string& folder);

// The simulating mark, set for the lifetime of the object.
class SimulationRunningMark {
public:
    SimulationRunningMark();
    ~SimulationRunningMark();
    SimulationRunningMark(const SimulationRunningMark&) = delete;
    SimulationRunningMark& operator=(const SimulationRunningMark&) = delete;

private:
    bool previous;
};
