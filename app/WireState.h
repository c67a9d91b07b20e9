// WireState: the edit state in which the user draws one wire between two
// contacts (or from a contact to a wire, or between two wires).
//
// A press on a target starts the wire; either a drag to a second target and
// the release, or a release without a drag, a move and a second click,
// completes it. While the pointer moves, the target under it (a contact hit
// directly, a wire hit directly, else the nearest contact or wire within 100
// sheet units) is highlighted only when the connectivity rules allow the two
// nets to be joined; the status bar then says "Place wires using click and
// drag operations.", else the rules' refusal, with the no-entry cursor (a
// contact that already holds a wire is refused with kHeldContact). A right
// click while drawing steps the wire's route method (0, 1, 2, 0 ...), before
// a wire is started it opens the sheet's general menu; 's' clicks the target.
//
// While the pointer moves, a preview of the wire to be (kPreviewName, red)
// runs from the start to the target, or to a node that follows the pointer:
// it is routed on every move by the wire's own router over the sheet's
// obstacle list, with the route method, net and owner chip that the wire will
// get, so it shows the route that a click there makes (a route that the router
// cannot find shows as its straight fallback between the two exits). The view
// draws it as an exclusive-or polyline, with a marker on each junction to be;
// a scroll takes it off and draws it again, a zoom routes it again for the new
// pixel grid, and Esc, a lost focus or the end of the wire remove it.
//
// The wire itself is made by the nets (WireMeshManager::ConnectContacts): an
// end on a wire joins that wire's net through a node on that wire at its
// point nearest the point pressed (the start) or pointed at (the target),
// which splits the wire.
//
// A one-shot state (the "Connect Wire" command, a press on a contact or on a
// wire's body in the default edit state) returns to a new EditState after one
// wire, made or refused.
#pragma once

#include <memory>
#include <vector>

#include "app/ViewState.h"

class CompoundWire;
class Contact;
class WireNode;

class WireState : public ViewState {
public:
    static constexpr int kCursorWiring = 1011;
    static constexpr int kCursorNoEntry = 1142;
    static constexpr double kNearestDistance = 100.0; // sheet units
    static constexpr int kDragDistance = 4;           // client pixels, both ways
    static constexpr const char* kPurpose = "Place wires using click-and-drag operations";
    static constexpr const char* kAllowed = "Place wires using click and drag operations.";
    // A contact holds one wire: more wires reach it through a node on its wire.
    static constexpr const char* kHeldContact =
        "The contact already holds a wire. Connect to its wire instead.";
    static constexpr const char* kPreviewName = "Routing Wire";
    static constexpr KvColour kPreviewColour = 0x0000FF; // red
    static constexpr double kMarkerRadius = 0.1;         // sheet units

    explicit WireState(ViewHost& view);
    ~WireState() override;

    void SetOneShot(bool oneShot) { m_oneShot = oneShot; }

    void OnLButtonDown(int flags, int x, int y) override;
    void OnLButtonUp(int flags, int x, int y) override;
    void OnMouseMove(int flags, int x, int y) override;
    void OnRButtonDown(int, int, int) override {}
    void OnRButtonUp(int flags, int x, int y) override;
    void OnChar(int character, int repeat, int flags) override;
    void OnKeyDown(int, int, int) override {}
    void OnKeyUp(int, int, int) override {}
    bool OnCommand(int, long) override { return false; }
    void OnCaptureChanged(void*) override {}
    void BeforeScroll() override;
    void AfterScroll() override;

    // One end of the wire: a contact, or a point on a wire (the net's).
    struct End {
        int contactId = 0;
        int wireId = 0;
        bool IsEmpty() const { return contactId == 0 && wireId == 0; }
        friend bool operator==(const End&, const End&) = default;
    };
    // The target at the client point: a contact under it, a wire under it (at
    // its point nearest the pointer), else, when allowNearest is set, the
    // nearest contact or wire point within kNearestDistance (CAMs first, then
    // wires; the contacts of a CAM whose body is under the point do not
    // count). Empty when none.
    End FindTargetAt(int x, int y, bool allowNearest = true);
    // Whether the two ends may be wired; the verdict goes to the status bar.
    bool CanConnect(const End& start, const End& target);
    const End& GetTarget() const { return m_target; }
    const End& GetStart() const { return m_start; }
    int GetRouteMethod() const { return m_routeMethod; }
    // The preview of the wire being drawn (null before the pointer moved from
    // the start, and after the wire ended).
    const CompoundWire* GetPreview() const { return m_preview.get(); }

private:
    Contact* ContactOf(const End& e) const;
    CompoundWire* WireOf(const End& e) const;
    // The contacts the end brings into the net to be: a free contact itself,
    // a held contact or a wire all of its net's contacts.
    std::vector<Contact*> ContactsOf(const End& e) const;
    int NetOf(const End& e) const;
    // A client point of the end (a contact's centre; a wire's pressed point).
    IPoint PointOf(const End& e, IPoint fallback) const;
    void Highlight(const End& e, bool on);
    // A node on the end's wire at its point nearest the sheet point, where
    // the wire's junction would be; that wire's id goes to hostId.
    std::unique_ptr<WireNode> JunctionNode(const End& e, const DPoint& at, int& hostId) const;
    // What the preview runs from (the start contact or node) and to (the
    // target contact or node).
    Contact* BandStart() const;
    Contact* TargetEnd() const;
    void ShowPreviewToTarget();
    void ShowPreviewToCursor(const DPoint& p);
    std::unique_ptr<CompoundWire> NewPreview(Contact* far) const;
    void RoutePreview();
    void DeletePreview();
    void DrawBand();
    void EraseBand();
    // The band's picture: the preview's polyline and the junction markers.
    void ToggleBandPicture();
    bool MakeWire();
    void Finish();

    bool m_oneShot = false;
    bool m_clickPending = false;
    bool m_bandShown = false; // the preview is logically shown
    bool m_noEntryCursor = false;
    bool m_bandDrawn = false; // the preview is drawn on the view
    End m_start;
    End m_target;
    IPoint m_startPoint{};
    IPoint m_targetPoint{};
    // Nodes (declared before the preview, which ends on them and goes first).
    std::unique_ptr<WireNode> m_probeNode;  // the target search's point on a wire
    std::unique_ptr<WireNode> m_cursorNode; // the preview's far end at the pointer
    std::unique_ptr<WireNode> m_startNode;  // where the wire starts on a wire
    std::unique_ptr<WireNode> m_endNode;    // where it would end on the target wire
    int m_startWireId = 0;                  // the wires that carry them
    int m_endWireId = 0;
    DPoint m_startAt{0, 0};  // the sheet point pressed on the start wire
    DPoint m_targetAt{0, 0}; // the sheet point pointed at on the target wire
    std::unique_ptr<CompoundWire> m_preview;
    DPoint m_bandEnd{0, 0};         // the preview's far end (sheet units)
    double m_routedZoom = 0;        // the zoom the preview was routed at
    std::vector<IPoint> m_bandPath; // the picture as drawn (client pixels)
    std::vector<IRect> m_bandMarkers;
    int m_routeMethod = 2;
};

// Starts a one-shot wiring state at the client point, after the current
// message (the "Connect Wire" command of a contact or wire).
void StartWiring(ViewHost& view, IPoint at);
