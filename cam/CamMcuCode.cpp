/*
 * Both a missing factory and a factory that returns null end in a state-only object.
 */
#include "cam/CamMcuCode.h"

#include "foundation/Singleton.h"

std::unique_ptr<CamMcuCode> NewCamMcuCode() {
    auto& env = Singleton<McuCodeEnvironment>::Instance();
    if (env.newCode)
        if (std::unique_ptr<CamMcuCode> code = env.newCode())
            return code;
    return std::make_unique<McuStateOnlyCode>();
}
