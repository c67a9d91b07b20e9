// Test access to the built KD20.sim: loads bin/KD20.sim once with dlopen and calls its exports.
#pragma once

#include "simmodels/KD20Sim.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace simtest {

struct Library {
    SimExecuteFunctionProc execute;
    SimFindFunctionIdProc find;
    // The numeric entry.
    SimBindModelProc bind;
    SimStepModelProc step;
    SimUnknownOutputNameProc unknownOutput;
    SimReleaseBindingProc release;
    SimPrepareModelProc prepare;
    SimPreparedStepLookupProc preparedStep;
    SimPreparedReadsProc preparedReads;
    SimPreparedWritesEveryProc preparedWritesEvery;
    SimPreparedPairLookupProc preparedPairStep;
};

// The loaded library; a test fails (and aborts) when it cannot be loaded.
const Library& Lib();

using Texts = std::vector<std::pair<std::string, std::string>>;

// Calls model `id` with the inputs "name=value name=value ..." (in that order) and the text
// inputs, and returns the result text.
std::string Exec(int id, const std::string& inputs, const Texts& texts = {});

// One row of a golden table: a model, its inputs and the exact result text.
struct Case {
    const char* what;
    int id;
    const char* inputs;
    const char* expected;
    const char* netlist = nullptr; // the text input "netlist" when set
};

// Checks every row; a failure names the row.
void CheckCases(const std::vector<Case>& cases);

// Drives a model over several steps the way the simulator does: every output of a step comes
// back at the next step as NAME_CLOCKx_1 (and the one before as NAME_CLOCKx_2) for each clock
// given; the fixed inputs go with every step.
class Feedback {
public:
    Feedback(int id, std::string fixed, Texts texts = {}, std::vector<std::string> clocks = {"A"});

    // Sets the history of an output before the first step (both _1 and _2).
    void Init(const std::string& name, double value);
    // One step with these extra inputs; returns the result text.
    std::string Step(const std::string& inputs);
    // The value of an output of the last step.
    double Value(const std::string& name) const;

private:
    int id_;
    std::string fixed_;
    Texts texts_;
    std::vector<std::string> clocks_;
    std::map<std::string, std::pair<double, double>> history_; // name -> (_1, _2)
    std::map<std::string, double> last_;
};

// The text of a value as the models write it ("%2.10f").
std::string V(double value);

// Every name that the models read (but the phase and TZERO), blank-separated.
extern const char kEveryInputName[];
// One input text of every name with a value of its own: set 0 phase 1 and small positive
// values, set 1 phase 2 at time zero and larger values of both signs.
std::string EveryInput(int set);
// Every lower-case text of the models (the netlist names among them), blank-separated.
extern const char kEveryNetlistName[];

} // namespace simtest
