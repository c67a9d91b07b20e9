#include "ccode/McuCodeInstall.h"

#include "cam/CamMcuCode.h"
#include "ccode/McuCode.h"
#include "ccode/McuFunctionBank.h"
#include "foundation/Singleton.h"

void InstallMcuCodeGenerator() {
    auto& env = Singleton<McuCodeEnvironment>::Instance();
    env.newCode = [] { return std::make_unique<McuCode>(); };
    env.registerFunctions = [](const std::string& typeKey, const McuProgrammable& description) {
        McuFunctionBank& bank = Singleton<McuFunctionBank>::Instance();
        bank.SetGroupName(typeKey);
        bank.RegisterFunctions(description);
    };
}
