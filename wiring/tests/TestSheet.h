// A small sheet for the wire and net tests: a headless drawing layer (10
// pixels per sheet unit), the wire list, an obstacle list made of fixed
// rectangles and the wires' own squares, and a recording of what the wiring
// asked of it. The tests' CAMs are laid out in sheet units directly (no view:
// a CAM's symbol rectangle is its world rectangle).
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

#include "cam/CAMg.h"
#include "circuit/Contact.h"
#include "foundation/HeadlessGrafTarget.h"
#include "foundation/Singleton.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"
#include "wiring/WireSheet.h"
#include "wiring/tests/WiringTestSupport.h"

// 10 pixels per sheet unit: a device point is the world point times 10.
inline int Px(double world) {
    return static_cast<int>(std::lround(world * 10));
}

inline std::vector<DPoint> Pts(std::initializer_list<std::pair<double, double>> list) {
    std::vector<DPoint> out;
    for (auto [x, y] : list)
        out.push_back(DPoint(x, y));
    return out;
}

inline void ExpectPoints(const std::vector<DPoint>& got, const std::vector<DPoint>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "point " << i;
    }
}

class TestSheet : public WireSheet {
public:
    TestSheet() { SetActiveWireSheet(this); }
    ~TestSheet() override {
        ClearWires();
        if (GetActiveWireSheet() == this)
            SetActiveWireSheet(nullptr);
    }

    GrafUtil& GetLayer() override { return layer; }
    const std::vector<CompoundWire*>& GetWires() const override { return wires; }
    void AppendWire(CompoundWire* w) override { wires.push_back(w); }
    bool UnlinkWire(CompoundWire* w) override {
        auto it = std::find(wires.begin(), wires.end(), w);
        if (it == wires.end())
            return false;
        wires.erase(it);
        return true;
    }
    const AvoidanceList* GetAvoidanceObjects() const override { return &obstacles; }
    void BuildObjectRectList() override {
        obstacles = fixed;
        for (CompoundWire* w : wires) {
            const auto& own = w->BuildAvoidanceObjects();
            obstacles.insert(obstacles.begin(), own.begin(), own.end());
        }
        ++rebuilds;
    }
    void RerouteWires(Drawable* only) override {
        for (CompoundWire* w : std::vector<CompoundWire*>(wires))
            if (!w->IsRoutedPathValid()) {
                w->Reroute();
                BuildObjectRectList();
            }
    }
    void RemoveWireAndTidy(CompoundWire* w) override {
        if (UnlinkWire(w))
            delete w;
        removedWires++;
    }
    bool IsSelected(const Drawable* o) const override { return selected.count(o) > 0; }
    void Select(Drawable* o) override {
        if (selected.insert(o).second)
            selectionOrder.push_back(o);
    }
    std::vector<Drawable*> GetSelectedObjects() const override {
        std::vector<Drawable*> out;
        for (Drawable* o : selectionOrder)
            if (selected.count(o))
                out.push_back(o);
        return out;
    }
    void UpdateWindow() override { ++windowUpdates; }
    void PlaySoundFile(const std::string& path) override { sounds.push_back(path); }
    // The colour dialog answers with the next scripted colour (none: cancel).
    bool ChooseColour(KvColour& colour) override {
        ++colourDialogs;
        if (colourAnswers.empty())
            return false;
        colour = colourAnswers.front();
        colourAnswers.erase(colourAnswers.begin());
        return true;
    }
    void SetModified() override { modified = true; }
    void SetTracesStale() override { tracesStale = true; }
    const WirePreferences& GetWirePreferences() const override { return prefs; }
    // Repaint requests, as "poly x,y x,y x,y x,y" and "rect l,t,r,b".
    void InvalidatePolygon(const std::array<IPoint, 4>& c) override {
        std::string text = "poly";
        for (const IPoint& p : c)
            text += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        invalidated.push_back(text);
    }
    void InvalidateDeviceRect(const IRect& r, bool) override {
        invalidated.push_back("rect " + std::to_string(r.left) + "," + std::to_string(r.top) +
                              "," + std::to_string(r.right) + "," + std::to_string(r.bottom));
    }

    void ClearWires() {
        while (!wires.empty())
            delete wires.back(); // unlinks itself
    }

    HeadlessGrafTarget target;
    GrafUtil layer{&target, &target};
    std::vector<CompoundWire*> wires;
    AvoidanceList obstacles;
    AvoidanceList fixed; // obstacles that are not wires
    WirePreferences prefs;
    std::set<const Drawable*> selected;
    std::vector<Drawable*> selectionOrder;
    int windowUpdates = 0;
    std::vector<std::string> sounds;
    std::vector<KvColour> colourAnswers;
    int colourDialogs = 0;
    int rebuilds = 0;
    int removedWires = 0;
    bool modified = false;
    bool tracesStale = false;
    std::vector<std::string> invalidated;
};

// The fixture of the wire and net tests: a fresh registry, nets and node
// manager, the test sheet, and helpers that make CAMs with contacts.
class SheetTest : public WiringTest {
protected:
    void SetUp() override {
        WiringTest::SetUp();
        Singleton<WireMeshManager>::Reset();
        Singleton<WireMeshManager>::Instance();
        sheet = std::make_unique<TestSheet>();
    }
    void TearDown() override {
        sheet.reset();
        Singleton<WireNodeManager>::Reset();
        Singleton<WireMeshManager>::Reset();
        cams.clear();
        WiringTest::TearDown();
    }

    // A CAM whose symbol covers (x, y)-(x + w, y + h) on the chip.
    CAMg* MakeCam(double x, double y, double w, double h, Drawable* owner = nullptr) {
        auto cam = std::make_unique<CAMg>("cam" + std::to_string(cams.size()), nullptr);
        cam->SetSymbolRect(IRect{static_cast<long>(x), static_cast<long>(y),
                                 static_cast<long>(x + w), static_cast<long>(y + h)});
        cam->SetUserVisibleInstanceName("cam" + std::to_string(cams.size()));
        if (owner)
            cam->SetOwner(owner);
        cams.push_back(std::move(cam));
        return cams.back().get();
    }
    // A contact on the side of the CAM at the sheet point (its centre), of
    // the type; the side is "left", "right", "top" or "bottom".
    Contact* AddContact(CAMg* cam, const std::string& name, double cx, double cy,
                        const std::string& side, int type) {
        auto c = std::make_unique<Contact>(name, cam, type, 0.4);
        c->SetContactPosition(DPoint(cx - 0.2, cy - 0.2));
        c->SetOrientation(side, 0.0);
        Contact* raw = c.get();
        cam->AddContact(std::move(c));
        return raw;
    }
    // An obstacle rectangle of the object (kept in the sheet's fixed list).
    void AddObstacle(const Drawable& object, const DRect& r) {
        sheet->fixed.push_back(AvoidanceObject{r, object.GetObjectId()});
        sheet->BuildObjectRectList();
    }
    // A wire between the two contacts on the chip, routed.
    CompoundWire* MakeWire(Contact* a, Contact* b, Drawable* owner, int method = 2) {
        auto* w = new CompoundWire("w", &sheet->layer, sheet->GetAvoidanceObjects());
        w->ConnectEnd(a, 0);
        w->ConnectEnd(b, 1);
        w->SetOwner(owner);
        w->SetRouteMethod(method);
        sheet->AppendWire(w);
        w->Reroute();
        return w;
    }

    std::unique_ptr<TestSheet> sheet;
    std::vector<std::unique_ptr<CAMg>> cams;
};
