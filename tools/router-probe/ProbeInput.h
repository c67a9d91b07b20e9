// The router's inputs in the text form of the router test driver (docs/router-probe.md, "Input"):
// one directive a line, blank lines and lines starting with '#' ignored.
//
//   part <part number>                    required; one of the chip types
//   circuit <path>                        the diagnostics folder goes beside it
//   cab <1-4> locked <n> hwloc <n>        the chip's CAB record
//   cam <netlist name>                    starts a CAM (the name is the rest of the line)
//   subnetlist <cab> ... end              a sub-netlist of the current CAM, its lines verbatim
//   lut <v> ...                           look-up values of the sub-netlist just given
//   iocell <line> | wire <line>           an IO-cell line, a wire-interconnection line
//   setbit <bank 0-23> <bit 0-255>        a bit set in the image after the run
//
// One reader for both users: router-probe refuses a file with any problem (it names the first
// with its line), the fuzzing harnesses route whatever was read. So each problem is recorded with
// its line and the reader goes on: a bad directive is skipped, a sub-netlist before any CAM gets
// a CAM without a name, one without "end" keeps the lines up to the end of the text, a look-up
// value that is no number is left out, an unknown part number keeps the part read before.
#pragma once

#include "router/Router.h"

#include <string>
#include <utility>
#include <vector>

namespace probe {

class ProbeChip : public router::RouterChip {
public:
    std::string partNumber;
    int type = 0;
    int locked[5] = {};
    int hwLoc[5] = {};
    std::string GetPartNumber() const override { return partNumber; }
    int GetChipType() const override { return type; }
    int GetNumOfCamsLockedInPositionInCab(int cab) const override {
        return cab >= 1 && cab <= 4 ? locked[cab] : 0;
    }
    int GetCabHwLoc(int cab) const override { return cab >= 1 && cab <= 4 ? hwLoc[cab] : 0; }
    void SetCabHwLoc(int cab, int location) override {
        if (cab >= 1 && cab <= 4)
            hwLoc[cab] = location;
    }
};

// A CAM as the router sees it; it keeps what the router writes back.
class ProbeCam : public router::RouterCam {
public:
    std::string name;
    int camCabNum = 0;
    int camHwLocation = 0;
    std::string GetCurrentNetlistName() const override { return name; }
    void SetCAMCabNum(int cab) override { camCabNum = cab; }
    void SetCamHWLocation(int location) override { camHwLocation = location; }
};

struct ProbeSubNetList {
    std::size_t cam = 0; // index into ProbeInput::cams
    int cab = 0;
    std::vector<std::string> lines;
    bool hasLut = false;
    std::vector<int> lut;
};

struct ProbeProblem {
    int line = 0; // 1-based; 0 for the text as a whole ("no part line")
    std::string text;
};

struct ProbeInput {
    ProbeChip chip;
    bool havePart = false;
    std::string circuitPath;
    std::vector<ProbeCam> cams;
    std::vector<ProbeSubNetList> subNetLists;
    std::vector<std::string> ioCellLines;
    std::vector<std::string> wireLines;
    std::vector<std::pair<int, int>> setBits; // bank, bit address
    std::vector<ProbeProblem> problems;       // in the order of the text
};

ProbeInput ReadProbeInput(const std::string& text);

// The first problem as router-probe reports it: "<name>:<line>: <text>", or "<name>: <text>"
// for the text as a whole. Empty when there is none.
std::string FirstProblemText(const ProbeInput& input, const std::string& name);

// Hands the inputs to the router in the chip's calling order: every sub-netlist with a CAB
// number (the chip skips those without) under its running id 1, 2, ... in text order, each
// followed by its look-up values; then the IO-cell lines when there are any; then the wire
// lines that are not empty. Returns the number of sub-netlists (the last id given).
int HandInputs(router::Router& router, ProbeInput& input);

} // namespace probe
