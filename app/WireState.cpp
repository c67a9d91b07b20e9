#include "app/WireState.h"

#include <cmath>
#include <cstdlib>

#include "app/EditState.h"
#include "app/SchematicSheet.h"
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireConnectivity.h"
#include "wiring/WireMeshManager.h"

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

WireState::End WireState::FindTargetAt(int x, int y) {
    SchematicSheet& sheet = GetSheet();
    // A contact or a wire under the point.
    if (Contact* c = sheet.CamContactAt(x, y); c && c->GetObjectId() != m_start.contactId)
        return End{c->GetObjectId(), 0};
    if (CompoundWire* w = sheet.WireAt(x, y); w && w->GetObjectId() != m_start.wireId)
        return End{0, w->GetObjectId()};
    // Else the nearest free contact within reach.
    const DPoint p = sheet.GetLayer().DeviceToWorld(x, y, true);
    double best = kNearestDistance;
    Contact* nearest = nullptr;
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        for (const auto& contact : (*it)->GetContacts()) {
            if (contact->GetObjectId() == m_start.contactId || contact->GetCachedConnection())
                continue;
            const double d = contact->DistanceTo(p);
            if (d < best) {
                best = d;
                nearest = contact.get();
            }
        }
    return nearest ? End{nearest->GetObjectId(), 0} : End{};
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
    if (Contact* c = ContactOf(e))
        c->SetHighlight(on);
    else if (CompoundWire* w = WireOf(e))
        w->Invalidate();
}

void WireState::DrawBand() {
    if (m_bandDrawn || m_start.IsEmpty())
        return;
    m_view.DrawRubberLine(m_bandFrom, m_bandTo);
    m_bandDrawn = true;
}

void WireState::EraseBand() {
    if (!m_bandDrawn)
        return;
    m_view.DrawRubberLine(m_bandFrom, m_bandTo);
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
    m_routeMethod = GetSheet().GetWirePreferences().routeMethod;
    m_start = m_target;
    m_startPoint = PointOf(m_start, IPoint{x, y});
    m_target = End{};
    m_clickPending = true;
    m_view.EnableToolTips(false);
    EraseBand();
    m_view.UpdateNow();
    m_bandFrom = m_startPoint;
    m_bandTo = IPoint{x, y};
    DrawBand();
}

void WireState::OnMouseMove(int flags, int x, int y) {
    if (!m_start.IsEmpty() && (flags & kMkLButton) &&
        std::abs(x - m_startPoint.x) >= kDragDistance && std::abs(y - m_startPoint.y) >= kDragDistance)
        m_clickPending = false; // the press became a drag
    const End q = FindTargetAt(x, y);
    if (!m_target.IsEmpty()) {
        if (q == m_target) {
            m_bandTo = PointOf(m_target, m_targetPoint);
            return;
        }
        Highlight(m_target, false);
        m_target = End{};
    }
    if (!q.IsEmpty() && !(q == m_start)) {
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
    const IPoint far = m_target.IsEmpty() ? IPoint{x, y} : PointOf(m_target, IPoint{x, y});
    if (!m_start.IsEmpty() && (far.x != m_bandTo.x || far.y != m_bandTo.y)) {
        EraseBand();
        m_bandTo = far;
        DrawBand();
    }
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
    SchematicSheet& sheet = GetSheet();
    const size_t before = sheet.GetWires().size();
    try {
        Singleton<WireMeshManager>::Instance().ConnectContacts(a, b);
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
    const bool made = !m_start.IsEmpty() && !m_target.IsEmpty() && !(m_start == m_target) &&
                      CanConnect(m_start, m_target) && MakeWire();
    if (!made)
        m_view.PlaySoundFile(kRefusalSound);
    Finish();
}

void WireState::Finish() {
    Highlight(m_target, false);
    Highlight(m_start, false);
    m_start = m_target = End{};
    m_view.EnableToolTips(true);
    if (m_oneShot)
        m_view.SetState(std::make_unique<EditState>(m_view)); // deletes this state
}

void WireState::OnRButtonUp(int, int x, int y) {
    if (!m_start.IsEmpty()) {
        m_routeMethod = (m_routeMethod + 1) % 3;
        return;
    }
    (void)x;
    (void)y;
}

void WireState::OnChar(int character, int, int) {
    if ((character != 's' && character != 'S') || m_target.IsEmpty())
        return;
    const IPoint p = PointOf(m_target, m_targetPoint);
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    OnLButtonDown(0, x, y);
    OnLButtonUp(0, x, y);
}

void WireState::BeforeScroll() {
    EraseBand();
}

void WireState::AfterScroll() {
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
