#include "ccode/McuCodeInstall.h"

#include "app/CircuitBlocks.h"
#include "cam/CamMcuCode.h"
#include "ccode/McuCode.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/McuFunctionBank.h"
#include "configdata/ChipConfigData.h"
#include "foundation/Keywords.h"
#include "foundation/Singleton.h"

namespace {

// The circuit file's C code block, with the generator's reset of a new circuit.
class McuCircuitBlock : public VerbatimBlock {
public:
    McuCircuitBlock() : VerbatimBlock(kw::BEGIN_MCUSAVE, kw::END_MCUSAVE) {}
    void Reset() override {
        VerbatimBlock::Reset();
        Singleton<McuFunctionBank>::Instance().Reset();
        Singleton<McuFileCodeOptions>::Instance().Reset();
    }
};

} // namespace

void InstallMcuCodeGenerator() {
    auto& env = Singleton<McuCodeEnvironment>::Instance();
    env.newCode = [] { return std::make_unique<McuCode>(); };
    env.registerFunctions = [](const std::string& typeKey, const McuProgrammable& description) {
        McuFunctionBank& bank = Singleton<McuFunctionBank>::Instance();
        bank.SetGroupName(typeKey);
        bank.RegisterFunctions(description);
    };
    // The configuration streams take the clock forcing from the C code options.
    Singleton<ConfigDataEnvironment>::Instance().forceChipClocksOn = [] {
        return Singleton<McuFileCodeOptions>::Instance().GetForceChipClocksOn();
    };
    auto& blocks = Singleton<CircuitBlocks>::Instance();
    if (!dynamic_cast<McuCircuitBlock*>(blocks.mcu.get()))
        blocks.mcu = std::make_unique<McuCircuitBlock>();
}
