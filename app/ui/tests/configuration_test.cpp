// KD20's Configuration menu offscreen, with the test mode answering its
// dialogs: a routed circuit downloaded to the emulated board through the
// program's own port object, the transmit-data window, the board
// information, the selected-chips download without a selection, and a file
// written through the Write Configuration Data and start-address dialogs.
#include "app/ui/tests/ShellFixture.h"

#include "app/ui/CKD20Doc.h"
#include "app/ui/CKD20View.h"
#include "app/ui/ConfigurationUi.h"
#include "app/ui/KD20Commands.h"
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamChipServices.h"
#include "cam/IOCellFactory.h"
#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "configdata/ChipConfigData.h"
#include "configdata/testing/BoardEmulator.h"
#include "document/CircuitFile.h"
#include "document/SchematicSheet.h"
#include "foundation/Singleton.h"
#include "foundation/ui/CommandTable.h"
#include "platform/IniFile.h"
#include "platform/com/KvCom.h"

#include <QAction>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace kd20;

namespace {

const std::string kCircuit = KV_SOURCE_DIR "/router/chiprouters/tests/data/FirstFamily.kd2";

// A text as a record line of the test mode shows it.
std::string OneLine(std::string text) {
    for (char& ch : text)
        if (ch == '\n')
            ch = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shell with a circuit opened from the command line and the emulated
// board as its serial port.
class Configuration : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(board.IsRunning());
    }
    void TearDown() override {
        sheet = nullptr;
        ShellTest::TearDown();
        Singleton<ChipServices>::Reset();
    }
    void StartWithCircuit() {
        const std::string copy = Path("FirstFamily.kd2");
        std::ofstream(copy, std::ios::binary) << ReadFile(kCircuit);
        ASSERT_TRUE(Start({copy}));
        ASSERT_EQ(m_app->Document()->GetPathName(), copy);
        sheet = &m_app->View()->GetSheet();
        ASSERT_EQ(Singleton<ChipManager>::Instance().GetCount(), 2);
        Preferences& prefs = m_app->GetPreferences();
        prefs.port.portName = board.PortName();
        prefs.port.baudRate = "57600";
        prefs.port.portKind = 0;
        // A pseudo-terminal has no CTS line: the transport's test setting.
        m_app->Configuration().SerialTransport().SetOptions({true});
        Records().ClearRecords();
    }
    std::vector<chip*> ChipsInLoadOrder() const {
        std::vector<chip*> chips = Singleton<ChipManager>::Instance().GetChips();
        std::sort(chips.begin(), chips.end(),
                  [](chip* a, chip* b) { return a->GetLoadOrder() < b->GetLoadOrder(); });
        return chips;
    }

    BoardEmulator board;
    SchematicSheet* sheet = nullptr; // the view's
};

} // namespace

TEST_F(Configuration, DownloadCommandToTheEmulatedBoard) {
    StartWithCircuit();
    CommandTable& c = m_app->Commands();
    c.UpdateStates();
    for (int id : {ID_WRITE_CONFIG_SERIAL, ID_WRITE_CONFIG_FILE, ID_WRITE_KHF_SERIAL,
                   ID_BOARD_INFORMATION})
        EXPECT_TRUE(c.Action(id)->isEnabled()) << id;
    // The selected-chip writes need a selection.
    for (int id : {ID_WRITE_CONFIG_SERIAL_SELECTED, ID_WRITE_CONFIG_FILE_SELECTED})
        EXPECT_FALSE(c.Action(id)->isEnabled()) << id;
    EXPECT_EQ(c.Action(ID_DEV_DOWNLOAD)->shortcut(), QKeySequence("Ctrl+Alt+F9"));

    ASSERT_TRUE(c.Execute(ID_WRITE_CONFIG_SERIAL));
    ASSERT_TRUE(board.WaitForDownloads(2, 3000));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    const std::vector<chip*> chips = ChipsInLoadOrder();
    const std::vector<BoardEmulator::Download> got = board.Downloads();
    for (std::size_t k = 0; k < chips.size(); ++k) {
        ChipConfigData data(true);
        data.BuildForChip(*chips[k], true, 0);
        EXPECT_EQ(std::vector<std::uint8_t>(got[k].bytes.begin() + 5, got[k].bytes.end() - 1),
                  data.GetStream());
        EXPECT_EQ(got[k].status, '0');
    }
    const auto sounds = Records().RecordsStartingWith("sound ");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0], "sound " + m_app->GetProgramFolder() + "KDdata/bell.wav");
    const auto statuses = Records().RecordsStartingWith("status ");
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().rfind("status Download elapsed time:  ", 0), 0u);

    // With the display switched on, each chip's data is shown before it goes.
    Records().ClearRecords();
    ASSERT_TRUE(c.Execute(ID_DEV_DOWNLOAD));
    c.UpdateStates();
    EXPECT_TRUE(c.Action(ID_DEV_DOWNLOAD)->isChecked());
    ASSERT_TRUE(c.Execute(ID_WRITE_CONFIG_SERIAL));
    const auto dialogs = Records().RecordsStartingWith("dialog ");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0], "dialog Serial Port Data (CTRL-ALT-F9 is toggled \"on\") -> reject");
    ASSERT_TRUE(board.WaitForDownloads(4, 3000));

    // Selected chips only, with no chip selected (a CAM is): said, nothing sent.
    CAMg* cam = nullptr;
    for (auto it = Singleton<CAMManager>::Instance().Begin();
         it != Singleton<CAMManager>::Instance().End() && !cam; ++it)
        if ((*it)->GetObjectType() == kObjectCam)
            cam = *it;
    ASSERT_NE(cam, nullptr);
    sheet->Select(cam);
    Records().ClearRecords();
    ASSERT_TRUE(c.Execute(ID_WRITE_CONFIG_SERIAL_SELECTED));
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "box KorvaneDesigner2|10|No chips are selected for download. -> ok"});
    EXPECT_EQ(board.Downloads().size(), 4u);
    // A chip selected on the sheet goes alone.
    sheet->Select(chips[1]);
    Records().ClearRecords();
    ASSERT_TRUE(c.Execute(ID_WRITE_CONFIG_SERIAL_SELECTED));
    ASSERT_TRUE(board.WaitForDownloads(5, 3000));
    EXPECT_EQ(board.Downloads().back().reading.configurations[0].address1, chips[1]->GetID1());
}

TEST_F(Configuration, AKhfFileToTheSerialPort) {
    StartWithCircuit();
    const std::string khf = KV_SOURCE_DIR "/router/chiprouters/tests/data/FirstFamily.khf";
    Records().SetScript({"file " + khf});
    ASSERT_TRUE(m_app->Commands().Execute(ID_WRITE_KHF_SERIAL));
    ASSERT_TRUE(board.WaitForDownloads(1, 3000));
    EXPECT_EQ(board.Downloads()[0].letter, '1');
    EXPECT_EQ(board.Downloads()[0].status, '0');
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Records().RecordsStartingWith("file ")[0].rfind("file Open|", 0), 0u);
    EXPECT_EQ(Records().RecordsStartingWith("sound ").size(), 2u);
}

TEST_F(Configuration, BoardInformation) {
    StartWithCircuit();
    board.SetChipTypeReply("641R4|642R2|END");
    ASSERT_TRUE(m_app->Commands().Execute(ID_BOARD_INFORMATION));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "box Board Version and Chip Information|0|" +
                              OneLine("Board Info:  \n\nDVK Version: 2.1\n\nYour current hardware "
                                      "configuration:\n\nHardware Load order - chip type\n\n"
                                      "               2                  -        KV642R2\n"
                                      "               1                  -        KV641R4\n") +
                              " -> ok");
}

// New - Autoplace: a new circuit with the chips the board reports, the first
// reported loaded last; over USB the default chip; the next New is a plain one.
TEST_F(Configuration, NewAutoplacePlacesTheBoardsChips) {
    StartWithCircuit();
    // The command; File New comes through the event loop.
    auto newCircuit = [&](int command, std::size_t expected) {
        Singleton<ChipManager>::Instance().GetChips().front()->SetName("Before");
        ASSERT_TRUE(m_app->Commands().Execute(command));
        for (int i = 0; i < 5; ++i)
            QTest::qWait(10);
        const std::vector<chip*> chips = Singleton<ChipManager>::Instance().GetChips();
        EXPECT_EQ(chips.size(), expected);
        for (chip* c : chips)
            EXPECT_NE(c->GetName(), "Before") << "a new circuit";
        EXPECT_TRUE(m_app->Document()->GetPathName().empty());
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    };
    auto typesInLoadOrder = [&] {
        std::vector<std::string> names;
        for (chip* c : ChipsInLoadOrder())
            names.push_back(std::to_string(c->GetLoadOrder()) + " " +
                            GetChipTypeName(c->GetChipType()));
        return names;
    };
    board.SetChipTypeReply("641R4|642R2|643R4|END");
    newCircuit(ID_NEW_AUTOPLACE, 3);
    EXPECT_EQ(typesInLoadOrder(),
              (std::vector<std::string>{"1 KV641R4", "2 KV642R2", "3 KV643R4"}));
    EXPECT_FALSE(m_app->Document()->IsModified());

    Preferences& prefs = m_app->GetPreferences();
    prefs.chip.defaultChipType = GetChipTypeFromName("KV548R4");
    newCircuit(ID_FILE_NEW, 1);
    EXPECT_EQ(typesInLoadOrder(), (std::vector<std::string>{"1 KV548R4"})) << "a plain New";
    prefs.port.portKind = 1; // USB: the board is taken to hold the default chip
    prefs.chip.defaultChipType = GetChipTypeFromName("KV672R4");
    newCircuit(ID_NEW_AUTOPLACE, 1);
    EXPECT_EQ(typesInLoadOrder(), (std::vector<std::string>{"1 KV672R4"}));
}

TEST_F(Configuration, WriteCommandThroughTheDialogs) {
    StartWithCircuit();
    // A single file for every chip (the options' default is one file per chip).
    ASSERT_TRUE(WriteIniString(Folders::KD20IniPath(), "WriteConfig", "individualFiles", "1"));
    const std::string base = Path("design");
    Records().SetScript({"fill fileTypeCombo Motorola S1 File (*.ms1)",
                         "fill fileNameEdit " + base, "dialog Save", "fill StartAddressEdit 100",
                         "dialog OK"});
    ASSERT_TRUE(m_app->Commands().Execute(ID_WRITE_CONFIG_FILE));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    const auto dialogs = Records().RecordsStartingWith("dialog ");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0], "dialog Write Configuration Data -> Save");
    EXPECT_EQ(dialogs[1], "dialog S-Record Start Address -> OK");
    // One file for both chips, the form and the extension from the filter.
    std::string expected;
    int address = 0x100;
    const std::vector<chip*> chips = ChipsInLoadOrder();
    const ChipConfigSettings& options = m_app->Configuration().Commands().WriteOptions();
    for (std::size_t i = 0; i < chips.size(); ++i) {
        ChipConfigData data(options);
        data.BuildForChip(*chips[i], false, -1);
        data.WriteToFile(expected, kFormatS1, address, i == 0, i + 1 == chips.size());
    }
    EXPECT_EQ(ReadFile(base + ".ms1"), expected);

    // A start address beyond the check beeps; the test mode then cancels the
    // dialog and the records start at 0.
    Records().ClearRecords();
    Records().SetScript({"fill fileTypeCombo Intel HEX File (*.HEX)", "fill fileNameEdit " + base,
                         "dialog Save", "fill StartAddressEdit FC18", "dialog OK"});
    ASSERT_TRUE(m_app->Commands().Execute(ID_WRITE_CONFIG_FILE));
    EXPECT_EQ(Records().RecordsStartingWith("beep").size(), 1u);
    EXPECT_EQ(ReadFile(base + ".HEX").substr(0, 7), ":100000");
    // Cancelling the file dialog writes nothing.
    Records().SetScript({"dialog Cancel"});
    std::remove((base + ".HEX").c_str());
    ASSERT_TRUE(m_app->Commands().Execute(ID_WRITE_CONFIG_FILE));
    EXPECT_FALSE(std::ifstream(base + ".HEX").good());
}

// The dialog starts in the circuit's folder (not the folder of the last circuit dialog): a
// bare name is written beside the circuit.
TEST_F(Configuration, WriteCommandStartsInTheCircuitsFolder) {
    StartWithCircuit();
    ASSERT_TRUE(WriteIniString(Folders::KD20IniPath(), "WriteConfig", "individualFiles", "1"));
    const std::string elsewhere = Path("elsewhere/");
    std::filesystem::create_directories(elsewhere);
    m_app->SetLastFolder(elsewhere);
    Records().SetScript({"fill fileTypeCombo KHF File (*.khf)", "fill fileNameEdit beside",
                         "dialog Save"});
    ASSERT_TRUE(m_app->Commands().Execute(ID_WRITE_CONFIG_FILE));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_FALSE(ReadFile(Path("beside.khf")).empty());
    EXPECT_FALSE(std::filesystem::exists(elsewhere + "beside.khf"));
}
