// USB boards: the board file and the udev rule made from it, the packets of a
// block, the boards listed, and the USB branch of a download against a fake
// board (preamble, packets, an unplugged board, a refused packet, a failed close).
#include <gtest/gtest.h>

#include <fstream>

#include "configdata/LibusbTransport.h"
#include "configdata/UsbBoards.h"
#include "configdata/UsbTransport.h"
#include "configdata/testing/BoardEmulator.h"
#include "configdata/vtConfigurationIO.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Expands bytes into one int per bit, highest bit first, the form ShowTransmitData takes: 0xD5
// becomes 1 1 0 1 0 1 0 1.
std::vector<int> BitsOf(const Bytes& bytes) {
    std::vector<int> bits;
    for (std::uint8_t b : bytes)
        for (int i = 7; i >= 0; --i)
            bits.push_back((b >> i) & 1);
    return bits;
}

// The kind of board used throughout the tests here. The values stand in the order of a line in the
// board file: name, vendor id, product id, interface number, OUT endpoint.
UsbBoardKind Board() {
    return UsbBoardKind{"Korvane USB Development Board", 0x1209, 0x4B44, 0, 0x01};
}

// A serial transport that must not be used.
class NoSerial : public SerialTransport {
public:
    // The comma operator counts the call and then returns a failure. Probing, opening, DTR,
    // writing and reading are counted; the other calls do nothing and are not. A count of zero
    // therefore means that no serial traffic was attempted.
    int Probe(const std::string&) override { return ++uses, ENOENT; }
    OpenResult Open(const std::string&, int) override { return ++uses, OpenResult::Failed; }
    void Close() override {}
    bool IsOpen() const override { return false; }
    bool LineReady() override { return false; }
    void SetDtr(bool) override { ++uses; }
    void DiscardInput() override {}
    long Write(const std::uint8_t*, std::size_t, int) override { return ++uses, -1; }
    long Read(std::uint8_t*, std::size_t, int) override { return ++uses, -1; }
    void Sleep(int) override {}
    std::string LastErrorText() const override { return ""; }
    int uses = 0;
};

class Usb : public ::testing::Test {
protected:
    // The sink is a member of the fixture and is installed by address, so TearDown has to take it
    // out before the fixture is destroyed.
    void SetUp() override { InstallMessageSink(&sink); }
    void TearDown() override { InstallMessageSink(nullptr); }
    // Turns a raised error into its text, with an empty string for no error. Errors shown in a
    // message box do not appear here; those are found in the sink.
    std::string Text(const std::function<void()>& f) {
        try {
            f();
        } catch (const KvError& e) {
            return e.Text();
        }
        return "";
    }
    RecordingMessageSink sink;
    FakeUsbBoard usb;
    NoSerial serial;
};

} // namespace

TEST(UsbBoardFile, ReadsGoodLinesAndReportsEveryFault) {
    const std::string text = "// boards\n"
                             "BOARD: \"Board A\" 1209 4B44 0 01\n"
                             "\n"
                             "BOARD: \"Board B\" abcd 0001 2 0F   // comment\r\n"
                             "BOARD: \"\" 1209 4B44 0 01\n"
                             "BOARD: \"C\" 12 4B44 0 01\n"
                             "BOARD: \"C\" 1209 4G44 0 01\n"
                             "BOARD: \"C\" 1209 4B44 256 01\n"
                             "BOARD: \"C\" 1209 4B44 0 81\n"
                             "BOARD: \"C\" 1209 4B44 0 00\n"
                             "BOARD: \"C\" 1209 4B44 0\n"
                             "DEVICE: \"C\"\n";
    UsbBoardList list = ReadUsbBoards(text, "UsbBoards.txt");
    ASSERT_EQ(list.boards.size(), 2u);
    EXPECT_EQ(list.boards[0].name, "Board A");
    EXPECT_EQ(list.boards[0].vendorId, 0x1209);
    EXPECT_EQ(list.boards[0].productId, 0x4B44);
    EXPECT_EQ(list.boards[1].vendorId, 0xABCD);
    EXPECT_EQ(list.boards[1].interfaceNumber, 2);
    EXPECT_EQ(list.boards[1].endpoint, 0x0F);
    ASSERT_EQ(list.errors.size(), 8u);
    EXPECT_EQ(list.errors[0], "UsbBoards.txt, line 5: The board has no name.");
    EXPECT_EQ(list.errors[1],
              "UsbBoards.txt, line 6: \"12\" is not a vendor id of four hexadecimal digits.");
    EXPECT_EQ(list.errors[2],
              "UsbBoards.txt, line 7: \"4G44\" is not a product id of four hexadecimal digits.");
    // 256 is the first value that does not fit the range, so this row tests the upper bound
    // exactly.
    EXPECT_EQ(list.errors[3],
              "UsbBoards.txt, line 8: \"256\" is not an interface number from 0 to 255.");
    // 81 has the direction bit of an IN endpoint set, and 00 in the next row is the control
    // endpoint. Neither can take the bulk data of a download.
    EXPECT_EQ(list.errors[4], "UsbBoards.txt, line 9: \"81\" is not the address of an OUT "
                              "endpoint (01 to 0F).");
    EXPECT_EQ(list.errors[5], "UsbBoards.txt, line 10: \"00\" is not the address of an OUT "
                              "endpoint (01 to 0F).");
    EXPECT_EQ(list.errors[6], "UsbBoards.txt, line 11: BOARD: requires 5 parameters, example "
                              "BOARD: \"Development Board\" 1209 4B44 0 01");
    EXPECT_EQ(list.errors[7],
              "UsbBoards.txt, line 12: \"DEVICE:\" is not a keyword of the board file.");
}

TEST(UsbBoardFile, TheProgramsFileAndItsUdevRule) {
    UsbBoardList list = LoadUsbBoards(std::string(KV_SOURCE_DIR) + "/Libraries/UsbBoards.txt");
    EXPECT_TRUE(list.errors.empty());
    ASSERT_EQ(list.boards.size(), 1u);
    // udev compares attribute values as text and the kernel gives the ids in lower-case
    // hexadecimal, so the rule has to say 4b44 even where a board is written as 4B44.
    const std::string rule = UdevRulesText(list.boards);
    EXPECT_EQ(rule, "# USB development boards of KorvaneDesigner2 (made from UsbBoards.txt): "
                    "the user at the seat\n# may open them to download configuration data.\n"
                    "# Korvane USB Development Board\n"
                    "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"1209\", ATTR{idProduct}==\"4b44\", "
                    "TAG+=\"uaccess\"\n");
    // The build made the installed rule from the same file.
    std::ifstream built(std::string(KV_BINARY_DIR) + "/lib/udev/70-korvane-boards.rules");
    // If the built rule is missing, the stream yields no characters and the comparison with the
    // expected rule fails, so no separate check for opening is needed.
    std::string text((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, rule);
    // A board file that cannot be read gives an entry in the error list, not an exception.
    EXPECT_FALSE(LoadUsbBoards("/nonexistent/UsbBoards.txt").errors.empty());
}

TEST_F(Usb, PacketsOfABlock) {
    const Bytes bytes{0xD5, 0x00, 0x7E};
    // Each byte travels in a packet of its own, with two packets before the data and one after, so
    // n bytes take n + 3 packets: here 3 + 3 = 6. The download tests count on this sum.
    std::vector<USBsys::Packet> packets = USBsys::BlockPackets(bytes.data(), bytes.size());
    EXPECT_EQ(packets, (std::vector<USBsys::Packet>{{0x70, 0x00, 0x00, 0x00},
                                                    {0x40, 0x01, 0x00, 0x00},
                                                    {0xA0, 0xD5, 0x01, 0x00},
                                                    {0xA0, 0x00, 0x01, 0x00},
                                                    {0xA0, 0x7E, 0x01, 0x00},
                                                    {0x40, 0x00, 0x00, 0x00}}));
    // A null pointer is allowed with length zero, and the three framing packets remain.
    EXPECT_EQ(USBsys::BlockPackets(nullptr, 0).size(), 3u);
    // A block to an invalid handle sends nothing.
    USBsys sys(usb, {Board()});
    std::string error;
    // The invalid handle counts as success, so a caller gets no write error on top of the failure
    // to open.
    EXPECT_TRUE(sys.WriteBlock(USBsys::kInvalidHandle, bytes.data(), bytes.size(), error));
    EXPECT_TRUE(usb.packets.empty());
}

TEST_F(Usb, BoardsListedAndOpened) {
    USBsys sys(usb, {Board()});
    std::vector<USBPort> ports = sys.EnumerateUsbPorts();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].deviceName, "Korvane USB Development Board");
    EXPECT_EQ(ports[0].linkName, "usb:1-2");
    EXPECT_EQ(ports[0].status, "");
    // The link name from the listing is the key for opening. A name with no board behind it gives
    // the invalid handle, without an exception.
    int h = sys.OpenDevice("usb:1-2");
    EXPECT_NE(h, USBsys::kInvalidHandle);
    sys.CloseDevice(h);
    EXPECT_EQ(sys.OpenDevice("usb:1-3"), USBsys::kInvalidHandle);
    usb.plugged = false;
    EXPECT_TRUE(sys.EnumerateUsbPorts().empty());
    // A board kind without a name is never listed.
    usb.plugged = true;
    // The board is plugged in again first, so that the empty list is not due to a missing board.
    USBsys unnamed(usb, {UsbBoardKind{"", 1, 2, 0, 1}});
    EXPECT_TRUE(unnamed.EnumerateUsbPorts().empty());
    // Neither the failed open nor the empty lists have shown a message. This also makes the count
    // of one below belong to the failed close alone.
    EXPECT_TRUE(sink.shown.empty());
    // A failed close tells its code.
    usb.closeError = -4;
    h = sys.OpenDevice("usb:1-2");
    sys.CloseDevice(h);
    ASSERT_EQ(sink.shown.size(), 1u);
    // The code is shown without its sign: -4 becomes 4. Closing reports through the sink and
    // raises nothing.
    EXPECT_EQ(sink.shown[0].text, "ERROR: CloseHandle returns 4.\n");
}

TEST_F(Usb, DownloadOfTwoChips) {
    vtConfigurationIO io(serial, &usb, {Board()});
    io.settings.portType = 1;
    io.settings.usbLinkName = "usb:1-2";
    // The display is switched on and given a counter, so the zero checked below shows that the USB
    // path skips it, not that it was turned off.
    io.settings.showTransmitData = true;
    int displayed = 0;
    io.displayTransmitData = [&](const std::string&) { ++displayed; };
    Bytes stream(100);
    // Since 7 is odd, the 100 values all differ modulo 256, so a lost, doubled or swapped byte
    // changes the block.
    for (std::size_t i = 0; i < stream.size(); ++i)
        stream[i] = static_cast<std::uint8_t>(i * 7 + 1);
    // The port name and speed are serial settings. They are passed here as well to show that
    // portType 1 leaves the serial transport alone.
    io.ShowTransmitData("U1", "ttyS0", "57600", 0, BitsOf(stream), true, 0, 0, BitsOf(Bytes(768)));
    // 11 packets of preamble, then 100 + 6 framed bytes and 3: 109.
    ASSERT_EQ(usb.packets.size(), 11u + 109u);
    std::vector<Bytes> blocks = usb.Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    // The preamble is a block of its own, and its 8 bytes make the 11 packets: 8 + 3.
    EXPECT_EQ(blocks[0], (Bytes{0xD5, 0xFF, 0x48, 0x80, 0x00, 0x01, 0x00, 0x2A}));
    // The stream is sent with five zero bytes before it and one after, the same padding as the
    // dummy lines of a KHF file.
    Bytes framed(5, 0);
    framed.insert(framed.end(), stream.begin(), stream.end());
    framed.push_back(0);
    EXPECT_EQ(blocks[1], framed);
    // Preamble and stream share one opening of the board.
    EXPECT_EQ(usb.opens, 1);
    EXPECT_EQ(usb.closes, 1);
    // The second chip: no preamble; the serial port is never touched and the
    // diagnostic window belongs to the serial path.
    io.ShowTransmitData("U2", "ttyS0", "57600", 0, BitsOf(stream), false, 0, 0, {});
    // Without the preamble the second chip adds only its 109 packets to the 120 so far, and one
    // block to the two.
    EXPECT_EQ(usb.packets.size(), 120u + 109u);
    EXPECT_EQ(usb.Blocks().size(), 3u);
    EXPECT_EQ(serial.uses, 0);
    EXPECT_EQ(displayed, 0);
    // Any other port type sends nothing.
    io.settings.portType = 2;
    io.ShowTransmitData("U3", "ttyS0", "57600", 0, BitsOf(stream), false, 0, 0, {});
    EXPECT_EQ(usb.packets.size(), 229u);
    EXPECT_TRUE(sink.shown.empty());
}

// A board that cannot be opened is a box of its own (the download goes on with the next
// chip); a refused packet stops the download.
TEST_F(Usb, UnpluggedBoardShowsItsBoxAndARefusedPacketStopsTheDownload) {
    vtConfigurationIO io(serial, &usb, {Board()});
    io.settings.portType = 1;
    io.settings.usbLinkName = "usb:1-2";
    const std::vector<int> bits = BitsOf(Bytes{0xD5, 0x01, 0x05});
    const unsigned stopBox = kMbOk | kMbIconStop;
    struct Case {
        const char* what;
        bool plugged, refuseOpen;
        std::string text;
    };
    const Case cases[] = {
        {"unplugged", false, false,
         "Cannot open USB port\n\nNo development board is plugged in at usb:1-2."},
        {"refused", true, true, "Cannot open USB port\n\nAccess denied (insufficient permissions)"},
    };
    // The loop sets the whole state of the fake and clears the sink for each case, so the cases do
    // not depend on their order.
    for (const Case& c : cases) {
        sink.shown.clear();
        usb.plugged = c.plugged;
        usb.refuseOpen = c.refuseOpen;
        // Opening fails with a message box and a normal return, so the caller can go on. The
        // refused packet further down does the reverse: it raises an error and shows no box.
        EXPECT_EQ(Text([&] { io.ShowTransmitData("U1", "", "", 0, bits, true, 0, 0); }), "")
            << c.what << ": nothing is raised";
        ASSERT_EQ(sink.shown.size(), 1u) << c.what;
        EXPECT_EQ(sink.shown[0].text, c.text) << c.what;
        EXPECT_EQ(sink.shown[0].caption, "Problem...") << c.what;
        EXPECT_EQ(sink.shown[0].type, stopBox) << c.what;
        // Not even the preamble may go out when the board did not open.
        EXPECT_TRUE(usb.packets.empty()) << c.what;
    }
    usb.plugged = true;
    usb.refuseOpen = false;
    sink.shown.clear();
    // Packet 13 (the third of the stream's block) is refused: nothing after it.
    usb.refusePacket = 13;
    // Packets count from zero here: 0 to 10 are the preamble, 11 and 12 open the stream's block,
    // and 13 carries its first byte. The 13 packets recorded are those before the refused one; the
    // whole download would take 11 + 12 = 23.
    EXPECT_EQ(Text([&] { io.ShowTransmitData("U1", "", "", 0, bits, true, 0, 0); }),
              "USB write failed\n\nPipe error");
    EXPECT_EQ(usb.packets.size(), 13u);
    EXPECT_EQ(usb.closes, 1) << "the board is closed after a refused packet too";
    EXPECT_TRUE(sink.shown.empty());
    // No USB layer at all: the board cannot be opened.
    vtConfigurationIO bare(serial);
    // This object was given no USB transport, so opening must fail before one is used. There is
    // also no transport to supply a reason, which is why the text below ends after its first line.
    bare.settings.portType = 1;
    EXPECT_EQ(Text([&] { bare.ShowTransmitData("U1", "", "", 0, bits, true, 0, 0); }), "");
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Cannot open USB port");
    EXPECT_EQ(sink.shown[0].caption, "Problem...");
}

TEST(LibusbBoards, EnumerationAndAnAbsentBoard) {
    LibusbTransport usb;
    // Whatever is plugged in here, nothing has the id of no board.
    EXPECT_TRUE(usb.Enumerate({UsbBoardKind{"none", 0xFFFF, 0xFFFE, 0, 1}}).empty());
    // Even with a matching board plugged in, the link name points to a place where none is
    // expected, so the result does not depend on the machine.
    EXPECT_EQ(usb.Open("usb:99-9", {Board()}), -1);
    EXPECT_FALSE(usb.OpenErrorText().empty());
    // Handle 42 was not returned by any Open, and the write has to answer with an error code
    // instead of using it.
    EXPECT_NE(usb.BulkWrite(42, nullptr, 0, 10), 0);
    // The wording belongs to libusb, so the test asks only that there is some text.
    EXPECT_FALSE(usb.ErrorText(-3).empty());
}
