// The first device family's (Zephan) fixed tables, generated once from their
// templates (Kv20Tables.cpp) and read by the router when it is set up:
//
//   ChipNetListLines      29 lines: the chip's own components of one CAB (shared with
//                         the second family)
//   ChipNodeNetListLines  630 lines "<block node> <capacitor terminal> <switch>"
//   CabMemoryMap          426 entries: the layout of one CAB's two RAM banks
//   Step2RouteLines       192 route rows, Step3RouteLines 76 route rows:
//                         "<n> <kind> : <n nodes> : <switches...>"
//   PlacementPasses       the passes of CAB placement, by router
//
// The texts are kept character for character as the chip's tables give them,
// including the double and triple blanks of some route rows.
#pragma once

#include "router/RouterModel.h"

#include <string>
#include <vector>

namespace router::kv20 {

const std::vector<std::string>& ChipNetListLines();
const std::vector<std::string>& ChipNodeNetListLines();
const std::vector<vBitInfo>& CabMemoryMap();
const std::vector<std::string>& Step2RouteLines();
const std::vector<std::string>& Step3RouteLines();

// CAB placement passes, in the order they run: the KV20's eight and the KV642R2's
// six (whose locations 3 and 4 are only filled after the passes).
const std::vector<CabPlacementPass>& PlacementPasses();
const std::vector<CabPlacementPass>& PlacementPassesKV642R2();

// The sixteen local inputs in the order the memory map lists their switches.
const std::vector<std::string>& LocalInputsMapOrder();

} // namespace router::kv20
