// USB board access: the transport interface under USBsys, and USBsys itself,
// which finds the program's development boards on the bus, opens one, sends
// it four-byte command packets and closes it again.
//
//   packet = command value flag 00          one bulk OUT transfer of 4 bytes
//
//   block of n bytes:   70 00 00 00         opening
//                       40 01 00 00         enable on
//                       A0 bb 01 00         one per byte bb, in order
//                       40 00 00 00         enable off       (n + 3 packets)
//
// The board sends no replies. A board is reached through its link name
// "usb:<bus>-<port>[.<port>...]": the bus and the chain of hub ports it is
// plugged into, so the name stays the same while the board stays in its socket
// (the device address changes at every plug-in). The kinds of board are those
// of the data file (configdata/UsbBoards.h); LibusbTransport drives real boards
// through libusb-1.0, the tests put a fake device behind the interface.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "configdata/UsbBoards.h"

// One board found on the bus.
struct UsbDevice {
    std::string linkName;   // "usb:1-2.3"
    std::string deviceName; // the board kind's name
    UsbBoardKind kind;
};

class UsbTransport {
public:
    virtual ~UsbTransport() = default;
    // The connected boards of the given kinds, in bus order.
    virtual std::vector<UsbDevice> Enumerate(const std::vector<UsbBoardKind>& kinds) = 0;
    // Opens the board at the link name (one of the given kinds) and claims its
    // interface: a handle above 0, or -1 (OpenErrorText says why).
    virtual int Open(const std::string& linkName, const std::vector<UsbBoardKind>& kinds) = 0;
    // One bulk OUT transfer to the board's endpoint: 0 when every byte went
    // out within the time-out, else an error code (ErrorText tells which).
    virtual int BulkWrite(int handle, const std::uint8_t* data, std::size_t size,
                          int timeoutMs) = 0;
    // Releases the interface and closes; 0, or an error code.
    virtual int Close(int handle) = 0;
    virtual std::string ErrorText(int code) const = 0;
    virtual std::string OpenErrorText() const = 0;
};

// One board as the port page lists it.
struct USBPort {
    std::string deviceName; // the name shown to the user
    std::string linkName;   // through which the device is opened
    std::string status;     // empty when found; the port page writes the availability here
};

class USBsys {
public:
    static constexpr int kInvalidHandle = -1;
    static constexpr int kTransferTimeoutMs = 1000;
    static constexpr std::uint8_t kOpening = 0x70, kEnable = 0x40, kData = 0xA0;

    using Packet = std::array<std::uint8_t, 4>;

    // The transport outlives the object; kinds are the boards of the data file.
    USBsys(UsbTransport& transport, std::vector<UsbBoardKind> kinds);
    ~USBsys();
    USBsys(const USBsys&) = delete;
    USBsys& operator=(const USBsys&) = delete;

    // Rebuilds the list of boards and returns a copy of it. A board without a
    // name or a link name is not listed.
    std::vector<USBPort> EnumerateUsbPorts();
    const std::vector<USBPort>& Ports() const { return ports; }

    // Opens the board; its handle, or kInvalidHandle. The handle is kept.
    int OpenDevice(const std::string& linkName);
    // Closes a handle that is valid; a failed close shows
    // "ERROR: CloseHandle returns %0x.\n".
    void CloseDevice(int handle);
    // Sends one packet; false when the board refused it (error: the transport's text).
    bool WritePacket(int handle, const Packet& packet, std::string& error);
    // Sends a block as its packet sequence; stops at the first refused packet
    // (false, with the error). With an invalid handle nothing is sent.
    bool WriteBlock(int handle, const std::uint8_t* bytes, std::size_t count, std::string& error);

    // The packets of a block of bytes.
    static std::vector<Packet> BlockPackets(const std::uint8_t* bytes, std::size_t count);
    std::string OpenErrorText() const { return transport.OpenErrorText(); }

private:
    UsbTransport& transport;
    std::vector<UsbBoardKind> kinds;
    std::vector<USBPort> ports;
    int device = kInvalidHandle;
};
