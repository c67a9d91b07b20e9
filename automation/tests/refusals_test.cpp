// The refusals of changing members while a dialog is open or a simulation
// runs, and the calls on objects that left, over a recording host.
#include "automation/AutomationServer.h"
#include "automation/Objects.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace automation;

namespace {

class RecordingHost : public AutomationHost {
public:
    bool dialog = false, simulating = false;
    int quits = 0, repaints = 0;
    bool modified = false;

    bool IsDialogActive() override { return dialog; }
    bool IsSimulationRunning() override { return simulating; }
    void Repaint() override { ++repaints; }
    SchematicSheet& Sheet() override { throw std::logic_error("no sheet"); }
    ViewHost& CommandView() override { throw std::logic_error("no view"); }
    void DownloadChip(chip&) override {}
    void DownloadAll(bool) override {}
    void StartSimulation() override {}
    void StopSimulation() override {}
    void RefreshTraces() override {}
    bool IsVisible() override { return false; }
    void SetVisible(bool) override {}
    void Activate() override {}
    std::string GetCaption() override { return "Untitled"; }
    void SetCaption(const std::string&) override {}
    std::string GetStatusBar() override { return {}; }
    void SetStatusBar(const std::string&) override {}
    WindowGeometry GetGeometry() override { return {}; }
    void SetGeometry(const WindowGeometry&) override {}
    int GetWindowState() override { return 0; }
    void SetWindowState(int) override {}
    void PostQuit(int) override { ++quits; }
    std::string ProgramFolder() override { return "/nowhere"; }
    std::string ProgramFile() override { return "/nowhere/KD20"; }
    std::string LibrariesFolder() override { return "/nowhere/Libraries/"; }
    std::string DocumentPath() override { return {}; }
    std::string DocumentFileTitle() override { return {}; }
    bool IsDocumentReadOnly() override { return false; }
    bool IsDocumentModified() override { return modified; }
    void SetDocumentModified(bool m) override { modified = m; }
    bool OpenDocument(const std::string&, bool, int) override { return false; }
    bool NewDocument(int) override { return true; }
    bool SaveDocument(bool) override { return true; }
    bool SaveDocumentAs(const std::string&, bool) override { return true; }
    bool RevertDocument() override { return true; }
    void RestoreDocumentPath(const std::string&) override {}
};

std::string Refusal(AutomationServer& server, const std::string& path, const std::string& iface,
                    const std::string& member) {
    try {
        server.Call(path, iface, member, {});
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.Result(), DISP_E_EXCEPTION);
        return e.Text();
    }
    return "(no refusal)";
}

} // namespace

TEST(Refusals, ADialogComesBeforeASimulation) {
    RecordingHost host;
    AutomationServer server(host);
    struct Row {
        bool dialog, simulating;
        const char* text;
    };
    const Row rows[] = {
        {true, false, "You cannot clear the workspace because a dialog is active."},
        {false, true, "You cannot clear the workspace because a simulation is running."},
        {true, true, "You cannot clear the workspace because a dialog is active."},
    };
    for (const Row& row : rows) {
        host.dialog = row.dialog;
        host.simulating = row.simulating;
        EXPECT_EQ(Refusal(server, "/Application/Workspace", "IWorkspace", "Clear"), row.text);
    }
    host.simulating = false;
    EXPECT_EQ(Refusal(server, "/Application", "IApplication", "Quit"),
              "You cannot close KorvaneDesigner2 because a dialog is active.");
    EXPECT_EQ(host.quits, 0);
    host.dialog = false;
    server.Call("/Application", "IApplication", "Quit", {});
    EXPECT_EQ(host.quits, 1);
    // Custom properties are read and written while a dialog is up.
    host.dialog = true;
    CallArgs set;
    set.args = {Value(std::string("k")), Value(std::int32_t(3))};
    server.Call("/Application/CustomProperties", "ICustomProperties", "SetItem", set);
    EXPECT_FALSE(host.modified);
}

TEST(Refusals, TheBusNamesUnknownObjectsAndMembers) {
    RecordingHost host;
    AutomationServer server(host);
    EXPECT_THROW(server.Call("/Application/Chip999", "IChip", "Delete", {}), UnknownTarget);
    try {
        server.GetProperty("/Application", "IApplication", "Nothing");
        FAIL();
    } catch (const UnknownTarget& e) {
        EXPECT_EQ(e.error, "org.freedesktop.DBus.Error.UnknownProperty");
    }
    try {
        server.SetProperty("/Application", "IApplication", "Name", Value(std::string("x")));
        FAIL();
    } catch (const UnknownTarget& e) {
        EXPECT_EQ(e.error, "org.freedesktop.DBus.Error.PropertyReadOnly");
    }
    EXPECT_EQ(std::get<std::string>(server.GetProperty("/Application", "IApplication", "Name")),
              "KorvaneDesigner2");
}
