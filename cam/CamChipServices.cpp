#include "cam/CamChipServices.h"

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/IOCellFactory.h"
#include "circuit/chip.h"
#include "foundation/Singleton.h"

std::vector<CAMg*> CamsOfChip(const chip& c) {
    std::vector<CAMg*> cams;
    const CAMManager& registry = Singleton<CAMManager>::Instance();
    for (auto it = registry.Begin(); it != registry.End(); ++it)
        if ((*it)->GetOwner() == &c)
            cams.push_back(*it);
    return cams;
}

std::vector<RoutableModule*> CamModulesOfChip::ModulesOnChip(const chip& c) {
    std::vector<RoutableModule*> modules;
    for (CAMg* cam : CamsOfChip(c))
        modules.push_back(cam);
    return modules;
}

void InstallCamChipServices() {
    ChipServices& services = Singleton<ChipServices>::Instance();
    services.canAccommodateCam = [](chip& c, Drawable& object) {
        CAMg* cam = dynamic_cast<CAMg*>(&object);
        return cam && cam->canChipAccomodateThisNetlist(&c, false);
    };
    services.createIOCells = [](chip& c) { Singleton<IOCellFactory>::Instance().CreateIOCells(c); };
}
