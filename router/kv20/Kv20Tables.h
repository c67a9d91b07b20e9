// The first device family's (Zephan) fixed tables, generated once from their
// templates (Kv20Tables.cpp) and read by the router when it is set up:
//
//   ChipNetListLines      29 lines: the chip's own components of one CAB (shared with
//                         the second family)
//   ChipNodeNetListLines  630 lines "<block node> <capacitor terminal> <switch>"
//   CabMemoryMap          426 entries: the layout of one CAB's two RAM banks
//   AuxMemoryMap          240 entries: the chip-level bits of banks 1 and 0
//   CornerFrequencies     64 IO-cell filter corner frequencies (kHz) by FSET code
//   Step2RouteLines       192 route rows, Step3RouteLines 76 route rows:
//                         "<n> <kind> : <n nodes> : <switches...>"
//   PlacementPasses       the passes of CAB placement, by router
//
// The texts are kept character for character as the chip's tables give them,
// including the double and triple blanks of some route rows.
#pragma once

#include "router/RouterModel.h"

#include <array>
#include <string>
#include <vector>

namespace router::kv20 {

const std::vector<std::string>& ChipNetListLines();
const std::vector<std::string>& ChipNodeNetListLines();
const std::vector<vBitInfo>& CabMemoryMap();
// Bank is the absolute RAM bank (1 or 0) here.
const std::vector<vBitInfo>& AuxMemoryMap();
const std::array<int, 64>& CornerFrequencies();
const std::vector<std::string>& Step2RouteLines();
const std::vector<std::string>& Step3RouteLines();

// CAB placement passes, in the order they run: the KV20's eight and the KV642R2's
// six (whose locations 3 and 4 are only filled after the passes).
const std::vector<CabPlacementPass>& PlacementPasses();
const std::vector<CabPlacementPass>& PlacementPassesKV642R2();

// The sixteen local inputs in the order the memory map lists their switches.
const std::vector<std::string>& LocalInputsMapOrder();

} // namespace router::kv20
