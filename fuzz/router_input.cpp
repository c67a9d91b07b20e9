// The router's inputs (sub-netlists with their look-up values, IO-cell lines, wire lines) in
// the test driver's text form, handed to the router of the part and routed. A refusal is a
// routing failure with its tag, never a crash or a write outside the image.
#include "fuzz/FuzzSupport.h"
#include "fuzz/RouterProbeInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ProbeInput input = fuzz::ReadProbeInput(fuzz::Text(data, size));
    fuzz::RouteProbeInput(input);
    return 0;
}
