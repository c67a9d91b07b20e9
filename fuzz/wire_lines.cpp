// Wire-interconnection lines ("<cab> <camId> <node>" ends): every line of the input goes to a
// router as the chip hands its wire lines in, after two fixed CAMs of one CAB each.
#include "fuzz/FuzzSupport.h"
#include "fuzz/RouterProbeInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ProbeInput input = fuzz::ReadProbeInput("part KV641R4\n"
                                                  "cam Integrator\n"
                                                  "subnetlist 1\n"
                                                  "opamp OA1 out in\n"
                                                  "cap C1 in out 12\n"
                                                  "end\n"
                                                  "cam Gain\n"
                                                  "subnetlist 2\n"
                                                  "opamp OA2 o2 i2\n"
                                                  "end\n"
                                                  "iocell IOCell1 in 1 1 in\n");
    for (const std::string& line : fuzz::Lines(fuzz::Text(data, size))) {
        std::string w = line;
        while (!w.empty() && (w.back() == '\n' || w.back() == '\r'))
            w.pop_back();
        input.wireLines.push_back(w);
    }
    fuzz::RouteProbeInput(input);
    return 0;
}
