// WireNode: a junction on the sheet where up to three compound wires meet
// (object type 3, contact type 33 NODE_CONTACT_TYPE). It belongs to no CAM and
// is not drawn; its wires meet at its centre. Nodes are owned by
// WireNodeManager.
//
// The node keeps its wires by object id (resolved through the object-id
// registry), so a deleted wire reads as gone, never as a dangling pointer. At
// most three wires, none listed twice.
//
// Positions are sheet units: the node's position is its centre, snapped to the
// device pixel grid of its drawing layer. Hit tests take client pixels; without
// a drawing layer one pixel is one sheet unit.
//
// Saved form: a "KV20_Saved_Contact" variable block (the net block carries the
// nodes of a net, see docs/wiring.md):
//
//   SAVED_VARIABLES: "KV20_Saved_Contact"
//   "ContactType" STRING_VARIABLE: NODE_CONTACT_TYPE
//   "objectId"    INTEGER_VARIABLE: <the node's id when saved>
//   "name"        STRING_VARIABLE: <name, EMPTY: when none>
//   "x"           DOUBLE_VARIABLE: <centre x, unscaled>
//   "y"           DOUBLE_VARIABLE: <centre y, unscaled>
//   "size"        DOUBLE_VARIABLE: <half the side of the hit square>
//   "checksum"    VARIABLES_CHECKSUM: ...
//   ENDSAVED_VARIABLES:
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "circuit/Contact.h"
#include "foundation/GenericVariable.h"

class GrafUtil;

// What a node needs of the view that shows it: repainting an area. The view
// installs itself (WireNode::SetView); a node without a view repaints nothing.
class WiringView {
public:
    virtual ~WiringView() = default;
    // Repaints that area of the sheet (sheet units).
    virtual void InvalidateSheetRect(const DRect& area) = 0;
};

// A wire whose drawing can be highlighted: the compound wire implements it, so
// that a highlighted node highlights its wires.
class HighlightableWire {
public:
    virtual ~HighlightableWire() = default;
    virtual void SetHighlight(bool on) = 0;
};

// What a node asks of the nets (Singleton<WireNodeNetServices>; installed by the
// net registry). Empty: there are no nets, and a node leaves none.
struct WireNodeNetServices {
    // Removes the object from the net of that index.
    std::function<void(Drawable& object, int meshIndex)> removeFromMesh;
};

// One wire attached to a node.
struct WireInfo {
    int wireId = 0;   // object id of the attached wire (not owned)
    int attached = 0; // 1 once the wire attached
};

class WireNode : public Contact {
public:
    static constexpr int kMaxWires = 3;
    static constexpr double kRectHalfSide = 0.45; // the node's rectangle: centre +- 0.45
    static constexpr double kDefaultSize = 0.1;   // the size the wiring state gives a node
    static constexpr const char* kSavedBlockName = "KV20_Saved_Contact";

    // A node centred on (x, y) (snapped to the layer's pixel grid) with the
    // given size (half the side of its hit square).
    WireNode(GrafUtil* layer, double x, double y, double size);
    // Leaves the node's net (when it is in one), then releases the id.
    ~WireNode() override;

    const char* GetRuntimeClass() const override { return "WireNode"; }
    void SetName(const std::string& name) override { m_name = name; }
    // The node when the client point lies strictly inside centre +- size.
    Drawable* ObjectAtPoint(int x, int y) override { return ContainsPoint(x, y) ? this : nullptr; }
    int ContainsPoint(int x, int y) override;
    void Invalidate() override;
    void saveCircuitVariables(LineArray& lines) override;
    // Takes the name, centre (times the layer's file coordinate scale) and size
    // of a saved block; while the registry translates ids, the stored id is
    // recorded as meaning this node. Non-finite numbers are not taken. The
    // contact type stays 33. False when the block is not a node's.
    bool RestoreFromVariables(const GenericVariableList& variables) override;
    // The saved block's variables, in their order.
    GenericVariableList ToVariables() const;
    // True for a saved contact block whose "ContactType" is NODE_CONTACT_TYPE.
    static bool IsNodeBlock(const GenericVariableList& variables);

    // Snaps the point to the device pixel grid and makes it the centre.
    void SetContactPosition(const DPoint& p) override;
    void SetNodeSize(double size) { SetSize(size, size); }
    double GetNodeSize() const;
    void SetPositionAndSize(double x, double y, double size);
    // The square centre +- 0.45 (the contact rectangle of a node; Contact's
    // GetRect treats the position as a corner and does not apply).
    DRect GetRect() const;

    // Wires (the index of Contact's form is not used).
    bool AttachWire(Drawable* w, int index) override;
    int DetachWire(Drawable* w) override;
    bool CanAttachWire(Drawable* w) const override;
    const std::vector<WireInfo>& GetWireInfos() const { return m_wireInfos; }
    int GetWireCount() const { return static_cast<int>(m_wireInfos.size()); }
    // The attached wire at that position, null when out of range or gone.
    Drawable* GetWire(int index) const;
    bool HasWire(const Drawable* w) const;

    // Highlights the node and every attached wire. Nothing happens when the
    // value is the current one. True when switching off.
    bool SetHighlight(bool on);
    bool IsNodeHighlighted() const { return m_highlighted; }

    // Set while an end drag of one of the node's wires holds it and it slides
    // along the merged partner wire.
    void SetSlidingOnPartner() { m_slidingOnPartner = true; }
    void ClearSlidingOnPartner() { m_slidingOnPartner = false; }
    bool IsSlidingOnPartner() const { return m_slidingOnPartner; }

    void SetView(WiringView* view) { m_view = view; }
    WiringView* GetView() const { return m_view; }

private:
    int FindWire(const Drawable* w) const;

    bool m_highlighted = false;
    bool m_slidingOnPartner = false;
    std::vector<WireInfo> m_wireInfos;
    WiringView* m_view = nullptr; // not owned
};

// A node made from a saved contact block (NODE_CONTACT_TYPE) on the layer,
// shown in the view; null for a block of another contact type.
std::unique_ptr<WireNode> MakeWireNodeFromVariables(const GenericVariableList& variables,
                                                    GrafUtil* layer, WiringView* view);
