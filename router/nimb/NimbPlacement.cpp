// Second-family CAB placement: locked CABs keep their stored locations; a CAB wired
// mostly to the west IO cells (IOCell1, IOCell2, IOCell5, IOCell6) goes to a west
// location (4 CL00, then 1 CL01), one wired mostly to the east cells (IOCell3,
// IOCell4, IOCell7, IOCellChopper) to an east location (2 CL11, then 3 CL10); the
// rest fill the free locations in the order 4, 2, 1, 3.
#include "router/RouterNimb.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"

namespace router {

namespace {

// The IO cell a node names: its text up to the first "_".
std::string CellOfNode(const std::string& node) {
    return TokenOrEmpty(SplitIntoTokens(node, "_"), 0);
}

} // namespace

void RouterNimb::vCabPlacement() {
    RouterTraceScope trace("RouterNimb:vCabPlacement");
    const auto& west = nimb::LeftIOCells();
    const auto& east = nimb::RightIOCells();
    vmWestIOCells.insert(vmWestIOCells.end(), west.begin(), west.end());
    vmEastIOCells.insert(vmEastIOCells.end(), east.begin(), east.end());
    PlaceLockedCabs();
    DetermineCabPlacementRequirments();
    RunPlacementPasses(nimb::PlacementPasses(), true);
    FillUnplacedCabs(nimb::kPlacementFillOrder, true, tags::kNimbPlacementUnplaced);
    WriteBackPlacement();
}

// Counts, for every CAB not yet placed, the connections between it and the IO cells
// of each side: a wire from an IO cell adds 1 to each receiving CAB, a wire from a CAB
// adds 1 for each IO cell it feeds.
void RouterNimb::DetermineCabPlacementRequirments() {
    RouterTraceScope trace("RouterNimb:DetermineCabPlacementRequirments");
    auto unplaced = [&](int cab) {
        return cab >= 1 && cab <= 4 && vmCabs[cab - 1]->vtHWCabLoc == 0;
    };
    auto side = [&](const std::string& cell) {
        return FindStringInArray(vmWestIOCells, cell)   ? -1
               : FindStringInArray(vmEastIOCells, cell) ? 1
                                                        : 0;
    };
    for (const auto& line : vmTWireInterConnectionsACSA) {
        const TokenArray& t = *line;
        if (t.size() < 3) {
            ReportRoutingFailure(tags::kNimbPlacementWireShort);
            continue;
        }
        if (int s = side(CellOfNode(t[2]))) {
            for (std::size_t k = 3; k < t.size(); k += 3) {
                int cab = TextToInt(t[k]);
                if (cab != 0 && unplaced(cab))
                    ++(s < 0 ? vmCabs[cab - 1]->vmWest : vmCabs[cab - 1]->vmEast);
            }
            continue;
        }
        if (t[0] == "0")
            continue;
        int source = TextToInt(t[0]);
        if (source == 0 || !unplaced(source))
            continue;
        for (std::size_t k = 5; k < t.size(); k += 3)
            if (int s = side(CellOfNode(t[k])))
                ++(s < 0 ? vmCabs[source - 1]->vmWest : vmCabs[source - 1]->vmEast);
    }
}

} // namespace router
