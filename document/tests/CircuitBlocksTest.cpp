// The blocks of the circuit file that later subsystems own: kept as read until their
// owner registers, saved in the file's order whoever keeps them, kept as read again
// once the owner has gone.
#include "document/CircuitBlocks.h"

#include "foundation/Keywords.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// An owner's persister that writes one line of its own and counts its resets.
class OwnBlock : public CircuitBlockPersist {
public:
    explicit OwnBlock(std::string line, int* resets) : m_line(std::move(line)), m_resets(resets) {}
    void SaveToLines(LineArray& lines) override { lines.push_back(m_line); }
    void LoadFromLines(const LineArray& lines, int& position) override { ++position; }
    void Reset() override { ++*m_resets; }

private:
    std::string m_line;
    int* m_resets;
};

// The four blocks as a file holds them, each with one line inside; the automation
// block's end is followed by its dashed comment line, which belongs to it.
const LineArray kFileBlocks = {
    "BEGIN_MCUSAVE:\n",          "mcu line\n",        "END_MCUSAVE:\n",
    "BEGIN_STATEDRIVEN_SAVE:\n", "state line\n",      "END_STATEDRIVEN_SAVE:\n",
    "BEGIN_AUTOMATION_SAVE:\n",  "automation line\n", "END_AUTOMATION_SAVE:\n",
    "// -----\n",                "BEGIN_DESIGNRULE_SAVE:\n", "rule line\n",
    "END_DESIGNRULE_SAVE:\n",
};

constexpr int kInFileOrder[] = {kw::BEGIN_MCUSAVE, kw::BEGIN_STATEDRIVEN_SAVE,
                                kw::BEGIN_AUTOMATION_SAVE, kw::BEGIN_DESIGNRULE_SAVE};

void LoadAll(CircuitBlocks& blocks) {
    int position = 0;
    for (int opening : kInFileOrder)
        blocks.Block(opening).LoadFromLines(kFileBlocks, position);
    ASSERT_EQ(position, static_cast<int>(kFileBlocks.size()));
}

TEST(CircuitBlocks, WithoutOwnersEveryBlockIsWrittenBackAsRead) {
    CircuitBlocks blocks;
    LineArray none;
    blocks.SaveAll(none);
    EXPECT_TRUE(none.empty()); // a circuit without the blocks writes none
    LoadAll(blocks);
    LineArray saved;
    blocks.SaveAll(saved);
    EXPECT_EQ(saved, kFileBlocks);
    blocks.ResetAll();
    LineArray afterReset;
    blocks.SaveAll(afterReset);
    EXPECT_TRUE(afterReset.empty());
}

// Each block in turn has an owner: its own line stands where its block stood, the
// others are written back as read, and an unregistered owner leaves the block kept
// as read again (empty until a file is read).
TEST(CircuitBlocks, AnOwnersBlockStandsInItsPlaceOfTheFile) {
    const char* own[] = {"own mcu\n", "own state\n", "own automation\n", "own rules\n"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(own[k]);
        CircuitBlocks blocks;
        LoadAll(blocks);
        int resets = 0;
        blocks.Register(kInFileOrder[k], std::make_unique<OwnBlock>(own[k], &resets));
        EXPECT_NE(dynamic_cast<OwnBlock*>(&blocks.Block(kInFileOrder[k])), nullptr);
        LineArray saved;
        blocks.SaveAll(saved);
        LineArray expected;
        const int firstLine[] = {0, 3, 6, 10, 13};
        for (int b = 0; b < 4; ++b) {
            if (b == k)
                expected.push_back(own[k]);
            else
                expected.insert(expected.end(), kFileBlocks.begin() + firstLine[b],
                                kFileBlocks.begin() + firstLine[b + 1]);
        }
        EXPECT_EQ(saved, expected);
        blocks.ResetAll();
        EXPECT_EQ(resets, 1);

        blocks.Unregister(kInFileOrder[k]);
        EXPECT_NE(dynamic_cast<VerbatimBlock*>(&blocks.Block(kInFileOrder[k])), nullptr);
        LineArray afterOwner;
        blocks.SaveAll(afterOwner);
        EXPECT_TRUE(afterOwner.empty());
        LoadAll(blocks);
        LineArray reread;
        blocks.SaveAll(reread);
        EXPECT_EQ(reread, kFileBlocks);
    }
}

} // namespace
