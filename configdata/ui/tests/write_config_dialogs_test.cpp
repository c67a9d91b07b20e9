// The dialogs of configuration output, driven offscreen as a user would: the
// form of a file from its filter and typed name, the overwrite question, the
// options button and the options dialog over KD20.ini (range check, Cancel,
// Restore Defaults), the start-address limits, the transmit-data window.
#include "configdata/ui/WriteConfigDialogs.h"

#include "configdata/WriteConfigOptions.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Gives the first button whose text matches once the & mnemonic marks are gone, so "&Save" is
// found as "Save". Null means no such button; the options button test relies on that.
QAbstractButton* Button(QWidget& w, const QString& text) {
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
        QString t = b->text();
        t.remove('&');
        if (t == text)
            return b;
    }
    return nullptr;
}

// Each test gets a fresh fixture, and with it a new temporary folder that holds both the output
// files and the configuration folder. An ini value written by one test is therefore never seen by
// the next.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString() + "/";
        // Set before the configuration folder is asked for, so that KD20.ini is looked up under
        // the temporary folder and not in the settings of whoever runs the tests.
        setenv("XDG_CONFIG_HOME", (root + "config").c_str(), 1);
        Folders::EnsureFolder(Folders::ConfigFolder());
        InstallUiFeedback(&feedback);
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it is withdrawn before that
        // member is destroyed.
        InstallUiFeedback(nullptr);
        unsetenv("XDG_CONFIG_HOME");
    }
    // Shows the file dialog, picks the filter and types the name as a user
    // would, and presses Save.
    int Choose(CWriteConfigDataDlg& dlg, const QString& filter, const QString& name) {
        // exec() blocks until the dialog closes, so the user's steps are queued first and run
        // inside the dialog's own event loop. The strings are captured by value, the dialog by
        // reference, which holds because exec() returns before the caller's dialog goes away.
        QTimer::singleShot(0, &dlg, [&dlg, filter, name] {
            auto* combo = dlg.findChild<QComboBox*>("fileTypeCombo");
            auto* edit = dlg.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(combo && edit);
            const int index = combo->findText(filter);
            ASSERT_GE(index, 0) << filter.toStdString();
            combo->setCurrentIndex(index);
            // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so
            // the signal is sent by hand to reach whatever listens to it.
            emit combo->activated(index);
            edit->setText(name);
            QTest::mouseClick(Button(dlg, "Save"), Qt::LeftButton);
            // A Save that was turned down, for instance by "no" to the overwrite question, leaves
            // the dialog open. Closing it here ends exec() with Rejected.
            if (dlg.isVisible())
                dlg.reject();
        });
        return dlg.exec();
    }
    std::string Proposed(const std::string& name) const { return root + name; }

    QTemporaryDir dir;
    std::string root;
    TestModeFeedback feedback;
};

} // namespace

// A known extension in the typed name decides the form and overrides the filter; without one, the
// filter gives both the code and the extension.
TEST_F(Dialogs, TheFormComesFromTheFilterAndTheTypedName) {
    struct Row {
        const char* filter;
        const char* typed;
        const char* file;
        int code;
    };
    // "design.bin" under the KHF filter gives 6, the binary form. In the last row "design.khf"
    // gives 0 although a reversed filter is chosen, so the reversal is not carried over to the
    // typed extension. An added extension keeps the filter's capitals (design.HEX), a typed one
    // stays as typed (design.hex).
    const Row rows[] = {
        {"KHF File (*.khf)", "design", "design.khf", 0},
        {"KHF File (*.khf)", "design.ms2", "design.ms2", 4},
        {"KHF File (*.khf)", "design.bin", "design.bin", 6},
        {"Reversed KHF File (*.khf)", "design", "design.khf", 1},
        {"Reversed Motorola S1 File (*.ms1)", "design", "design.ms1", 3},
        {"Intel HEX File (*.HEX)", "design.hex", "design.hex", 8},
        {"Intel HEX File (*.HEX)", "design", "design.HEX", 8},
        {"Standard C File (*.txt)", "design", "design.txt", 9},
        {"Reversed Binary File (*.bin)", "design.khf", "design.khf", 0},
    };
    for (const Row& r : rows) {
        CWriteConfigDataDlg dlg(Proposed("design - Chip1"), 0);
        ASSERT_EQ(Choose(dlg, r.filter, r.typed), QDialog::Accepted) << r.filter << " " << r.typed;
        EXPECT_EQ(dlg.GetPathName(), root + r.file) << r.filter << " " << r.typed;
        EXPECT_EQ(dlg.GetFormatCode(), r.code) << r.filter << " " << r.typed;
    }
}

// Format codes and filter positions are two different numberings: code 5 sits at filter index 7,
// and the index counts from 1. Code that mixes them up would preselect the wrong filter.
TEST_F(Dialogs, TitleFiltersProposedNameAndTheLastForm) {
    CWriteConfigDataDlg dlg(Proposed("filter - AB"), 5);
    EXPECT_EQ(dlg.windowTitle(), "Write Configuration Data");
    EXPECT_EQ(CWriteConfigDataDlg::NameFilters().size(), 10);
    EXPECT_EQ(dlg.nameFilters(), CWriteConfigDataDlg::NameFilters());
    EXPECT_EQ(dlg.selectedNameFilter(), "Reversed Motorola S2 File (*.ms2)");
    EXPECT_EQ(dlg.SelectedFilterIndex(), 7);
    EXPECT_NE(Button(dlg, "Configuration File Options"), nullptr);
    QTimer::singleShot(0, &dlg, [&dlg] {
        EXPECT_EQ(dlg.findChild<QLineEdit*>("fileNameEdit")->text(), "filter - AB");
        dlg.reject();
    });
    dlg.exec();
    // A code no filter has selects the first.
    CWriteConfigDataDlg none(Proposed("x"), 42);
    EXPECT_EQ(none.SelectedFilterIndex(), 1);
}

TEST_F(Dialogs, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    // The stream is a temporary, closed at the end of this statement, so the file is on disk
    // before the dialog looks for it.
    std::ofstream(root + "design.khf") << "old";
    // The answers are used up in order, "no" by the first dialog and "yes" by the second.
    feedback.SetScript({"no", "yes"});
    CWriteConfigDataDlg dlg(Proposed("design"), 0);
    EXPECT_EQ(Choose(dlg, "KHF File (*.khf)", "design"), QDialog::Rejected);
    CWriteConfigDataDlg again(Proposed("design"), 0);
    EXPECT_EQ(Choose(again, "KHF File (*.khf)", "design"), QDialog::Accepted);
    const auto boxes = feedback.RecordsStartingWith("box ");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "box Write Configuration Data|34|design.khf already exists. Do you want to "
                        "replace it? -> no");
}

TEST_F(Dialogs, TheOptionsButtonAndTheOptionsInKD20Ini) {
    // No ini file: the defaults, an inverse-synch terminator.
    {
        CWriteConfigDataDlg dlg(Proposed("x"), 0);
        const ChipConfigSettings& s = dlg.GetSettings();
        // Index 7 is left out of the check; the 0 in its place in the array only keeps the later
        // positions in line.
        for (int i : {0, 1, 2, 3, 4, 5, 6, 8})
            EXPECT_EQ(s[i], (std::array<int, 9>{0, 5, 1, 0, 0, 1, 1, 0, 0})[static_cast<std::size_t>(i)])
                << i;
    }
    ASSERT_TRUE(WriteIniString(Folders::KD20IniPath(), "WriteConfig", "headerByteCount", "7"));
    // The record is filled when a dialog is constructed, so the value just written to the ini
    // needs a new dialog to show up.
    CWriteConfigDataDlg dlg(Proposed("x"), 0);
    EXPECT_EQ(dlg.GetSettings()[ChipConfigSettings::headerByteCount], 7);
    // OK in the options dialog saves what it shows and takes it into the record.
    feedback.SetScript({"fill headerByteCount 9", "fill useCRC1 1", "fill configType1 1",
                        "dialog OK"});
    QTest::mouseClick(Button(dlg, "Configuration File Options"), Qt::LeftButton);
    EXPECT_EQ(dlg.GetSettings()[ChipConfigSettings::headerByteCount], 9);
    EXPECT_EQ(dlg.GetSettings()[ChipConfigSettings::useCRC], 1);
    EXPECT_EQ(dlg.GetSettings()[ChipConfigSettings::configType], 1);
    EXPECT_EQ(ReadIniString(Folders::KD20IniPath(), "WriteConfig", "headerByteCount", ""), "9");
    EXPECT_EQ(ReadIniString(Folders::KD20IniPath(), "WriteConfig", "useCRC", ""), "1");
    // Cancel after a change: the record as the ini holds it.
    feedback.SetScript({"fill trailerByteCount 3", "dialog Cancel"});
    QTest::mouseClick(Button(dlg, "Configuration File Options"), Qt::LeftButton);
    // The 3 typed before Cancel is dropped and the default 1 stands, while the 9 saved by the
    // earlier OK is kept.
    EXPECT_EQ(dlg.GetSettings()[ChipConfigSettings::trailerByteCount], 1);
    EXPECT_EQ(dlg.GetSettings()[ChipConfigSettings::headerByteCount], 9);
}

TEST_F(Dialogs, OptionsRangeCheckAndRestoreDefaults) {
    FileOptionsDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Configuration File Options");
    auto* header = dlg.findChild<QSpinBox*>("headerByteCount");
    ASSERT_NE(header, nullptr);
    // The spin box takes more than the accepted range on purpose of this check: up to 4096 can be
    // entered, and OK is what refuses a value above 255.
    EXPECT_EQ(header->maximum(), 4096);
    // 256 is refused with the range message; the dialog stays open (the test
    // mode then closes it) and nothing is written.
    feedback.SetScript({"fill trailerByteCount 256", "dialog OK"});
    EXPECT_EQ(feedback.RunDialog(dlg), QDialog::Rejected);
    ASSERT_EQ(feedback.RecordsStartingWith("box ").size(), 1u);
    EXPECT_EQ(feedback.RecordsStartingWith("box ")[0],
              "box KorvaneDesigner2|30|Please enter an integer between 0 and 255. -> ok");
    // The ini does not exist at the start of this test, so its absence shows that the refused OK
    // wrote nothing at all.
    EXPECT_FALSE(std::ifstream(Folders::KD20IniPath()).good());
    // 255 passes.
    feedback.SetScript({"fill trailerByteCount 255", "fill individualFiles1 1", "dialog OK"});
    EXPECT_EQ(feedback.RunDialog(dlg), QDialog::Accepted);
    EXPECT_EQ(dlg.Members()[ChipConfigSettings::trailerByteCount], 255);
    EXPECT_EQ(dlg.Members()[ChipConfigSettings::individualFiles], 1);
    // Restore Defaults refills the controls; nothing is written until OK.
    feedback.SetScript({"fill headerByteCount 17", "dialog Restore Defaults"});
    // The result is not checked, because Restore Defaults does not finish the dialog. The trailer
    // count shows 1 again while the ini still holds the 255 of the last OK.
    feedback.RunDialog(dlg);
    EXPECT_EQ(header->value(), 5);
    EXPECT_EQ(dlg.findChild<QSpinBox*>("trailerByteCount")->value(), 1);
    EXPECT_EQ(ReadIniString(Folders::KD20IniPath(), "WriteConfig", "trailerByteCount", ""), "255");
}

TEST_F(Dialogs, StartAddressLimits) {
    struct Row {
        int code;
        const char* text;
        bool accepted;
    };
    // Both limits lie 1000 below the largest address of their width: FFFF - 3E8 = FC17 for two
    // bytes, FFFFFF - 3E8 = FFFC17 for three. The limit itself passes, one more fails, and hex
    // digits may be in either case. Empty or non-hex text is refused like an address that is too
    // high.
    const Row rows[] = {{2, "FC17", true},   {2, "FC18", false},    {8, "fc17", true},
                        {8, "FC18", false},  {4, "FFFC17", true},   {5, "FFFC18", false},
                        {3, "0", true},      {2, "xyz", false},     {4, "", false}};
    for (const Row& r : rows) {
        StartAddressDlg dlg(r.code);
        // The feedback object is shared by all rows, so without this the beeps of earlier rows
        // would be counted again.
        feedback.ClearRecords();
        feedback.SetScript({std::string("fill StartAddressEdit ") + r.text, "dialog OK"});
        EXPECT_EQ(feedback.RunDialog(dlg) == QDialog::Accepted, r.accepted) << r.text;
        EXPECT_EQ(dlg.Address().has_value(), r.accepted) << r.text;
        EXPECT_EQ(feedback.RecordsStartingWith("beep").size(), r.accepted ? 0u : 1u) << r.text;
    }
    StartAddressDlg dlg(2);
    EXPECT_EQ(dlg.windowTitle(), "S-Record Start Address");
    QStringList labels;
    for (QLabel* l : dlg.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains("For S1 records, the maximum address is FC17"));
    EXPECT_TRUE(labels.contains("For S2 records, the maximum address is FFFC17"));
    EXPECT_EQ(dlg.findChild<QLineEdit*>("StartAddressEdit")->text(), "0");
    // Six characters are just enough for the longest permitted address, FFFC17.
    EXPECT_EQ(dlg.findChild<QLineEdit*>("StartAddressEdit")->maxLength(), 6);
}

// The text arrives with CR LF line ends, which the edit control gives back as plain line feeds.
TEST_F(Dialogs, TheTransmitDataWindow) {
    DisplayConfigData dlg("Close this window\r\nChip Name:  U1\r\nD5\r\n");
    EXPECT_EQ(dlg.windowTitle(), "Serial Port Data (CTRL-ALT-F9 is toggled \"on\")");
    auto* edit = dlg.findChild<QPlainTextEdit*>("ConfigDataText");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->toPlainText(), "Close this window\nChip Name:  U1\nD5\n");
    EXPECT_TRUE(edit->textCursor().atEnd());
}
