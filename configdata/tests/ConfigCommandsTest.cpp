// The view's configuration commands, headless, with a scripted host: routed
// circuit files downloaded to the emulated board, the board-type table, the
// faults they avoid (a chip that cannot be routed, no chip selected), the file
// commands (one file, one file per chip, cancelling, a file that cannot be
// opened, a record form that overflows), a KHF file to the serial port and the
// board information.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <set>
#include <sstream>

#include "app/tests/CircuitFixture.h"
#include "configdata/ChipConfigData.h"
#include "configdata/ConfigCommands.h"
#include "configdata/KhfFile.h"
#include "configdata/PosixSerialTransport.h"
#include "configdata/testing/BoardEmulator.h"
#include "configdata/testing/TestRouting.h"
#include "configdata/vtConfigurationIO.h"
#include "document/DocMap.h"
#include "document/Preferences.h"
#include "foundation/KvError.h"
#include "platform/Folders.h"
#include "router/chiprouters/ChipRouters.h"

namespace {

// Binary mode brings record line ends and raw bytes through unchanged. A file that cannot be
// opened gives the same empty string as an empty file, because inserting a buffer without
// characters only sets the stream's fail bit.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Tests queue the answers first, run a command and then read what it recorded. A dialog with
// nothing left in its queue answers as if cancelled, so a command that asks more often than
// planned still comes to an end.
class ScriptedHost : public ConfigCommandHost {
public:
    // A queued nullopt is a scripted cancel. Unlike an empty queue it is used up, so a cancel can
    // stand between two real answers.
    std::deque<std::optional<WriteConfigChoice>> files;
    std::deque<std::optional<unsigned>> addresses;
    std::optional<std::string> khf;
    std::vector<std::string> proposed, sounds, statuses, transmitted;
    std::string title = "design.kd2";
    // Chips are matched by address and not owned here, so only chips that are still in the circuit
    // belong in the set.
    std::set<const chip*> selected;
    // Makes the selection count as not empty while IsSelected stays false for every chip that is
    // not in the set.
    bool otherSelection = false;
    int waits = 0;

    std::optional<WriteConfigChoice> AskWriteConfigFile(const std::string& name, int last) override {
        // Recorded before the queue is looked at, so a cancelled dialog counts too and the size of
        // proposed is the number of dialogs shown. The part after the bar is the form offered:
        // "|0" before any write, "|2" after an S1 write.
        proposed.push_back(name + "|" + std::to_string(last));
        if (files.empty())
            return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
    std::optional<unsigned> AskStartAddress(int) override {
        if (addresses.empty())
            return std::nullopt;
        auto a = addresses.front();
        addresses.pop_front();
        return a;
    }
    // Not a queue: the same path is given at each call until a test changes it.
    std::optional<std::string> AskKhfFile() override { return khf; }
    void PlaySoundFile(const std::string& name) override { sounds.push_back(name); }
    void SetStatusText(const std::string& t) override { statuses.push_back(t); }
    void ShowTransmitData(const std::string& t) override { transmitted.push_back(t); }
    std::string DocumentTitle() const override { return title; }
    bool SelectionIsEmpty() const override { return selected.empty() && !otherSelection; }
    bool IsSelected(const chip& c) const override { return selected.count(&c) != 0; }
    void SetWaitCursor(bool on) override { waits += on ? 1 : 0; }
};

// The value works the other way round from its name: with individualFiles 1 all chips go into one
// file, with 0 there is a dialog and a file for each chip.
WriteConfigChoice Choice(const std::string& path, int code, int individualFiles) {
    WriteConfigChoice c;
    c.path = path;
    c.formatCode = code;
    c.settings[ChipConfigSettings::individualFiles] = individualFiles;
    return c;
}

// The program's set-up of a circuit: headless sheet, CAM services, the
// routers of chip::RouteChip; the board on a pseudo-terminal as the serial port.
class Commands : public CircuitTest {
protected:
    // A failed ASSERT here keeps the test body from running. The environment is reset before the
    // callbacks are set, so that nothing set by an earlier test remains in it.
    void SetUp() override {
        CircuitTest::SetUp();
        ASSERT_TRUE(board.IsRunning());
        Singleton<ConfigDataEnvironment>::Reset();
        Singleton<ConfigDataEnvironment>::Instance().chipPreference = [] {
            return ChipPreference{1, 1};
        };
        // The callback captures the fixture but lives in a singleton that outlasts it, so TearDown
        // has to reset the environment before the fixture is gone.
        Singleton<ConfigDataEnvironment>::Instance().hasBoardBanner = [this] {
            return commands.HasBoardBanner();
        };
        // The port is named only now, after commands was built. The tests rely on this as well:
        // they change prefs between two commands and expect the next one to follow.
        prefs.port.portName = board.PortName();
        prefs.port.baudRate = "57600";
        Folders::SetProgramFolder(std::string(KV_BINARY_DIR) + "/bin/");
    }
    // The port is closed while the emulated board still exists. The singletons and the program
    // folder are global to the process, so they are put back here or the next test would start
    // with them.
    void TearDown() override {
        io.ClosePort();
        Singleton<ConfigDataEnvironment>::Reset();
        Singleton<RoutingServices>::Reset();
        Folders::SetProgramFolder("");
        CircuitTest::TearDown();
    }
    // For the tests that need the real routers; the others declare a FixedImageRouting instead.
    // The ASSERT returns from this helper only, so after a failure the calling test continues with
    // its own checks.
    void Open(const std::string& path) {
        router::InstallChipRouting();
        OpenResult opened = OpenCircuit(*sheet, path);
        ASSERT_TRUE(opened.Ok()) << opened.report;
    }
    // The manager owns the chip; the pointer returned is for looking at it. The count is taken
    // before the chip is added, so the chips of an empty sheet get 0, 70, 140 and so on and do not
    // lie on top of each other.
    chip* AddChip(int type, int loadOrder) {
        chip* c = Singleton<ChipManager>::Instance().AddChip(
            std::make_unique<chip>(type, 70.0 * Singleton<ChipManager>::Instance().GetCount(), 0));
        c->SetLoadOrder(loadOrder);
        return c;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const MessageRequest& r : messages.shown)
            texts.push_back(r.text);
        return texts;
    }

    // The order of these members matters: io is given serial and usb, and commands is given host,
    // io and prefs. Members are built from top to bottom and destroyed in reverse, so each user
    // must stand below what it uses.
    BoardEmulator board;
    PosixSerialTransport serial{PortRoots{}, PosixSerialTransport::Options{true}};
    FakeUsbBoard usb;
    vtConfigurationIO io{serial, &usb, {UsbBoardKind{"Board", 0x1209, 0x4B44, 0, 1}}};
    Preferences prefs;
    ScriptedHost host;
    ConfigurationCommands commands{host, io, prefs};
};

const std::string kFirstFamily = KV_SOURCE_DIR "/router/chiprouters/tests/data/FirstFamily.kd2";
const std::string kNimb = KV_SOURCE_DIR "/router/nimb/tests/data/NimbAmplifier.kd2";

} // namespace

// ---- Downloads -----------------------------------------------------------------------

TEST_F(Commands, RoutedCircuitsDownloadToTheBoard) {
    for (const std::string& file : {kFirstFamily, kNimb}) {
        sheet->ClearCircuit();
        Open(file);
        // The board keeps its downloads over both circuits, so this circuit's first one is at
        // index before, not at 0.
        const std::size_t before = board.Downloads().size();
        host.sounds.clear();
        commands.OnWriteConfigToSerialPort();
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(messages.shown.empty()) << Boxes().front();
        // The list is in sending order, which lets chip k be compared with download before + k.
        const std::vector<chip*> chips = commands.QualifyingChips(false);
        // The command can return before the board has recorded the last bytes, so the count is
        // waited for before the list is copied.
        ASSERT_TRUE(board.WaitForDownloads(before + chips.size(), 2000));
        std::vector<BoardEmulator::Download> got = board.Downloads();
        for (std::size_t k = 0; k < chips.size(); ++k) {
            // What the board got is the chip's download stream, and it reads
            // back to the image the chip was routed to.
            ChipConfigData data(true);
            // The reference has to be built with the arguments that fit the download, true and 0.
            // The file tests below use false and -1 for theirs.
            data.BuildForChip(*chips[k], true, 0);
            const BoardEmulator::Download& d = got[before + k];
            // The first chip of a command goes out under the letter 0, each later one under 1.
            EXPECT_EQ(d.letter, k == 0 ? '0' : '1');
            ASSERT_EQ(d.reading.configurations.size(), 1u) << d.reading.problem;
            EXPECT_TRUE(d.reading.checksMatch);
            EXPECT_EQ(d.status, '0');
            // The board records the transfer with five bytes in front of the stream and one behind
            // it. A record of 106 bytes would leave 100 to compare.
            EXPECT_EQ(std::vector<std::uint8_t>(d.bytes.begin() + 5, d.bytes.end() - 1),
                      data.GetStream());
            EXPECT_EQ(d.reading.configurations[0].Image(),
                      ConfigRamImage::FromBytes(data.GetRamImage()));
            EXPECT_EQ(d.reading.configurations[0].address1, chips[k]->GetID1());
        }
        // One bell at the start and one after success. A command that stops early leaves a single
        // entry, which other tests use to tell the two apart.
        EXPECT_EQ(host.sounds, (std::vector<std::string>{"KDdata/bell.wav", "KDdata/bell.wav"}));
        ASSERT_FALSE(host.statuses.empty());
        // rfind with position 0 can match only at the very start, so this tests for a prefix; the
        // seconds that follow vary from run to run.
        EXPECT_EQ(host.statuses.back().rfind("Download elapsed time:  ", 0), 0u);
        EXPECT_NE(host.statuses.back().find(" Seconds."), std::string::npos);
    }
}

TEST_F(Commands, BoardTypesGoToTheChipsInLoadOrder) {
    // Has to live for the whole test: it takes the place of the routers and records the object id
    // of each chip it is asked to route.
    FixedImageRouting routing;
    // Created in the order 9, 2, 5, so that creation order and load order cannot be mistaken for
    // each other.
    chip* c9 = AddChip(0, 9);
    chip* c2 = AddChip(0, 2);
    chip* c5 = AddChip(0, 5);
    // The function returns the chip with the smallest load order above its argument. A walk starts
    // at -1, goes over 2, 5 and 9 despite the gaps, and ends with a null pointer.
    EXPECT_EQ(ConfigurationCommands::NextChipInLoadOrder(-1), c2);
    EXPECT_EQ(ConfigurationCommands::NextChipInLoadOrder(2), c5);
    EXPECT_EQ(ConfigurationCommands::NextChipInLoadOrder(5), c9);
    EXPECT_EQ(ConfigurationCommands::NextChipInLoadOrder(9), nullptr);
    // The board reports its chips from the first in the chain on; the first
    // chip sent is a KV642R4 to the board, and its DVK banner makes the
    // header that part's.
    board.SetChipTypeReply("642R4|641R4|543R4|END");
    commands.OnWriteConfigToSerialPort();
    ASSERT_TRUE(board.WaitForDownloads(3, 2000));
    std::vector<BoardEmulator::Download> got = board.Downloads();
    // All three chips have type 0 in the circuit, so the different byte in the first download can
    // only come from the board's reply.
    EXPECT_EQ(got[0].reading.configurations[0].jtag[3], 0x80) << "KV642R4's identification";
    EXPECT_EQ(got[1].reading.configurations[0].jtag[3], 0x30);
    EXPECT_EQ(got[2].reading.configurations[0].jtag[3], 0x30);
    EXPECT_EQ(got[0].reading.configurations[0].address1, c2->GetID1());
    EXPECT_EQ(got[1].reading.configurations[0].address1, c5->GetID1());
    EXPECT_EQ(got[2].reading.configurations[0].address1, c9->GetID1());
    // The index is the position in the board's reply: 642R4 in place 0 gives 2, 543R4 in place 2
    // gives 6. Places after END hold 0, and the table keeps its 256 entries however many chips
    // answer.
    EXPECT_EQ(commands.GetBoardChipTypes()[0], 2);
    EXPECT_EQ(commands.GetBoardChipTypes()[2], 6);
    EXPECT_EQ(commands.GetBoardChipTypes()[3], 0);
    EXPECT_EQ(commands.GetBoardChipTypes().size(), 256u);
    EXPECT_EQ(routing.Routed(), (std::vector<int>{c2->GetObjectId(), c5->GetObjectId(),
                                                  c9->GetObjectId()}));
    // In USB mode the table is the chip page's default chip type.
    prefs.port.portKind = 1;
    prefs.chip.defaultChipType = 4;
    EXPECT_EQ(commands.GetBoardChipNames(), std::vector<std::string>{"KV642R2"});
    EXPECT_EQ(commands.GetBoardChipTypes()[0], 4);
}

TEST_F(Commands, AChipThatCannotBeRoutedStopsTheDownload) {
    FixedImageRouting routing;
    chip* a = AddChip(0, 1);
    chip* b = AddChip(9, 2);
    AddChip(0, 3);
    // The failing chip is second in load order, so the test sees both what happened before it and
    // what is left out after it.
    routing.FailChip(*b, "The chip Chip2 (KV672R4) could not be routed.");
    commands.OnWriteConfigToSerialPort();
    ASSERT_EQ(messages.shown.size(), 1u);
    // The first sentence is the routing's own message; the command adds the empty line and the
    // cancellation.
    EXPECT_EQ(messages.shown[0].text, "The chip Chip2 (KV672R4) could not be routed.\n\n"
                                      "Configuration download cancelled.");
    EXPECT_EQ(messages.shown[0].caption, "KorvaneDesigner2");
    EXPECT_EQ(messages.shown[0].type, kMbOk | kMbIconStop);
    EXPECT_EQ(host.sounds.size(), 1u) << "no success bell";
    // Each chip is routed and sent before the next is routed. A failure at the second chip
    // therefore leaves the first configuration already on the board.
    EXPECT_EQ(board.Downloads().size(), 1u);
    EXPECT_EQ(board.Downloads()[0].reading.configurations[0].address1, a->GetID1());
    // The failed attempt counts as one of the two.
    EXPECT_EQ(routing.Routed().size(), 2u) << "the chips after it are not routed";
}

TEST_F(Commands, NoChipSelectedSaysSoAndSendsNothing) {
    FixedImageRouting routing;
    chip* a = AddChip(0, 1);
    AddChip(0, 2);
    // Nothing at all is selected here, while the second call has a selection without a chip. Both
    // must end in the same message.
    commands.OnWriteConfigSelectedToSerialPort();
    host.otherSelection = true; // a CAM is selected, no chip
    commands.OnWriteConfigSelectedToSerialPort();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"No chips are selected for download.",
                                                 "No chips are selected for download."}));
    EXPECT_EQ(host.sounds.size(), 2u) << "the first bell of each, no second";
    EXPECT_TRUE(routing.Routed().empty());
    // The check comes before any traffic: the board is not even asked for its version or chip
    // types.
    EXPECT_TRUE(board.Commands().empty());
    host.selected.insert(a);
    commands.OnWriteConfigSelectedToSerialPort();
    ASSERT_TRUE(board.WaitForDownloads(1, 2000));
    // Two from the refused commands, plus the start and end bells of this one.
    EXPECT_EQ(host.sounds.size(), 4u);
    EXPECT_EQ(routing.Routed(), std::vector<int>{a->GetObjectId()});
}

TEST_F(Commands, TransmitDisplayAndTheUsbBoard) {
    FixedImageRouting routing;
    AddChip(0, 1);
    commands.ToggleTransmitDisplay();
    EXPECT_TRUE(commands.IsTransmitDisplayOn());
    commands.OnWriteConfigToSerialPort();
    ASSERT_EQ(host.transmitted.size(), 1u);
    EXPECT_EQ(host.transmitted[0].rfind("Close this window and press CTRL-ALT-F9 to\r\n", 0), 0u);
    // USB: the stream goes to the board in the socket of the port page.
    prefs.port.portKind = 1;
    prefs.port.usbSymbolicName = "usb:1-2";
    commands.OnWriteConfigToSerialPort();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(usb.Blocks().size(), 2u) << "the preamble and the chip";
}

// A USB board that cannot be opened: a "Problem..." box for each chip, and the download goes on
// with the next chip to its end (both routed, the command's closing bell).
TEST_F(Commands, AUsbBoardThatCannotBeOpenedIsABoxPerChip) {
    FixedImageRouting routing;
    chip* a = AddChip(0, 1);
    chip* b = AddChip(0, 2);
    prefs.port.portKind = 1;
    // A name the fake does not know, unlike "usb:1-2" in the test above, so opening it fails.
    prefs.port.usbSymbolicName = "usb:9-9";
    commands.OnWriteConfigToSerialPort();
    ASSERT_EQ(messages.shown.size(), 2u);
    for (const MessageRequest& box : messages.shown) {
        EXPECT_EQ(box.text.rfind("Cannot open USB port", 0), 0u) << box.text;
        EXPECT_EQ(box.caption, "Problem...");
        EXPECT_EQ(box.type, kMbOk | kMbIconStop);
    }
    // Unlike a routing failure, a port failure does not end the loop over the chips.
    EXPECT_EQ(routing.Routed(), (std::vector<int>{a->GetObjectId(), b->GetObjectId()}));
    EXPECT_EQ(host.sounds.size(), 2u) << "the bell at the start and at the end";
    EXPECT_TRUE(usb.packets.empty());
}

// ---- Files ---------------------------------------------------------------------------

TEST_F(Commands, ProposedFileNames) {
    // The title loses " (Read Only)" and ".kd2", then " - " and the chip name follow. Characters
    // that file names cannot hold are dropped, not replaced, so "A/B" becomes "AB".
    EXPECT_EQ(ConfigurationCommands::ProposedFileName("filter.kd2 (Read Only)", "A/B"),
              "filter - AB");
    // ".kd2" is taken out of the chip name too, and from the middle of it: "x.kd2y" becomes "xy".
    EXPECT_EQ(ConfigurationCommands::ProposedFileName("a:b*c?d\"e<f>g|h\\i", "x.kd2y"),
              "abcdefghi - xy");
    EXPECT_EQ(ConfigurationCommands::ProposedFileName("Untitled", "Chip1"), "Untitled - Chip1");
}

TEST_F(Commands, OneFileOfThreeChipsInS1Records) {
    FixedImageRouting routing;
    std::vector<chip*> chips{AddChip(0, 1), AddChip(9, 2), AddChip(4, 3)};
    const std::string path = Scratch("all.ms1");
    host.files.push_back(Choice(path, kFormatS1, 1));
    host.addresses.push_back(0x0100);
    Folders::EnsureFolder(Folders::LogFolder());
    // The map file gets contents beforehand, so that finding it empty later shows the command
    // emptied it. The temporary stream closes at the end of this statement, before the command
    // runs.
    std::ofstream(DocMap::FilePath()) << "old map";
    commands.OnWriteConfigToFiles(false);
    EXPECT_TRUE(messages.shown.empty()) << Boxes().front();
    // One dialog for three chips, and the name proposed is that of the first chip.
    EXPECT_EQ(host.proposed, std::vector<std::string>{"design - " + chips[0]->GetName() + "|0"});
    EXPECT_TRUE(host.addresses.empty());
    // The same as the three streams written one after the other.
    std::string expected;
    // One address and one string pass through all three calls, so the records run on as a single
    // file. The two flags mark its ends: true/false for the first chip, false/false for the
    // second, false/true for the last.
    int address = 0x0100;
    for (std::size_t i = 0; i < chips.size(); ++i) {
        // WriteOptions holds the settings of the last choice, so a reference can be built only
        // after the command has run.
        ChipConfigData data(commands.WriteOptions());
        data.BuildForChip(*chips[i], false, -1);
        data.WriteToFile(expected, kFormatS1, address, i == 0, i + 1 == chips.size());
    }
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(commands.WriteFormat(), kFormatS1);
    EXPECT_FALSE(commands.WriteFilePerChip());
    EXPECT_EQ(commands.WriteOptions()[ChipConfigSettings::formatCode], kFormatS1);
    EXPECT_EQ(ReadFile(DocMap::FilePath()), "") << "each chip's write empties the map file";
    // Next time the dialog proposes the last form.
    host.files.push_back(std::nullopt);
    commands.OnWriteConfigToFiles(false);
    EXPECT_EQ(host.proposed.back(), "design - " + chips[0]->GetName() + "|2");
}

TEST_F(Commands, OneFilePerChipAndACancelledDialog) {
    FixedImageRouting routing;
    std::vector<chip*> chips{AddChip(0, 1), AddChip(2, 2), AddChip(4, 3)};
    host.title = "filter.kd2";
    host.files.push_back(Choice(Scratch("a.khf"), kFormatKhf, 0));
    host.files.push_back(std::nullopt);
    commands.OnWriteConfigToFiles(false);
    // Three chips but two dialogs: the cancel at the second ends the command and the third chip is
    // not asked about. The file already written for the first chip stays.
    EXPECT_EQ(host.proposed.size(), 2u);
    EXPECT_EQ(host.proposed[1], "filter - " + chips[1]->GetName() + "|0");
    KhfConfiguration first = ReadKhfConfigurationFile(Scratch("a.khf"));
    ChipConfigData reference(commands.WriteOptions());
    reference.BuildForChip(*chips[0], false, -1);
    EXPECT_EQ(first.image, ConfigRamImage::FromBytes(reference.GetRamImage()));
    EXPECT_EQ(first.address1, chips[0]->GetID1());
    // Three dialogs for three files; each file one chip with its own dummy bytes.
    host.files.push_back(Choice(Scratch("a.bin"), kFormatBinary, 0));
    host.files.push_back(Choice(Scratch("b.bin"), kFormatBinary, 0));
    host.files.push_back(Choice(Scratch("c.bin"), kFormatBinary, 0));
    commands.OnWriteConfigToFiles(false);
    for (std::size_t i = 0; i < 3; ++i) {
        ChipConfigData data(commands.WriteOptions());
        data.BuildForChip(*chips[i], false, -1);
        std::string expected;
        int address = 0;
        // Both flags are true because each file holds one chip, which is its first and its last.
        data.WriteToFile(expected, kFormatBinary, address, true, true);
        EXPECT_EQ(ReadFile(Scratch(std::string(1, char('a' + i)) + ".bin")), expected) << i;
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Commands, FilesThatCannotBeWritten) {
    FixedImageRouting routing;
    AddChip(0, 1);
    AddChip(9, 2);
    // Opening a file for writing does not create missing folders, so this path fails on opening.
    const std::string missing = Scratch("no/such/folder/x.khf");
    host.files.push_back(Choice(missing, kFormatKhf, 1));
    commands.OnWriteConfigToFiles(false);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Cannot open file " + missing + "\n\nDownload aborted...");
    EXPECT_EQ(messages.shown[0].caption, "Cannot open file");
    // S1 records past FFFF from the highest address the dialog takes (four
    // chips are more than its 1001 bytes of room): the message, and the old
    // file stays as it was.
    AddChip(0, 3);
    AddChip(2, 4);
    const std::string path = Scratch("keep.ms1");
    // The old contents show whether the target was touched. It may be emptied only once the
    // records are known to fit.
    std::ofstream(path) << "old";
    host.files.push_back(Choice(path, kFormatS1, 1));
    // FFFF - FC17 is 1000, and with both ends counted that makes the 1001 bytes.
    host.addresses.push_back(0xFC17);
    commands.OnWriteConfigToFiles(false);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown[1].text.find("does not fit into Motorola S1 records"),
              std::string::npos);
    EXPECT_EQ(messages.shown[1].caption, "KorvaneDesigner2");
    EXPECT_EQ(ReadFile(path), "old");
    // A cancelled start address starts at 0.
    host.files.push_back(Choice(path, kFormatIntelHex, 1));
    host.addresses.push_back(std::nullopt);
    commands.OnWriteConfigToFiles(false);
    // An Intel HEX record starts with a colon, the byte count and the address: 10 stands for 16
    // data bytes and 0000 is the start address.
    EXPECT_EQ(ReadFile(path).substr(0, 7), ":100000");
    // Selected chips only with none selected: nothing, no message.
    commands.OnWriteConfigToFiles(true);
    EXPECT_EQ(messages.shown.size(), 2u);
}

// Writing files treats a routing failure differently from a download: no box and no stop, only a
// status line and the list of failed names.
TEST_F(Commands, AChipThatCannotBeRoutedIsWrittenAsRoutingLeftIt) {
    FixedImageRouting routing;
    chip* a = AddChip(0, 1);
    chip* b = AddChip(0, 2);
    routing.FailChip(*a, "unroutable");
    host.files.push_back(Choice(Scratch("two.bin"), kFormatBinary, 1));
    commands.OnWriteConfigToFiles(false);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(commands.LastRoutingFailures(), std::vector<std::string>{a->GetName()});
    ASSERT_FALSE(host.statuses.empty());
    EXPECT_EQ(host.statuses.back(),
              "Not routed, written as null configuration: " + a->GetName() + ".");
    ChipConfigData nullImage(commands.WriteOptions()), good(commands.WriteOptions());
    nullImage.BuildForChip(*a, false, -1);
    good.BuildForChip(*b, false, -1);
    std::string expected;
    int address = 0;
    // The failed chip still takes its place at the head of the file, so its part carries the first
    // flag and the good chip's part the last.
    nullImage.WriteToFile(expected, kFormatBinary, address, true, false);
    good.WriteToFile(expected, kFormatBinary, address, false, true);
    EXPECT_EQ(ReadFile(Scratch("two.bin")), expected);
}

// ---- A KHF file and the board information ----------------------------------------------

TEST_F(Commands, AKhfFileGoesToTheSerialPortAsItStands) {
    const std::string path = Scratch("three.khf");
    std::ofstream(path) << "D5\nB7\n22\n";
    host.khf = path;
    prefs.port.portKind = 1; // the serial port all the same
    commands.OnWriteKhfFileToSerialPort();
    ASSERT_TRUE(board.WaitForDownloads(1, 2000));
    EXPECT_EQ(board.Downloads()[0].letter, '1');
    // The words of the file's lines arrive joined, without the line ends.
    EXPECT_EQ(board.Downloads()[0].text, "D5B722");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"KHF configuration file download failed.\n\n"
                                                "If the KHF file consisted of Primary "
                                                "Configuration data\nand the chip already was "
                                                "loaded with Primary Configuration data,\nthen "
                                                "Primary Configuration data will be ignored until "
                                                "the board is Reset.\n\nHowever, Partial Update "
                                                "Configuration data will be accepted.\n"})
        << "the board reads D5 B7 22 as no configuration";
    EXPECT_EQ(host.sounds.size(), 1u);
    // A word that is no hexadecimal number: nothing is sent.
    std::ofstream(path) << "D5\nXYZ\n";
    commands.OnWriteKhfFileToSerialPort();
    EXPECT_EQ(Boxes().back(), "File is not an KHF file.  Download terminated.");
    // Still the one download from before: the whole file has to be read as valid before anything
    // is sent.
    EXPECT_EQ(board.Downloads().size(), 1u);
    host.khf = Scratch("missing.khf");
    commands.OnWriteKhfFileToSerialPort();
    EXPECT_EQ(Boxes().back(), Scratch("missing.khf") + "\n\nThe file cannot be read.");
    // A good one: both bells.
    host.sounds.clear();
    std::ofstream(path) << ReadFile(KV_SOURCE_DIR "/router/chiprouters/tests/data/FirstFamily.khf");
    host.khf = path;
    // The boxes of the earlier failures are still in the list, so success is shown by the count
    // not growing.
    const std::size_t boxes = messages.shown.size();
    commands.OnWriteKhfFileToSerialPort();
    EXPECT_EQ(messages.shown.size(), boxes);
    EXPECT_EQ(host.sounds.size(), 2u);
    // The second download in all, since neither the malformed nor the missing file added one.
    ASSERT_TRUE(board.WaitForDownloads(2, 2000));
    EXPECT_EQ(board.Downloads()[1].status, '0');
}

TEST_F(Commands, BoardInformation) {
    board.SetVersionText("DVK Version: 2.1");
    board.SetChipTypeReply("641R4|642R4|END");
    // The reply starts at load order 1, but the text lists the highest first: 641R4 is reported
    // first and printed last.
    EXPECT_EQ(commands.BoardInformationText(),
              "Board Info:  \n\nDVK Version: 2.1\n\nYour current hardware configuration:\n\n"
              "Hardware Load order - chip type\n\n"
              "               2                  -        KV642R4\n"
              "               1                  -        KV641R4\n");
    // The board's log of commands grows through the test. The DVK board adds "##T"; the Beta board
    // below adds just one "#", so it is not sent the T that asks for chip types.
    EXPECT_EQ(board.Commands(), "##T");
    const std::string detect = "No chips were detected by the microprocessor software\n"
                               "on the board you are using.  This board does not appear to \n"
                               "support the chip-detect feature.  KorvaneDesigner2 will assume\n"
                               "the target chip type is an KV641R4.";
    board.SetVersionText("Beta 0.9");
    EXPECT_EQ(commands.BoardInformationText(),
              "Board Info:  \n\nBeta 0.9\n\nYour current hardware configuration:\n\n"
              "Hardware Load order - chip type\n\n" + detect);
    EXPECT_EQ(board.Commands(), "##T#") << "a Beta board is asked once";
    board.SetVersionText("DVK Version: 2.1");
    // A DVK board whose reply names no chip ends in the same text as a board that is not asked.
    board.SetChipTypeReply("nothing");
    EXPECT_NE(commands.BoardInformationText().find(detect), std::string::npos);
    prefs.port.portKind = 1;
    // The log is compared before and after to show that in USB mode the information is given
    // without a word to the serial board.
    const std::string commandsBefore = board.Commands();
    commands.OnDisplayBoardInformation();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "USB Board:  \n\n  Chip Type KV642R4 is assumed\n"
                                      "  to be on the board.");
    EXPECT_EQ(messages.shown[0].caption, "Board Version and Chip Information");
    EXPECT_EQ(board.Commands(), commandsBefore);
    // A board that does not answer at all: the version text says so.
    prefs.port.portKind = 0;
    board.SetBehaviour(BoardEmulator::Behaviour::Silent);
    EXPECT_NE(commands.BoardInformationText().find("Board version not read."), std::string::npos);
}
