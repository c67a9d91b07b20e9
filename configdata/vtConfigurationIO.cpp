/*
 * Sends configuration data to a board over a serial port or USB and asks a serial board for its
 * version and chip types. A download starts in ShowTransmitData, which packs the bits and passes
 * them to SendConfiguration or DownloadUsb according to the port type; DownloadFileData goes
 * straight to the serial path. Serial work begins with OpenPort, which keeps a usable port open
 * between calls, and then runs through WriteBytes and ReadBytes. Those two take their waits from
 * the shared timeouts record, so a method that changes it affects the reads and writes that
 * follow. A failed download is reported by throwing KvError, apart from a port that cannot be
 * opened on the USB path, which gets a message box.
 */
#include "configdata/vtConfigurationIO.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "circuit/ChipTypes.h"
#include "configdata/SerialPorts.h"
#include "foundation/CFormat.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"

namespace {

// Polled 5 ms apart, this gives the line about half a second (102 x 5 = 510 ms) to become ready.
constexpr int kCtsPolls = 102;
// The reads are 10 ms apart with no pause before the first, so a reply is awaited for about 51 x
// 10 = 510 ms.
constexpr int kReplyReads = 52;
constexpr std::size_t kChunk = 1000;

struct TokenPart {
    const char* token;
    const char* part;
};
// Maps the short names a board reports to the part names used here. A reported name that is not in
// this table is passed over by GetBoardChipTypes.
constexpr TokenPart kBoardChipTokens[] = {
    {"641R4", "KV641R4"}, {"541R4", "KV541R4"}, {"642R4", "KV642R4"}, {"542R4", "KV542R4"},
    {"642R2", "KV642R2"}, {"643R4", "KV643R4"}, {"543R4", "KV543R4"}, {"648R4", "KV648R4"},
    {"548R4", "KV548R4"}, {"672R4", "KV672R4"}, {"572R4", "KV572R4"},
};

} // namespace

// Turns the shortcut into the form shown to the user: "Ctrl+Alt+F9" would become "CTRL-ALT-F9".
// Only a to z and the plus sign are changed.
std::string TransmitDisplayKeyText() {
    std::string text = kTransmitDisplayShortcut;
    for (char& c : text) {
        if (c == '+')
            c = '-';
        else if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return text;
}

std::string TransmitDisplayCaption() {
    return "Serial Port Data (" + TransmitDisplayKeyText() + " is toggled \"on\")";
}

vtConfigurationIO::vtConfigurationIO(SerialTransport& t, UsbTransport* u,
                                     std::vector<UsbBoardKind> boards)
    : transport(t), usb(u), usbBoards(std::move(boards)) {}

vtConfigurationIO::~vtConfigurationIO() { ClosePort(); }

void vtConfigurationIO::Info(const std::string& text, bool quiet) {
    if (!quiet)
        ShowMessageBox(text, "info", kMbOk);
}

// True means the port is open and its line ready. A port already open under the same name is
// reused if the line is still ready; otherwise it is closed and opened anew. Each failure after a
// successful open closes the port again, so a half-opened one is never left for the next call.
// With quiet set no message is shown and only the result tells.
bool vtConfigurationIO::OpenPort(const std::string& portName, const std::string& baudText, bool quiet) {
    if (portName != lastPortName)
        ClosePort();
    if (transport.IsOpen()) {
        if (transport.LineReady())
            return true;
        ClosePort();
    }
    lastPortName = portName;

    int error = transport.Probe(portName);
    if (error != 0) {
        // The error is recorded even when quiet suppresses the message, so it can still be looked
        // up afterwards.
        SetLastPortError(error);
        if (!quiet)
            ShowPortMissingMessage(portName);
        return false;
    }
    char* end = nullptr;
    long baud = std::strtol(baudText.c_str(), &end, 10);
    // Text without a leading number, or a rate outside 1 to 4000000, is passed on as 0. strtol
    // stops at the first other character, so "9600 baud" counts as 9600.
    if (end == baudText.c_str() || baud <= 0 || baud > 4000000)
        baud = 0;
    switch (transport.Open(portName, int(baud))) {
    case SerialTransport::OpenResult::Failed:
        return false;
    case SerialTransport::OpenResult::SetupFailed:
        Info(CFormat("Serial Port %s SetupComm function call failed.", portName.c_str()), quiet);
        transport.Close();
        return false;
    case SerialTransport::OpenResult::Ok:
        break;
    }
    // A newly opened port starts from the default time-outs, not from those a reply read on the
    // previous port left behind.
    timeouts = SerialTimeouts{};

    for (int poll = 0; poll < kCtsPolls; ++poll) {
        if (transport.LineReady())
            return true;
        transport.Sleep(5);
    }
    Info(CFormat("Serial Port %s waiting for CTS.  Operation cancelled.\n\n", portName.c_str()) +
             "Possible causes are:  \n\n"
             "     - RS-232 cable not connected\n"
             "     - Board not powered up\n"
             "     - Jumpers incorrectly installed\n"
             "     - Component failure on the board\n",
         quiet);
    transport.Close();
    return false;
}

void vtConfigurationIO::ClosePort() { transport.Close(); }

// True only if every byte was written. On false, lastWriteError tells a failed call (true) from a
// write that merely came up short (false), in which case written holds how far it got. Bytes that
// went out are added to transmitted, commands and queries included.
bool vtConfigurationIO::WriteBytes(const std::uint8_t* bytes, std::size_t count, std::size_t& written) {
    written = 0;
    long n = transport.Write(bytes, count, int(timeouts.writeConstant));
    lastWriteError = n < 0;
    if (n < 0)
        return false;
    written = std::size_t(n);
    transmitted.insert(transmitted.end(), bytes, bytes + written);
    return written == count;
}

bool vtConfigurationIO::WriteByte(std::uint8_t b) {
    std::size_t written = 0;
    return WriteBytes(&b, 1, written);
}

// STX, the command character, ETX, each written on its own, after the input
// that has arrived unread is discarded.
void vtConfigurationIO::WriteCommand(std::uint8_t command) {
    transport.DiscardInput();
    WriteByte(STX);
    WriteByte(command);
    WriteByte(ETX);
}

// False means the read failed; a time-out is true with received at 0, so callers must look at
// both.
bool vtConfigurationIO::ReadBytes(std::uint8_t* buffer, std::size_t count, std::size_t& received) {
    received = 0;
    if (count == 0)
        return true;
    buffer[0] = 0;
    // The total time-out bounds the wait for the first byte; with both total
    // values 0 a read returns at once with what has arrived.
    int wait = int(std::min<std::uint64_t>(
        std::uint64_t(timeouts.readConstant) + std::uint64_t(timeouts.readMultiplier) * count, 60000));
    long n = transport.Read(buffer, count, wait);
    if (n < 0)
        return false;
    received = std::size_t(n);
    return true;
}

// Gathers a reply that may arrive in pieces until a zero byte, a read error or the last of the
// reads. Characters beyond maxChars are dropped, but reading goes on to find the end. An empty
// result means nothing came. The time-outs set here stay in force after the return.
std::string vtConfigurationIO::ReadReplyLine(std::size_t maxChars) {
    timeouts.readInterval = 0xFFFFFFFFu;
    timeouts.readMultiplier = 0;
    timeouts.readConstant = 0;
    timeouts.writeConstant = 500;
    std::string reply;
    std::uint8_t buffer[256];
    for (int read = 0; read < kReplyReads; ++read) {
        if (read > 0)
            transport.Sleep(10);
        std::size_t received = 0;
        if (!ReadBytes(buffer, 255, received))
            break;
        bool ended = false;
        for (std::size_t i = 0; i < received; ++i) {
            if (buffer[i] == 0) {
                ended = true;
                break;
            }
            if (reply.size() < maxChars)
                reply += char(buffer[i]);
        }
        if (ended)
            break;
    }
    return reply;
}

// Gives the board's status digit as a number, '2' as 2, or -1 if no answer came in time. The pause
// comes before the query, and the query discards input, so anything the board sent during the
// pause is ignored. The caller sets the read time-out beforehand.
int vtConfigurationIO::ReadStatus() {
    transport.Sleep(500);
    WriteCommand(kStatusQuery);
    std::uint8_t b = 0;
    std::size_t received = 0;
    if (!ReadBytes(&b, 1, received))
        throw KvError("Could not read serial line.  Chip download status unknown.");
    return received == 0 ? -1 : int(b) - 0x30;
}

// An empty string means the port could not be opened. A board that stays silent gives a text for
// the user instead, so a result that is not empty does not prove that a board answered.
std::string vtConfigurationIO::ReadBoardVersion(const std::string& portName,
                                                const std::string& baudText, bool quiet) {
    if (!OpenPort(portName, baudText, quiet))
        return "";
    WriteCommand(kVersionQuery);
    std::string version = ReadReplyLine(255);
    if (version.empty())
        version = "Board version not read.  Please check power to board."
                  "\nAlso please check serial cable connection.";
    return version;
}

// The reference is to a member that the next call clears and refills, so a caller who needs the
// list longer must copy it.
const std::vector<std::string>& vtConfigurationIO::GetBoardChipTypes(const std::string& portName,
                                                                     const std::string& baudText,
                                                                     bool quiet) {
    chipTypeList.clear();
    std::string version = ReadBoardVersion(portName, baudText, quiet);
    if (version.compare(0, 4, "Beta") == 0) {
        chipTypeList.push_back("KV641R4");
        return chipTypeList;
    }
    // The version query normally leaves the port open, so a second attempt is made only if it is
    // closed by now.
    if (!transport.IsOpen() && !OpenPort(portName, baudText, quiet))
        return chipTypeList;
    WriteCommand(kChipTypeQuery);
    std::string reply = ReadReplyLine(1023);
    if (reply.find("R4") == std::string::npos)
        return chipTypeList;
    std::size_t pos = 0;
    // Once the reply is used up the token stays empty, matches nothing, and the count bound ends
    // the loop. A reply without "END" therefore still terminates.
    for (std::size_t taken = 0; taken <= reply.size(); ++taken) {
        std::string token;
        if (pos <= reply.size()) {
            std::size_t bar = reply.find('|', pos);
            token = reply.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos);
            pos = bar == std::string::npos ? reply.size() + 1 : bar + 1;
        }
        if (token == "END")
            break;
        for (const TokenPart& tp : kBoardChipTokens)
            if (token == tp.token) {
                // Inserting at the front reverses the board's order: "641R4|541R4|END" gives
                // KV541R4, then KV641R4.
                chipTypeList.insert(chipTypeList.begin(), tp.part);
                break;
            }
    }
    // The board did answer with an R4 name, but none from the table, so a type is assumed from the
    // first letters of its version.
    if (chipTypeList.empty())
        chipTypeList.push_back(version.compare(0, 4, "NIMB") == 0 ? "KV641R4" : "KV672R4");
    return chipTypeList;
}

// Packs eight bits to a byte, the first bit highest, and fills the last byte with zeros: 1, 0, 1
// becomes 0xA0. The text form writes each byte as two hex characters, here "A0", the other form as
// one raw character. Framing puts five zero bytes before the data and one after, even when there
// are no bits.
std::string vtConfigurationIO::PackBits(bool textForm, const std::vector<int>& bits, bool framed) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    auto emit = [&](std::uint8_t b) {
        if (textForm) {
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += char(b);
        }
    };
    if (framed)
        for (int i = 0; i < 5; ++i)
            emit(0);
    // Rounds up to whole bytes: 8 bits need 1, 9 bits need 2. The empty case is separate because
    // size() - 1 would wrap around at 0.
    std::size_t bytes = bits.empty() ? 0 : (bits.size() - 1) / 8 + 1;
    for (std::size_t k = 0; k < bytes; ++k) {
        std::uint8_t b = 0;
        for (std::size_t j = 0; j < 8; ++j) {
            std::size_t i = 8 * k + j;
            b = std::uint8_t(b << 1 | (i < bits.size() && bits[i] ? 1 : 0));
        }
        emit(b);
    }
    if (framed)
        emit(0);
    return out;
}

// Sends STX, a letter for the kind of download, the length as four hex digits, the text and ETX,
// then asks the board for its status. It returns normally only on status 0. Write errors are
// collected along the way and appended to the message if the text does not go out whole.
void vtConfigurationIO::SendConfiguration(const std::string& chipName, const std::string& portName,
                                          const std::string& baudText, int downloadType,
                                          const std::string& text, bool firstChip, int chipType,
                                          int boardType) {
    if (statusText)
        statusText(CFormat("Configuring %s", chipName.c_str()));
    if (!OpenPort(portName, baudText, false))
        throw KvError("Could not open serial port.");
    // Cleared only after the port is open, so from here on the record holds the bytes of this
    // download alone.
    transmitted.clear();
    std::string writeErrorLog = "\n\nWriteFile errors:  \n";
    transport.SetDtr(false);
    transport.SetDtr(true);
    transport.DiscardInput();

    if (!WriteByte(STX))
        writeErrorLog += "STX:  " + transport.LastErrorText() + "\n";
    char letter = '0';
    // Type 0 is sent as '0' for the first chip and '1' for later ones. Types 1 to 4 become 'A' to
    // 'D' and 5 to 8 become 'a' to 'd', so 3 gives 'C' and 6 gives 'b'.
    if (downloadType == 0)
        letter = firstChip ? '0' : '1';
    else if (downloadType >= 1 && downloadType <= 4)
        letter = char('A' + downloadType - 1);
    else if (downloadType >= 5 && downloadType <= 8)
        letter = char('a' + downloadType - 5);
    else
        throw KvError("Unknown download type " + std::to_string(downloadType) + ".");
    if (!WriteByte(std::uint8_t(letter)))
        writeErrorLog += "Flash write problem:  " + transport.LastErrorText() + "\n";
    // Four hex digits can state no more than FFFF characters. That is also what keeps the
    // formatted length within its buffer; 1234 characters are announced as "04D2".
    if (text.size() > 0xFFFF)
        throw KvError("Configuration data too long for the board (" + std::to_string(text.size()) +
                      " characters).");
    char length[8];
    std::snprintf(length, sizeof length, "%04X", unsigned(text.size()));
    std::size_t written = 0;
    if (!WriteBytes(reinterpret_cast<const std::uint8_t*>(length), 4, written))
        writeErrorLog += "Flash write problem:  " + transport.LastErrorText() + "\n";
    transport.Sleep(50);

    std::size_t count = 0;
    // Goes on from what was really written, so a short write is continued from where it stopped:
    // 2500 characters normally go as 1000, 1000 and 500. An error or a write of nothing ends the
    // loop, which would otherwise never finish against a stalled port.
    while (count < text.size()) {
        std::size_t chunk = std::min(kChunk, text.size() - count);
        bool ok = WriteBytes(reinterpret_cast<const std::uint8_t*>(text.data()) + count, chunk, written);
        count += written;
        if (!ok && lastWriteError) {
            writeErrorLog += "Packet:  " + transport.LastErrorText() + "\n";
            break;
        }
        if (written == 0)
            break;
    }
    if (count != text.size()) {
        // The count requested is the text's length: the characters asked of the port.
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      "Serial Port %s write failed.  Only %d bytes out of %d requested were written.)",
                      portName.c_str(), int(count), int(text.size()));
        throw KvError(buf + writeErrorLog);
    }
    WriteByte(ETX);
    // An earlier reply read may have left this at 0, with which the status read would return
    // before the board could answer.
    timeouts.readConstant = 200;

    int status = ReadStatus();
    if (status == 0) {
        if (statusText)
            statusText("For Help, Press f1");
        return;
    }
    // No answer (-1) is treated like a reported failure. An empty chip name marks a download from
    // a file, where there is no chip to name, so the text speaks of the KHF file instead.
    if (status == 1 || status == -1) {
        if (chipName.empty()) {
            throw KvError("KHF configuration file download failed.\n\n"
                          "If the KHF file consisted of Primary Configuration data\n"
                          "and the chip already was loaded with Primary Configuration data,\n"
                          "then Primary Configuration data will be ignored until the board is Reset.\n\n"
                          "However, Partial Update Configuration data will be accepted.\n");
        }
        throw KvError(chipName + " did not configure properly.\n\n" + "Check power to the board...\n\n" +
                      "(KorvaneDesigner2 was trying to write\n" + GetChipTypeName(chipType) +
                      " configuration data into an\n" + GetChipTypeName(boardType) +
                      " type chip.)\n\n" + "Note:  KV641R4 target is assumed when\n" +
                      "the board does not report a chip type.\n\n" + "Configuration download cancelled.");
    }
    if (status == 2)
        throw KvError(chipName + " did not configure properly.  Checksum didn't match.");
    if (status == 3)
        throw KvError(chipName + " did not configure properly.  Serial write timed out.");
    // Reached for any other byte: an 'A', for example, comes out as 17, which is not a status
    // known here.
    throw KvError(
        CFormat("Error:  This port (%s) does not appear to be connected to a development board.",
                portName.c_str()));
}

void vtConfigurationIO::ShowTransmitData(const std::string& chipName, const std::string& portName,
                                         const std::string& baudText, int downloadType,
                                         const std::vector<int>& streamBits, bool firstChip,
                                         int chipType, int boardType,
                                         const std::vector<int>& ramBits) {
    if (settings.portType == 0) {
        std::string text = PackBits(true, streamBits, true);
        // The window comes before the transfer, as its text promises, and is left out when there
        // are no RAM bits to list.
        if (settings.showTransmitData && displayTransmitData && !ramBits.empty())
            displayTransmitData(BuildTransmitDiagnostic(chipName, ramBits, text));
        SendConfiguration(chipName, portName, baudText, downloadType, text, firstChip, chipType,
                          boardType);
    } else if (settings.portType == 1) {
        DownloadUsb(chipName, settings.usbLinkName, streamBits, firstChip);
    }
}

// Sends the framed bits as raw bytes, without the letter, length or status query of the serial
// path. A port that cannot be opened ends in a message box and a normal return, while a failed
// write throws.
void vtConfigurationIO::DownloadUsb(const std::string&, const std::string& usbLinkName,
                                    const std::vector<int>& streamBits, bool firstChip) {
    const std::string raw = PackBits(false, streamBits, true);
    // A board that cannot be opened is told in a box of its own; the download goes on with
    // the next chip. The stop icon makes it a failure where nobody can click (a bus call, a
    // driver), so the caller still learns that this chip was not sent.
    auto cannotOpen = [](const std::string& why) {
        ShowMessageBox("Cannot open USB port" + (why.empty() ? std::string() : "\n\n" + why),
                       kUsbProblemCaption, kMbOk | kMbIconStop);
    };
    if (!usb) {
        cannotOpen("");
        return;
    }
    USBsys board(*usb, usbBoards);
    const int handle = board.OpenDevice(usbLinkName);
    if (handle == USBsys::kInvalidHandle) {
        cannotOpen(board.OpenErrorText());
        return;
    }
    std::string error;
    bool ok = true;
    // The preamble goes out once, ahead of the first chip. If it fails, the data is not sent.
    if (firstChip)
        ok = board.WriteBlock(handle, kUsbPreamble.data(), kUsbPreamble.size(), error);
    if (ok)
        ok = board.WriteBlock(handle, reinterpret_cast<const std::uint8_t*>(raw.data()),
                              raw.size(), error);
    // Closed before the result is looked at, so the device is released on the failing path too.
    board.CloseDevice(handle);
    if (!ok)
        throw KvError("USB write failed" + (error.empty() ? std::string() : "\n\n" + error));
}

void vtConfigurationIO::DownloadFileData(const std::string& portName, const std::string& baudText,
                                         const std::vector<int>& streamBits) {
    // The empty name selects the file wording of the failure message, and type 0 with firstChip
    // false sends the letter '1'. The bits go unframed, with no zero bytes added around them.
    SendConfiguration("", portName, baudText, 0, PackBits(true, streamBits, false), false, 0, 0);
}

// Builds the text of the transmit window: first the RAM bytes that are not zero, then the packed
// text with one byte to a line. The text must be the hex form, since it is cut into pairs of
// characters.
std::string vtConfigurationIO::BuildTransmitDiagnostic(const std::string& chipName,
                                                       const std::vector<int>& ramBits,
                                                       const std::string& text) {
    std::string out = "Close this window and press " + TransmitDisplayKeyText() +
                      " to\r\n"
                      "toggle (enable or disable) display of this data.\r\n\r\n"
                      "Chip Name:  " + chipName + "\r\n\r\n"
                      "Bank, Byte, and values of all non-zero RAM bytes\r\n"
                      "that will be transmitted after this window closes.\r\n";
    char line[64];
    // Only whole groups of eight bits are listed. A bank is 256 bits or 32 bytes, so the group at
    // bit 264 is shown as bank 1, byte 1.
    for (std::size_t i = 0; i + 8 <= ramBits.size(); i += 8) {
        unsigned value = 0;
        for (std::size_t j = 0; j < 8; ++j)
            value = value << 1 | (ramBits[i + j] == 1 ? 1u : 0u);
        if (value == 0)
            continue;
        std::snprintf(line, sizeof line, "Bank %2d, Byte %2d:  0x%02X\r\n", int(i / 256),
                      int((i / 8) % 32), value);
        out += line;
    }
    out += "\r\n\r\nCompressed data.  These are ALL of the bytes\r\n"
           "that are actually going to be transmitted:\r\n";
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        out += text[i];
        out += text[i + 1];
        out += "\r\n";
    }
    return out;
}
