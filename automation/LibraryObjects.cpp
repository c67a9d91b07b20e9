// ICamLibraries, ICamLibrary, ICamTypes and ICamType.
#include "automation/Objects.h"

#include "cam/CAMg.h"
#include "circuit/Drawable.h"

#include <algorithm>
#include <filesystem>

namespace automation {

namespace {

namespace fs = std::filesystem;

// Names are compared exactly, case included. "IOCells" is not among them, so Find never returns it
// and TypeOfCam gets the library of IO cell types from Extra.
const std::vector<std::string>& AcceptedLibraries() {
    static const std::vector<std::string> names = {
        "KorvaneZephan",  "KorvaneNimb",    "KVx41 Customer", "KVx41 Extended", "KVx41 Standard",
        "KVx42 Customer", "KVx42 Extended", "KVx42 Standard", "KVx43 Customer", "KVx43 Extended",
        "KVx43 Standard", "KVx48 Customer", "KVx48 Extended", "KVx48 Standard"};
    return names;
}

// The entries of a folder in name order (the listing order of the file system
// is no order a client could rely on).
std::vector<fs::directory_entry> Listing(const std::string& folder) {
    std::vector<fs::directory_entry> entries;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception, so a library without a folder simply has no types.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        entries.push_back(entry);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

} // namespace

// Builds the whole tree at once: each accepted folder makes a library object, whose constructor
// lists its .cam files and makes their type objects. The folders are not read again, so files
// added later do not appear.
CamLibrariesObject::CamLibrariesObject(AutomationServer& server)
    : CollectionObject(server, Spec()) {
    for (const auto& entry : Listing(server.Host().LibrariesFolder())) {
        const std::string name = entry.path().filename().string();
        std::error_code ec;
        if (!entry.is_directory(ec))
            continue;
        const auto& accepted = AcceptedLibraries();
        if (std::find(accepted.begin(), accepted.end(), name) == accepted.end())
            continue;
        m_items.push_back(server.Make<CamLibraryObject>("CamLibrary", name));
        Own(m_items.back());
    }
}

CamLibraryObject* CamLibrariesObject::Find(const std::string& name) const {
    for (CamLibraryObject* library : m_items)
        if (library->Name() == name)
            return library;
    return nullptr;
}

AutoObject* CamLibrariesObject::ByName(const std::string& name) {
    return Find(name);
}

// Kept apart from m_items, so clients neither see these libraries in the collection nor find them
// by name. One object per name is reused, which lets all placed CAMs of an unlisted library share
// it.
CamLibraryObject* CamLibrariesObject::Extra(const std::string& name) {
    for (CamLibraryObject* library : m_extra)
        if (library->Name() == name)
            return library;
    m_extra.push_back(Server().Make<CamLibraryObject>("CamLibrary", name));
    Own(m_extra.back());
    return m_extra.back();
}

// Looks in three places in order: the listed library's file, the types already made for placed
// CAMs, then a new object. A placed CAM of version 1.0 whose library file now holds 1.1 fails the
// first test and gets a type of its own, shared by further CAMs of the same module id, version and
// library.
CamTypeObject* CamLibrariesObject::TypeOfCam(const CAMg& cam) {
    const bool ioCell = cam.GetObjectType() == kObjectIOCell;
    const std::string library = ioCell ? std::string("IOCells") : cam.GetLibraryName();
    // The library's own type object when its file has the CAM's version.
    if (CamLibraryObject* listed = Find(library))
        if (auto* type = static_cast<CamTypeObject*>(listed->types->ByName(cam.GetModuleId())))
            if (type->Record().GetModuleVersion() == cam.GetModuleVersion())
                return type;
    // For an IO cell the library is not compared; module id and version decide alone.
    for (CamTypeObject* type : m_placedTypes)
        if (type->Title() == cam.GetModuleId() &&
            type->Record().GetModuleVersion() == cam.GetModuleVersion() &&
            (ioCell || type->Library().Name() == library))
            return type;
    // A listed library is preferred as parent even when its file has another version. The new type
    // then refers to that library but does not appear among its CamTypes.
    CamLibraryObject* owner = Find(library);
    if (!owner)
        owner = Extra(library);
    m_placedTypes.push_back(Server().Make<CamTypeObject>("CamType", *owner, cam));
    Own(m_placedTypes.back());
    return m_placedTypes.back();
}

const InterfaceSpec& CamLibrariesObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICamLibraries");
        SpecBuilder<CamLibrariesObject> b(s);
        AddCollectionMembers(b);
        return s;
    }();
    return spec;
}

CamLibraryObject::CamLibraryObject(AutomationServer& server, const std::string& name)
    : AutoObject(server, Spec()), m_name(name) {
    // Must follow the setting of m_name: the CamTypesObject constructor reads Name() to find the
    // folder to list.
    types = server.Make<CamTypesObject>("CamTypes", *this);
    Own(types);
}

const InterfaceSpec& CamLibraryObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICamLibrary");
        SpecBuilder<CamLibraryObject> b(s);
        b.Get("Name", "s", [](auto& o) { return Value(o.Name()); });
        b.Get("CamTypes", "o", [](auto& o) { return Value(o.types->Ref()); });
        return s;
    }();
    return spec;
}

CamTypesObject::CamTypesObject(AutomationServer& server, CamLibraryObject& library)
    : CollectionObject(server, Spec()), m_library(library) {
    // The name is appended directly, so LibrariesFolder() has to end with a path separator.
    for (const auto& entry : Listing(server.Host().LibrariesFolder() + library.Name())) {
        std::error_code ec;
        if (entry.is_directory(ec) || entry.path().extension() != ".cam")
            continue;
        m_items.push_back(
            server.Make<CamTypeObject>("CamType", library, entry.path().stem().string()));
        Own(m_items.back());
    }
}

// Compares the file title, not the module id that the type's Name property reports; the two can
// differ when a file was renamed.
AutoObject* CamTypesObject::ByName(const std::string& name) {
    for (CamTypeObject* type : m_items)
        if (type->Title() == name)
            return type;
    return nullptr;
}

const InterfaceSpec& CamTypesObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICamTypes");
        SpecBuilder<CamTypesObject> b(s);
        AddCollectionMembers(b);
        return s;
    }();
    return spec;
}

// A file that fails to load still gets its object and its place in the list; the failure is
// remembered in m_initialised and reported by Record(). One bad file thus does not stop the
// library from being listed.
CamTypeObject::CamTypeObject(AutomationServer& server, CamLibraryObject& library,
                             const std::string& title)
    : AutoObject(server, Spec()), m_library(library), m_title(title),
      m_record(std::make_unique<CamType>()) {
    try {
        m_initialised = m_record->SetLibraryLocation(title, library.Name(),
                                                     server.Host().LibrariesFolder());
    } catch (const std::exception&) {
        m_initialised = false;
    }
}

// Needs no library file: the record is made from the placed CAM's own type, so it counts as
// initialised from the start.
CamTypeObject::CamTypeObject(AutomationServer& server, CamLibraryObject& library, const CAMg& cam)
    : AutoObject(server, Spec()), m_library(library), m_title(cam.GetModuleId()),
      m_record(std::make_unique<CamType>(cam.GetCamType())), m_initialised(true) {}

// The gate to the record: Name, FullName, Description, Version and Approved all pass through it
// and refuse for a file that did not load. Title() and Library() still work then.
const CamType& CamTypeObject::Record() const {
    if (!m_initialised)
        Fail("Could not initialize CAM type.");
    return *m_record;
}

const InterfaceSpec& CamTypeObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICamType");
        SpecBuilder<CamTypeObject> b(s);
        b.Get("Name", "s", [](auto& o) { return Value(o.Record().GetModuleId()); });
        b.Get("FullName", "s", [](auto& o) {
            // Library name, one backslash and module id, as in "KVx41 Standard\" followed by the
            // id.
            return Value(o.Library().Name() + "\\" + o.Record().GetModuleId());
        });
        b.Get("Description", "s", [](auto& o) { return Value(o.Record().GetModuleName()); });
        b.Get("Version", "s", [](auto& o) { return Value(o.Record().GetModuleVersion()); });
        b.Get("Approved", "b", [](auto& o) { return Value(o.Record().IsApproved() != 0); });
        b.Get("Library", "o", [](auto& o) { return Value(o.Library().Ref()); });
        return s;
    }();
    return spec;
}

} // namespace automation
