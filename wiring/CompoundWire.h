// CompoundWire: the wire the user sees and edits on the sheet (object type 5).
//
// A polyline in world units between two end objects, each a contact of a CAM,
// IO cell or chip, or a wire node. The wire keeps its two end ids and a route
// method; its router (wiring/WireRouter.h) computes the polyline whenever the
// wire is created, loaded, moved or told to reroute. Every compound wire
// belongs to one net (WireMeshManager, by index in the net id), which gives it
// its colour and label.
//
// Point list: with n points, points[0] touches the end-0 contact, points[1] is
// the exit point outside the end-0 owner, points[n-2] the exit of end 1 and
// points[n-1] the end-1 contact point. Segment i joins points[i] and
// points[i+1]; the first and last segments are the stubs, segments 1..n-3 the
// interior ones. A routed wire has at least 4 points; below 4 points the wire
// is never hit, shows no handles and is not invalidated.
//
// Ownership: the sheet's wire list owns the wires (WireSheet::GetWires); the
// destructor leaves the net, detaches from both end contacts and unlinks the
// wire from the sheet. The router is owned; the sheet's obstacle list is not.
//
// Hit tests take device pixels of the wiring layer (with the scroll origin);
// everything else is world units.
//
// Parts in other files: routing, joining and splitting in
// CompoundWireRouting.cpp; the circuit-file block in CompoundWireBlock.cpp;
// the segment drag and the wire's context menu and commands in
// CompoundWireDrag.cpp.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "circuit/wire.h"
#include "wiring/WireNode.h"
#include "wiring/WireRouter.h"
#include "wiring/WireSheet.h"

class cStdioFileArray;

class CompoundWire : public wire, public HighlightableWire {
public:
    static constexpr int kDefaultRouteMethod = 2;
    static constexpr double kHandleSize = 0.35;   // side of a segment handle's square
    static constexpr double kObstacleHalf = 0.45; // half side of a point's obstacle square
    static constexpr const char* kBlockName = "KV20_compound_wire";

    // A wire on the layer over the sheet's obstacle list (both may be null and
    // set later: SetGrafUtil, SetOwnerView).
    CompoundWire(const std::string& name, GrafUtil* layer, const AvoidanceList* obstacles);
    ~CompoundWire() override;

    const char* GetRuntimeClass() const override { return "CompoundWire"; }
    void Invalidate() override;
    // The wire itself when HitTest accepts the device point, else null.
    Drawable* ObjectAtPoint(int x, int y) override { return HitTest(x, y) ? this : nullptr; }
    // Appends the wire's block (only when both end objects exist).
    void saveCircuitVariables(LineArray& lines) override;
    // Maps the stored chip, driver and end ids after a read or paste.
    void UpdateReferenceIds() override;
    // The tooltip: design-rule text, the net's name and its driver.
    std::string GetInfoText() override;
    // The "Wire Context Menu" with its marks (colour, route method, label
    // hidden); 0, the popup's index.
    int BuildContextMenu(ContextMenu* menu) override;
    // The wire commands (route method, colour, label, reroute); true when the
    // id was one of them (the document is then modified). "Connect Wire" is
    // the selection's, which starts the wiring state.
    bool OnContextCommand(int commandId) override;

    // ---- drawing and hit tests ------------------------------------------------
    // Reroutes first when asked and needed, then draws (nothing while the
    // edit flag is set or without points).
    virtual void Display(bool reroute, bool exclusiveOr);
    // 1 when the device point lies on the wire (within 2 pixels of a vertex,
    // or within the hit tolerance of a segment); the hit point is kept.
    virtual int HitTest(int x, int y);
    // The device rectangle of the bounds, grown by 1 pixel.
    virtual IRect GetDeviceBounds() const;
    // Draws (shown) or erases the handles of the interior segments.
    void TrackPoint(bool shown, bool exclusiveOr);
    // 1 on the handle of a horizontal interior segment, 2 of a vertical one,
    // else 0 (strictly inside the 0.35 square).
    int FindSegmentAt(int x, int y);
    DPoint GetHitPoint() const { return m_hitPoint; }
    // An interior segment that carries a handle: not degenerate, horizontal or
    // vertical.
    static bool HasHandle(const DPoint& a, const DPoint& b);
    // Whether the world point lies strictly inside the handle square (half
    // side 0.175) at the middle of a-b.
    static bool OnHandle(const DPoint& w, const DPoint& a, const DPoint& b);

    // ---- state ------------------------------------------------------------------
    void SetOwnerView(const AvoidanceList* obstacles) { m_avoidanceObjects = obstacles; }
    const AvoidanceList* GetAvoidanceList() const { return m_avoidanceObjects; }
    void SetEditFlag(bool suppress) { m_suppressDisplay = suppress; }
    bool GetEditMode() const { return m_handlesShown; }
    // Erases, stores and redraws when the value changes.
    void SetHighlight(bool on) override;
    bool IsHighlighted() const { return m_highlighted; }
    // Clears the highlight flag without redrawing (the net's recolouring).
    void ClearHighlightFlag() { m_highlighted = false; }
    // Stores the colour and recolours the end nodes; returns the previous one.
    KvColour SetColour(KvColour colour);
    // The attach result of the end whose id is objectId (end 0 first).
    void SetEndAttached(int objectId, int value);
    void SetEndAttachedAt(int end, int value);
    int GetEndAttached(int end) const { return m_endAttached[end == 0 ? 0 : 1]; }
    bool IsRouted() const { return m_routed; }
    bool IsEndDragActive() const { return m_endDragActive; }
    bool IsMergeResult() const { return m_isMergeResult; }
    bool IsNodeSegmentVertical() const { return m_nodeSegmentVertical; }
    int GetChipId() const { return m_chipId; }
    void SetChipId(int id) { m_chipId = id; }
    int GetDriverContactId() const { return m_driverContactId; }
    void SetDriverContactId(int id) { m_driverContactId = id; }
    CompoundWire* GetEndPartner() const { return m_endPartner; }
    int GetEndPartnerId() const;
    // The partner wires of a segment drag at the end-0 / end-1 nodes (set by
    // the segment drag of the editing code).
    void SetDragPartner(int end, CompoundWire* partner) {
        m_dragPartner[end == 0 ? 0 : 1] = partner;
    }
    int GetDragPartnerId(int end) const;
    WireRouter* GetRouter() const { return m_router.get(); }

    // ---- geometry -----------------------------------------------------------------
    // The world bounds of the points, from the first point on.
    void UpdateBounds();
    const DRect& GetBounds() const { return m_bounds; }
    // Moves every point and the bounds.
    void MoveBy(const DPoint& offset);
    // The sum of points[1]..points[n-2] and their number (0 below 3 points).
    DPoint SumInteriorPoints(int& count) const;
    // The squares (0.45 about each interior point) that the wire adds to the
    // sheet's obstacle list, head first; none for a wire of only its stubs.
    const std::vector<AvoidanceObject>& BuildAvoidanceObjects();
    // False below 4 points, else the router's IsRouteStillValid.
    bool IsRoutedPathValid();
    // The base's cached device rectangle: the bounds' device rectangle,
    // normalised, grown by 5 pixels.
    void RefreshDeviceRect();
    IRect GetCachedDeviceRect() const;

    // ---- routing, joining, splitting (CompoundWireRouting.cpp) ---------------------
    // 0, 1 or 2; other values are refused. Returns the previous method; does
    // not reroute.
    int SetRouteMethod(int method);
    int GetRouteMethod() const { return m_routeMethod; }
    // Routes the wire afresh; true when the router found a path.
    bool Reroute();
    // Exchanges the end ids when end 0 faces left or end 1 faces right, unless
    // the exchanged ends would be so too (both facing one side): the same ends
    // always give the same wire.
    void OrientEnds();
    // Trims a node end lying on the partner, then joins straight runs.
    void TidyRoute(bool routed);
    // Whether the segment a-b lies along an interior segment of this wire; j
    // is the end of the overlap (kNoPoint when the whole segment lies on it).
    bool FindCollinearOverlap(const DPoint& a, const DPoint& b, DPoint& j) const;
    // Called on the wire that ends at the node: joins the node's two other
    // wires into one and returns it (null when the node has only one other).
    CompoundWire* MergeAtNode(WireNode* node);
    // Called on the wire the node sits on: cuts it at the node; returns the
    // new piece (which runs from the old end 0 to the node).
    CompoundWire* Split(WireNode* node);
    // Moves the node onto the point of this wire nearest to p.
    void PlaceNodeOnWire(const DPoint& p, WireNode* node);
    bool IsOnChipPinNet() const;
    // The chip of the end owners: end 0's, else end 1's; none when both have
    // one and they differ.
    Drawable* EndsChip() const;
    // The net a wire that belongs to none yet is routed in (the wiring state's
    // preview of a wire that will join that net): its objects are no obstacles
    // to it, as to the net's own wires. -1: none. Without a net of its own
    // the wire reports it as its routing net. A wire that will join two nets
    // into one names the other as joined: its objects are no obstacles either.
    void SetRoutingNet(int net, int joined = -1) {
        m_routingNet = net;
        m_joinedNet = joined;
    }
    int GetRoutingNet() const { return m_meshId != -1 ? m_meshId : m_routingNet; }
    int GetJoinedRoutingNet() const { return m_meshId != -1 ? -1 : m_joinedNet; }
    void SaveRoutingState(CompoundWire* other, int targetFlag);
    void RestoreRoutingState(CompoundWire* other);
    // End drag: Prepare, any number of DragEnd, then EndEndDrag (the new piece
    // of the split partner, or null).
    void PrepareEndDrag(int end);
    void DragEnd(int end, bool redraw);
    CompoundWire* EndEndDrag(int end, bool findPartner);
    // Reroute command: PrepareReroute, Reroute, FinishReroute.
    void PrepareReroute();
    void FinishReroute();

    // ---- segment drag (CompoundWireDrag.cpp) -----------------------------------------
    // An interior horizontal or vertical segment is dragged sideways: Begin on
    // the press over its handle (with add, the segment joins those already
    // taken), DragSegmentTo on every move, CompleteDrag on the release. While
    // it lasts the wire is left out of the normal paint and drawn in XOR; a
    // junction node at an end slides along its other wires, which are joined
    // for the drag (MergeAtNode) and cut again at the end.
    static constexpr int kCursorSizeWE = 32644;
    static constexpr int kCursorSizeNS = 32645;
    static constexpr int kCursorSizeAll = 32646;
    static constexpr int kCursorNo = 32648;
    static constexpr int kCursorArrow = 32512;
    static constexpr double kSnapDistance = 0.3; // world units
    // The release point that cancels a drag: the segment goes back.
    static constexpr int kCancelPoint = -50;
    static constexpr const char* kErrorSound = "error.wav";
    // The menu's pictures: the colours on "Wire &Color", the custom colour's
    // swatch on "Custom", the route methods 0, 1, 2 on "&Reroute Wire(s)".
    static constexpr int kBitmapGreen = 6003;
    static constexpr int kBitmapYellow = 6010;
    static constexpr int kBitmapBlue = 6004;
    static constexpr int kBitmapCustom = 6005;
    static constexpr int kBitmapRouteMethod[3] = {6007, 6009, 6008};
    // Device point; true when a segment was taken.
    bool BeginSegmentDrag(int x, int y, bool add);
    // Moves the first taken segment to the device point; false without one.
    bool DragSegmentTo(int x, int y);
    // Ends the drag at the device point ((-50, -50) cancels): a refused
    // position puts the segment back and plays the error sound. True when the
    // wire had been dragged.
    bool CompleteDrag(int x, int y);
    bool IsSegmentDragging() const { return !m_dragSegments.empty(); }
    bool IsDragInvalid() const { return m_dragInvalid; }
    const std::vector<int>& GetDragSegments() const { return m_dragSegments; }
    const std::vector<int>& GetDragDirections() const { return m_dragDirections; }
    // The search of a partner wire: the interior segment that holds p for a
    // drag in that direction (SegHorizontal, SegVertical); s and t its ends.
    bool FindSegmentContaining(const DPoint& p, int direction, DPoint& s, DPoint& t) const;
    // Whether the taken segment i lies inside another wire's segment band.
    bool LiesOnOtherWire(int i) const;
    // Whether both segments next to the taken segment i are free of obstacles.
    bool AdjacentSegmentsFree(int i);
    // Whether every taken segment may stand where it is (keeps the stubs of
    // contact ends in place first).
    bool IsDragValid();
    // Runs the colour dialog (through the sheet); on OK the custom colour
    // becomes the choice and the wire's net takes it.
    void ChooseCustomColour();

    // ---- circuit-file block (CompoundWireBlock.cpp) ---------------------------------
    // Reads a block from lines start..end-1 (indexes of the array); start moves
    // behind what was read. 0, or -1 on failure. The errors number the lines from
    // index blockStart on (line 1), as in a block of their own.
    virtual int ReloadFromLines(const LineArray& lines, int& start, int end, int blockStart = 0);
    // Reads the variable block from the line source; -1 on failure.
    virtual int Load(cStdioFileArray& source);
    // The variables the writer writes, in their order.
    GenericVariableList ToVariables() const;
    // The errors of the last failed ReloadFromLines.
    const std::string& GetReadErrors() const { return m_readErrors; }

private:
    void DrawPolyline(GrafUtil& layer, KvColour colour, int penStyle);
    KvColour DrawColour() const;
    WireNode* EndNode(int end) const;
    void MoveNodeTo(WireNode* node, const DPoint& p);
    bool TidyNodeEnd(int end);
    int SetDragCursor();
    void SetDragInvalid(bool invalid);
    void SlideEndNodes(int i);
    void DisplayDragPicture();
    void ApplyNetColour(KvColour colour);
    void ChangeRouteMethod(int method);
    void EndDragPartners();

    // One end's partner segment of a segment drag: its ends and the node's
    // centre when the drag took the node.
    struct PartnerSegment {
        DPoint s{0, 0};
        DPoint t{0, 0};
        DPoint centre{0, 0};
    };

    bool m_suppressDisplay = false;
    bool m_segmentDragStarted = false;
    std::unique_ptr<WireRouter> m_router;
    int m_routeMethod = kDefaultRouteMethod;
    int m_savedRouteMethod = kDefaultRouteMethod;
    bool m_highlighted = false;
    bool m_fallbackActive = false;
    bool m_endDragActive = false;
    const AvoidanceList* m_avoidanceObjects = nullptr; // the sheet's, not owned
    std::vector<AvoidanceObject> m_ownAvoidanceObjects;
    CompoundWire* m_endPartner = nullptr;
    std::array<CompoundWire*, 2> m_dragPartner{nullptr, nullptr};
    std::array<WireNode*, 2> m_dragNode{nullptr, nullptr};
    std::array<PartnerSegment, 2> m_partnerSegment{};
    std::array<bool, 2> m_nodeAligned{false, false};
    std::vector<int> m_dragSegments;
    std::vector<int> m_dragDirections;
    std::vector<DPoint> m_dragStartPoints;
    std::vector<DPoint> m_dragEndPoints;
    bool m_dragInvalid = false;
    bool m_dragMoved = false;
    std::array<int, 2> m_endAttached{0, 0};
    bool m_handlesShown = false;
    bool m_endDragPrepared = false;
    DPoint m_hitPoint{0, 0};
    bool m_routed = true;
    WireNode* m_rerouteNode = nullptr;
    bool m_mergedForReroute = false;
    bool m_isMergeResult = false;
    DRect m_bounds{};
    bool m_nodeSegmentVertical = false;
    std::array<int, 3> m_pendingHandOver{-1, -1, -1}; // colour, route method, target flag
    int m_chipId = -1;
    int m_driverContactId = -1;
    int m_routingNet = -1;
    int m_joinedNet = -1;
    bool m_referencesUpdated = false;
    std::string m_readErrors;
};
