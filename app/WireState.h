// WireState: the edit state in which the user draws one wire between two
// contacts (or from a contact to a wire, or between two wires).
//
// A press on a target starts the wire; either a drag to a second target and
// the release, or a release without a drag, a move and a second click,
// completes it. While the pointer moves, the target under it (a contact hit
// directly, a wire hit directly, else the nearest free contact within 100
// sheet units) is highlighted only when the connectivity rules allow the two
// nets to be joined; the status bar then says "Place wires using click and
// drag operations.", else the rules' refusal, with the no-entry cursor (a
// contact that already holds a wire is refused with kHeldContact). A
// straight exclusive-or line shows the wire to be. A right click while drawing
// steps the wire's route method (0, 1, 2, 0 ...); 's' clicks the target.
//
// The wire itself is made by the nets (WireMeshManager::ConnectContacts): a
// contact that holds a wire (and a wire) joins through a node on the net's
// wire nearest the other end, which splits that wire.
//
// A one-shot state (the "Connect Wire" command, a press on a contact or on a
// wire's body in the default edit state) returns to a new EditState after one
// wire, made or refused.
#pragma once

#include <vector>

#include "app/ViewState.h"

class CompoundWire;
class Contact;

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
    // The target at the client point (see above); empty when none.
    End FindTargetAt(int x, int y);
    // Whether the two ends may be wired; the verdict goes to the status bar.
    bool CanConnect(const End& start, const End& target);
    const End& GetTarget() const { return m_target; }
    const End& GetStart() const { return m_start; }
    int GetRouteMethod() const { return m_routeMethod; }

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
    void DrawBand();
    void EraseBand();
    bool MakeWire();
    void Finish();

    bool m_oneShot = false;
    bool m_clickPending = false;
    bool m_noEntryCursor = false;
    bool m_bandDrawn = false;
    End m_start;
    End m_target;
    IPoint m_startPoint{};
    IPoint m_targetPoint{};
    IPoint m_bandFrom{};
    IPoint m_bandTo{};
    int m_routeMethod = 2;
};

// Starts a one-shot wiring state at the client point, after the current
// message (the "Connect Wire" command of a contact or wire).
void StartWiring(ViewHost& view, IPoint at);
