// The serial port list over a scratch /dev and /sys, the port-name refusal and
// the port check's status texts.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "configdata/SerialPorts.h"

namespace fs = std::filesystem;

namespace {

// Gives each test an empty device tree under the temporary folder and hands its three roots to the
// functions under test, so the ports of the machine running the tests do not affect the results.
class PortTree : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart. The removal that
        // follows clears what an aborted run with the same id may have left, since the directory
        // links made later would fail on an existing name.
        root = fs::temp_directory_path() / ("kv_ports_" + std::to_string(::getpid()));
        fs::remove_all(root);
        roots.dev = (root / "dev").string();
        roots.sys = (root / "sys").string();
        // Only the path is set here. The folder itself is created by the parallel port test, so
        // for the other tests no parport entry exists.
        roots.proc = (root / "proc").string();
        fs::create_directories(roots.dev);
        fs::create_directories(root / "sys/class/tty");
        fs::create_directories(root / "sys/devices");
    }
    void TearDown() override { fs::remove_all(root); }

    // A tty class entry whose device link points at devices/<devicePath>.
    void AddPort(const std::string& name, const std::string& devicePath, bool node = true) {
        fs::path dev = root / "sys/devices" / devicePath;
        fs::create_directories(dev);
        fs::create_directories(root / "sys/class/tty" / name);
        // An empty devicePath makes a class entry without a device link, like a console. The link
        // cannot be made twice, so a test may add a given name with a device only once.
        if (!devicePath.empty())
            fs::create_directory_symlink(dev, root / "sys/class/tty" / name / "device");
        // The node is a regular file: it can be opened, but it is no terminal. The checks below
        // rely on that difference.
        if (node)
            std::ofstream(fs::path(roots.dev) / name).put('x');
    }
    // Ends the text with a newline, as the kernel does in such files. The names expected below
    // have none, so the reader has to strip it.
    void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text << "\n"; }

    fs::path root;
    PortRoots roots;
};

TEST_F(PortTree, ListsPortsWithADeviceAndANode) {
    AddPort("ttyS0", "pnp0/00:05");
    AddPort("ttyS1", "platform/serial8250");               // placeholder port
    AddPort("ttyUSB0", "pci0/usb1/1-2/1-2:1.0/ttyUSB0");
    // The product text belongs to the USB device 1-2, two levels above the folder the port's
    // device link points at, so the lookup has to climb from the link target to find it.
    Write(root / "sys/devices/pci0/usb1/1-2/product", "FT232R USB UART");
    AddPort("ttyACM0", "pci0/usb1/1-3/1-3:1.0", false);     // no node in /dev
    fs::create_directories(root / "sys/class/tty/tty1");    // a console: no device
    std::ofstream(fs::path(roots.dev) / "tty1").put('x');

    std::vector<SSerInfo> list;
    EnumerateSerialPorts(list, false, roots);
    // Two of the five class entries remain: ttyS1 is a placeholder, ttyACM0 has no node and tty1
    // has no device link. The indexes below also fix the order, ttyS0 before ttyUSB0, whatever
    // order the directory is read in.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].portName, "ttyS0");
    EXPECT_EQ(list[0].devicePath, roots.dev + "/ttyS0");
    EXPECT_FALSE(list[0].isUsb);
    EXPECT_EQ(list[0].friendlyName, "ttyS0");
    EXPECT_EQ(list[0].description, "ttyS0");
    EXPECT_EQ(list[1].portName, "ttyUSB0");
    EXPECT_TRUE(list[1].isUsb);
    EXPECT_EQ(list[1].friendlyName, "FT232R USB UART (ttyUSB0)");
    EXPECT_EQ(list[1].description, "FT232R USB UART");

    EXPECT_TRUE(IsPortListed("ttyUSB0", list));
    EXPECT_TRUE(IsPortListed("/dev/ttyUSB0", list));
    EXPECT_FALSE(IsPortListed("ttyS1", list));
    // A match on the last path component alone would wrongly accept this name.
    EXPECT_FALSE(IsPortListed("../ttyUSB0", list));
    // A second scan into the same list replaces it.
    EnumerateSerialPorts(list, false, roots);
    EXPECT_EQ(list.size(), 2u);

    // Files in a scratch /dev are no tty devices: every port counts as busy.
    EnumerateSerialPorts(list, true, roots);
    EXPECT_TRUE(list.empty());

    // The scan: a file standing in for a device counts as present (another error).
    std::vector<std::string> names;
    std::vector<std::string> told;
    fs::remove(fs::path(roots.dev) / "ttyS0");
    fs::create_directory(fs::path(roots.dev) / "ttyS0"); // opening fails with EISDIR
    ScanPorts(names, roots, [&](const std::string& t) { told.push_back(t); });
    EXPECT_EQ(names, (std::vector<std::string>{"ttyS0", "ttyUSB0"}));
    EXPECT_EQ(told, (std::vector<std::string>{"Checking for ttyS0 . . . ", "ttyS0 found.",
                                              "Checking for ttyUSB0 . . . ", "ttyUSB0 found."}));

    // A missing tree gives an empty list.
    EnumerateSerialPorts(list, false, PortRoots{roots.dev, (root / "nothing").string()});
    EXPECT_TRUE(list.empty());
}

TEST_F(PortTree, PortNamesOutsideDevAreRefused) {
    // The two links differ in where they lead: ttyEscape leaves the device root and is refused,
    // ttyAlias stays inside it and is accepted. No ttyS0 is created in this test, so an accepted
    // name need not have an existing node.
    fs::create_directory_symlink("/etc", fs::path(roots.dev) / "ttyEscape");
    fs::create_directory_symlink(fs::path(roots.dev) / "ttyS0", fs::path(roots.dev) / "ttyAlias");
    struct Case {
        std::string name;
        bool accepted;
    };
    const Case cases[] = {
        {"ttyS0", true},           {"/dev/ttyUSB0", true},    {"ttyAlias", true},
        {"/etc/passwd", false},    {"../etc/passwd", false},  {"ttyS0/../../x", false},
        {"/dev/../etc/tty", false}, {"/tmp/ttyS0", false},    {"COM1", true},
        {"sda", false},            {"tty", false},            {"", false},
        {"ttyEscape", false},      {"/dev/ttyS0 ", false},    {"tty.x", false},
    };
    for (const Case& c : cases) {
        auto path = SerialPortDevicePath(c.name, roots);
        EXPECT_EQ(path.has_value(), c.accepted) << c.name;
        if (path) {
            // A leading /dev/ in the name stands for the configured root: "/dev/ttyUSB0" must come
            // back under the scratch folder, not under the real /dev.
            EXPECT_EQ(fs::path(*path).parent_path().string(), roots.dev) << c.name;
        }
    }
    // The serial names of the port name table stand for ttyS0 to ttyS255; a
    // pseudo-terminal is named by its number under the device root's pts/.
    struct Mapped {
        std::string name;
        std::optional<std::string> path;
    };
    // The number drops by one, so COM1 gives ttyS0 and COM256 gives ttyS255. Zero, a leading zero,
    // lower case and 257 are refused, and after pts/ nothing but digits may follow.
    const Mapped mapped[] = {
        {"COM1", roots.dev + "/ttyS0"},      {"COM256", roots.dev + "/ttyS255"},
        {"COM257", std::nullopt},            {"COM0", std::nullopt},
        {"COM01", std::nullopt},             {"com1", std::nullopt},
        {"pts/3", roots.dev + "/pts/3"},     {"/dev/pts/12", roots.dev + "/pts/12"},
        {"pts/", std::nullopt},              {"pts/../ttyS0", std::nullopt},
        {"pts/3/x", std::nullopt},           {"/dev/pts/-1", std::nullopt},
    };
    for (const Mapped& m : mapped)
        EXPECT_EQ(SerialPortDevicePath(m.name, roots), m.path) << m.name;
    // A refused name is never opened: it is simply not found.
    EXPECT_EQ(CheckPort("/etc/passwd", roots), kPortNotFound);
    // A refused name leaves the same error as an absent port, although /etc/passwd normally
    // exists, so the status text reads as port not found.
    EXPECT_EQ(LastPortError(), ENOENT);
}

// ---- The port name table and the parallel ports -----------------------------------

TEST(PortNameTable, NamesOfEveryKindOfIndex) {
    struct Row {
        int index;
        const char* name;
        bool serial, parallel;
    };
    // LPT1 sits at 0, the COM names fill 1 to 256 under their own numbers, and LPT2 and LPT3
    // follow at 257 and 258. An index outside the table has an empty name and is of neither kind.
    const Row rows[] = {{0, "LPT1", false, true},   {1, "COM1", true, false},
                        {9, "COM9", true, false},   {10, "COM10", true, false},
                        {256, "COM256", true, false}, {257, "LPT2", false, true},
                        {258, "LPT3", false, true}, {259, "", false, false},
                        {-1, "", false, false}};
    for (const Row& r : rows) {
        EXPECT_EQ(GetPortName(r.index), r.name) << r.index;
        EXPECT_EQ(IsSerialPortIndex(r.index), r.serial) << r.index;
        EXPECT_EQ(IsParallelPortIndex(r.index), r.parallel) << r.index;
    }
    struct Lpt {
        const char* name;
        bool lpt;
    };
    // Case does not matter here, unlike for the COM names, and exactly one digit from 1 to 3 must
    // follow.
    const Lpt lpts[] = {{"LPT1", true}, {"lpt2", true}, {"LpT3", true}, {"LPT4", false},
                        {"LPT0", false}, {"LPT12", false}, {"LPT", false}, {"XPT1", false},
                        {"COM1", false}};
    for (const Lpt& l : lpts)
        EXPECT_EQ(IsLptName(l.name), l.lpt) << l.name;
}

TEST_F(PortTree, ParallelPortsByTheirBaseAddress) {
    // Writes the base-addr file of parport n. The kernel counts from 0, so parport0 answers for
    // LPT1. Of the two tab-separated numbers the first is the base address.
    auto base = [&](int n, const std::string& text) {
        fs::path dir = root / "proc/sys/dev/parport" / ("parport" + std::to_string(n));
        fs::create_directories(dir);
        Write(dir / "base-addr", text);
    };
    base(0, "888\t1912");   // 0x378: LPT1
    base(1, "4096\t-1");    // 0x1000 is too high: LPT2 has none
    base(2, "0\t0");        // nor has LPT3
    EXPECT_EQ(GetLptAddress("LPT1", roots), 0x378);
    EXPECT_EQ(GetLptAddress("lpt1", roots), 0x378);
    EXPECT_EQ(GetLptAddress("LPT2", roots), -1);
    EXPECT_EQ(GetLptAddress("LPT3", roots), -1);
    EXPECT_EQ(GetLptAddress("LPT4", roots), -1);
    // No lp node exists in the scratch /dev, so a parallel port's status comes from its base
    // address alone.
    EXPECT_EQ(CheckPort("LPT1", roots), kPortAvailable);
    EXPECT_EQ(LastPortError(), 0);
    EXPECT_EQ(CheckPort("LPT2", roots), kPortNotFound);
    EXPECT_EQ(LastPortError(), ENOENT);
    EXPECT_EQ(CheckPortByIndex(0, roots), kPortAvailable);
    EXPECT_EQ(CheckPortByIndex(257, roots), kPortNotFound);
    // Index 300 lies past the table's end, has no name and is reported as not found.
    EXPECT_EQ(CheckPortByIndex(300, roots), kPortNotFound);

    std::vector<std::string> names, told;
    // The two flags choose serial and parallel names. With only the second set, three names are
    // tried and each gives two messages, including those not found.
    ScanPorts(names, false, true, [&](const std::string& t) { told.push_back(t); }, roots);
    EXPECT_EQ(names, std::vector<std::string>{"LPT1"});
    EXPECT_EQ(told, (std::vector<std::string>{"Checking for LPT1 . . . ", "LPT1 found.",
                                              "Checking for LPT2 . . . ", "LPT2 not found.",
                                              "Checking for LPT3 . . . ", "LPT3 not found."}));
}

TEST_F(PortTree, SerialScanOfTheTable) {
    // COM1 stands for ttyS0, COM3 for ttyS2; a file there counts as present.
    std::ofstream(fs::path(roots.dev) / "ttyS0").put('x');
    std::ofstream(fs::path(roots.dev) / "ttyS2").put('x');
    EXPECT_EQ(CheckPortByIndex(1, roots), kPortOtherError);
    EXPECT_EQ(CheckPortByIndex(2, roots), kPortNotFound);
    std::vector<std::string> names;
    int calls = 0;
    ScanPorts(names, true, false, [&](const std::string&) { ++calls; }, roots);
    // 256 COM names with two messages each, one before the check and one with its result.
    EXPECT_EQ(calls, 512);
    EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM3"}));
    // With neither kind asked for, the list keeps its earlier names instead of being emptied, and
    // an empty callback is accepted.
    ScanPorts(names, false, false, {}, roots);
    EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM3"}));
}

TEST_F(PortTree, FirstSerialPortOfANewUser) {
    // No port at all.
    EXPECT_EQ(FirstSerialPort(roots), "");
    // Nodes of the numbered ports only: the highest of COM256 .. COM1 that is
    // there, the table's two ends included.
    for (const char* node : {"ttyS0", "ttyS2"})
        std::ofstream(fs::path(roots.dev) / node).put('x');
    // The result is the device name ttyS2, not the table's COM3.
    EXPECT_EQ(FirstSerialPort(roots), "ttyS2");
    std::ofstream(fs::path(roots.dev) / "ttyS255").put('x');
    EXPECT_EQ(FirstSerialPort(roots), "ttyS255");
    std::ofstream(fs::path(roots.dev) / "ttyS256").put('x'); // no COM257
    EXPECT_EQ(FirstSerialPort(roots), "ttyS255");
    // A listed port wins over the numbered ones (the list's placeholders are left out).
    AddPort("ttyS1", "platform/serial8250", false);
    // ttyS1 is a placeholder and has no node either, so the listed ports are still empty and the
    // numbered search decides.
    EXPECT_EQ(FirstSerialPort(roots), "ttyS255");
    AddPort("ttyUSB1", "pci0/usb1/1-2/1-2:1.0/ttyUSB1");
    AddPort("ttyACM0", "pci0/usb1/1-3/1-3:1.0");
    // Both USB ports are listed now and the first in name order wins, even though ttyUSB1 was
    // added earlier and ttyS255 is still there.
    EXPECT_EQ(FirstSerialPort(roots), "ttyACM0");
}

TEST(PortStatus, CheckAndTexts) {
    PortRoots none{"/nonexistent-korvane-dev", "/nonexistent-korvane-sys"};
    EXPECT_EQ(CheckPort("ttyS0", none), kPortNotFound);

    struct Case {
        int error, status;
        std::string text;
    };
    const Case cases[] = {
        {0, kPortAvailable, "Port is available and ready for use."},
        {ENOENT, kPortNotFound,
         "Port not found.\r\n\r\nPossible solutions:\r\nEnsure port name is correct.\r\n"
         "Ensure port is installed correctly."},
        {EBUSY, kPortInUse,
         "Port is already in use.\r\n\r\nPossible solution:\r\n"
         "Close all other programs that may access this port."},
        {EACCES, kPortInUse,
         "Port is already in use.\r\n\r\nPossible solution:\r\n"
         "Close all other programs that may access this port."},
        {EIO, kPortOtherError,
         "Unrecognized port error.\r\n\r\nSystem error message (" + std::to_string(EIO) +
             "):\r\n" + std::strerror(EIO)},
    };
    for (const Case& c : cases) {
        // GetPortStatusText takes no argument and reads the stored last error, so it must be set
        // before each case. PortStatusOf works from its argument alone.
        SetLastPortError(c.error);
        EXPECT_EQ(PortStatusOf(c.error), c.status) << c.error;
        EXPECT_EQ(GetPortStatusText(), c.text) << c.error;
    }
    // A status without a name gives an empty string.
    EXPECT_EQ(GetPortStatusName(4), "");
}

} // namespace
