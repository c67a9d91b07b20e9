// What the CAM modules give the chips (circuit objects are built before the
// CAMs, so a chip reaches them only through ChipServices and ChipModuleSource).
//
// InstallCamChipServices fills Singleton<ChipServices>:
//   canAccommodateCam  the CAM's own fit test (CAMg::canChipAccomodateThisNetlist);
//   systemClockUse     whether the CAMs of the chip use system clock 1 or 2 for
//                      one of the clocks A to D their netlist lists
//                      (CAMg::ClockUsesSys1/2);
//   createIOCells      the chip's IO cells (cam/io_cells.h), when an IO-cell
//                      factory is given.
// The program calls it at start-up; tests call it in their fixtures.
#pragma once

#include <vector>

#include "circuit/ChipRouting.h"

class CAMg;
class chip;

// The modules of a chip as chip::RouteChip walks them: the CAMs and IO cells
// of the CAM registry whose owner is the chip, in the registry's order.
class CamModulesOfChip : public ChipModuleSource {
public:
    std::vector<RoutableModule*> ModulesOnChip(const chip& c) override;
};

// The CAMs and IO cells of the registry whose owner is the chip.
std::vector<CAMg*> CamsOfChip(const chip& c);

void InstallCamChipServices();
