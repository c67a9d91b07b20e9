// The router object in process: set-up, component pairing, memory-map lookups,
// the image and the failure report.
#include "TestSupport.h"
#include "document/DocMap.h"
#include "router/Router.h"
#include "router/RouterFailureTags.h"
#include "router/RouterNimb.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace router;
using router::test::FakeCam;
using router::test::FakeChip;

namespace {

// Gives each test a new first-family router with no sub-netlists loaded. The helpers find
// components by instance name in a CAB numbered from 1, while the router's arrays start at 0.
struct RouterFixture : ::testing::Test {
    FakeChip chip;
    RecordingRouterNotifier notifier;
    // Owns the router, so pointers from the two finders below die when a test resets it or calls
    // SetUp again.
    std::unique_ptr<Router> router;
    void SetUp() override {
        RouterOptions options;
        options.notifier = &notifier;
        // Assigning a new router destroys the previous one, which lets a test call SetUp again for
        // a clean start. The notifier is not cleared and keeps its messages.
        router = std::make_unique<KV20>(&chip, options);
    }
    // Searches the components that came from sub-netlists, by the name in the line ("ca"). Returns
    // null if the CAB has none of that name; most callers dereference at once, so a wrong name
    // crashes the test.
    vtComponent* IpComponent(int cab, const std::string& id) {
        for (auto& c : router->vmIPModComponentArray[cab - 1])
            if (c->vtInstanceID == id)
                return c.get();
        return nullptr;
    }
    // Searches the fixed components of the chip, by their physical name ("C8"), and returns null
    // if there is none.
    vtComponent* ChipComponent(int cab, const std::string& id) {
        for (auto& c : router->vmChipComponentArray[cab - 1])
            if (c->vtInstanceID == id)
                return c.get();
        return nullptr;
    }
};

TEST_F(RouterFixture, SetUpBuildsChipArraysAndTables) {
    // The order is part of the check. It is not the numbering of GetChipComponentLocation, where
    // C7 is element 6 although it stands second here.
    const std::vector<std::string> expected = {
        "C8",     "C7",     "C6",     "C5",     "C4",     "C3",     "C2",     "C1",
        "C8_LSB", "C7_LSB", "C6_LSB", "C5_LSB", "C4_LSB", "C3_LSB", "C2_LSB", "C1_LSB",
        "C8_USB", "C7_USB", "C6_USB", "C5_USB", "C4_USB", "C3_USB", "C2_USB", "C1_USB",
        "FB1",    "FB2",    "OA1",    "OA2",    "Comp"};
    for (int cab = 1; cab <= 4; ++cab) {
        std::vector<std::string> ids;
        for (auto& c : router->vmChipComponentArray[cab - 1]) {
            ids.push_back(c->vtInstanceID);
            EXPECT_EQ(c->vtCMCabID, cab);
            EXPECT_EQ(c->vtKind, kKindChip);
        }
        EXPECT_EQ(ids, expected);
    }
    // These counts pin the size of the first family's fixed tables, so adding or dropping a row
    // there means changing the number here too.
    EXPECT_EQ(router->vmCabMemoryMap.size(), 426u);
    EXPECT_EQ(router->vtStep2Routes.size(), 192u);
    EXPECT_EQ(router->vtStep2Routes[0]->size(), 10u);
    EXPECT_EQ(router->vtStep3Routes.size(), 76u);
    EXPECT_EQ(router->vtChipNodeNetList.size(), 630u);
    // A row names two nodes and then the switch that joins them: this switch connects LI-N1 to
    // C8_BP.
    EXPECT_EQ(*router->vtChipNodeNetList[78],
              (TokenArray{"LI-N1", "C8_BP", "C8_LSB_StaticOn_LI-N1"}));
    EXPECT_EQ(router->vmCapSwitchNodeNames.size(), 48u);
    EXPECT_EQ(router->vmCapSwitchNodeNames[24], "C8_BP");
    EXPECT_EQ(router->vmChipFamily, "Zephan");
    EXPECT_EQ(router->vmOutputCell1->vtInstanceID, "OutputCell1");
    // Compares addresses: vmOutputCell2 refers to the first I/O cell itself and not to a copy.
    EXPECT_EQ(router->vmOutputCell2, &router->vmIOCells[0]);
    EXPECT_EQ(router->vmCoreRoutingRefNode, "NotSet");
    // Look-up-table slots 1 to 4 all exist and are empty.
    for (int slot = 1; slot <= 4; ++slot) {
        EXPECT_TRUE(router->vmLutCapNames[slot].empty());
        // -1 stands for "no address yet", because 0 is a valid byte address and a valid bank.
        EXPECT_EQ(router->vmLutCapByteAddr[slot], -1);
        EXPECT_EQ(router->vmLutCapBank[slot], -1);
    }
    // The arguments are a kind and a CAB number. An unknown kind gives null here, and the last
    // check does the same for CAB 5 with a known kind.
    EXPECT_EQ(router->vtWhichComponentArray(7, 1), nullptr);
    EXPECT_NE(router->vtWhichComponentArray(5, 2), router->vtWhichComponentArray(6, 2));
    EXPECT_EQ(router->vtWhichNodeTreeArray(6, 5), nullptr);
}

// Loads one sub-netlist into CAB 2 with id 7 and follows the pairing from both sides: the
// circuit's components, the chip's components, and the node trees that tie their nodes together.
TEST_F(RouterFixture, PairsCamComponentsWithChipComponents) {
    FakeCam cam("Gain");
    router->vtSubNetList({"cap ca a b 10", "cap cb b c 20", "capcomp1 cc c d", "opamp op1 out in",
                          "dynswitch2 fb1 out in clock2 phase1", "comp cmp cout cin clock2"},
                         2, 7, &cam);
    EXPECT_EQ(cam.camCabNum, 2);
    // Ordinary capacitors take chip capacitors from C8 downwards in line order, while a capcomp1
    // goes to C1 at the other end.
    EXPECT_EQ(IpComponent(2, "ca")->vtAssociatedInstanceID, "C8");
    EXPECT_EQ(IpComponent(2, "cb")->vtAssociatedInstanceID, "C7");
    EXPECT_EQ(IpComponent(2, "cc")->vtAssociatedInstanceID, "C1");
    EXPECT_EQ(IpComponent(2, "op1")->vtAssociatedInstanceID, "OA1");
    // The switch lies across the op-amp with its nodes reversed (output first).
    EXPECT_EQ(IpComponent(2, "fb1")->vtAssociatedInstanceID, "FB1");
    // Pairing also writes to the chip's side: C8 takes over the id, the value 10 and the type from
    // "cap ca a b 10". CAB 1's C8 stays unpaired, since each CAB has its own components.
    vtComponent* c8 = ChipComponent(2, "C8");
    EXPECT_EQ(c8->vtSubNetListID, 7);
    EXPECT_EQ(c8->vtValue, 10);
    EXPECT_EQ(c8->vtAssociatedType, "cap");
    EXPECT_EQ(ChipComponent(1, "C8")->vtAssociatedInstanceID, "");
    EXPECT_EQ(IpComponent(2, "ca")->vtCamName, "Gain");
    // Both fb1 and cmp name clock2, yet the clock is listed once.
    EXPECT_EQ(router->vmCabs[1]->vmUsedClocks, std::vector<int>{2});

    // Finds the tree of a node in CAB 2, on the circuit's or the chip's side depending on the
    // kind; null if there is no such node.
    auto tree = [&](int kind, const std::string& node) -> vtNodeTree* {
        for (auto& t : *router->vtWhichNodeTreeArray(kind, 2))
            if (t->vtNodeID == node)
                return t.get();
        return nullptr;
    };
    // Reversed pairing: CAM node "out" goes with the feedback switch's second node.
    ASSERT_NE(tree(kKindIPModule, "out"), nullptr);
    EXPECT_TRUE(FindStringInArray(tree(kKindIPModule, "out")->vtAssociatedNodes, "OA1Out"));
    EXPECT_TRUE(FindStringInArray(tree(kKindChip, "OA1Out")->vtAssociatedNodes, "out"));
    // Node b is the second node of ca and the first of cb, so its tree has two branches.
    EXPECT_EQ(tree(kKindIPModule, "b")->vtBranchCount, 2);
    // "clock2" as the comparator's token 4 is no node.
    EXPECT_EQ(tree(kKindIPModule, "clock2"), nullptr);

    // The lookup goes by sub-netlist id, here 7, and not by CAB number. SwitchText is the word
    // after the clock in the switch's line.
    vtComponentLocation fb = router->GetChipComponentLocation("fb1", 7);
    EXPECT_EQ(fb.ElementIndex, 24);
    EXPECT_EQ(fb.BitWidth, 8);
    EXPECT_EQ(fb.SwitchText, "phase1");
    // Capacitors are numbered from C1 at 0, so cb on C7 gives 6.
    EXPECT_EQ(router->GetChipComponentLocation("cb", 7).ElementIndex, 6);
    EXPECT_EQ(router->GetChipComponentLocation("cmp", 7).ElementIndex, 26);
    EXPECT_EQ(router->GetChipComponentLocation("cmp", 7).BitWidth, 16);
    // An unknown name still gets an answer: element 28 with bit width 0. A caller has to check for
    // that before using the location.
    vtComponentLocation none = router->GetChipComponentLocation("nothing", 7);
    EXPECT_EQ(none.ElementIndex, 28);
    EXPECT_EQ(none.BitWidth, 0);
}

TEST_F(RouterFixture, SecondCompCapacitorPairsOnlyWithC2AndDynSwitch3FindsItsBank) {
    FakeCam cam;
    // The comparator reads ci. Switch s1 joins ci to m1, and m1 is the top node of x1, so x1 is
    // found as the first comparator capacitor; s2 and m2 lead to x2 in the same way.
    router->vtSubNetList({"comp k o ci clock1", "dynswitch3 s1 m1 ci SigGnd clock1 text3",
                          "cap x1 m1 b1", "dynswitch3 s2 m2 ci SigGnd clock1 t", "cap x2 m2 b2",
                          "capcomp1 y1 p q", "LUT l1 a b clock3"},
                         1, 3, &cam);
    // A look-up table's clock word marks no clock as used.
    EXPECT_EQ(router->vmCabs[0]->vmUsedClocks, std::vector<int>{1});
    // The lines call x1 and x2 plain "cap"; their types are rewritten while the sub-netlist is
    // loaded, before they are paired.
    EXPECT_EQ(IpComponent(1, "x1")->vtType, "capcomp1");
    EXPECT_EQ(IpComponent(1, "x2")->vtType, "capcomp2");
    EXPECT_EQ(IpComponent(1, "x1")->vtAssociatedInstanceID, "C1");
    EXPECT_EQ(IpComponent(1, "x2")->vtAssociatedInstanceID, "C2");
    EXPECT_EQ(IpComponent(1, "y1")->vtAssociatedInstanceID, ""); // C1 already taken
    // The switch on x1's top plate goes with C1's top-plate bank.
    EXPECT_EQ(IpComponent(1, "s1")->vtAssociatedInstanceID, "C1_USB");
    EXPECT_EQ(router->GetChipComponentLocation("s1", 3).SwitchText, "text3");
    // The top-plate switch banks start at element 16 with C1's.
    EXPECT_EQ(router->GetChipComponentLocation("s1", 3).ElementIndex, 16);
}

// A comparator that reads an op-amp's output, as a ramp generator's does: the reset switch
// across the op-amp touches the comparator's input too, but it is the op-amp's feedback switch,
// and the integrating capacitor beside it stays an ordinary capacitor. The two capacitors
// switched onto the input are the comparator's, wherever the reset switch stands.
TEST_F(RouterFixture, AnOpAmpsResetSwitchOnTheComparatorInputTakesNoComparatorCapacitor) {
    // The reset switch sr added below joins sum and ramp, the same two nodes as oa. It touches the
    // comparator input ramp, and its other node sum is a plate of ci, which is how ci could be
    // mistaken for a comparator capacitor.
    const std::vector<std::string> parts = {
        "opamp oa ramp sum",
        "cap ci sum ramp",
        "comp k pulse ramp clock1 phase2",
        "dynswitch3 s1 t1 ramp SigGnd clock1 phase2",
        "cap x1 t1 b1",
        "dynswitch3 s2 t2 ramp SigGnd clock1 phase2",
        "cap x2 t2 b2",
    };
    for (bool resetFirst : {false, true}) {
        SCOPED_TRACE(resetFirst ? "reset switch first" : "reset switch last");
        // Each round needs an empty CAB 1. With the parts of the first round still paired there,
        // the second could not get C8, C1 and FB1 again.
        SetUp();
        std::vector<std::string> lines = parts;
        const std::string reset = "dynswitch2 sr sum ramp clock1 phase1";
        // Puts the reset switch before all other lines or after them, so the result may not depend
        // on which switch at the comparator input is met first.
        lines.insert(resetFirst ? lines.begin() : lines.end(), reset);
        FakeCam cam;
        router->vtSubNetList(lines, 1, 4, &cam);
        EXPECT_EQ(IpComponent(1, "ci")->vtType, "cap");
        EXPECT_EQ(IpComponent(1, "x1")->vtType, "capcomp1");
        EXPECT_EQ(IpComponent(1, "x2")->vtType, "capcomp2");
        EXPECT_EQ(IpComponent(1, "ci")->vtAssociatedInstanceID, "C8");
        EXPECT_EQ(IpComponent(1, "x1")->vtAssociatedInstanceID, "C1");
        EXPECT_EQ(IpComponent(1, "x2")->vtAssociatedInstanceID, "C2");
        EXPECT_EQ(IpComponent(1, "sr")->vtAssociatedInstanceID, "FB1");
        // Both numbers follow from the pairing: x2 sits on C2, element 1, and ci on C8, element 7.
        EXPECT_EQ(router->GetChipComponentLocation("x2", 4).ElementIndex, 1);
        EXPECT_EQ(router->GetChipComponentLocation("x2", 4).BitWidth, 8);
        EXPECT_EQ(router->GetChipComponentLocation("ci", 4).ElementIndex, 7);
    }
}

TEST_F(RouterFixture, MemoryMapLookupsResolveBanksByLocation) {
    // Location 3 owns banks 8 and 9. A name is turned into a bank by its half: SS10 lies in the
    // upper one, 9, and C8 in the lower one, 8.
    router->vmCabs[2]->vtHWCabLoc = 3;
    vBankBit at;
    ASSERT_TRUE(router->GetCabMemoryMapBankBitAddress("SS10", 3, at));
    EXPECT_EQ(at.Bank, 9);
    EXPECT_EQ(at.BitAddress, 98);
    ASSERT_TRUE(router->GetCabMemoryMapBankBitAddress("C8", 3, at));
    EXPECT_EQ(at.Bank, 8);
    EXPECT_EQ(at.BitAddress, 0);
    // The preset values show what a failed lookup leaves behind: the bank stays 5 but the bit
    // address becomes 0. The output is therefore usable only when the call returns true.
    at = {5, 5};
    EXPECT_FALSE(router->GetCabMemoryMapBankBitAddress("USB3<9> CMP switches -> channel2", 3, at));
    EXPECT_EQ(at.Bank, 5);
    EXPECT_EQ(at.BitAddress, 0);
    int upper = 9, lower = 9;
    // -1 in place of a CAB number gives the plain pair, 1 for upper and 0 for lower, independent
    // of any location.
    router->DetermineCabRamBankNumbers(-1, upper, lower);
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lower, 0);
    // An unplaced CAB and an unknown one both give bank 0 for both halves, so the result does not
    // tell them apart from a real bank 0.
    router->DetermineCabRamBankNumbers(1, upper, lower); // not placed
    EXPECT_EQ(upper, 0);
    EXPECT_EQ(lower, 0);
    router->DetermineCabRamBankNumbers(9, upper, lower); // no such CAB
    EXPECT_EQ(upper, 0);

    router->vmAllRamBits.push_back({4, 10, "Named"});
    // The first character goes to the named address and the rest to the addresses after it: "101"
    // at 10 sets bits 10 and 12 and leaves 11 at 0.
    router->SetBitsSeq("Named", "101");
    EXPECT_EQ(router->vmRamImage[4][10], 1);
    EXPECT_EQ(router->vmRamImage[4][11], 0);
    EXPECT_EQ(router->vmRamImage[4][12], 1);
    // A text running past the end of the bank sets nothing in the next bank.
    router->vmAllRamBits.push_back({6, 254, "NearTheEnd"});
    // Three characters from 254 would reach address 256, but a bank ends at 255, so the third is
    // dropped.
    router->SetBitsSeq("NearTheEnd", "111");
    EXPECT_EQ(router->vmRamImage[6][254], 1);
    EXPECT_EQ(router->vmRamImage[6][255], 1);
    EXPECT_EQ(router->vmRamImage[7][0], 0);
    // Writes to the CAB's staging arrays instead of the image, so it works for CAB 2 although that
    // has no location yet.
    router->SetCabBankBitByName(2, "SS10");
    EXPECT_EQ(router->vmCabs[1]->vmUpperStaging[98], 1);
    router->SetCabBankBitByName(2, "C8");
    EXPECT_EQ(router->vmCabs[1]->vmLowerStaging[0], 1);
}

TEST_F(RouterFixture, LowerRamBankOfASubNetListFollowsItsLocation) {
    FakeCam cam;
    router->vtSubNetList({"cap c a b"}, 4, 11, &cam);
    EXPECT_EQ(router->GetLowerRamBankNum(11), -1); // not placed yet
    // The location is taken from the chip components paired with the sub-netlist. Location 4 then
    // gives lower bank 6; until it is set, or for an unknown id, the answer is -1.
    for (auto& c : router->vmChipComponentArray[3])
        c->vtHWCabLoc = 4;
    EXPECT_EQ(router->GetLowerRamBankNum(11), 6);
    EXPECT_EQ(router->GetLowerRamBankNum(12), -1);
}

TEST_F(RouterFixture, FailuresAreShownOnceAndClearTheImage) {
    // Gives the run some non-zero look-up-table data, so the zero bytes at the end are not simply
    // the result of empty input.
    router->vLutValues({255, 255});
    router->ReportRoutingFailure("FIRST");
    router->ReportRoutingFailure("SECOND");
    // Without this the run would add its warning about the missing I/O cell list, and the count of
    // one message below would not hold.
    router->vIOCellNetList({"iocell line"});
    RoutingResult result = router->Route();
    EXPECT_EQ(result.code, -1);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.failureTags, (std::vector<std::string>{"FIRST", "SECOND"}));
    ASSERT_EQ(notifier.messages.size(), 1u);
    // The one message carries the tag reported first; later tags are found in the result alone.
    EXPECT_EQ(notifier.messages[0].text,
              "KorvaneDesigner2 is unable to route this circuit. A null configuration bitstream "
              "will\n be generated. (FIRST)");
    for (std::uint8_t byte : router->GetConfigurationBytes())
        ASSERT_EQ(byte, 0);
}

// The readers of a routed chip (configuration data, C code, library checks) ask the
// chip's ChipRouter; the router library's router answers from its run, any other
// router with nothing.
TEST_F(RouterFixture, ChipReadersSeeTheRunThroughTheChipsRouterInterface) {
    // Two sub-netlists, id 7 in CAB 2 and id 11 in CAB 4, give the readers something to look up.
    // CAB 4 is placed by hand because the first half of the test reads before any Route call.
    FakeCam gain("Gain");
    router->vtSubNetList({"cap ca a b 10", "cap cb b c 20", "capcomp1 cc c d", "opamp op1 out in",
                          "dynswitch2 fb1 out in clock2 phase1", "comp cmp cout cin clock2"},
                         2, 7, &gain);
    FakeCam cam;
    router->vtSubNetList({"cap c a b"}, 4, 11, &cam);
    for (auto& c : router->vmChipComponentArray[3])
        c->vtHWCabLoc = 4;
    // A bit's byte is (bank * 256 + bit) / 8, with the lowest bit address in the lowest bit. For
    // bank 23, bit 9 that is 5897 / 8 = 737, remainder 1, which gives 0x02.
    router->SetRamBit(0, 0);   // byte 0, bit 0
    router->SetRamBit(0, 255); // byte 31, bit 7
    router->SetRamBit(23, 9);  // byte 737, bit 1
    router->vmExecuteFromPin = true;
    // Everything up to the failure reports is read through the base interface, as a reader without
    // knowledge of the Router class would do it.
    const ChipRouter& seen = *router;
    const std::optional<RoutedChipImage> image = seen.GetRoutedImage();
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(image->executeFromPin);
    for (int i = 0; i < kChipImageBytes; ++i) {
        const int expected = i == 0 ? 0x01 : i == 31 ? 0x80 : i == 737 ? 0x02 : 0;
        ASSERT_EQ(image->bytes[i], expected) << "byte " << i;
    }
    EXPECT_EQ(seen.GetLowerRamBankNum(11), 6);
    EXPECT_EQ(seen.GetLowerRamBankNum(12), -1);
    const vtComponentLocation fb = seen.GetChipComponentLocation("fb1", 7);
    EXPECT_EQ(fb.ElementIndex, 24);
    EXPECT_EQ(fb.BitWidth, 8);
    EXPECT_EQ(fb.SwitchText, "phase1");
    EXPECT_TRUE(seen.GetFailureTags().empty());
    router->ReportRoutingFailure("FIRST");
    router->ReportRoutingFailure("SECOND");
    const RoutingResult result = router->Route();
    const std::vector<std::string> tags = seen.GetFailureTags();
    EXPECT_EQ(tags, result.failureTags);
    // The two tags reported before the run stay in front, and the run may add its own behind them,
    // so only the minimum count is fixed.
    ASSERT_GE(tags.size(), 2u);
    EXPECT_EQ(tags[0], "FIRST");
    EXPECT_EQ(tags[1], "SECOND");
    // A failed run's image is all zero.
    const std::optional<RoutedChipImage> cleared = seen.GetRoutedImage();
    // A failed run still returns an image. A reader has to look at the failure tags to tell it
    // from a routed one.
    ASSERT_TRUE(cleared.has_value());
    for (std::uint8_t byte : cleared->bytes)
        ASSERT_EQ(byte, 0);
    // Hands back the same object seen as a Router, not a copy.
    EXPECT_EQ(RouterOfChip(&seen), router.get());

    // Overrides just the loading and running calls, so the reading calls checked below answer with
    // the defaults of ChipRouter.
    struct OtherRouter : ChipRouter {
        void vtSubNetList(const LineArray&, int, int, RoutableModule&) override {}
        void vLutValues(const std::vector<int>&) override {}
        void vIOCellNetList(const LineArray&) override {}
        void vtWireInterConnections(const std::string&) override {}
        int vtRoute() override { return 0; }
    } other;
    EXPECT_FALSE(other.GetRoutedImage().has_value());
    EXPECT_EQ(other.GetLowerRamBankNum(11), -1);
    const vtComponentLocation none = other.GetChipComponentLocation("fb1", 7);
    // The same answer a real router gives for an unknown component name.
    EXPECT_EQ(none.ElementIndex, 28);
    EXPECT_EQ(none.RamBank, 0);
    EXPECT_EQ(none.BitAddress, 0);
    EXPECT_EQ(none.BitWidth, 0);
    EXPECT_EQ(none.SwitchText, "");
    EXPECT_TRUE(other.GetFailureTags().empty());
    // A ChipRouter of another class gives null, and so does a null pointer, so callers must test
    // the result.
    EXPECT_EQ(RouterOfChip(&other), nullptr);
    EXPECT_EQ(RouterOfChip(nullptr), nullptr);
}

TEST_F(RouterFixture, MissingIOCellNetListIsAWarningAtTheEndOfTheRun) {
    // No vIOCellNetList call came before. The run still returns code 0, because a warning is not a
    // failure.
    RoutingResult result = router->Route();
    EXPECT_EQ(result.code, 0);
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0].kind, RouterMessageKind::Warning);
    EXPECT_EQ(result.messages[0].text, kNoIOCellNetListText);
    // The count is taken after the run's own warning, so only a message sent by the destructor
    // could change it.
    std::size_t before = notifier.messages.size();
    router.reset(); // destroying the router says nothing
    EXPECT_EQ(notifier.messages.size(), before);
}

TEST_F(RouterFixture, DumpTextsNameBitsAndLocations) {
    // The first record of a bank and bit address names it.
    router->vmAllRamBits.push_back({3, 98, "SS10"});
    router->vmAllRamBits.push_back({3, 98, "Later"});
    router->vmRamImage[3][98] = 1;
    auto bits = router::test::Lines(router->FormatAllRamBits());
    // Two heading lines, then one line for each of the 24 * 256 bits.
    ASSERT_EQ(bits.size(), 2u + 6144u);
    EXPECT_EQ(bits[2 + 3 * 256 + (255 - 98)], "    3   98       1  SS10");
    EXPECT_EQ(bits[2 + 3 * 256 + (255 - 7)], "    3    7       0  ");

    FakeCam cam;
    router->vtSubNetList({"opamp op1 vout vin"}, 3, 4, &cam);
    // The printed label does not follow the number in order: location 1 is CL01 but 2 is CL11.
    // Location 0, not placed, leaves the whole part out.
    const std::pair<int, std::string> locations[] = {{1, ", HWCabLoc: CL01"},
                                                     {2, ", HWCabLoc: CL11"},
                                                     {3, ", HWCabLoc: CL10"},
                                                     {4, ", HWCabLoc: CL00"},
                                                     {0, ""}};
    for (const auto& location : locations) {
        // Components and node trees each hold their own copy of the location, and each dump prints
        // its own, so both have to be set. Tree 0 belongs to vout, the first node of the line.
        IpComponent(3, "op1")->vtHWCabLoc = location.first;
        (*router->vtWhichNodeTreeArray(kKindIPModule, 3))[0]->vtHWCabLoc = location.first;
        std::string line = "CMCabID: 3, SubNetList ID: 4" + location.second + "\n";
        EXPECT_NE(router->FormatComponentArrays(kKindIPModule)
                      .find("Component InstanceID: op1, Type: opamp\n" + line +
                            "Nodes:  vout  vin\nAssociated Component InstanceID: OA1\n\n"),
                  std::string::npos)
            << location.first;
        EXPECT_NE(router->FormatNodeTreeArrays(kKindIPModule)
                      .find("Node ID: vout\n" + line +
                            "Branches:\n  NodeRelationship: outputNode,  Type: opamp,  ID: "
                            "op1\nAssociated Nodes: OA1Out  \n\n"),
                  std::string::npos)
            << location.first;
    }
}

TEST_F(RouterFixture, FirstFamilyAnswersNoToTheSecondFamilysOperations) {
    // An empty candidate is enough here, as the first family refuses these calls whatever it
    // holds.
    wicImplementation candidate;
    EXPECT_FALSE(router->TryWic(candidate));
    EXPECT_FALSE(router->HandleCurrentWicBranch());
    EXPECT_FALSE(router->vAugmentSourceEndAssocNodes(candidate, "a", "b"));
    EXPECT_FALSE(router->vCheckSourceEndAssocNodesAvailability(candidate, "a", "b"));
    EXPECT_FALSE(router->vAugmentRecvngEndAssocNodes(candidate));
    EXPECT_FALSE(router->vCheckRecvngEndAssocNodesAvailability(candidate));
}

TEST(RouterFactory, PicksTheRouterOfTheChipType) {
    FakeChip chip;
    RouterOptions options;
    // Several type numbers share one router class, so the type alone does not name the class one
    // to one.
    for (int type : {0, 3, 5, 8}) {
        chip.type = type;
        auto r = CreateRouterForChip(chip, options);
        ASSERT_NE(r, nullptr);
        EXPECT_NE(dynamic_cast<KV20*>(r.get()), nullptr);
    }
    chip.type = 4;
    EXPECT_NE(dynamic_cast<RouterKV642R2*>(CreateRouterForChip(chip, options).get()), nullptr);
    for (int type : {9, 12}) {
        chip.type = type;
        EXPECT_NE(dynamic_cast<RouterNimb*>(CreateRouterForChip(chip, options).get()), nullptr);
    }
    // An unknown chip type gives null and no exception, so callers must check before use.
    chip.type = 13;
    EXPECT_EQ(CreateRouterForChip(chip, options), nullptr);
}

// Each routing run's set-up empties the document map's lines: a line left from before
// (or from the previous run) is gone once the next router is made, in both families.
TEST(RouterSetUp, EmptiesTheDocumentMapLinesOfEveryRun) {
    // One chip type for each router class that the factory makes.
    for (int type : {0, 4, 9}) {
        FakeChip chip;
        chip.type = type;
        // Lines() hands out the shared list itself, so this assignment changes what the next
        // router finds.
        DocMap::Lines() = {"stale line"};
        for (int run = 1; run <= 2; ++run) {
            RouterOptions options;
            // The router reaches the document map only through this callback. The check right
            // after creation shows that the constructor calls it, before Route().
            options.resetDocumentMap = &DocMap::ClearLines;
            auto r = CreateRouterForChip(chip, options);
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(DocMap::Lines().empty()) << "chip type " << type << ", run " << run;
            r->Route();
            // Leaves a line behind for the second round to clear; without it that round would
            // start from an empty list and prove nothing.
            DocMap::Lines().push_back("line of run " + std::to_string(run));
        }
    }
    // The list outlives this test, so the last run's line is removed for the tests that follow.
    DocMap::ClearLines();
}

} // namespace

namespace {

// What a new router starts from: its chip arrays, its chip netlist and its fixed tables.
std::string StartingState(const Router& r) {
    // Joins everything into one text so that two routers can be compared with a single check.
    // Arrays, routes and netlist tokens go in by content, the maps at the end by their size.
    std::string text = r.FormatComponentArrays(kKindChip) + r.FormatNodeTreeArrays(kKindChip) +
                       r.FormatIndexedRoutes();
    for (const auto& line : r.vtChipNetList)
        for (const std::string& token : *line)
            text += token + " ";
    text += "\nmaps " + std::to_string(r.vmCabMemoryMap.size()) + " " +
            std::to_string(r.vmAuxMemoryMap.size()) + " " +
            std::to_string(r.vmWicImplementations.size()) + " " +
            std::to_string(r.vtChipNodeNetList.size());
    return text;
}

} // namespace

// The fixed tables are shared by every router of a family and the chip arrays copied
// into each: whatever one router adds to its own (tokens, branches, map records) is
// not seen by the next, and each router's chip components point into its own netlist.
TEST(RouterSetUp, EachRouterStartsFromTheFamilysUnchangedTables) {
    for (int type : {0, 9}) {
        SCOPED_TRACE("chip type " + std::to_string(type));
        FakeChip chip;
        chip.type = type;
        auto first = CreateRouterForChip(chip, RouterOptions{});
        ASSERT_NE(first, nullptr);
        auto& r1 = static_cast<Router&>(*first);
        // Taken before anything is changed; the second router is measured against this text.
        const std::string fresh = StartingState(r1);
        // The changes below index element 0 directly, which needs these tables to hold something.
        ASSERT_FALSE(r1.vtChipNetList.empty());
        ASSERT_FALSE(r1.vmChipNodeTreeArray[0].empty());
        ASSERT_FALSE(r1.vmCabMemoryMap.empty());

        r1.vtChipNetList[0]->push_back("Extra");
        r1.vmChipNodeTreeArray[0][0]->vtBranches.push_back("extraNode");
        r1.vmChipComponentArray[3][0]->vtNodes.push_back("x9");
        r1.vmCabMemoryMap.push_back(r1.vmCabMemoryMap[0]);
        r1.vmAuxMemoryMap.push_back(vBitInfo{});
        // This table can be empty, depending on the family, and then there is no row to copy.
        if (!r1.vmWicImplementations.empty())
            r1.vmWicImplementations.push_back(r1.vmWicImplementations[0]);
        // Shows that the text reacts to such changes; otherwise the equality for the second router
        // would say nothing.
        EXPECT_NE(StartingState(r1), fresh);

        // Made while the changed first router is still alive, so a table shared between the two
        // would show the additions.
        auto second = CreateRouterForChip(chip, RouterOptions{});
        auto& r2 = static_cast<Router&>(*second);
        EXPECT_EQ(StartingState(r2), fresh);
        for (int cab = 1; cab <= 4; ++cab)
            for (const auto& c : r2.vmChipComponentArray[cab - 1]) {
                // vtTokens is a plain pointer into the netlist of the router that owns the
                // component.
                ASSERT_NE(c->vtTokens, nullptr);
                EXPECT_EQ(c->vtCMCabID, cab);
                // Searches by address, not by content: a pointer into another router's netlist
                // would show equal tokens but is not found here.
                auto own =
                    std::find_if(r2.vtChipNetList.begin(), r2.vtChipNetList.end(),
                                 [&](const auto& line) { return line.get() == c->vtTokens; });
                EXPECT_NE(own, r2.vtChipNetList.end()) << c->vtInstanceID;
                // Token 1 of a netlist line is the instance name, so this also proves that the
                // pointer leads to the right line.
                EXPECT_EQ((*c->vtTokens)[1], c->vtInstanceID);
            }
        // The first router still holds what it added.
        EXPECT_EQ(r1.vtChipNetList[0]->back(), "Extra");
        // The one record added above is the whole difference between the two maps.
        EXPECT_EQ(r1.vmCabMemoryMap.size(), r2.vmCabMemoryMap.size() + 1);
    }
}
