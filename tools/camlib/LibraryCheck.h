// The checks every module of the CAM library passes, shared by camlib and the
// library's test:
//
//   RouteAlone      the module on an empty chip of a part number: its dialog
//                   equations accepted as a new CAM's are, placed in the
//                   chip's CABs, the chip routed through chip::RouteChip and
//                   its configuration stream built;
//   CheckDialogs    the dialog equations run with the default parameters,
//                   every choice of every radio and each limit of every value;
//   CheckRealisedRanges  every value item with a stated range asked for at, just
//                   inside and just outside each limit (as automation asks: the
//                   variable, then the dialog equations), with the defaults and
//                   with every choice of every radio: the value realised lies
//                   inside the stated range;
//   CompareSteps    simulation steps from random states and parameters, each
//                   evaluated interpreted and compiled (KD20.sim) from the
//                   same state, their results compared.
//
// A Session installs what the program installs at start-up for a headless run
// (the CAM chip services, the routers, Formulex and KD20.sim from a program
// folder, the library and device folders) and records every message meant for
// the user, so that a check can tell a quiet run from one that complained.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ccode/ModelServices.h"
#include "foundation/RtfMessage.h"
#include "router/RouterInterfaces.h"

class CAMg;
class SchematicSheet;
class chip;
class CompiledSimServices;

namespace camlib {

struct SessionFolders {
    std::string programFolder;   // bin/: libFormulex.so and KD20.sim
    std::string librariesFolder; // Libraries/: the IO-cell modules and device files
};

class Session {
public:
    explicit Session(const SessionFolders& folders);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Empties the sheet (chips, CAMs, wires) and the recorded messages.
    void Clear();
    SchematicSheet& Sheet() { return *sheet; }
    // The messages shown since the last Clear (message boxes and the routers').
    std::vector<std::string> TakeMessages();
    CompiledSimServices& Simulation() { return *simulation; }

private:
    ModelServiceOptions Services(std::unique_ptr<CompiledSimServices> models);

    RecordingMessageSink sink;
    router::RecordingRouterNotifier routerMessages;
    std::unique_ptr<SchematicSheet> sheet;
    CompiledSimServices* simulation = nullptr;
};

// The part numbers a module lists in CHIPVERSION: (the family groups "KVx41" ...
// stand for their part numbers).
std::vector<std::string> PartNumbersOf(const CAMg& cam);

// The clock (kHz) that the checks run chip clock 0 at, and with it the CAM's clocks.
inline constexpr double kCheckClockKHz = 1000;

// A new CAM of the module on a new chip of the part whose clock 0 runs at
// kCheckClockKHz: read, its parameters accepted (the clocks taken from the chip,
// dialog equations), placed; for an IO-cell module, the new chip's own
// cell of that module (made from the session's library folder). Null when the
// file does not read or the chip cannot take it; `error` says why.
CAMg* AddModule(Session& session, const std::string& camPath, const std::string& part,
                std::string& error);

struct RouteOutcome {
    bool routed = false;
    std::vector<std::string> problems; // failure tags, messages, a missing stream
    std::size_t streamBytes = 0;
};
RouteOutcome RouteAlone(Session& session, const std::string& camPath, const std::string& part);

// Problems of the dialog-equation runs ("" entries never; empty when all ran).
std::vector<std::string> CheckDialogs(Session& session, const std::string& camPath,
                                      const std::string& part);

// Problems of the realised values ("Gain = 101 (Inverting): realised 101.0000, outside 0.01 to
// 100"); empty when every realised value kept to its stated range.
std::vector<std::string> CheckRealisedRanges(Session& session, const std::string& camPath,
                                             const std::string& part);

struct StepOutcome {
    int steps = 0;        // steps compared
    double largest = 0.0; // the largest difference of one result value
    int modelId = -1;     // the compiled model the CAM found
    std::vector<std::string> problems;
};
// `steps` steps in groups of `stepsPerSet` per random parameter set.
StepOutcome CompareSteps(Session& session, const std::string& camPath, const std::string& part,
                         int steps, int stepsPerSet, unsigned seed);

} // namespace camlib
