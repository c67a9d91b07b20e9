#include "CircuitTestSupport.h"
#include "circuit/ChipRouting.h"
#include "circuit/chip.h"

namespace {

using RouteChipTest = CircuitTest;

// A router that records every call in order.
class RecordingRouter : public ChipRouter {
public:
    explicit RecordingRouter(std::vector<std::string>& log, int result)
        : m_log(log), m_result(result) {}
    void vtSubNetList(const LineArray& lines, int cab, int id, RoutableModule&) override {
        m_log.push_back("sub " + lines.at(0) + " cab " + std::to_string(cab) + " id " +
                        std::to_string(id));
    }
    void vLutValues(const std::vector<int>& values) override {
        m_log.push_back("lut " + std::to_string(values.size()));
    }
    void vIOCellNetList(const LineArray& lines) override {
        m_log.push_back("io " + std::to_string(lines.size()));
    }
    void vtWireInterConnections(const std::string& line) override {
        m_log.push_back("wic " + line);
    }
    int vtRoute() override {
        m_log.push_back("route");
        return m_result;
    }
    std::string GetFailureText() const override {
        return m_result < 0 ? "Could not route OA1." : "";
    }

private:
    std::vector<std::string>& m_log;
    int m_result;
};

class Factory : public RouterFactory {
public:
    std::unique_ptr<ChipRouter> CreateRouter(chip& c) override {
        log.push_back("create " + GetChipTypeName(c.GetChipType()));
        return std::make_unique<RecordingRouter>(log, result);
    }
    std::vector<std::string> log;
    int result = 0;
};

// A module with a fixed set of sub-netlists.
class Module : public Drawable, public RoutableModule {
public:
    Module(int type, std::vector<LineArray> subs, std::vector<int> cabs, LineArray routes = {})
        : m_subs(std::move(subs)), m_cabs(std::move(cabs)), m_routes(std::move(routes)) {
        m_objectType = type;
    }
    Drawable& GetDrawable() override { return *this; }
    void ClearRouterIndices() override { indices.clear(); }
    void AddRouterIndex(int index) override { indices.push_back(index); }
    bool GetChosenSubNetlist(int n, LineArray& lines, bool& hasLut,
                             std::vector<int>& lut) override {
        if (n < 1 || n > static_cast<int>(m_subs.size()))
            return false;
        lines = m_subs[n - 1];
        hasLut = lines.size() > 1 && lines[1] == "LUT";
        if (hasLut)
            lut = {1, 2, 3};
        return true;
    }
    int GetCabOfSubNetlist(int n) const override {
        return n >= 1 && n <= static_cast<int>(m_cabs.size()) ? m_cabs[n - 1] : 0;
    }
    LineArray getMyRoutes() override { return m_routes; }
    std::string GetCurrentNetlistName() const override { return "Netlist"; }
    void SetCAMCabNum(int) override {}
    void SetCamHWLocation(int) override {}
    std::vector<int> indices;

private:
    std::vector<LineArray> m_subs;
    std::vector<int> m_cabs;
    LineArray m_routes;
};

class Source : public ChipModuleSource {
public:
    std::vector<RoutableModule*> ModulesOnChip(const chip&) override { return modules; }
    std::vector<RoutableModule*> modules;
};

TEST_F(RouteChipTest, HandsTheNetlistsInTheProtocolOrder) {
    chip c(4, 0, 0);
    Module io(kObjectIOCell, {{"io1", "io2"}}, {});
    Module gain(kObjectCam, {{"gainA"}, {"gainB", "LUT"}, {"gainC"}}, {2, 3, 0},
                {"2 1 OA1Out 3 2 In", "  ", "0 0 vsource_positive 2 1 Ref"});
    Module sum(kObjectCam, {{"sumA"}}, {1}, {"2 1 OA1Out 1 4 In2", "2 1 OA1Out 3 2 In"});
    Source source;
    source.modules = {&io, &gain, &sum};
    Factory factory;
    RouteChipResult r = c.RouteChip({&factory, &source});
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.subNetlists, 3);
    EXPECT_EQ(factory.log, (std::vector<std::string>{
                               "create KV642R2",
                               "sub gainA cab 2 id 1",
                               "sub gainB cab 3 id 2",
                               "lut 3",
                               // gainC has no CAB: it takes an index but is not handed in
                               "sub sumA cab 1 id 4",
                               "io 2",
                               "wic 2 1 OA1Out 3 2 In 1 4 In2",
                               "wic 0 0 vsource_positive 2 1 Ref",
                               "route",
                           }));
    EXPECT_EQ(gain.indices, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(io.indices, (std::vector<int>{5}));
    ASSERT_NE(c.GetRouter(), nullptr);
    // A second run makes a new router; the indices keep counting.
    factory.log.clear();
    c.RouteChip({&factory, &source});
    EXPECT_EQ(gain.indices, (std::vector<int>{6, 7, 8}));
}

TEST_F(RouteChipTest, FailureAndSkipAreReported) {
    chip c(9, 0, 0);
    Source empty;
    Factory factory;
    factory.result = -1;
    RouteChipResult r = c.RouteChip({&factory, &empty});
    EXPECT_EQ(r.status, RouteStatus::Failed);
    EXPECT_EQ(r.message, "Could not route OA1.");
    EXPECT_EQ(factory.log,
              (std::vector<std::string>{"create KV672R4", "route"})); // no IO-cell list
    c.SetSkip(true);
    EXPECT_EQ(c.RouteChip({&factory, &empty}).status, RouteStatus::Skipped);
    c.SetSkip(false);
    RouteChipResult none = c.RouteChip({});
    EXPECT_EQ(none.status, RouteStatus::Failed);
    EXPECT_EQ(c.GetRouter(), nullptr);
    const std::string noRouter = "No router is available for the KV672R4 chip " + c.GetName() + ".";
    EXPECT_EQ(none.message, noRouter);
    // A factory without a router for the chip says the same.
    struct NoRouters : RouterFactory {
        std::unique_ptr<ChipRouter> CreateRouter(chip&) override { return nullptr; }
    } nothing;
    RouteChipResult refused = c.RouteChip({&nothing, &empty});
    EXPECT_EQ(refused.status, RouteStatus::Failed);
    EXPECT_EQ(refused.message, noRouter);
}

// The chip's completion of its wire lines: one line per source end (the first three
// tokens), receiving ends in the order they came and each once, short lines dropped,
// tokens joined by one blank.
TEST_F(RouteChipTest, CompletingTheWireLines) {
    struct Row {
        const char* what;
        LineArray in;
        LineArray out;
    };
    const Row rows[] = {
        {"one line, spaced as a CAM writes it", {" 1 2 n1  3 4 n1 "}, {"1 2 n1 3 4 n1"}},
        {"two DC sources of one polarity",
         {"0 0 vsource_positive 1 1 Vin", "0 0 vsource_negative 2 2 Vin",
          "0 0 vsource_positive 1 3 Vin"},
         {"0 0 vsource_positive 1 1 Vin 1 3 Vin", "0 0 vsource_negative 2 2 Vin"}},
        {"a receiving end given twice",
         {"1 1 Vout 0 0 OutputCell1", "1 1 Vout 2 3 Vin 0 0 OutputCell1"},
         {"1 1 Vout 0 0 OutputCell1 2 3 Vin"}},
        {"lines without a source end", {"", "  ", "0 0"}, {}},
        {"a source without receiving ends", {"0 0 InputCell1"}, {"0 0 InputCell1"}},
        {"an incomplete last end is kept as given", {"1 1 Vout 2 2"}, {"1 1 Vout 2 2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LineArray lines = row.in;
        chip::CompleteWireInterConnectionLines(lines);
        EXPECT_EQ(lines, row.out);
    }
}

TEST_F(RouteChipTest, NewRouterIndexCountsFromOne) {
    chip c(0, 0, 0);
    EXPECT_EQ(c.NewRouterIndex(c), 1);
    EXPECT_EQ(c.NewRouterIndex(c), 2);
}

} // namespace
