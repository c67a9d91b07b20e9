// The decompressor of circuit, CAM and clipboard data: the stored form (scrambled zlib) and a
// bare zlib stream, each within a bound; the stored form inflated in pieces gives the same
// text or error; and the stored form of any text reads back to it.
#include "foundation/Compression.h"
#include "fuzz/FuzzSupport.h"

namespace {
constexpr std::size_t kBound = 16u << 20; // a damaged stream may not inflate beyond this
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text, error;
    const bool unpacked = UnpackText(data, size, text, &error, kBound);
    if (unpacked)
        KV_FUZZ_EXPECT(text.size() <= kBound, "the bound holds");
    // Inflated in pieces, the same text or the same error.
    std::string joined, piecesError;
    const bool joinedOk = UnpackTextPieces(
        data, size, [&joined](const char* p, std::size_t n) { joined.append(p, n); },
        &piecesError, kBound);
    KV_FUZZ_EXPECT(joinedOk == unpacked && (!unpacked || joined == text) &&
                       (unpacked || piecesError == error),
                   "the pieces join to the unpacked text");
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
