/*
 * Implements a wire junction that keeps its wires as object ids and looks them up again at each
 * use. Attaching a wire also carries the wire's net id over to the node, and the destructor uses
 * that id to take the node out of its net. Positions set through SetContactPosition, including
 * those from the constructor and from a restored block, are snapped when there is a drawing layer.
 * Saving and restoring go through one variable list whose contact type decides whether a block is
 * accepted.
 */
#include "wiring/WireNode.h"

#include <algorithm>
#include <cmath>

#include "circuit/ObjectRegistry.h"
#include "foundation/GrafUtil.h"
#include "foundation/Singleton.h"

WireNode::WireNode(GrafUtil* layer, double x, double y, double size)
    : Contact("", nullptr, kNodeContactType) {
    // The layer must be set before the position, because SetContactPosition snaps with it.
    m_grafUtil = layer;
    SetContactPosition(DPoint(x, y));
    SetNodeSize(size);
    m_objectType = kObjectWireNode;
    SetContactType(kNodeContactType);
    SetOffset(DPoint(0, 0));
}

WireNode::~WireNode() {
    // This runs in the destructor body, while the node's members and its Contact base are still
    // intact for the callback that receives the node.
    if (m_meshId != -1) {
        auto& nets = Singleton<WireNodeNetServices>::Instance();
        if (nets.removeFromMesh)
            nets.removeFromMesh(*this, m_meshId);
        m_meshId = -1;
    }
}

// ---- geometry ------------------------------------------------------------------

void WireNode::SetContactPosition(const DPoint& p) {
    m_position = m_grafUtil ? m_grafUtil->SnapToPixel(p) : p;
}

double WireNode::GetNodeSize() const {
    double w = 0, h = 0;
    GetSize(w, h);
    return w;
}

void WireNode::SetPositionAndSize(double x, double y, double size) {
    SetContactPosition(DPoint(x, y));
    SetNodeSize(size);
}

DRect WireNode::GetRect() const {
    return DRect(m_position.x - kRectHalfSide, m_position.y - kRectHalfSide,
                 m_position.x + kRectHalfSide, m_position.y + kRectHalfSide);
}

int WireNode::ContainsPoint(int x, int y) {
    DPoint w = m_grafUtil ? m_grafUtil->DeviceToWorld(x, y, true) : DPoint(x, y);
    double size = GetNodeSize();
    // The size is half the side: a node at (2, 3) with size 0.1 is tested against 1.9 to 2.1 in x
    // and 2.9 to 3.1 in y, a smaller square than the one GetRect gives for repainting.
    DRect square(m_position.x - size, m_position.y - size, m_position.x + size,
                 m_position.y + size);
    return square.PtInRect(w) ? 1 : 0;
}

void WireNode::Invalidate() {
    if (m_view)
        m_view->InvalidateSheetRect(GetRect());
}

// ---- wires ---------------------------------------------------------------------

int WireNode::FindWire(const Drawable* w) const {
    if (!w)
        return -1;
    for (std::size_t i = 0; i < m_wireInfos.size(); ++i)
        if (m_wireInfos[i].wireId == w->GetObjectId())
            return static_cast<int>(i);
    return -1;
}

bool WireNode::HasWire(const Drawable* w) const {
    return FindWire(w) >= 0;
}

Drawable* WireNode::GetWire(int index) const {
    if (index < 0 || index >= GetWireCount())
        return nullptr;
    return GetObjectById(m_wireInfos[index].wireId);
}

bool WireNode::AttachWire(Drawable* w, int) {
    if (!w)
        return false;
    // Checked before the limit, so attaching a listed wire again succeeds even on a full node and
    // still refreshes the net id below.
    bool already = HasWire(w);
    if (!already) {
        if (GetWireCount() >= kMaxWires)
            return false;
        m_wireInfos.push_back({w->GetObjectId(), 1});
    }
    // A wire without a net (-1) leaves the node's net id as it was.
    if (w->GetMeshIndex() != -1)
        m_meshId = w->GetMeshIndex();
    return true;
}

int WireNode::DetachWire(Drawable* w) {
    int i = FindWire(w);
    if (i < 0)
        return 0;
    // Later wires move down one index, so a loop that detaches while counting upward would skip
    // one.
    m_wireInfos.erase(m_wireInfos.begin() + i);
    return 1;
}

bool WireNode::CanAttachWire(Drawable* w) const {
    return HasWire(w) || GetWireCount() < kMaxWires;
}

bool WireNode::SetHighlight(bool on) {
    if (on == m_highlighted)
        return false;
    // Set before the wires are told, so a nested call with the same value returns at once.
    m_highlighted = on;
    Contact::SetHighlight(on);
    for (int i = 0; i < GetWireCount(); ++i)
        if (auto* w = dynamic_cast<HighlightableWire*>(GetWire(i)))
            w->SetHighlight(on);
    return !on;
}

// ---- saved block ---------------------------------------------------------------

GenericVariableList WireNode::ToVariables() const {
    GenericVariableList v;
    v.SetText("ContactType", ContactTypeName(kNodeContactType));
    v.SetInt("objectId", GetObjectId());
    v.SetText("name", m_name);
    v.SetDouble("x", m_position.x);
    v.SetDouble("y", m_position.y);
    v.SetDouble("size", GetNodeSize());
    return v;
}

void WireNode::saveCircuitVariables(LineArray& lines) {
    ToVariables().Write(lines, kSavedBlockName);
}

bool WireNode::IsNodeBlock(const GenericVariableList& variables) {
    std::string type;
    return variables.GetText("ContactType", type) && type == ContactTypeName(kNodeContactType);
}

bool WireNode::RestoreFromVariables(const GenericVariableList& variables) {
    if (!IsNodeBlock(variables))
        return false;
    int storedId = 0;
    // Ids below 1 are not recorded, and outside a translation the stored id is ignored.
    if (variables.GetInt("objectId", storedId) && storedId >= 1 &&
        Singleton<ObjectRegistry>::Instance().IsTranslating())
        MapOldIdToThis(storedId);
    std::string name;
    if (variables.GetText("name", name))
        m_name = name;
    double scale = m_grafUtil ? m_grafUtil->GetFileCoordinateScale() : 1.0;
    double x = m_position.x, y = m_position.y, size = GetNodeSize();
    // Each coordinate is judged alone, after scaling: with scale 2, a stored x of 5 becomes 10,
    // while a missing or non-finite y keeps the current one.
    bool hasX = variables.GetDouble("x", x) && std::isfinite(x * scale);
    bool hasY = variables.GetDouble("y", y) && std::isfinite(y * scale);
    DPoint centre(hasX ? x * scale : m_position.x, hasY ? y * scale : m_position.y);
    SetContactPosition(centre);
    if (variables.GetDouble("size", size) && std::isfinite(size) && size > 0)
        SetNodeSize(size);
    SetContactType(kNodeContactType);
    return true;
}

std::unique_ptr<WireNode> MakeWireNodeFromVariables(const GenericVariableList& variables,
                                                    GrafUtil* layer, WiringView* view) {
    if (!WireNode::IsNodeBlock(variables))
        return nullptr;
    // The origin and default size remain wherever the block has no usable value.
    auto node = std::make_unique<WireNode>(layer, 0.0, 0.0, WireNode::kDefaultSize);
    node->SetView(view);
    node->RestoreFromVariables(variables);
    return node;
}
