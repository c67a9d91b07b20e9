// Real chips routed through chip::RouteChip with the installed routing services:
// the router of the chip type is made, fed the chip's CAMs and wires, kept, and its
// image becomes the chip's configuration stream.
#include "ChipRoutingTestSupport.h"

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamChipServices.h"
#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "configdata/ChipConfigData.h"
#include "document/DocMap.h"
#include "foundation/Singleton.h"
#include "router/Router.h"
#include "router/RouterNimb.h"

#include <gtest/gtest.h>

namespace {

using router::Router;

class ChipRouters : public router::test::ChipRoutingTest {};

// The factory makes the router class of each chip type and the router keeps the
// chip's CAB records in step with the chip.
TEST_F(ChipRouters, EveryChipTypeGetsTheRouterOfItsClass) {
    struct Row {
        const char* part;
        const char* family;
        bool kv642r2;
    };
    const Row rows[] = {{"KV641R4", "Zephan", false},
                        {"KV642R2", "Zephan", true},
                        {"KV648R4", "Zephan", false},
                        {"KV672R4", "Nimb", false}};
    for (const Row& row : rows) {
        chip* c = MakeChip(row.part);
        RouteChipResult result = c->RouteChip();
        auto* r = dynamic_cast<Router*>(c->GetRouter());
        ASSERT_NE(r, nullptr) << row.part;
        EXPECT_EQ(r->vmChipFamily, row.family);
        EXPECT_EQ(dynamic_cast<router::RouterKV642R2*>(r) != nullptr, row.kv642r2) << row.part;
        EXPECT_EQ(dynamic_cast<router::RouterNimb*>(r) != nullptr,
                  std::string(row.family) == "Nimb");
        EXPECT_TRUE(result.ok()) << row.part << " " << result.message;
    }
}

// The installed routing takes the document map's reset into the routers' environment:
// the routing of a chip of either family empties the map's lines as its router sets up.
TEST_F(ChipRouters, RoutingEmptiesTheDocumentMapLines) {
    for (const char* part : {"KV641R4", "KV672R4"}) {
        chip* c = MakeChip(part);
        DocMap::Lines() = {"stale line"};
        c->RouteChip();
        EXPECT_TRUE(DocMap::Lines().empty()) << part;
    }
    DocMap::ClearLines();
}

// A real CAM's two sub-netlists in CABs 1 and 2 with the wire from CAB 1's second
// op-amp into CAB 2: the chip keeps the router, the CAM learns its CAB's location,
// and the image reaches the configuration stream.
TEST_F(ChipRouters, ARealCamRoutesToTheChipsStream) {
    chip* c = MakeChip("KV641R4");
    CAMg* cam = PlaceCam(c, "TwoStage.cam", "stages");
    for (const char* name : {"Cin", "Cf1", "Cm", "Cf2", "Ca", "Cf3"})
        cam->SetDoubleVariable(name, 20.0);
    ASSERT_EQ(cam->cabList, (std::vector<int>{1, 2}));
    RouteChipResult result = c->RouteChip();
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.subNetlists, 2);
    auto* r = dynamic_cast<Router*>(c->GetRouter());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(cam->CAMCabNum, 2);
    EXPECT_EQ(cam->CamHWLocation, r->vmCabs[1]->vtHWCabLoc);
    EXPECT_EQ(c->GetCabHwLoc(1), r->vmCabs[0]->vtHWCabLoc);
    EXPECT_EQ(c->GetCabHwLoc(2), r->vmCabs[1]->vtHWCabLoc);
    // n2 of CAB 1's second op-amp reaches CAB 2 on a local input.
    ASSERT_EQ(r->vmWicChoices.size(), 1u);
    EXPECT_EQ(r->vmWicChoices[0].choice, "LI-W2"); // CAB 1 at CL01 is west of CL11

    std::optional<RoutedImage> routed = RoutedImageOfChip(*c);
    ASSERT_TRUE(routed.has_value());
    auto bytes = r->GetConfigurationBytes();
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), routed->image.bytes.begin()));
    ChipConfigData data;
    data.BuildForChip(*c, false, -1);
    EXPECT_FALSE(data.GetStream().empty());

    // Routing again replaces the router; the sub-netlist ids keep counting.
    c->RouteChip();
    auto* again = dynamic_cast<Router*>(c->GetRouter());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->vmIPMSubNetLists.front()->vtSubNetListID, 3);
}

// Without installed services a chip has no router and says so.
TEST_F(ChipRouters, WithoutServicesTheChipIsNotRouted) {
    Singleton<RoutingServices>::Reset();
    chip* c = MakeChip("KV641R4");
    RouteChipResult result = c->RouteChip();
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(c->GetRouter(), nullptr);
    EXPECT_NE(result.message.find("No router is available"), std::string::npos);
}

} // namespace
