// CAB placement in process: the rules as a table of circuits with the locations they
// must get, the write-backs to the CAMs and the chip, the failures, and the queries.
#include "TestSupport.h"
#include "router/Router.h"
#include "router/RouterFailureTags.h"

#include <gtest/gtest.h>

using namespace router;
using router::test::FakeCam;
using router::test::FakeChip;

namespace {

struct PlacementCase {
    const char* name;
    int type;                         // chip type: 0 KV641R4 (KV20), 4 KV642R2
    std::array<int, 5> locked, hwLoc; // the chip's CAB records, [1..4]
    // One CAM per entry with one sub-netlist "<cab>:<line>"; sub-netlist ids run 1, 2, ...
    std::vector<std::string> subNetLists;
    std::vector<std::string> wires;
    std::array<int, 5> expected;    // vtHWCabLoc of virtual CAB 1 to 4
    std::array<int, 5> camLocation; // CamHWLocation of each CAM after the run, [1..]
    std::array<int, 5> chipRecords; // the chip's CAB_HW_Loc after the run
    std::vector<std::string> tags;  // failures reported
};

// A case as the test lists show it (and ctest names it): its name.
void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

// One row per case, laid out by hand.
// clang-format off
const PlacementCase kCases[] = {
    {"nothing to weigh keeps the order", 0, {}, {}, {}, {}, {0, 1, 2, 3, 4}, {}, {0, 1, 2, 3, 4}, {}},
    {"input cells pull west and east", 0, {}, {},
     {"1:opamp a o1 i1", "2:opamp b o2 i2", "3:opamp c o3 i3"},
     {"0 0 InputCell1 2 2 i2 2 2 o2", "0 0 InputCell3 3 3 i3"},
     {0, 1, 4, 3, 2}, {0, 1, 4, 3}, {0, 1, 4, 3, 2}, {}},
    {"a locked CAB stays and its CAM is not written", 0, {0, 0, 0, 1, 0}, {0, 4, 0, 3, 0},
     {"1:opamp a o1 i1", "3:opamp c o3 i3"}, {},
     {0, 1, 2, 3, 4}, {0, 1, 0}, {0, 1, 2, 3, 4}, {}},
    {"a lock at location 1 moves the others on", 0, {0, 0, 0, 0, 2}, {0, 0, 0, 0, 1},
     {"1:opamp a o1 i1"}, {},
     {0, 2, 3, 4, 1}, {0, 2}, {0, 2, 3, 4, 1}, {}},
    {"a SAR to OutputCell1 weighs east without a drive", 0, {}, {},
     {"1:SAR s sarout sarin clock1 clock2"}, {"1 1 sarout 0 0 OutputCell1"},
     {0, 3, 1, 2, 4}, {0, 3}, {0, 3, 1, 2, 4}, {}},
    {"a SAR to OutputCell2 weighs west", 0, {}, {},
     {"2:SAR s sarout sarin clock1 clock2"}, {"2 1 sarout 0 0 OutputCell2"},
     {0, 1, 4, 2, 3}, {0, 4}, {0, 1, 4, 2, 3}, {}},
    {"equal west weights with drives: the lower CAB at 1", 0, {}, {},
     {"1:opamp a o1 i1", "2:opamp b o2 i2"},
     {"1 1 o1 0 0 OutputCell2", "2 2 o2 0 0 OutputCell2", "0 0 InputCell1 1 1 i1 2 2 i2",
      "0 0 InputCell2 1 1 x1 2 2 x2", "0 0 InputCell1 1 1 y1 2 2 y2"},
     {0, 1, 2, 3, 4}, {0, 1, 2}, {0, 1, 2, 3, 4}, {}},
    {"drives without weights: the higher CAB first", 0, {}, {},
     {"1:opamp a o1 i1", "2:opamp b o2 i2"},
     {"1 1 o1 0 0 OutputCell1", "2 2 o2 0 0 OutputCell2"},
     {0, 2, 1, 3, 4}, {0, 2, 1}, {0, 2, 1, 3, 4}, {}},
    {"an east drive goes to location 2", 0, {}, {},
     {"3:opamp c o3 i3"}, {"3 1 o3 0 0 OutputCell1", "0 0 InputCell4 3 1 i3"},
     {0, 1, 3, 2, 4}, {0, 2}, {0, 1, 3, 2, 4}, {}},
    {"a comparator to an output cell counts nothing", 0, {}, {},
     {"1:comp k ko ki clock1 phase1"}, {"1 1 ko 0 0 OutputCell1", "0 0 InputCell3 1 1 ki"},
     {0, 3, 1, 2, 4}, {0, 3}, {0, 3, 1, 2, 4}, {}},
    {"the source must match sub-netlist and first node", 0, {}, {},
     {"1:opamp a o1 i1"}, {"1 2 o1 0 0 OutputCell1", "1 1 i1 0 0 OutputCell1"},
     {0, 1, 2, 3, 4}, {0, 1}, {0, 1, 2, 3, 4}, {}},
    {"no input cell and no output cell counts nothing", 0, {}, {},
     {"1:opamp a o1 i1"}, {"0 0 x 1 1 i1", "1 1 o1 2 1 i2"},
     {0, 1, 2, 3, 4}, {0, 1}, {0, 1, 2, 3, 4}, {}},
    {"a locked CAB gathers no weight", 0, {0, 1, 0, 0, 0}, {0, 2, 0, 0, 0},
     {"1:opamp a o1 i1", "2:opamp b o2 i2"}, {"0 0 InputCell1 1 1 i1 2 2 i2"},
     {0, 2, 4, 1, 3}, {0, 0, 4}, {0, 2, 4, 1, 3}, {}},
    {"two locks at one location", 0, {0, 1, 1, 0, 0}, {0, 3, 3, 0, 0},
     {"1:opamp a o1 i1", "2:opamp b o2 i2"}, {},
     {0, 3, 1, 2, 4}, {0, 0, 1}, {0, 3, 1, 2, 4}, {tags::kCabLockTaken}},
    {"a locked CAB stored at no location is placed by rule", 0, {0, 1, 0, 0, 0}, {0, 0, 0, 0, 0},
     {"1:opamp a o1 i1"}, {"0 0 InputCell3 1 1 i1"},
     {0, 3, 1, 2, 4}, {0, 3}, {0, 3, 1, 2, 4}, {}},
    {"the KV642R2 ignores locks and writes nothing back", 4, {0, 1, 0, 0, 0}, {0, 4, 0, 0, 0},
     {"1:opamp a o1 i1", "2:opamp b o2 i2"}, {"0 0 InputCell1 2 2 i2"},
     {0, 2, 1, 3, 4}, {0, 0, 0}, {0, 4, 0, 0, 0}, {}},
    {"the KV642R2 puts an input-cell CAB at 1 or 2 only", 4, {}, {},
     {"3:opamp c o3 i3", "4:opamp d o4 i4"}, {"0 0 InputCell1 3 1 i3", "0 0 InputCell4 4 2 i4"},
     {0, 3, 4, 1, 2}, {0, 0, 0}, {}, {}},
};
// clang-format on

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, PlacesByTheRules) {
    const PlacementCase& c = GetParam();
    FakeChip chip;
    chip.type = c.type;
    for (int cab = 1; cab <= 4; ++cab) {
        chip.locked[cab] = c.locked[cab];
        chip.hwLoc[cab] = c.hwLoc[cab];
    }
    RecordingRouterNotifier notifier;
    RouterOptions options;
    options.notifier = &notifier;
    auto router = CreateRouterForChip(chip, options);
    ASSERT_NE(router, nullptr);
    std::vector<std::unique_ptr<FakeCam>> cams;
    int id = 0;
    for (const std::string& s : c.subNetLists) {
        cams.push_back(std::make_unique<FakeCam>());
        router->vtSubNetList({s.substr(2)}, s[0] - '0', ++id, cams.back().get());
    }
    router->vIOCellNetList({"OutputCell1 line"});
    for (const std::string& w : c.wires)
        router->vtWireInterConnections(w);
    RoutingResult result = router->Route();

    for (int cab = 1; cab <= 4; ++cab) {
        EXPECT_EQ(router->vmCabs[cab - 1]->vtHWCabLoc, c.expected[cab]) << "CAB " << cab;
        EXPECT_EQ(router->vmCabCompassCMCabNumCorrelation[c.expected[cab]], cab) << "CAB " << cab;
        EXPECT_EQ(chip.hwLoc[cab], c.chipRecords[cab]) << "record " << cab;
    }
    for (std::size_t i = 0; i < cams.size(); ++i)
        EXPECT_EQ(cams[i]->camHwLocation, c.camLocation[i + 1]) << "CAM " << i + 1;
    // The circuits are drawn for their weights only; what the later steps make of
    // them does not concern placement.
    std::vector<std::string> placementTags;
    for (const std::string& tag : result.failureTags)
        if (tag == tags::kCabLockTaken || tag == tags::kPlacementUnplaced ||
            tag == tags::kWireShort || tag == tags::kWireCab || tag == tags::kCabHwLoc)
            placementTags.push_back(tag);
    EXPECT_EQ(placementTags, c.tags);
}

INSTANTIATE_TEST_SUITE_P(Rules, Placement, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

struct PlacementFixture : ::testing::Test {
    FakeChip chip;
    RecordingRouterNotifier notifier;
    std::unique_ptr<Router> router;
    void SetUp() override {
        RouterOptions options;
        options.notifier = &notifier;
        router = std::make_unique<KV20>(&chip, options);
    }
};

// A CAB that finds no free location stays at 0: one failure per such CAB, one
// message, and the placed CABs are still written back.
TEST_F(PlacementFixture, CabsThatDoNotFitFailWithTheirTag) {
    router->vmCabCompassCMCabNumCorrelation[3] = 9; // taken by something outside the CABs
    router->vmCabCompassCMCabNumCorrelation[4] = 9;
    router->vCabPlacement();
    EXPECT_EQ(router->vmCabs[0]->vtHWCabLoc, 1);
    EXPECT_EQ(router->vmCabs[1]->vtHWCabLoc, 2);
    EXPECT_EQ(router->vmCabs[2]->vtHWCabLoc, 0);
    EXPECT_EQ(router->vmCabs[3]->vtHWCabLoc, 0);
    EXPECT_TRUE(router->RoutingFailed());
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text,
              "KorvaneDesigner2 is unable to route this circuit. A null configuration bitstream "
              "will\n be generated. (191733)");
    EXPECT_EQ(chip.hwLoc[2], 2);
    EXPECT_EQ(chip.hwLoc[3], 0);
    EXPECT_EQ(router->GetCabHwLocationCode(3), "");
}

// The input side refuses short wire lines; placement checks the lines it reads again.
TEST_F(PlacementFixture, ShortOrBadStoredWireLinesAreFailuresAndSkipped) {
    router->vmTWireInterConnectionsACSA.push_back(
        std::make_unique<TokenArray>(TokenArray{"0", "0"}));
    router->vmTWireInterConnectionsACSA.push_back(
        std::make_unique<TokenArray>(TokenArray{"0", "0", "InputCell1", "7", "1", "x"}));
    router->vmTWireInterConnectionsACSA.push_back(
        std::make_unique<TokenArray>(TokenArray{"-3", "1", "o", "0", "0", "OutputCell1"}));
    router->vCabPlacement();
    EXPECT_EQ(router->vmCabs[0]->vtHWCabLoc, 1);
    EXPECT_TRUE(router->RoutingFailed());
    // The run places again and reports again; its wire pass meets the short line once
    // and finds no input of output cell 1 for a source outside the CABs.
    RoutingResult result = router->Route();
    EXPECT_EQ(result.failureTags,
              (std::vector<std::string>{tags::kWireShort, tags::kWireCab, tags::kWireCab,
                                        tags::kWireShort, tags::kWireCab, tags::kWireCab,
                                        tags::kWireShort, tags::kWicOutputCell1NoInput}));
}

TEST_F(PlacementFixture, CamsLearnTheLocationOfTheirLastCab) {
    FakeCam spanning("Spanning"), single("Single");
    router->vtSubNetList({"opamp a o i"}, 1, 1, &spanning);
    router->vtSubNetList({"opamp b o i"}, 3, 2, &spanning);
    router->vtSubNetList({"opamp c o i"}, 1, 3, &single);
    router->UpdateCAM_HW_Loc(1, 4);
    EXPECT_EQ(spanning.camHwLocation, 0); // its CAMCabNum is 3
    EXPECT_EQ(single.camHwLocation, 4);
    router->UpdateCAM_HW_Loc(3, 2);
    EXPECT_EQ(spanning.camHwLocation, 2);
}

TEST_F(PlacementFixture, LocationCodesAndRoutesText) {
    const std::pair<int, const char*> codes[] = {{1, "01"}, {2, "11"}, {3, "10"}, {4, "00"},
                                                 {0, ""},   {5, ""},   {-1, ""}};
    for (const auto& [location, code] : codes) {
        router->vmCabs[1]->vtHWCabLoc = location;
        EXPECT_EQ(router->GetCabHwLocationCode(2), code) << location;
    }
    EXPECT_EQ(router->GetCabHwLocationCode(0), "");
    EXPECT_EQ(router->GetCabHwLocationCode(5), "");
    router->vmCabs[1]->vtHWCabLoc = 0;

    FakeCam cam;
    router->vtSubNetList({"cap ca a b 10", "cap cb b c 20", "opamp op o i"}, 2, 5, &cam);
    EXPECT_EQ(router->GetSubNetListRoutesText(6), "\n\n");
    // Not placed: no location header.
    EXPECT_EQ(router->GetSubNetListRoutesText(5),
              "\n\n\n     ca -> C8        cb -> C7\n     op -> OA1");
    router->vtRoute();
    EXPECT_EQ(router->GetSubNetListRoutesText(5),
              "\n\nCab Location = CL11\n     ca -> C8        cb -> C7\n     op -> OA1");
    // The chip's router reports the same text for a CAM's information text.
    const ChipRouter& asChipRouter = *router;
    EXPECT_EQ(asChipRouter.ReportPlacementFailure(5),
              "\n\nCab Location = CL11\n     ca -> C8        cb -> C7\n     op -> OA1");
    EXPECT_EQ(asChipRouter.ReportPlacementFailure(6), "\n\n");
}

} // namespace
