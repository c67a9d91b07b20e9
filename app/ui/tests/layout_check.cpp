// The layout check of KD20: every window and dialog of the program, opened as a
// user opens them on a circuit of both device families, holds its texts (no
// widget over another or outside its parent, no cut text without a tool tip,
// no drawn text over another or past its view). The program's own dialogs run
// for real (no test mode): each one is checked once it shows, then closed with
// Esc's answer. Pictures of the windows go to the build's layout-pictures/.
#include "app/ui/tests/ViewFixture.h"

#include "app/ui/CamLibraryUi.h"
#include "app/ui/CrashDlg.h"
#include "app/ui/KD20Commands.h"
#include "app/CircuitBuilder.h"
#include "cam/CAMg.h"
#include "cam/CamDialog.h"
#include "cam/ui/CLUTDlg.h"
#include "configdata/ui/WriteConfigDialogs.h"
#include "simulator/DisplayText.h"
#include "simulator/sigGen.h"
#include "simulator/ui/SimulationDialogs.h"
#include "checks/ui/CheckSheetDlg.h"
#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "cam/ui/SelectCamDlg.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/LayoutCheck.h"

#include <QAction>
#include <QGuiApplication>
#include <QToolBar>

using namespace kd20;

namespace {

class Kd20Layout : public ViewShellTest {
protected:
    void SetUp() override {
        ViewShellTest::SetUp();
        // The program's own dialogs and boxes, shown as a user meets them.
        unsetenv("KORVANE_TEST_SCRIPT");
        unsetenv("KORVANE_TEST_LOG");
    }
    static QString Pictures() {
        return QString(KV_BINARY_DIR "/layout-pictures/KD20-") + QGuiApplication::platformName();
    }
    void Sweep(const std::function<void()>& action) {
        const WindowSweep s = CheckWindowsOpenedBy(action, 20, Pictures());
        m_faults += s.faults;
        m_windows += s.windows;
    }
    void Run(int id) {
        Sweep([this, id] {
            m_app->Commands().UpdateStates();
            EXPECT_TRUE(m_app->Commands().Execute(id)) << "command " << id;
        });
    }
    QStringList m_faults, m_windows;
};

} // namespace

TEST_F(Kd20Layout, EveryWindowHoldsItsTexts) {
    Open("two_families.kd2");
    QMainWindow* frame = m_app->MainFrame();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    Sweep([this] { m_app->ShowStartupChoice(); });

    // The sheet with every chip's resource panel open.
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        if (ChipResourcePanel* panel = c->GetResourcePanel())
            panel->Expand();
    m_faults += CheckPaintedTexts(Viewport(), [this] { View().PaintSheet(); });

    for (int id : std::initializer_list<int>{ID_CHECK_SHEET, ID_GET_NEW_CHIP, ID_HELP_ME_CHOOSE, ID_INSERT_NEW_CAM,
                   ID_SETUP_SIMULATION, ID_WRITE_CONFIG_FILE, ID_WRITE_KHF_SERIAL,
                   ID_SAVE_ALL_CAMS, ID_BOARD_INFORMATION, ID_ALGORITHMIC_METHOD,
                   ID_GENERATION_OPTIONS, ID_CAM_FUNCTIONS, ID_STATE_DRIVEN_METHOD, ID_VISUAL_CPP,
                   ID_PREFERENCES, ID_APP_ABOUT, ID_BEGIN_SIMULATION, ID_OSCILLOSCOPE})
        Run(id);
    // The main window with the check sheet docked beside the sheet.
    QApplication::processEvents();
    m_faults += CheckWindowLayout(frame);
    SaveWindowPicture(frame, Pictures());

    // The CAM selector (all lock keys on).
    Sweep([this] {
        SelectCamDlg selector(CamChooserHostOf(*m_app), m_app->GetPreferences().chip.defaultChipType);
        selector.exec();
    });
    // Each chip's settings (of the chip made active) and each CAM's parameters (by a double
    // click on the CAM).
    const std::vector<chip*> chips = Singleton<ChipManager>::Instance().GetChips();
    for (chip* c : chips) {
        for (chip* other : chips)
            other->SetActive(other == c);
        Run(ID_ACTIVE_CHIP_SETTINGS);
    }
    for (CAMg* cam : PlainCams()) {
        const IRect r = cam->GetSymbolExtent();
        const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Sweep([&] { QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, centre); });
    }
    // The problem dialog of KD20Report.
    Sweep([] {
        CrashDialogSetup setup;
        setup.header = "KD20 ended on signal 11 (Segmentation fault).\n";
        CrashDlg dialog(setup);
        dialog.exec();
    });

    // The signal generator's settings for each waveform, differential and single-ended.
    for (const int waveform : {sigGen::kDataFile, sigGen::kPulse, sigGen::kSawtooth, sigGen::kSine,
                               sigGen::kSquare, sigGen::kTriangle})
        for (const bool differential : {true, false})
            Sweep([&] {
                sigGen generator;
                generator.waveformType = waveform;
                generator.differential = differential;
                sigGenDialog dialog(generator, frame);
                dialog.exec();
            });
    // The step trace's "Text Display" of a CAM's equations.
    Sweep([&] {
        DisplayText text("Gain1: Vout = -1.000 * Vin\nGain1: Vin = 0.250000\n"
                         "Filter1: Vout = 0.9512 * Vout[-1] + 0.0488 * Vin\n");
        DisplayTextDialog dialog(text, frame);
        dialog.exec();
    });
    // Behind the file dialogs of a download: the file dialog of Write Configuration Data
    // with its options, the start address of each record form, and the data a serial
    // download sends (shown while its display is on).
    Sweep([&] {
        CWriteConfigDataDlg dialog(Path("layout.khf"), 0, frame);
        dialog.exec();
    });
    Sweep([&] {
        FileOptionsDlg dialog(frame);
        dialog.exec();
    });
    for (const int recordForm : {2, 3, 4, 5, 8})
        Sweep([&] {
            StartAddressDlg dialog(recordForm, frame);
            dialog.exec();
        });
    Sweep([&] {
        DisplayConfigData dialog("Chip1 on /dev/ttyUSB0 at 57600 baud, KV641R4:\r\n"
                                 "D5 B7 22 00 01 00 00 00 00 00 00 00 00 00 00 00\r\n"
                                 "00 00 2A 01 80 00 00 00 C0 FF 00 00 00 00 00 00\r\n",
                                 frame);
        dialog.exec();
    });
    // The look-up table editor of a table CAM on the first-family chip.
    chip* zephan = nullptr;
    for (chip* c : chips)
        if (!c->IsNimb())
            zephan = c;
    ASSERT_NE(zephan, nullptr);
    CAMg* near = nullptr;
    for (CAMg* cam : PlainCams())
        if (cam->GetOwnerChip() == zephan)
            near = cam;
    ASSERT_NE(near, nullptr);
    CAMg* table = AddCamFromFile(Sheet(), *zephan, KV_SOURCE_DIR "/Libraries/KorvaneZephan/TableGain.cam",
                                 near->GetPosition().x, near->GetPosition().y + 6);
    ASSERT_NE(table, nullptr);
    Sweep([&] {
        CAM_Dialog owner(*table);
        EXPECT_EQ(RunLookupTableEditor(frame, owner), QDialog::Rejected);
    });

    for (const char* expected :
         {"\"Text Display\"", "\"Signal Generator Control\"",
          "\"Write Configuration Data\"", "\"Configuration File Options\"",
          "\"S-Record Start Address\"",
          "\"Serial Port Data (CTRL-ALT-F9 is toggled \"on\")\"",
          "\"Welcome to KorvaneDesigner2\"", "\"Setup Simulation\"", "\"Generate C Code\"",
          "\"Preferences\"", "\"Set CAM Parameters\"", "\"Zephan\"", "\"Nimb\"",
          "\"KorvaneDesigner2 Problem\""})
        EXPECT_TRUE(m_windows.contains(expected)) << expected << " not among "
                                                  << m_windows.join(", ").toStdString();
    // Every toolbar button shows its picture (the desktop theme's or the suite's own) and
    // tells its text in its tool tip.
    auto* bar = frame->findChild<QToolBar*>("Toolbar1005");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(ButtonsWithoutPicture(bar), QStringList());
    for (QAction* action : bar->actions()) {
        if (!action->isSeparator()) {
            EXPECT_EQ(action->toolTip(), CommandTable::PlainText(action->text()).remove("..."));
        }
    }
    EXPECT_TRUE(m_faults.isEmpty()) << m_faults.join("\n").toStdString();
    std::cout << "windows checked: " << m_windows.join(", ").toStdString() << "\n";
}
