// EvalX programs (the CAM equations and .Fmx files): compiled, and run when they compile,
// under small limits so that every run ends quickly; a limit reached is a refusal, not a
// finding.
#include "fuzz/FuzzSupport.h"
#include "interpreter/EvalxCompiler.h"
#include "interpreter/EvalxMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    evalx::Code code;
    const std::string text = fuzz::Text(data, size);
    if (!evalx::Compile(text, code).Ok())
        return 0;
    evalx::RunOptions limits;
    limits.stepLimit = 200'000;
    limits.callDepthLimit = 200;
    limits.stackLimit = 1u << 14;
    limits.stringBytes = 4u << 20;
    evalx::Value result;
    std::vector<evalx::Value> globals;
    evalx::Run(code, limits, &result, &globals);
    return 0;
}
