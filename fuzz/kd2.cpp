// Circuit files (.kd2, plain or compressed): opened into a headless sheet as the program opens
// them; a circuit that opens is saved and opened again, with the same chips, CAMs and wires.
#include "cam/CAMManager.h"
#include "cam/CamChipServices.h"
#include "circuit/ChipManager.h"
#include "circuit/ObjectRegistry.h"
#include "document/CircuitFile.h"
#include "document/SchematicSheet.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "fuzz/FuzzSupport.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"

namespace {

struct Counts {
    std::size_t chips = 0, cams = 0, wires = 0;
    bool operator==(const Counts&) const = default;
};

// Chips and CAMs are counted across the process, wires on the given sheet.
Counts CountObjects(SchematicSheet& sheet) {
    return {static_cast<std::size_t>(Singleton<ChipManager>::Instance().GetCount()),
            Singleton<CAMManager>::Instance().GetCount(), sheet.GetWires().size()};
}

std::string Describe(const Counts& c) {
    return std::to_string(c.chips) + " chips, " + std::to_string(c.cams) + " CAMs, " +
           std::to_string(c.wires) + " wires";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = [] {
        InstallCamChipServices();
        return true;
    }();
    (void)installed;
    RecordingMessageSink messages;
    InstallMessageSink(&messages);
    {
        SchematicSheet sheet;
        sheet.ResetForNewCircuit();
        sheet.MakeActive();
        OpenResult opened =
            OpenCircuit(sheet, fuzz::WriteScratchFile(fuzz::Text(data, size), 0, ".kd2"));
        if (opened.Ok()) {
            // Taken before the second open, which loads into the same sheet. The comparison thus
            // also catches an open that adds instead of replacing: 3 chips would become 6.
            const Counts before = CountObjects(sheet);
            const std::string saved = fuzz::ScratchPath(1, ".kd2");
            std::string error;
            // The macro builds its detail text only after the condition has failed, so error
            // already holds what SaveCircuit wrote.
            KV_FUZZ_EXPECT(SaveCircuit(sheet, saved, &error),
                           "an open circuit cannot be saved: " + error);
            OpenResult again = OpenCircuit(sheet, saved);
            KV_FUZZ_EXPECT(again.Ok(), "the saved circuit does not open:\n" + again.report);
            const Counts after = CountObjects(sheet);
            KV_FUZZ_EXPECT(after == before, Describe(before) + " became " + Describe(after));
        }
        // Stands outside the branch so that whatever a refused file left on the sheet is cleared
        // as well.
        sheet.ClearCircuit();
    }
    InstallMessageSink(nullptr);
    // These managers are shared by all inputs of the process, so they are reset for the next one.
    // This waits until the sheet is destroyed, since its wires may still need them during
    // teardown.
    Singleton<WireNodeManager>::Reset();
    Singleton<WireMeshManager>::Reset();
    EndIdTranslation();
    return 0;
}
