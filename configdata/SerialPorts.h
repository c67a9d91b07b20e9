// Serial ports of the machine: the list of ports (from /sys/class/tty and /dev),
// the port check that tells whether a port is there and free, and the advice
// shown when it is not.
//
// A port name is a tty device directly under /dev, written "ttyUSB0" or
// "/dev/ttyUSB0". SerialPortDevicePath refuses every other name (other folders,
// "..", links that lead out of /dev, names not starting with "tty"), so no path
// from a user or from KD20.ini reaches open() unless it is such a device. The
// roots are injectable so that the tests can build a scratch /dev and /sys.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct PortRoots {
    std::string dev = "/dev";
    std::string sys = "/sys";
};

struct SSerInfo {
    std::string devicePath;   // what is opened: <dev>/ttyUSB0
    std::string portName;     // ttyUSB0
    std::string friendlyName; // the USB product and the name in parentheses, else the name
    bool isUsb = false;       // the device sits on a USB bus
    std::string description;  // the friendly name shortened for display
};

enum PortStatus { kPortAvailable = 0, kPortNotFound = 1, kPortInUse = 2, kPortOtherError = 3 };

// The device path of a port name, or nothing when the name is refused.
std::optional<std::string> SerialPortDevicePath(const std::string& portName,
                                                const PortRoots& roots = {});

// Fills the list (emptied first) with the serial ports that have a device
// behind them and a node in the device root, sorted by name. The 8250 driver's
// placeholder ports (device "serial8250") are left out. With ignoreBusy, ports
// that cannot be opened are dropped.
void EnumerateSerialPorts(std::vector<SSerInfo>& list, bool ignoreBusy, const PortRoots& roots = {});

// True when the name is refused by nothing and names a port of the list.
bool IsPortListed(const std::string& portName, const std::vector<SSerInfo>& list);

// Tries to open the port exclusively and closes it again; sets the last port
// error (0 or an errno value) and returns its PortStatus. Never throws.
int CheckPort(const std::string& portName, const PortRoots& roots = {});
// Empties names and fills it with the listed ports that exist (available, in
// use or another error all count as present), telling the callback, when
// given, "Checking for <name> . . . " and then "<name> found." or "<name> not found.".
void ScanPorts(std::vector<std::string>& names, const PortRoots& roots = {},
               const std::function<void(const std::string&)>& progress = {});
// The errno value of the last check, and its PortStatus.
int LastPortError();
void SetLastPortError(int error);
int PortStatusOf(int error);
// "Port is available and ready for use." ... for 0..3, empty outside.
std::string GetPortStatusName(int status);
// The status text of the last check with its advice.
std::string GetPortStatusText();
// Shows "Unable to open port "<name>".\r\n" and the status text of the last
// check in the rich-text message box (product caption, stop icon).
void ShowPortMissingMessage(const std::string& portName);
