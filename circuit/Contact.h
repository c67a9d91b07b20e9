// Contact: a terminal of a CAM, an IO cell or a chip, and the base of wire nodes
// (object type 2).
//
// A plain contact holds at most one wire (by id). What a contact is connected to
// beyond its own wire (its equipotential net, the router line of the net) is
// known to the nets of the wiring code: they install ContactNetServices, which
// the contact asks. Without them a contact finds no driver and no router line.
//
// Simulation: PrepareSimulation makes the contact's input and output sets
// (ClockedVariableSet, owned); the CAM sets the simulated value of an output; an
// input reads its source (the driving contact, or a signal source attached to a
// chip pin of type 20 or 21).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "circuit/ClockedVariableSet.h"
#include "circuit/ContactTypes.h"
#include "circuit/Drawable.h"

class chip;
class Contact;
class GenericVariableList;

// A signal source attached to a chip pin (a generator probe); it is set and
// cleared only by the source itself.
class ContactValueSource {
public:
    virtual ~ContactValueSource() = default;
    virtual double GetValueAt(double t, const std::string& contactName) = 0;
};

// Installed by the nets (Singleton<ContactNetServices>); empty functions mean
// "no nets": no driver, not connected.
struct ContactNetServices {
    // The output-type contact (or voltage source) that drives the contact's net.
    std::function<Contact*(const Contact&)> findDrivingContact;
    // The router line of the contact's net; false when the contact is not connected.
    std::function<bool(const Contact&, std::string&)> routerLine;
};

class Contact : public Drawable {
public:
    static constexpr double kDefaultSize = 50.0;   // the contact's size (50, 50)
    static constexpr double kDefaultExtent = 0.45; // sheet units: a CAM pin's 2.0 x 0.225

    // A contact of the owner (a CAM, IO cell or chip; may be null), of the given
    // extent (width and height in sheet units).
    Contact(const std::string& name, Drawable* owner, int contactType = 0,
            double extent = kDefaultExtent);
    ~Contact() override;

    const char* GetRuntimeClass() const override { return "Contact"; }
    // Whether the device point lies in the contact's device rectangle (left and
    // top edges inside); false before the drawing code set the rectangle.
    int ContainsPoint(int x, int y) override;
    void SetDeviceRect(int left, int top, int right, int bottom);
    void GetDeviceRect(int& left, int& top, int& right, int& bottom) const;

    int GetContactType() const { return m_contactType; }
    void SetContactType(int type) { m_contactType = type; }
    bool IsInputType() const { return IsInputContactType(m_contactType); }
    bool IsOutputType() const { return IsOutputContactType(m_contactType); }
    bool IsType20Or21() const { return ::IsType20Or21(m_contactType); }

    Drawable* GetOwnerObject() const { return GetOwner(); }
    // The chip of the contact's owner (the owner itself when it is a chip).
    chip* GetOwnerChip() const;

    // Side of the owner the contact faces: "top", "bottom", "left" or "right";
    // false (and nothing changes) for another text.
    bool SetOrientation(const std::string& side, double edge);
    const std::string& GetOrientation() const { return m_side; }
    double GetEdge() const { return m_edge; }
    void SetLeadLength(double length) { m_leadLength = length; }
    double GetLeadLength() const { return m_leadLength; }
    void SetPinOffset(int x, int y) {
        m_pinOffsetX = x;
        m_pinOffsetY = y;
    }
    int GetPinOffsetX() const { return m_pinOffsetX; }
    int GetPinOffsetY() const { return m_pinOffsetY; }
    virtual void SetContactPosition(const DPoint& p) { m_position = p; }
    // The extent: width and height in sheet units.
    void GetExtent(double& width, double& height) const {
        width = m_width;
        height = m_height;
    }
    void SetExtent(double width, double height) {
        m_width = width;
        m_height = height;
    }
    // The size given when the contact is made or updated ((50, 50) for a CAM pin).
    void GetSize(double& width, double& height) const {
        width = m_sizeX;
        height = m_sizeY;
    }
    void SetSize(double width, double height) {
        m_sizeX = width;
        m_sizeY = height;
    }
    // The contact's rectangle in sheet units (position = its top-left corner,
    // the extent its size).
    DRect GetRect() const;
    // Distance of a sheet point from the contact's centre.
    double DistanceTo(const DPoint& p) const;

    // Sample clock of the pin line: 0..3 CLOCKA..CLOCKD, 4 none stated,
    // 5 several, 6 NOCLOCK.
    int GetSampleClock() const { return m_sampleClock; }
    void SetSampleClock(int code) { m_sampleClock = code; }
    bool IsValidOnPhase1() const { return m_validPhase1; }
    bool IsValidOnPhase2() const { return m_validPhase2; }
    void SetValidPhases(bool phase1, bool phase2) {
        m_validPhase1 = phase1;
        m_validPhase2 = phase2;
    }

    // Stores the flag; invalidates the contact when it changed.
    void SetHighlight(bool on);
    bool IsHighlighted() const { return m_highlight; }

    // Restores the contact from its saved variables (wire nodes read from a net
    // block override it); false when the contact has nothing to restore.
    virtual bool RestoreFromVariables(const GenericVariableList& variables) { return false; }

    // The wire (or node) the contact holds, by id.
    virtual bool AttachWire(Drawable* w, int index);
    virtual int DetachWire(Drawable* w);
    virtual bool CanAttachWire(Drawable* w) const;
    // The held wire, or null when none or when it is gone.
    Drawable* GetCachedConnection() const;
    int GetHeldWireId() const { return m_wireId; }

    Contact* FindDrivingContact() const;
    bool HasDrivingContact() const { return FindDrivingContact() != nullptr; }
    // The router line of the contact's net; false when not connected.
    bool getEquiPotentialContactConnectionsForRouter(std::string& line) const;

    // Source link of an in-chip input (cleared when its wire is removed).
    void SetSourceLinkId(int id) { m_sourceLinkId = id; }
    int GetSourceLinkId() const { return m_sourceLinkId; }
    void SetSourceProbe(ContactValueSource* source) { m_sourceProbe = source; }
    ContactValueSource* GetSourceProbe() const { return m_sourceProbe; }
    // The object linked to a chip pin (a signal-source probe or a simulator
    // voltage source), by id: null when none or when it is gone. When it is also
    // a ContactValueSource, GetValueAt of a pin of type 20 or 21 asks it.
    void SetLinkedObject(Drawable* object) {
        m_linkedObjectId = object ? object->GetObjectId() : 0;
    }
    Drawable* GetLinkedObject() const;
    void SetScopeProbeId(int id) { m_scopeProbeId = id; }
    int GetScopeProbeId() const { return m_scopeProbeId; }

    // ---- simulation ----
    // Checks the contact against the chip it is simulated in and rebuilds its
    // check text ("\n\n" followed by what is wrong). 0 when the contact is not
    // ready: there is no chip, or an input inside the chip (types 0..7) is
    // driven by a contact of another chip.
    int CheckConnections(const chip* c);
    const std::string& GetCheckText() const { return m_checkText; }
    // 1; makes the input and output sets and finds the contact's driver once
    // for the run (the nets must not change until ReleaseSimulation).
    int PrepareSimulation();
    int ReleaseSimulation(); // 1; deletes them
    ClockedVariableSet* GetInputSet() const { return m_inputSet.get(); }
    ClockedVariableSet* GetOutputSet() const { return m_outputSet.get(); }
    // The set that feeds an input: the driver's output set, else none.
    ClockedVariableSet* ResolveLinkedContact() const;
    void SetSimulatedValue(double v) { m_simValue = v; }
    double GetSimulatedValue() const { return m_simValue; }
    // The value at time t (seconds): a driving contact its own simulated value;
    // an input its signal source's or its driver's value (0 when nothing drives
    // it). The result is kept as the last value.
    double GetValueAt(double t);
    double GetLastValue() const { return m_lastValue; }
    // Where GetValueAt takes its value during a run when that is a driving contact's simulated
    // value (this contact's own, or its run driver's): read through the pointer, it is the
    // same value without the call. Null when GetValueAt asks a signal source, a driver of
    // another kind or nothing.
    const double* RunValueSlot() const;
    // The signal source GetValueAt asks (a pin of type 20 or 21 with a source), else null.
    ContactValueSource* RunValueSource() const;

private:
    int m_contactType;
    std::string m_side = "left";
    double m_edge = 0.0;
    double m_leadLength = 0.0;
    int m_pinOffsetX = 0, m_pinOffsetY = 0;
    double m_width = kDefaultExtent, m_height = kDefaultExtent; // extent
    double m_sizeX = kDefaultSize, m_sizeY = kDefaultSize;
    int m_devLeft = 0, m_devTop = 0, m_devRight = 0, m_devBottom = 0;
    int m_sampleClock = 4;
    bool m_validPhase1 = false, m_validPhase2 = false;
    bool m_highlight = false;
    int m_wireId = 0;
    int m_sourceLinkId = 0;
    int m_scopeProbeId = 0;
    ContactValueSource* m_sourceProbe = nullptr;
    int m_linkedObjectId = 0;
    std::string m_checkText;
    std::unique_ptr<ClockedVariableSet> m_inputSet, m_outputSet;
    double m_simValue = 0.0;
    double m_lastValue = 0.0;
    int m_valueDepth = 0; // guards a driver loop in GetValueAt
    Contact* m_runDriver = nullptr; // the driver found by PrepareSimulation
    bool m_runDriverKnown = false;
};
