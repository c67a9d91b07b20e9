// The preview of the wire being drawn in KD20's window (offscreen): routed on
// every move as the wire will be, so that a click makes the wire it showed
// (to a contact in each route method, from a wire's body, onto a wire), drawn
// on the view's overlay, following the pointer where nothing is targeted,
// showing the router's straight fallback where no route exists, and gone with
// Esc, a lost focus or the end of the wire.
#include "app/ui/tests/ViewFixture.h"

#include "app/SelectionManager.h"
#include "app/WireState.h"
#include "app/ui/KD20Commands.h"
#include "circuit/Contact.h"
#include "circuit/ContactTypes.h"
#include "foundation/ui/CommandTable.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireConnectivity.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNode.h"

#include <QFocusEvent>

using namespace kd20;

namespace {

QPoint CentreOf(const Contact& c) {
    int l = 0, t = 0, r = 0, b = 0;
    c.GetDeviceRect(l, t, r, b);
    return QPoint((l + r) / 2, (t + b) / 2);
}

// The free contacts of the CAMs and IO cells that the view shows.
std::vector<Contact*> FreeContacts(QWidget* viewport) {
    std::vector<Contact*> free;
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        for (const auto& c : (*it)->GetContacts()) {
            const QPoint p = CentreOf(*c);
            if (!c->GetCachedConnection() && p.x() > 10 && p.y() > 10 &&
                p.x() < viewport->width() - 10 && p.y() < viewport->height() - 10)
                free.push_back(c.get());
        }
    return free;
}

Drawable* ChipOf(const Contact& c) {
    return c.GetOwner() ? c.GetOwner()->GetOwner() : nullptr;
}

// Two free contacts that the rules let a wire join, facing each other's way
// (an output side and an input side); inside one chip when asked (no chip
// pins), where the wire's obstacles are the CAMs of its chip.
bool MayJoin(Contact* a, Contact* b, bool insideChip) {
    if (insideChip &&
        (!ChipOf(*a) || ChipOf(*a) != ChipOf(*b) || IsChipPinContactType(a->GetContactType()) ||
         IsChipPinContactType(b->GetContactType())))
        return false;
    return a != b && a->GetOwner() != b->GetOwner() && a->GetOrientation() != b->GetOrientation() &&
           Singleton<WireConnectivity>::Instance().CheckConnection({a, b}).empty();
}

// The object at an end of the wire (a contact or a node).
const Contact* EndOf(const CompoundWire& w, int end) {
    return w.GetEndContact(end);
}

} // namespace

class WirePreviewTest : public ViewShellTest {
protected:
    WireState* Wiring() { return dynamic_cast<WireState*>(View().GetState()); }
    const CompoundWire* Preview() { return Wiring() ? Wiring()->GetPreview() : nullptr; }
    void Repaint() {
        QApplication::processEvents();
        View().PaintSheet();
    }
    QPoint Device(const DPoint& world) {
        const IPoint p = Sheet().GetLayer().WorldToDevice(world, true);
        return QPoint(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    DPoint World(QPoint p) { return Sheet().GetLayer().DeviceToWorld(p.x(), p.y(), true); }
    // The preview's polyline on the view's overlay; empty when none is shown.
    std::vector<IPoint> ShownPath() {
        for (const OverlayShape& s : View().Overlay().Shapes())
            if (s.kind == OverlayShape::Polyline)
                return s.path;
        return {};
    }
    int ShownMarkers() {
        int n = 0;
        for (const OverlayShape& s : View().Overlay().Shapes())
            n += s.kind == OverlayShape::Ellipse && s.filled;
        return n;
    }
    std::vector<IPoint> DevicePath(const std::vector<DPoint>& points) {
        std::vector<IPoint> path;
        for (const DPoint& p : points)
            path.push_back(Sheet().GetLayer().WorldToDevice(p, true));
        return path;
    }
    // A click on the contact starts a wire that follows the pointer.
    void StartAt(QPoint p) {
        QTest::mouseMove(Viewport(), p);
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, p);
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_NE(Wiring(), nullptr);
        ASSERT_FALSE(Wiring()->GetStart().IsEmpty());
    }
    // A drag from a wire's body starts a wire where it was pressed (its
    // release leaves it following the pointer).
    void StartOnWire(QPoint p) {
        QTest::mouseMove(Viewport(), p);
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, p);
        QTest::mouseMove(Viewport(), p + QPoint(8, 8));
        QApplication::processEvents();
        QApplication::processEvents();
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, p + QPoint(8, 8));
        ASSERT_NE(Wiring(), nullptr);
        ASSERT_NE(Wiring()->GetStart().wireId, 0);
    }
    // The pointer comes to the point from a few pixels away.
    void MoveTo(QPoint p) {
        QTest::mouseMove(Viewport(), p + QPoint(3, 2));
        QTest::mouseMove(Viewport(), p);
    }
    void ClickAt(QPoint p) {
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, p);
        Repaint();
    }
    void RightClickAt(QPoint p) {
        QTest::mousePress(Viewport(), Qt::RightButton, {}, p);
        QTest::mouseRelease(Viewport(), Qt::RightButton, {}, p);
    }
    void EndWithEsc() {
        m_app->Commands().Execute(ID_END_STATE);
        QApplication::processEvents();
        ASSERT_EQ(Wiring(), nullptr);
    }
    // The point that far along the first long interior segment of the wire
    // where the hit test finds it (not on a handle, within the window); (-1,
    // -1) when none.
    QPoint PointOn(CompoundWire* w, double along) {
        const std::vector<DPoint>& p = w->GetPoints();
        for (std::size_t k = 1; k + 2 < p.size(); ++k) {
            const QPoint q = Device(p[k] + (p[k + 1] - p[k]) * along);
            if (PointDistance(p[k], p[k + 1]) > 3 && q.x() > 20 && q.y() > 20 &&
                q.x() < Viewport()->width() - 20 && q.y() < Viewport()->height() - 20 &&
                View().GetState()->WireAt(q.x(), q.y()) == w && w->FindSegmentAt(q.x(), q.y()) == 0)
                return q;
        }
        return QPoint(-1, -1);
    }
    // The preview is on the view as its own polyline, with one marker per
    // junction to be.
    void ExpectShown(int markers, const std::string& what) {
        ASSERT_NE(Preview(), nullptr) << what;
        EXPECT_EQ(Preview()->GetName(), "Routing Wire") << what;
        EXPECT_EQ(Preview()->GetColor(), 0x0000FFu) << what;
        EXPECT_EQ(ShownPath(), DevicePath(Preview()->GetPoints())) << what;
        EXPECT_EQ(ShownMarkers(), markers) << what;
    }
    // The ends of the wire as the contacts (or node positions) they are, end 0 first.
    static std::vector<DPoint> EndCentres(const CompoundWire& w) {
        return {ContactCentre(*EndOf(w, 0)), ContactCentre(*EndOf(w, 1))};
    }
};

// Each row starts a wire, points at its target and clicks there: the wire
// made has the ends, the route method and the points that the preview showed.
TEST_F(WirePreviewTest, AClickMakesTheWireThePreviewShowed) {
    // The circuit of the failed-routing tests: its layout leaves a free pair
    // inside a chip whose route goes round an obstacle.
    Open("test_modules_gain_chain.kd2", KV_SOURCE_DIR "/app/ui/tests/data/");
    const std::vector<Contact*> free = FreeContacts(Viewport());

    // Between two contacts, in each route method (right clicks step it from
    // the preference's 2); the first row's pair is one inside a chip whose
    // route goes round an obstacle (more turns than the one of a free
    // staircase between the exits).
    const struct {
        int rightClicks;
        int method;
        bool aroundObstacle;
    } methods[] = {{0, 2, true}, {2, 1, false}, {1, 0, false}};
    for (const auto& row : methods) {
        const std::string what = "route method " + std::to_string(row.method);
        bool made = false;
        for (Contact* a : free)
            for (Contact* b : free) {
                if (made || !MayJoin(a, b, row.aroundObstacle) || a->GetCachedConnection() ||
                    b->GetCachedConnection())
                    continue;
                StartAt(CentreOf(*a));
                ASSERT_FALSE(HasFatalFailure());
                MoveTo(CentreOf(*b) + QPoint(12, -9));
                MoveTo(CentreOf(*b));
                ASSERT_EQ(Wiring()->GetTarget().contactId, b->GetObjectId()) << what;
                for (int k = 0; k < row.rightClicks; ++k)
                    RightClickAt(CentreOf(*b));
                ASSERT_NE(Preview(), nullptr) << what;
                if (row.aroundObstacle && Preview()->GetPoints().size() <= 5) {
                    EndWithEsc(); // nothing in the way: the next pair
                    continue;
                }
                ExpectShown(0, what);
                EXPECT_EQ(Preview()->GetRouteMethod(), row.method) << what;
                const bool routed = Preview()->IsRouted();
                const std::vector<DPoint> shown = Preview()->GetPoints();
                const std::vector<DPoint> ends = EndCentres(*Preview());
                ClickAt(CentreOf(*b));
                auto* wire = dynamic_cast<CompoundWire*>(b->GetCachedConnection());
                ASSERT_NE(wire, nullptr) << what;
                EXPECT_EQ(wire, a->GetCachedConnection()) << what;
                EXPECT_EQ(EndCentres(*wire), ends) << what;
                EXPECT_EQ(wire->GetRouteMethod(), row.method) << what;
                EXPECT_EQ(wire->GetPoints(), shown) << what;
                EXPECT_EQ(wire->IsRouted(), routed) << what;
                EXPECT_TRUE(ShownPath().empty()) << what << ": the preview goes with the wire";
                made = true;
            }
        ASSERT_TRUE(made) << what;
    }

    // From a wire's body (the junction where it was pressed) to a contact, and
    // from a contact onto a wire's body (the junction to be follows the
    // pointer along it).
    for (const bool fromWire : {true, false}) {
        const std::string what = fromWire ? "from a wire" : "onto a wire";
        CompoundWire* w = nullptr;
        Contact* c = nullptr;
        for (CompoundWire* x : Sheet().GetWires())
            for (Contact* y : FreeContacts(Viewport())) {
                std::vector<Contact*> net;
                Singleton<WireMeshManager>::Instance().GetContactsOfMesh(x->GetMeshIndex(), net);
                net.push_back(y);
                if (!w && y->GetOwner() != x->GetEndOwner(0) &&
                    y->GetOwner() != x->GetEndOwner(1) && PointOn(x, 0.15).x() >= 0 &&
                    Singleton<WireConnectivity>::Instance().CheckConnection(net).empty()) {
                    w = x;
                    c = y;
                }
            }
        ASSERT_NE(w, nullptr) << what << ": a wire and a free contact its net may take";
        const int net = w->GetMeshIndex();
        QPoint on = PointOn(w, 0.15);
        if (fromWire) {
            StartOnWire(on);
            ASSERT_FALSE(HasFatalFailure());
            MoveTo(CentreOf(*c));
            ASSERT_EQ(Wiring()->GetTarget().contactId, c->GetObjectId()) << what;
        } else {
            StartAt(CentreOf(*c));
            ASSERT_FALSE(HasFatalFailure());
            MoveTo(on);
            ASSERT_EQ(Wiring()->GetTarget().wireId, w->GetObjectId()) << what;
            const std::vector<DPoint> before = EndCentres(*Preview());
            on = PointOn(w, 0.35);
            QTest::mouseMove(Viewport(), on);
            ASSERT_EQ(Wiring()->GetTarget().wireId, w->GetObjectId()) << what;
            EXPECT_NE(EndCentres(*Preview()), before) << what << ": the junction follows";
        }
        ExpectShown(1, what);
        const std::vector<DPoint> shown = Preview()->GetPoints();
        const std::vector<DPoint> ends = EndCentres(*Preview());
        ClickAt(fromWire ? CentreOf(*c) : on);
        auto* wire = dynamic_cast<CompoundWire*>(c->GetCachedConnection());
        ASSERT_NE(wire, nullptr) << what;
        EXPECT_EQ(wire->GetMeshIndex(), net) << what << ": the wire joins the wire's net";
        EXPECT_EQ(EndCentres(*wire), ends) << what;
        EXPECT_EQ(wire->GetPoints(), shown) << what;
        const Contact* node = EndOf(*wire, EndOf(*wire, 0) == c ? 1 : 0);
        ASSERT_EQ(node->GetContactType(), kNodeContactType) << what;
        EXPECT_LE(PointDistance(ContactCentre(*node), World(on)), 0.3)
            << what << ": the junction is where the wire was pressed or pointed at";
    }
}

// Where nothing may be targeted the preview ends at the pointer and follows
// it; where the router finds no way there it shows its straight fallback (the
// two contact points and the two exits); Esc and a lost focus take it away.
TEST_F(WirePreviewTest, ThePreviewFollowsThePointerAndGoesWithEscOrTheFocus) {
    Open("zephan_gain_chain.kd2");
    const std::vector<Contact*> free = FreeContacts(Viewport());
    // A start and a contact of a CAM on its chip that it may not be joined to.
    Contact *a = nullptr, *refused = nullptr;
    for (Contact* x : free)
        for (Contact* y : free)
            if (!a && x != y && x->GetOwner() != y->GetOwner() && ChipOf(*x) == ChipOf(*y) &&
                y->GetOwner()->GetObjectType() == kObjectCam &&
                !Singleton<WireConnectivity>::Instance().CheckConnection({x, y}).empty()) {
                a = x;
                refused = y;
            }
    ASSERT_NE(a, nullptr);
    StartAt(CentreOf(*a));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Preview(), nullptr) << "nothing before the pointer moves";
    for (const QPoint p : {CentreOf(*refused), CentreOf(*refused) + QPoint(2, 1)}) {
        QTest::mouseMove(Viewport(), p);
        ASSERT_TRUE(Wiring()->GetTarget().IsEmpty());
        ExpectShown(0, "to the pointer");
        const CompoundWire& preview = *Preview();
        const Contact* far = EndOf(preview, 0) == a ? EndOf(preview, 1) : EndOf(preview, 0);
        ASSERT_EQ(far->GetContactType(), kNodeContactType);
        EXPECT_EQ(ContactCentre(*far), Sheet().GetLayer().SnapToPixel(World(p)));
        EXPECT_TRUE(preview.GetPoints().front() == ContactCentre(*far) ||
                    preview.GetPoints().back() == ContactCentre(*far));
    }

    // No route: the pointer inside the body of the refused contact's CAM (an
    // obstacle on the start's chip), where no contact near it may be targeted.
    bool fallback = false;
    {
        const IRect r = static_cast<CAMg*>(refused->GetOwner())->GetSymbolExtent();
        for (long x = r.left + 3; x < r.right - 3 && !fallback; x += 3)
            for (long y = r.top + 3; y < r.bottom - 3 && !fallback; y += 3) {
                QTest::mouseMove(Viewport(), QPoint(static_cast<int>(x), static_cast<int>(y)));
                if (!Wiring()->GetTarget().IsEmpty() || !Preview() || Preview()->IsRouted())
                    continue;
                fallback = true;
                ExpectShown(0, "no route");
                const std::vector<DPoint>& p = Preview()->GetPoints();
                const WireRouter& router = *Preview()->GetRouter();
                EXPECT_EQ(p,
                          (std::vector<DPoint>{router.m_startContactPoint, router.m_startExitPoint,
                                               router.m_endExitPoint, router.m_endContactPoint}));
            }
    }
    EXPECT_TRUE(fallback) << "a pointer position without a route";

    EndWithEsc();
    EXPECT_TRUE(ShownPath().empty()) << "Esc";
    EXPECT_EQ(View().Overlay().Shapes().size(), 0u);

    StartAt(CentreOf(*a));
    ASSERT_FALSE(HasFatalFailure());
    MoveTo(CentreOf(*refused));
    ASSERT_FALSE(ShownPath().empty());
    QFocusEvent lost(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&View(), &lost);
    QApplication::processEvents();
    EXPECT_EQ(Wiring(), nullptr) << "a lost focus ends the wiring";
    EXPECT_TRUE(View().Overlay().Shapes().empty()) << "a lost focus";
    EXPECT_EQ(a->GetCachedConnection(), nullptr) << "nothing made, nothing held";
}

// The target search: a contact or a wire under the pointer, else the nearest
// contact or wire point within 100 sheet units; the contacts of a CAM whose
// body is under the pointer are no candidates.
TEST_F(WirePreviewTest, TheTargetIsWhatIsUnderThePointerElseTheNearestWithinReach) {
    Open("zephan_gain_chain.kd2");
    View().SetState(std::make_unique<WireState>(View()));
    ASSERT_NE(Wiring(), nullptr);
    const auto contactsOf = [](CAMg* cam) {
        std::vector<int> ids;
        for (const auto& c : cam->GetContacts())
            ids.push_back(c->GetObjectId());
        return ids;
    };
    const auto nearestContact = [](const DPoint& p) {
        double best = 1e30;
        auto& cams = Singleton<CAMManager>::Instance();
        for (auto it = cams.Begin(); it != cams.End(); ++it)
            for (const auto& c : (*it)->GetContacts())
                best = std::min(best, PointDistance(p, ContactCentre(*c)));
        return best;
    };

    // Over a CAM's body: none of its contacts, though they are the nearest.
    int bodies = 0;
    for (CAMg* cam : PlainCams()) {
        const IRect r = cam->GetSymbolExtent();
        const QPoint centre(static_cast<int>((r.left + r.right) / 2),
                            static_cast<int>((r.top + r.bottom) / 2));
        if (cam->ObjectAtPoint(centre.x(), centre.y()) != cam || centre.x() < 0 || centre.y() < 0)
            continue;
        ++bodies;
        const WireState::End q = Wiring()->FindTargetAt(centre.x(), centre.y());
        const std::vector<int> own = contactsOf(cam);
        EXPECT_EQ(std::count(own.begin(), own.end(), q.contactId), 0)
            << cam->GetUserVisibleInstanceName() << ": a contact of the CAM under the pointer";
    }
    EXPECT_GT(bodies, 0);

    // Beside a wire, farther from every contact than from the wire: a wire,
    // and only with the nearest allowed; on it: that wire in any case.
    bool beside = false;
    for (CompoundWire* w : Sheet().GetWires()) {
        const std::vector<DPoint>& p = w->GetPoints();
        for (std::size_t k = 1; k + 2 < p.size() && !beside; ++k) {
            const DPoint a = p[k], b = p[k + 1];
            if (PointDistance(a, b) < 4)
                continue;
            const DPoint mid = (a + b) * 0.5;
            const DPoint off = a.x == b.x ? DPoint(mid.x + 1.0, mid.y) : DPoint(mid.x, mid.y + 1.0);
            if (nearestContact(off) < 3.0 || Sheet().WireAt(Device(off).x(), Device(off).y()))
                continue;
            beside = true;
            const QPoint at = Device(off), on = Device(mid);
            EXPECT_NE(Wiring()->FindTargetAt(at.x(), at.y()).wireId, 0)
                << "a wire (this one or one nearer)";
            EXPECT_TRUE(Wiring()->FindTargetAt(at.x(), at.y(), false).IsEmpty());
            EXPECT_EQ(Wiring()->FindTargetAt(on.x(), on.y(), false).wireId, w->GetObjectId());
        }
    }
    EXPECT_TRUE(beside) << "a point beside a wire";

    // Nothing within reach.
    const QPoint far = Device(DPoint(-200, -200));
    EXPECT_TRUE(Wiring()->FindTargetAt(far.x(), far.y()).IsEmpty());
}

// A zoom while a wire is drawn: the preview is drawn for the new zoom at once
// (routed on its pixel grid), and a click then makes the wire it shows.
TEST_F(WirePreviewTest, ThePreviewFollowsAZoomAtOnce) {
    Open("zephan_gain_chain.kd2");
    const std::vector<Contact*> free = FreeContacts(Viewport());
    Contact *a = nullptr, *b = nullptr;
    for (Contact* x : free)
        for (Contact* y : free)
            if (!a && MayJoin(x, y, true)) {
                a = x;
                b = y;
            }
    ASSERT_NE(a, nullptr);
    StartAt(CentreOf(*a));
    ASSERT_FALSE(HasFatalFailure());
    MoveTo(CentreOf(*b));
    ASSERT_EQ(Wiring()->GetTarget().contactId, b->GetObjectId());
    const std::vector<IPoint> before = ShownPath();
    ASSERT_FALSE(before.empty());

    const double zoom = View().GetZoom();
    m_app->Commands().Execute(ID_ZOOM_OUT);
    ASSERT_DOUBLE_EQ(View().GetZoom(), SchematicSheet::NextZoomOut(zoom));
    ExpectShown(0, "after the zoom, before the pointer moves");
    EXPECT_NE(ShownPath(), before);
    const std::vector<DPoint> shown = Preview()->GetPoints();
    ClickAt(CentreOf(*b));
    auto* wire = dynamic_cast<CompoundWire*>(b->GetCachedConnection());
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->GetPoints(), shown);
    EXPECT_TRUE(ShownPath().empty());
}

// A wire from one net's wire to another's joins the two nets: its preview is
// routed as the wire made, as the wire of the joined net (the objects of
// neither net are in its way; it used to run into the start's net).
TEST_F(WirePreviewTest, AWireJoiningTwoNetsIsMadeAsItsPreviewShowed) {
    Open("zephan_gain_chain.kd2");
    auto& nets = Singleton<WireMeshManager>::Instance();
    auto& rules = Singleton<WireConnectivity>::Instance();
    // An undriven net: the driver's wire of a net with a junction deleted
    // (the junction's two other wires become one).
    CompoundWire* driverWire = nullptr;
    for (CompoundWire* w : Sheet().GetWires())
        for (int end = 0; end < 2; ++end) {
            const Contact* c = w->GetEndContact(end);
            const Contact* other = w->GetEndContact(1 - end);
            if (c && other && IsOutputContactType(c->GetContactType()) &&
                other->GetContactType() == kNodeContactType)
                driverWire = w;
        }
    ASSERT_NE(driverWire, nullptr) << "a net with a junction";
    std::vector<Contact*> inputs;
    nets.GetContactsOfMesh(driverWire->GetMeshIndex(), inputs);
    std::erase_if(inputs, [](Contact* c) { return IsOutputContactType(c->GetContactType()); });
    ASSERT_FALSE(inputs.empty());
    QPoint on(-1, -1);
    for (int x = 0; x < Viewport()->width() && on.x() < 0; x += 2)
        for (int y = 0; y < Viewport()->height() && on.x() < 0; y += 2)
            if (View().GetState()->WireAt(x, y) == driverWire &&
                driverWire->FindSegmentAt(x, y) == 0)
                on = QPoint(x, y);
    ASSERT_GE(on.x(), 0);
    Singleton<SelectionManager>::Instance().Clear();
    ClickAt(on);
    ASSERT_TRUE(Singleton<SelectionManager>::Instance().IsSelected(driverWire));
    ASSERT_TRUE(m_app->Commands().Execute(ID_DELETE));
    Repaint();
    auto* undriven = dynamic_cast<CompoundWire*>(inputs.front()->GetCachedConnection());
    ASSERT_NE(undriven, nullptr);
    ASSERT_FALSE(nets.HasDriver(undriven->GetMeshIndex()));

    // A driven net of its chip that may take it.
    CompoundWire* driven = nullptr;
    for (CompoundWire* w : Sheet().GetWires()) {
        std::vector<Contact*> joined = inputs;
        nets.GetContactsOfMesh(w->GetMeshIndex(), joined);
        if (!driven && w->GetMeshIndex() != undriven->GetMeshIndex() &&
            w->GetOwner() == undriven->GetOwner() && nets.HasDriver(w->GetMeshIndex()) &&
            PointOn(w, 0.3).x() >= 0 && rules.CheckConnection(joined).empty())
            driven = w;
    }
    ASSERT_NE(driven, nullptr) << "a driven net that may take the undriven one";
    QPoint to(-1, -1);
    for (double along : {0.5, 0.3, 0.7, 0.15, 0.85})
        if (to.x() < 0)
            to = PointOn(undriven, along);
    ASSERT_GE(to.x(), 0);

    StartOnWire(PointOn(driven, 0.3));
    ASSERT_FALSE(HasFatalFailure());
    MoveTo(to);
    ASSERT_EQ(Wiring()->GetTarget().wireId, undriven->GetObjectId());
    ExpectShown(2, "between two nets");
    const std::vector<DPoint> shown = Preview()->GetPoints();
    const std::vector<DPoint> ends = EndCentres(*Preview());
    const bool routed = Preview()->IsRouted();
    // Routed in the start's net (the target's is undriven) joined by the target's.
    EXPECT_EQ(Preview()->GetRoutingNet(), driven->GetMeshIndex());
    EXPECT_EQ(Preview()->GetJoinedRoutingNet(), undriven->GetMeshIndex());
    ClickAt(to);
    ASSERT_EQ(dynamic_cast<CompoundWire*>(inputs.front()->GetCachedConnection())->GetMeshIndex(),
              driven->GetMeshIndex())
        << "one net";
    CompoundWire* made = Sheet().GetWires().back();
    EXPECT_EQ(EndCentres(*made), ends);
    EXPECT_EQ(made->GetPoints(), shown);
    EXPECT_EQ(made->IsRouted(), routed);
}
