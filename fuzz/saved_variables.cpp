// Saved-variable blocks: a block is read, written and read again to the same variables.
#include "foundation/GenericVariable.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GenericVariableList list;
    // The result is ignored here, since whatever was read, even an empty list, must survive the
    // round trip.
    list.Read(fuzz::Lines(fuzz::Text(data, size)));
    LineArray written;
    list.Write(written, list.GetBlockName().empty() ? "block" : list.GetBlockName());
    GenericVariableList again;
    KV_FUZZ_EXPECT(again.Read(written), again.GetReadDiagnostics());
    KV_FUZZ_EXPECT(again.IsChecksumValid(), "the written checksum does not match");
    KV_FUZZ_EXPECT(again.GetCount() == list.GetCount(), "variables are lost");
    // std::equal gets no end for the second list, so the count check just above must come first to
    // keep it inside again.
    KV_FUZZ_EXPECT(std::equal(list.begin(), list.end(), again.begin()), "a variable changed");
    return 0;
}
