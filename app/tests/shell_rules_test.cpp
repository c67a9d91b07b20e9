/*
 * Checks the shell's decision rules and the preferences store, mostly by feeding tables of inputs
 * with their expected results to functions that need no window. The command line, window
 * placement, zoom and help topic tests are pure lookups and share nothing. The startup and
 * preferences tests work on real files in a scratch folder of their own. Inside each of those the
 * steps run in order on the same files, so a later block sees what an earlier one wrote.
 */
#include "app/ShellRules.h"
#include "document/Preferences.h"
#include "document/SchematicSheet.h"

#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Takes the parameters alone, without a program name in front: an empty list has to give FileNew,
// and the first element is already read as a switch.
CommandLineParser Parse(std::vector<std::string> args) {
    CommandLineParser p;
    p.Parse(args);
    return p;
}

fs::path Scratch(const std::string& name) {
    // One folder per process: other builds may run the same tests at once.
    fs::path p = fs::temp_directory_path() / ("kd20_shell_" + name + "_" + std::to_string(::getpid()));
    // Process ids come round again, so a folder of the same name may be left from an earlier run.
    // An old KD20.ini in it would break the tests that expect the first load to find nothing.
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

} // namespace

// Switches match in any letter case, after "-", "--" or "/". An unknown word after "/" becomes the
// file name, since absolute paths start that way too, while an unknown word after "-" is collected
// in unknownSwitches.
TEST(CommandLine, SwitchesTable) {
    struct Row {
        std::vector<std::string> args;
        bool splash, automated, regserver, unregserver, nocrash, diag;
        ShellCommand command;
        std::string file;
    };
    const Row rows[] = {
        {{}, true, false, false, false, false, false, ShellCommand::FileNew, ""},
        {{"-nosplash"}, false, false, false, false, false, false, ShellCommand::FileNew, ""},
        {{"--NOSPLASH"}, false, false, false, false, false, false, ShellCommand::FileNew, ""},
        {{"/NoSplash", "/home/u/a.kd2"},
         false,
         false,
         false,
         false,
         false,
         false,
         ShellCommand::FileOpen,
         "/home/u/a.kd2"},
        // A "/" parameter that is no known switch is a file name.
        {{"/home/u/nosplash"},
         true,
         false,
         false,
         false,
         false,
         false,
         ShellCommand::FileOpen,
         "/home/u/nosplash"},
        {{"/tmp/x.kd2", "-nocrashhandler"},
         true,
         false,
         false,
         false,
         true,
         false,
         ShellCommand::FileOpen,
         "/tmp/x.kd2"},
        {{"-regserver", "-unregserver"},
         true,
         false,
         true,
         true,
         false,
         false,
         ShellCommand::FileNew,
         ""},
        // The word without a switch character is a file name.
        {{"regserver"}, true, false, false, false, false, false, ShellCommand::FileOpen,
         "regserver"},
        {{"/RegServer"}, true, false, true, false, false, false, ShellCommand::FileNew, ""},
        {{"-routerdiagnostics"}, true, false, false, false, false, true, ShellCommand::FileNew, ""},
        // The Automation switch as the last parameter still shows the splash;
        // before another parameter it hides it.
        {{"-Automation"}, true, true, false, false, false, false, ShellCommand::FileNew, ""},
        {{"/Automation", "-disablememorychecking"},
         false,
         true,
         false,
         false,
         false,
         false,
         ShellCommand::FileNew,
         ""},
        {{"-Embedding", "x.kd2"},
         false,
         false,
         false,
         false,
         false,
         false,
         ShellCommand::FileOpen,
         "x.kd2"},
    };
    for (const Row& r : rows) {
        const CommandLineParser p = Parse(r.args);
        // All rows run through the same expectations, so the joined parameters are what tells
        // which row failed.
        std::string label;
        for (const auto& a : r.args)
            label += a + " ";
        EXPECT_EQ(p.showSplash, r.splash) << label;
        EXPECT_EQ(p.runAutomated, r.automated) << label;
        EXPECT_EQ(p.regserver, r.regserver) << label;
        EXPECT_EQ(p.unregserver, r.unregserver) << label;
        EXPECT_EQ(p.nocrashhandler, r.nocrash) << label;
        EXPECT_EQ(p.routerdiagnostics, r.diag) << label;
        EXPECT_EQ(p.shellCommand, r.command) << label;
        EXPECT_EQ(p.fileName, r.file) << label;
    }
    // The number after the colon belongs to the switch itself, and "/kd2" is taken as a known
    // switch here, not as a path.
    EXPECT_EQ(Parse({"/processid:4711", "/kd2"}).processId, 4711);
    EXPECT_TRUE(Parse({"/processid:4711", "/kd2"}).kd2);
    EXPECT_TRUE(Parse({"-disablememorychecking"}).disablememorychecking);
    EXPECT_EQ(Parse({"-bogus"}).unknownSwitches, std::vector<std::string>{"-bogus"});
}

// Only a left or top edge at or beyond the screen size is pulled back, to the size less one icon:
// 1920 becomes 1920 - 32 = 1888, and 1100 becomes 1080 - 32 = 1048. Right and bottom stay as
// stored, so the window grows by the distance moved.
TEST(WindowPlacement, RestoreRules) {
    struct Row {
        PlacementValues stored;
        bool apply;
        int left, top, right, bottom, showCmd;
    };
    // Screen 1920 x 1080, icons 32 x 32.
    const Row rows[] = {
        {{-1, -1, -1, -1, -1, 5}, false, 0, 0, 0, 0, 5},       // first start
        {{0, 10, 20, 810, 620, 1}, true, 10, 20, 810, 620, 1}, // a stored window
        {{0, 10, 20, 810, 620, 3}, true, 10, 20, 810, 620, 3}, // maximized stays
        {{0, 10, 20, 810, 620, 2}, true, 10, 20, 810, 620, 5}, // minimized opens normally
        {{0, 10, 20, 810, 620, 6}, true, 10, 20, 810, 620, 5},
        {{0, 1920, 20, 2500, 600, 1}, true, 1888, 20, 2500, 600, 1}, // x1 at the width
        {{0, 1887, 20, 2500, 600, 1}, true, 1887, 20, 2500, 600, 1}, // just inside
        {{0, 1888, 1048, 2500, 1300, 1}, true, 1888, 1048, 2500, 1300, 1},
        {{0, 10, 1100, 300, 1400, 1}, true, 10, 1048, 300, 1400, 1}, // y1 beyond the height
        {{0, 10, -1, 810, 620, 1}, false, 0, 0, 0, 0, 1},            // a y1 of -1: missing
    };
    for (const Row& r : rows) {
        const RestoredPlacement p = RestorePlacementRules(r.stored, 1920, 1080, 32, 32);
        EXPECT_EQ(p.apply, r.apply) << r.stored.x1 << "," << r.stored.y1;
        EXPECT_EQ(p.showCmd, r.showCmd) << r.stored.showCmd;
        // The show command counts even when the placement is rejected, but the corners do not: the
        // zeros in those rows only fill the columns.
        if (r.apply) {
            EXPECT_EQ(p.left, r.left);
            EXPECT_EQ(p.top, r.top);
            EXPECT_EQ(p.right, r.right);
            EXPECT_EQ(p.bottom, r.bottom);
        }
    }
    // Saving turns 0 into 5, the same value that a stored 2 or 6 gets on restoring; 3 passes
    // through.
    EXPECT_EQ(SavedShowCommand(0), 5);
    EXPECT_EQ(SavedShowCommand(3), 3);
}

// The steps are 1/3, 1/2, 1 and 2, and each call goes to the next one in its direction. From 0.75,
// which is no step, in gives 1 and out gives 1/2. Outside the range the nearest end wins, even
// against the direction: zooming in from 10 gives 2, and zooming out from 0.1 gives 1/3.
TEST(ZoomSteps, InAndOutWithLimits) {
    struct Row {
        double zoom;
        double in, out;
    };
    const Row rows[] = {{2.0, 2.0, 1.0},
                        {1.0 / 3.0, 0.5, 1.0 / 3.0},
                        {0.75, 1.0, 0.5},
                        {1.0, 2.0, 0.5},
                        {0.5, 1.0, 1.0 / 3.0},
                        {10.0, 2.0, 2.0},
                        {0.1, 1.0 / 3.0, 1.0 / 3.0}};
    for (const Row& r : rows) {
        EXPECT_DOUBLE_EQ(SchematicSheet::NextZoomIn(r.zoom), r.in) << r.zoom;
        EXPECT_DOUBLE_EQ(SchematicSheet::NextZoomOut(r.zoom), r.out) << r.zoom;
    }
}

TEST(WhatsThis, TopicPerObjectType) {
    // Types 0, 3 and 9 have no topic of their own and share the fallback 1530.
    const std::pair<int, int> rows[] = {{2, 1518}, {4, 1523}, {5, 1523},  {6, 1527},
                                        {7, 1524}, {8, 1525}, {11, 1529}, {12, 1536},
                                        {0, 1530}, {3, 1530}, {9, 1530}};
    for (auto [type, topic] : rows)
        EXPECT_EQ(WhatsThisTopic(type, false, -1), topic) << type;
    // For type 1 the flag picks between two topics; for type 10 the third argument is itself the
    // answer.
    EXPECT_EQ(WhatsThisTopic(1, true, -1), 1520);
    EXPECT_EQ(WhatsThisTopic(1, false, -1), 1528);
    EXPECT_EQ(WhatsThisTopic(10, false, 4242), 4242);
}

// Every topic the sheet can answer has a popup text with its heading line;
// a topic of no object has none.
TEST(WhatsThis, EveryTopicHasItsText) {
    // 1526 has a text although no type in the test above leads to it.
    const std::pair<int, const char*> rows[] = {
        {1518, "Contact\n\n"}, {1520, "Chip\n\n"},     {1523, "Wire\n\n"},
        {1524, "Signal Generator\n\n"},                 {1525, "Oscilloscope Probe\n\n"},
        {1526, "Wire Label\n\n"},                        {1527, "CAM\n\n"},
        {1528, "Chip\n\n"},    {1529, "IO Cell\n\n"},  {1530, "Schematic\n\n"},
        {1536, "Resource Meter\n\n"}};
    for (auto [topic, heading] : rows) {
        const char* text = WhatsThisTopicText(topic);
        // Has to stop the test on null, because the next lines build a std::string from the
        // pointer.
        ASSERT_NE(text, nullptr) << topic;
        // With a start position of 0, rfind can match only at the very beginning, so this is a
        // prefix test.
        EXPECT_EQ(std::string(text).rfind(heading, 0), 0u) << topic;
        EXPECT_GT(std::string(text).size(), std::string(heading).size() + 20) << topic;
    }
    // 1517, 1519 and 1531 lie right beside valid topics, so a lookup by range would fail here.
    for (int topic : {-1, 0, 1517, 1519, 1531, 4242})
        EXPECT_EQ(WhatsThisTopicText(topic), nullptr) << topic;
}

TEST(StartupFiles, ErrorLogsAndRecoveryStamp) {
    const fs::path dir = Scratch("logs");
    // The temporary stream closes at the end of the statement, so each file is complete before the
    // deletion starts.
    for (const std::string& name : ErrorLogNames())
        std::ofstream(dir / name) << "x";
    std::ofstream(dir / "other.txt") << "x";
    EXPECT_EQ(DeleteErrorLogs(dir.string() + "/"), 4);
    EXPECT_EQ(DeleteErrorLogs(dir.string() + "/"), 0); // missing logs are ignored
    EXPECT_TRUE(fs::exists(dir / "other.txt"));

    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 105 and 11 mean December 2005, written
    // as "12" and "05" in the name.
    t.tm_year = 105;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    EXPECT_EQ(RecoveryStampName(t), "Recover 12-31-05 2359.kd2");
    std::ofstream(dir / "Recover.kd2") << "r";
    EXPECT_TRUE(MoveRecoveryAside(dir.string() + "/", t));
    EXPECT_TRUE(fs::exists(dir / "Recover 12-31-05 2359.kd2"));
    // The stamp goes no finer than the minute, so a second recovery file with the same time meets
    // the name already taken.
    std::ofstream(dir / "Recover.kd2") << "r";
    EXPECT_FALSE(MoveRecoveryAside(dir.string() + "/", t)); // that name exists
    EXPECT_TRUE(fs::exists(dir / "Recover.kd2"));           // offered again next time
}

TEST(Preferences, IniKeysAndDefaults) {
    const fs::path dir = Scratch("prefs");
    const std::string path = (dir / "KD20.ini").string();
    {
        Preferences p;
        // Stands in for the search of the machine's ports, which supplies the name when none is
        // stored.
        p.findSerialPort = [] { return std::string("ttyUSB3"); };
        EXPECT_FALSE(p.LoadAll(path)); // nothing stored
        EXPECT_EQ(p.chip.defaultChipType, 2);
        EXPECT_EQ(p.chip.offsetNullingDefault, 1);
        EXPECT_EQ(p.port.portName, "ttyUSB3");
        EXPECT_EQ(p.port.baudRate, "57600");
        EXPECT_EQ(p.ChipText(), "2 16000 1 0 1");
        EXPECT_EQ(p.DisplayText(), "0 1 0 0 1 1 0");
    }
    {
        IniFile ini(path);
        // Only two of the five fields are given; the remaining three must keep what the object
        // held before the load.
        ini.WriteString("Settings", "Chip", "3 8000");
        ini.WriteString("Settings", "Display", "1 0 0 0 0 1 1");
        ini.WriteString("Settings", "SerialPort", "4");
        ini.WriteString("Settings", "SerialBaudRate", "9600");
        ini.WriteString("Settings", "CAM", "0");
        ini.WriteString("Settings", "Wire", "0 1 ff00 0 700 0 12");
        Preferences p;
        // Differs from the default of 1, so the check below can tell a kept value from a reset
        // one.
        p.chip.reservedValue = 77;
        EXPECT_TRUE(p.LoadAll(path));
        EXPECT_EQ(p.chip.defaultChipType, 3);
        EXPECT_DOUBLE_EQ(p.chip.defaultFrequency, 8000);
        EXPECT_EQ(p.chip.useCRC16, 0);
        EXPECT_EQ(p.chip.offsetNullingDefault, 1);
        EXPECT_EQ(p.chip.reservedValue, 77); // keeps what it held
        EXPECT_EQ(p.display.camDragMode, 1); // forced after a load
        EXPECT_EQ(p.display.soundOn, 0);
        EXPECT_EQ(p.display.printOnBlack, 1);
        EXPECT_EQ(p.port.portName, "ttyS3"); // the old numbered port 4
        EXPECT_EQ(p.camShowDialog, 0);
        // USB mode writes "NONE" as the serial port.
        p.port.portKind = 1;
        p.port.portName = "usb-1";
        p.port.usbSymbolicName = "sym";
        EXPECT_TRUE(p.SaveAll(path));
        IniFile back(path);
        EXPECT_EQ(back.GetString("Settings", "SerialPort", ""), "NONE");
        EXPECT_EQ(back.GetString("Settings", "USBPort", ""), "usb-1");
        EXPECT_EQ(back.GetString("Settings", "USBPortSymbolic", ""), "sym");
        // The order is type, frequency, reserved value, CRC flag, offset nulling; the 77 that was
        // never in the file is now written out.
        EXPECT_EQ(back.GetString("Settings", "Chip", ""), "3 8000 77 0 1");
        // A fresh object must find its way back to USB from the "NONE" stored as the serial port.
        Preferences q;
        EXPECT_TRUE(q.LoadAll(path));
        EXPECT_EQ(q.port.portKind, 1);
        EXPECT_EQ(q.port.portName, "usb-1");
        EXPECT_EQ(q.port.usbSymbolicName, "sym");
    }
    {
        IniFile ini(path);
        // USBPort still holds "usb-1" from the block above, but a real name in SerialPort takes
        // precedence. Not being a number, it is used unchanged.
        ini.WriteString("Settings", "SerialPort", "ttyACM0");
        Preferences p;
        p.LoadAll(path);
        EXPECT_EQ(p.port.portName, "ttyACM0");
    }
}

TEST(Preferences, WirePageKeys) {
    const fs::path dir = Scratch("wireprefs");
    const std::string path = (dir / "KD20.ini").string();
    {
        // Missing keys: horizontal start, blue, labels shown, 8-point Times New
        // Roman; the page's load reports the missing key.
        Preferences p;
        EXPECT_FALSE(p.LoadWire(IniFile(path)));
        EXPECT_EQ(p.wire.routeMethod, 2);
        EXPECT_EQ(p.wire.colourChoice, 2);
        EXPECT_EQ(p.wire.customColour, 0xFFFFFFu);
        EXPECT_TRUE(p.wire.showNewLabel);
        EXPECT_EQ(p.wire.labelFace, "Times New Roman");
        EXPECT_EQ(p.wire.labelWeight, 400);
        EXPECT_TRUE(p.wire.labelItalic);
        // The scale is the point size divided by 12, while the stored text holds the points.
        EXPECT_DOUBLE_EQ(p.wire.labelScale, 8.0 / 12.0);
        EXPECT_EQ(p.WireText(), "2 2 ffffff 1 400 1 8");
    }
    struct Row {
        const char* value;
        int route, colour;
        unsigned custom;
        bool label;
        int weight;
        bool italic;
        double points;
    } rows[] = {
        {"0 3 ff00 0 700 0 12", 0, 3, 0xFF00, false, 700, false, 12},
        {"1 0 33ccff 1", 1, 0, 0x33CCFF, true, 400, true, 8}, // the font fields keep theirs
        {"1", 1, 2, 0xFFFFFF, false, 400, true, 8},
    };
    for (const Row& r : rows) {
        IniFile ini(path);
        ini.WriteString("Settings", "Wire", r.value);
        ini.WriteString("Settings", "WireFont", "Courier New");
        // A new object for each row, so that fields missing from the value fall back to the
        // defaults and not to the previous row's settings.
        Preferences p;
        EXPECT_TRUE(p.LoadWire(IniFile(path))) << r.value;
        EXPECT_EQ(p.wire.routeMethod, r.route) << r.value;
        EXPECT_EQ(p.wire.colourChoice, r.colour) << r.value;
        EXPECT_EQ(p.wire.customColour, r.custom) << r.value;
        EXPECT_EQ(p.wire.showNewLabel, r.label) << r.value;
        EXPECT_EQ(p.wire.labelWeight, r.weight) << r.value;
        EXPECT_EQ(p.wire.labelItalic, r.italic) << r.value;
        EXPECT_DOUBLE_EQ(p.wire.labelScale * 12, r.points) << r.value;
        EXPECT_EQ(p.wire.labelFace, "Courier New");
    }
    // Saving writes both keys in the page's format.
    Preferences p;
    // Every field is set away from its default, so one that SaveWire left out or put in the wrong
    // place would show in the text.
    p.wire.routeMethod = 0;
    p.wire.colourChoice = 3;
    p.wire.customColour = 0x123456;
    p.wire.showNewLabel = false;
    p.wire.labelWeight = 700;
    p.wire.labelItalic = false;
    p.wire.labelScale = 10.0 / 12.0;
    p.wire.labelFace = "Arial";
    IniFile out(path);
    EXPECT_TRUE(p.SaveWire(out));
    // Reads the file through a second object while the first is still alive, so SaveWire must have
    // brought the values to disk by now.
    IniFile back(path);
    EXPECT_EQ(back.GetString("Settings", "Wire", ""), "0 3 123456 0 700 0 10");
    EXPECT_EQ(back.GetString("Settings", "WireFont", ""), "Arial");
}
