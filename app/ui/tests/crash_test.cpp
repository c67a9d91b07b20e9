// Crash reporting: an exception escaping an event handler shows the problem dialog,
// leaves the report and the recovery file (the last autosave), and the next start
// offers the recovery and opens it untitled; the report's text, form encoding and
// upload; the dialog that Escape cannot dismiss.
#include "app/ui/tests/ShellFixture.h"

#include "app/ui/CrashDlg.h"
#include "app/ui/CKD20View.h"

#include "foundation/FileRead.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Any status other than Ok gives an empty string, so a missing file and an empty one look alike
// here. The callers' searches then fail as ordinary expectations.
std::string Read(const std::string& path) {
    FileReadResult r = ReadRegularFile(path, 1 << 20);
    return r.status == FileReadResult::Status::Ok ? r.data : std::string();
}

} // namespace

TEST(CrashReportText, FormEncodingKeepsTheMarksAndEncodesTheRest) {
    // A space becomes a plus, so a real plus has to become %2b to stay distinct. Every other
    // encoded byte is a percent sign with two lowercase hex digits. The last case holds 0x80 and
    // 0xff, which are negative where char is signed and must still come out as two digits.
    struct Case {
        std::string text, form;
    } cases[] = {
        {"a b", "a+b"},
        {"&", "%26"},
        {"\r\n", "%0d%0a"},
        {"!'()*-./:_~", "!'()*-./:_~"},
        {"AZaz09", "AZaz09"},
        {"=+%?#", "%3d%2b%25%3f%23"},
        {"\x7f\x80\xff", "%7f%80%ff"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlEncodeForm(c.text), c.form) << c.text;
}

TEST(CrashReportText, TheReportEndsItsLinesWithCarriageReturns) {
    // ReportText adds the "User Comments:" line itself and turns each line feed into a carriage
    // return and line feed, in the comments as well as in the header.
    EXPECT_EQ(ReportText("Head\n\nDesc\n\n", "line 1\nline 2"),
              "Head\r\n\r\nDesc\r\n\r\nUser Comments:\r\nline 1\r\nline 2");
    const std::string header = BuildReportHeader("What happened");
    // rfind with position 0 can match only at the start, so this is a starts-with test; the same
    // form is used further down.
    EXPECT_EQ(header.rfind(ReportHeaderStart(), 0), 0u);
    EXPECT_NE(header.find("\nVersion: "), std::string::npos);
    // The description has 13 characters and two line feeds follow it, which makes 15.
    EXPECT_EQ(header.substr(header.size() - 15), "What happened\n\n");
    const std::string guid = NewGuidText();
    // 36 is 32 hex digits and 4 hyphens in groups of 8-4-4-4-12. The assertion stops the test
    // before the loop indexes a shorter text.
    ASSERT_EQ(guid.size(), 36u);
    for (std::size_t i : {8u, 13u, 18u, 23u})
        EXPECT_EQ(guid[i], '-');
    for (char c : guid)
        EXPECT_TRUE(c == '-' || std::isdigit(static_cast<unsigned char>(c)) ||
                    (c >= 'A' && c <= 'F'))
            << guid;
    EXPECT_NE(NewGuidText(), guid);
}

// Runs the problem dialog with scripted answers and a temporary folder for its reports, without
// starting the application shell.
class CrashDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        InstallUiFeedback(&m_feedback);
    }
    // The feedback object is a member, so it is uninstalled here, before the fixture's destruction
    // would leave the installed pointer dangling.
    void TearDown() override { InstallUiFeedback(nullptr); }

    // Sends the report with the comment through the dialog; the box's record.
    std::string Send(CrashDialogSetup setup, const std::string& comment) {
        // The setup is a copy, so a test can pass the same one to several sends and change only
        // the host or the upload in between.
        setup.header = "Header\n\nDescription\n\n";
        setup.logFolder = m_dir.path().toStdString() + "/log/";
        // Declared before the dialog and therefore destroyed after it, so the callback's reference
        // stays valid for the dialog's whole life.
        bool closed = false;
        setup.onClose = [&] { closed = true; };
        CrashDlg dialog(setup);
        dialog.findChild<QPlainTextEdit*>("8409")->setPlainText(QString::fromStdString(comment));
        // Old records go first, so that the box returned below belongs to this run. The script has
        // to be in place before RunDialog, which takes its answer from it.
        m_feedback.ClearRecords();
        m_feedback.SetScript({"dialog Send Report"});
        m_feedback.RunDialog(dialog);
        EXPECT_TRUE(closed);
        // Read while the dialog still exists; each send replaces the name kept from the one
        // before.
        m_file = dialog.ReportFile();
        const std::vector<std::string> boxes = m_feedback.RecordsStartingWith("box ");
        return boxes.empty() ? std::string() : boxes.back();
    }

    QTemporaryDir m_dir;
    TestModeFeedback m_feedback;
    std::string m_file;
};

TEST_F(CrashDialogTest, WithoutAReportHostNothingIsSentAndTheReportIsSaved) {
    bool uploaded = false;
    CrashDialogSetup setup;
    // The callback would report success, so only the flag shows whether the dialog called it at
    // all.
    setup.upload = [&](const std::string&, const std::string&) {
        uploaded = true;
        return std::optional<int>(200);
    };
    const std::string box = Send(setup, "a b");
    EXPECT_FALSE(uploaded);
    EXPECT_NE(box.find("|30|The report could not be sent, but has been saved to the following "
                       "file:       " +
                       m_file + "  The program will now close. -> ok"),
              std::string::npos)
        << box;
    EXPECT_EQ(fs::path(m_file).parent_path().string() + "/", m_dir.path().toStdString() + "/log/");
    EXPECT_EQ(fs::path(m_file).filename().string().rfind("CrashReport - {", 0), 0u);
    // The saved file holds the plain report: the comment keeps its space here, whereas the
    // upload's body has a plus.
    EXPECT_EQ(Read(m_file), "Header\r\n\r\nDescription\r\n\r\nUser Comments:\r\na b");
}

TEST_F(CrashDialogTest, TheReportGoesAsTheBodyOfAnHttpsPost) {
    std::string url, body;
    CrashDialogSetup setup;
    setup.reportHost = "reports.example";
    setup.upload = [&](const std::string& u, const std::string& b) {
        url = u;
        body = b;
        return std::optional<int>(200);
    };
    std::string box = Send(setup, "a b&c");
    EXPECT_EQ(url, "https://reports.example/KD2/submitcrash.asp");
    // One field named code carries the whole report. Each line feed becomes CR LF and then %0d%0a,
    // and "a b&c" becomes "a+b%26c", so the ampersand cannot start a second field.
    EXPECT_EQ(body, "code=Header%0d%0a%0d%0aDescription%0d%0a%0d%0aUser+Comments:%0d%0aa+b%26c");
    EXPECT_NE(box.find("|40|The report was successfully sent.  The program will now close.  "
                       "Thank you for helping us to improve KorvaneDesigner2."),
              std::string::npos)
        << box;

    // A status other than success is named in the box. An empty optional, as in the next case,
    // carries no status, so no error code may be shown.
    setup.upload = [](const std::string&, const std::string&) { return std::optional<int>(404); };
    box = Send(setup, "");
    EXPECT_NE(box.find("  The server returned error code 404. The program will now close."),
              std::string::npos)
        << box;
    setup.upload = [](const std::string&, const std::string&) { return std::optional<int>(); };
    box = Send(setup, "");
    EXPECT_EQ(box.find("error code"), std::string::npos) << box;
    // Needed beside the check above, which an empty string from Send would pass as well.
    EXPECT_NE(box.find("The program will now close."), std::string::npos);

    // A host that would change the request's path is no host.
    bool uploaded = false;
    setup.reportHost = "evil.example/other?";
    setup.upload = [&](const std::string&, const std::string&) {
        uploaded = true;
        return std::optional<int>(200);
    };
    Send(setup, "");
    EXPECT_FALSE(uploaded);
}

// A log folder that cannot be written: the box does not say the report was saved, and a
// configured host still gets it.
TEST_F(CrashDialogTest, AReportThatCannotBeSavedIsNotSaidToBeSaved) {
    // A regular file takes the folder's name, so the folder cannot be created, whatever rights the
    // test runs with. The temporary stream closes at the end of the statement, before the dialog
    // runs.
    std::ofstream(m_dir.path().toStdString() + "/log") << "a file where the folder should be";
    CrashDialogSetup setup;
    std::string box = Send(setup, "");
    // The dialog still has a file name although nothing was written, and the box quotes it.
    EXPECT_FALSE(fs::exists(m_file));
    EXPECT_NE(box.find("|30|The report could neither be sent nor saved to the following file:  "
                       "     " +
                       m_file + "  The program will now close. -> ok"),
              std::string::npos)
        << box;
    EXPECT_EQ(box.find("has been saved"), std::string::npos) << box;

    std::string body;
    setup.reportHost = "reports.example";
    setup.upload = [&](const std::string&, const std::string& b) {
        body = b;
        return std::optional<int>(200);
    };
    box = Send(setup, "");
    // The body is complete up to its header although no file exists, so the upload does not depend
    // on the saved report.
    EXPECT_EQ(body.rfind("code=Header%0d%0a", 0), 0u) << body;
    EXPECT_NE(box.find("|40|The report was successfully sent."), std::string::npos) << box;
}

TEST_F(CrashDialogTest, EscapeAndTheCloseBoxDoNotDismissTheDialog) {
    CrashDialogSetup setup;
    CrashDlg dialog(setup);
    dialog.show();
    // A QDialog normally rejects itself on Escape, which would hide it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    // close() returns false when the widget refuses the close event, so this covers closing by the
    // window system as well as by code.
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(ShellTest, AnExceptionEscapingAHandlerEndsTheLoopWithItsTypeAndText) {
    ASSERT_TRUE(Start({}));
    // A modified circuit, autosaved before the failure.
    m_app->Document()->SetModifiedFlag(true);
    m_app->Autosave();
    Records().SetScript({"dialog Close"});
    // A zero timer fires only once an event loop runs, so the exception is thrown inside Run() and
    // not in the test body.
    QTimer::singleShot(0, [] { throw std::runtime_error("boom"); });
    EXPECT_EQ(m_app->Run(), 1);
    EXPECT_TRUE(Contains(Records().Records(), "dialog KorvaneDesigner2 Problem -> Close"));
    EXPECT_FALSE(m_app->Document()->IsModified());
    EXPECT_FALSE(m_app->MainFrame()->isVisible());
    const std::string report = Read(Folders::LogFolder() + "LastCrash.txt");
    // The report names the exception's type, then its what() text, then a blank line.
    EXPECT_NE(report.find("std::runtime_error: boom\n\n"), std::string::npos) << report;
    const std::string recovery = Folders::RecoveryFolder() + "Recover.kd2";
    ASSERT_TRUE(fs::exists(recovery));
    // The first instance is ended and destroyed before the second start, which has to find the
    // recovery file on disk as a new process would.
    m_app->ExitInstance();
    m_app.reset();

    // The next start offers the recovery and opens it untitled.
    Script({"yes"});
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(Contains(Boxes(), "KorvaneDesigner2 has detected a recovery file."));
    EXPECT_TRUE(m_app->RecoveryWasOpened());
    EXPECT_EQ(m_app->Document()->GetPathName(), "");
    EXPECT_FALSE(fs::exists(recovery)) << "moved aside";
}

TEST_F(ShellTest, TheAutosaveFollowsTheModifiedFlagAndALeftoverOneIsOffered) {
    ASSERT_TRUE(Start({}));
    const std::string autosave = m_app->AutosavePath();
    m_app->Autosave();
    EXPECT_FALSE(fs::exists(autosave)) << "nothing to keep";
    m_app->Document()->SetModifiedFlag(true);
    // The document and the sheet each have a flag; both are set so that the checks below can show
    // that Autosave clears neither.
    m_app->View()->GetSheet().SetModifiedFlag(true);
    m_app->Autosave();
    ASSERT_TRUE(fs::exists(autosave));
    EXPECT_TRUE(m_app->Document()->IsModified()) << "an autosave is no save";
    EXPECT_TRUE(m_app->View()->GetSheet().IsModified());
    m_app->Document()->SetModifiedFlag(false);
    // With nothing modified, Autosave also removes the file that it wrote earlier.
    m_app->Autosave();
    EXPECT_FALSE(fs::exists(autosave));

    // An autosave of a KD20 that is no longer running becomes the recovery.
    const std::string leftover = Folders::RecoveryFolder() + "Autosave-999999999.kd2";
    m_app->Document()->SetModifiedFlag(true);
    m_app->Autosave();
    // The copy has another name than this instance's own autosave, so it outlives the clean exit
    // below. copy_file throws if the autosave was not written.
    fs::copy_file(autosave, leftover);
    m_app->Document()->SetModifiedFlag(false);
    m_app->MainFrame()->close();
    m_app->ExitInstance();
    m_app.reset();
    EXPECT_FALSE(fs::exists(autosave)) << "a clean end leaves no autosave";
    Script({"no"});
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(Contains(Boxes(), "KorvaneDesigner2 has detected a recovery file."));
    // Declining the offer also takes the leftover out of its place.
    EXPECT_FALSE(fs::exists(leftover));
}

TEST(CrashReporter, ShowsTheReportOfTheSignalHandlerAndSavesIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString() + "/";
    const std::string report = root + "LastCrash.txt";
    {
        // The inner block closes the stream, so the report is fully on disk before the other
        // process reads it.
        std::ofstream out(report);
        out << "KorvaneDesigner2\nVersion: 2\n\nAddress:          0x00401000\n"
               "Exception Code:   0xC0000094 ( Integer Divide By Zero )\n\n";
    }
    // The reporter is a separate process, so its answers and its records pass through files named
    // in its environment.
    std::ofstream(root + "script.txt") << "dialog Send Report\nok\n";
    QProcess reporter;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Both folders lie in the temporary directory, which keeps the user's own settings and data
    // out of the test and tells the search below where to look.
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(root + "config"));
    env.insert("XDG_DATA_HOME", QString::fromStdString(root + "data"));
    env.insert("KORVANE_TEST_SCRIPT", QString::fromStdString(root + "script.txt"));
    env.insert("KORVANE_TEST_LOG", QString::fromStdString(root + "record.txt"));
    reporter.setProcessEnvironment(env);
    reporter.start(KV_BINARY_DIR "/bin/KD20Report", {QString::fromStdString(report)});
    // Waits at most a minute; the result is also false if the program could not be started.
    ASSERT_TRUE(reporter.waitForFinished(60000));
    EXPECT_EQ(reporter.exitCode(), 0);
    const std::string records = Read(root + "record.txt");
    EXPECT_NE(records.find("dialog KorvaneDesigner2 Problem -> Send Report"), std::string::npos)
        << records;
    EXPECT_NE(records.find("The report could not be sent, but has been saved"), std::string::npos)
        << records;
    // The saved report is the signal handler's, with the (empty) comments.
    bool found = false;
    // With an error code, a missing data folder gives an empty loop instead of an exception.
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(root + "data", ec))
        if (e.path().filename().string().rfind("CrashReport - {", 0) == 0) {
            found = true;
            EXPECT_NE(Read(e.path().string()).find("( Integer Divide By Zero )\r\n\r\nUser "
                                                   "Comments:\r\n"),
                      std::string::npos);
        }
    // Without this check the test would pass when no saved report was found, since the loop would
    // have compared nothing.
    EXPECT_TRUE(found);
}
