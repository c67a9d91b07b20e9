// AutomationServer: KD20's automation object model over the open circuit,
// model side. It owns every automation object under its path, creates the
// root (/Application) with its fixed parts, keeps one object per chip, CAM,
// IO cell and net for as long as the model object lives (observing the chip,
// CAM and net managers), and answers the calls that the bus side hands it.
//
// Every member runs under Invoke: a KvError of the model code becomes
// DISP_E_EXCEPTION with its text. Members that change the circuit ask
// CheckAllowed first (refused while a dialog is up or a simulation runs) and
// end with Changed (the document marked modified, the window repainted).
//
// The custom properties of the application, the chips and the CAMs are kept
// in the circuit file's automation block (CustomProperties.h), which the
// server installs as the circuit file's automation block persister.
#pragma once

#include "automation/AutoObject.h"
#include "automation/AutomationHost.h"
#include "cam/CAMManager.h"
#include "circuit/ChipManager.h"
#include "wiring/WireMeshManager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CAMg;
class Contact;

namespace automation {

class ApplicationObject;
class CamObject;
class ChipObject;
class ContactObject;
class CustomPropertiesObject;
class WireMeshObject;

class AutomationServer : public ChipObserver, public CamObserver, public MeshObserver {
public:
    explicit AutomationServer(AutomationHost& host);
    ~AutomationServer() override;
    AutomationServer(const AutomationServer&) = delete;
    AutomationServer& operator=(const AutomationServer&) = delete;

    AutomationHost& Host() const { return m_host; }
    ApplicationObject& Root() const { return *m_root; }

    // --- the object table -----------------------------------------------------------
    // Registers a new object under "/Application/" + kind + a serial number (or
    // under the given fixed path).
    template <class T, class... A> T* Make(const std::string& kind, A&&... args) {
        auto object = std::make_unique<T>(*this, std::forward<A>(args)...);
        T* raw = object.get();
        Register(std::move(object), std::string(kRootPath) + "/" + kind +
                                        std::to_string(++m_serial));
        return raw;
    }
    template <class T, class... A> T* MakeAt(const std::string& path, A&&... args) {
        auto object = std::make_unique<T>(*this, std::forward<A>(args)...);
        T* raw = object.get();
        Register(std::move(object), path);
        return raw;
    }
    AutoObject* Find(const std::string& path) const;
    // Every connected object, in path order.
    std::vector<const AutoObject*> Objects() const;
    // Takes the object and the objects it owns off the bus; destroyed later.
    void Disconnect(AutoObject* object);
    // Destroys the disconnected objects (after each call).
    void CollectGarbage();

    // --- the calls --------------------------------------------------------------------
    // The member of the interface (its short name, "IChip") on the object at
    // the path; AutomationError for every failure. Unknown objects and
    // members fail with the bus's own errors (UnknownObject, UnknownMethod).
    Value GetProperty(const std::string& path, const std::string& interfaceName,
                      const std::string& name);
    void SetProperty(const std::string& path, const std::string& interfaceName,
                     const std::string& name, const Value& value);
    Value Call(const std::string& path, const std::string& interfaceName, const std::string& name,
               const CallArgs& args);

    // --- shared operations --------------------------------------------------------------
    // Refuses with action + " because a dialog is active." or " because a
    // simulation is running." (the dialog first).
    void CheckAllowed(const std::string& action) const;
    // The document marked modified (when asked) and the window repainted.
    void Changed(bool markModified = true) const;

    // --- the registries -------------------------------------------------------------------
    ChipObject* ObjectOf(const chip* c) const;
    // The CAM's (or IO cell's) object; null for an object the server does not know.
    CamObject* ObjectOf(const CAMg* cam) const;
    WireMeshObject* MeshObject(int index) const;
    // Every CAM object in CAM registry order (CAMs, then IO cells).
    std::vector<CamObject*> CamObjects() const;
    std::vector<ChipObject*> ChipObjects() const;
    // The contact object of a contact (through its owner's contacts), or null.
    ContactObject* ObjectOfContact(Contact* contact) const;

    // --- circuit data ---------------------------------------------------------------------
    // Clears the custom properties of the application, the chips and the CAMs.
    void ResetCircuitData();

    // ChipObserver, CamObserver, MeshObserver.
    void OnChipAdded(chip& c) override;
    void OnChipRemoved(chip& c) override;
    void OnCamAdded(CAMg* cam) override;
    void OnCamRemoved(CAMg* cam) override;
    void OnAllCamsRemoved() override;
    void MeshAdded(int first, int last) override;
    void MeshRemoved(int index) override;
    void AllMeshesRemoved() override;

private:
    void Register(std::unique_ptr<AutoObject> object, const std::string& path);
    AutoObject& Target(const std::string& path, const std::string& interfaceName) const;

    AutomationHost& m_host;
    std::map<std::string, std::unique_ptr<AutoObject>> m_objects;
    std::vector<std::unique_ptr<AutoObject>> m_disconnected;
    unsigned long m_serial = 0;
    ApplicationObject* m_root = nullptr;
    std::vector<std::pair<const chip*, ChipObject*>> m_chips; // ChipManager order of arrival
    std::vector<std::pair<const CAMg*, CamObject*>> m_cams;
    std::map<int, WireMeshObject*> m_meshes;
};

// The bus failure of a call on an object path that no object has (the
// object was disconnected): "org.freedesktop.DBus.Error.UnknownObject".
class UnknownTarget : public std::runtime_error {
public:
    UnknownTarget(std::string busError, const std::string& text)
        : std::runtime_error(text), error(std::move(busError)) {}
    std::string error;
};

} // namespace automation
