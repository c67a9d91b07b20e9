// Test doubles of the development boards, for the tests of the download path
// (never linked into the program).
//
// BoardEmulator speaks the board side of the serial protocol on a
// pseudo-terminal: the program opens the pty's slave ("/dev/pts/N") through
// the real termios transport (PosixSerialTransport with readyWithoutModemLines,
// since a pty has no CTS line), so time-outs, status digits and messages are
// exercised end to end. A thread reads the master side and answers:
//
//   02 '#' 03                   the version text and a NUL
//   02 'T' 03                   the chip-type reply and a NUL
//   02 L nnnn <text> 03         a download: recorded and checked (below)
//   02 '?' 03                   the status digit of the last download
//
// A download's text is decoded from hexadecimal and read as the board would:
// dummy zeros, then configurations (synch D5, the header, blocks with their
// CRC16 or inverse-synch check bytes). Status '0' when every configuration
// reads and its checks match, '2' on a check mismatch, '1' for text that is
// no configuration; a scripted status overrides. The checks are computed here
// again, independently of the stream writer.
//
// Behaviours: Normal; Silent (answers nothing); Garbage (answers every command
// with printable junk and status 'A'); CutLine (hangs up the line after the
// given number of download text characters); LateStatus (sends each status
// digit only after the given delay, after the program's wait for it).
//
// FakeUsbBoard is a UsbTransport with one board at a link name; it records
// every packet and can refuse the open or the n-th packet.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "configdata/ConfigRamImage.h"
#include "configdata/UsbTransport.h"

// ---- The board's reading of a configuration stream ------------------------------

struct BoardBlock {
    int bank = 0, byte = 0;
    std::vector<std::uint8_t> data;
    bool crc = false;
    bool more = false;
};

struct BoardConfiguration {
    bool primary = false;                    // the header had the identification bytes
    std::uint8_t jtag[4] = {0, 0, 0, 0};     // B7 J1 J2 J3 of a primary header
    std::uint8_t address1 = 0, control = 0;
    std::vector<BoardBlock> blocks;
    // The image that the blocks write (banks beyond 23 are ignored).
    ConfigRamImage Image() const;
};

struct BoardReading {
    std::vector<BoardConfiguration> configurations;
    bool wellFormed = false; // every byte belonged to a dummy run or a configuration
    bool checksMatch = false;
    std::string problem;     // why it is not well formed or a check failed
};

// Reads bytes as the board does: zeros are skipped, D5 starts a configuration.
BoardReading ReadBoardStream(const std::vector<std::uint8_t>& bytes);
// CRC-16/XMODEM of the bytes (the register before the stream inverts it).
std::uint16_t BoardCrc16(const std::vector<std::uint8_t>& bytes);

// ---- The serial board on a pseudo-terminal ------------------------------------

class BoardEmulator {
public:
    enum class Behaviour { Normal, Silent, Garbage, CutLine, LateStatus };

    struct Download {
        char letter = 0;
        int declaredLength = 0;            // nnnn
        std::string text;                  // as received
        std::vector<std::uint8_t> bytes;   // the text decoded
        BoardReading reading;
        char status = 0;                   // the digit the board will answer
    };

    BoardEmulator();
    ~BoardEmulator();
    BoardEmulator(const BoardEmulator&) = delete;
    BoardEmulator& operator=(const BoardEmulator&) = delete;

    // The port name to give the program ("/dev/pts/N").
    const std::string& PortName() const { return portName; }
    bool IsRunning() const { return master >= 0; }

    void SetVersionText(const std::string& text);
    void SetChipTypeReply(const std::string& text);
    void SetBehaviour(Behaviour b, int parameter = 0); // CutLine: characters; LateStatus: ms
    // Status digits for the next downloads, in order (then computed again).
    void ScriptStatus(const std::vector<char>& digits);

    // Every command character received (one per command, in order).
    std::string Commands() const;
    std::vector<Download> Downloads() const;
    // Waits until n downloads were received (false after ms).
    bool WaitForDownloads(std::size_t n, int ms) const;
    // Waits until every late answer (LateStatus) was sent and lies in the port's input, ready
    // for the program to read or discard (false after ms).
    bool WaitForLateAnswers(int ms) const;
    // Puts bytes into the port's input unasked, as a board's late answer to an earlier
    // session would lie there; returns once they are queued for the program to read or
    // discard (false after ms).
    bool LeaveInPort(const std::string& bytes, int ms = 5000);
    // Hangs up: the program's reads and writes fail from now on.
    void HangUp();

private:
    void Run();
    void Feed(std::uint8_t b);
    void Answer(const std::string& bytes);
    void FinishDownload();

    std::string portName;
    int master = -1;
    int slave = -1; // kept open so that the line stays up between the program's opens
    std::thread thread;
    std::atomic<bool> stop{false};

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::string versionText = "DVK Version: 2.1";
    std::string chipTypeReply = "641R4|END";
    Behaviour behaviour = Behaviour::Normal;
    int parameter = 0;
    std::deque<char> scriptedStatus;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> late;
    bool hangUpRequested = false, hungUp = false;
    char query = 0; // the query whose ETX is awaited; 0: a download's
    std::string commands;
    std::vector<Download> downloads;
    char lastStatus = 0; // 0: no download yet

    // The frame being read.
    enum class Phase { Idle, Command, Length, Text, Etx };
    Phase phase = Phase::Idle;
    Download current;
    std::string lengthDigits;
};

// ---- The USB board behind the USB layer's interface ----------------------------

class FakeUsbBoard : public UsbTransport {
public:
    explicit FakeUsbBoard(std::string linkName = "usb:1-2") : link(std::move(linkName)) {}

    bool plugged = true;
    bool refuseOpen = false;
    int refusePacket = -1; // index (from 0, over every packet sent) of a packet refused
    int closeError = 0;
    std::vector<USBsys::Packet> packets;
    int opens = 0, closes = 0;

    std::vector<UsbDevice> Enumerate(const std::vector<UsbBoardKind>& kinds) override;
    int Open(const std::string& linkName, const std::vector<UsbBoardKind>& kinds) override;
    int BulkWrite(int handle, const std::uint8_t* data, std::size_t size, int timeoutMs) override;
    int Close(int handle) override;
    std::string ErrorText(int code) const override;
    std::string OpenErrorText() const override { return openError; }

    // The data bytes of the blocks received (the A0 packets), block by block.
    std::vector<std::vector<std::uint8_t>> Blocks() const;

private:
    std::string link;
    bool isOpen = false;
    std::string openError;
};
