/*
 * Forwards a router's queries and CAB location writes straight to the chip and builds a router
 * around that adapter. The adapter holds only a reference to the chip, so the chip must outlive
 * the router that owns the adapter.
 */
#include "router/chiprouters/ChipRouters.h"

#include "cam/CamChipServices.h"
#include "circuit/ChipTypes.h"
#include "circuit/chip.h"
#include "document/DocMap.h"
#include "foundation/Singleton.h"
#include "router/Router.h"

namespace router {

std::string ChipAsRouterChip::GetPartNumber() const {
    return GetChipTypeName(chip_.GetChipType());
}

int ChipAsRouterChip::GetChipType() const {
    return chip_.GetChipType();
}

int ChipAsRouterChip::GetNumOfCamsLockedInPositionInCab(int cab) const {
    return chip_.GetNumOfCamsLockedInPositionInCab(cab);
}

int ChipAsRouterChip::GetCabHwLoc(int cab) const {
    return chip_.GetCabHwLoc(cab);
}

// The router writes only locations 0 to 4 (it checked the stored ones first).
void ChipAsRouterChip::SetCabHwLoc(int cab, int location) {
    chip_.SetCabHwLoc(cab, location);
}

std::unique_ptr<ChipRouter> ChipRouterFactory::CreateRouter(chip& c) {
    auto adapter = std::make_unique<ChipAsRouterChip>(c);
    std::unique_ptr<Router> routerOfChip = CreateRouterForChip(*adapter);
    if (!routerOfChip)
        return nullptr;
    // The router was created from *adapter; moving the unique_ptr hands over ownership but leaves
    // the object at its address, so a reference taken during creation stays valid.
    routerOfChip->KeepChip(std::move(adapter));
    return routerOfChip;
}

void InstallChipRouting() {
    // Static because the services hold plain pointers to both objects after this function returns;
    // a repeated call stores the same addresses.
    static ChipRouterFactory factory;
    static CamModulesOfChip modules;
    RoutingServices& services = Singleton<RoutingServices>::Instance();
    services.routers = &factory;
    services.modules = &modules;
    Singleton<RouterEnvironment>::Instance().resetDocumentMap = &DocMap::ClearLines;
}

} // namespace router
