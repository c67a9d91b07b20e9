/*
 * Finds supported boards on the USB bus and sends bulk data to them through libusb. Enumerate and
 * Open both walk the device list and match vendor and product ids; the link name, built from bus
 * and port numbers, carries a board from one call to the other. Open claims the interface and
 * returns a number that keys the open map, where BulkWrite and Close look the device up. Both
 * listing calls depend on the context made by the constructor: without it Enumerate returns an
 * empty list and Open fails with a text.
 */
#include "configdata/LibusbTransport.h"

#include <libusb.h>

namespace {

// The result points into kinds, so it is valid only while that vector is unchanged. If two kinds
// share the same ids, the first one wins.
const UsbBoardKind* KindOf(libusb_device* device, const std::vector<UsbBoardKind>& kinds) {
    libusb_device_descriptor d{};
    if (libusb_get_device_descriptor(device, &d) != 0)
        return nullptr;
    for (const UsbBoardKind& k : kinds)
        if (k.vendorId == d.idVendor && k.productId == d.idProduct)
            return &k;
    return nullptr;
}

} // namespace

LibusbTransport::LibusbTransport() {
    if (libusb_init(&context) != 0)
        context = nullptr;
}

LibusbTransport::~LibusbTransport() {
    // Device handles belong to the context, so they must be closed before libusb_exit.
    for (auto& [id, o] : open) {
        libusb_release_interface(o.handle, o.interfaceNumber);
        libusb_close(o.handle);
    }
    if (context)
        libusb_exit(context);
}

std::string LibusbTransport::LinkNameOf(libusb_device* device) {
    std::uint8_t ports[8];
    int n = libusb_get_port_numbers(device, ports, static_cast<int>(sizeof ports));
    std::string name = "usb:" + std::to_string(libusb_get_bus_number(device)) + "-";
    for (int i = 0; i < n; ++i)
        name += (i ? "." : "") + std::to_string(ports[i]);
    // A root hub has no port path (n is 0) and a failed query gives a negative n; both end as,
    // say, "usb:1-0". A device on port 4 of a hub in port 2 of bus 1 becomes "usb:1-2.4".
    if (n <= 0)
        name += "0";
    return name;
}

std::vector<UsbDevice> LibusbTransport::Enumerate(const std::vector<UsbBoardKind>& kinds) {
    std::vector<UsbDevice> found;
    if (!context)
        return found;
    libusb_device** list = nullptr;
    // On failure n is negative and list stays null, so the loop and the freeing below are both
    // skipped.
    ssize_t n = libusb_get_device_list(context, &list);
    for (ssize_t i = 0; i < n; ++i)
        if (const UsbBoardKind* k = KindOf(list[i], kinds))
            found.push_back(UsbDevice{LinkNameOf(list[i]), k->name, *k});
    if (list)
        libusb_free_device_list(list, 1);
    return found;
}

int LibusbTransport::Open(const std::string& linkName, const std::vector<UsbBoardKind>& kinds) {
    openError.clear();
    if (!context) {
        openError = "The USB library could not be started.";
        return -1;
    }
    libusb_device** list = nullptr;
    ssize_t n = libusb_get_device_list(context, &list);
    libusb_device* device = nullptr;
    const UsbBoardKind* kind = nullptr;
    // kind is reassigned on each pass; stopping as soon as device is set keeps the two paired.
    for (ssize_t i = 0; i < n && !device; ++i)
        if ((kind = KindOf(list[i], kinds)) && LinkNameOf(list[i]) == linkName)
            device = list[i];
    int result = -1;
    if (!device) {
        openError = "No development board is plugged in at " + linkName + ".";
    } else {
        libusb_device_handle* h = nullptr;
        int code = libusb_open(device, &h);
        if (code == 0) {
            // Has to precede the claim, because libusb detaches the kernel driver while claiming
            // and reattaches it on release.
            libusb_set_auto_detach_kernel_driver(h, 1);
            code = libusb_claim_interface(h, kind->interfaceNumber);
            if (code != 0)
                libusb_close(h);
        }
        if (code == 0) {
            // Numbers count up from 1 and are not reused after Close, so a stale one misses the
            // map instead of reaching another board.
            result = nextHandle++;
            open[result] = Open_{h, kind->interfaceNumber, kind->endpoint};
        } else {
            openError = ErrorText(code);
        }
    }
    // Dropping the list's references is fine here, since an opened handle holds its own reference
    // to the device.
    if (list)
        libusb_free_device_list(list, 1);
    return result;
}

int LibusbTransport::BulkWrite(int handle, const std::uint8_t* data, std::size_t size,
                               int timeoutMs) {
    auto it = open.find(handle);
    if (it == open.end())
        return LIBUSB_ERROR_INVALID_PARAM;
    int transferred = 0;
    int code = libusb_bulk_transfer(it->second.handle, it->second.endpoint,
                                    const_cast<unsigned char*>(data), static_cast<int>(size),
                                    &transferred, static_cast<unsigned>(timeoutMs));
    // Success means the whole buffer went out: 500 of 512 bytes with code 0 is reported as an I/O
    // error.
    if (code == 0 && transferred != static_cast<int>(size))
        code = LIBUSB_ERROR_IO;
    return code;
}

int LibusbTransport::Close(int handle) {
    auto it = open.find(handle);
    if (it == open.end())
        return LIBUSB_ERROR_INVALID_PARAM;
    // The entry is erased whatever the release returns, so the handle is invalid afterwards even
    // when an error comes back.
    int code = libusb_release_interface(it->second.handle, it->second.interfaceNumber);
    libusb_close(it->second.handle);
    open.erase(it);
    // An unplugged board has no interface left to release; that is no failure.
    return code == LIBUSB_ERROR_NO_DEVICE || code == LIBUSB_ERROR_NOT_FOUND ? 0 : code;
}

std::string LibusbTransport::ErrorText(int code) const {
    std::string text = libusb_strerror(code);
    if (code == LIBUSB_ERROR_ACCESS)
        text += " (the udev rule 70-korvane-boards.rules that is installed with the program "
                "gives the user at the seat access to the board)";
    return text;
}
