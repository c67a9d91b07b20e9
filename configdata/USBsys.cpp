/*
 * Turns a block of bytes into four-byte packets and sends them one transfer at a time through the
 * UsbTransport passed to the constructor. WriteBlock expects the handle that an earlier OpenDevice
 * returned, takes the sequence from BlockPackets and hands each packet to WritePacket. The last
 * opened handle stays in device until CloseDevice is called with that same handle.
 */
#include <cstdio>

#include "configdata/UsbTransport.h"
#include "foundation/RtfMessage.h"

USBsys::USBsys(UsbTransport& t, std::vector<UsbBoardKind> k) : transport(t), kinds(std::move(k)) {}

USBsys::~USBsys() = default;

std::vector<USBPort> USBsys::EnumerateUsbPorts() {
    ports.clear();
    for (const UsbDevice& d : transport.Enumerate(kinds)) {
        if (d.deviceName.empty() || d.linkName.empty())
            continue;
        ports.push_back(USBPort{d.deviceName, d.linkName, ""});
    }
    return ports;
}

int USBsys::OpenDevice(const std::string& linkName) {
    device = transport.Open(linkName, kinds);
    // Zero counts as a failure too, so a handle is usable exactly when it is above 0, the same
    // test that CloseDevice and WriteBlock make.
    if (device <= 0)
        device = kInvalidHandle;
    return device;
}

void USBsys::CloseDevice(int handle) {
    if (handle <= 0)
        return;
    int code = transport.Close(handle);
    if (handle == device)
        device = kInvalidHandle;
    if (code != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "ERROR: CloseHandle returns %0x.\n",
                      static_cast<unsigned>(code < 0 ? -code : code));
        ShowMessageBox(text, nullptr, kMbOk);
    }
}

bool USBsys::WritePacket(int handle, const Packet& packet, std::string& error) {
    int code = transport.BulkWrite(handle, packet.data(), packet.size(), kTransferTimeoutMs);
    if (code == 0)
        return true;
    error = transport.ErrorText(code);
    return false;
}

std::vector<USBsys::Packet> USBsys::BlockPackets(const std::uint8_t* bytes, std::size_t count) {
    std::vector<Packet> packets;
    // Three packets frame the data: bytes 12 34 give 70 00 00 00, 40 01 00 00, A0 12 01 00, A0 34
    // 01 00, 40 00 00 00.
    packets.reserve(count + 3);
    packets.push_back({kOpening, 0, 0, 0});
    packets.push_back({kEnable, 0x01, 0, 0});
    for (std::size_t i = 0; i < count; ++i)
        packets.push_back({kData, bytes[i], 0x01, 0});
    packets.push_back({kEnable, 0x00, 0, 0});
    return packets;
}

bool USBsys::WriteBlock(int handle, const std::uint8_t* bytes, std::size_t count,
                        std::string& error) {
    if (handle <= 0)
        return true;
    for (const Packet& p : BlockPackets(bytes, count))
        if (!WritePacket(handle, p, error))
            return false;
    return true;
}
