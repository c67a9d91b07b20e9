// The routers of the chips on the sheet: the glue between the chip's routing
// operation (chip::RouteChip, circuit/ChipRouting.h) and the routers of router/.
//
// chip::RouteChip takes its router from a RouterFactory and the chip's modules
// from a ChipModuleSource. InstallChipRouting fills Singleton<RoutingServices> with
// the factory below and the CAM registry's modules (CamModulesOfChip), so that
// chip::RouteChip() of a real chip creates the router of its chip type (KV20,
// RouterKV642R2 or RouterNimb), hands it the chip's CAMs, IO cells and wires in the
// chip's calling order and keeps it; chip::GetRouter() is then that router::Router
// and its image is the chip's configuration (RoutedImageOfChip in configdata/).
//
// The program calls InstallChipRouting at start-up, tools and tests in their set-up.
// The routers take their options (diagnostics switch, circuit path, message box)
// from Singleton<router::RouterEnvironment>, which the program installs too.
#pragma once

#include "circuit/ChipRouting.h"
#include "router/RouterInterfaces.h"

#include <memory>

class chip;

namespace router {

// A chip as its router sees it: part number, chip type and the four CAB records.
class ChipAsRouterChip : public RouterChip {
public:
    explicit ChipAsRouterChip(chip& c) : chip_(c) {}
    std::string GetPartNumber() const override;
    int GetChipType() const override;
    int GetNumOfCamsLockedInPositionInCab(int cab) const override;
    int GetCabHwLoc(int cab) const override;
    void SetCabHwLoc(int cab, int location) override;

private:
    chip& chip_;
};

// Creates the router of a chip's type; the router keeps the chip's adapter. Null for
// a chip type without a router.
class ChipRouterFactory : public RouterFactory {
public:
    std::unique_ptr<ChipRouter> CreateRouter(chip& c) override;
};

// Installs the factory and the CAM registry's module source as the program's
// routing services (Singleton<RoutingServices>); calling it again changes nothing.
void InstallChipRouting();

} // namespace router
