// Core routing in process: the three steps on given associated nodes, the exclusion
// groups, and the driver over real sub-netlists (references, unconnected inputs).
#include "TestSupport.h"
#include "router/Router.h"
#include "router/RouterFailureTags.h"

#include <gtest/gtest.h>

using namespace router;
using router::test::FakeCam;
using router::test::FakeChip;
using router::test::TestRouter;

namespace {

using Names = std::vector<std::string>;

struct StepCase {
    const char* name;
    Names assoc;       // the node's associated nodes
    Names implemented; // switches the CAB closed before
    const char* mode;  // vmCoreRoutingRefNode before step 1
    bool bank2Used;
    Names switches; // the route's switches afterwards
    int nodesLeft;
    int result;
    const char* tag; // failure, or null
    bool bank2After;
};

// clang-format off
const StepCase kStepCases[] = {
    {"a direct switch", {"OA1In", "C8_TP"}, {}, "NotSet", false,
     {"C8_USB_StaticOn_OA1In"}, 0, 0, nullptr, false},
    {"two capacitors on an op-amp input", {"C8_TP", "C7_TP", "OA1In"}, {}, "NotSet", false,
     {"C8_USB_StaticOn_OA1In", "C7_USB_StaticOn_OA1In"}, 0, 0, nullptr, false},
    {"step 2 takes the first row", {"LI-N1", "OA1In"}, {}, "NotSet", false,
     {"USM_LI-N1", "SS10"}, 0, 0, nullptr, true},
    {"a closed switch sends the row on; the bus finds no way either", {"LI-N1", "OA1In"}, {"SS10"},
     "NotSet", false, {}, 3, 0, nullptr, false},
    {"a global input through its multiplexer", {"GI-H1", "RGIM-Out", "OA1In"}, {}, "2", false,
     {"RGIM_GI-H1", "SS2", "SS10"}, 0, 0, nullptr, true},
    {"the node's bank is used", {"LI-N1", "HB9", "CompIn2"}, {}, "2", true,
     {}, 3, -1, tags::kCoreBankUsed, true},
    {"step 3 joins an input to both op-amps over HB2", {"LI-N1", "OA1In", "OA2In"}, {}, "NotSet",
     false, {"USM_LI-N1", "SS9", "SS10"}, 0, 0, nullptr, false},
    {"a reference switch passes the conflict check but not the groups", {"PosRef", "CompIn2"},
     {"SS7"}, "NotSet", false, {}, 2, -1, tags::kCoreStep3Illegal, false},
};
// clang-format on

TEST(CoreRoutingSteps, RouteTheAssociatedNodes) {
    for (const StepCase& c : kStepCases) {
        FakeChip chip;
        TestRouter router(&chip);
        vCab& cab = *router.vmCabs[0];
        cab.vmImplementedSwitches = c.implemented;
        cab.vmBank2Used = c.bank2Used;
        router.vmCoreRoutingRefNode = c.mode;
        router.vmCoreRoutingBase = 0;
        Names assoc = c.assoc, switches, connected;
        int nodesLeft = -99;
        int result = router.vCoreRoutingStep1(1, assoc, switches, connected, nodesLeft);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(switches, c.switches) << c.name;
        EXPECT_EQ(nodesLeft, c.nodesLeft) << c.name;
        EXPECT_EQ(cab.vmBank2Used, c.bank2After) << c.name;
        if (c.tag)
            EXPECT_EQ(router.vmFailureTags, Names{c.tag}) << c.name;
        else
            EXPECT_TRUE(router.vmFailureTags.empty()) << c.name << " " << router.vmFailureTags[0];
    }
}

// At most one switch of a group closes in a CAB; a CAM switch paired with FB1 or FB2
// counts in the group of that op-amp's input switches.
TEST(CoreRoutingSteps, ExclusionGroups) {
    const std::vector<Names> groups = {{"USM_LI-N1", "USM_LI-W2", "SS2"},
                                       {"LSM_LI-S1", "SS1", "SS17", "SS18"},
                                       {"SS7", "SS7aux", "SS15", "SS16", "SS33", "SS11"},
                                       {"SS8", "SS12"},
                                       {"SS13", "SS9"},
                                       {"SS14", "SS10"},
                                       {"SS20", "SS24", "SS28"},
                                       {"SS21", "SS25", "SS29"},
                                       {"SS22", "SS26", "SS30"},
                                       {"SS23", "SS27", "SS31"}};
    FakeChip chip;
    KV20 router(&chip);
    for (const Names& group : groups)
        for (std::size_t i = 0; i < group.size(); ++i) {
            EXPECT_EQ(router.vCheckForIllegalConnection(1, {group[i]}), 0) << group[i];
            for (std::size_t j = i + 1; j < group.size(); ++j)
                EXPECT_EQ(router.vCheckForIllegalConnection(1, {group[i], group[j]}), -1)
                    << group[i] << " " << group[j];
        }
    // Switches of different groups go together, and closed switches count.
    EXPECT_EQ(router.vCheckForIllegalConnection(1, {"USM_LI-N1", "SS10", "SS9", "SS20"}), 0);
    router.vmCabs[0]->vmImplementedSwitches = {"SS8"};
    EXPECT_EQ(router.vCheckForIllegalConnection(1, {"SS12"}), -1);
    EXPECT_EQ(router.vCheckForIllegalConnection(2, {"SS12"}), 0); // another CAB
    FakeCam cam;
    router.vtSubNetList({"opamp a o i", "dynswitch2 f o i clock1 phase1"}, 1, 1, &cam);
    EXPECT_EQ(router.vCheckForIllegalConnection(1, {"SS14"}), -1);
    EXPECT_EQ(router.vCheckForIllegalConnection(1, {"SS13"}), 0);
}

struct DriverFixture : ::testing::Test {
    FakeChip chip;
    RecordingRouterNotifier notifier;
    FakeCam cam;
    std::unique_ptr<TestRouter> router;
    void SetUp() override {
        RouterOptions options;
        options.notifier = &notifier;
        router = std::make_unique<TestRouter>(&chip, options);
    }
    const vImplementedRoute* Route(int cab, const std::string& node) const {
        for (const auto& r : router->vmImplementedRoutes[cab - 1])
            if (r->vtRouteName == node)
                return r.get();
        return nullptr;
    }
};

// A CAM node named after a reference is that reference; an input the user left
// unconnected is accepted after the retry with an emulated input, without a route.
TEST_F(DriverFixture, ReferencesAndUnconnectedInputs) {
    router->vtSubNetList({"opamp op vout vin", "cap cin x vin 20", "cap cfb vin vout 10",
                          "dynswitch3 s m PosRef u clock1 phase1", "cap cr w m 3"},
                         1, 1, &cam);
    router->vIOCellNetList({"KV20outputCell OutputCell1 voltage 8"});
    RoutingResult result = router->Route();
    EXPECT_TRUE(result.ok()) << (result.failureTags.empty() ? "" : result.failureTags[0]);
    EXPECT_TRUE(router->vmCabs[0]->vmPosRefUsed);
    const vImplementedRoute* ref = Route(1, "PosRef");
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->vtRouteSwitches, Names{"C6_LSB_primaryNode_PosRef"});
    // vin joins OA1In and C7_TP directly; C8_BP reaches OA1In only from an input.
    EXPECT_EQ(Route(1, "vin"), nullptr);
    EXPECT_EQ(Route(1, "vout")->vtRouteSwitches, Names{"C7_LSB_StaticOn_OA1Out"});
    const std::string& text = router->FormatRequiredRoutes();
    EXPECT_NE(text.find("Node: vin  (SubNetList ID: 1)\nAssociated Nodes (initial): OA1In  C8_BP  "
                        "C7_TP\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Apparently there is a wic missing due to the user not drawing one. "
                        "Number of routing steps used: "),
              std::string::npos);
    // Cap cr joins nothing but its own plates: no route, no failure.
    EXPECT_EQ(Route(1, "w"), nullptr);
}

// A node that even the emulated input does not route is reported, and the run goes on.
TEST_F(DriverFixture, ANodeThatCannotBeRoutedIsReported) {
    // Two op-amp outputs on one node: no switch joins them.
    router->vtSubNetList({"opamp a x i1", "opamp b x i2"}, 1, 1, &cam);
    router->vIOCellNetList({"KV20outputCell OutputCell1 voltage 8"});
    RoutingResult result = router->Route();
    EXPECT_EQ(result.failureTags, Names{tags::kCoreRetryFailed});
    EXPECT_TRUE(Route(1, "x") == nullptr);
}

} // namespace
