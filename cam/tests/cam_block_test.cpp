// The CAM block of the circuit file: the exact framing of the saved blocks,
// the round trip of every saved field with the object ids translated, unique
// instance names per chip, the choice of the class by the whole header, and
// damaged blocks.
#include <gtest/gtest.h>

#include "cam/CamBlock.h"
#include "cam/io_cells.h"
#include "cam/tests/ChipFixture.h"
#include "cam/tests/TestSupport.h"
#include "circuit/ChipBlock.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"

namespace {

// Writes CAMs out as circuit-file text with saveCircuitVariables, reads that text back with
// GetNextCAMaFromStringArray, and compares both the text and the rebuilt objects. The text travels
// as a list of lines, and an integer cursor tells the reader where to begin and afterwards where
// the block ended. Reading with saved object ids has to happen between BeginIdTranslation and
// EndIdTranslation, because the CAM and its chip refer to each other by ids that are issued anew.
// CAMs from LoadCam belong to the CAM registry, while those returned by the reader belong to the
// caller until they are added to it. The damaged-input tests start from valid text or keys and
// alter one part.
class CamBlockTest : public ChipFixture {};

// The first token of every line.
std::vector<std::string> Keywords(const LineArray& lines) {
    ip_parse parser;
    std::vector<std::string> words;
    for (const std::string& line : lines) {
        // Lines that yield no token are left out, so the result keeps the order of the keywords
        // but not necessarily their line numbers.
        const std::string w = parser.GetFirstToken(line);
        if (!w.empty())
            words.push_back(w);
    }
    return words;
}

int IndexOf(const std::vector<std::string>& words, const std::string& word, int from = 0) {
    // A negative start turns into a huge unsigned index, so the loop does not run and the result
    // is -1, the same as for an absent word.
    for (std::size_t k = static_cast<std::size_t>(from); k < words.size(); ++k)
        if (words[k] == word)
            return static_cast<int>(k);
    return -1;
}

// A module text of the given header lines.
LineArray ModuleOf(const std::string& header) {
    // A header of one line gives eight lines: KDVERSION: at index 0, MODULE: at 1, the header at
    // 3, ENDMODULE: at 6 and the closing rule at 7. The cursor values in the tests below depend on
    // this layout.
    return cStdioFileArray::SplitIntoLines("KDVERSION: 2.0.0\nMODULE:\nMODULE_NAME: M\n" + header +
                                           "MODULE_VERSION: 100\nCHIPVERSION: KV641R4\n"
                                           "ENDMODULE:\n//----\n");
}

} // namespace

TEST_F(CamBlockTest, TheBlockCarriesTheSavedVariableBlocksInTheirPlaces) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = LoadCam("PlacedAmp.cam", "Amp1");
    cam->SetOwner(c);
    cam->SetCurrentNetlistName("one");
    ASSERT_TRUE(cam->PlaceMeInChip(c));
    // A line already in the list shows that saving appends. It also shifts the block by one, so
    // its first rule stands at index 1 and MODULE: at index 2.
    LineArray lines{"earlier line\n"};
    cam->saveCircuitVariables(lines);
    EXPECT_EQ(lines[0], "earlier line\n") << "the block is appended";
    for (std::size_t k = 1; k < lines.size(); ++k) {
        ASSERT_FALSE(lines[k].empty());
        // The first newline must be the last character. A newline inside an element would be found
        // earlier and fail the check, and a missing one gives npos.
        EXPECT_EQ(lines[k].find('\n'), lines[k].size() - 1) << "one line per element: " << k;
    }
    EXPECT_EQ(lines[1], "//----------------------------------------------------\n");
    EXPECT_EQ(lines[2], "MODULE:\n");
    EXPECT_EQ(lines.back(), "//----------------------------------------------------\n");
    EXPECT_EQ(lines[lines.size() - 2], "ENDMODULE: \n");
    const std::vector<std::string> words = Keywords(lines);
    // library after the header; the four blocks before ENDMODULE:, in order.
    const int library = IndexOf(words, "SAVED_VARIABLES:");
    // This must hold before the next comparison means anything: with library at 0 or higher, a
    // missing CIRCUIT: gives -1 and fails the less-than check.
    ASSERT_GE(library, 0);
    EXPECT_LT(library, IndexOf(words, "CIRCUIT:"));
    EXPECT_NE(lines[static_cast<std::size_t>(library) + 1].find("library"), std::string::npos)
        << lines[static_cast<std::size_t>(library) + 1];
    // The block names are gathered into one string so that a single comparison catches a missing,
    // extra or swapped block. MCUSTATE: carries no name and is entered by its keyword.
    std::string order;
    ip_parse parser;
    for (const std::string& line : lines) {
        const std::vector<std::string> t = parser.Tokenize(line);
        if (!t.empty() && t[0] == "MCUSTATE:")
            order += "MCUSTATE: ";
        else if (t.size() > 1 && t[0] == "SAVED_VARIABLES:")
            order += t[1] + " ";
    }
    EXPECT_EQ(order, "library CAMg_generic_variables MCUSTATE: stateVariables mySimVariables ");
    // These are read from the CAM's own variables, not from the text: one CAB in use, its number 1
    // in cab0, and -1 in CAMCabNum, which this test did not set.
    EXPECT_EQ(IntVar(*cam, "CAB_count"), 1);
    EXPECT_EQ(IntVar(*cam, "cab0"), 1);
    EXPECT_EQ(IntVar(*cam, "CAMCabNum"), -1);
    EXPECT_EQ(IntVar(*cam, "camObjectId"), cam->GetObjectId());
}

// Fields are given distinctive values before the save, so one that is not written or not read back
// shows up as a mismatch instead of passing by accident.
TEST_F(CamBlockTest, EverySavedFieldComesBackWithTheIdsTranslated) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = LoadCam("PlacedAmp.cam", "Amp1");
    cam->SetOwner(c);
    cam->SetCurrentNetlistName("three");
    cam->SelectDialogItemList("Second");
    cam->SetCurrentNotesName("usage");
    cam->SetCurrentSymbolNames("body");
    cam->SelectMcuGroup("group1");
    cam->SetOpampChopping(true);
    cam->SetLibrary("TestLibrary");
    cam->MoveTo(DPoint(12.5, 7.25));
    cam->SetDoubleVariable("Gain", 3.5);
    // The inner quotes check that a string value survives being written into a line of text and
    // parsed again.
    cam->SetStringVariable("Remark", "a \"quoted\" text");
    // One CAB number per sub-netlist. CAB 4 appears twice because two sub-netlists share it, so
    // the restored list must keep both duplicates and order.
    ASSERT_TRUE(cam->PlaceAtCabs(c, {3, 4, 4}));
    // lockedInNwCab is left unset on purpose; the check that it is still false after the read
    // shows that the lock flags are not mixed up.
    cam->lockedInPresentCab = true;
    cam->lockedInSeCab = true;
    cam->CamHWLocation = 3;
    cam->CAMCabNum = 2;
    // The contacts have to exist before the save, since Vin.unique_id is to hold the object id of
    // a live contact. The assertion below confirms that the variable and the contact agree.
    cam->SetUpContacts();
    const long vinId = PinId(*cam, "Vin");
    ASSERT_EQ(vinId, cam->FindContactByName("Vin")->GetObjectId());

    LineArray lines;
    // The chip goes in first, so the CAM reader, starting at index 0, has to pass over the chip's
    // block to reach the CAM.
    c->saveCircuitVariables(lines);
    cam->saveCircuitVariables(lines);

    // A new session: the old ids are taken by other objects.
    NewSession();
    // Without these forty objects the new session could hand out the old numbers again, and the
    // later check that Vin's id has changed would prove nothing.
    std::vector<std::unique_ptr<Contact>> squatters;
    for (int k = 0; k < 40; ++k)
        squatters.push_back(std::make_unique<Contact>("squatter", nullptr));

    // The translation spans both reads because the CAM comes in before its chip: its saved owner
    // id refers to an object that does not exist yet. The owner is null right after the CAM is
    // read and is the new chip once the translation has ended.
    BeginIdTranslation();
    int line = 0;
    CAMg* read = GetNextCAMaFromStringArray(lines, line, nullptr);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetLoadStatus(), 0) << read->GetMessageText();
    EXPECT_EQ(read->GetName(), "CAMg_test") << "the saved object name";
    EXPECT_EQ(read->GetObjectType(), kObjectCam);
    EXPECT_EQ(read->GetOwner(), nullptr) << "the chip is found once every object exists";
    Singleton<CAMManager>::Instance().AddCam(read);
    // The chip needs a cursor of its own, as line has already moved past the CAM while the chip's
    // block stands before it.
    int position = 0;
    chip* readChip = Singleton<ChipManager>::Instance().AddChip(ReadChipBlock(lines, position));
    ASSERT_NE(readChip, nullptr);
    EndIdTranslation();

    EXPECT_EQ(read->GetOwner(), readChip);
    EXPECT_EQ(read->GetUserVisibleInstanceName(), "Amp1");
    EXPECT_EQ(read->GetCurrentNetlistName(), "three");
    EXPECT_EQ(read->GetCurrentDialogName(), "Second");
    EXPECT_EQ(read->GetCurrentNotesName(), "usage");
    EXPECT_EQ(read->GetCurrentSymbolNames(), "body");
    EXPECT_EQ(read->GetCurrentMcuGroup(), "group1");
    EXPECT_TRUE(read->IsOpampChoppingOn());
    EXPECT_EQ(read->GetLibrary(), "TestLibrary");
    EXPECT_DOUBLE_EQ(read->GetTopLeft().x, 12.5);
    EXPECT_DOUBLE_EQ(read->GetTopLeft().y, 7.25);
    EXPECT_EQ(DoubleVar(*read, "Gain"), 3.5);
    EXPECT_EQ(TextVar(*read, "Remark"), "a \"quoted\" text");
    EXPECT_EQ(IntVar(*read, "circuit_restore"), 1);
    EXPECT_EQ(read->GetVariables().IndexOf("RestoredOwnerChipObjectid"), 0);
    EXPECT_EQ(read->cabList, (std::vector<int>{3, 4, 4})) << "placed at its saved CABs";
    EXPECT_EQ(read->cabRestoreDone, 1);
    EXPECT_TRUE(read->lockedInPresentCab);
    EXPECT_TRUE(read->lockedInSeCab);
    EXPECT_FALSE(read->lockedInNwCab);
    EXPECT_EQ(read->CamHWLocation, 3);
    EXPECT_EQ(read->CAMCabNum, 2);
    EXPECT_EQ(read->CamVariablesCorrupted, 0);
    // The saved text holds the id from the old session; the variable must hold the id of the
    // object just made.
    EXPECT_EQ(IntVar(*read, "camObjectId"), read->GetObjectId());
    // The pins keep the ids re-issued for them; the contacts take them.
    const long newVin = PinId(*read, "Vin");
    EXPECT_NE(newVin, vinId);
    read->SetUpContacts();
    EXPECT_EQ(read->FindContactByName("Vin")->GetObjectId(), newVin);
    // The registry is asked as well, so the id in the variable, the contact and the registry entry
    // are shown to agree, not just the two numbers.
    EXPECT_EQ(GetObjectById(static_cast<int>(newVin)), read->FindContactByName("Vin"));
}

// With one corner key alone the corner is not used: x becomes 40 from xcenter, not 5 from
// vLeftCoordinate. The centre is put into the top-left point for the time being, and
// positionFromCentre marks it as such. No chip with the id 17 is needed, since the id is merely
// stored.
TEST_F(CamBlockTest, ThePositionFromTheCentreWhenACornerKeyIsMissing) {
    CAMg* cam = LoadCam("PlacedAmp.cam", "Amp1");
    GenericVariableList state;
    state.SetDouble("vLeftCoordinate", 5);
    state.SetDouble("xcenter", 40);
    state.SetDouble("ycenter", 30);
    state.SetInt("chip", 17);
    cam->RestoreInstanceState(state);
    EXPECT_TRUE(cam->positionFromCentre);
    EXPECT_DOUBLE_EQ(cam->GetTopLeft().x, 40);
    EXPECT_EQ(cam->GetOwnerId(), 17) << "the owner from the key chip";
    EXPECT_EQ(cam->GetUserVisibleInstanceName(), "") << "a missing name is empty";
    EXPECT_FALSE(cam->IsOpampChoppingOn());
}

TEST_F(CamBlockTest, InstanceNamesAreUniquePerChip) {
    chip* a = MakeChip("KV641R4");
    chip* b = MakeChip("KV641R4");
    CAMg* first = LoadCam("PlacedAmp.cam", "Amp1");
    first->SetOwner(a);
    CAMg* second = LoadCam("PlacedAmp.cam", "Amp1");
    second->SetOwner(a);
    CAMg* other = LoadCam("PlacedAmp.cam", "Amp1");
    other->SetOwner(b);
    CAMg* unnamed = LoadCam("PlacedAmp.cam", "");
    unnamed->SetOwner(a);
    LineArray lines;
    // Saving is what renames, so the order of this list decides the result. When first is saved,
    // second still holds Amp1 in the same chip, so first becomes Amp2; by the time second is
    // saved, Amp1 is free again and it keeps the name.
    for (CAMg* cam : {first, second, other, unnamed})
        cam->saveCircuitVariables(lines);
    // The first one saved finds its name taken in its chip.
    EXPECT_EQ(first->GetUserVisibleInstanceName(), "Amp2");
    EXPECT_EQ(second->GetUserVisibleInstanceName(), "Amp1");
    EXPECT_EQ(other->GetUserVisibleInstanceName(), "Amp1") << "another chip";
    EXPECT_EQ(unnamed->GetUserVisibleInstanceName(), "TestPlacedAmp1");
    // An IO cell's name is never changed.
    io_cells* cell = dynamic_cast<io_cells*>(a->GetIOCells()[0].get());
    cell->SetUserVisibleInstanceName("Amp1");
    cell->EnsureUniqueInstanceName();
    EXPECT_EQ(cell->GetUserVisibleInstanceName(), "Amp1");
}

// MODULE_TYPE and MODULE_ID come in either order, so the class cannot be chosen at the first of
// them. The rows also show that the type IOCELL_NIMB outranks an auxiliary id, that STANDARD
// ignores the id, and that an id with an extra X at its end does not count as auxiliary.
TEST_F(CamBlockTest, TheWholeHeaderChoosesTheClass) {
    struct Row {
        const char* header;
        const char* runtimeClass;
        int objectType;
    } rows[] = {
        {"MODULE_TYPE: IOCELL\nMODULE_ID: KV64x_AUXILIARY\n", "io_cells_aux", kObjectIOCell},
        {"MODULE_ID: KV64x_AUXILIARY\nMODULE_TYPE: IOCELL\n", "io_cells_aux", kObjectIOCell},
        {"MODULE_ID: KVx42_AUXILIARY\nMODULE_TYPE: INPUT_IO_CELL\n", "io_cells_aux",
         kObjectIOCell},
        {"MODULE_TYPE: OUTPUT_IO_CELL\nMODULE_ID: X\n", "io_cells", kObjectIOCell},
        {"MODULE_TYPE: IOCELL_NIMB\nMODULE_ID: KV64x_AUXILIARY\n", "io_cells_nimb", kObjectIOCell},
        {"MODULE_TYPE: STANDARD\nMODULE_ID: KV64x_AUXILIARY\n", "CAMg", kObjectCam},
        {"MODULE_ID: KV64x_AUXILIARYX\nMODULE_TYPE: IOCELL\n", "io_cells", kObjectIOCell},
    };
    for (const Row& row : rows) {
        const LineArray lines = ModuleOf(row.header);
        // The cursor starts on the MODULE: line. Its value on entry also becomes the number in the
        // generated name, hence CAMg_1 below.
        int line = 1;
        std::unique_ptr<CAMg> cam(GetNextCAMaFromStringArray(lines, line, nullptr));
        ASSERT_NE(cam, nullptr) << row.header;
        EXPECT_STREQ(cam->GetRuntimeClass(), row.runtimeClass) << row.header;
        EXPECT_EQ(cam->GetObjectType(), row.objectType) << row.header;
        EXPECT_EQ(cam->GetName(), "CAMg_1");
    }
}

TEST_F(CamBlockTest, BlocksAreFoundInTurnAndDamagedOnesReported) {
    LineArray lines = ModuleOf("MODULE_ID: A\n");
    const LineArray second = ModuleOf("MODULE_ID: B\n");
    lines.insert(lines.end(), second.begin(), second.end());
    int line = 0;
    std::unique_ptr<CAMg> a(GetFirstCAMFromStringArray(lines, line, nullptr));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetModuleId(), "A");
    // The first block fills indexes 0 to 7, so the cursor has passed not just ENDMODULE: at 6 but
    // the closing rule at 7 as well.
    EXPECT_EQ(line, 8) << "the line after the first block";
    std::unique_ptr<CAMg> b(GetNextCAMaFromStringArray(lines, line, nullptr));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetModuleId(), "B");
    // The number is the cursor at the call, 8, and not the index of the second MODULE: line, which
    // is 9.
    EXPECT_EQ(b->GetName(), "CAMg_8");
    EXPECT_EQ(GetNextCAMaFromStringArray(lines, line, nullptr), nullptr) << "no more blocks";

    // No ENDMODULE: no object.
    LineArray open = cStdioFileArray::SplitIntoLines("MODULE:\nMODULE_NAME: M\n");
    line = 1;
    EXPECT_EQ(GetNextCAMaFromStringArray(open, line, nullptr), nullptr);

    // A saved-variable block cut off: the load fails with the text, line stays.
    CAMg* cam = LoadCam("PlacedAmp.cam", "Amp1");
    LineArray saved;
    cam->saveCircuitVariables(saved);
    LineArray cut = saved;
    // Counting down with the decrement inside the condition visits index 0 without letting the
    // unsigned k wrap. Starting from the end removes the last end mark, so the earlier blocks stay
    // complete.
    for (std::size_t k = cut.size(); k-- > 0;)
        if (cut[k].find("ENDSAVED_VARIABLES:") != std::string::npos) {
            cut.erase(cut.begin() + static_cast<long>(k)); // the last block stays open
            break;
        }
    line = 1;
    std::unique_ptr<CAMg> broken(GetNextCAMaFromStringArray(cut, line, nullptr));
    // A failed load still returns an object, because the status and the message are kept in it.
    // The unchanged cursor shows that the block was not consumed.
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetLoadStatus(), -1);
    EXPECT_EQ(line, 1);
    // The check stops before the line number, which depends on the length of the saved text.
    EXPECT_NE(broken->GetMessageText().find("Premature end of file reached, line "),
              std::string::npos);
    EXPECT_NE(broken->GetMessageText().find("Was expecting ENDSAVED_VARIABLES:\n"),
              std::string::npos)
        << broken->GetMessageText();

    // A block whose checksum does not match marks the CAM and keeps the values.
    LineArray edited = saved;
    // The new name has the same length and the line keeps its form, so nothing but the content
    // disagrees with the stored checksum. A matching line without Amp1 would make replace throw.
    for (std::string& l : edited)
        if (l.find("UserVisibleInstanceName") != std::string::npos)
            l.replace(l.find("Amp1"), 4, "Amp9");
    line = 1;
    std::unique_ptr<CAMg> corrupted(GetNextCAMaFromStringArray(edited, line, nullptr));
    ASSERT_EQ(corrupted->GetLoadStatus(), 0) << corrupted->GetMessageText();
    EXPECT_EQ(corrupted->CamVariablesCorrupted, 1);
    EXPECT_EQ(corrupted->GetUserVisibleInstanceName(), "Amp9");

    // A header version that is no version fails the block: a save of the CAM to a file would
    // write it at the head, where the file's reader refuses it.
    const LineArray unreadable = ModuleOf("MODULE_ID: A\nKDVERSION: 2.x\n");
    line = 0;
    std::unique_ptr<CAMg> noVersion(GetNextCAMaFromStringArray(unreadable, line, nullptr));
    ASSERT_NE(noVersion, nullptr);
    EXPECT_EQ(noVersion->GetLoadStatus(), -1);
    EXPECT_NE(noVersion->GetMessageText().find(
                  "does not specify a correct KorvaneDesigner2 version number.\n\nLoad aborted\n"),
              std::string::npos)
        << noVersion->GetMessageText();
}

TEST_F(CamBlockTest, ADamagedCabKeyIsReportedAndLeavesTheCamUnplaced) {
    chip* c = MakeChip("KV641R4");
    // The free counts before the attempt. cab0 names a valid CAB, so equal counts afterwards show
    // that a bad cab1 leaves nothing allocated for the good keys either.
    const std::string empty = FreeCounts(*c);
    CAMg* cam = LoadCam("PlacedAmp.cam", "Amp1");
    cam->SetCurrentNetlistName("three");
    cam->SetIntVariable("CAB_count", 3);
    cam->SetIntVariable("cab0", 1);
    cam->SetIntVariable("cab1", 77);
    cam->SetIntVariable("cab2", 2);
    cam->ReadCabLocationVariables(c);
    EXPECT_FALSE(cam->IsPlacedInChip());
    EXPECT_EQ(FreeCounts(*c), empty);
    EXPECT_EQ(cam->GetMessageText(), "The saved CAB 77 of the CAM Amp1 is not a CAB of its chip.\n");

    // The netlist has three sub-netlists, so cab0 to cab2 are used and the huge count causes no
    // further reads: the list becomes 1, 2, 2.
    cam->SetIntVariable("CAB_count", 2000000000); // bounded by the netlist's sub-netlists
    cam->SetIntVariable("cab1", 2);
    cam->ReadCabLocationVariables(c);
    EXPECT_EQ(cam->cabList, (std::vector<int>{1, 2, 2}));
    // The placement is released first; otherwise the last check could not tell a call that does
    // nothing from one that leaves the earlier placement.
    cam->deallocateAllChipResourcesThatI_Use();
    cam->ReadCabLocationVariables(nullptr); // no chip: nothing
    EXPECT_FALSE(cam->IsPlacedInChip());
}
