/*
 * Keeps the table of automation objects in step with the circuit and routes calls to them.
 * m_objects owns the objects by path, while m_chips, m_cams and m_meshes hold plain pointers into
 * it, which the observer methods add and drop as the model changes. A call resolves its object and
 * interface in Target, looks the member up in the object's spec, and runs it under Guarded.
 * Disconnected objects wait in m_disconnected until CollectGarbage, so a member may disconnect its
 * own object and still return normally.
 */
#include "automation/AutomationServer.h"

#include "automation/Objects.h"
#include "cam/CAMg.h"
#include "foundation/Keywords.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"

#include <algorithm>

namespace automation {

// The server observes the managers before it walks their present contents. A chip or CAM met twice
// does no harm, because OnChipAdded and OnCamAdded skip what already has an object.
AutomationServer::AutomationServer(AutomationHost& host) : m_host(host) {
    m_root = MakeAt<ApplicationObject>(kRootPath);
    Singleton<ChipManager>::Instance().AddObserver(this);
    Singleton<CAMManager>::Instance().AddObserver(this);
    Singleton<WireMeshManager>::Instance().AddObserver(this);
    // What the circuit holds already gets its objects.
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        OnChipAdded(*c);
    const CAMManager& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        OnCamAdded(*it);
    // The block is built on a reference to this server, so the destructor has to unregister it.
    Singleton<CircuitBlocks>::Instance().Register(kw::BEGIN_AUTOMATION_SAVE,
                                                  std::make_unique<AutomationBlock>(*this));
}

// The managers are singletons that may be gone before the server, so each is reached only while it
// exists. One that lives on must drop its pointer to this observer, or it would call a destroyed
// object.
AutomationServer::~AutomationServer() {
    if (Singleton<ChipManager>::Exists())
        Singleton<ChipManager>::Instance().RemoveObserver(this);
    if (Singleton<CAMManager>::Exists())
        Singleton<CAMManager>::Instance().RemoveObserver(this);
    if (Singleton<WireMeshManager>::Exists())
        Singleton<WireMeshManager>::Instance().RemoveObserver(this);
    if (Singleton<CircuitBlocks>::Exists())
        Singleton<CircuitBlocks>::Instance().Unregister(kw::BEGIN_AUTOMATION_SAVE);
}

// The path is set only now, after construction, so an object's constructor cannot use its own
// path. Objects that a constructor makes through Make are registered before their parent and get
// lower serial numbers. Registering a path again would destroy the object held there at once; Make
// avoids this with its rising serial.
void AutomationServer::Register(std::unique_ptr<AutoObject> object, const std::string& path) {
    object->m_path = path;
    m_objects[path] = std::move(object);
}

AutoObject* AutomationServer::Find(const std::string& path) const {
    const auto it = m_objects.find(path);
    return it == m_objects.end() ? nullptr : it->second.get();
}

std::vector<const AutoObject*> AutomationServer::Objects() const {
    std::vector<const AutoObject*> all;
    for (const auto& [path, object] : m_objects)
        all.push_back(object.get());
    return all;
}

// Works depth first through the owned objects. Null and an object already disconnected are
// ignored, so a repeated call does nothing.
void AutomationServer::Disconnect(AutoObject* object) {
    if (!object || !object->m_connected)
        return;
    object->m_connected = false;
    // An object that goes alone leaves its owner's list, so that the owner
    // never reaches it again once it is destroyed.
    if (AutoObject* owner = object->m_owner) {
        auto& owned = owner->m_owned;
        owned.erase(std::remove(owned.begin(), owned.end(), object), owned.end());
        object->m_owner = nullptr;
    }
    // A copy, because each child's Disconnect removes that child from object->m_owned while this
    // loop runs.
    const std::vector<AutoObject*> children = object->m_owned;
    for (AutoObject* child : children)
        Disconnect(child);
    const auto it = m_objects.find(object->m_path);
    // The pointer is compared as well as the path, so that another object registered under the
    // same path stays in the table.
    if (it != m_objects.end() && it->second.get() == object) {
        // Ownership moves instead of ending here: the object may be the one whose member is
        // running.
        m_disconnected.push_back(std::move(it->second));
        m_objects.erase(it);
    }
}

// Must not run while a member of a disconnected object is still executing, since it destroys that
// object.
void AutomationServer::CollectGarbage() {
    m_disconnected.clear();
}

// Failures here are UnknownTarget, which carries a bus error name instead of an HRESULT. An object
// answers only to the one interface named in its spec.
AutoObject& AutomationServer::Target(const std::string& path,
                                     const std::string& interfaceName) const {
    AutoObject* object = Find(path);
    if (!object)
        throw UnknownTarget("org.freedesktop.DBus.Error.UnknownObject",
                            "No such object path '" + path + "'");
    if (object->Spec().name != interfaceName)
        throw UnknownTarget("org.freedesktop.DBus.Error.UnknownInterface",
                            "No such interface '" + interfaceName + "' at object path '" + path +
                                "'");
    return *object;
}

namespace {

// Runs a member and translates model exceptions. An AutomationError passes through with its own
// HRESULT, as it derives from neither caught type.
template <class F> auto Guarded(F&& body) {
    try {
        return body();
    } catch (const KvError& e) {
        throw AutomationError(DISP_E_EXCEPTION, e.Text());
    } catch (const std::invalid_argument& e) {
        throw AutomationError(DISP_E_EXCEPTION, e.what());
    }
}

} // namespace

Value AutomationServer::GetProperty(const std::string& path, const std::string& interfaceName,
                                    const std::string& name) {
    AutoObject& object = Target(path, interfaceName);
    const Member* m = object.Spec().Find(Member::Property, name);
    if (!m)
        throw UnknownTarget("org.freedesktop.DBus.Error.UnknownProperty",
                            "No such property '" + name + "'");
    return Guarded([&] { return m->get(object); });
}

void AutomationServer::SetProperty(const std::string& path, const std::string& interfaceName,
                                   const std::string& name, const Value& value) {
    AutoObject& object = Target(path, interfaceName);
    const Member* m = object.Spec().Find(Member::Property, name);
    if (!m)
        throw UnknownTarget("org.freedesktop.DBus.Error.UnknownProperty",
                            "No such property '" + name + "'");
    // A property without a put function is read-only; without this test the call below would use
    // an empty function.
    if (!m->put)
        throw UnknownTarget("org.freedesktop.DBus.Error.PropertyReadOnly",
                            "Property '" + name + "' is read-only");
    Guarded([&] {
        m->put(object, value);
        return 0;
    });
}

Value AutomationServer::Call(const std::string& path, const std::string& interfaceName,
                             const std::string& name, const CallArgs& args) {
    AutoObject& object = Target(path, interfaceName);
    const Member* m = object.Spec().Find(Member::Method, name);
    if (!m)
        throw UnknownTarget("org.freedesktop.DBus.Error.UnknownMethod",
                            "No such method '" + name + "'");
    return Guarded([&] { return m->call(object, args); });
}

void AutomationServer::CheckAllowed(const std::string& action) const {
    if (m_host.IsDialogActive())
        Fail(action + " because a dialog is active.");
    if (m_host.IsSimulationRunning())
        Fail(action + " because a simulation is running.");
}

void AutomationServer::Changed(bool markModified) const {
    if (markModified)
        m_host.SetDocumentModified(true);
    m_host.Repaint();
}

// --- registries ------------------------------------------------------------------------

ChipObject* AutomationServer::ObjectOf(const chip* c) const {
    for (const auto& [model, object] : m_chips)
        if (model == c)
            return object;
    return nullptr;
}

// A linear search by address. Null gives null, since OnCamAdded never stores a null CAM;
// ObjectOfContact relies on this.
CamObject* AutomationServer::ObjectOf(const CAMg* cam) const {
    for (const auto& [model, object] : m_cams)
        if (model == cam)
            return object;
    return nullptr;
}

WireMeshObject* AutomationServer::MeshObject(int index) const {
    const auto it = m_meshes.find(index);
    return it == m_meshes.end() ? nullptr : it->second;
}

// The order comes from the CAM manager, not from m_cams. A registry of CAM 1, cell 1, CAM 2 is
// returned as CAM 1, CAM 2, cell 1.
std::vector<CamObject*> AutomationServer::CamObjects() const {
    std::vector<CamObject*> cams, cells;
    const CAMManager& registry = Singleton<CAMManager>::Instance();
    for (auto it = registry.Begin(); it != registry.End(); ++it)
        if (CamObject* o = ObjectOf(*it))
            (o->IsIOCell() ? cells : cams).push_back(o);
    cams.insert(cams.end(), cells.begin(), cells.end());
    return cams;
}

std::vector<ChipObject*> AutomationServer::ChipObjects() const {
    std::vector<ChipObject*> chips;
    for (const auto& [model, object] : m_chips)
        chips.push_back(object);
    return chips;
}

ContactObject* AutomationServer::ObjectOfContact(Contact* contact) const {
    if (!contact)
        return nullptr;
    // An owner that is not a CAM makes the cast null, and the lookup then ends in null as well.
    CamObject* owner = ObjectOf(dynamic_cast<const CAMg*>(contact->GetOwner()));
    if (!owner || !owner->contacts)
        return nullptr;
    return owner->contacts->Of(contact->GetName());
}

void AutomationServer::ResetCircuitData() {
    m_root->properties->Clear();
    for (const auto& [model, object] : m_chips)
        object->properties->Clear();
    // m_cams holds the IO cells too, so their properties are cleared here with those of the CAMs.
    for (const auto& [model, object] : m_cams)
        object->properties->Clear();
}

void AutomationServer::OnChipAdded(chip& c) {
    if (ObjectOf(&c))
        return;
    m_chips.emplace_back(&c, Make<ChipObject>("Chip", c));
}

void AutomationServer::OnChipRemoved(chip& c) {
    for (auto it = m_chips.begin(); it != m_chips.end(); ++it)
        if (it->first == &c) {
            // Disconnect needs the pointer from the entry, so it comes before the erase. The
            // return is needed because the erase invalidates the iterator.
            Disconnect(it->second);
            m_chips.erase(it);
            return;
        }
}

void AutomationServer::OnCamAdded(CAMg* cam) {
    if (!cam || ObjectOf(cam))
        return;
    // The object type is read once, when the CAM arrives, and fixes both the object's path prefix
    // and its IO cell flag.
    const bool ioCell = cam->GetObjectType() == kObjectIOCell;
    m_cams.emplace_back(cam, Make<CamObject>(ioCell ? "IOCell" : "Cam", *cam, ioCell));
}

void AutomationServer::OnCamRemoved(CAMg* cam) {
    for (auto it = m_cams.begin(); it != m_cams.end(); ++it)
        if (it->first == cam) {
            Disconnect(it->second);
            m_cams.erase(it);
            return;
        }
}

// Disconnect changes the object table but not m_cams, so the loop can run over the list and clear
// it afterwards.
void AutomationServer::OnAllCamsRemoved() {
    for (auto& [model, object] : m_cams)
        Disconnect(object);
    m_cams.clear();
}

// Both ends are included: 3 and 5 give objects to nets 3, 4 and 5. An index that has an object
// keeps it, along with its path.
void AutomationServer::MeshAdded(int first, int last) {
    for (int i = first; i <= last; ++i)
        if (!MeshObject(i))
            m_meshes[i] = Make<WireMeshObject>("WireMesh", i);
}

// Only this index goes; the other nets keep their indexes and objects.
void AutomationServer::MeshRemoved(int index) {
    const auto it = m_meshes.find(index);
    if (it == m_meshes.end())
        return;
    Disconnect(it->second);
    m_meshes.erase(it);
}

void AutomationServer::AllMeshesRemoved() {
    for (auto& [index, object] : m_meshes)
        Disconnect(object);
    m_meshes.clear();
}

} // namespace automation
