// The decompressor of circuit, CAM and clipboard data: the stored form (scrambled zlib) and a
// bare zlib stream, each within a bound; and the stored form of any text reads back to it.
#include "foundation/Compression.h"
#include "fuzz/FuzzSupport.h"

namespace {
constexpr std::size_t kBound = 16u << 20; // a damaged stream may not inflate beyond this
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text, error;
    if (UnpackText(data, size, text, &error, kBound))
        KV_FUZZ_EXPECT(text.size() <= kBound, "the bound holds");
    std::string inflated;
    DecompressBytes(data, size, inflated, &error, kBound);
    KV_FUZZ_EXPECT(inflated.size() <= kBound, "the bound holds");
    LooksCompressed(data, size);

    const std::string input = fuzz::Text(data, size);
    const ByteBuffer packed = PackText(input);
    KV_FUZZ_EXPECT(LooksCompressed(packed.data(), packed.size()), "the stored form is told apart");
    std::string back;
    KV_FUZZ_EXPECT(UnpackText(packed, back, &error) && back == input, error);
    return 0;
}
