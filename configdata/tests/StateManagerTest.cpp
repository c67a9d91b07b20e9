// The model of state-driven reconfiguration: the byte ranges in which
// sub-state images differ (every edge of the 256-as-0 rule and of the run of
// equal bytes), the state manager's list and current chip address, sub-state
// labels and order, transitions and their manager (duplicates, purge of what
// lost its state or sub-state, primary flags, reset).
#include "StateDrivenSupport.h"

namespace {

using Entries = std::vector<TransitionRangeEntry>;

std::string Show(const Entries& entries) {
    std::string s;
    for (const TransitionRangeEntry& e : entries)
        s += "(" + std::to_string(e.bank) + "," + std::to_string(e.byte) + "," +
             std::to_string(e.count) + ")";
    return s;
}

// The ranges of images that differ from a zero image at the given indexes.
std::string RangesOf(std::vector<std::vector<int>> differing) {
    std::vector<ImageState> states;
    states.reserve(differing.size() + 1);
    states.emplace_back("zero", 1);
    states.back().Sub("zero", ConfigRamImage{});
    for (std::size_t k = 0; k < differing.size(); ++k) {
        ConfigRamImage image;
        for (int at : differing[k])
            image.bytes[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(k + 1);
        states.emplace_back("s" + std::to_string(k), 1);
        states.back().Sub("s", image);
    }
    std::vector<SubState> subs;
    for (ImageState& s : states)
        subs.emplace_back(&s, s.GetName() == "zero" ? "zero" : "s");
    std::vector<SubState*> pointers;
    for (SubState& s : subs)
        pointers.push_back(&s);
    TransitionRanges ranges;
    ranges.Build(pointers);
    return Show(ranges.GetEntries());
}

std::vector<int> Indexes(int from, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back(from + i);
    return v;
}

class Model : public StateDrivenTest {};

} // namespace

TEST(TransitionRanges, RunsOfDifferingBytes) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> images; // differing indexes of each further image
        const char* expected;
    } cases[] = {
        {"all images equal", {{}}, ""},
        {"only the last byte of the last bank", {{767}}, "(23,31,1)"},
        {"the first byte", {{0}}, "(0,0,1)"},
        {"three equal bytes between are taken in", {{10, 14}}, "(0,10,5)"},
        {"four equal bytes end a range", {{10, 15}}, "(0,10,1)(0,15,1)"},
        {"256 bytes are one range, stored as 0", {Indexes(0, 256)}, "(0,0,0)"},
        {"257 bytes: the 257th starts a range", {Indexes(0, 257)}, "(0,0,0)(8,0,1)"},
        {"255 bytes", {Indexes(0, 255)}, "(0,0,255)"},
        {"300 bytes from index 0", {Indexes(0, 300)}, "(0,0,0)(8,0,44)"},
        {"a range crosses into the next bank", {{2 * 32 + 31, 3 * 32}}, "(2,31,2)"},
        {"equal bytes before the end of the image", {{764}}, "(23,28,1)"},
        {"a range ends on the last byte", {{763, 767}}, "(23,27,5)"},
        {"two images, each its own byte", {{5}, {9}}, "(0,5,5)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RangesOf(c.images), c.expected) << c.what;
}

TEST(TransitionRanges, FewerThanTwoSubStatesAndThreeImages) {
    ImageState a("a", 1), b("b", 1), c("c", 1);
    a.Sub("a", ImageWith({{40, 1}}));
    b.Sub("b", ImageWith({{40, 2}, {41, 9}}));
    c.Sub("c", ImageWith({{40, 1}}));
    SubState sa(&a, "a"), sb(&b, "b"), sc(&c, "c");
    TransitionRanges ranges;
    ranges.Build({});
    EXPECT_TRUE(ranges.IsEmpty());
    ranges.Build({&sa});
    EXPECT_TRUE(ranges.IsEmpty());
    EXPECT_EQ(a.produced, 0) << "one sub-state has no ranges and needs no image";
    // The first and third agree; the second differs: its bytes are in the range.
    ranges.Build({&sa, &sb, &sc});
    EXPECT_EQ(Show(ranges.GetEntries()), "(1,8,2)");
    // Images are produced once per record, and a copy keeps its image.
    ranges.Build({&sa, &sb, &sc});
    EXPECT_EQ(b.produced, 1);
    SubState copy = sb;
    EXPECT_EQ(copy.GetByte(1, 9), 9);
    EXPECT_EQ(b.produced, 1);
}

TEST_F(Model, ListsCurrentAddressAndChipType) {
    StateManager& m = Singleton<StateManager>::Instance();
    // No dynamic chip: -1 and the "no chip" type 13.
    EXPECT_EQ(m.GetCurrentAddress1(), -1);
    EXPECT_EQ(m.GetCurrentChipType(), kNoChipType);

    AddChip(1, 9);  // a static part: never a state-driven address
    chip* c10 = AddChip(2, 10);
    chip* c2 = AddChip(0, 2);
    AddChip(4, 10); // the same Address1 again: one entry
    std::vector<int> list;
    StateManager::GetDynamicAddress1List(list);
    EXPECT_EQ(list, (std::vector<int>{2, 10}));
    // The first dynamic chip in id order.
    EXPECT_EQ(m.GetCurrentAddress1(), 10);
    EXPECT_EQ(m.GetCurrentChipType(), 2);
    m.SetCurrentAddress1(2);
    EXPECT_EQ(m.GetCurrentAddress1(), 2);
    EXPECT_EQ(m.GetCurrentChipType(), 0);
    Singleton<ChipManager>::Instance().RemoveChip(c2);
    EXPECT_EQ(m.GetCurrentAddress1(), 10) << "moves to the first remaining chip";
    (void)c10;

    // Equal states are refused; Find is exact; the address filter.
    ImageState* a = HoldImage("A", 10);
    HoldImage("B", 7);
    EXPECT_FALSE(m.Add(std::make_unique<ImageState>("A", 3)));
    EXPECT_EQ(m.GetCount(), 2u);
    EXPECT_EQ(m.Find("A", "Test"), a);
    EXPECT_EQ(m.Find("a", "Test"), nullptr);
    EXPECT_EQ(m.Find("A", "Chip"), nullptr);
    std::vector<State*> current;
    m.GetCurrentStates(current);
    EXPECT_EQ(current, (std::vector<State*>{a}));
    std::unique_ptr<State> taken = m.Remove(a);
    EXPECT_EQ(taken.get(), a);
    EXPECT_FALSE(m.Contains(a));
    EXPECT_EQ(m.Remove(a), nullptr);
}

TEST_F(Model, SubStateLabelsAndOrder) {
    ImageState a("Idle", 1), b("Sweep", 1);
    EXPECT_EQ(SubState(&a, "Idle").GetLabel(), "Idle");
    EXPECT_EQ(SubState(&b, "Gain[2]").GetLabel(), "Sweep: Gain[2]");
    // By state first, then by name.
    EXPECT_LT(SubState(&a, "z").Compare(SubState(&b, "a")), 0);
    EXPECT_GT(SubState(&b, "b").Compare(SubState(&b, "a")), 0);
    // A chip state sorts before a KHF-file state (by type name).
    StateChip chipState;
    chipState.RestoreFromText("Z");
    StateKhfFile file;
    file.SetPath("/a/a.khf");
    EXPECT_LT(chipState.Compare(file), 0);
}

TEST_F(Model, TransitionsPurgeAndPrimaryFlags) {
    TransitionManager& t = Singleton<TransitionManager>::Instance();
    EXPECT_EQ(t.GetTransMode(), TransitionManager::kAnyToAny);
    AddChip(0, 1);
    ImageState* a = HoldImage("A", 1);
    ImageState* b = Hold(std::make_unique<ImageState>("B", 1));
    b->Sub("b1", ConfigRamImage{}).Sub("b2", ConfigRamImage{});

    Transition* ab = t.Add(std::make_unique<Transition>(a, "A", b, "b1"));
    ASSERT_TRUE(ab);
    EXPECT_EQ(ab->GetFromLabel(), "A");
    EXPECT_EQ(ab->GetToLabel(), "B: b1");
    EXPECT_FALSE(t.Add(std::make_unique<Transition>(a, "A", b, "b1"))) << "the same labels";
    ASSERT_TRUE(t.Add(std::make_unique<Transition>(b, "b1", a, "A"))) << "the reverse";
    ASSERT_TRUE(t.Add(std::make_unique<Transition>(b, "b1", b, "b2"))) << "within one state";
    std::vector<Transition*> current;
    t.GetCurrentTransitions(current);
    EXPECT_EQ(current.size(), 3u);

    // Flags are kept per sub-state, whatever their value, in sub-state order.
    SubState(b, "b2").SetPrimary(true);
    SubState(a, "A").SetPrimary(false);
    SubState(b, "b1").SetPrimary(true);
    SubState(b, "b1").SetPrimary(false);
    EXPECT_TRUE(SubState(b, "b2").IsPrimary());
    EXPECT_FALSE(SubState(b, "b1").IsPrimary());
    EXPECT_FALSE(SubState(b, "none").IsPrimary());
    std::vector<SubState> flagged;
    t.GetFlaggedSubStates(flagged);
    ASSERT_EQ(flagged.size(), 3u);
    EXPECT_EQ(flagged[0].GetLabel(), "A");
    EXPECT_EQ(flagged[1].GetLabel(), "B: b1");
    EXPECT_EQ(flagged[2].GetLabel(), "B: b2");

    // A sub-state that is gone takes its transitions and flag with it; a
    // removed state all of its own.
    ImageState* c = Hold(std::make_unique<ImageState>("C", 1));
    t.Add(std::make_unique<Transition>(c, "C", a, "A"));
    SubState(c, "C").SetPrimary(true);
    t.Add(std::make_unique<Transition>(a, "A", b, "missing"));
    t.Purge();
    EXPECT_EQ(t.GetCount(), 4u);
    Singleton<StateManager>::Instance().Delete(c); // the purge never looks at it
    t.Purge();
    std::vector<Transition*> all;
    t.GetAll(all);
    ASSERT_EQ(all.size(), 3u);
    for (Transition* each : all)
        EXPECT_NE(each->GetToSubState(), "missing");
    flagged.clear();
    t.GetFlaggedSubStates(flagged);
    EXPECT_EQ(flagged.size(), 3u);

    // A new circuit: everything of the transitions goes with the states.
    GenericVariableList pending;
    pending.SetInt("StateDriven_TransCount", 0);
    t.SetPendingTransitions(pending);
    t.SetTransMode(0);
    ResetStateDrivenData();
    EXPECT_EQ(t.GetCount(), 0u);
    EXPECT_FALSE(t.HasPendingTransitions());
    EXPECT_EQ(t.GetTransMode(), TransitionManager::kAnyToAny);
    flagged.clear();
    t.GetFlaggedSubStates(flagged);
    EXPECT_TRUE(flagged.empty());
    EXPECT_EQ(Singleton<StateManager>::Instance().GetCount(), 0u);
}
