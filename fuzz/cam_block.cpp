// The CAM blocks of a circuit file (MODULE: .. ENDMODULE: among the other blocks), read as the
// circuit reader reads them; every block that loads is saved as the circuit writer saves it
// and read again, from inside other text, to an equal CAM, and so once more.
#include "cam/CAMg.h"
#include "cam/CamBlock.h"
#include "fuzz/FuzzSupport.h"

#include <memory>

namespace {

// What reading a block sets in every CAM it reads: the mark of a restored CAM, its owner's
// stored id and its own new object id. The rest must be equal.
void ForgetRestoreMarks(CAMg& cam) {
    for (const char* name : {"circuit_restore", "RestoredOwnerChipObjectid", "camObjectId"})
        cam.RemoveVariable(name);
}

// The block of the CAM behind a line of other text (the block does not stand at the start),
// read again; null when it does not load.
std::unique_ptr<CAMg> SaveAndRead(CAMg& cam, std::string& message) {
    LineArray written{"BEGIN_CIRCUIT_TEXT:\n"};
    cam.saveCircuitVariables(written);
    int at = 0;
    std::unique_ptr<CAMg> read(GetNextCAMaFromStringArray(written, at, nullptr));
    message = read ? read->GetMessageText() : "no block";
    if (!read || read->GetLoadStatus() != 0)
        return nullptr;
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LineArray lines = fuzz::Lines(fuzz::Text(data, size));
    int line = 0;
    for (int blocks = 0; blocks < 8; ++blocks) {
        const int before = line;
        std::unique_ptr<CAMg> original(GetNextCAMaFromStringArray(lines, line, nullptr));
        if (!original || original->GetLoadStatus() != 0)
            break; // the circuit reader reports a failed block and stops
        KV_FUZZ_EXPECT(line > before, "the reader moves on");

        std::string message;
        std::unique_ptr<CAMg> reloaded = SaveAndRead(*original, message);
        KV_FUZZ_EXPECT(reloaded, "the saved block does not load:\n" + message);
        ForgetRestoreMarks(*original);
        ForgetRestoreMarks(*reloaded);
        // Two things a first save adds to a block that lacked them: the C code state (the block
        // always carries it) and the instance state, whose reading makes a dialog item list
        // current. The second save must change nothing at all.
        std::string why;
        const bool stateAdded = !original->HasMcuState() && reloaded->HasMcuState() &&
                                original->GetMcuStateText() == reloaded->GetMcuStateText() &&
                                original->GetMcuProgrammable() == reloaded->GetMcuProgrammable();
        const bool listChosen = original->GetCurrentDialogName().empty();
        KV_FUZZ_EXPECT(original->SameDefinition(*reloaded, &why) ||
                           (why == "C code sections" && stateAdded) ||
                           (why == "current dialog items" && listChosen),
                       "the reload differs: " + why);

        std::unique_ptr<CAMg> again = SaveAndRead(*reloaded, message);
        KV_FUZZ_EXPECT(again, "the block saved again does not load:\n" + message);
        ForgetRestoreMarks(*reloaded); // the save gave it its object id again
        ForgetRestoreMarks(*again);
        KV_FUZZ_EXPECT(reloaded->SameDefinition(*again, &why), "the second reload differs: " + why);
    }
    return 0;
}
