// Untrusted definition texts: truncated or damaged modules fail with a
// message, never crash or hang; large compressed modules read whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

#include "cam/CAMg.h"
#include "cam/tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Ends in a slash, so a bare module name can be appended to give its path.
const std::string kData = std::string(KV_TEST_DATA_DIR) + "/tests/data/";
const char* const kModules[] = {"GainStage.cam", "TwoNetlistFilter.cam", "RadioValueLists.cam",
                                "Symbols.cam"};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string TempPath(const std::string& name) {
    return TestTempPath("cam_robustness_test", name);
}

// Each call overwrites the same probe file and loads it into a fresh CAMg, so no state carries
// over between probes. The messages are copied whatever the result, which lets callers check them
// against it.
int LoadBytes(const std::string& bytes, std::string* messages = nullptr) {
    const std::string path = TempPath("probe.cam");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the load opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    CAMg cam("probe", nullptr);
    int result = cam.LoadCAMFromFile(path);
    if (messages)
        *messages = cam.GetMessageText();
    return result;
}

} // namespace

TEST(CamRobustness, EveryTruncationFailsWithAMessage) {
    for (const char* name : kModules) {
        const LineArray lines = cStdioFileArray::SplitIntoLines(ReadFile(kData + name));
        std::string prefix;
        for (std::size_t n = 0; n + 1 < lines.size(); ++n) {
            prefix += lines[n];
            std::string messages;
            // A prefix that still loads is accepted; only a failing one must explain itself.
            if (LoadBytes(prefix, &messages) != 0) {
                EXPECT_FALSE(messages.empty()) << name << " cut after line " << n + 1;
            }
        }
    }
}

TEST(CamRobustness, DamagedBytesNeverCrash) {
    // The fixed seed repeats the same damage on every run, so a reported round can be reproduced.
    std::mt19937 random(12345);
    for (const char* name : kModules) {
        const std::string original = ReadFile(kData + name);
        for (int round = 0; round < 60; ++round) {
            std::string damaged = original;
            for (int k = 0; k < 8; ++k) {
                // Drawn in its own statement, so the position always takes the earlier random
                // number and the replacement the later one.
                std::size_t at = random() % damaged.size();
                // The literal holds eight characters, so the index 0 to 7 never reaches its
                // closing NUL. Bytes are replaced, not inserted, and the length stays the same.
                damaged[at] = "\"\n :/x0\t"[random() % 8];
            }
            std::string messages;
            int result = LoadBytes(damaged, &messages);
            EXPECT_TRUE(result == 0 || !messages.empty()) << name << " round " << round;
        }
    }
}

TEST(CamRobustness, DamagedCompressedFilesFailCleanly) {
    CAMg cam("c", nullptr);
    ASSERT_EQ(cam.LoadCAMFromFile(kData + "GainStage.cam"), 0);
    const std::string path = TempPath("packed.cam");
    cam.WriteCamFile(path);
    const std::string packed = ReadFile(path);
    // For a 1000-byte file the cuts keep 500 and 997 bytes: one loses half the data, the other
    // just the last three bytes.
    for (std::size_t cut : {packed.size() / 2, packed.size() - 3}) {
        std::string messages;
        EXPECT_EQ(LoadBytes(packed.substr(0, cut), &messages), -1);
        EXPECT_FALSE(messages.empty());
    }
}

// A module whose text inflates to far more than 100,000 bytes reads whole.
TEST(CamRobustness, LargeCompressedModuleReadsWhole) {
    std::string text = "KDVERSION: 2.0.0\nMODULE:\nMODULE_NAME: Big\nMODULE_ID: Big\n"
                       "MODULE_VERSION: 100\nCHIPVERSION: KVx41\nNOTES:\nNOTETEXT: \"long\"\n";
    // Each line takes 45 to 48 bytes, about 287,000 in all.
    for (int l = 0; l < 6000; ++l)
        text += "Line " + std::to_string(l) + " of a long note, long enough to count.\n";
    text += "ENDNOTETEXT:\nENDNOTES:\nENDMODULE:\n";
    ASSERT_GT(text.size(), 200000u);
    const std::string plain = TempPath("big_plain.cam");
    std::ofstream(plain) << text;
    CAMg cam("big", nullptr);
    ASSERT_EQ(cam.LoadCAMFromFile(plain), 0) << cam.GetMessageText();
    const std::string packed = TempPath("big_packed.cam");
    cam.WriteCamFile(packed);
    CAMg back("back", nullptr);
    ASSERT_EQ(back.LoadCAMFromFile(packed), 0) << back.GetMessageText();
    ASSERT_EQ(back.GetNotes().size(), 1u);
    // A read that stopped early would lose lines from the end of the note.
    EXPECT_EQ(back.GetNotes()[0].lines.size(), 6000u);
    EXPECT_TRUE(cam.SameDefinition(back));
}
