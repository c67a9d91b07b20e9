// The .cam reader and writer: a file that loads is saved and loaded again; the reload must
// succeed and give an equal CAM (SameDefinition), and a second save the same lines.
#include "cam/CAMg.h"
#include "fuzz/FuzzSupport.h"

#include "foundation/KvError.h"

namespace {
std::string Joined(const LineArray& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CAMg original("cam", nullptr);
    if (original.LoadCAMFromFile(fuzz::WriteScratchFile(fuzz::Text(data, size), 0, ".cam")) != 0)
        return 0;
    const std::string saved = fuzz::ScratchPath(1, ".cam");
    try {
        original.WriteCamFile(saved);
    } catch (const KvError& e) {
        fuzz::Finding(std::string("a CAM that loads cannot be saved: ") + e.what());
    }
    CAMg reloaded("cam", nullptr);
    KV_FUZZ_EXPECT(reloaded.LoadCAMFromFile(saved) == 0,
                   "the saved CAM does not load:\n" + reloaded.GetMessageText());
    std::string why;
    KV_FUZZ_EXPECT(original.SameDefinition(reloaded, &why), "the reload differs: " + why);
    KV_FUZZ_EXPECT(Joined(original.BuildCamFileLines()) == Joined(reloaded.BuildCamFileLines()),
                   "a second save writes other lines");
    return 0;
}
