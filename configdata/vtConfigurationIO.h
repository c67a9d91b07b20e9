// vtConfigurationIO: the serial link to a development board. It reads the
// board's version text, asks which chips the board carries and sends a chip's
// configuration stream (or a KHF file's stream), all over a SerialTransport.
//
// Every command is framed by STX and ETX; each framing and command character is
// written on its own:
//
//   version query     02 '#' 03                 reply: text ... 00
//   chip-type query   02 'T' 03                 reply: "641R4|542R4|END" ... 00
//   status query      02 '?' 03                 reply: one ASCII digit '0'..'3'
//   download          02 L n n n n <text> 03    then the status query
//
//   L      '0' first chip of a download, '1' a later chip or a KHF file's stream
//          (download types 1..4 give 'A'..'D', 5..8 give 'a'..'d')
//   nnnn   length of <text> as four upper-case hex digits ("%04X")
//   <text> the stream packed from bits into bytes, each byte as two upper-case
//          hex digits; a chip's stream is framed: "0000000000" <stream> "00"
//
//   status  0 configured, 1 (or no reply) not configured, 2 checksum mismatch,
//           3 the board's serial write timed out, anything else: not a board
//
// Input that has arrived unread is discarded before every command, so a late
// reply to one command is never taken for the reply to the next.
//
// Over USB (port type 1) the framed stream goes out raw through USBsys, with
// an eight-byte preamble before the first chip of a download and no reply.
//
// Pauses: 50 ms between the length and the text, 500 ms before the status
// query. Time-outs (ms): 1000 for reads and writes after an open, reply texts
// in at most 52 reads 10 ms apart, 200 for the status byte. Every read is
// bounded, so a board that answers nothing or garbage gives a message, never a
// hang. A failed download raises a KvError with the text to show.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "configdata/SerialTransport.h"
#include "configdata/UsbTransport.h"

// The key that switches the transmit-data display on and off (the view's
// command 38190), in the command table's form and in the form the texts name it.
inline constexpr const char* kTransmitDisplayShortcut = "Ctrl+Alt+F9";
// "CTRL-ALT-F9".
std::string TransmitDisplayKeyText();
// The caption of the transmit-data window: "Serial Port Data (CTRL-ALT-F9 is toggled "on")".
std::string TransmitDisplayCaption();

// What the view's port settings tell the port object.
struct BoardPortSettings {
    int portType = 0;             // 0 serial port, 1 USB board
    std::string usbLinkName;      // the USB board's link name ("usb:1-2")
    bool showTransmitData = false; // the transmit-data display switch
};

struct SerialTimeouts {
    std::uint32_t readInterval = 0;
    std::uint32_t readMultiplier = 0;
    std::uint32_t readConstant = 1000;
    std::uint32_t writeMultiplier = 0;
    std::uint32_t writeConstant = 1000;
};

class vtConfigurationIO {
public:
    static constexpr std::uint8_t STX = 0x02;
    static constexpr std::uint8_t ETX = 0x03;
    static constexpr std::uint8_t kVersionQuery = '#';
    static constexpr std::uint8_t kChipTypeQuery = 'T';
    static constexpr std::uint8_t kStatusQuery = '?';

    static constexpr std::array<std::uint8_t, 8> kUsbPreamble = {0xD5, 0xFF, 0x48, 0x80,
                                                                 0x00, 0x01, 0x00, 0x2A};

    // The caption of the box of a USB board that cannot be opened.
    static constexpr const char* kUsbProblemCaption = "Problem...";

    // The transports outlive the object; without a USB transport a USB
    // download shows "Cannot open USB port".
    explicit vtConfigurationIO(SerialTransport& transport, UsbTransport* usb = nullptr,
                               std::vector<UsbBoardKind> usbBoards = {});
    virtual ~vtConfigurationIO();
    vtConfigurationIO(const vtConfigurationIO&) = delete;
    vtConfigurationIO& operator=(const vtConfigurationIO&) = delete;

    // Where "Configuring <chip>" and "For Help, Press f1" go (the status bar).
    std::function<void(const std::string&)> statusText;
    // Shows the transmit-data window with the diagnostic text (modal; sending
    // goes on when it returns).
    std::function<void(const std::string&)> displayTransmitData;
    // The view's port settings, copied before each download.
    BoardPortSettings settings;

    // True when the port is open and ready. An open, healthy port of the same
    // name is reused as it is (a changed baud rate takes effect after a close).
    bool OpenPort(const std::string& portName, const std::string& baudText, bool quiet);
    void ClosePort();
    bool IsPortOpen() const { return transport.IsOpen(); }

    // Writes; true when every byte went out without an error.
    bool WriteBytes(const std::uint8_t* bytes, std::size_t count, std::size_t& written);
    // Reads up to count bytes within the read time-out; false when the read
    // failed. buffer[0] is 0 when nothing came.
    bool ReadBytes(std::uint8_t* buffer, std::size_t count, std::size_t& received);
    // The board's reply text up to its NUL, at most maxChars characters.
    std::string ReadReplyLine(std::size_t maxChars = 255);
    // The status digit of a download minus '0'; -1 when no byte came.
    int ReadStatus();

    // The board's version text ("" when the port cannot be opened). The port stays open.
    std::string ReadBoardVersion(const std::string& portName, const std::string& baudText, bool quiet);
    // The part numbers of the board's chips, in the reverse order of its reply.
    const std::vector<std::string>& GetBoardChipTypes(const std::string& portName,
                                                      const std::string& baudText, bool quiet);

    // Bits (one int 0/1 each, most significant first) packed into bytes; text
    // form: two upper-case hex digits a byte. Framed: five zero bytes before, one behind.
    static std::string PackBits(bool textForm, const std::vector<int>& bits, bool framed);

    // The download command of one text; throws KvError with the text to show.
    void SendConfiguration(const std::string& chipName, const std::string& portName,
                           const std::string& baudText, int downloadType, const std::string& text,
                           bool firstChip, int chipType, int boardType);
    // One chip's stream: over the serial port (framed hexadecimal text) for
    // port type 0, through the USB board for port type 1, nothing for any
    // other. With the display switch on and memory-image bits given, the
    // diagnostic text is shown first (serial only).
    void ShowTransmitData(const std::string& chipName, const std::string& portName,
                          const std::string& baudText, int downloadType,
                          const std::vector<int>& streamBits, bool firstChip, int chipType,
                          int boardType, const std::vector<int>& ramBits = {});
    // The USB branch: the framed raw stream as one block, the preamble first
    // for the first chip. A board that cannot be opened shows "Cannot open USB
    // port" (with the reason) in a box captioned "Problem..." (OK, stop icon)
    // and returns, so a download goes on with its next chip; a refused packet
    // throws "USB write failed".
    void DownloadUsb(const std::string& chipName, const std::string& usbLinkName,
                     const std::vector<int>& streamBits, bool firstChip);
    // A KHF file's stream (unframed, letter '1', no chip name).
    void DownloadFileData(const std::string& portName, const std::string& baudText,
                          const std::vector<int>& streamBits);

    // The text of the diagnostic window: the non-zero bytes of the memory image
    // and every transmitted byte (the framing zeros included).
    static std::string BuildTransmitDiagnostic(const std::string& chipName,
                                               const std::vector<int>& ramBits,
                                               const std::string& text);

    // Every byte written to the board by the last download command, in order.
    const std::vector<std::uint8_t>& TransmittedBytes() const { return transmitted; }
    const SerialTimeouts& Timeouts() const { return timeouts; }

    // The boards of the USB data file (for the port page's list).
    const std::vector<UsbBoardKind>& UsbBoards() const { return usbBoards; }
    UsbTransport* GetUsbTransport() const { return usb; }

private:
    bool WriteByte(std::uint8_t b);
    void WriteCommand(std::uint8_t command);
    void Info(const std::string& text, bool quiet);

    SerialTransport& transport;
    UsbTransport* usb = nullptr;
    std::vector<UsbBoardKind> usbBoards;
    SerialTimeouts timeouts;
    std::string lastPortName;
    bool lastWriteError = false;
    std::vector<std::string> chipTypeList;
    std::vector<std::uint8_t> transmitted;
};
