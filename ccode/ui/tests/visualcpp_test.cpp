// The host project export dialog (Visual C++ Prototype): its settings in the
// profile, the refusals of Generate, and a Generate that writes the project
// of the C code example and opens it or says it was generated.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "cam/CamLibraryIndex.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/tests/McuRoutedTest.h"
#include "ccode/ui/McuWriteCodeDlg.h"
#include "ccode/ui/VisualCppDlg.h"
#include "document/CircuitFile.h"
#include "foundation/Singleton.h"
#include "foundation/cStdioFileArray.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/Profile.h"

namespace fs = std::filesystem;

namespace {

// Each test starts with an empty scratch folder, a profile file inside it and the two-family
// example open on the sheet. Message boxes are recorded in the feedback object instead of being
// answered by a user, and the context's setModified only counts its calls. The process id in the
// folder name keeps test processes that run side by side out of each other's files.
class VisualCppTest : public McuRoutedTest {
protected:
    void SetUp() override {
        McuRoutedTest::SetUp();
        InstallUiFeedback(&feedback);
        folder = KV_BINARY_DIR "/tests/visualcpp_scratch_" + std::to_string(::getpid()) + "/";
        // The tests depend on which project folders exist, so leftovers of an earlier run with the
        // same process id must go first; removing a missing folder is no error.
        fs::remove_all(folder);
        fs::create_directories(folder);
        profile = std::make_unique<Profile>(folder + "profile.ini");
        context.setModified = [this] { ++modified; };
        OpenResult opened = OpenCircuit(*sheet, KV_SOURCE_DIR "/examples/ccode_two_families.kd2");
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs and
        // cleans up.
        ASSERT_TRUE(opened.Ok()) << opened.report;
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it is cleared before the
        // fixture is destroyed.
        InstallUiFeedback(nullptr);
        fs::remove_all(folder);
        McuRoutedTest::TearDown();
    }
    // Finds a widget by type and object name at any depth, so the tests depend on the object names
    // that the dialogs give their widgets. A wrong name is reported with the name looked for.
    template <class W> W* Child(QWidget& parent, const char* name) {
        W* w = parent.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The text of the last message box.
    std::string LastBox() {
        // Stays empty when no box was recorded, so a search for a message in it fails the
        // expectation.
        std::string last;
        for (const std::string& line : feedback.Records())
            if (line.rfind("box ", 0) == 0)
                last = line;
        return last;
    }

    TestModeFeedback feedback;
    // Ends with a slash; the tests append file names to it directly.
    std::string folder;
    std::unique_ptr<Profile> profile;
    McuUiContext context;
    int modified = 0;
};

} // namespace

TEST_F(VisualCppTest, SettingsComeFromTheProfileClamped) {
    // Both numbers are outside the expected range: 7 must still tick the box, and 5 must select
    // the .NET 2003 entry.
    profile->WriteProfileInt("VisualCppProject", "OpenStudio", 7);
    profile->WriteProfileInt("VisualCppProject", "StudioVersion", 5);
    {
        VisualCppDlg dlg(context, *profile);
        EXPECT_TRUE(Child<QCheckBox>(dlg, "openStudio")->isChecked());
        EXPECT_EQ(Child<QComboBox>(dlg, "studioVersion")->currentText(), "Visual C++ .NET 2003");
        // No base folder: the folder edit stays empty, Generate asks for one.
        Child<QLineEdit>(dlg, "projectName")->setText("Board 1");
        EXPECT_EQ(Child<QLineEdit>(dlg, "directory")->text(), "");
        dlg.OnGenerate();
        EXPECT_NE(LastBox().find("Please specify a project folder."), std::string::npos)
            << LastBox();
    }
    // The low end of the range: -1 must select the first entry. The values are written before the
    // second dialog is constructed, because it shows them as soon as it exists.
    profile->WriteProfileInt("VisualCppProject", "StudioVersion", -1);
    profile->WriteProfileString("VisualCppProject", "Directory", folder + "base");
    VisualCppDlg dlg(context, *profile);
    EXPECT_EQ(Child<QComboBox>(dlg, "studioVersion")->currentText(), "Visual C++ 6.0");
    Child<QLineEdit>(dlg, "projectName")->setText("Board 1");
    // The folder edit follows the project name: the base "base", stored without a slash, and the
    // name "Board 1" give "base/Board 1/".
    EXPECT_EQ(Child<QLineEdit>(dlg, "directory")->text().toStdString(), folder + "base/Board 1/");
    Child<QLineEdit>(dlg, "apiHeader")->setText("HostApi");
    // Cancelling still keeps the settings: the header name reaches the shared options, the circuit
    // is marked modified once, and the profile's -1 is replaced by the index 0 really shown.
    dlg.reject();
    EXPECT_EQ(Singleton<McuFileCodeOptions>::Instance().GetOutputFiles().apiH, "HostApi");
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(profile->GetProfileInt("VisualCppProject", "StudioVersion", 9), 0);
}

TEST_F(VisualCppTest, GenerateRefusesThenWritesTheProject) {
    profile->WriteProfileString("VisualCppProject", "Directory", folder);
    VisualCppDlg dlg(context, *profile);
    std::vector<std::string> opened;
    // Stands in for opening the solution, so no other program starts and the paths can be checked.
    // Returning true reports a successful open.
    dlg.openFile = [&](const std::string& path) {
        opened.push_back(path);
        return true;
    };
    QLineEdit* name = Child<QLineEdit>(dlg, "projectName");
    // One dialog runs through all the cases, each with a single reason for refusal: an empty name,
    // a hyphen, and the exact name of a chip in the example.
    struct Case {
        const char* name;
        const char* message;
    } refused[] = {
        {"", "Please specify a project name."},
        {"Board-1", "The project name is not valid.  The name must not include any symbols."},
        {"Dyn1", "The project name cannot be the same as a chip name."},
    };
    for (const Case& c : refused) {
        name->setText(c.name);
        dlg.OnGenerate();
        EXPECT_NE(LastBox().find(c.message), std::string::npos) << c.name << ": " << LastBox();
        EXPECT_NE(LastBox().find("box KorvaneDesigner2|"), std::string::npos) << LastBox();
    }
    EXPECT_TRUE(opened.empty());

    // A folder with only other files is accepted; "dyn1" differs from "Dyn1".
    fs::create_directories(folder + "dyn1");
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // Generate looks at the folder.
    std::ofstream(folder + "dyn1/notes.txt") << "x";
    name->setText("dyn1");
    dlg.OnGenerate();
    // This profile has no OpenStudio entry, so the recorded path also shows that opening is on by
    // default. The solution is named after the project, while the chip's source below keeps the
    // chip's name.
    ASSERT_EQ(opened, std::vector<std::string>{folder + "dyn1/dyn1.sln"});
    EXPECT_TRUE(fs::exists(folder + "dyn1/CCode/Dyn1.cpp"));
    // The same again: the solution is there now.
    dlg.OnGenerate();
    EXPECT_NE(LastBox().find("The project folder already contains files.  Please choose an empty "
                             "directory."),
              std::string::npos)
        << LastBox();
    // Still one path: the refused second run opened nothing.
    EXPECT_EQ(opened.size(), 1u);

    // Not opened: the plain success message; a failed open says so.
    Child<QCheckBox>(dlg, "openStudio")->setChecked(false);
    // A new name leads to a new folder, which avoids the refusal just tested.
    name->setText("Board 1");
    dlg.OnGenerate();
    EXPECT_NE(LastBox().find("Project generated successfully."), std::string::npos) << LastBox();
    Child<QCheckBox>(dlg, "openStudio")->setChecked(true);
    dlg.openFile = [](const std::string&) { return false; };
    name->setText("Board 2");
    dlg.OnGenerate();
    EXPECT_NE(LastBox().find("The project was generated successfully, but there was a problem"),
              std::string::npos)
        << LastBox();
    // The folder keeps the space of "Board 2", but the solution's file name has an underscore in
    // its place.
    EXPECT_NE(LastBox().find(folder + "Board 2/Board_2.sln"), std::string::npos);
}

// A circuit whose CAM carries code that its library's module does not: both
// dialogs that write the CAMs' code name it before anything is generated.
TEST_F(VisualCppTest, CodeTheCircuitCarriesIsNamedInBothCCodeDialogs) {
    // The library as the programs find it: the installed modules of the build.
    Singleton<CamLibraryIndex>::Instance().SetLibrariesFolder(KV_BINARY_DIR "/Libraries");
    // Resets the shared index even when an ASSERT returns early, so later tests do not see this
    // library folder. Being declared before the dialogs, it is destroyed after them.
    struct Restore {
        ~Restore() { Singleton<CamLibraryIndex>::Reset(); }
    } restore;
    {
        VisualCppDlg as(context, *profile);
        EXPECT_EQ(as.findChild<QLabel*>("ForeignCode"), nullptr) << "the example is the library's";
    }
    cStdioFileArray reader;
    ASSERT_GT(reader.Open(KV_SOURCE_DIR "/examples/ccode_two_families.kd2"), 0);
    LineArray lines = reader.TakeLines();
    // The lines keep their newline, so the search text needs it too; the first such section is the
    // one changed.
    const auto sim = std::find(lines.begin(), lines.end(), std::string("SIMEQUATIONS:\n"));
    ASSERT_NE(sim, lines.end());
    // An added declaration is enough to make the circuit's simulation equations differ from the
    // library's. The insertion invalidates the iterator, which is not used again.
    lines.insert(sim + 1, "double unused = 0;\n");
    const std::string crafted = folder + "crafted.kd2";
    ASSERT_TRUE(static_cast<bool>(WriteCompressedLines(crafted, lines)));
    OpenResult opened = OpenCircuit(*sheet, crafted);
    ASSERT_TRUE(opened.Ok()) << opened.report;
    EXPECT_NE(opened.notice.find(": simulation equations\n"), std::string::npos) << opened.notice;
    // Both dialogs are built after the crafted circuit has replaced the example on the sheet,
    // since the notice is looked for without any further refresh.
    VisualCppDlg host(context, *profile);
    McuWriteCodeDlg code(context);
    // The casts give both pointers one type, which the braced list needs.
    for (QDialog* d : {static_cast<QDialog*>(&host), static_cast<QDialog*>(&code)}) {
        auto* notice = d->findChild<QLabel*>("ForeignCode");
        ASSERT_NE(notice, nullptr) << d->windowTitle().toStdString();
        const std::string text = notice->text().toStdString();
        // A match at position 0 means that the notice starts with this sentence; the CAM's
        // differing part may follow anywhere.
        EXPECT_EQ(text.rfind("These CAMs carry code that their library's module of the same "
                             "version does not",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find(": simulation equations"), std::string::npos) << text;
        // The dialog as the user sees it, kept beside the build's test files.
        d->adjustSize();
        d->grab().save(QString(KV_BINARY_DIR "/tests/ccode/foreign-code-%1.png")
                           .arg(d->windowTitle().simplified().replace(' ', '-')));
    }
}
