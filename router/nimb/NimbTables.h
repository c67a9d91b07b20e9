// The second device family's (Nimb) fixed tables, generated once from their
// templates (NimbTables.cpp) and read by RouterNimb when it is set up:
//
//   ChipNodeNetListLines        438 lines "<block node> <capacitor terminal> <switch>"
//   Step2RouteLines             143 route rows, Step3RouteLines 64 route rows:
//                               "<n> <kind> : <n nodes> : <switches...>"
//   RoutingMatrixConnections    112 settings of the IO cells' routing-matrix selectors
//
// The chip netlist of one CAB is the first family's (kv20::ChipNetListLines). Route
// rows are kept character for character, with the double blank some rows carry after
// their first node.
#pragma once

#include <string>
#include <vector>

namespace router::nimb {

// One setting of an IO cell's routing-matrix selector field (bank 2): four bits from
// FirstBitAddress up. BitPattern is read as decimal digits from the least significant
// one: digit i is the value of bit FirstBitAddress + i, and a digit 9 ends the field.
//
//     BitPattern 990110   ->   bit +0 = 0, +1 = 1, +2 = 1, +3 = 0
//
// DrivingNode is empty while no branch uses the connection; the wire-interconnection
// claim of a branch sets it to the branch's source node.
struct RoutingMatrixConnectionSTRC {
    std::string ConnectionName; // "IOCell1-LeftLocalIn1-LI_A", "IOCell1-GHW1", ...
    std::string DrivingNode;
    int Bank = 2;
    int FirstBitAddress = 0;
    int BitPattern = 0;
};

const std::vector<std::string>& ChipNodeNetListLines();
const std::vector<std::string>& Step2RouteLines();
const std::vector<std::string>& Step3RouteLines();
const std::vector<RoutingMatrixConnectionSTRC>& RoutingMatrixConnections();

// The IO cells of each side in the order of the routing-matrix table.
const std::vector<std::string>& LeftIOCells();  // IOCell1, IOCell2, IOCell5, IOCell6
const std::vector<std::string>& RightIOCells(); // IOCell3, IOCell4, IOCell7, IOCellChopper

} // namespace router::nimb
