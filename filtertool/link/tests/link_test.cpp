// The link against KD20s started for automation in this test's own session bus: attaching by
// process id, starting KD20 through its service file, the error texts, and the one restart
// per command after KD20 has gone.
#include "Kd20BusFixture.h"

#include "filtertool/link/LinkedDesigner.h"

using namespace kfilter;
using namespace kfilter::bustest;

namespace {

const std::string kComms = "Problem communicating with KorvaneDesigner2: ";
const std::string kNotStarted =
    "The KorvaneDesigner2 automation interface could not be started.\n\n"
    " - The automation interface may not be installed, or\n"
    " - KorvaneDesigner2 may have been moved since it was installed.\n\n"
    "Run \"KD20 -regserver\" to install it.";
const std::string kLost = "The connection to KorvaneDesigner2 has been lost.\n\n"
                          "KorvaneFilter will attempt to restart KorvaneDesigner2.";

class LinkTest : public LinkFixture {
protected:
    // The failure of a call to the linked KD20, reported as a command would.
    void CallAndReport() {
        try {
            link().Application().Root().Get("IApplication", "Name");
            FAIL() << "KD20 answered";
        } catch (const Kd20Error& e) {
            link().ReportAutomationError(ToDesignerError(e), kComms, "", true);
        }
    }
};

TEST_F(LinkTest, ErrorBoxesFollowTheResultCode) {
    struct Case {
        long hresult;
        const char* description;
        bool show;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {kHrException,
         "Add failed because a dialog is active.",
         true,
         {kComms + "\n\nMessage: Exception occurred.\nDescription: Add failed because a dialog "
                   "is active.\n\nClose the dialog and try again."}},
        {kHrException,
         "Add failed because a simulation is running.",
         true,
         {kComms + "\n\nMessage: Exception occurred.\nDescription: Add failed because a "
                   "simulation is running."}},
        {static_cast<long>(0x80020005L), "", true, {kComms + "\n\nMessage: Type mismatch."}},
        {0, "", true, {kComms + "\n\n"}},
        {kHrClassString, "", true, {kNotStarted}},
        {kHrAppNotFound, "", true, {kNotStarted}},
        {kHrAppDidntRegister, "", true, {kNotStarted}},
        {kHrException, "No such chip: x", false, {}},
        {kHrServerUnavailable, "", false, {}},
    };
    for (const Case& c : cases) {
        m_seen = RecordingFeedback();
        link().BeginCommand();
        link().ReportAutomationError(DesignerError(c.hresult, c.description), kComms, "", c.show);
        EXPECT_EQ(m_seen.errors, c.errors) << std::hex << c.hresult << " " << c.description;
        EXPECT_TRUE(m_seen.warnings.empty());
    }
}

TEST_F(LinkTest, AttachesOnlyToTheKd20OfTheProcessId) {
    link().Attach();
    EXPECT_FALSE(link().IsLinked());
    link().SetProcessId(1);
    link().Attach();
    EXPECT_FALSE(link().IsLinked());
    AttachToNewKd20();
    EXPECT_EQ(link().Application().Root().Get("IApplication", "Name").toString(),
              "KorvaneDesigner2");
    // A refusal of KD20 comes back with the system's text and KD20's own.
    const Kd20Object chips =
        link().Application().Root().Ref("IApplication", "Workspace").Ref("IWorkspace", "Chips");
    try {
        chips.Call("IChips", "Item", {Variant("nothing")});
        FAIL() << "no refusal";
    } catch (const Kd20Error& e) {
        link().ReportAutomationError(ToDesignerError(e), kComms, "", true);
    }
    EXPECT_EQ(m_seen.errors,
              std::vector<std::string>{kComms + "\n\nMessage: Exception occurred."
                                                "\nDescription: No such chip: nothing"});
    // A gone object while KD20 still answers: the ordinary box, no restart.
    const Kd20Object chip = chips.CallRef("IChips", "Add", {0}, {{"Name", "Chip1"}}, true);
    chip.Call("IChip", "Delete");
    m_seen = RecordingFeedback();
    try {
        chip.Get("IChip", "Name");
        FAIL() << "the deleted chip answered";
    } catch (const Kd20Error& e) {
        EXPECT_EQ(ToDesignerError(e).GetHResult(), kHrDisconnected);
        link().ReportAutomationError(ToDesignerError(e), kComms, "", true);
    }
    ASSERT_EQ(m_seen.errors.size(), 1u);
    EXPECT_EQ(
        m_seen.errors[0].rfind(kComms + "\n\nMessage: The object invoked has disconnected", 0), 0u);
    EXPECT_TRUE(m_seen.warnings.empty());
}

TEST_F(LinkTest, StartWithoutServiceFileShowsTheNotStartedBoxOnce) {
    Register(false);
    link().Start();
    EXPECT_FALSE(link().IsLinked());
    EXPECT_EQ(m_seen.errors, std::vector<std::string>{kNotStarted});
    EXPECT_TRUE(m_seen.warnings.empty());
}

TEST_F(LinkTest, ConnectFindsTheKd20ThatItsUserSeesBeforeItStartsOne) {
    // No service file, so that a KD20 the link started would fail: what it finds is there.
    Register(false);
    std::unique_ptr<QProcess> hidden, shown;
    StartAndAttachKd20(hidden); // another client's, hidden
    // Its first call frees the name of the class object for the next KD20 -Automation.
    link().Application().Root().Get("IApplication", "Name");
    StartAndAttachKd20(shown);
    link().Application().Root().Set("IApplication", "Visible", true);
    link().Clear();
    link().SetProcessId(0); // a tool that no KD20 started
    LinkedDesigner designer;
    ASSERT_TRUE(designer.Connect());
    const QString shownName = "com.korvane.KorvaneDesigner2.Pid" + QString::number(shown->processId());
    EXPECT_EQ(link().Application().Service(), shownName);
    EXPECT_TRUE(m_seen.errors.empty());
    // The hidden one alone is not taken: the link starts one, which fails without the file.
    QuitAndWait(link().Application());
    link().Clear();
    EXPECT_FALSE(designer.Connect());
    EXPECT_EQ(m_seen.errors, std::vector<std::string>{kNotStarted});
    // Of two shown, the last that came onto the bus.
    std::unique_ptr<QProcess> older, newer;
    StartAndAttachKd20(older);
    link().Application().Root().Set("IApplication", "Visible", true);
    StartAndAttachKd20(newer);
    link().Application().Root().Set("IApplication", "Visible", true);
    link().Clear();
    link().SetProcessId(0);
    ASSERT_TRUE(designer.Connect());
    EXPECT_EQ(link().Application().Service(),
              "com.korvane.KorvaneDesigner2.Pid" + QString::number(newer->processId()));
    link().Clear();
    for (QProcess* kd20 : {hidden.get(), older.get(), newer.get()})
        QuitAndWait(Kd20Connection::Attach(kd20->processId()));
    for (QProcess* kd20 : {hidden.get(), shown.get(), older.get(), newer.get()})
        EXPECT_TRUE(kd20->waitForFinished(10000));
}

TEST_F(LinkTest, StartsAVisibleKd20ThroughItsServiceFile) {
    Register(true);
    link().Start();
    ASSERT_TRUE(link().IsLinked());
    EXPECT_TRUE(link().Application().Root().Get("IApplication", "Visible").toBool());
    EXPECT_TRUE(m_seen.errors.empty());
}

TEST_F(LinkTest, ALostKd20IsRestartedOncePerCommand) {
    Register(true);
    AttachToNewKd20();
    QuitAndWait(link().Application());
    CallAndReport();
    EXPECT_EQ(m_seen.warnings, std::vector<std::string>{kLost});
    EXPECT_TRUE(m_seen.errors.empty());
    ASSERT_TRUE(link().IsLinked());
    EXPECT_EQ(m_seen.fronts, 1);
    EXPECT_TRUE(link().Application().Root().Get("IApplication", "Visible").toBool());

    // Lost again within the same command: no second restart, the error is shown.
    QuitAndWait(link().Application());
    CallAndReport();
    EXPECT_EQ(m_seen.warnings.size(), 1u);
    ASSERT_EQ(m_seen.errors.size(), 1u);
    // (KD20 may still be leaving the bus: its object is gone, or its name.)
    EXPECT_EQ(m_seen.errors[0].rfind(kComms + "\n\nMessage: ", 0), 0u) << m_seen.errors[0];
    EXPECT_EQ(m_seen.fronts, 1);
    // The next command may restart again.
    link().BeginCommand();
    CallAndReport();
    EXPECT_EQ(m_seen.warnings.size(), 2u);
    EXPECT_TRUE(link().IsLinked());
}

TEST_F(LinkTest, AFailedRestartIsShownOnce) {
    Register(false);
    AttachToNewKd20();
    QuitAndWait(link().Application());
    CallAndReport();
    EXPECT_EQ(m_seen.warnings, std::vector<std::string>{kLost});
    EXPECT_EQ(m_seen.errors, std::vector<std::string>{kNotStarted});
    EXPECT_FALSE(link().IsLinked());
    EXPECT_EQ(m_seen.fronts, 0);
    // The rest of the command stays quiet, whatever fails.
    link().ReportAutomationError(DesignerError(kDesignerEPointer, ""), kComms, "", true);
    link().ReportAutomationError(DesignerError(kHrServerUnavailable, ""), kComms, "", true);
    EXPECT_EQ(m_seen.warnings.size(), 1u);
    EXPECT_EQ(m_seen.errors.size(), 1u);
}

// A restart that itself loses KD20 (started, then gone before it answers) ends the chain:
// one warning, one start, its failure shown once.
TEST_F(LinkTest, ARestartLosingKd20AgainEndsTheChain) {
    int starts = 0;
    link().SetStarter([&]() -> Kd20Connection {
        ++starts;
        throw Kd20Error("org.freedesktop.DBus.Error.NoReply", "No reply.", "Start");
    });
    const std::string startFailed = "Could not start KorvaneDesigner2:\n\nMessage: The automation "
                                    "server is unavailable.\nDescription: No reply.";
    link().ReportAutomationError(DesignerError(kHrServerUnavailable, ""), kComms, "", true);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(m_seen.warnings, std::vector<std::string>{kLost});
    EXPECT_EQ(m_seen.errors, std::vector<std::string>{startFailed});
    link().ReportAutomationError(DesignerError(kHrServerUnavailable, ""), kComms, "", true);
    EXPECT_EQ(starts, 1);

    // A user's own start that finds the server gone restarts once more, then stops.
    link().BeginCommand();
    m_seen = RecordingFeedback();
    starts = 0;
    link().Start();
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(m_seen.warnings, std::vector<std::string>{kLost});
    EXPECT_EQ(m_seen.errors, std::vector<std::string>{startFailed});
    EXPECT_FALSE(link().IsLinked());
}

} // namespace
