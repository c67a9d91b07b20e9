// KHF configuration files: read back as a chip's configuration image (the read-back of the
// configuration commands) and as the bytes a download sends. Faults are KvErrors.
#include "configdata/KhfFile.h"
#include "foundation/KvError.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = fuzz::Text(data, size);
    try {
        KhfConfiguration configuration =
            ReadKhfConfigurationFile(fuzz::WriteScratchFile(text, 0, ".khf"));
        KV_FUZZ_EXPECT(configuration.chipType >= 0 && configuration.chipType <= 12,
                       "a configuration of no chip type");
    } catch (const KvError&) {
    }
    try {
        KhfTextBytes(text);
    } catch (const KvError&) {
    }
    return 0;
}
