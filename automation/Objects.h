// The automation objects of KD20, one class per interface (the class name is
// the interface name without its "I", followed by "Object"). Each class's
// interface is built once (its static Spec()), in the source file of its
// group: AppObjects.cpp (application, workspace, document), CustomProperties.cpp,
// ChipObjects.cpp (chips, chip clocks, IO cells), CamObjects.cpp (CAMs, their
// parameters and options, contacts, nets).
#pragma once

#include "automation/AutomationServer.h"
#include "automation/CustomProperties.h"
#include "cam/CamType.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CAMg;
class Contact;
class chip;

namespace automation {

class ChipsObject;
class CamsObject;
class WorkspaceObject;
class DocumentObject;

// --- application, workspace, document ---------------------------------------------------

class CamLibrariesObject;
class SimulatorObject;

class ApplicationObject : public AutoObject {
public:
    explicit ApplicationObject(AutomationServer& server);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return Ref(); }
    WorkspaceObject* workspace = nullptr;
    DocumentObject* document = nullptr;
    CustomPropertiesObject* properties = nullptr;
    CamLibrariesObject* libraries = nullptr;
    SimulatorObject* simulator = nullptr;
};

// --- the simulator, its probes and signal generators ---------------------------------------

class ProbesObject;
class SignalGeneratorsObject;

class SimulatorObject : public AutoObject {
public:
    explicit SimulatorObject(AutomationServer& server);
    static const InterfaceSpec& Spec();
    ProbesObject* probes = nullptr;
    SignalGeneratorsObject* generators = nullptr;
};

// The view's oscilloscope probes (or signal generators), newest first; one
// object per probe for as long as the probe lives.
class ProbeListObject : public CollectionObject {
public:
    using CollectionObject::CollectionObject;
    AutoObject* ObjectOfProbe(const void* probe);

protected:
    // The objects of the probes in their order, made for new probes; the
    // objects of deleted probes leave the bus.
    template <class Object, class Probe>
    std::vector<AutoObject*> SyncItems(const std::vector<Probe*>& probes, const char* name);

private:
    std::vector<std::pair<const void*, AutoObject*>> m_map;
};

class ProbesObject : public ProbeListObject {
public:
    explicit ProbesObject(AutomationServer& server);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override;
    std::vector<AutoObject*> Items() override;
};

class SignalGeneratorsObject : public ProbeListObject {
public:
    explicit SignalGeneratorsObject(AutomationServer& server);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override;
    std::vector<AutoObject*> Items() override;
};

class WorkspaceObject : public AutoObject {
public:
    explicit WorkspaceObject(AutomationServer& server);
    static const InterfaceSpec& Spec();
    ChipsObject* chips = nullptr;
    CamsObject* cams = nullptr; // the CAMs that lie in no chip
};

class DocumentObject : public AutoObject {
public:
    explicit DocumentObject(AutomationServer& server);
    static const InterfaceSpec& Spec();
};

// --- CAM libraries and CAM types ------------------------------------------------------

class CamLibraryObject;
class CamTypeObject;
class CamTypesObject;

// The library folders directly under the CAM library folder whose names are
// accepted, listed once when the application object is made.
class CamLibrariesObject : public CollectionObject {
public:
    explicit CamLibrariesObject(AutomationServer& server);
    static const InterfaceSpec& Spec();
    std::vector<AutoObject*> Items() override { return {m_items.begin(), m_items.end()}; }
    bool KnowsNames() const override { return true; }
    AutoObject* ByName(const std::string& name) override;
    std::string UnknownName(const std::string& name) const override {
        return "No such library: " + name;
    }
    CamLibraryObject* Find(const std::string& name) const;
    // A library object of that name made for a placed CAM whose library is not listed.
    CamLibraryObject* Extra(const std::string& name);
    // The shared type object of a placed CAM (by module id, version and library).
    CamTypeObject* TypeOfCam(const CAMg& cam);

private:
    std::vector<CamLibraryObject*> m_items;
    std::vector<CamLibraryObject*> m_extra;
    std::vector<CamTypeObject*> m_placedTypes;
};

class CamLibraryObject : public AutoObject {
public:
    CamLibraryObject(AutomationServer& server, const std::string& name);
    static const InterfaceSpec& Spec();
    const std::string& Name() const { return m_name; }
    CamTypesObject* types = nullptr;

private:
    std::string m_name;
};

class CamTypesObject : public CollectionObject {
public:
    CamTypesObject(AutomationServer& server, CamLibraryObject& library);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_library.Ref(); }
    std::vector<AutoObject*> Items() override { return {m_items.begin(), m_items.end()}; }
    bool KnowsNames() const override { return true; }
    AutoObject* ByName(const std::string& name) override;
    std::string UnknownName(const std::string& name) const override {
        return "No such cam type: " + m_library.Name() + "\\" + name;
    }

private:
    CamLibraryObject& m_library;
    std::vector<CamTypeObject*> m_items;
};

class CamTypeObject : public AutoObject {
public:
    // A .cam file of the library (by its file title), or a placed CAM's type.
    CamTypeObject(AutomationServer& server, CamLibraryObject& library, const std::string& title);
    CamTypeObject(AutomationServer& server, CamLibraryObject& library, const CAMg& cam);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_library.Ref(); }
    const std::string& Title() const { return m_title; }
    CamLibraryObject& Library() const { return m_library; }
    const CamType& Record() const;

private:
    CamLibraryObject& m_library;
    std::string m_title;
    std::unique_ptr<CamType> m_record;
    bool m_initialised = false;
};

// --- chips --------------------------------------------------------------------------------

class ChipsObject : public CollectionObject {
public:
    explicit ChipsObject(AutomationServer& server);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override;
    std::vector<AutoObject*> Items() override;
    bool KnowsNames() const override { return true; }
    AutoObject* ByName(const std::string& name) override;
    std::string UnknownName(const std::string& name) const override { return "No such chip: " + name; }
};

class ChipClocksObject;
class IOCellsObject;
class ChipResourcesObject;

class ChipObject : public AutoObject {
public:
    ChipObject(AutomationServer& server, chip& c);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override;
    chip& Chip() const { return m_chip; }

    CamsObject* cams = nullptr;
    IOCellsObject* ioCells = nullptr;
    ChipClocksObject* clocks = nullptr;
    CustomPropertiesObject* properties = nullptr;
    ChipResourcesObject* resources = nullptr;

private:
    chip& m_chip;
};

// --- chip resources and CABs ------------------------------------------------------------------

class ResourceTypesObject;
class CabObject;

class ChipResourcesObject : public AutoObject {
public:
    ChipResourcesObject(AutomationServer& server, ChipObject& owner);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_owner.Ref(); }
    ChipObject& Owner() const { return m_owner; }
    ResourceTypesObject* types = nullptr;
    CollectionObject* cabs = nullptr;

private:
    ChipObject& m_owner;
};

// The resource types of the chip (cab 0) or of one CAB (1-based), by name.
class ResourceTypesObject : public CollectionObject {
public:
    ResourceTypesObject(AutomationServer& server, ChipObject& owner, int cab);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override;
    std::vector<AutoObject*> Items() override;
    bool KnowsNames() const override { return true; }
    AutoObject* ByName(const std::string& name) override;
    std::string UnknownName(const std::string& name) const override {
        return "No such resource type: " + name;
    }
    ChipObject& Owner() const { return m_owner; }
    int Cab() const { return m_cab; }

private:
    AutoObject* Of(const std::string& name);
    ChipObject& m_owner;
    int m_cab;
    std::map<std::string, AutoObject*> m_byName;
};

class ChipClockObject;

class ChipClocksObject : public CollectionObject {
public:
    ChipClocksObject(AutomationServer& server, ChipObject& owner);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_owner.Ref(); }
    std::vector<AutoObject*> Items() override;
    bool KnowsNames() const override { return true; }
    // Item by a clock name, a type number or a clock object's path.
    AutoObject& ItemOfValue(const Value& v);
    ChipClockObject* OfType(int type) const;
    ChipObject& Owner() const { return m_owner; }

private:
    ChipObject& m_owner;
    std::vector<ChipClockObject*> m_clocks;
};

class ChipClockObject : public AutoObject {
public:
    ChipClockObject(AutomationServer& server, ChipObject& owner, int type);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_owner.Ref(); }
    int Type() const { return m_type; }
    ChipObject& Owner() const { return m_owner; }

private:
    ChipObject& m_owner;
    int m_type;
};

class IOCellsObject : public CollectionObject {
public:
    IOCellsObject(AutomationServer& server, ChipObject& owner);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_owner.Ref(); }
    std::vector<AutoObject*> Items() override;
    bool KnowsNames() const override { return true; }
    AutoObject* ByName(const std::string& name) override;
    std::string UnknownName(const std::string& name) const override { return "No such cam: " + name; }

private:
    ChipObject& m_owner;
};

// --- CAMs ----------------------------------------------------------------------------------

class CamsObject : public CollectionObject {
public:
    // owner: the chip object, or null for the CAMs that lie in no chip.
    CamsObject(AutomationServer& server, ChipObject* owner);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override;
    std::vector<AutoObject*> Items() override;
    bool KnowsNames() const override { return true; }
    AutoObject* ByName(const std::string& name) override;
    std::string UnknownName(const std::string& name) const override { return "No such cam: " + name; }
    chip* OwnerChip() const;

private:
    ChipObject* m_owner;
};

class CamParametersObject;
class CamOptionsObject;
class ContactsObject;
class CamClocksObject;
class LutObject;

// The CAM object among items (CamObjects) whose instance name is name; null when none.
AutoObject* CamNamed(const std::vector<AutoObject*>& items, const std::string& name);

class CamObject : public AutoObject {
public:
    CamObject(AutomationServer& server, CAMg& cam, bool ioCell);
    static const InterfaceSpec& Spec();
    static const InterfaceSpec& IOCellSpec();
    ObjectPath ParentRef() const override;
    CAMg& Cam() const { return m_cam; }
    bool IsIOCell() const { return m_ioCell; }

    CamParametersObject* parameters = nullptr;
    CamOptionsObject* options = nullptr;
    ContactsObject* contacts = nullptr;
    CustomPropertiesObject* properties = nullptr;
    CamClocksObject* clocks = nullptr;
    LutObject* lut = nullptr; // made when a client first asks for the table

private:
    CAMg& m_cam;
    bool m_ioCell;
};

// --- CAM clocks and look-up tables ----------------------------------------------------------

class CamClockObject;

class CamClocksObject : public CollectionObject {
public:
    CamClocksObject(AutomationServer& server, CamObject& owner);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_owner.Ref(); }
    std::vector<AutoObject*> Items() override;
    AutoObject& ItemOfValue(const Value& v);
    CamObject& Owner() const { return m_owner; }

private:
    CamObject& m_owner;
    std::vector<CamClockObject*> m_clocks;
};

class CamClockObject : public AutoObject {
public:
    CamClockObject(AutomationServer& server, CamObject& owner, int index);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_owner.Ref(); }
    // 0..5 for clock A..F; the automation type is -1 - index.
    int Index() const { return m_index; }
    std::string Letter() const { return std::string(1, static_cast<char>('a' + m_index)); }
    std::string Name() const { return std::string("Clock ") + static_cast<char>('A' + m_index); }
    CamObject& Owner() const { return m_owner; }
    // The chip clock the input follows; refuses an input the CAM does not use.
    int Assignment() const;

private:
    CamObject& m_owner;
    int m_index;
};

class LutEntryObject;

class LutObject : public AutoObject {
public:
    LutObject(AutomationServer& server, CamObject& owner);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_owner.Ref(); }
    CamObject& Owner() const { return m_owner; }
    int Count() const { return static_cast<int>(m_entries.size()); }
    const std::vector<LutEntryObject*>& Entries() const { return m_entries; }
    // The table text (requested, or realised), after the integrity checks.
    std::string ReadTable(bool realized) const;
    // Stores the text and runs the dialog equations.
    void WriteTable(const std::string& text) const;
    void CheckIndex(int index) const;

private:
    CamObject& m_owner;
    std::vector<LutEntryObject*> m_entries;
};

class LutEntryObject : public AutoObject {
public:
    LutEntryObject(AutomationServer& server, LutObject& table, int index);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_table.Ref(); }
    LutObject& Table() const { return m_table; }
    int Index() const { return m_index; }

private:
    LutObject& m_table;
    int m_index;
};

// Whether the CAM currently uses a look-up table.
bool UsesLut(CAMg& cam);

class CamParameterObject;

class CamParametersObject : public CollectionObject {
public:
    CamParametersObject(AutomationServer& server, CamObject& owner);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_owner.Ref(); }
    std::vector<AutoObject*> Items() override;
    bool KnowsNames() const override { return true; }
    AutoObject* ByName(const std::string& name) override;
    std::string UnknownName(const std::string& name) const override {
        return "No such parameter: " + name;
    }
    CamObject& Owner() const { return m_owner; }

private:
    CamParameterObject* Of(const std::string& name);
    CamObject& m_owner;
    std::map<std::string, CamParameterObject*> m_byName;
};

class CamParameterObject : public AutoObject {
public:
    CamParameterObject(AutomationServer& server, CamObject& owner, const std::string& name);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_owner.Ref(); }
    const std::string& Name() const { return m_name; }
    const std::string& Description() const { return m_description; }
    CamObject& Owner() const { return m_owner; }
    // Refuses a parameter that the CAM's current settings do not have.
    void CheckValid() const;

private:
    CamObject& m_owner;
    std::string m_name;
    std::string m_description;
};

class CamOptionObject;
class CamOptionChoiceObject;

class CamOptionsObject : public CollectionObject {
public:
    CamOptionsObject(AutomationServer& server, CamObject& owner);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_owner.Ref(); }
    std::vector<AutoObject*> Items() override;
    bool KnowsNames() const override { return true; }
    AutoObject* ByName(const std::string& name) override;
    std::string UnknownName(const std::string& name) const override {
        return "No such option: " + name;
    }

private:
    CamOptionObject* Of(const std::string& name);
    CamObject& m_owner;
    std::map<std::string, CamOptionObject*> m_byName;
};

class CamOptionChoicesObject;

class CamOptionObject : public AutoObject {
public:
    CamOptionObject(AutomationServer& server, CamObject& owner, const std::string& name);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_owner.Ref(); }
    const std::string& Name() const { return m_name; }
    CamObject& Owner() const { return m_owner; }
    // The option's radio item of the CAM's current dialog; refuses when there is none.
    int RadioIndex() const;
    CamOptionChoicesObject* choices = nullptr;

private:
    CamObject& m_owner;
    std::string m_name;
};

class CamOptionChoicesObject : public CollectionObject {
public:
    CamOptionChoicesObject(AutomationServer& server, CamOptionObject& owner);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_owner.Ref(); }
    std::vector<AutoObject*> Items() override;
    bool KnowsNames() const override { return true; }
    AutoObject* ByName(const std::string& name) override;
    std::string UnknownName(const std::string& name) const override {
        return "No such option: " + name;
    }
    CamOptionChoiceObject* Of(const std::string& name);
    CamOptionObject& Owner() const { return m_owner; }

private:
    CamOptionObject& m_owner;
    std::map<std::string, CamOptionChoiceObject*> m_byName;
};

class CamOptionChoiceObject : public AutoObject {
public:
    CamOptionChoiceObject(AutomationServer& server, CamOptionObject& option,
                          const std::string& name);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_option.Ref(); }
    const std::string& Name() const { return m_name; }
    CamOptionObject& Option() const { return m_option; }
    // The choice's index in its option; refuses an invalid option or choice.
    int Index() const;
    // Selects this choice as the CAM's dialog would (see CamObjects.cpp).
    void Select();

private:
    CamOptionObject& m_option;
    std::string m_name;
};

// --- contacts and nets -------------------------------------------------------------------

class ContactObject;

class ContactsObject : public CollectionObject {
public:
    // The contacts of a CAM (cam set) or of a net (mesh set).
    ContactsObject(AutomationServer& server, CamObject* cam, WireMeshObject* mesh);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override;
    std::vector<AutoObject*> Items() override;
    bool KnowsNames() const override { return true; }
    AutoObject* ByName(const std::string& name) override;
    std::string UnknownName(const std::string& name) const override {
        return "No such contact: " + name;
    }
    // The CAM set's object of that contact name (made on first use).
    ContactObject* Of(const std::string& name);

private:
    CamObject* m_cam;
    WireMeshObject* m_mesh;
    std::map<std::string, ContactObject*> m_byName;
};

class ContactObject : public AutoObject {
public:
    ContactObject(AutomationServer& server, CamObject& owner, const std::string& name);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_owner.Ref(); }
    CamObject& Owner() const { return m_owner; }
    const std::string& Name() const { return m_name; }
    // The contact itself; refuses with "\"name\" is not currently a valid contact.".
    Contact& Resolve() const;

private:
    CamObject& m_owner;
    std::string m_name;
};

class WireMeshObject : public AutoObject {
public:
    WireMeshObject(AutomationServer& server, int index);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override;
    int Index() const { return m_index; }
    ContactsObject* contacts = nullptr;

private:
    int m_index;
};

// The divisor that a requested clock frequency f asks of its source: source / f
// when that lies within 1e-9 (relative) of a whole number of at least 1, that
// number; otherwise -1.
int WholeDivisor(double source, double f);

// Whether a CAM type's CHIPVERSION: entries hold the chip's part name ("KV641R4"): one entry
// equal to it, byte for byte (an entry that merely contains it does not count).
bool ListsChipPart(const std::vector<std::string>& chipVersions, const std::string& part);

// The contact that a client names: an IContact path, "cam\contact" or
// "chip\cam\contact" (peer: relative to the contact a wire starts from).
ContactObject& ResolveContactArgument(AutomationServer& server, const Value& v);
ContactObject& ResolvePeerContact(AutomationServer& server, const Value& v, ContactObject& from);

} // namespace automation
