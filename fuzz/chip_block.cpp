// The chip blocks of a circuit file: every block of the text is read as the circuit reader
// reads it (refusals and corrections go to the report).
#include "circuit/ChipBlock.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LineArray lines = fuzz::Lines(fuzz::Text(data, size));
    std::string report;
    int position = 0;
    for (int blocks = 0; blocks < 8 && position < static_cast<int>(lines.size()); ++blocks) {
        const int before = position;
        std::unique_ptr<chip> c = ReadChipBlock(lines, position, &report);
        if (!c)
            break;
        KV_FUZZ_EXPECT(position > before, "the reader moves on");
        ChipToVariables(*c);
    }
    return 0;
}
