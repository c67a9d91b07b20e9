// The router's inputs in the text form of the router test driver (docs/router-probe.md):
// part, cab, cam, subnetlist .. end, lut, iocell and wire directives. The router harnesses
// read it leniently (a bad directive is skipped), so the driver's cases are their seeds.
#pragma once

#include "router/Router.h"

#include <memory>
#include <string>
#include <vector>

namespace fuzz {

class ProbeChip : public router::RouterChip {
public:
    std::string partNumber = "KV641R4";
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

class ProbeCam : public router::RouterCam {
public:
    std::string name;
    std::string GetCurrentNetlistName() const override { return name; }
    void SetCAMCabNum(int) override {}
    void SetCamHWLocation(int) override {}
};

struct ProbeSubNetList {
    std::size_t cam = 0;
    int cab = 0;
    std::vector<std::string> lines;
    bool hasLut = false;
    std::vector<int> lut;
};

struct ProbeInput {
    ProbeChip chip;
    std::vector<std::unique_ptr<ProbeCam>> cams;
    std::vector<ProbeSubNetList> subNetLists;
    std::vector<std::string> ioCellLines;
    std::vector<std::string> wireLines;
};

// Reads the directives of the text; unknown or malformed ones are skipped.
ProbeInput ReadProbeInput(const std::string& text);

// Hands the inputs to a router of the chip's part in the chip's calling order and runs it.
void RouteProbeInput(ProbeInput& input);

} // namespace fuzz
