// CAB placement: which hardware CAB location (1 to 4) each virtual CAB takes, and
// the placement queries of the CAMs and the design checks.
//
// The IO cells sit on the chip's two sides: input cells 1 and 2 and output cell 2 on
// the west side (locations 1 and 4), input cells 3 and 4 and output cell 1 on the
// east side (locations 2 and 3). A CAB is weighed towards the side it is wired to,
// and CABs that drive an output cell are placed first.
#include "router/Router.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"
#include "router/kv20/Kv20Tables.h"

namespace router {

namespace {

bool HasToken(const TokenArray& t, std::string_view word) {
    return FindStringInArray(t, word, 0);
}

} // namespace

void Router::vCabPlacement() {
    RouterTraceScope trace("Router:vCabPlacement");
    CabPlacementRules rules;
    rules.passes = &kv20::PlacementPasses();
    PlaceCabs(rules);
}

// The KV642R2 ignores locked CAMs and records its placement neither in the CAMs nor
// in the chip.
void RouterKV642R2::vCabPlacement() {
    CabPlacementRules rules;
    rules.honourLocks = false;
    rules.updateCams = false;
    rules.writeBack = false;
    rules.passes = &kv20::PlacementPassesKV642R2();
    PlaceCabs(rules);
}

void Router::PlaceCab(int cab, int location, bool updateCams) {
    vmCabs[cab - 1]->vtHWCabLoc = location;
    vmCabCompassCMCabNumCorrelation[location] = cab;
    if (updateCams)
        UpdateCAM_HW_Loc(cab, location);
}

void Router::PlaceCabs(const CabPlacementRules& rules) {
    if (rules.honourLocks)
        PlaceLockedCabs();
    // Only the KV642R2 counts CABs that are placed already, and it has none.
    CountPlacementWeights(rules.honourLocks);
    RunPlacementPasses(*rules.passes, rules.updateCams);
    FillUnplacedCabs({1, 2, 3, 4}, rules.updateCams, tags::kPlacementUnplaced);
    if (rules.writeBack)
        WriteBackPlacement();
}

// Locked CABs keep the location stored in the chip; the records of the other CABs are
// cleared. The stored numbers come from the circuit file: one outside 1 to 4 was
// reported by CheckChipCabRecords and locks nothing; a location that an earlier
// locked CAB holds already would put two CABs into one pair of RAM banks.
void Router::PlaceLockedCabs() {
    if (!vmChip)
        return;
    for (int cab = 1; cab <= 4; ++cab) {
        if (vmChip->GetNumOfCamsLockedInPositionInCab(cab) < 1) {
            vmChip->SetCabHwLoc(cab, 0);
            continue;
        }
        int location = vmChip->GetCabHwLoc(cab);
        if (location < 1 || location > 4)
            continue;
        if (vmCabCompassCMCabNumCorrelation[location] != -1) {
            ReportRoutingFailure(tags::kCabLockTaken);
            continue;
        }
        PlaceCab(cab, location, false);
    }
}

void Router::RunPlacementPasses(const std::vector<CabPlacementPass>& passes, bool updateCams) {
    for (const CabPlacementPass& pass : passes) {
        if (vmCabCompassCMCabNumCorrelation[pass.location] != -1)
            continue;
        int chosen = 0, best = 0;
        for (int cab = 1; cab <= 4; ++cab) {
            const vCab& c = *vmCabs[cab - 1];
            if (c.vtHWCabLoc != 0 || (pass.needsOutputDrive && c.vmOutputCellDrives <= 0))
                continue;
            switch (pass.side) {
            case CabPlacementPass::Side::Any:
                chosen = cab; // the highest number wins
                break;
            case CabPlacementPass::Side::West:
                if (c.vmWest > c.vmEast && c.vmWest > best)
                    chosen = cab, best = c.vmWest;
                break;
            case CabPlacementPass::Side::East:
                if (c.vmEast > c.vmWest && c.vmEast > best)
                    chosen = cab, best = c.vmEast;
                break;
            }
        }
        if (chosen)
            PlaceCab(chosen, pass.location, updateCams);
    }
}

// Every CAB still unplaced takes the first free location in `order`; one left over
// is reported with `unplacedTag`.
void Router::FillUnplacedCabs(const std::array<int, 4>& order, bool updateCams,
                              const char* unplacedTag) {
    for (int cab = 1; cab <= 4; ++cab) {
        if (vmCabs[cab - 1]->vtHWCabLoc != 0)
            continue;
        for (int location : order)
            if (vmCabCompassCMCabNumCorrelation[location] == -1) {
                PlaceCab(cab, location, updateCams);
                break;
            }
    }
    for (int cab = 1; cab <= 4; ++cab)
        if (vmCabs[cab - 1]->vtHWCabLoc == 0)
            ReportRoutingFailure(unplacedTag);
}

void Router::WriteBackPlacement() {
    if (vmChip)
        for (int cab = 1; cab <= 4; ++cab)
            vmChip->SetCabHwLoc(cab, vmCabs[cab - 1]->vtHWCabLoc);
}

// Weights of the wire interconnections (tokens from 0: source CAB, sub-netlist and
// node, then receiving ends in threes). Input cells 1 and 2 pull the CABs they feed
// west, input cells 3 and 4 east; a SAR driving output cell 1 pulls its CAB east by
// 10, one driving output cell 2 west by 10; any other source but a comparator
// driving an output cell counts as an output-cell drive of its CAB.
void Router::CountPlacementWeights(bool onlyUnplaced) {
    auto open = [&](int cab) { return !onlyUnplaced || vmCabs[cab - 1]->vtHWCabLoc == 0; };
    for (const auto& line : vmTWireInterConnectionsACSA) {
        const TokenArray& t = *line;
        if (t.size() < 3) {
            ReportRoutingFailure(tags::kWireShort);
            continue;
        }
        bool west = t[2] == "InputCell1" || t[2] == "InputCell2";
        bool east = t[2] == "InputCell3" || t[2] == "InputCell4";
        if (west || east) {
            for (std::size_t k = 3; k < t.size(); k += 3) {
                int cab = TextToInt(t[k]);
                if (cab < 0 || cab > 4) { // the stored lines were checked; kept for safety
                    ReportRoutingFailure(tags::kWireCab);
                    continue;
                }
                if (cab != 0 && open(cab))
                    ++(west ? vmCabs[cab - 1]->vmWest : vmCabs[cab - 1]->vmEast);
            }
            continue;
        }
        int source = TextToInt(t[0]);
        bool toCell1 = HasToken(t, "OutputCell1");
        bool toCell2 = HasToken(t, "OutputCell2");
        if (source == 0 || (!toCell1 && !toCell2))
            continue;
        if (source < 0 || source > 4) {
            ReportRoutingFailure(tags::kWireCab);
            continue;
        }
        int subNetListId = TextToInt(t[1]);
        const vtComponent* found = nullptr;
        for (const auto& c : vmIPModComponentArray[source - 1]) {
            const std::string first = c->vtNodes.empty() ? std::string() : c->vtNodes[0];
            if (c->vtSubNetListID == subNetListId && first == t[2]) {
                found = c.get();
                break;
            }
        }
        if (!found || !open(source))
            continue;
        vCab& record = *vmCabs[source - 1];
        if (found->vtType == "SAR") {
            if (toCell1)
                record.vmEast += 10;
            if (toCell2)
                record.vmWest += 10;
        } else if (found->vtType != "comp") {
            ++record.vmOutputCellDrives;
        }
    }
}

void Router::UpdateCAM_HW_Loc(int cab, int location) {
    RouterTraceScope trace("Router:UpdateCAM_HW_Loc");
    // The router set each CAM's CAMCabNum as its sub-netlists came in, so a CAM's
    // CAMCabNum is the CAB of its last sub-netlist record.
    auto camCabNum = [&](const RouterCam* cam) {
        int number = 0;
        for (const auto& s : vmIPMSubNetLists)
            if (s->vtCam == cam)
                number = s->vtCMCabID;
        return number;
    };
    for (const auto& s : vmIPMSubNetLists)
        if (s->vtCam && camCabNum(s->vtCam) == cab)
            s->vtCam->SetCamHWLocation(location);
}

std::string Router::GetCabHwLocationCode(int cab) const {
    RouterTraceScope trace("Router:GetCabHwLocationCode");
    if (cab < 1 || cab > 4)
        return std::string();
    return HwLocationCode(vmCabs[cab - 1]->vtHWCabLoc);
}

std::string Router::GetSubNetListRoutesText(int subNetListId) const {
    RouterTraceScope trace("Router:GetSubNetListRoutesText");
    std::string text = "\n\n";
    std::string code;
    int column = 0;
    for (int cab = 1; cab <= 4; ++cab)
        for (const auto& c : vmChipComponentArray[cab - 1]) {
            if (c->vtSubNetListID != subNetListId || c->vtAssociatedInstanceID.empty())
                continue;
            if (code.empty()) {
                code = HwLocationCode(c->vtHWCabLoc);
                if (!code.empty())
                    text += "Cab Location = CL" + code;
            }
            if (--column > 0) {
                text += "        ";
            } else {
                text += "\n     ";
                column = 2;
            }
            text += c->vtAssociatedInstanceID + " -> " + c->vtInstanceID;
        }
    return text;
}

} // namespace router
