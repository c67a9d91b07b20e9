// IApplication, IWorkspace and IDocument.
#include "automation/Objects.h"

#include "app/SelectionManager.h"
#include "document/SchematicSheet.h"
#include "foundation/Singleton.h"
#include "platform/Folders.h"

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace automation {

namespace {

// Stands for an omitted saveChanges. The host receives it through the same parameter as a number
// the caller gives, so passing -2 explicitly has the same effect as leaving the argument out.
constexpr int kPromptToSaveChanges = -2;

// Shared by Quit, Open and OpenNew, so that the three treat a missing saveChanges alike. A given
// value is converted to a number and handed on unchanged; what it means is up to the host.
int SaveChoice(const CallArgs& a, const std::string& key) {
    const Value* v = a.Option(key);
    return v ? ToInt32(*v) : kPromptToSaveChanges;
}

// An option that is absent or empty gives the default, since Option returns null for both. An
// explicit false therefore still overrides a default of true.
bool Flag(const CallArgs& a, const std::string& key, bool byDefault) {
    const Value* v = a.Option(key);
    return v ? ToBool(*v) : byDefault;
}

// The name with ".kd2" appended unless it ends in exactly that.
std::string WithCircuitExtension(std::string name) {
    // The length test must come first: size() is unsigned, so size() - 4 would wrap around for a
    // shorter name. "amp.kd2" stays as it is, "a" becomes "a.kd2", and "amp.KD2" becomes
    // "amp.KD2.kd2" because the comparison is case-sensitive.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".kd2") != 0)
        name += ".kd2";
    return name;
}

// An empty path matches nothing, not even another empty one, so Open never takes a document
// without a path for the requested file.
bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    // With an error_code, equivalent reports a missing or unreadable file by returning false
    // instead of throwing.
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec))
        return true;
    // Reached also when the files could not be examined. Comparing the text still recognises the
    // open document after its file has been removed from disk.
    return a == b;
}

} // namespace

// --- IApplication ------------------------------------------------------------------------

ApplicationObject::ApplicationObject(AutomationServer& server) : AutoObject(server, Spec()) {
    // The getters in Spec dereference these child objects without a null test, so each one has to
    // be set here before a call can arrive. Their paths are fixed below the root, such as
    // "/Application/Workspace".
    workspace = server.MakeAt<WorkspaceObject>(std::string(kRootPath) + "/Workspace");
    document = server.MakeAt<DocumentObject>(std::string(kRootPath) + "/Document");
    properties = server.MakeAt<CustomPropertiesObject>(
        std::string(kRootPath) + "/CustomProperties", *this);
    libraries = server.MakeAt<CamLibrariesObject>(std::string(kRootPath) + "/CamLibraries");
    simulator = server.MakeAt<SimulatorObject>(std::string(kRootPath) + "/Simulator");
}

// The table is built once, on the first call, and must stay static because every AutoObject keeps
// only a reference to its spec. The handlers receive the object as a parameter instead of
// capturing it, so one table can serve any instance.
const InterfaceSpec& ApplicationObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("IApplication");
        SpecBuilder<ApplicationObject> b(s);
        b.Get("Workspace", "o", [](auto& o) { return Value(o.workspace->Ref()); });
        b.Get("Document", "o", [](auto& o) { return Value(o.document->Ref()); });
        b.Get("CamLibraries", "o", [](auto& o) { return Value(o.libraries->Ref()); });
        b.GetPut(
            "Visible", "b", [](auto& o) { return Value(o.Server().Host().IsVisible()); },
            [](auto& o, const Value& v) { o.Server().Host().SetVisible(ToBool(v)); });
        b.Method(
            "Quit", {}, "",
            [](auto& o, const CallArgs& a) {
                o.Server().CheckAllowed("You cannot close KorvaneDesigner2");
                o.Server().Host().PostQuit(SaveChoice(a, "saveChanges"));
                return Value();
            },
            {"saveChanges"});
        b.GetPut(
            "Caption", "s", [](auto& o) { return Value(o.Server().Host().GetCaption()); },
            [](auto& o, const Value& v) { o.Server().Host().SetCaption(ToText(v)); });
        // Registers one window measure as a read-write property. The handlers outlive this helper,
        // so they capture the member pointer by value; b is captured by reference because it is
        // used only while the table is being built.
        auto edge = [&b](const char* name, int WindowGeometry::*field, bool size) {
            b.GetPut(
                name, "i",
                [field](auto& o) {
                    return Value(static_cast<std::int32_t>(o.Server().Host().GetGeometry().*field));
                },
                [field, size](auto& o, const Value& v) {
                    AutomationHost& host = o.Server().Host();
                    // The host takes the geometry as a whole, so the current one is read first and
                    // a single field replaced. Setting Width to 800 thus sends back top, left and
                    // height as they were just read.
                    WindowGeometry g = host.GetGeometry();
                    g.*field = ToInt32(v);
                    (void)size;
                    host.SetGeometry(g);
                });
        };
        edge("Top", &WindowGeometry::top, false);
        edge("Left", &WindowGeometry::left, false);
        edge("Height", &WindowGeometry::height, true);
        edge("Width", &WindowGeometry::width, true);
        b.Get("Name", "s", [](auto&) { return Value(std::string("KorvaneDesigner2")); });
        b.GetPut(
            "StatusBar", "s", [](auto& o) { return Value(o.Server().Host().GetStatusBar()); },
            [](auto& o, const Value& v) { o.Server().Host().SetStatusBar(ToText(v)); });
        b.GetPut(
            "WindowState", "i",
            [](auto& o) {
                // The cast gives Value the 32-bit integer that the declared D-Bus type "i"
                // requires.
                return Value(static_cast<std::int32_t>(o.Server().Host().GetWindowState()));
            },
            [](auto& o, const Value& v) { o.Server().Host().SetWindowState(ToInt32(v)); });
        b.Method("Activate", {}, "", [](auto& o, const CallArgs&) {
            o.Server().Host().Activate();
            return Value();
        });
        b.Get("Path", "s", [](auto& o) { return Value(o.Server().Host().ProgramFolder()); });
        b.Get("FullName", "s", [](auto& o) { return Value(o.Server().Host().ProgramFile()); });
        b.Get("CustomProperties", "o", [](auto& o) { return Value(o.properties->Ref()); });
        b.Get("Simulator", "o", [](auto& o) { return Value(o.simulator->Ref()); });
        return s;
    }();
    return spec;
}

// --- IWorkspace --------------------------------------------------------------------------

WorkspaceObject::WorkspaceObject(AutomationServer& server) : AutoObject(server, Spec()) {
    chips = server.MakeAt<ChipsObject>(std::string(kRootPath) + "/Workspace/Chips");
    cams = server.MakeAt<CamsObject>(std::string(kRootPath) + "/Workspace/Cams", nullptr);
}

const InterfaceSpec& WorkspaceObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("IWorkspace");
        SpecBuilder<WorkspaceObject> b(s);
        b.Get("Chips", "o", [](auto& o) { return Value(o.chips->Ref()); });
        b.Get("Cams", "o", [](auto& o) { return Value(o.cams->Ref()); });
        b.Method("Clear", {}, "", [](auto& o, const CallArgs&) {
            o.Server().CheckAllowed("You cannot clear the workspace");
            // The selection is emptied before anything is removed, so that it does not keep
            // referring to chips or cams that the next two calls take away.
            Singleton<SelectionManager>::Instance().Clear();
            Singleton<CAMManager>::Instance().RemoveAll();
            Singleton<ChipManager>::Instance().DeleteAllChips();
            // Reported once, after all three steps, so whoever reacts to it finds the workspace
            // already emptied.
            o.Server().Changed();
            return Value();
        });
        return s;
    }();
    return spec;
}

// --- IDocument ---------------------------------------------------------------------------

DocumentObject::DocumentObject(AutomationServer& server) : AutoObject(server, Spec()) {}

// The handlers keep nothing about the document in this object; each asks the host anew. The same
// object and path therefore go on serving whichever circuit is open after Open or OpenNew.
const InterfaceSpec& DocumentObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("IDocument");
        SpecBuilder<DocumentObject> b(s);
        // A document without a path gives an empty name; the host's file title is used only once
        // there is a file.
        b.Get("Name", "s", [](auto& o) {
            return Value(o.Server().Host().DocumentPath().empty()
                             ? std::string()
                             : o.Server().Host().DocumentFileTitle());
        });
        b.Get("ReadOnly", "b", [](auto& o) { return Value(o.Server().Host().IsDocumentReadOnly()); });
        // The keys listed after the handler are what introspection announces as options, and the
        // handler looks them up by the same strings. A renamed key has to change in both places.
        b.Method(
            "Open", {{"fileName", "s"}}, "",
            [](auto& o, const CallArgs& a) {
                AutomationServer& server = o.Server();
                server.CheckAllowed("You cannot open a circuit");
                // The path is made full and given its extension before the comparison, so "amp"
                // can match an open "amp.kd2" in the same folder.
                const std::string path = WithCircuitExtension(Folders::FullPath(ToText(a[0])));
                AutomationHost& host = server.Host();
                // Reopening the current file succeeds without touching the document or its unsaved
                // changes unless revertIfSame is true. The other two options have no effect on
                // this branch.
                if (SameFile(path, host.DocumentPath())) {
                    if (!Flag(a, "revertIfSame", false))
                        return Value();
                    // Going through the server runs the RevertToSaved member itself, with its own
                    // permission check and failure message, instead of repeating them here.
                    return server.Call(server.Root().document->Path(), "IDocument",
                                       "RevertToSaved", {});
                }
                if (!host.OpenDocument(path, Flag(a, "addToRecentFiles", true),
                                       SaveChoice(a, "saveChanges")))
                    Fail("Unable to open circuit with the specified path.\n\n" + path);
                return Value();
            },
            {"saveChanges", "addToRecentFiles", "revertIfSame"});
        b.Method("RevertToSaved", {}, "", [](auto& o, const CallArgs&) {
            o.Server().CheckAllowed("You cannot revert");
            AutomationHost& host = o.Server().Host();
            // A saved file that cannot be opened leaves the document its path and its
            // changes (the host's revert keeps them); the failure names the file.
            const std::string path = host.DocumentPath();
            if (!host.RevertDocument())
                Fail("Unable to revert to the saved circuit.\n\n" + path);
            return Value();
        });
        b.Method(
            "OpenNew", {}, "",
            [](auto& o, const CallArgs& a) {
                o.Server().CheckAllowed("You cannot open a new document");
                if (!o.Server().Host().NewDocument(SaveChoice(a, "saveChanges")))
                    Fail("Unable to open new document.");
                return Value();
            },
            {"saveChanges"});
        // The inverse of the host's modified flag. Putting true only clears that flag and writes
        // no file; putting false marks the document as changed.
        b.GetPut(
            "Saved", "b", [](auto& o) { return Value(!o.Server().Host().IsDocumentModified()); },
            [](auto& o, const Value& v) {
                o.Server().CheckAllowed("You cannot change the Saved status");
                o.Server().Host().SetDocumentModified(!ToBool(v));
            });
        b.Get("FullName", "s", [](auto& o) { return Value(o.Server().Host().DocumentPath()); });
        b.Get("Path", "s", [](auto& o) {
            const std::string path = o.Server().Host().DocumentPath();
            const auto slash = path.find_last_of('/');
            // "/home/work/amp.kd2" gives "/home/work". An empty document path has no slash and is
            // returned as it is, so the result is empty too.
            return Value(slash == std::string::npos ? path : path.substr(0, slash));
        });
        b.Method(
            "SaveAs", {{"fileName", "s"}}, "",
            [](auto& o, const CallArgs& a) {
                o.Server().CheckAllowed("You cannot save");
                // The completed name serves both the save and the error text, so a failure for
                // "amp" reports "amp.kd2", the file that was actually tried.
                const std::string name = WithCircuitExtension(ToText(a[0]));
                if (!o.Server().Host().SaveDocumentAs(name, Flag(a, "addToRecentFiles", true)))
                    Fail("Unable to save the circuit.  File: " + name);
                return Value();
            },
            {"addToRecentFiles"});
        b.Method(
            "Save", {}, "",
            [](auto& o, const CallArgs& a) {
                o.Server().CheckAllowed("You cannot save");
                AutomationHost& host = o.Server().Host();
                // Recent files are updated by default, as in Open and SaveAs; the caller has to
                // pass false to prevent it.
                if (!host.SaveDocument(Flag(a, "addToRecentFiles", true)))
                    Fail("Unable to save the circuit.  File: " + host.DocumentPath());
                return Value();
            },
            {"addToRecentFiles"});
        return s;
    }();
    return spec;
}

} // namespace automation
