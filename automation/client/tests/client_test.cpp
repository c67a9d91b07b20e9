// The client against a KD20 started for automation (one KD20 for the file).
#include "automation/client/Kd20Client.h"
#include "automation/client/Kd20Errors.h"
#include "automation/client/tests/Kd20TestProcess.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The tests share one KD20 process and one link, both static, so whatever a test leaves in the
// workspace is there for the next one. The process is started before the first test and asked to
// quit after the last.
class ClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_kd20 = new QProcess;
        ASSERT_TRUE(kd20test::StartAutomationKd20(*s_kd20));
        s_link = kd20test::WaitForKd20(*s_kd20);
    }
    static void TearDownTestSuite() {
        // A start that failed leaves the link unconnected, with an empty service name that no call
        // could reach.
        if (s_link.IsConnected())
            s_link.Root().Call("IApplication", "Quit", {}, {{"saveChanges", 0}});
        // Gives KD20 up to 10 seconds to exit by itself after Quit; deleting a QProcess that still
        // runs kills it.
        s_kd20->waitForFinished(10000);
        delete s_kd20;
    }
    static QProcess* s_kd20;
    static Kd20Connection s_link;
};

QProcess* ClientTest::s_kd20 = nullptr;
Kd20Connection ClientTest::s_link;

TEST_F(ClientTest, AttachesByProcessIdAndReadsTheApplication) {
    ASSERT_TRUE(s_link.IsConnected());
    EXPECT_TRUE(s_link.IsAlive());
    EXPECT_EQ(s_link.Root().Get("IApplication", "Name").toString(), "KorvaneDesigner2");
    // No KD20 owns the bus name for process 1, and Attach answers that with an unconnected link,
    // not an exception.
    EXPECT_FALSE(Kd20Connection::Attach(1).IsConnected());
}

TEST_F(ClientTest, BuildsAChipAndReportsRefusalsWithTheirResult) {
    const Kd20Object chips =
        s_link.Root().Ref("IApplication", "Workspace").Ref("IWorkspace", "Chips");
    const Kd20Object chip = chips.CallRef("IChips", "Add", {0}, {{"Name", "Chip1"}}, true);
    EXPECT_EQ(chip.Get("IChip", "Name").toString(), "Chip1");
    chip.Set("IChip", "DeviceID", 7);
    EXPECT_EQ(chip.Get("IChip", "DeviceID").toInt(), 7);
    // The count of 1 needs a workspace with no chips left by other tests; this one deletes its
    // chip further down.
    ASSERT_EQ(chips.Items("IChips").size(), 1);
    EXPECT_EQ(chips.Items("IChips").front().Path(), chip.Path());
    try {
        // Item is given its key wrapped as a VARIANT. FAIL() returns from the test without
        // throwing, so the catch block sees only errors of the call.
        chips.Call("IChips", "Item", {Variant("nothing")});
        FAIL() << "no refusal";
    } catch (const Kd20Error& e) {
        EXPECT_TRUE(e.IsAutomationError());
        EXPECT_EQ(e.Result(), static_cast<std::int32_t>(0x80020009u));
        EXPECT_EQ(e.Text(), "No such chip: nothing");
        EXPECT_EQ(e.Member(), "IChips.Item");
    }
    chip.Call("IChip", "Delete");
    try {
        // The handle still holds the path of the deleted chip, so the call goes out and fails with
        // UnknownObject. That name lacks KD20's error prefix, hence Result() stays 0 and the code
        // comes from the D-Bus name.
        chip.Get("IChip", "Name");
        FAIL() << "the deleted chip answered";
    } catch (const Kd20Error& e) {
        EXPECT_FALSE(e.IsAutomationError());
        EXPECT_EQ(e.ErrorName(), "org.freedesktop.DBus.Error.UnknownObject");
        EXPECT_EQ(kd20::ResultCode(e), kd20::kHrDisconnected);
    }
}

// What the tools make of a failure: the result code of each kind, the system's text and the
// error box.
TEST(Kd20ErrorsTest, ResultCodesTextsAndTheErrorBox) {
    const std::string bus = "org.freedesktop.DBus.Error.";
    // ServiceUnknown appears twice because its code depends on the member: "Start" gives
    // application not found, any other call an unavailable server. The first row checks that an
    // HRESULT is read out of the error name, and AccessDenied checks the fallback.
    const struct {
        std::string name;
        const char* member;
        long code;
    } cases[] = {
        {"com.korvane.KorvaneDesigner2.Error.E80020005", "IChip.Name", 0x80020005L},
        {bus + "ServiceUnknown", "Start", kd20::kHrAppNotFound},
        {bus + "ServiceUnknown", "IChips.Add", kd20::kHrServerUnavailable},
        {bus + "Spawn.ChildExited", "Start", kd20::kHrAppDidntRegister},
        {bus + "UnknownObject", "IChip.Name", kd20::kHrDisconnected},
        {bus + "NameHasNoOwner", "IChip.Name", kd20::kHrServerUnavailable},
        {bus + "NoReply", "IChip.Name", kd20::kHrServerUnavailable},
        {bus + "Disconnected", "IChip.Name", kd20::kHrServerUnavailable},
        {bus + "NoServer", "IChip.Name", kd20::kHrServerUnavailable},
        {bus + "Timeout", "IChip.Name", kd20::kHrServerUnavailable},
        {bus + "TimedOut", "IChip.Name", kd20::kHrServerUnavailable},
        {bus + "AccessDenied", "IChip.Name", kd20::kHrFail},
    };
    for (const auto& c : cases) {
        // The errors are built by hand from their names, so this test needs neither a bus nor a
        // running KD20.
        const Kd20Error e(QString::fromStdString(c.name), "text", c.member);
        EXPECT_EQ(kd20::ResultCode(e), c.code) << c.name << " " << c.member;
    }
    EXPECT_EQ(kd20::SystemMessageText(kd20::kHrException), "Exception occurred.");
    EXPECT_EQ(kd20::SystemMessageText(static_cast<long>(0x80004001L)), "Not implemented.");
    EXPECT_EQ(kd20::SystemMessageText(kd20::kHrFail), "Unspecified error.");
    EXPECT_EQ(kd20::SystemMessageText(0), "");
    // This code has no entry in the text table, so it is printed as eight upper-case hex digits.
    EXPECT_EQ(kd20::SystemMessageText(static_cast<long>(0x8004ABCDL)), "Error 0x8004ABCD.");
    EXPECT_EQ(kd20::AutomationErrorText("H:", "M", "D", "T"),
              "H:\n\nMessage: M\nDescription: D\n\nT");
    // The heading keeps its two newlines even when every other part is empty.
    EXPECT_EQ(kd20::AutomationErrorText("H:", "", "", ""), "H:\n\n");
}

} // namespace
