/*
 * Checks how shopping lists of parts are placed in the CABs of a chip and given back. Successful
 * Allocate and Release calls change the chip's own data, so the calls in a test build on one
 * another and cannot be reordered freely. Questions about capacity leave that data alone. After a
 * refusal, GetShortageName tells which part ran out.
 */
#include "circuit/ComponentManager.h"
#include "CircuitTestSupport.h"
#include "circuit/chip.h"

namespace {

class ComponentManagerTest : public CircuitTest {
protected:
    // The base SetUp must run first: it clears the registries and sets the device folder that the
    // chip constructor reads.
    void SetUp() override {
        CircuitTest::SetUp();
        m_chip = std::make_unique<chip>(0, 0, 0);
    }
    ChipData& Data() { return m_chip->GetChipData(); }
    int Free(int cab, const std::string& name) {
        return Data().GetCab(cab)->components.at(name).GetFree();
    }
    // Goes through AddComponent, so a repeated name is merged and a count of zero or less is
    // dropped.
    static ShoppingList List(std::initializer_list<std::pair<const char*, int>> entries) {
        ShoppingList l;
        for (auto [name, n] : entries)
            l.AddComponent(name, n);
        return l;
    }
    std::unique_ptr<chip> m_chip;
};

TEST_F(ComponentManagerTest, ShoppingListBasics) {
    ShoppingList l;
    EXPECT_EQ(l.GetName(), "Shopping List");
    l.AddComponent("opamp", 1);
    l.AddComponent("cap", 2);
    l.AddComponent("clock3", 1);
    l.AddComponent("opamp", 1);
    l.AddComponent("comp", 0); // nothing for n <= 0
    l.AddComponent("comp", -2);
    l.AddComponent("clock1", 1);
    ASSERT_EQ(l.GetCount(), 4);
    EXPECT_EQ(l.Find("opamp")->GetCount(), 2);
    EXPECT_EQ(l.Find("opamp")->GetFree(), -1);
    EXPECT_EQ(l.Find("Opamp"), nullptr);
    // The sort moves clocks to the front but keeps the order of adding within both groups, so
    // clock3 stays before clock1.
    l.SortClocksFirst();
    std::vector<std::string> order;
    for (const auto& e : l.GetEntries())
        order.push_back(e.GetName());
    EXPECT_EQ(order, (std::vector<std::string>{"clock3", "clock1", "opamp", "cap"}));
    EXPECT_EQ(l.GetName(), "");
    ShoppingList copy("other");
    copy.AddComponent("LUT", 1);
    copy.Assign(l);
    EXPECT_EQ(copy, l);
    ComponentType t("cap", 8, 12); // the second count never exceeds the count
    EXPECT_EQ(t.GetFree(), 8);
    t.ClampUsed(3);
    EXPECT_EQ(t.GetUsed(), 5);
}

// The last argument is the list's position within its CAM. List 1 takes the lowest CAB with room;
// later lists try the previous CAB first. CABs have two opamps, so lists 1 and 2 fill CAB 1, lists
// 3 and 4 fill CAB 2 and list 5 takes all of CAB 3.
TEST_F(ComponentManagerTest, ListsGoToTheLowestCabThenStayWithThePrevious) {
    ComponentManager m;
    ShoppingList two = List({{"opamp", 2}});
    ShoppingList one = List({{"opamp", 1}});
    EXPECT_EQ(m.Allocate(Data(), one, 1), 1);
    EXPECT_EQ(m.Allocate(Data(), one, 2), 1); // the previous CAB can take it
    EXPECT_EQ(m.Allocate(Data(), one, 3), 2); // CAB 1 is full: the lowest that can
    EXPECT_EQ(m.Allocate(Data(), one, 4), 2); // stays with CAB 2
    EXPECT_EQ(m.Allocate(Data(), two, 5), 3);
    EXPECT_EQ(m.GetLastCab(), 3);
    EXPECT_EQ(m.Allocate(Data(), one, 1), 4); // list 1 of a new CAM: lowest candidate
    ComponentManager other;
    // A list is not split across CABs: CAB 4 still has one opamp, but this list needs two
    // together.
    EXPECT_EQ(other.Allocate(Data(), two, 1), 0); // nothing fits any more
    EXPECT_EQ(other.GetShortageName(), "opamp");
    EXPECT_EQ(Free(4, "opamp"), 1);
}

TEST_F(ComponentManagerTest, GivenCabCheckOnlyAndMinusOne) {
    ComponentManager m;
    ShoppingList l = List({{"cap", 3}, {"comp", 1}});
    EXPECT_EQ(m.Allocate(Data(), l, 1, 3), 3);
    EXPECT_EQ(m.Allocate(Data(), l, 1, 3), 0); // only the given CAB counts
    EXPECT_EQ(m.GetShortageName(), "comp");
    EXPECT_EQ(m.Allocate(Data(), l, 1, -1), -1);
    EXPECT_EQ(m.Allocate(Data(), l, 1, 9), 0); // no such CAB
    // A manager built with true only checks: it answers -1 and takes nothing, so CAB 1 keeps its 8
    // caps. CAB 3 shows 8 - 3 = 5 from the single successful call.
    ComponentManager check(true);
    EXPECT_EQ(check.Allocate(Data(), l, 1, 0), -1);
    EXPECT_EQ(Free(3, "cap"), 5);
    EXPECT_EQ(Free(1, "cap"), 8);
}

TEST_F(ComponentManagerTest, ReleaseGivesBackExactlyAndRefusesWhatIsNotHeld) {
    // A copy by value, so it keeps the counts from before the allocation.
    ChipData before = Data();
    ComponentManager m;
    ShoppingList l = List({{"clock2", 1}, {"opamp", 2}, {"SAR", 1}, {"cap", 2}, {"LUT", 1}});
    int cab = m.Allocate(Data(), l, 1);
    ASSERT_EQ(cab, 1);
    EXPECT_EQ(Data().GetChipComponents().at("LUT").GetFree(), 0); // chip-level resource
    EXPECT_EQ(Data().GetCab(1)->clockUse[1], 1);
    // CAB 2 is still full, so giving parts back would push its free counts above its totals.
    EXPECT_FALSE(m.Release(Data(), l, 2)); // CAB 2 does not hold it
    EXPECT_TRUE(m.Release(Data(), l, cab));
    EXPECT_EQ(Data().GetCab(1)->components, before.GetCab(1)->components);
    EXPECT_EQ(Data().GetCab(1)->clockUse, before.GetCab(1)->clockUse);
    EXPECT_EQ(Data().GetChipComponents(), before.GetChipComponents());
    EXPECT_FALSE(m.Release(Data(), l, cab)); // a second release would overfill
    EXPECT_EQ(Data().GetCab(1)->components, before.GetCab(1)->components);
    // CAB -1 means nothing was taken, so there is nothing to give back and the call succeeds.
    EXPECT_TRUE(m.Release(Data(), l, -1));
}

TEST_F(ComponentManagerTest, ACabSelectsAtMostThreeChipClocks) {
    ComponentManager m;
    for (const char* clock : {"clock1", "clock2", "clock3"})
        EXPECT_EQ(m.Allocate(Data(), List({{clock, 1}}), 1, 1), 1);
    // A clock already selected needs no new slot; only its use count rises, to 2. Clock 4 would
    // need a fourth slot and is refused.
    EXPECT_EQ(m.Allocate(Data(), List({{"clock2", 1}}), 1, 1), 1); // shared: fits
    EXPECT_EQ(m.Allocate(Data(), List({{"clock4", 1}}), 1, 1), 0);
    EXPECT_EQ(m.GetShortageName(), "clock4");
    EXPECT_EQ(m.Allocate(Data(), List({{"clock4", 1}}), 1), 2); // another CAB can
    EXPECT_EQ(m.Allocate(Data(), List({{"clock5", 1}}), 1), 0); // no clock 4 on a Zephan chip
    EXPECT_EQ(m.GetShortageName(), "clock5");
    EXPECT_EQ(Data().GetCab(1)->clockUse, (std::vector<int>{1, 2, 1, 0, -1, -1}));
}

TEST_F(ComponentManagerTest, CanChipAccommodateNamesTheShortage) {
    ComponentManager m;
    // Four lists of two use up the CABbus of all four CABs, so one more single request fails.
    ShoppingListArray lists = {List({{"CABbus", 2}}), List({{"CABbus", 2}}), List({{"CABbus", 2}}),
                               List({{"CABbus", 2}})};
    EXPECT_TRUE(m.CanChipAccommodate(Data(), lists));
    lists.push_back(List({{"CABbus", 1}}));
    EXPECT_FALSE(m.CanChipAccommodate(Data(), lists));
    EXPECT_EQ(m.GetShortageName(), "CABbus");
    EXPECT_EQ(Free(1, "CABbus"), 2); // the test works on a copy
    EXPECT_FALSE(m.CanChipAccommodate(Data(), {List({{"unobtainium", 1}})}));
    EXPECT_EQ(m.GetShortageName(), "unobtainium");
    EXPECT_TRUE(m.CanChipAccommodate(Data(), {}));
}

TEST_F(ComponentManagerTest, OwnListsCountAsFree) {
    ShoppingList big = List({{"cap", 8}});
    ShoppingListArray own;
    std::vector<int> cabs;
    ComponentManager m;
    for (int n = 1; n <= 4; ++n) {
        cabs.push_back(m.Allocate(Data(), big, n));
        own.push_back(big);
    }
    ASSERT_EQ(cabs, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(m.CanChipAccommodate(Data(), {big}));
    // The two arrays run in parallel: own[i] is held in cabs[i]. Counting those parts as free
    // makes room for the same four lists again.
    EXPECT_TRUE(m.CanChipAccommodate(Data(), own, &own, &cabs));
    std::string shortage;
    EXPECT_FALSE(m_chip->CanAccommodate({List({{"cap", 1}})}, &shortage));
    EXPECT_EQ(shortage, "cap");
}

} // namespace
