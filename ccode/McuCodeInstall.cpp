/*
 * Fills the callback slots of the lower subsystems with the C code classes and registers the
 * settings block of the circuit file. Callbacks that need a singleton fetch it when called, so
 * later option changes are seen.
 */
#include "ccode/McuCodeInstall.h"

#include "cam/CamMcuCode.h"
#include "ccode/McuCode.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/McuFunctionBank.h"
#include "ccode/McuGlobalPersist.h"
#include "ccode/StateDrivenCCodeWriter.h"
#include "configdata/ChipConfigData.h"
#include "configdata/StateDrivenOptions.h"
#include "document/CircuitBlocks.h"
#include "foundation/Keywords.h"
#include "foundation/Singleton.h"

void InstallMcuCodeGenerator() {
    auto& env = Singleton<McuCodeEnvironment>::Instance();
    env.newCode = [] { return std::make_unique<McuCode>(); };
    env.registerFunctions = [](const std::string& typeKey, const McuProgrammable& description) {
        McuFunctionBank& bank = Singleton<McuFunctionBank>::Instance();
        // The group is chosen first so that the description's functions are filed under this CAM
        // type.
        bank.SetGroupName(typeKey);
        bank.RegisterFunctions(description);
    };
    // The configuration streams take the clock forcing from the C code options.
    Singleton<ConfigDataEnvironment>::Instance().forceChipClocksOn = [] {
        return Singleton<McuFileCodeOptions>::Instance().GetForceChipClocksOn();
    };
    // The state-driven dialog's C output.
    Singleton<StateDrivenEnvironment>::Instance().runCCodeWriter =
        [](const StateDrivenCCodeJob& job) { return StateDrivenCCodeWriter(job).Run(); };
    auto& blocks = Singleton<CircuitBlocks>::Instance();
    // A second call finds the block already there and keeps that object instead of replacing it.
    if (!dynamic_cast<McuGlobalPersist*>(&blocks.Block(kw::BEGIN_MCUSAVE)))
        blocks.Register(kw::BEGIN_MCUSAVE, std::make_unique<McuGlobalPersist>());
}
