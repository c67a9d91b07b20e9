// The serial download to a board against a scripted board: the bytes of every
// command, the replies, each status digit's text, a board that answers nothing
// or garbage, a short write; the open's checks and messages.
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <map>

#include "circuit/ChipTypes.h"
#include "configdata/PosixSerialTransport.h"
#include "configdata/vtConfigurationIO.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Answers each complete command (STX ... ETX) with the reply scripted for its
// first character; records every write and every time-out asked for.
class FakeBoard : public SerialTransport {
public:
    // A command whose queue is empty or was never filled gets no answer, which is how the tests
    // play a silent board.
    std::map<char, std::deque<Bytes>> replies; // per command character, one reply a command
    Bytes written;
    // One entry a call of Read, empty reads included, so its size is the number of reads made.
    std::vector<int> readWaits;
    std::vector<int> sleeps;
    int probeError = 0;
    OpenResult openResult = OpenResult::Ok;
    int readyAfterPolls = 0; // LineReady false this many times
    // Counts down as bytes are accepted and stops at 0, from where each write takes nothing and
    // returns 0 rather than an error.
    long writeLimit = -1;    // >= 0: bytes accepted in total before writes give 0
    bool writeFails = false;
    bool readFails = false;
    int opens = 0, closes = 0, polls = 0, lastBaud = 0;
    std::vector<bool> dtr;

    int Probe(const std::string&) override { return probeError; }
    OpenResult Open(const std::string&, int baud) override {
        ++opens;
        lastBaud = baud;
        open = openResult == OpenResult::Ok;
        // A port whose settings were refused counts as opened, so a Close that follows is counted
        // in closes like any other.
        if (openResult == OpenResult::SetupFailed)
            open = true;
        return openResult;
    }
    void Close() override {
        if (open)
            ++closes;
        open = false;
    }
    bool IsOpen() const override { return open; }
    // Counts the polls over the whole life of the object, not for each open. With readyAfterPolls
    // at 0 the first poll already finds the line ready.
    bool LineReady() override { return polls++ >= readyAfterPolls; }
    void SetDtr(bool on) override { dtr.push_back(on); }
    void DiscardInput() override {
        // Drops only replies already released by an ETX. Those still in the replies queues stay,
        // so discarding old input before a command doesn't lose the answer to it.
        discarded += pending.size();
        pending.clear();
    }
    std::size_t discarded = 0;
    // A failing write returns before anything is recorded, so written holds accepted bytes only.
    // The frame is kept between calls, so a command is recognised whether it comes in one write or
    // a byte at a time.
    long Write(const std::uint8_t* data, std::size_t size, int) override {
        if (writeFails)
            return -1;
        std::size_t n = size;
        if (writeLimit >= 0) {
            n = std::min<std::size_t>(size, std::size_t(writeLimit));
            writeLimit -= long(n);
        }
        for (std::size_t i = 0; i < n; ++i) {
            written.push_back(data[i]);
            frame.push_back(data[i]);
            // Any ETX byte ends the frame. Hexadecimal download text can't contain one, so a whole
            // download is one frame, looked up under its letter; the tests script no reply for
            // those letters, and only the '?' query that follows is answered.
            if (data[i] == vtConfigurationIO::ETX) {
                if (frame.size() >= 3 && frame[0] == vtConfigurationIO::STX) {
                    auto& q = replies[char(frame[1])];
                    if (!q.empty()) {
                        pending.insert(pending.end(), q.front().begin(), q.front().end());
                        q.pop_front();
                    }
                }
                frame.clear();
            }
        }
        return long(n);
    }
    // Never waits: an empty queue gives 0 at once, standing for a time-out, while the wait asked
    // for is only noted. That lets the tests of a silent board run without delay.
    long Read(std::uint8_t* buffer, std::size_t size, int timeoutMs) override {
        readWaits.push_back(timeoutMs);
        if (readFails)
            return -1;
        std::size_t n = std::min(size, pending.size());
        for (std::size_t i = 0; i < n; ++i) {
            buffer[i] = pending.front();
            pending.pop_front();
        }
        return long(n);
    }
    void Sleep(int ms) override { sleeps.push_back(ms); }
    std::string LastErrorText() const override { return "Input/output error"; }

private:
    bool open = false;
    Bytes frame;
    std::deque<std::uint8_t> pending;
};

Bytes Framed(const std::string& inner) { return B("\x02" + inner + "\x03"); }

// Most significant bit first, the order that PackBits expects: 0xD5 becomes 1 1 0 1 0 1 0 1.
std::vector<int> BitsOf(const Bytes& bytes) {
    std::vector<int> bits;
    for (std::uint8_t b : bytes)
        for (int i = 7; i >= 0; --i)
            bits.push_back((b >> i) & 1);
    return bits;
}

// Message boxes are recorded in the sink instead of being shown. The installed pointer is taken
// away in TearDown because the sink dies with the fixture.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override { InstallMessageSink(&sink); }
    void TearDown() override { InstallMessageSink(nullptr); }
    RecordingMessageSink sink;
    FakeBoard board;
};

TEST_F(BoardTest, QueriesAreFramedOneByteAtATime) {
    // The length 17 is the 16 characters of the text and its NUL. Without it the string would end
    // before the NUL that closes the board's answer.
    board.replies['#'].push_back(B(std::string("DVK Version: 2.1\0", 17)));
    vtConfigurationIO io(board);
    EXPECT_EQ(io.ReadBoardVersion("ttyS0", "57600", false), "DVK Version: 2.1");
    EXPECT_EQ(board.written, Framed("#"));
    EXPECT_EQ(board.lastBaud, 57600);
    EXPECT_EQ(io.Timeouts().readInterval, 0xFFFFFFFFu);
    EXPECT_EQ(io.Timeouts().writeConstant, 500u);
    EXPECT_TRUE(io.IsPortOpen());

    // No answer: the replacement text after at most 52 reads, never a hang.
    board.written.clear();
    board.readWaits.clear();
    // The only scripted reply was used up by the first query, so the board is now silent. The
    // failure comes back as the returned text, not as an exception or a message box.
    EXPECT_EQ(io.ReadBoardVersion("ttyS0", "57600", false),
              "Board version not read.  Please check power to board."
              "\nAlso please check serial cable connection.");
    EXPECT_EQ(board.readWaits.size(), 52u);
    EXPECT_EQ(board.opens, 1); // the open port was reused

    // Garbage without an end: cut at 255 characters, still at most 52 reads.
    board.readWaits.clear();
    board.replies['#'].push_back(Bytes(600, '~'));
    EXPECT_EQ(io.ReadBoardVersion("ttyS0", "57600", false), std::string(255, '~'));
    // Only the upper bound is checked here, as the number of reads depends on how many bytes are
    // asked for at a time.
    EXPECT_LE(board.readWaits.size(), 52u);
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(BoardTest, ChipTypeList) {
    struct Case {
        std::string version, reply;
        std::vector<std::string> list;
        bool queried;
    };
    // A string holding one NUL. Appending the literal "\0" would add nothing, since it is read as
    // an empty C string.
    const std::string nul(1, '\0');
    // The lists don't follow the order of the reply: 641R4|542R4 gives KV542R4 first. Entries
    // after END are ignored, an unknown entry such as x is passed over, and END itself may be
    // missing. When 999R4 is all there is, the version text decides the default, KV641R4 or
    // KV672R4, whereas "nothing here" gives an empty list. For "Beta 1" the 'T' query is not sent
    // at all, though a reply is scripted.
    const Case cases[] = {
        {"Beta 1", "641R4|END", {"KV641R4"}, false},
        {"DVK", "641R4|542R4|END", {"KV542R4", "KV641R4"}, true},
        {"NIMB 3", "nothing here", {}, true},
        {"NIMB 3", "999R4|END", {"KV641R4"}, true},
        {"DVK NIMB", "999R4|END", {"KV672R4"}, true},
        {"DVK", "672R4|END|641R4", {"KV672R4"}, true},
        {"DVK", "572R4|x|642R2", {"KV642R2", "KV572R4"}, true},
    };
    for (const Case& c : cases) {
        FakeBoard b;
        b.replies['#'].push_back(B(c.version + nul));
        b.replies['T'].push_back(B(c.reply + nul));
        vtConfigurationIO io(b);
        EXPECT_EQ(io.GetBoardChipTypes("ttyUSB0", "57600", true), c.list) << c.reply;
        Bytes expect = Framed("#");
        if (c.queried) {
            Bytes t = Framed("T");
            expect.insert(expect.end(), t.begin(), t.end());
        }
        EXPECT_EQ(b.written, expect) << c.reply;
        // Asked again, the board's list replaces the one before.
        b.replies['#'].push_back(B(c.version + nul));
        b.replies['T'].push_back(B(c.reply + nul));
        EXPECT_EQ(io.GetBoardChipTypes("ttyUSB0", "57600", true), c.list) << c.reply;
    }
}

TEST_F(BoardTest, BaudTextsUpTo4000000) {
    // A text that gives no speed from 1 to 4000000 doesn't make the open fail; the port is opened
    // with 0 instead. Text after a leading number is ignored, so "9600 baud" gives 9600.
    static const struct {
        const char* text;
        int baud; // what the port is opened with; 0: the port's own speed
    } rows[] = {{"57600", 57600}, {"4000000", 4000000}, {"4000001", 0}, {"0", 0},
                {"-9600", 0},     {"fast", 0},          {"", 0},        {"9600 baud", 9600}};
    for (const auto& r : rows) {
        FakeBoard b;
        vtConfigurationIO io(b);
        ASSERT_TRUE(io.OpenPort("ttyS0", r.text, true)) << r.text;
        EXPECT_EQ(b.lastBaud, r.baud) << r.text;
    }
}

TEST(PackBits, TextRawAndFraming) {
    std::vector<int> bits = BitsOf({0xD5, 0x0F, 0xA2});
    EXPECT_EQ(vtConfigurationIO::PackBits(true, bits, false), "D50FA2");
    // The last argument adds dummy zeros around the data, five bytes before and one after. In text
    // form that is ten '0' characters, D50FA2 and two more.
    EXPECT_EQ(vtConfigurationIO::PackBits(true, bits, true), "0000000000D50FA200");
    EXPECT_EQ(vtConfigurationIO::PackBits(false, bits, false), std::string("\xD5\x0F\xA2"));
    // The dummy zeros are added even when there are no bits: 5 + 1 = 6 raw bytes.
    EXPECT_EQ(vtConfigurationIO::PackBits(false, {}, true), std::string(6, '\0'));
    EXPECT_EQ(vtConfigurationIO::PackBits(true, {}, false), "");
    // A bit count that is not a multiple of 8: the last byte is filled with 0 bits on the
    // right (first bit the most significant); any non-zero value counts as a 1.
    static const struct {
        std::vector<int> bits;
        const char* text;
    } rows[] = {
        {{1}, "80"},
        {{1, 0, 1}, "A0"},
        {{0, 0, 0, 0, 0, 0, 0, 1}, "01"},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, "FF80"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "0040"},
        {{1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0}, "AAF0"},
        {{2, -1, 0, 7}, "D0"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(vtConfigurationIO::PackBits(true, r.bits, false), r.text) << r.text;
    // Filling comes before framing: 101 becomes the byte A0, and the zero bytes are then put
    // around it.
    EXPECT_EQ(vtConfigurationIO::PackBits(true, {1, 0, 1}, true), "0000000000A000");
}

TEST_F(BoardTest, DownloadOfOneChip) {
    Bytes stream(100);
    for (std::size_t i = 0; i < stream.size(); ++i)
        stream[i] = std::uint8_t(i * 7);
    // The status is a single digit without a NUL after it, unlike the answers to '#' and 'T'.
    board.replies['?'].push_back(B("0"));
    vtConfigurationIO io(board);
    std::vector<std::string> status;
    io.statusText = [&](const std::string& s) { status.push_back(s); };
    io.ShowTransmitData("Chip1", "ttyS0", "57600", 0, BitsOf(stream), true, 0, 0);

    std::string text = vtConfigurationIO::PackBits(true, BitsOf(stream), true);
    ASSERT_EQ(text.size(), 212u);
    // The length field counts text characters, not bytes, as four hexadecimal digits: 100 data
    // bytes and 6 dummy zeros make 106 bytes, or 212 characters, which is 00D4. The '0' before it
    // is the download letter.
    Bytes expect = Framed("000D4" + text);
    Bytes query = Framed("?");
    expect.insert(expect.end(), query.begin(), query.end());
    EXPECT_EQ(board.written, expect);
    // The record of transmitted bytes holds the status query as well as the download frame, so it
    // equals what the board received.
    EXPECT_EQ(io.TransmittedBytes(), expect);
    EXPECT_EQ(board.dtr, (std::vector<bool>{false, true}));
    EXPECT_EQ(board.sleeps, (std::vector<int>{50, 500}));
    // The last read is the one for the status digit, and it asks for a wait of 200 ms.
    EXPECT_EQ(board.readWaits.back(), 200);
    EXPECT_EQ(status, (std::vector<std::string>{"Configuring Chip1", "For Help, Press f1"}));
}

TEST_F(BoardTest, LettersOfLaterChipsAndFiles) {
    // One status for each of the four downloads below. A download that finds no status is reported
    // as failed by an exception, which would end the test.
    board.replies['?'] = {B("0"), B("0"), B("0"), B("0")};
    vtConfigurationIO io(board);
    std::vector<int> bits = BitsOf({0xAB});
    io.SendConfiguration("C", "ttyS0", "57600", 0, "AB", false, 0, 0);
    // Index 0 is STX, so index 1 is the letter. The record starts afresh with each download, so
    // the same index serves for every one. With the flag after the text false, type 0 is sent as
    // '1' instead of '0'.
    EXPECT_EQ(io.TransmittedBytes()[1], '1');
    io.SendConfiguration("C", "ttyS0", "57600", 3, "AB", true, 0, 0);
    EXPECT_EQ(io.TransmittedBytes()[1], 'C');
    io.SendConfiguration("C", "ttyS0", "57600", 6, "AB", true, 0, 0);
    EXPECT_EQ(io.TransmittedBytes()[1], 'b');
    // A file's data goes out under the letter '1' too, here with the length 0002 for the two
    // characters AB and no dummy zeros added.
    io.DownloadFileData("ttyS0", "57600", bits);
    Bytes expect = Framed("10002AB");
    Bytes query = Framed("?");
    expect.insert(expect.end(), query.begin(), query.end());
    EXPECT_EQ(io.TransmittedBytes(), expect);
}

// Every download type at the ends of its range: its letter, or a refusal outside 0..8.
TEST_F(BoardTest, DownloadTypeLetters) {
    // Types 1 to 4 use the capitals from 'A' and types 5 to 8 the small letters from 'a', so type
    // 5 is 'a' and not 'E'.
    static const struct {
        int type;
        char letter; // 0: refused
    } rows[] = {{0, '0'}, {1, 'A'}, {4, 'D'}, {5, 'a'}, {8, 'd'}, {9, 0}, {-1, 0}};
    for (const auto& r : rows) {
        FakeBoard b;
        b.replies['?'].push_back(B("0"));
        vtConfigurationIO io(b);
        if (!r.letter) {
            EXPECT_THROW(io.SendConfiguration("C", "ttyS0", "57600", r.type, "AB", true, 0, 0),
                         KvError)
                << r.type;
            continue;
        }
        io.SendConfiguration("C", "ttyS0", "57600", r.type, "AB", true, 0, 0);
        // Stops the test before index 1 is read from a record that is too short.
        ASSERT_GT(io.TransmittedBytes().size(), 1u);
        EXPECT_EQ(io.TransmittedBytes()[1], r.letter) << r.type;
    }
}

TEST_F(BoardTest, LongTextGoesOutInThousandCharacterWrites) {
    board.replies['?'].push_back(B("0"));
    vtConfigurationIO io(board);
    std::string text(2500, 'F');
    io.SendConfiguration("C", "ttyS0", "57600", 0, text, true, 0, 0);
    // 2500 characters are 09C4 in hexadecimal. The board joins all writes into one record, so the
    // comparison shows that the text arrives whole and in order, however it was divided.
    Bytes expect = Framed("009C4" + text);
    // Only the start is compared, because the status query follows the download in the same
    // record.
    EXPECT_EQ(Bytes(board.written.begin(), board.written.begin() + long(expect.size())), expect);
}

TEST_F(BoardTest, StatusTexts) {
    // These are the names for the 2 and the 0 passed last to SendConfiguration below: first the
    // type the configuration is for, then the type of the chip on the board.
    const std::string type0 = GetChipTypeName(0), type2 = GetChipTypeName(2);
    const std::string notConfigured =
        "U1 did not configure properly.\n\nCheck power to the board...\n\n"
        "(KorvaneDesigner2 was trying to write\n" + type2 + " configuration data into an\n" + type0 +
        " type chip.)\n\nNote:  KV641R4 target is assumed when\n"
        "the board does not report a chip type.\n\nConfiguration download cancelled.";
    const std::string notBoard =
        "Error:  This port (ttyS3) does not appear to be connected to a development board.";
    struct Case {
        std::string chip, reply, text;
    };
    // The reply is judged by its distance from '0': '/' is 47 - 48 = -1, which is also the value
    // for a missing byte, while 'A' is 65 - 48 = 17 and belongs to no status. An empty chip name
    // stands for a file download and changes the text for status 1.
    const Case cases[] = {
        {"U1", "1", notConfigured},
        {"U1", "", notConfigured}, // no status byte
        {"U1", "2", "U1 did not configure properly.  Checksum didn't match."},
        {"U1", "3", "U1 did not configure properly.  Serial write timed out."},
        {"U1", "A", notBoard},
        {"U1", "\xFF", notBoard}, // garbage
        {"U1", "/", notConfigured}, // value -1 reads as no reply
        {"U1", ".", notBoard},      // value -2
        {"", "1",
         "KHF configuration file download failed.\n\n"
         "If the KHF file consisted of Primary Configuration data\n"
         "and the chip already was loaded with Primary Configuration data,\n"
         "then Primary Configuration data will be ignored until the board is Reset.\n\n"
         "However, Partial Update Configuration data will be accepted.\n"},
    };
    for (const Case& c : cases) {
        FakeBoard b;
        if (!c.reply.empty())
            b.replies['?'].push_back(B(c.reply));
        vtConfigurationIO io(b);
        try {
            io.SendConfiguration(c.chip, "ttyS3", "57600", 0, "00", true, 2, 0);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no failure for " << c.reply;
        } catch (const KvError& e) {
            EXPECT_EQ(e.Text(), c.text) << c.reply;
        }
        EXPECT_TRUE(io.IsPortOpen()); // the port stays open after a failed download
    }
}

TEST_F(BoardTest, TransportFailures) {
    {
        FakeBoard b;
        // Only reading fails, so the download itself goes out in full and the message can say no
        // more than that its result is unknown.
        b.readFails = true;
        vtConfigurationIO io(b);
        try {
            io.SendConfiguration("U1", "ttyS0", "57600", 0, "0011", true, 0, 0);
            ADD_FAILURE();
        } catch (const KvError& e) {
            EXPECT_EQ(e.Text(), "Could not read serial line.  Chip download status unknown.");
        }
    }
    {
        FakeBoard b;
        b.writeLimit = 6 + 2; // STX, letter, length, two text characters
        vtConfigurationIO io(b);
        try {
            io.SendConfiguration("U1", "ttyS0", "57600", 0, "001122", true, 0, 0);
            ADD_FAILURE();
        } catch (const KvError& e) {
            // The message counts text characters only: the six bytes for STX, letter and length
            // are left out, so 8 accepted bytes read as 2 of 6. The error list stays empty because
            // a short write is not a failed call and returns no -1.
            EXPECT_EQ(e.Text(), "Serial Port ttyS0 write failed.  Only 2 bytes out of 6 requested "
                                "were written.)\n\nWriteFile errors:  \n");
        }
    }
    {
        FakeBoard b;
        b.writeFails = true;
        vtConfigurationIO io(b);
        try {
            io.SendConfiguration("U1", "ttyS0", "57600", 0, "00", true, 0, 0);
            ADD_FAILURE();
        } catch (const KvError& e) {
            // Four failed writes are listed, each with the transport's error text, so the sending
            // goes on after the first failure and reports them all together.
            EXPECT_EQ(e.Text(), "Serial Port ttyS0 write failed.  Only 0 bytes out of 2 requested "
                                "were written.)\n\nWriteFile errors:  \n"
                                "STX:  Input/output error\n"
                                "Flash write problem:  Input/output error\n"
                                "Flash write problem:  Input/output error\n"
                                "Packet:  Input/output error\n");
        }
    }
}

TEST_F(BoardTest, OpenChecksAndMessages) {
    // The port check fails: the rich-text box with the advice, unless quiet.
    board.probeError = ENOENT;
    vtConfigurationIO io(board);
    EXPECT_FALSE(io.OpenPort("ttyS9", "57600", true));
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_FALSE(io.OpenPort("ttyS9", "57600", false));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].type, unsigned(kMbOk | kMbIconStop));
    EXPECT_EQ(sink.shown[0].text,
              WrapPlainTextAsRtf("Unable to open port \"ttyS9\".\r\nPort not found.\r\n\r\n"
                                 "Possible solutions:\r\nEnsure port name is correct.\r\n"
                                 "Ensure port is installed correctly."));
    // The port check comes before the open, so a port that fails it is never opened.
    EXPECT_EQ(board.opens, 0);
    try {
        // A download turns the failed open into an exception with a short text of its own, where
        // OpenPort returns false.
        io.SendConfiguration("U1", "ttyS9", "57600", 0, "00", true, 0, 0);
        ADD_FAILURE();
    } catch (const KvError& e) {
        EXPECT_EQ(e.Text(), "Could not open serial port.");
    }

    // CTS never comes: 102 polls, then the CTS text in the "info" box.
    sink.shown.clear();
    board.probeError = 0;
    board.readyAfterPolls = 1000;
    EXPECT_FALSE(io.OpenPort("ttyS1", "57600", false));
    // The exact count holds because the attempts above failed at the port check and never polled
    // the line. With 1000 polls needed, each of these finds it not ready.
    EXPECT_EQ(board.polls, 102);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].caption, "info");
    EXPECT_EQ(sink.shown[0].text,
              "Serial Port ttyS1 waiting for CTS.  Operation cancelled.\n\nPossible causes are:  \n\n"
              "     - RS-232 cable not connected\n     - Board not powered up\n"
              "     - Jumpers incorrectly installed\n     - Component failure on the board\n");
    EXPECT_FALSE(io.IsPortOpen());

    // Line settings refused: the setup text.
    sink.shown.clear();
    // FakeBoard stays open after this result, yet the port must be reported as closed afterwards,
    // so a refused setup has to be undone and not merely announced.
    board.openResult = SerialTransport::OpenResult::SetupFailed;
    EXPECT_FALSE(io.OpenPort("ttyS1", "fast", false));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Serial Port ttyS1 SetupComm function call failed.");
    EXPECT_FALSE(io.IsPortOpen());
}

TEST_F(BoardTest, OpenReusesAHealthyPortAndClosesForAnotherName) {
    vtConfigurationIO io(board);
    ASSERT_TRUE(io.OpenPort("ttyS0", "57600", true));
    // The name alone decides whether the open port is reused: the new speed is not applied, and
    // lastBaud stays at 57600.
    ASSERT_TRUE(io.OpenPort("ttyS0", "9600", true));
    EXPECT_EQ(board.opens, 1);
    EXPECT_EQ(board.lastBaud, 57600);
    // Another name closes the old port first, then opens the new one with the speed given in this
    // call.
    ASSERT_TRUE(io.OpenPort("ttyS1", "9600", true));
    EXPECT_EQ(board.opens, 2);
    EXPECT_EQ(board.closes, 1);
    EXPECT_EQ(board.lastBaud, 9600);
}

TEST(DiagnosticText, ListsNonZeroBytesAndEveryTransmittedByte) {
    Bytes ram(64, 0);
    // Index 33 is 1 * 32 + 1, so it is listed as bank 1, byte 1; the 63 zero bytes don't appear.
    ram[33] = 0x5A;
    // The two parts of the text come from separate arguments: the RAM list from the bits, the
    // transmitted bytes from the packed text. That is why C3 appears although the RAM holds no
    // such byte.
    std::string text = vtConfigurationIO::BuildTransmitDiagnostic(
        "U1", BitsOf(ram), vtConfigurationIO::PackBits(true, BitsOf({0xC3}), false));
    EXPECT_EQ(text, "Close this window and press CTRL-ALT-F9 to\r\n"
                    "toggle (enable or disable) display of this data.\r\n\r\n"
                    "Chip Name:  U1\r\n\r\n"
                    "Bank, Byte, and values of all non-zero RAM bytes\r\n"
                    "that will be transmitted after this window closes.\r\n"
                    "Bank  1, Byte  1:  0x5A\r\n"
                    "\r\n\r\nCompressed data.  These are ALL of the bytes\r\n"
                    "that are actually going to be transmitted:\r\nC3\r\n");
}

TEST(PosixSerial, PortThatCannotBeOpened) {
    RecordingMessageSink sink;
    // Uses the real transport with a name that no device should have, so no board or port is
    // needed. There is no fixture here, so the sink is installed and removed by hand.
    InstallMessageSink(&sink);
    PosixSerialTransport serial;
    vtConfigurationIO io(serial);
    EXPECT_FALSE(io.OpenPort("ttyKorvaneNoSuchPort7", "57600", false));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_NE(sink.shown[0].text.find("Port not found."), std::string::npos);
    EXPECT_EQ(serial.Open("ttyKorvaneNoSuchPort7", 57600), SerialTransport::OpenResult::Failed);
    // A path that climbs out of its directory is no port name. It gives the same result as a
    // missing device and leaves nothing open.
    EXPECT_EQ(serial.Open("../etc/passwd", 57600), SerialTransport::OpenResult::Failed);
    EXPECT_FALSE(serial.IsOpen());
    // The sink is a local variable, so the installed pointer must be cleared before it goes out of
    // scope.
    InstallMessageSink(nullptr);
}

} // namespace
