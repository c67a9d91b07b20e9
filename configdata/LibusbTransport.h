// LibusbTransport: UsbTransport over libusb-1.0 (bulk transfers to the board's
// OUT endpoint after claiming its interface; a kernel driver bound to the
// interface is detached while the board is open).
//
// Access: the program opens the board as the user; the udev rule installed
// with the program (70-korvane-boards.rules) gives the user at the seat access
// to every board of UsbBoards.txt. Without it Open fails with libusb's access
// error, which OpenErrorText names.
#pragma once

#include <map>
#include <string>

#include "configdata/UsbTransport.h"

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

class LibusbTransport : public UsbTransport {
public:
    LibusbTransport();
    ~LibusbTransport() override;
    LibusbTransport(const LibusbTransport&) = delete;
    LibusbTransport& operator=(const LibusbTransport&) = delete;

    std::vector<UsbDevice> Enumerate(const std::vector<UsbBoardKind>& kinds) override;
    int Open(const std::string& linkName, const std::vector<UsbBoardKind>& kinds) override;
    int BulkWrite(int handle, const std::uint8_t* data, std::size_t size, int timeoutMs) override;
    int Close(int handle) override;
    std::string ErrorText(int code) const override;
    std::string OpenErrorText() const override { return openError; }

    // The link name of a device: "usb:<bus>-<port>.<port>...".
    static std::string LinkNameOf(libusb_device* device);

private:
    struct Open_ {
        libusb_device_handle* handle = nullptr;
        int interfaceNumber = 0;
        unsigned char endpoint = 0x01;
    };

    libusb_context* context = nullptr;
    std::map<int, Open_> open;
    int nextHandle = 1;
    std::string openError;
};
