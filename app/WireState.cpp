#include "app/WireState.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "app/EditState.h"
#include "app/SelectionManager.h"
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "document/SchematicSheet.h"
#include "foundation/ContextMenu.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireConnectivity.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNode.h"

namespace {

IPoint CentreOf(const Contact& c) {
    int l = 0, t = 0, r = 0, b = 0;
    c.GetDeviceRect(l, t, r, b);
    return IPoint{(l + r) / 2, (t + b) / 2};
}

} // namespace

WireState::WireState(ViewHost& view) : ViewState(view) {
    m_routeMethod = GetSheet().GetWirePreferences().routeMethod;
    BuildObjectRectList();
    if (view.HasWindow()) {
        GrafUtil& layer = GetSheet().GetLayer();
        layer.SetStatusText(kPurpose);
        m_previousCursor = layer.SetCursorResource(kCursorWiring);
    }
}

WireState::~WireState() {
    EraseBand();
    DeletePreview();
    Highlight(m_target, false);
    Highlight(m_start, false);
    m_view.ReleaseCapture();
    m_view.EnableToolTips(true);
}

Contact* WireState::ContactOf(const End& e) const {
    return e.contactId ? dynamic_cast<Contact*>(GetObjectById(e.contactId)) : nullptr;
}

CompoundWire* WireState::WireOf(const End& e) const {
    if (e.wireId)
        return dynamic_cast<CompoundWire*>(GetObjectById(e.wireId));
    if (Contact* c = ContactOf(e))
        return dynamic_cast<CompoundWire*>(c->GetCachedConnection());
    return nullptr;
}

int WireState::NetOf(const End& e) const {
    CompoundWire* w = WireOf(e);
    return w ? w->GetMeshIndex() : -1;
}

std::vector<Contact*> WireState::ContactsOf(const End& e) const {
    std::vector<Contact*> contacts;
    auto& nets = Singleton<WireMeshManager>::Instance();
    const int net = NetOf(e);
    if (nets.IsValidIndex(net))
        nets.GetContactsOfMesh(net, contacts);
    else if (Contact* c = ContactOf(e))
        contacts.push_back(c);
    return contacts;
}

IPoint WireState::PointOf(const End& e, IPoint fallback) const {
    if (Contact* c = ContactOf(e))
        return CentreOf(*c);
    return fallback;
}

WireState::End WireState::FindTargetAt(int x, int y, bool allowNearest) {
    SchematicSheet& sheet = GetSheet();
    GrafUtil& layer = sheet.GetLayer();
    const DPoint p = layer.DeviceToWorld(x, y, true);
    double best = kNearestDistance;
    End nearest;
    // The CAMs and IO cells in order: a contact under the point is the target
    // (a contact's rectangle may reach into its CAM's body: the contact comes
    // first); the contacts of one whose body is under it are no candidates.
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it) {
        CAMg* cam = *it;
        cam->SetGrafUtil(&layer);
        Contact* hit = nullptr;
        for (const auto& contact : cam->GetContacts())
            if (!hit && contact->ContainsPoint(x, y))
                hit = contact.get();
        if (hit && hit->GetObjectId() != m_start.contactId)
            return End{hit->GetObjectId(), 0};
        if (!hit && cam->ContainsPoint(x, y))
            continue; // the CAM's body
        for (const auto& contact : cam->GetContacts()) {
            const double d = contact->DistanceTo(p);
            if (contact->GetObjectId() != m_start.contactId && d < best) {
                best = d;
                nearest = End{contact->GetObjectId(), 0};
            }
        }
    }
    // The wires in order, each at its point nearest the pointer (where the
    // junction would be): a wire whose point is under the pointer is the
    // target, else a wire nearer than every contact is the candidate.
    if (!m_probeNode)
        m_probeNode = std::make_unique<WireNode>(&layer, 0.0, 0.0, WireNode::kDefaultSize);
    for (CompoundWire* w : sheet.GetWires()) {
        if (w->GetPoints().size() < 3)
            continue; // not routed: no point to place the junction on
        w->PlaceNodeOnWire(p, m_probeNode.get());
        if (m_probeNode->ObjectAtPoint(x, y))
            return End{0, w->GetObjectId()};
        const double d = PointDistance(p, m_probeNode->GetPosition());
        if (d < best) {
            best = d;
            nearest = End{0, w->GetObjectId()};
        }
    }
    return allowNearest ? nearest : End{};
}

bool WireState::CanConnect(const End& start, const End& target) {
    GrafUtil& layer = GetSheet().GetLayer();
    // A contact holds one wire: a held contact is reached through its wire.
    for (const End* e : {&start, &target})
        if (Contact* c = ContactOf(*e); c && c->GetCachedConnection()) {
            layer.SetStatusText(kHeldContact);
            return false;
        }
    const int a = NetOf(start), b = NetOf(target);
    if (a != -1 && a == b)
        return false;
    std::vector<Contact*> contacts = ContactsOf(start);
    const std::vector<Contact*> more = ContactsOf(target);
    contacts.insert(contacts.end(), more.begin(), more.end());
    const std::string refusal = Singleton<WireConnectivity>::Instance().CheckConnection(contacts);
    layer.SetStatusText(refusal.empty() ? kAllowed : refusal);
    return refusal.empty();
}

void WireState::Highlight(const End& e, bool on) {
    // A wire's junction to be shows its marker with the preview instead.
    if (Contact* c = ContactOf(e))
        c->SetHighlight(on);
}

std::unique_ptr<WireNode> WireState::JunctionNode(const End& e, const DPoint& at,
                                                  int& hostId) const {
    auto node =
        std::make_unique<WireNode>(&GetSheet().GetLayer(), 0.0, 0.0, WireNode::kDefaultSize);
    hostId = 0;
    if (CompoundWire* w = WireOf(e)) {
        w->PlaceNodeOnWire(at, node.get());
        hostId = w->GetObjectId();
    }
    return node;
}

Contact* WireState::BandStart() const {
    return m_startNode ? m_startNode.get() : ContactOf(m_start);
}

Contact* WireState::TargetEnd() const {
    return m_target.wireId ? m_endNode.get() : ContactOf(m_target);
}

// The preview is made as the wire will be: from the start to the far end, in
// the net it will join, owned by the chip of the last wire end's wire or else
// by its ends' chip. A wire between two nets joins them: the start's net is
// kept (with the target's reference contact when the target's net is driven),
// and neither net's objects are obstacles to it.
std::unique_ptr<CompoundWire> WireState::NewPreview(Contact* far) const {
    SchematicSheet& sheet = GetSheet();
    auto w = std::make_unique<CompoundWire>(kPreviewName, &sheet.GetLayer(),
                                            sheet.GetAvoidanceObjects());
    w->SetColor(kPreviewColour);
    w->ConnectEnd(BandStart(), 0);
    w->ConnectEnd(far, 1);
    Drawable* owner = nullptr;
    std::array<int, 2> nets{-1, -1}; // the start's and the target's
    const std::array<int, 2> hosts{m_startWireId, far == m_endNode.get() ? m_endWireId : 0};
    for (int k = 0; k < 2; ++k)
        if (auto* host = dynamic_cast<CompoundWire*>(GetObjectById(hosts[k]))) {
            nets[k] = host->GetMeshIndex();
            owner = host->GetOwner();
        }
    auto& meshes = Singleton<WireMeshManager>::Instance();
    if (nets[0] != -1 && meshes.IsValidIndex(nets[1]) && meshes.HasDriver(nets[1]))
        w->SetRoutingNet(nets[1], nets[0]);
    else if (nets[0] != -1)
        w->SetRoutingNet(nets[0], nets[1]);
    else
        w->SetRoutingNet(nets[1]);
    if (!owner && !w->IsOnChipPinNet())
        owner = w->EndsChip();
    w->SetOwner(owner);
    return w;
}

void WireState::RoutePreview() {
    m_routedZoom = GetSheet().GetLayer().GetZoom();
    m_preview->SetRouteMethod(m_routeMethod);
    m_preview->Reroute();
    // Routing attaches a wire to its ends; the preview holds no contact.
    m_preview->DetachFromEndContacts();
}

void WireState::DeletePreview() {
    m_preview.reset();
    m_cursorNode.reset();
}

void WireState::ShowPreviewToTarget() {
    if (m_bandDrawn || !m_bandShown)
        return;
    Contact* far = TargetEnd();
    // A preview to the same target (a junction that moved along its wire) is
    // routed again, any other made afresh.
    if (!far || !m_preview || m_cursorNode ||
        (m_preview->GetEndId(0) != far->GetObjectId() &&
         m_preview->GetEndId(1) != far->GetObjectId())) {
        DeletePreview();
        if (far)
            m_preview = NewPreview(far);
    }
    if (m_preview)
        RoutePreview();
    DrawBand();
}

void WireState::ShowPreviewToCursor(const DPoint& p) {
    if (m_bandDrawn || !m_bandShown)
        return;
    if (m_preview && m_cursorNode) {
        m_cursorNode->SetContactPosition(p);
    } else {
        DeletePreview();
        m_cursorNode =
            std::make_unique<WireNode>(&GetSheet().GetLayer(), p.x, p.y, WireNode::kDefaultSize);
        m_preview = NewPreview(m_cursorNode.get());
    }
    RoutePreview();
    DrawBand();
}

void WireState::ToggleBandPicture() {
    if (!m_bandPath.empty())
        m_view.DrawRubberPath(m_bandPath, kPreviewColour);
    for (const IRect& marker : m_bandMarkers)
        m_view.DrawRubberMarker(marker, kPreviewColour);
}

void WireState::DrawBand() {
    if (m_bandDrawn || !m_bandShown || !m_preview)
        return;
    const GrafUtil& layer = GetSheet().GetLayer();
    m_bandPath.clear();
    for (const DPoint& p : m_preview->GetPoints())
        m_bandPath.push_back(layer.WorldToDevice(p, true));
    m_bandMarkers.clear();
    for (const WireNode* node : {m_startNode.get(), m_target.wireId ? m_endNode.get() : nullptr})
        if (node) {
            const DPoint c = node->GetPosition();
            m_bandMarkers.push_back(
                layer.WorldToDeviceRect(DRect(c.x - kMarkerRadius, c.y - kMarkerRadius,
                                              c.x + kMarkerRadius, c.y + kMarkerRadius),
                                        true));
        }
    ToggleBandPicture();
    m_bandDrawn = true;
}

void WireState::EraseBand() {
    if (!m_bandDrawn)
        return;
    ToggleBandPicture();
    m_bandDrawn = false;
}

void WireState::OnLButtonDown(int, int x, int y) {
    if (m_clickPending) {
        m_clickPending = false; // this press ends a click-started wire
        return;
    }
    if (m_target.IsEmpty()) {
        m_clickPending = false;
        return;
    }
    const GrafUtil& layer = GetSheet().GetLayer();
    const DPoint pointer = layer.DeviceToWorld(x, y, true);
    m_routeMethod = GetSheet().GetWirePreferences().routeMethod;
    EraseBand();
    DeletePreview();
    m_start = m_target;
    m_target = End{};
    m_endNode.reset();
    m_startPoint = PointOf(m_start, IPoint{x, y});
    if (m_start.wireId) {
        // The wire starts at a junction on the pressed wire.
        m_startAt = pointer;
        m_startNode = JunctionNode(m_start, m_startAt, m_startWireId);
        m_startPoint = layer.WorldToDevice(m_startNode->GetPosition(), true);
    }
    m_clickPending = true;
    m_view.EnableToolTips(false);
    m_view.UpdateNow();
    m_bandShown = true;
    m_bandEnd = pointer;
}

void WireState::OnMouseMove(int flags, int x, int y) {
    if (!m_start.IsEmpty() && (flags & kMkLButton) &&
        std::abs(x - m_startPoint.x) >= kDragDistance &&
        std::abs(y - m_startPoint.y) >= kDragDistance)
        m_clickPending = false; // the press became a drag
    const DPoint pointer = GetSheet().GetLayer().DeviceToWorld(x, y, true);
    const End q = FindTargetAt(x, y);
    const End old = m_target;
    if (!m_target.IsEmpty()) {
        // The same contact: nothing changes; on the same wire the junction
        // follows the pointer.
        if (q == m_target && (!m_target.wireId || pointer == m_targetAt))
            return;
        if (!(q == m_target)) {
            Highlight(m_target, false);
            m_target = End{};
        }
    }
    if (m_target.IsEmpty() && !q.IsEmpty() && !(q == m_start)) {
        bool ok = false;
        if (m_start.IsEmpty()) {
            // A start: a free contact, or a wire.
            Contact* c = ContactOf(q);
            ok = c ? c->CanAttachWire(nullptr) && !c->GetCachedConnection() : true;
            GetSheet().GetLayer().SetStatusText(ok ? kPurpose : kHeldContact);
        } else {
            ok = CanConnect(m_start, q);
        }
        if (ok) {
            m_target = q;
            m_targetPoint = IPoint{x, y};
            Highlight(m_target, true);
            if (m_noEntryCursor) {
                GetSheet().GetLayer().SetCursorResource(kCursorWiring);
                m_noEntryCursor = false;
            }
        }
    }
    if (m_target.IsEmpty() && !m_noEntryCursor) {
        GetSheet().GetLayer().SetCursorResource(kCursorNoEntry);
        m_noEntryCursor = true;
    }
    if (!m_target.wireId && m_endNode) {
        EraseBand();
        DeletePreview();
        m_endNode.reset();
        m_endWireId = 0;
    }
    if (m_target.wireId) {
        // The junction to be on the target wire, where the pointer is.
        m_targetAt = pointer;
        m_targetPoint = IPoint{x, y};
        if (m_endNode && m_endWireId == m_target.wireId)
            WireOf(m_target)->PlaceNodeOnWire(m_targetAt, m_endNode.get());
        else
            m_endNode = JunctionNode(m_target, m_targetAt, m_endWireId);
    }
    Contact* far = TargetEnd();
    const DPoint farEnd = far ? ContactCentre(*far) : pointer;
    if (!m_bandShown || (farEnd == m_bandEnd && m_target == old && m_preview))
        return;
    EraseBand();
    if (far)
        ShowPreviewToTarget();
    else
        ShowPreviewToCursor(pointer);
    m_bandEnd = farEnd;
}

bool WireState::MakeWire() {
    Contact* a = ContactOf(m_start);
    Contact* b = ContactOf(m_target);
    // A wire end reaches its net through one of the net's contacts.
    auto viaWire = [](const End& e) -> Contact* {
        std::vector<Contact*> contacts;
        CompoundWire* w = dynamic_cast<CompoundWire*>(GetObjectById(e.wireId));
        if (!w)
            return nullptr;
        for (int end = 0; end < 2; ++end) {
            Contact* c = w->GetEndContact(end);
            if (c && c->GetObjectType() == kObjectContact)
                return c;
        }
        auto& nets = Singleton<WireMeshManager>::Instance();
        nets.GetContactsOfMesh(w->GetMeshIndex(), contacts);
        return contacts.empty() ? nullptr : contacts.front();
    };
    if (!a)
        a = viaWire(m_start);
    if (!b)
        b = viaWire(m_target);
    if (!a || !b)
        return false;
    // The preview goes first: the wire takes its place.
    DeletePreview();
    std::array<std::optional<WireJunction>, 2> junctions;
    if (m_start.wireId)
        junctions[0] = WireJunction{WireOf(m_start), m_startAt};
    if (m_target.wireId)
        junctions[1] = WireJunction{WireOf(m_target), m_targetAt};
    SchematicSheet& sheet = GetSheet();
    const size_t before = sheet.GetWires().size();
    try {
        Singleton<WireMeshManager>::Instance().ConnectContacts(a, b, junctions);
    } catch (const KvError& e) {
        sheet.GetLayer().SetStatusText(e.what());
        return false;
    }
    if (sheet.GetWires().size() <= before)
        return false;
    CompoundWire* made = sheet.GetWires().back();
    if (made->GetRouteMethod() != m_routeMethod) {
        made->SetRouteMethod(m_routeMethod);
        made->Reroute();
    }
    sheet.m_rerouteOnDraw = true;
    m_view.InvalidateAll();
    return true;
}

void WireState::OnLButtonUp(int, int x, int y) {
    if (m_clickPending) {
        m_routeMethod = GetSheet().GetWirePreferences().routeMethod;
        m_view.CaptureMouse(); // the wire follows the pointer until the next press
        return;
    }
    (void)x;
    (void)y;
    EraseBand();
    m_bandShown = false;
    const bool made = !m_start.IsEmpty() && !m_target.IsEmpty() && !(m_start == m_target) &&
                      CanConnect(m_start, m_target) && MakeWire();
    if (!made)
        m_view.PlaySoundFile(kRefusalSound);
    Finish();
}

void WireState::Finish() {
    DeletePreview();
    Highlight(m_target, false);
    Highlight(m_start, false);
    m_start = m_target = End{};
    m_startNode.reset();
    m_endNode.reset();
    m_startWireId = m_endWireId = 0;
    m_view.EnableToolTips(true);
    if (m_oneShot)
        m_view.SetState(std::make_unique<EditState>(m_view)); // deletes this state
}

void WireState::OnRButtonUp(int, int x, int y) {
    if (!m_start.IsEmpty()) {
        // This wire's route method steps on; the preview takes it.
        EraseBand();
        m_routeMethod = (m_routeMethod + 1) % 3;
        if (m_preview)
            RoutePreview();
        DrawBand();
        return;
    }
    // The sheet's general menu; the chosen command goes to the view.
    SelectionManager& selection = Singleton<SelectionManager>::Instance();
    ContextMenu menu;
    SelectionManager::BuildGeneralMenu(menu);
    selection.GreyUnavailable(menu);
    if (const int chosen = m_view.RunContextMenu(menu, x, y))
        m_view.PostViewCommand(chosen);
}

void WireState::OnChar(int character, int, int) {
    if ((character != 's' && character != 'S') || m_target.IsEmpty())
        return;
    const IPoint p = m_target.wireId && m_endNode
                         ? GetSheet().GetLayer().WorldToDevice(m_endNode->GetPosition(), true)
                         : PointOf(m_target, m_targetPoint);
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    OnLButtonDown(0, x, y);
    OnLButtonUp(0, x, y);
}

void WireState::BeforeScroll() {
    EraseBand();
}

void WireState::AfterScroll() {
    // A zoom moves the pixel grid that the route is made on (the view lays the
    // sheet out for it first): the preview is routed again, as a click would
    // make the wire now.
    if (m_preview && !m_bandDrawn && GetSheet().GetLayer().GetZoom() != m_routedZoom)
        RoutePreview();
    DrawBand();
}

void StartWiring(ViewHost& view, IPoint at) {
    view.Post([&view, at] {
        auto state = std::make_unique<WireState>(view);
        state->SetOneShot(true);
        WireState* wiring = state.get();
        view.SetState(std::move(state));
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        wiring->OnMouseMove(0, x, y);
        wiring->OnLButtonDown(kMkLButton, x, y);
    });
}
