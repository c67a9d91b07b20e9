// KorvanePID documents (.kpd): a file that opens is saved and read again to the same bytes.
#include "fuzz/FuzzSupport.h"
#include "pidtool/PIDDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CPIDDoc document;
    document.SetSuppressErrorBoxes(true);
    if (!document.OnOpenDocument(fuzz::WriteScratchFile(fuzz::Text(data, size), 0, ".kpd")))
        return 0;
    const std::string bytes = document.Serialize();
    CPIDDoc again;
    again.SetSuppressErrorBoxes(true);
    KV_FUZZ_EXPECT(again.Deserialize(bytes), "the saved bytes do not read");
    KV_FUZZ_EXPECT(again.Serialize() == bytes, "the reread document differs");
    return 0;
}
