// The configuration-data driver: a routed circuit file written in every form
// (the same bytes as the streams of its chips), one file per chip, KHF files
// read back as states, downloads to the emulated serial board and to a fake
// USB board, and its usage and failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/tests/CircuitFixture.h"
#include "configdata/ChipConfigData.h"
#include "configdata/PosixSerialTransport.h"
#include "configdata/testing/BoardEmulator.h"
#include "foundation/testing/DecimalCommaLocale.h"
#include "platform/Folders.h"
#include "router/chiprouters/ChipRouters.h"
#include "tools/kdstream/KdstreamTool.h"

namespace {

namespace fs = std::filesystem;

// Has two chips, Chip1 and Chip2, and the counts and file names expected below depend on that.
const std::string kCircuit = KV_SOURCE_DIR "/router/chiprouters/tests/data/FirstFamily.kd2";

std::string ReadFile(const std::string& path) {
    // Binary mode keeps line ends and raw bytes as written. A file that cannot be opened gives an
    // empty string, not an error, so the tests check the exit status too.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A USB transport that hands every call to one the test keeps.
class ForwardUsb : public UsbTransport {
public:
    // The Session owns and destroys the transport it gets from the factory. Handing it this thin
    // wrapper lets the fake board outlive the run, so that its blocks can be inspected afterwards.
    explicit ForwardUsb(UsbTransport& t) : t(t) {}
    std::vector<UsbDevice> Enumerate(const std::vector<UsbBoardKind>& k) override {
        return t.Enumerate(k);
    }
    int Open(const std::string& l, const std::vector<UsbBoardKind>& k) override { return t.Open(l, k); }
    int BulkWrite(int h, const std::uint8_t* d, std::size_t n, int ms) override {
        return t.BulkWrite(h, d, n, ms);
    }
    int Close(int h) override { return t.Close(h); }
    std::string ErrorText(int c) const override { return t.ErrorText(c); }
    std::string OpenErrorText() const override { return t.OpenErrorText(); }

private:
    UsbTransport& t;
};

class Kdstream : public CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        // Points the user configuration folder at scratch space, so that settings looked up there
        // are the test's and not those of the person running it.
        setenv("XDG_CONFIG_HOME", Scratch("config").c_str(), 1);
        Folders::SetProgramFolder(std::string(KV_BINARY_DIR) + "/bin/");
        // The serial side uses the real transport class, and the emulator is reached through its
        // port name; only the USB side is replaced.
        ports.serial = [] {
            return std::make_unique<PosixSerialTransport>(PortRoots{},
                                                          PosixSerialTransport::Options{true});
        };
        // Each run gets a new wrapper around the same fake, so plugged can be changed between
        // runs.
        ports.usb = [this] { return std::make_unique<ForwardUsb>(usb); };
    }
    void TearDown() override {
        Folders::SetProgramFolder("");
        unsetenv("XDG_CONFIG_HOME");
        // Undoes the routing that Streams may have installed, before the base class takes its own
        // fixture down.
        Singleton<RoutingServices>::Reset();
        CircuitTest::TearDown();
    }
    int Run(const std::vector<std::string>& args) {
        // Both streams are emptied first, so every check sees the output of the latest run alone.
        out.str("");
        err.str("");
        return RunKdstream(args, out, err, ports);
    }
    // The chips' file streams of the circuit, routed here through the same seams.
    std::vector<ChipConfigData> Streams() {
        // Builds the expected data without the command: load, route, then one stream per chip.
        // Installing the routing comes before the circuit is opened, and the sheet is cleared on
        // both sides of the work.
        sheet->ClearCircuit();
        router::InstallChipRouting();
        EXPECT_TRUE(OpenCircuit(*sheet, kCircuit).Ok());
        std::vector<chip*> chips = Singleton<ChipManager>::Instance().GetChips();
        // The single output file holds the chips in load order, and the first and last flags given
        // to WriteToFile depend on that order, so the manager's own order is not relied on.
        std::sort(chips.begin(), chips.end(), [](chip* a, chip* b) {
            return a->GetLoadOrder() < b->GetLoadOrder();
        });
        std::vector<ChipConfigData> streams;
        for (chip* c : chips) {
            // Routing has to come first, since BuildForChip reads the routed chip.
            EXPECT_TRUE(c->RouteChip().ok());
            streams.emplace_back(ChipConfigSettings{});
            streams.back().BuildForChip(*c, false, -1);
        }
        // The chips sit in a shared manager, so they are removed before Run loads the same circuit
        // again. The streams are kept by value and survive this.
        sheet->ClearCircuit();
        return streams;
    }

    KdstreamPorts ports;
    FakeUsbBoard usb;
    std::ostringstream out, err;
};

} // namespace

TEST_F(Kdstream, WritesEveryFormOfARoutedCircuit) {
    std::vector<ChipConfigData> streams = Streams();
    ASSERT_EQ(streams.size(), 2u);
    const char* names[] = {"khf", "khf-rev", "s1", "s1-rev", "s2", "s2-rev", "bin", "bin-rev",
                           "hex", "c"};
    for (int code = 0; code < kConfigFormatCount; ++code) {
        EXPECT_EQ(ParseFormName(names[code]), code);
        EXPECT_EQ(ParseFormName(std::to_string(code)), code);
        const std::string path = Scratch(std::string("all.") + names[code]);
        ASSERT_EQ(Run({"write", kCircuit, names[code], path, "--start", "10"}), 0) << err.str();
        std::string expected;
        // The run passes "--start 10", which is read as hex, so the expected address is 0x10.
        // Forms without records have no start address and use 0.
        int address = FindConfigFormat(code)->recordForm ? 0x10 : 0;
        // Appends every chip to one text. With two streams the first call gets true and false, the
        // second false and true, so that opening and closing parts appear once.
        for (std::size_t i = 0; i < streams.size(); ++i)
            streams[i].WriteToFile(expected, code, address, i == 0, i + 1 == streams.size());
        EXPECT_EQ(ReadFile(path), expected) << names[code];
        EXPECT_EQ(out.str(), path + "\n");
    }
    // A longer name that merely starts with a valid one must not match.
    EXPECT_EQ(ParseFormName("hexx"), -1);
}

// A desktop with a decimal comma in its locale reads the circuit's numbers and writes every form
// of its configuration data (the KHF files included) byte for byte as one in "C".
TEST_F(Kdstream, EveryFormIsTheSameUnderADecimalCommaLocale) {
    const char* names[] = {"khf",    "khf-rev", "s1",      "s1-rev", "s2",
                           "s2-rev", "bin",     "bin-rev", "hex",    "c"};
    // These files are the reference and have to be written before the locale changes.
    for (const char* name : names)
        ASSERT_EQ(Run({"write", kCircuit, name, Scratch(std::string("c.") + name)}), 0)
            << err.str();
    std::vector<int> status;
    {
        // The block limits the locale to the second set of runs; it has ended before any results
        // are compared.
        kvtest::DecimalCommaLocale comma;
        if (!comma.active)
            GTEST_SKIP() << "no decimal-comma locale on this machine";
        // The statuses are only collected here and checked after the block.
        for (const char* name : names)
            status.push_back(Run({"write", kCircuit, name, Scratch(std::string("comma.") + name)}));
    }
    for (std::size_t k = 0; k < std::size(names); ++k) {
        // Needed beside the comparison: two missing files would both read as empty and count as
        // equal.
        EXPECT_EQ(status[k], 0) << names[k];
        EXPECT_EQ(ReadFile(Scratch(std::string("comma.") + names[k])),
                  ReadFile(Scratch(std::string("c.") + names[k])))
            << names[k];
    }
}

TEST_F(Kdstream, OneFilePerChipAndTheirStates) {
    ASSERT_EQ(Run({"write", kCircuit, "khf-rev", "--folder", Scratch("")}), 0) << err.str();
    // The name is the circuit's title without ".kd2", the chip's name and the form's extension,
    // which is ".khf" for the reversed form as well.
    const std::string first = Scratch("FirstFamily - Chip1.khf");
    const std::string second = Scratch("FirstFamily - Chip2.khf");
    EXPECT_EQ(out.str(), first + "\n" + second + "\n");
    ASSERT_EQ(Run({"states", first, second}), 0) << err.str();
    const std::string text = out.str();
    // Searching backwards from position 0 can only match at the start, so this is a "begins with"
    // test. It fixes the order of the header lines but leaves the byte count after them open.
    EXPECT_EQ(text.rfind("state FirstFamily - Chip1\n  type: KHF File\n  file: " + first +
                             "\n  chip type: KV641R4 (0)\n  Address1: 0x01\n  reversed: yes\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("state FirstFamily - Chip2\n"), std::string::npos);
    EXPECT_NE(text.find("  chip type: KV642R2 (4)\n"), std::string::npos);
    EXPECT_NE(text.find("  bank 00: "), std::string::npos);
    // A file that is no configuration: its message, status 1.
    std::ofstream(Scratch("bad.khf")) << "00\n12\n";
    // The temporary stream above is closed at the end of its statement, so the file is complete on
    // disk when the run reads it.
    EXPECT_EQ(Run({"states", Scratch("bad.khf")}), 1);
    EXPECT_EQ(err.str(),
              Scratch("bad.khf") + ": The KHF file does not contain valid configuration data.\n");
}

TEST_F(Kdstream, DownloadsToTheSerialAndTheUsbBoard) {
    BoardEmulator board;
    ASSERT_TRUE(board.IsRunning());
    std::vector<ChipConfigData> files = Streams();
    ASSERT_EQ(Run({"download", kCircuit, board.PortName()}), 0) << err.str();
    // Waits until the emulator has taken in both chips before its list is read; otherwise the loop
    // below could pass over a short list.
    ASSERT_TRUE(board.WaitForDownloads(2, 2000));
    for (const BoardEmulator::Download& d : board.Downloads()) {
        EXPECT_EQ(d.status, '0');
        EXPECT_TRUE(d.reading.checksMatch);
    }
    EXPECT_NE(out.str().find("status: Configuring Chip1\n"), std::string::npos);
    EXPECT_NE(out.str().find("status: Download elapsed time:  "), std::string::npos);
    // With --show the transmitted data of every chip is printed first.
    ASSERT_EQ(Run({"download", kCircuit, board.PortName(), "--show"}), 0);
    EXPECT_NE(out.str().find("Close this window and press CTRL-ALT-F9 to\n"), std::string::npos);
    // A board that refuses: the message, status 1.
    board.ScriptStatus({'2'});
    // The scripted reply '2' makes the first chip fail. The message reaches the error stream
    // through the sink, whose flag turns the run into status 1.
    EXPECT_EQ(Run({"download", kCircuit, board.PortName()}), 1);
    EXPECT_NE(err.str().find("Chip1 did not configure properly.  Checksum didn't match."),
              std::string::npos);
    // The KHF file of the circuit as it stands.
    ASSERT_EQ(Run({"write", kCircuit, "khf", Scratch("one.khf")}), 0);
    EXPECT_EQ(Run({"send-khf", Scratch("one.khf"), board.PortName()}), 0) << err.str();
    // The last entry belongs to send-khf, because the write command before it only makes a file.
    EXPECT_EQ(board.Downloads().back().letter, '1');
    EXPECT_EQ(board.Downloads().back().status, '0');
    ASSERT_EQ(Run({"board", board.PortName()}), 0);
    EXPECT_NE(out.str().find("DVK Version: 2.1"), std::string::npos);

    // USB: preamble and two chips, no reply.
    ASSERT_EQ(Run({"download", kCircuit, "--usb", "usb:1-2", "--usb-chip", "KV641R4"}), 0)
        << err.str();
    EXPECT_EQ(usb.Blocks().size(), 3u);
    ASSERT_EQ(Run({"ports"}), 0);
    // Only the USB line is checked, as the serial and parallel ports listed depend on the machine.
    EXPECT_NE(out.str().find("usb usb:1-2 \"Korvane USB Development Board\" available\n"),
              std::string::npos)
        << out.str();
    // The fake now refuses to open, which must end as a message and status 1.
    usb.plugged = false;
    EXPECT_EQ(Run({"download", kCircuit, "--usb", "usb:1-2"}), 1);
    EXPECT_NE(err.str().find("Cannot open USB port"), std::string::npos);
}

TEST_F(Kdstream, UsageAndFailures) {
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"frobnicate"}), 2);
    // Two words without "--folder" mean that the output file is missing, so this is a usage error
    // and not a failed command.
    EXPECT_EQ(Run({"write", kCircuit, "khf"}), 2);
    EXPECT_EQ(Run({"write", kCircuit, "zip", Scratch("x")}), 2);
    EXPECT_EQ(Run({"download", kCircuit}), 2);
    EXPECT_EQ(Run({"states"}), 2);
    // The option stands last and has no value, so the parse itself fails although the three words
    // are right.
    EXPECT_EQ(Run({"write", kCircuit, "khf", Scratch("x"), "--start"}), 2);
    // From here on the arguments are well formed and the work itself fails, hence status 1 instead
    // of 2.
    EXPECT_EQ(Run({"write", Scratch("missing.kd2"), "khf", Scratch("x")}), 1);
    EXPECT_EQ(Run({"write", kCircuit, "khf", Scratch("no/folder/x.khf")}), 1);
    EXPECT_NE(err.str().find("Cannot open file"), std::string::npos);
    // S1 records carry 16-bit addresses. Starting at 0xFFF0 leaves room for 16 bytes up to 0xFFFF,
    // far less than the circuit's data.
    EXPECT_EQ(Run({"write", kCircuit, "s1", Scratch("x.ms1"), "--start", "FFF0"}), 1);
    EXPECT_NE(err.str().find("does not fit into Motorola S1 records"), std::string::npos);
    // The refusal must leave no partial file behind.
    EXPECT_FALSE(fs::exists(Scratch("x.ms1")));
}
