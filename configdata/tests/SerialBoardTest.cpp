// The serial download end to end: the real termios transport on a
// pseudo-terminal with the board emulator on its other side. Streams of both
// families arrive byte for byte and read back to their images; a silent board,
// a garbage reply and a cut line end with their messages within their
// time-outs; a late status of one download is not taken for the next one's.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "configdata/ChipConfigData.h"
#include "configdata/PosixSerialTransport.h"
#include "configdata/testing/BoardEmulator.h"
#include "configdata/testing/TestRouting.h"
#include "configdata/vtConfigurationIO.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"

namespace {

using Clock = std::chrono::steady_clock;

class SerialBoard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(board.IsRunning()) << "no pseudo-terminal";
        InstallMessageSink(&sink);
        Singleton<ConfigDataEnvironment>::Reset();
        Singleton<ConfigDataEnvironment>::Instance().chipPreference = [] {
            return ChipPreference{1, 1};
        };
        io.statusText = [this](const std::string& t) { status.push_back(t); };
    }
    void TearDown() override {
        io.ClosePort();
        InstallMessageSink(nullptr);
        Singleton<ConfigDataEnvironment>::Reset();
    }

    // The download stream of a chip type over a pattern image.
    ChipConfigData Stream(int chipType, int address1, int seed) {
        ChipConfigData data(true);
        ChipConfigInputs in;
        in.chipType = chipType;
        in.address1 = address1;
        in.download = true;
        data.BuildFromInputs(FixedImageRouting::PatternImage(seed), in);
        return data;
    }
    std::string Send(const ChipConfigData& data, bool first) {
        try {
            io.ShowTransmitData("U1", board.PortName(), "57600", 0, data.GetStreamBits(), first,
                                0, 0, data.GetRamBits());
        } catch (const KvError& e) {
            return e.Text();
        }
        return "";
    }
    static double Seconds(Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    }

    BoardEmulator board;
    PosixSerialTransport serial{PortRoots{}, PosixSerialTransport::Options{true}};
    vtConfigurationIO io{serial};
    RecordingMessageSink sink;
    std::vector<std::string> status;
};

const char* const kNotConfigured =
    "U1 did not configure properly.\n\nCheck power to the board...\n\n"
    "(KorvaneDesigner2 was trying to write\nKV641R4 configuration data into an\n"
    "KV641R4 type chip.)\n\nNote:  KV641R4 target is assumed when\n"
    "the board does not report a chip type.\n\nConfiguration download cancelled.";

} // namespace

TEST_F(SerialBoard, StreamsOfBothFamiliesArriveAndReadBack) {
    ChipConfigData first = Stream(0, 0x11, 1), second = Stream(9, 0x12, 2);
    EXPECT_EQ(Send(first, true), "");
    EXPECT_EQ(Send(second, false), "");
    ASSERT_TRUE(board.WaitForDownloads(2, 2000));
    std::vector<BoardEmulator::Download> got = board.Downloads();
    ASSERT_EQ(got.size(), 2u);
    const ChipConfigData* sent[] = {&first, &second};
    for (int k = 0; k < 2; ++k) {
        const BoardEmulator::Download& d = got[static_cast<std::size_t>(k)];
        EXPECT_EQ(d.letter, k == 0 ? '0' : '1');
        std::vector<std::uint8_t> framed(5, 0);
        const auto& stream = sent[k]->GetStream();
        framed.insert(framed.end(), stream.begin(), stream.end());
        framed.push_back(0);
        EXPECT_EQ(d.bytes, framed);
        EXPECT_EQ(d.declaredLength, static_cast<int>(stream.size() * 2 + 12));
        ASSERT_EQ(d.reading.configurations.size(), 1u) << d.reading.problem;
        EXPECT_TRUE(d.reading.checksMatch) << d.reading.problem;
        EXPECT_EQ(d.reading.configurations[0].Image().bytes,
                  ConfigRamImage::FromBytes(sent[k]->GetRamImage()).bytes);
        EXPECT_EQ(d.status, '0');
    }
    EXPECT_EQ(got[0].reading.configurations[0].jtag[1], 0x22);
    EXPECT_EQ(got[1].reading.configurations[0].jtag[1], 0x20);
    EXPECT_EQ(board.Commands(), "0?1?");
    EXPECT_EQ(status, (std::vector<std::string>{"Configuring U1", "For Help, Press f1",
                                                "Configuring U1", "For Help, Press f1"}));
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(SerialBoard, VersionAndChipTypes) {
    board.SetVersionText("DVK Version: 3.0 NIMB");
    board.SetChipTypeReply("641R4|672R4|END|542R4");
    EXPECT_EQ(io.ReadBoardVersion(board.PortName(), "57600", false), "DVK Version: 3.0 NIMB");
    EXPECT_EQ(io.GetBoardChipTypes(board.PortName(), "57600", true),
              (std::vector<std::string>{"KV672R4", "KV641R4"}));
    EXPECT_EQ(board.Commands(), "##T");
}

TEST_F(SerialBoard, ABoardThatRefusesOrSeesABadCheck) {
    ChipConfigData data = Stream(2, 0x11, 5);
    board.ScriptStatus({'1', '2', '3'});
    EXPECT_EQ(Send(data, true), kNotConfigured);
    EXPECT_EQ(Send(data, true), "U1 did not configure properly.  Checksum didn't match.");
    EXPECT_EQ(Send(data, true), "U1 did not configure properly.  Serial write timed out.");
    EXPECT_EQ(Send(data, true), "");
    // The board checks the CRC itself: a stream with a wrong check byte.
    std::vector<int> bits = data.GetStreamBits();
    bits[bits.size() - 1] ^= 1; // the low bit of the last CRC byte
    try {
        io.ShowTransmitData("U1", board.PortName(), "57600", 0, bits, true, 0, 0);
        ADD_FAILURE();
    } catch (const KvError& e) {
        EXPECT_EQ(e.Text(), "U1 did not configure properly.  Checksum didn't match.");
    }
}

TEST_F(SerialBoard, ASilentBoard) {
    board.SetBehaviour(BoardEmulator::Behaviour::Silent);
    auto start = Clock::now();
    EXPECT_EQ(io.ReadBoardVersion(board.PortName(), "57600", false),
              "Board version not read.  Please check power to board."
              "\nAlso please check serial cable connection.");
    EXPECT_EQ(Send(Stream(0, 1, 1), true), kNotConfigured);
    EXPECT_LT(Seconds(start), 5.0);
    EXPECT_TRUE(board.WaitForDownloads(1, 1000)) << "the data went out all the same";
}

TEST_F(SerialBoard, AGarbageReply) {
    board.SetBehaviour(BoardEmulator::Behaviour::Garbage);
    EXPECT_EQ(io.ReadBoardVersion(board.PortName(), "57600", false), "~#Kx9 q/z@");
    EXPECT_TRUE(io.GetBoardChipTypes(board.PortName(), "57600", true).empty());
    EXPECT_EQ(Send(Stream(0, 1, 1), true),
              "Error:  This port (" + board.PortName() +
                  ") does not appear to be connected to a development board.");
}

TEST_F(SerialBoard, ACutLine) {
    board.SetBehaviour(BoardEmulator::Behaviour::CutLine, 20);
    auto start = Clock::now();
    EXPECT_EQ(Send(Stream(0, 1, 1), true),
              "Could not read serial line.  Chip download status unknown.");
    EXPECT_LT(Seconds(start), 5.0);
    // The line stays cut: the next download cannot open the port.
    EXPECT_EQ(Send(Stream(0, 1, 1), false), "Could not open serial port.");
    ASSERT_FALSE(sink.shown.empty());
    EXPECT_NE(sink.shown.back().text.find("Unable to open port"), std::string::npos);
}

TEST_F(SerialBoard, ALateStatusIsNotTakenForTheNextDownload) {
    ChipConfigData data = Stream(0, 1, 1);
    // The '0' comes 800 ms after the query, long after the 200 ms the
    // program waits for it.
    board.SetBehaviour(BoardEmulator::Behaviour::LateStatus, 800);
    EXPECT_EQ(Send(data, true), kNotConfigured);
    ASSERT_TRUE(board.WaitForLateAnswers(10000)); // the late '0' has arrived
    board.SetBehaviour(BoardEmulator::Behaviour::Normal);
    board.ScriptStatus({'1'});
    EXPECT_EQ(Send(data, false), kNotConfigured);
    ASSERT_EQ(board.Downloads().size(), 2u);
}

// What lies unread in the port's input when a command goes out (a board's late answer to an
// earlier session, line noise) decides nothing: a good download succeeds whether the bytes came
// before the port was opened, while it stood open between two downloads, or after another
// session had closed it; a left '0' does not make a refused download succeed.
TEST_F(SerialBoard, BytesLeftInThePortDecideNoStatus) {
    const ChipConfigData data = Stream(0, 1, 1);
    const std::string lefts[] = {"1", std::string("1\0DVK Version: 2.1\0", 20)};
    enum class Moment { BeforeTheOpen, PortOpen, AfterAClose };
    for (Moment moment : {Moment::BeforeTheOpen, Moment::PortOpen, Moment::AfterAClose}) {
        for (const std::string& left : lefts) {
            const std::string where =
                "moment " + std::to_string(int(moment)) + ", left \"" + left.substr(0, 1) + "\"";
            io.ClosePort();
            if (moment != Moment::BeforeTheOpen) {
                ASSERT_EQ(Send(data, true), "") << where;
                if (moment == Moment::AfterAClose)
                    io.ClosePort();
            }
            ASSERT_TRUE(board.LeaveInPort(left)) << where;
            EXPECT_EQ(Send(data, true), "") << where;
        }
    }
    ASSERT_TRUE(board.LeaveInPort("0"));
    board.ScriptStatus({'1'});
    EXPECT_EQ(Send(data, false), kNotConfigured);
    EXPECT_EQ(board.Downloads().back().status, '1');
    EXPECT_TRUE(sink.shown.empty());
}
