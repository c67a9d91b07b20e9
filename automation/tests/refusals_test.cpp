// The refusals of changing members while a dialog is open or a simulation
// runs, and the calls on objects that left, over a recording host.
#include "automation/AutomationServer.h"
#include "automation/Objects.h"
#include "automation/tests/RecordingHost.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace automation;

namespace {

// Calls the member without arguments and returns the error's text, so a test can compare it with
// the exact message. A call that goes through gives "(no refusal)", which matches none of the
// expected messages, so an unexpected success shows up as a plain text mismatch.
std::string Refusal(AutomationServer& server, const std::string& path, const std::string& iface,
                    const std::string& member) {
    try {
        server.Call(path, iface, member, {});
    } catch (const AutomationError& e) {
        // EXPECT rather than ASSERT: a wrong result code is recorded and the text still goes back
        // to the caller. ASSERT needs a function that returns void.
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
    // The third row sets both flags and expects the dialog's text, which pins down which check
    // wins.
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
    // host.dialog is still true from the last row, so Quit is refused here because of the dialog
    // alone.
    host.simulating = false;
    EXPECT_EQ(Refusal(server, "/Application", "IApplication", "Quit"),
              "You cannot close KorvaneDesigner2 because a dialog is active.");
    // The refused Quit must not reach the host. The same counter goes to 1 once the dialog is
    // gone.
    EXPECT_EQ(host.quits, 0);
    host.dialog = false;
    server.Call("/Application", "IApplication", "Quit", {});
    EXPECT_EQ(host.quits, 1);
    // Custom properties are read and written while a dialog is up.
    host.dialog = true;
    CallArgs set;
    set.args = {Value(std::string("k")), Value(std::int32_t(3))};
    server.Call("/Application/CustomProperties", "ICustomProperties", "SetItem", set);
    // The write was accepted under the dialog and leaves the host's modified flag unset.
    EXPECT_FALSE(host.modified);
}

TEST(Refusals, TheBusNamesUnknownObjectsAndMembers) {
    RecordingHost host;
    AutomationServer server(host);
    EXPECT_THROW(server.Call("/Application/Chip999", "IChip", "Delete", {}), UnknownTarget);
    try {
        server.GetProperty("/Application", "IApplication", "Nothing");
        // Reached only if the read returned without throwing.
        FAIL();
    } catch (const UnknownTarget& e) {
        EXPECT_EQ(e.error, "org.freedesktop.DBus.Error.UnknownProperty");
    }
    try {
        server.SetProperty("/Application", "IApplication", "Name", Value(std::string("x")));
        FAIL();
    } catch (const UnknownTarget& e) {
        // Name exists, so the write gets a different error from the unknown property above, and
        // the read below checks that the old value is still there.
        EXPECT_EQ(e.error, "org.freedesktop.DBus.Error.PropertyReadOnly");
    }
    EXPECT_EQ(std::get<std::string>(server.GetProperty("/Application", "IApplication", "Name")),
              "KorvaneDesigner2");
}

TEST(Refusals, ANewCircuitThatCannotStartIsReported) {
    RecordingHost host;
    AutomationServer server(host);
    host.canOpenNew = false;
    EXPECT_EQ(Refusal(server, "/Application/Document", "IDocument", "OpenNew"),
              "Unable to open new document.");
    // The same server is asked again, so an earlier refusal must not block a later attempt.
    host.canOpenNew = true;
    EXPECT_EQ(Refusal(server, "/Application/Document", "IDocument", "OpenNew"), "(no refusal)");
}

TEST(Refusals, TheSimulatorStartsOnceAndNotUnderADialog) {
    RecordingHost host;
    AutomationServer server(host);
    // The order is the reverse of Clear's: with both flags set, the running simulator is reported
    // and not the dialog.
    const struct {
        bool dialog, simulating;
        const char* text;
    } rows[] = {
        {false, true, "The simulator is already running."},
        {true, true, "The simulator is already running."},
        {true, false, "You cannot start the simulator because a dialog is active."},
    };
    for (const auto& row : rows) {
        // Both flags are set afresh for each row, so whatever Stop does to the host cannot leak
        // into the next row.
        host.dialog = row.dialog;
        host.simulating = row.simulating;
        EXPECT_EQ(Refusal(server, "/Application/Simulator", "ISimulator", "Start"), row.text);
        // Stop never fails.
        server.Call("/Application/Simulator", "ISimulator", "Stop", {});
    }
}
