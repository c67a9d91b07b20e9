/*
 * Models a terminal that holds at most one wire and yields a value during a simulation run.
 * Questions about the wider net go to the functions in ContactNetServices; while these are empty
 * the contact has no driver and no router line. PrepareSimulation makes the variable sets and
 * caches the driver, GetValueAt and RunValueSlot read through that cache, and ReleaseSimulation
 * drops both. The wire, owner and linked object are kept as ids and looked up on use, so callers
 * must expect null.
 */
#include "circuit/Contact.h"

#include <cmath>

#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "foundation/Singleton.h"

Contact::Contact(const std::string& name, Drawable* owner, int contactType, double extent)
    : m_contactType(contactType), m_width(extent), m_height(extent) {
    m_name = name;
    m_objectType = kObjectContact;
    if (owner)
        SetOwner(owner);
}

Contact::~Contact() = default;

chip* Contact::GetOwnerChip() const {
    Drawable* owner = GetOwner();
    if (!owner)
        return nullptr;
    // By class, not by type code: the type code of a sheet object can be set.
    if (chip* c = dynamic_cast<chip*>(owner))
        return c;
    // Looks one level further up, for a contact whose owner is a part on a chip; a null owner
    // there casts to null.
    return dynamic_cast<chip*>(owner->GetOwner());
}

bool Contact::SetOrientation(const std::string& side, double edge) {
    if (side != "top" && side != "bottom" && side != "left" && side != "right")
        return false;
    m_side = side;
    m_edge = edge;
    return true;
}

DRect Contact::GetRect() const {
    return DRect(m_position.x, m_position.y, m_position.x + m_width, m_position.y + m_height);
}

double Contact::DistanceTo(const DPoint& p) const {
    double cx = m_position.x + m_width / 2, cy = m_position.y + m_height / 2;
    return std::hypot(p.x - cx, p.y - cy);
}

// Right and bottom edges are outside: with left 10 and right 20, x = 10 hits and x = 20 misses.
// The initial all-zero rectangle therefore contains no point.
int Contact::ContainsPoint(int x, int y) {
    return x >= m_devLeft && x < m_devRight && y >= m_devTop && y < m_devBottom;
}

void Contact::SetDeviceRect(int left, int top, int right, int bottom) {
    m_devLeft = left;
    m_devTop = top;
    m_devRight = right;
    m_devBottom = bottom;
}

void Contact::GetDeviceRect(int& left, int& top, int& right, int& bottom) const {
    left = m_devLeft;
    top = m_devTop;
    right = m_devRight;
    bottom = m_devBottom;
}

void Contact::SetHighlight(bool on) {
    if (m_highlight == on)
        return;
    m_highlight = on;
    Invalidate();
}

bool Contact::AttachWire(Drawable* w, int) {
    if (!w)
        return false;
    // While object 7 is held and registered, wire 9 is refused; once id 7 resolves to null, 9
    // replaces it. Attaching 7 again succeeds and changes nothing.
    if (m_wireId != 0 && m_wireId != w->GetObjectId() && GetObjectById(m_wireId))
        return false;
    m_wireId = w->GetObjectId();
    return true;
}

int Contact::DetachWire(Drawable* w) {
    // A detach from a wire that is not the held one must leave the link intact.
    if (!w || m_wireId != w->GetObjectId())
        return 0;
    m_wireId = 0;
    return 1;
}

bool Contact::CanAttachWire(Drawable* w) const {
    if (m_wireId == 0 || !GetObjectById(m_wireId))
        return true;
    return w && w->GetObjectId() == m_wireId;
}

Drawable* Contact::GetCachedConnection() const {
    return GetObjectById(m_wireId);
}

Contact* Contact::FindDrivingContact() const {
    auto& net = Singleton<ContactNetServices>::Instance();
    return net.findDrivingContact ? net.findDrivingContact(*this) : nullptr;
}

bool Contact::getEquiPotentialContactConnectionsForRouter(std::string& line) const {
    auto& net = Singleton<ContactNetServices>::Instance();
    line.clear();
    return net.routerLine ? net.routerLine(*this, line) : false;
}

int Contact::PrepareSimulation() {
    m_inputSet = std::make_unique<ClockedVariableSet>(m_name, 0.0);
    m_outputSet = std::make_unique<ClockedVariableSet>(m_name, 0.0);
    m_simValue = m_lastValue = 0.0;
    // The nets do not change during a run: the driver is found once.
    m_runDriver = IsOutputType() ? nullptr : FindDrivingContact();
    // Tells a cached null driver from one not yet looked up, so an undriven input does not search
    // the nets on each read.
    m_runDriverKnown = true;
    return 1;
}

int Contact::ReleaseSimulation() {
    m_inputSet.reset();
    m_outputSet.reset();
    m_runDriverKnown = false;
    m_runDriver = nullptr;
    return 1;
}

ClockedVariableSet* Contact::ResolveLinkedContact() const {
    Contact* driver = FindDrivingContact();
    if (!driver)
        return nullptr;
    return driver->GetOutputSet() ? driver->GetOutputSet() : m_inputSet.get();
}

Drawable* Contact::GetLinkedObject() const {
    return m_linkedObjectId ? GetObjectById(m_linkedObjectId) : nullptr;
}

int Contact::CheckConnections(const chip* c) {
    m_checkText = "\n\n";
    // The owner's name is written only into a failure's text.
    auto ownerName = [this] { return GetOwner() ? GetOwner()->GetName() : std::string(); };
    if (!c) {
        const std::string owner = ownerName();
        m_checkText += "The contact \"" + m_name + "\" of \"" + owner + "\" is on no chip.";
        return 0;
    }
    // Pins 20 and 21 skip this test, as their signal may come from outside. Having no driver, or a
    // driver on no chip, passes.
    if (m_contactType >= 0 && m_contactType <= 7) {
        Contact* driver = FindDrivingContact();
        chip* from = driver ? driver->GetOwnerChip() : nullptr;
        if (from && from != c) {
            const std::string owner = ownerName();
            m_checkText += "The contact \"" + m_name + "\" of \"" + owner +
                           "\" is driven from the chip \"" + from->GetName() +
                           "\"; a signal reaches another chip only through its IO cells.";
            return 0;
        }
    }
    return 1;
}

// Keeps the precedence of GetValueAt: own value, signal source, driver. The pointer refers to a
// member of this contact or its driver, so it is valid only while that object lives, and reading
// through it does not update m_lastValue.
const double* Contact::RunValueSlot() const {
    if (IsOutputType())
        return &m_simValue;
    if (RunValueSource())
        return nullptr;
    const Contact* driver = m_runDriverKnown ? m_runDriver : FindDrivingContact();
    if (driver && driver != this && driver->IsOutputType())
        return &driver->m_simValue;
    return nullptr;
}

ContactValueSource* Contact::RunValueSource() const {
    if (!IsType20Or21())
        return nullptr;
    // A probe set directly wins over the linked object, which counts only if its class is also a
    // ContactValueSource.
    if (m_sourceProbe)
        return m_sourceProbe;
    return dynamic_cast<ContactValueSource*>(GetLinkedObject());
}

double Contact::GetValueAt(double t) {
    if (IsOutputType()) {
        m_lastValue = m_simValue;
        return m_lastValue;
    }
    if (ContactValueSource* source = RunValueSource()) {
        m_lastValue = source->GetValueAt(t, m_name);
        return m_lastValue;
    }
    Contact* driver = m_runDriverKnown ? m_runDriver : FindDrivingContact();
    // If non-output contacts A and B name each other as driver, A asks B and B asks A; the second
    // entry into A finds depth 1 and yields 0.0, which ends the recursion.
    if (driver && driver != this && m_valueDepth == 0) {
        ++m_valueDepth;
        m_lastValue = driver->GetValueAt(t);
        --m_valueDepth;
    } else {
        m_lastValue = 0.0;
    }
    return m_lastValue;
}
