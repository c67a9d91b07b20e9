// The second device family's (Nimb) fixed tables, generated once from their
// templates (NimbTables.cpp) and read by RouterNimb when it is set up:
//
//   ChipNodeNetListLines        438 lines "<block node> <capacitor terminal> <switch>"
//   Step2RouteLines             143 route rows, Step3RouteLines 64 route rows:
//                               "<n> <kind> : <n nodes> : <switches...>"
//   RoutingMatrixConnections    112 settings of the IO cells' routing-matrix selectors
//   CabMemoryMap                107 fields of one CAB's two RAM banks (bank 1 upper, 0 lower)
//   AuxMemoryMap                53 chip-level fields, in RAM banks 0 to 2
//   CabIndexRows                304 wire-interconnection candidates by receiving CAB
//   IOCellIndexRows             490 wire-interconnection candidates by receiving IO cell
//
// The chip netlist of one CAB is the first family's (kv20::ChipNetListLines). Route
// rows are kept character for character, with the double blank some rows carry after
// their first node.
#pragma once

#include "router/RouterModel.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace router::nimb {

// One setting of an IO cell's routing-matrix selector field (bank 2): four bits from
// FirstBitAddress up. BitPattern is read as decimal digits from the least significant
// one: digit i is the value of bit FirstBitAddress + i, and a digit 9 ends the field.
//
//     BitPattern 990110   ->   bit +0 = 0, +1 = 1, +2 = 1, +3 = 0
//
// DrivingNode is empty while no branch uses the connection; the wire-interconnection
// claim of a branch sets it to the branch's source node, and DrivingCamId to the
// source's CAM id (0 for an IO cell), which together name the source.
struct RoutingMatrixConnectionSTRC {
    std::string ConnectionName; // "IOCell1-LeftLocalIn1-LI_A", "IOCell1-GHW1", ...
    std::string DrivingNode;
    int DrivingCamId = 0;
    int Bank = 2;
    int FirstBitAddress = 0;
    int BitPattern = 0;
};

// The words of the candidate tables and the chip's locations are the router's codes
// (vEnums, router/RouterModel.h).
// The code of a location or table word, exact and case-sensitive: "CL01" 1, "CL11" 2,
// "CL10" 3, "CL00" 4, "Comp"/"COMP" 32, "IOCell1".."IOCell7" (also "IOCELL1"..) 17 to
// 23, "OPAMP1"/"OPAMP2" 30/31, "UNASSIGNED"/"Unassigned" 0, "IOCellChopper" 24,
// "POSREF"/"NEGREF" 68/69, "H2V"/"V2H" 79/80, "RIGHT"/"LEFT" 76/75; anything else 82.
int GetLocationCode(std::string_view text);
// The text of a code: the four CAB names, "IOCell1" to "IOCell7" and "Comp"; empty for
// every other code (the chopper's 24 included).
std::string GetLocationName(int code);

const std::vector<std::string>& ChipNodeNetListLines();
const std::vector<std::string>& Step2RouteLines();
const std::vector<std::string>& Step3RouteLines();
const std::vector<RoutingMatrixConnectionSTRC>& RoutingMatrixConnections();

// Memory maps. A CAB-map entry names a field of a CAB's upper (Bank 1) or lower
// (Bank 0) RAM bank by its lowest bit; an aux-map entry a chip-level field, Bank being
// the RAM bank itself. The writers add the offset of a bit inside its field.
const std::vector<vBitInfo>& CabMemoryMap();
const std::vector<vBitInfo>& AuxMemoryMap();

// Candidate implementations of a wire-interconnection branch, tried in this order
// (CAB-index rows first). A row has nine blank-separated fields:
//
//   <receiving end> <source end> <source op-amp> <receiving node> <source node>
//   <crossover kind> <horizontal wire> <vertical wire> <crossover side>
//
//   CL01 CL10 UNASSIGNED GI-V1 GHW4-GlobalOutH1  H2V 4 1 RIGHT
//
// Words are codes of GetLocationCode, "none" an empty node, the wires numbers (0
// without crossover). Some rows carry two or three blanks after their fifth field.
const std::vector<std::string>& CabIndexRows();
const std::vector<std::string>& IOCellIndexRows();

// CAB placement: the passes in the order they run (the west locations 4, 1 for CABs
// wired mostly to west IO cells, then the east locations 2, 3), and the order in
// which the locations left free are filled.
const std::vector<CabPlacementPass>& PlacementPasses();
inline constexpr std::array<int, 4> kPlacementFillOrder = {4, 2, 1, 3};

// The three-bit code of an IO-cell output that drives the counter's or the RAM
// transfer's inputs: "Digital_IOCell_Out" 7, "IOCell7_Out1" 6, "IOCell7_Out2" 5,
// "IOCell6_Out1" 4, "IOCell6_Out2" 3, "IOCell5_Out1" 2, "IOCell5_Out2" 1; -1 for any
// other node.
int IOCellOutputCode(std::string_view node);

// The width of an IO cell's field in the aux map: 24 bits for the complex cells
// IOCell1 to IOCell4 (KVx7Type1 lines), 8 for the simple cells IOCell5 to IOCell7
// (KVx7Type2 lines), 0 for any other name (the chopper cell has no field).
int IOCellFieldWidth(std::string_view cell);

// The IO cells of each side in the order of the routing-matrix table.
const std::vector<std::string>& LeftIOCells();  // IOCell1, IOCell2, IOCell5, IOCell6
const std::vector<std::string>& RightIOCells(); // IOCell3, IOCell4, IOCell7, IOCellChopper

} // namespace router::nimb
