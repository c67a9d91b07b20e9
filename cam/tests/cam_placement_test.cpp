// A CAM in a chip: placement with exact resource counts, release, the fit
// test, re-placement at saved CABs, the availability variables, what the
// router receives (through chip::RouteChip), and the parameter dialog's
// contract with its backup and cancel.
#include <gtest/gtest.h>

#include "cam/tests/ChipFixture.h"
#include "cam/tests/TestSupport.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"

namespace {

class CamPlacementTest : public ChipFixture {};

// A dialog that changes the CAM and answers with a given result.
class ScriptedDialog : public CamDialogRunner {
public:
    explicit ScriptedDialog(int r) : result(r) {}
    // Makes its changes before it answers, so on Cancel DoModal gets back a CAM that is already
    // edited and has to restore it. The changes touch a variable, the instance name, the netlist
    // and the dialog item list.
    int RunModal(CAMg& cam) override {
        ++runs;
        cam.SetDoubleVariable("Gain", 9.0);
        cam.SetUserVisibleInstanceName("Renamed");
        cam.SetCurrentNetlistName("three");
        cam.SelectDialogItemList("Second");
        return result;
    }
    int result;
    int runs = 0;
};

} // namespace

// Compares the free counts of the whole chip as text, so a resource taken from the wrong CAB or
// not given back shows up even where no single check looks for it.
TEST_F(CamPlacementTest, PlacementTakesExactlyTheShoppingListsAndReleaseGivesThemBack) {
    chip* c = MakeChip("KV641R4");
    const std::string empty = FreeCounts(*c);
    CAMg* cam = LoadCam("PlacedAmp.cam", "Amp1");
    cam->SetCurrentNetlistName("three");
    cam->SetOwner(c);

    ASSERT_TRUE(cam->PlaceMeInChip(c));
    EXPECT_TRUE(cam->IsPlacedInChip());
    EXPECT_EQ(cam->placedChipId, c->GetObjectId());
    // The recorded name tells a repeated call from a new one: placing "three" again changes
    // nothing, while a switch to "one" leads to a new placement.
    EXPECT_EQ(cam->placedNetlistName, "three");
    // List 1 (opamp, clock1) in CAB 1; list 2 (two op-amps) does not fit CAB 1
    // any more and goes to CAB 2; list 3 (comp) stays with the CAB of list 2.
    EXPECT_EQ(cam->cabList, (std::vector<int>{1, 2, 2}));
    ASSERT_EQ(cam->allocatedShoppingLists.size(), 3u);
    // Against the untouched CAB 3, CAB 1 lost one op-amp (2 - 1 = 1) and its first clock figure
    // went from 0 to 1; CAB 2 lost both op-amps (2 - 2 = 0) and its comparator (1 - 1 = 0).
    EXPECT_EQ(FreeCounts(*c),
              "CAB1: CABbus=2 SAR=1 cap=8 comp=1 opamp=1 swap=1 clocks 1 0 0 0 -1 -1\n"
              "CAB2: CABbus=2 SAR=1 cap=8 comp=0 opamp=0 swap=1 clocks 0 0 0 0 -1 -1\n"
              "CAB3: CABbus=2 SAR=1 cap=8 comp=1 opamp=2 swap=1 clocks 0 0 0 0 -1 -1\n"
              "CAB4: CABbus=2 SAR=1 cap=8 comp=1 opamp=2 swap=1 clocks 0 0 0 0 -1 -1\n"
              "chip: ComparatorBus=1 LUT=1 choppercell=1 counter=1 lut=1");
    // The id is entered once for each list, not once for each CAM: lists 2 and 3 both lie in CAB
    // 2.
    EXPECT_EQ(c->GetCab(2)->camIds, (std::vector<int>{cam->GetObjectId(), cam->GetObjectId()}));

    const std::string placed = FreeCounts(*c);
    EXPECT_TRUE(cam->PlaceMeInChip(c)) << "placing again";
    EXPECT_EQ(FreeCounts(*c), placed) << "placing twice allocates nothing more";

    cam->SetCurrentNetlistName("one");
    ASSERT_TRUE(cam->PlaceMeInChip(c)) << "another netlist is placed anew";
    // "one" needs both op-amps of a CAB, and "three" held one of CAB 1's. Getting CAB 1 therefore
    // shows that the old placement is given back before the search.
    EXPECT_EQ(cam->cabList, (std::vector<int>{1}));
    EXPECT_EQ(c->GetCab(1)->components.at("opamp").GetFree(), 0);
    EXPECT_EQ(c->GetCab(1)->components.at("cap").GetFree(), 7);

    cam->deallocateAllChipResourcesThatI_Use();
    EXPECT_FALSE(cam->IsPlacedInChip());
    EXPECT_EQ(cam->placedChipId, 0);
    EXPECT_TRUE(cam->cabList.empty());
    EXPECT_EQ(FreeCounts(*c), empty) << "releasing gives the empty chip's counts";
    EXPECT_TRUE(c->GetCab(1)->camIds.empty());
}

TEST_F(CamPlacementTest, ARefusedPlacementLeavesNothingAllocated) {
    chip* c = MakeChip("KV641R4");
    const std::string empty = FreeCounts(*c);
    CAMg* cam = LoadCam("PlacedAmp.cam");
    // "big" does not fit even an empty chip, so this refusal does not depend on other CAMs.
    cam->SetCurrentNetlistName("big");
    EXPECT_FALSE(cam->PlaceMeInChip(c));
    EXPECT_FALSE(cam->IsPlacedInChip());
    EXPECT_TRUE(cam->cabList.empty());
    EXPECT_EQ(FreeCounts(*c), empty);
    EXPECT_FALSE(cam->PlaceMeInChip(nullptr));

    // Three CAMs of one full CAB each; the CAM of three lists finds CAB 4 for
    // its first list, no CAB for its second, and gives the first one back.
    for (int k = 0; k < 3; ++k) {
        CAMg* two = LoadCam("PlacedAmp.cam");
        two->SetCurrentNetlistName("one");
        EXPECT_TRUE(two->PlaceMeInChip(c)) << k;
    }
    // Only CAB 4 still has op-amps: the first list takes one and leaves 1, the second needs 2. The
    // counts would differ from this snapshot if the first list's op-amp were kept.
    const std::string full = FreeCounts(*c);
    cam->SetCurrentNetlistName("three");
    EXPECT_FALSE(cam->PlaceMeInChip(c));
    EXPECT_EQ(FreeCounts(*c), full);
}

TEST_F(CamPlacementTest, CheckOnlyLeavesThePlacementRecordAlone) {
    chip* c = MakeChip("KV641R4");
    const std::string empty = FreeCounts(*c);
    CAMg* cam = LoadCam("PlacedAmp.cam");
    cam->SetCurrentNetlistName("three");
    // The second argument asks for a trial: it answers like a real placement, but the counts and
    // the CAM's record stay as they were, whether or not the CAM is placed at the time.
    EXPECT_TRUE(cam->PlaceMeInChip(c, true));
    EXPECT_FALSE(cam->IsPlacedInChip());
    EXPECT_TRUE(cam->cabList.empty());
    EXPECT_EQ(FreeCounts(*c), empty);
    cam->SetCurrentNetlistName("big");
    EXPECT_FALSE(cam->PlaceMeInChip(c, true)) << "a check answers whether it would fit";

    cam->SetCurrentNetlistName("three");
    ASSERT_TRUE(cam->PlaceMeInChip(c));
    // A copy, because a reference would compare the CAM's list with itself.
    const std::vector<int> cabs = cam->cabList;
    EXPECT_TRUE(cam->PlaceMeInChip(c, true));
    EXPECT_EQ(cam->cabList, cabs);
    EXPECT_TRUE(cam->IsPlacedInChip());
}

TEST_F(CamPlacementTest, TheFitTestCountsTheCamsOwnResourcesAsFree) {
    chip* c = MakeChip("KV641R4");
    // Three CAMs take CABs 1 to 3 whole, a fourth CAB 4.
    std::vector<CAMg*> fillers;
    for (int k = 0; k < 4; ++k) {
        fillers.push_back(LoadCam("PlacedAmp.cam"));
        fillers.back()->SetCurrentNetlistName("one");
        ASSERT_TRUE(fillers.back()->PlaceMeInChip(c));
    }
    CAMg* other = LoadCam("PlacedAmp.cam");
    other->SetCurrentNetlistName("one");
    EXPECT_FALSE(other->canChipAccomodateThisNetlist(c)) << "the chip is full";
    // The same netlist gets another answer on the same full chip: fillers[3] holds two op-amps
    // that it could use again, while the other CAM holds none here.
    EXPECT_TRUE(fillers[3]->canChipAccomodateThisNetlist(c)) << "its own CAB counts as free";
    EXPECT_TRUE(other->canChipAccomodateThisNetlist(MakeChip("KV641R4")));
    EXPECT_TRUE(c->CanAccommodateCam(*fillers[0])) << "through the chip's services";
    EXPECT_FALSE(c->CanAccommodateCam(*other));
}

TEST_F(CamPlacementTest, SavedCabsPlaceTheListsWhereTheyWere) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = LoadCam("PlacedAmp.cam", "Amp1");
    cam->SetCurrentNetlistName("three");
    // Entry k of the saved list is the CAB of shopping list k. A free search gives 1, 2, 2 on an
    // empty chip, so 4, 3, 3 shows that the saved CABs decide.
    ASSERT_TRUE(cam->PlaceAtCabs(c, {4, 3, 3}));
    EXPECT_EQ(cam->cabList, (std::vector<int>{4, 3, 3}));
    EXPECT_EQ(c->GetCab(4)->components.at("opamp").GetFree(), 1);
    EXPECT_EQ(c->GetCab(3)->components.at("opamp").GetFree(), 0);
    cam->deallocateAllChipResourcesThatI_Use();

    // The rows name too few CABs, numbers outside 1 to 4, and a CAB that cannot hold everything:
    // in {4, 4, 4} list 1 leaves one op-amp in CAB 4 and list 2 needs two. A refusal must also
    // return what earlier lists took.
    struct Row {
        std::vector<int> cabs;
        const char* message;
    } refused[] = {
        {{4, 3}, "The CAM Amp1 needs more CABs than its saved placement names.\n"},
        {{}, "The CAM Amp1 needs more CABs than its saved placement names.\n"},
        {{4, 9, 3}, "The saved CAB 9 of the CAM Amp1 is not a CAB of its chip.\n"},
        {{-1, 3, 3}, "The saved CAB -1 of the CAM Amp1 is not a CAB of its chip.\n"},
        {{4, 4, 4}, "The CAM Amp1 no longer fits its saved CAB 4.\n"},
    };
    const std::string empty = FreeCounts(*c);
    for (const Row& row : refused) {
        // Empties the messages of the row before, since the check below compares the whole text
        // and not a part of it.
        cam->TakeMessageText();
        EXPECT_FALSE(cam->PlaceAtCabs(c, row.cabs)) << row.message;
        EXPECT_FALSE(cam->IsPlacedInChip());
        EXPECT_EQ(FreeCounts(*c), empty) << row.message;
        EXPECT_EQ(cam->GetMessageText(), row.message);
    }
}

TEST_F(CamPlacementTest, AvailabilityOfEveryNetlistAndTheCurrentOneStays) {
    chip* c = MakeChip("KV641R4");
    // Fill three CABs: "one" still fits, "three" (three lists) does not.
    for (int k = 0; k < 3; ++k) {
        CAMg* filler = LoadCam("PlacedAmp.cam");
        filler->SetCurrentNetlistName("one");
        ASSERT_TRUE(filler->PlaceMeInChip(c));
    }
    CAMg* cam = LoadCam("PlacedAmp.cam");
    cam->SetCurrentNetlistName("three");
    cam->SetNetlistAvailability();
    EXPECT_EQ(IntVar(*cam, "one_available"), 1) << "off any chip every netlist is available";
    cam->SetOwner(c);
    cam->SetNetlistAvailability();
    EXPECT_EQ(IntVar(*cam, "one_available"), 1);
    // Only CAB 4 has op-amps left. "one" fits there with its two, but the first two lists of
    // "three" need 1 + 2 = 3.
    EXPECT_EQ(IntVar(*cam, "three_available"), 0);
    EXPECT_EQ(IntVar(*cam, "big_available"), 0);
    // Availability is worked out for netlists other than the selected one, and none of them may
    // stay selected afterwards.
    EXPECT_EQ(cam->GetCurrentNetlistName(), "three");
}

TEST_F(CamPlacementTest, TheRouterReceivesTheSubNetlistsCabsAndRoutesOfRealCams) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = LoadCam("PlacedAmp.cam", "Amp1");
    cam->SetCurrentNetlistName("three");
    // Maps the CAM's clock A to chip clock 2, which is why the op-amp line handed to the router
    // ends in clock2.
    cam->SetIntVariable("clocka_chipClock_assignment", 2);
    cam->SetOwner(c);
    cam->SetUpContacts();
    ASSERT_TRUE(cam->PlaceMeInChip(c));
    CAMg* elsewhere = LoadCam("PlacedAmp.cam", "Other");
    elsewhere->SetOwner(MakeChip("KV641R4"));

    RecordingFactory factory;
    CamModulesOfChip modules;
    RouteChipResult result = c->RouteChip({&factory, &modules});
    ASSERT_TRUE(result.ok()) << result.message;
    RecordingRouter& router = *factory.last;
    ASSERT_EQ(router.subNetLists.size(), 3u) << "the CAM of the other chip is not handed in";
    // There is one sub-netlist for each shopping list, in list order, so the CABs repeat cabList:
    // 1, 2, 2.
    EXPECT_EQ(router.subNetLists[0].cab, 1);
    EXPECT_EQ(router.subNetLists[1].cab, 2);
    EXPECT_EQ(router.subNetLists[2].cab, 2);
    EXPECT_EQ(router.subNetLists[0].module, static_cast<RoutableModule*>(cam));
    EXPECT_EQ(router.subNetLists[0].lines,
              (LineArray{"\nINPUT:  Vbias 0 1 top 20 0 NOCLOCK ", "\nINPUT:  Vin 1 0 left 0 20 ",
                         "\nOUTPUT:  Vout 0 1 bottom 20 40 CLOCKA CLOCKB ", "\nSUBNET:  \n",
                         " opamp OA1 netA Vin clock2\n", " SUBNETINPUT: Vin\n",
                         " SUBNETOUTPUT: netA\n", "\nENDSUBNET:  \n"}));
    // Routing writes the cell numbers back into the CAM, which needs them to build its internal
    // routes.
    EXPECT_EQ(cam->routerCellNumbers, (std::vector<int>{1, 2, 3}));
    // The internal nets: netB (cell 2 alone) and netA (cell 1 to cells 2 and 3);
    // Vout is a contact's net. The chip merges and normalises the lines.
    EXPECT_EQ(router.wires, (LineArray{"2 2 netB", "1 1 netA 2 2 netA 2 3 netA"}));
    // The calls go through the base class, as the router's do, and must reach the CAM's own
    // fields.
    RoutableModule* routerCam = cam;
    EXPECT_EQ(routerCam->GetCurrentNetlistName(), "three");
    routerCam->SetCAMCabNum(3);
    routerCam->SetCamHWLocation(2);
    EXPECT_EQ(cam->CAMCabNum, 3);
    EXPECT_EQ(cam->CamHWLocation, 2);
}

TEST_F(CamPlacementTest, InternalRoutesAndCellsOfANode) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = LoadCam("PlacedAmp.cam", "Amp1");
    cam->SetCurrentNetlistName("three");
    cam->SetUpContacts();
    EXPECT_TRUE(cam->getMyRoutes().empty()) << "a CAM that is not placed has no routes";
    ASSERT_TRUE(cam->PlaceAtCabs(c, {2, 3, 3}));
    // The numbers differ from the cells' positions, so mixing up the two would show. The second
    // cell has number 1 and lies in CAB 3, hence " 3 1 netB ".
    cam->routerCellNumbers = {5, 1, 7};
    LineArray lines;
    cam->AddInternalRoutes(lines);
    EXPECT_EQ(lines, (LineArray{" 3 1 netB ", " 2 5 netA  3 1 netA  3 7 netA "}));

    std::vector<int> numbers, cabs;
    EXPECT_EQ(cam->GetCellsOfNode(numbers, cabs, "netA"), 3);
    EXPECT_EQ(numbers, (std::vector<int>{5, 1, 7})) << "outputs first, then inputs";
    EXPECT_EQ(cabs, (std::vector<int>{2, 3, 3}));
    // Both vectors are emptied between the calls so that each check sees the cells of one call
    // only.
    numbers.clear();
    cabs.clear();
    EXPECT_EQ(cam->GetCellsOfNode(numbers, cabs, "CP1"), 1) << "by the cell's text";
    EXPECT_EQ(numbers, (std::vector<int>{7}));

    // The router numbered only the first cell: the others are reported, not read.
    cam->routerCellNumbers = {5};
    cam->TakeMessageText();
    lines.clear();
    cam->AddInternalRoutes(lines);
    // netB needs cell 2 and netA needs all three cells, so neither net is written, not even the
    // numbered part of netA. GetCellsOfNode below does give a partial answer: the one cell with a
    // number, 5.
    EXPECT_TRUE(lines.empty());
    EXPECT_NE(cam->GetMessageText().find("has no router cell number for cell 2"),
              std::string::npos);
    numbers.clear();
    cabs.clear();
    EXPECT_EQ(cam->GetCellsOfNode(numbers, cabs, "netA"), 1);
    EXPECT_EQ(numbers, (std::vector<int>{5}));
}

TEST_F(CamPlacementTest, DcSourceRouteLine) {
    CAMg* cam = LoadCam("PlacedAmp.cam");
    cam->SetCurrentNetlistName("one");
    EXPECT_EQ(cam->MakeDcSourceRouteLine("1 2 x a b c"), "1 2 x a b c") << "no vsource line";
}

TEST_F(CamPlacementTest, CancelRestoresEverythingTheDialogChanged) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = LoadCam("PlacedAmp.cam", "Amp1");
    cam->SetCurrentNetlistName("one");
    cam->SetOwner(c);
    ASSERT_TRUE(cam->PlaceMeInChip(c));
    // Gain and the free counts are taken before a dialog runs, as the values that Cancel has to
    // bring back.
    const double gain = DoubleVar(*cam, "Gain");
    const std::string placed = FreeCounts(*c);

    auto& services = Singleton<CamServices>::Instance();
    // DoModal finds its dialog through the shared CamServices object, which owns the runner; the
    // later assignment destroys this one.
    services.dialogRunner = std::make_unique<ScriptedDialog>(kCamDialogCancel);
    EXPECT_EQ(cam->DoModal(), kCamDialogCancel);
    EXPECT_EQ(DoubleVar(*cam, "Gain"), gain);
    EXPECT_EQ(cam->GetUserVisibleInstanceName(), "Amp1");
    EXPECT_EQ(cam->GetCurrentNetlistName(), "one");
    EXPECT_EQ(cam->GetCurrentDialogName(), "default");
    EXPECT_EQ(cam->GetCurrentDialogItemList().GetName(), "default");
    // The dialog had switched to "three", so Cancel must also leave the chip with the placement of
    // "one": the same CAB, the same free counts and 2 contacts instead of 3.
    EXPECT_EQ(cam->cabList, (std::vector<int>{1}));
    EXPECT_EQ(FreeCounts(*c), placed);
    EXPECT_EQ(cam->GetContacts().size(), 2u) << "the contacts of netlist one";

    services.dialogRunner = std::make_unique<ScriptedDialog>(kCamDialogOk);
    EXPECT_EQ(cam->DoModal(), kCamDialogOk);
    EXPECT_EQ(DoubleVar(*cam, "Gain"), 9.0);
    EXPECT_EQ(cam->GetUserVisibleInstanceName(), "Renamed");
    // "one" held both op-amps of CAB 1, so list 1 of "three" can land there only because the old
    // placement is released first.
    EXPECT_EQ(cam->cabList, (std::vector<int>{1, 2, 2})) << "placed again for netlist three";
    EXPECT_EQ(cam->GetContacts().size(), 3u) << "the contacts of netlist three";
}
