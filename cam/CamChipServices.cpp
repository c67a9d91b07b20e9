/*
 * Fills the chip side's service table with lambdas that read the CAM registry anew on every call,
 * so later changes to the registry or to owners need no new installation. One linear scan by owner
 * pointer serves both the module list for routing and the clock query.
 */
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
    // An object that is not a CAMg gives a null cast and the answer false, without reaching the
    // fit test.
    services.canAccommodateCam = [](chip& c, Drawable& object) {
        CAMg* cam = dynamic_cast<CAMg*>(&object);
        return cam && cam->canChipAccomodateThisNetlist(&c, false);
    };
    services.createIOCells = [](chip& c) { Singleton<IOCellFactory>::Instance().CreateIOCells(c); };
    // The system clocks that the clocks A to D of the chip's CAMs run from.
    services.systemClockUse = [](const chip& c) {
        SystemClockUse use;
        static const char* const prefixes[] = {"clocka", "clockb", "clockc", "clockd"};
        for (CAMg* cam : CamsOfChip(c))
            for (int k = 0; k < 4; ++k) {
                // Clocks the netlist does not list must be skipped first: ClockUsesSys1 and
                // ClockUsesSys2 store assignment 0 where none exists.
                if (!cam->NetlistUsesClock(116 + k))
                    continue;
                use.sys1 = use.sys1 || cam->ClockUsesSys1(prefixes[k]);
                use.sys2 = use.sys2 || cam->ClockUsesSys2(prefixes[k]);
            }
        return use;
    };
}
