// What the wiring layer needs of the sheet that shows it, and the geometry
// shared by wires, routers and nets.
//
// The schematic sheet (the headless model of the view, document/SchematicSheet.h)
// implements WireSheet and makes itself the active sheet; the wiring code never
// includes the application. Compound wires, routers and nets reach the drawing
// layer, the wire list, the obstacle list, the selection and the wire
// preferences through it. Without an active sheet the wiring still works on a
// fallback drawing layer (10 pixels per sheet unit, zoom 1) and treats every
// object as unselected.
//
// Units: world (sheet) units unless a name says device (pixels).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/GrafUtil.h"
#include "wiring/WireNode.h"

class CompoundWire;
class Drawable;
class chip;

// One obstacle rectangle of the wire routers: a world rectangle and the id of
// the object it belongs to.
struct AvoidanceObject {
    DRect rect;
    int objectId = 0;
};
// The sheet's obstacle list, walked in order by the routers. The records of
// one compound wire are consecutive.
using AvoidanceList = std::vector<AvoidanceObject>;

// The named wire colours (COLORREF, red in the low byte).
inline constexpr KvColour kWireYellow = 0x00FFFF;
inline constexpr KvColour kWireGreen = 0x00FF00;
inline constexpr KvColour kWireBlue = 0xFFCC33; // the default

// The settings that apply to wires and nets created from now on (the "Wires"
// preferences page; its defaults when KD20.ini holds none).
struct WirePreferences {
    int routeMethod = 2;  // 0 straight, 1 vertical start, 2 horizontal start
    int colourChoice = 2; // 0 yellow, 1 green, 2 blue, other: customColour
    KvColour customColour = 0xFFFFFF;
    bool showNewLabel = true; // "Display label when new wire created"
    std::string labelFace = "Times New Roman";
    int labelWeight = 400;
    bool labelItalic = true;
    double labelScale = 8.0 / 12.0; // 8 points; 1.0 is a 12-point text

    // The colour of the colour choice.
    KvColour ChoiceColour() const;
};

// The process-wide custom wire colour of the wire menu's "Custom" item. It is
// 0 (none: the menu has no "Custom") until a colour is chosen with "Other...";
// a new wire does not reset it.
struct WireColours {
    KvColour customWireColour = 0;
    // Whether the last colour dialog of "Other..." ended with OK: the other
    // selected wires take the chosen colour only then.
    bool lastChoiceAccepted = true;
};

class WireSheet : public WiringView {
public:
    ~WireSheet() override = default;

    // The sheet's drawing layer (never null).
    virtual GrafUtil& GetLayer() = 0;
    // Whether the sheet is shown in a window or kept headless as a model of
    // one; both count as having a window for the label layout.
    virtual bool HasWindow() const { return true; }

    // The drawn wires in insertion order. The sheet owns them: it deletes the
    // ones left when the circuit is cleared. A wire unlinks itself from the
    // list in its destructor.
    virtual const std::vector<CompoundWire*>& GetWires() const = 0;
    virtual void AppendWire(CompoundWire* w) = 0;
    // Takes the wire out of the list without deleting it; false when not listed.
    virtual bool UnlinkWire(CompoundWire* w) = 0;

    // The obstacle list of the routers and its rebuild (CAMs, chip bands, the
    // wires' segment squares).
    virtual const AvoidanceList* GetAvoidanceObjects() const = 0;
    virtual void BuildObjectRectList() = 0;
    // Reroutes the wires whose route is no longer valid; with an object, only
    // the wires that end on it.
    virtual void RerouteWires(Drawable* only) = 0;
    // Removes a listed wire the way the deletion service does, then the wire
    // nodes left without wires (the nets call it to disconnect a contact).
    virtual void RemoveWireAndTidy(CompoundWire* w) = 0;

    // Selection and highlight colour.
    virtual bool IsSelected(const Drawable* object) const { return false; }
    virtual void Select(Drawable* object) {}
    // The selected objects in selection order.
    virtual std::vector<Drawable*> GetSelectedObjects() const { return {}; }
    virtual KvColour GetSelectionColour() const { return 0x0000FF; }
    // Design-rule marks of a wire: true with the pen style to draw it with.
    virtual bool MarksWire(const CompoundWire& w, int& penStyle) const { return false; }
    virtual std::string GetWireIssueText(const CompoundWire& w) const { return {}; }

    // Repaint requests in device pixels (with the scroll origin applied).
    virtual void InvalidateDeviceRect(const IRect& r, bool erase) {}
    virtual void InvalidatePolygon(const std::array<IPoint, 4>& corners) {}
    void InvalidateSheetRect(const DRect& area) override {}

    // The window repaints what was invalidated at once; a sound file of the
    // program folder is played (when the preferences allow sounds).
    virtual void UpdateWindow() {}
    virtual void PlaySoundFile(const std::string& path) {}
    // The colour dialog, starting at colour; false when it was cancelled (or
    // there is no window to ask in).
    virtual bool ChooseColour(KvColour& colour) { return false; }

    // The document changed; the oscilloscope traces are stale.
    virtual void SetModified() {}
    virtual void SetTracesStale() {}

    virtual const WirePreferences& GetWirePreferences() const = 0;

    // Heights of a chip's texts in world units: its type text above the
    // outline (measured at two-thirds scale) and its name label below it.
    virtual double ChipTypeTextHeight(const chip& c) { return 0.0; }
    virtual double ChipNameLabelHeight(const chip& c) { return 0.0; }
};

// The active sheet (null when none). The sheet sets itself.
WireSheet* GetActiveWireSheet();
void SetActiveWireSheet(WireSheet* sheet);
// The active sheet's drawing layer, else the fallback layer.
GrafUtil& WiringLayer();

// ---- geometry shared by wires, routers and nets --------------------------------

// The point the searches return when they find none.
inline const DPoint kNoPoint{-1.99e-99, -1.99e-99};
bool IsNoPoint(const DPoint& p);

// The direction of a dragged segment.
enum SegDirection : int { SegHorizontal = 1, SegVertical = 2 };

// Both values snapped to the device pixel grid of the wiring layer (axis 0: x,
// 1: y); true when they differ by at most n pixel sizes on that axis.
bool CoordsEqual(double a, double b, int axis, int n);
// Both points snapped; true when they are within 2 pixel sizes on each axis.
bool PointsCoincide(const DPoint& p, const DPoint& q);
