// IChipResources, ICabs, ICab, IResourceTypes and IResourceType.
#include "automation/Objects.h"

#include "circuit/ChipData.h"

namespace automation {

namespace {

// Publishes a chip's resource counts, its CABs and the state of its resource panel to automation
// clients. ChipResourcesObject builds one type list for the whole chip and a CAB collection, and
// every CAB builds a type list of its own. Both kinds of list are the same class, told apart by a
// CAB number in which 0 stands for the chip itself. Counts are looked up in the chip data at each
// read, so the objects hold names and numbers, not copies of records.
[[noreturn]] void NotImplemented() {
    throw AutomationError(E_NOTIMPL, "Not implemented");
}

// Number 0 selects the chip's own map and any other number goes through GetCab. The result is null
// when GetCab has no such record, so callers must test it. The pointer refers into the chip data
// and is fetched again for each use here.
const ComponentMap* ComponentsOf(chip& c, int cab) {
    if (cab == 0)
        return &c.GetChipData().GetChipComponents();
    const CAB* record = c.GetChipData().GetCab(cab);
    return record ? &record->components : nullptr;
}

// One resource type, known only by its name and the list it belongs to. ResourceTypesObject::Of
// makes these and keeps one per name.
class ResourceTypeObject : public AutoObject {
public:
    ResourceTypeObject(AutomationServer& server, ResourceTypesObject& owner, const std::string& name)
        : AutoObject(server, Spec()), m_owner(owner), m_name(name) {}
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { NotImplemented(); }
    // The record's count and the part in use; 0 and 0 for a name not found.
    std::pair<int, int> Counts() const {
        // A CAB without a record and a name missing from the map both end in the same pair of
        // zeros, so a client can't tell the two cases apart.
        const ComponentMap* map = ComponentsOf(m_owner.Owner().Chip(), m_owner.Cab());
        if (!map)
            return {0, 0};
        const auto it = map->find(m_name);
        return it == map->end() ? std::pair<int, int>{0, 0}
                                : std::pair<int, int>{it->second.GetCount(), it->second.GetUsed()};
    }
    const std::string& Name() const { return m_name; }

private:
    ResourceTypesObject& m_owner;
    std::string m_name;
};

const InterfaceSpec& ResourceTypeObject::Spec() {
    // The table is built on the first call and shared by all instances afterwards, so the lambdas
    // must reach the object through their parameter and capture nothing of one instance.
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("IResourceType");
        SpecBuilder<ResourceTypeObject> b(s);
        b.Get("Name", "s", [](auto& o) { return Value(o.Name()); });
        b.Get("TotalCount", "i",
              [](auto& o) { return Value(static_cast<std::int32_t>(o.Counts().first)); });
        b.Get("UsedCount", "i",
              [](auto& o) { return Value(static_cast<std::int32_t>(o.Counts().second)); });
        b.Get("Components", "o", [](auto&) -> Value { NotImplemented(); });
        b.Get("Cab", "o", [](auto&) -> Value { NotImplemented(); });
        return s;
    }();
    return spec;
}

// A CAB as clients see it, holding its number and the list of its resource types.
class CabObject : public AutoObject {
public:
    CabObject(AutomationServer& server, ChipResourcesObject& owner, int number)
        : AutoObject(server, Spec()), m_owner(owner), m_number(number) {
        // The list gets the chip object and this CAB's number, which sends its lookups to the
        // CAB's record instead of the chip's own map.
        types = server.Make<ResourceTypesObject>("ResourceTypes", owner.Owner(), number);
        Own(types);
    }
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_owner.Ref(); }
    ChipResourcesObject& Owner() const { return m_owner; }
    int Number() const { return m_number; }
    // Set in the constructor and read by the ResourceTypes getter, which does not test it for
    // null.
    ResourceTypesObject* types = nullptr;

private:
    ChipResourcesObject& m_owner;
    int m_number;
};

const InterfaceSpec& CabObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICab");
        SpecBuilder<CabObject> b(s);
        // The first Owner is the chip's resources object and the second is the chip object.
        b.Get("Chip", "o", [](auto& o) { return Value(o.Owner().Owner().Ref()); });
        b.Get("CabNumber", "i", [](auto& o) { return Value(static_cast<std::int32_t>(o.Number())); });
        b.Get("LocationX", "d", [](auto&) -> Value { NotImplemented(); });
        b.Get("LocationY", "d", [](auto&) -> Value { NotImplemented(); });
        b.Get("ResourceTypes", "o", [](auto& o) { return Value(o.types->Ref()); });
        return s;
    }();
    return spec;
}

class CabsObject : public CollectionObject {
public:
    CabsObject(AutomationServer& server, ChipResourcesObject& owner)
        : CollectionObject(server, Spec()), m_owner(owner) {
        // The CAB count is read once, here. The collection keeps this size even if the chip data
        // later reports another count.
        const int count = owner.Owner().Chip().GetChipData().GetCabCount();
        // Numbering starts at 1 because ComponentsOf takes 0 to mean the whole chip.
        for (int n = 1; n <= count; ++n) {
            m_cabs.push_back(server.Make<CabObject>("Cab", owner, n));
            Own(m_cabs.back());
        }
    }
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_owner.Ref(); }
    // The order is that of the CAB numbers, and Item depends on it.
    std::vector<AutoObject*> Items() override { return {m_cabs.begin(), m_cabs.end()}; }

private:
    ChipResourcesObject& m_owner;
    std::vector<CabObject*> m_cabs;
};

const InterfaceSpec& CabsObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICabs");
        SpecBuilder<CabsObject> b(s);
        b.Get("Count", "i", [](auto& o) { return Value(static_cast<std::int32_t>(o.Items().size())); });
        // The CABs are numbered from 1.
        b.Method("Item", {{"index", "v"}}, "o", [](CabsObject& o, const CallArgs& a) {
            const std::int32_t n = ToInt32(a[0]);
            const std::vector<AutoObject*> items = o.Items();
            // With three CABs, 0 and 4 are refused while 3 passes and reads items[2].
            if (n < 1 || n > static_cast<std::int32_t>(items.size()))
                Fail("The requested member of the collection does not exist.");
            return Value(items[static_cast<std::size_t>(n - 1)]->Ref());
        });
        AddItemsMember(b);
        return s;
    }();
    return spec;
}

} // namespace

ChipResourcesObject::ChipResourcesObject(AutomationServer& server, ChipObject& owner)
    : AutoObject(server, Spec()), m_owner(owner) {
    types = server.Make<ResourceTypesObject>("ResourceTypes", owner, 0);
    // The collection's constructor already calls Owner() on this unfinished object, so m_owner has
    // to be set in the initializer list before this line runs.
    cabs = server.Make<CabsObject>("Cabs", *this);
    Own(types);
    Own(cabs);
}

const InterfaceSpec& ChipResourcesObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("IChipResources");
        SpecBuilder<ChipResourcesObject> b(s);
        b.GetPut(
            "PanelOpen", "b",
            [](auto& o) { return Value(o.Owner().Chip().IsResourcePanelOpen()); },
            [](ChipResourcesObject& o, const Value& v) {
                chip& c = o.Owner().Chip();
                // A chip may have no panel at the moment. Then only the flag below is stored, and
                // it is the flag that the getter reports.
                if (ChipResourcePanel* panel = c.GetResourcePanel()) {
                    if (ToBool(v))
                        panel->Expand();
                    else
                        panel->Collapse();
                }
                c.SetResourcePanelOpen(ToBool(v));
                o.Server().Changed();
            });
        b.Get("ResourceTypes", "o", [](auto& o) { return Value(o.types->Ref()); });
        b.Get("Cabs", "o", [](auto& o) { return Value(o.cabs->Ref()); });
        return s;
    }();
    return spec;
}

ResourceTypesObject::ResourceTypesObject(AutomationServer& server, ChipObject& owner, int cab)
    : CollectionObject(server, Spec()), m_owner(owner), m_cab(cab) {}

ObjectPath ResourceTypesObject::ParentRef() const {
    NotImplemented();
}

// Returns the same object for a name each time, so its path stays stable between calls. The name
// is not checked against the chip data here; both callers do that first.
AutoObject* ResourceTypesObject::Of(const std::string& name) {
    auto it = m_byName.find(name);
    if (it != m_byName.end())
        return it->second;
    AutoObject* o = Server().Make<ResourceTypeObject>("ResourceType", *this, name);
    Own(o);
    return m_byName[name] = o;
}

// Follows the iteration order of the component map. A CAB without a record gives an empty list.
std::vector<AutoObject*> ResourceTypesObject::Items() {
    std::vector<AutoObject*> items;
    if (const ComponentMap* map = ComponentsOf(m_owner.Chip(), m_cab))
        for (const auto& [name, type] : *map)
            items.push_back(Of(name));
    return items;
}

// The map is asked before Of, so an unknown name returns null and leaves no object behind in the
// cache.
AutoObject* ResourceTypesObject::ByName(const std::string& name) {
    if (const ComponentMap* map = ComponentsOf(m_owner.Chip(), m_cab))
        if (map->count(name))
            return Of(name);
    return nullptr;
}

const InterfaceSpec& ResourceTypesObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("IResourceTypes");
        SpecBuilder<ResourceTypesObject> b(s);
        AddCollectionMembers(b);
        return s;
    }();
    return spec;
}

} // namespace automation
