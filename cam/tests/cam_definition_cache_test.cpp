// The CAM types of one circuit read once each: a block whose definition lines are those of
// a block read before takes that read's definition and ends as the block read alone does;
// a block that differs in one line, a read that met an error and the instance blocks that
// end each block are read as always. The CAMs of a type share its symbols, dialog item lists,
// notes and revision history; what one CAM changes is its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cam/CAMManager.h"
#include "cam/CamBlock.h"
#include "cam/CamDefinitionCache.h"
#include "cam/CamLibraryCompare.h"
#include "cam/CamLibraryIndex.h"
#include "cam/tests/ChipFixture.h"
#include "cam/tests/TestSupport.h"
#include "circuit/chip.h"
#include "foundation/ModuleApproval.h"

namespace {

class CamDefinitionCacheTest : public ChipFixture {
protected:
    // Every block of the lines read in turn (with the cache when one is given), in a new
    // session: the object ids are those of any other read of the same lines. For each CAM
    // its load status, message text and the block it saves; the parts of its definition
    // that know their CAM know it.
    std::vector<std::string> ReadAll(const LineArray& lines, CamDefinitionCache* cache) {
        NewSession();
        std::vector<std::unique_ptr<CAMg>> cams = ReadCams(lines, cache);
        std::vector<std::string> results;
        for (const auto& cam : cams) {
            // Its netlists and current dialog items are its own; the type's dialog item
            // lists and drawings know no CAM.
            for (const auto& n : cam->GetNetlists())
                EXPECT_EQ(n->GetOwner(), cam.get());
            for (const auto& l : cam->GetDialogItemLists())
                EXPECT_EQ(l->GetOwner(), nullptr);
            EXPECT_EQ(cam->GetCurrentDialogItemList().GetOwner(), cam.get());
            for (const auto& d : cam->GetLineDrawings())
                EXPECT_EQ(d->GetOwner(), nullptr);
            results.push_back(std::to_string(cam->GetLoadStatus()) + "\n" +
                              cam->GetMessageText() + "\n" + Saved(*cam));
        }
        return results;
    }

    // Every block of the lines read in turn, the object ids translated as at a load.
    static std::vector<std::unique_ptr<CAMg>> ReadCams(const LineArray& lines,
                                                       CamDefinitionCache* cache) {
        BeginIdTranslation();
        std::vector<std::unique_ptr<CAMg>> cams;
        int line = 1;
        while (CAMg* cam = GetNextCAMaFromStringArray(lines, line, nullptr, cache)) {
            cams.emplace_back(cam);
            if (cam->GetLoadStatus() != 0)
                break;
        }
        EndIdTranslation();
        return cams;
    }

    // The block the CAM saves.
    static std::string Saved(CAMg& cam) {
        LineArray saved;
        cam.saveCircuitVariables(saved);
        std::string text;
        for (const std::string& s : saved)
            text += s;
        return text;
    }

    // The blocks of two CAMs of each module, in turn (a, b, a, b ...), each CAM with state
    // of its own.
    LineArray Circuit(const std::vector<std::string>& modules) {
        chip* c = MakeChip("KV641R4");
        LineArray lines;
        for (int k = 0; k < 2; ++k)
            for (std::size_t m = 0; m < modules.size(); ++m) {
                CAMg* cam = LoadCam(modules[m], "Cam" + std::to_string(k) + std::to_string(m));
                cam->SetOwner(c);
                cam->MoveTo(DPoint(3 + 10.0 * m, 4 + 7.5 * k));
                cam->SetDoubleVariable("Own", 1.5 + k);
                cam->saveCircuitVariables(lines);
            }
        return lines;
    }
};

// The index of the line whose text begins with the words, from `from` on; -1 without one.
int FindLine(const LineArray& lines, const std::string& start, std::size_t from = 0) {
    for (std::size_t k = from; k < lines.size(); ++k)
        if (lines[k].compare(0, start.size(), start) == 0)
            return static_cast<int>(k);
    return -1;
}

} // namespace

TEST_F(CamDefinitionCacheTest, EachTypeIsReadOnceAndEveryCamEndsAsItsOwnReadLeavesIt) {
    const std::vector<std::string> modules = {"DialogAmp.cam", "CCodeGain.cam",
                                              "TwoNetlistFilter.cam", "Symbols.cam"};
    const LineArray lines = Circuit(modules);
    const std::vector<std::string> alone = ReadAll(lines, nullptr);
    ASSERT_EQ(alone.size(), 2 * modules.size());
    CamDefinitionCache cache;
    const std::vector<std::string> shared = ReadAll(lines, &cache);
    EXPECT_EQ(cache.Size(), modules.size()) << "one definition a type";
    ASSERT_EQ(shared.size(), alone.size());
    for (std::size_t k = 0; k < alone.size(); ++k) {
        EXPECT_EQ(alone[k].substr(0, 2), "0\n") << alone[k];
        EXPECT_EQ(shared[k], alone[k]) << "CAM " << k;
    }
}

TEST_F(CamDefinitionCacheTest, ACamWhoseDefinitionDiffersInOneLineReadsItsOwn) {
    LineArray lines = Circuit({"DialogAmp.cam"});
    // The second block's dialog equations get a line of their own.
    const int second =
        FindLine(lines, "MODULE:", static_cast<std::size_t>(FindLine(lines, "ENDMODULE:")));
    ASSERT_GT(second, 0);
    const int equations = FindLine(lines, "DIALOGEQUATIONS:", static_cast<std::size_t>(second));
    ASSERT_GT(equations, second);
    lines.insert(lines.begin() + equations + 1, "int addedLine = 1;\n");
    CamDefinitionCache cache;
    const std::vector<std::string> shared = ReadAll(lines, &cache);
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_EQ(shared, ReadAll(lines, nullptr));
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0].find("int addedLine = 1;"), std::string::npos);
    EXPECT_NE(shared[1].find("int addedLine = 1;"), std::string::npos);
}

TEST_F(CamDefinitionCacheTest, AReadThatMetAnErrorIsNotShared) {
    LineArray lines = Circuit({"DialogAmp.cam"});
    // A closing line of the wrong argument count: reported, and the read goes on.
    for (int from = 0, k = 0; k < 2; ++k) {
        from = FindLine(lines, "MODULE:", static_cast<std::size_t>(from));
        from = FindLine(lines, "CIRCUIT:", static_cast<std::size_t>(from));
        ASSERT_GE(from, 0);
        lines.insert(lines.begin() + from + 1, "ENDCIRCUIT: extra\n");
    }
    CamDefinitionCache cache;
    const std::vector<std::string> shared = ReadAll(lines, &cache);
    EXPECT_EQ(cache.Size(), 0u);
    ASSERT_EQ(shared.size(), 2u);
    for (const std::string& each : shared)
        EXPECT_NE(each.find("incorrect number of arguments"), std::string::npos) << each;
    EXPECT_EQ(shared, ReadAll(lines, nullptr));
}

// A CAM that takes its type's definition tests the approval mark as a CAM that reads its lines
// alone: a mark in the definition's lines is found there, one in the instance blocks (a text
// that holds a mark keyword) is found in them, and a block without either has none.
TEST_F(CamDefinitionCacheTest, ACamThatTakesTheDefinitionTestsItsApprovalMarkAsAlone) {
    const LineArray circuit = Circuit({"DialogAmp.cam"});
    const int end = FindLine(circuit, "ENDMODULE:");
    ASSERT_GT(end, 0);
    const LineArray block(circuit.begin(), circuit.begin() + end + 1);
    LineArray approved = block;
    GenerateModuleApproval(approved, 0, true);
    // The same block twice; of the marked one, the second takes the first's definition.
    auto twice = [](const LineArray& b) {
        LineArray lines = b;
        lines.insert(lines.end(), b.begin(), b.end());
        return lines;
    };
    // A mark keyword in the instance blocks only: a text variable of the CAM's own.
    LineArray keywordInInstance = block;
    const int variable = FindLine(keywordInInstance, "\"Own\" DOUBLE_VARIABLE:");
    ASSERT_GT(variable, 0);
    keywordInInstance.insert(keywordInInstance.begin() + variable,
                             "\"Note\" STRING_VARIABLE: MODULE_APPROVAL:\n");
    struct Case {
        const char* what;
        LineArray lines;
        int grade;
    };
    const Case cases[] = {
        {"no mark", twice(block), 0},
        {"a mark", twice(approved), 1},
        {"a keyword in the instance blocks", twice(keywordInInstance), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<CAMg>> alone = ReadCams(c.lines, nullptr);
        CamDefinitionCache cache;
        std::vector<std::unique_ptr<CAMg>> shared = ReadCams(c.lines, &cache);
        EXPECT_EQ(cache.Size(), 1u);
        ASSERT_EQ(alone.size(), 2u);
        ASSERT_EQ(shared.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(alone[k]->GetLoadStatus(), 0) << alone[k]->GetMessageText();
            EXPECT_EQ(alone[k]->GetCamType().IsApproved(), c.grade);
            EXPECT_EQ(shared[k]->GetCamType().IsApproved(), c.grade) << k;
            EXPECT_EQ(shared[k]->GetCamType().GetModuleSource(),
                      alone[k]->GetCamType().GetModuleSource());
            EXPECT_EQ(shared[k]->GetCamType().GetApprovalVariant(),
                      alone[k]->GetCamType().GetApprovalVariant());
        }
    }
}

// The CAMs of a circuit read its blocks where they stand; one that fails keeps its block's
// lines for its error report after the circuit's lines are gone.
TEST_F(CamDefinitionCacheTest, ACamThatFailsKeepsItsOwnLinesForItsReport) {
    auto lines = std::make_unique<LineArray>(Circuit({"DialogAmp.cam"}));
    const int second = FindLine(*lines, "MODULE:",
                                static_cast<std::size_t>(FindLine(*lines, "ENDMODULE:")));
    ASSERT_GT(second, 0);
    const int broken = FindLine(*lines, "DIALOGEQUATIONS:", static_cast<std::size_t>(second));
    ASSERT_GT(broken, second);
    (*lines)[static_cast<std::size_t>(broken + 1)] = std::string("int a\0 = 1;\n", 13);
    const std::string moduleLine = (*lines)[static_cast<std::size_t>(second)];
    CamDefinitionCache cache;
    std::vector<std::unique_ptr<CAMg>> cams = ReadCams(*lines, &cache);
    ASSERT_EQ(cams.size(), 2u);
    EXPECT_EQ(cams[0]->GetLoadStatus(), 0);
    EXPECT_EQ(cams[0]->GetReader().GetLineCount(), 0) << "a CAM read keeps no lines";
    ASSERT_EQ(cams[1]->GetLoadStatus(), -1);
    lines.reset();
    const cStdioFileArray& reader = cams[1]->GetReader();
    EXPECT_EQ(reader.GetOffset(), second);
    EXPECT_EQ(reader.GetLine(1), moduleLine);
    EXPECT_NE(reader.GetLine(broken - second + 2).find(std::string("a\0", 2)), std::string::npos);
    EXPECT_NE(cams[1]->GetReadErrorText().find("holds a NUL byte in line " +
                                               std::to_string(broken + 2)),
              std::string::npos)
        << cams[1]->GetReadErrorText();
}

TEST(FindInstanceBlocks, TheBlocksThatEndTheModule) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"MODULE:\nSYMBOL:\nENDSYMBOL:\nENDMODULE:\n", 0},
        {"MODULE:\nSYMBOL:\nENDSYMBOL:\nSAVED_VARIABLES: \"a\"\n\"x\" INTEGER_VARIABLE: 1\n"
         "ENDSAVED_VARIABLES:\nENDMODULE:\n",
         4},
        // Blocks in turn, lines without tokens between them and before ENDMODULE:.
        {"MODULE:\nSYMBOL:\nENDSYMBOL:\n\nSAVED_VARIABLES: \"a\"\nENDSAVED_VARIABLES:\n"
         "MCUSTATE:\n0\nENDMCUSTATE:\n  // note\nSAVED_VARIABLES: \"b\"\nENDSAVED_VARIABLES:\n\n"
         "ENDMODULE:\n",
         5},
        // A section after the blocks: none end the module.
        {"MODULE:\nSAVED_VARIABLES: \"a\"\nENDSAVED_VARIABLES:\nSYMBOL:\nENDSYMBOL:\nENDMODULE:\n",
         0},
        // Only the blocks after the last section.
        {"MODULE:\nSAVED_VARIABLES: \"a\"\nENDSAVED_VARIABLES:\nSYMBOL:\nENDSYMBOL:\n"
         "MCUSTATE:\nENDMCUSTATE:\nENDMODULE:\n",
         6},
        // A closing line without its opening line, and the MODULE: line itself as one.
        {"MODULE:\nSYMBOL:\n\"x\" INTEGER_VARIABLE: 1\nENDSAVED_VARIABLES:\nENDMODULE:\n", 0},
        {"MODULE:\nENDSAVED_VARIABLES:\nENDMODULE:\n", 0},
    };
    for (const Case& c : cases) {
        const LineArray lines = cStdioFileArray::SplitIntoLines(c.text);
        const int end = static_cast<int>(lines.size());
        EXPECT_EQ(FindInstanceBlocks(lines, 1, end), c.expected) << c.text;
    }
    const LineArray lines = cStdioFileArray::SplitIntoLines(cases[1].text);
    EXPECT_EQ(FindInstanceBlocks(lines, 0, 7), 0) << "line numbers from 1";
    EXPECT_EQ(FindInstanceBlocks(lines, 1, 8), 0) << "past the last line";
    EXPECT_EQ(FindInstanceBlocks(lines, 1, 1), 0);
}

// Two CAMs of each type read with one cache: the type's symbols, dialog item lists, notes and
// revision history are the same objects in both, the netlists each CAM's own. The first CAM of
// each type then changes its values, routes its netlist with a substitution, shows another
// symbol and gains a revision entry: the second saves the block it saved before, also once the
// first and the cache are gone.
TEST_F(CamDefinitionCacheTest, TheCamsOfATypeShareWhatNoneChangesAndKeepWhatEachChanges) {
    const LineArray lines = Circuit({"Symbols.cam", "GainStage.cam"});
    NewSession();
    std::vector<std::unique_ptr<CAMg>> cams;
    {
        CamDefinitionCache cache;
        cams = ReadCams(lines, &cache);
        EXPECT_EQ(cache.Size(), 2u);
    }
    ASSERT_EQ(cams.size(), 4u);
    std::vector<std::string> before;
    for (const auto& cam : cams) {
        ASSERT_EQ(cam->GetLoadStatus(), 0) << cam->GetMessageText();
        std::string names;
        for (const auto& drawing : cam->GetLineDrawings())
            names += " " + drawing->GetName();
        cam->SetCurrentSymbolNames(names);
        before.push_back(Saved(*cam));
    }
    for (int type = 0; type < 2; ++type) {
        CAMg& a = *cams[static_cast<std::size_t>(type)];
        CAMg& b = *cams[static_cast<std::size_t>(type + 2)];
        ASSERT_EQ(a.GetModuleId(), b.GetModuleId());
        ASSERT_EQ(a.GetLineDrawings().size(), b.GetLineDrawings().size());
        ASSERT_FALSE(a.GetLineDrawings().empty());
        for (std::size_t k = 0; k < a.GetLineDrawings().size(); ++k)
            EXPECT_EQ(a.GetLineDrawings()[k].get(), b.GetLineDrawings()[k].get());
        ASSERT_EQ(a.GetBitmaps().size(), b.GetBitmaps().size());
        for (std::size_t k = 0; k < a.GetBitmaps().size(); ++k)
            EXPECT_EQ(a.GetBitmaps()[k].get(), b.GetBitmaps()[k].get());
        ASSERT_FALSE(a.GetDialogItemLists().empty());
        EXPECT_EQ(a.GetDialogItemLists()[0].get(), b.GetDialogItemLists()[0].get());
        EXPECT_EQ(&a.GetNotes(), &b.GetNotes());
        EXPECT_EQ(&a.GetRevisionHistory(), &b.GetRevisionHistory());
        ASSERT_EQ(a.GetNetlists().size(), 1u);
        ASSERT_EQ(b.GetNetlists().size(), 1u);
        EXPECT_NE(a.GetNetlists()[0].get(), b.GetNetlists()[0].get());
        EXPECT_NE(&a.GetCurrentDialogItemList(), &b.GetCurrentDialogItemList());
    }
    EXPECT_EQ(cams[0]->GetBitmaps().size(), 1u) << "Symbols.cam's picture";
    EXPECT_EQ(cams[1]->GetNotes().size(), 1u) << "GainStage.cam's note";

    for (int type = 0; type < 2; ++type) {
        CAMg& a = *cams[static_cast<std::size_t>(type)];
        CAMg& b = *cams[static_cast<std::size_t>(type + 2)];
        const double valueBefore = b.GetCurrentDialogItemList().values.at(0).value;
        const std::size_t drawnBefore = b.GetLineDrawing().GetPolyLines().size();
        ASSERT_GT(drawnBefore, 0u);
        const std::string pinBefore = b.GetNetlists()[0]->inputs.at(0).text;

        // Its values, its routing, its symbol, its history.
        const std::string item = a.GetCurrentDialogItemList().values.at(0).name;
        a.SetDoubleVariable(item, 3.25);
        a.ApplyVariablesToDialogItems();
        Netlist& net = *a.GetNetlists()[0];
        const std::string pin = net.inputs.at(0).text.substr(0, net.inputs[0].text.find(' '));
        ASSERT_EQ(net.Parse({pin, "Moved"}), 0);
        a.SetCurrentSymbolNames("none of its drawings");
        a.InsertRevisionEntry({"999", {"A change of this CAM only.\n"}});

        EXPECT_DOUBLE_EQ(a.GetCurrentDialogItemList().values.at(0).value, 3.25);
        EXPECT_EQ(a.GetNetlists()[0]->inputs.at(0).text.rfind("Moved ", 0), 0u);
        EXPECT_EQ(a.GetLineDrawing().GetPolyLines().size(), 0u);
        EXPECT_EQ(a.GetRevisionHistory().front().version, "999");

        EXPECT_DOUBLE_EQ(b.GetCurrentDialogItemList().values.at(0).value, valueBefore);
        EXPECT_NE(valueBefore, 3.25);
        EXPECT_EQ(b.GetNetlists()[0]->inputs.at(0).text, pinBefore);
        EXPECT_EQ(b.GetLineDrawing().GetPolyLines().size(), drawnBefore);
        EXPECT_EQ(b.GetRevisionHistory().size() + 1, a.GetRevisionHistory().size());
        for (const auto& entry : b.GetRevisionHistory())
            EXPECT_NE(entry.version, "999");
        EXPECT_NE(&a.GetRevisionHistory(), &b.GetRevisionHistory());
        EXPECT_EQ(a.GetLineDrawings()[0].get(), b.GetLineDrawings()[0].get()) << "still shared";
    }
    for (std::size_t k = 0; k < 2; ++k) {
        const std::string changed = Saved(*cams[k]);
        EXPECT_NE(changed, before[k]);
        EXPECT_NE(changed.find("A change of this CAM only."), std::string::npos);
        EXPECT_NE(changed.find("3.25"), std::string::npos);
        EXPECT_EQ(Saved(*cams[k + 2]), before[k + 2]) << "CAM " << k + 2;
    }
    cams[0].reset();
    cams[1].reset();
    EXPECT_EQ(Saved(*cams[2]), before[2]);
    EXPECT_EQ(Saved(*cams[3]), before[3]);
}

// The library comparison reads the module file at each comparison: CAMs read with one cache
// compare with the file as it is then, and a module file changed after the open makes both
// CAMs of its type differ. (The module's equations as a CAM keeps them: without the comment
// line and the indent.)
TEST_F(CamDefinitionCacheTest, TheLibraryComparisonReadsTheChangedModuleFileAgain) {
    const std::filesystem::path library = scratch / "libraries" / "SharedLib";
    std::filesystem::create_directories(library);
    const std::string module = (library / "TestGainStage.cam").string();
    std::string original;
    {
        std::ifstream in(kCamData + "GainStage.cam");
        original.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{
              "// The dialog equations are script text, kept as written.\n", ""},
          {"   Vout = Gain * Vin;", "Vout = Gain * Vin;"}}) {
        const std::size_t at = original.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        original.replace(at, from.size(), to);
    }
    std::ofstream(module) << original;
    const LibrariesFolderScope folder(Singleton<CamLibraryIndex>::Instance(),
                                      (scratch / "libraries").string() + "/");
    chip* c = MakeChip("KV641R4");
    LineArray lines;
    for (int k = 0; k < 2; ++k) {
        CAMg* cam = LoadCam(module, "Gain" + std::to_string(k + 1));
        cam->SetOwner(c);
        cam->MoveTo(DPoint(3 + 10.0 * k, 4));
        ASSERT_EQ(cam->GetLibraryName(), "SharedLib");
        cam->saveCircuitVariables(lines);
    }
    Singleton<CAMManager>::Instance().RemoveAll();
    CamDefinitionCache cache;
    std::vector<std::unique_ptr<CAMg>> cams = ReadCams(lines, &cache);
    ASSERT_EQ(cams.size(), 2u);
    EXPECT_EQ(cache.Size(), 1u);
    for (auto& cam : cams) {
        ASSERT_EQ(cam->GetLoadStatus(), 0) << cam->GetMessageText();
        Singleton<CAMManager>::Instance().AddCam(cam.release());
    }
    EXPECT_EQ(CamsDifferingFromLibrary(), std::vector<std::string>{});

    std::string text = original;
    const std::size_t equations = text.find("double realized = Gain;");
    ASSERT_NE(equations, std::string::npos);
    text.insert(equations, "double added = 1;\n");
    std::ofstream(module, std::ios::trunc) << text;
    EXPECT_EQ(CamsDifferingFromLibrary(),
              (std::vector<std::string>{"   Chip1/Gain1: dialog equations",
                                        "   Chip1/Gain2: dialog equations"}));

    std::ofstream(module, std::ios::trunc) << original;
    EXPECT_EQ(CamsDifferingFromLibrary(), std::vector<std::string>{});
}
