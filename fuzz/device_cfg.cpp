// Device resource files (.cfg): read as the chip reads its part's file. A fault is a KvError
// naming the file and line, never a crash.
#include "circuit/ChipData.h"
#include "foundation/KvError.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratchFile(fuzz::Text(data, size), 0, ".cfg");
    for (const char* part : {"KV641R4", "KV672R4"}) {
        try {
            ChipData chipData = ReadDeviceResourceFile(path, part);
            chipData.ResetUsage();
        } catch (const KvError&) {
        }
    }
    return 0;
}
