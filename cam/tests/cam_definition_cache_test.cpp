// The CAM types of one circuit read once each: a block whose definition lines are those of
// a block read before takes that read's definition and ends as the block read alone does;
// a block that differs in one line, a read that met an error and the instance blocks that
// end each block are read as always.
#include <gtest/gtest.h>

#include "cam/CamBlock.h"
#include "cam/CamDefinitionCache.h"
#include "cam/tests/ChipFixture.h"
#include "cam/tests/TestSupport.h"
#include "circuit/chip.h"

namespace {

class CamDefinitionCacheTest : public ChipFixture {
protected:
    // Every block of the lines read in turn (with the cache when one is given), in a new
    // session: the object ids are those of any other read of the same lines. For each CAM
    // its load status, message text and the block it saves; the parts of its definition
    // that know their CAM know it.
    std::vector<std::string> ReadAll(const LineArray& lines, CamDefinitionCache* cache) {
        NewSession();
        BeginIdTranslation();
        std::vector<std::unique_ptr<CAMg>> cams;
        int line = 1;
        while (CAMg* cam = GetNextCAMaFromStringArray(lines, line, nullptr, cache)) {
            cams.emplace_back(cam);
            if (cam->GetLoadStatus() != 0)
                break;
        }
        EndIdTranslation();
        std::vector<std::string> results;
        for (const auto& cam : cams) {
            // Its netlists, dialog items and drawings are its own.
            for (const auto& n : cam->GetNetlists())
                EXPECT_EQ(n->GetOwner(), cam.get());
            for (const auto& l : cam->GetDialogItemLists())
                EXPECT_EQ(l->GetOwner(), cam.get());
            EXPECT_EQ(cam->GetCurrentDialogItemList().GetOwner(), cam.get());
            for (const auto& d : cam->GetLineDrawings())
                EXPECT_EQ(d->GetOwner(), cam.get());
            std::string text =
                std::to_string(cam->GetLoadStatus()) + "\n" + cam->GetMessageText() + "\n";
            LineArray saved;
            cam->saveCircuitVariables(saved);
            for (const std::string& s : saved)
                text += s;
            results.push_back(text);
        }
        return results;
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
