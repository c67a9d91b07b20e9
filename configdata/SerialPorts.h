// Serial ports of the machine: the list of ports (from /sys/class/tty and /dev),
// the port check that tells whether a port is there and free, and the advice
// shown when it is not.
//
// A port name is a tty device directly under /dev, written "ttyUSB0" or
// "/dev/ttyUSB0"; a pseudo-terminal "pts/3" or "/dev/pts/3" (a virtual serial
// line such as socat makes); or one of the names of the port name table,
// "COM1" to "COM256" standing for ttyS0 to ttyS255. SerialPortDevicePath
// refuses every other name (other folders, "..", links that lead out of /dev,
// names not starting with "tty"), so no path from a user or from KD20.ini
// reaches open() unless it is such a device. The roots are injectable so that
// the tests can build a scratch /dev, /sys and /proc.
//
// The port name table has 259 entries: index 0 "LPT1", 1 to 256 "COM1" to
// "COM256", 257 "LPT2", 258 "LPT3". A parallel port LPTn is there when the
// kernel's parport driver gives parport<n-1> a base address
// (/proc/sys/dev/parport/parport<n-1>/base-addr).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct PortRoots {
    std::string dev = "/dev";
    std::string sys = "/sys";
    std::string proc = "/proc";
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
// error (0 or an errno value) and returns its PortStatus. A parallel name
// (IsLptName) is checked by its base address instead: error 0 when
// GetLptAddress finds one, ENOENT when not. Never throws.
int CheckPort(const std::string& portName, const PortRoots& roots = {});

// ---- The port name table -------------------------------------------------------
inline constexpr int kPortNameCount = 259;
// The name of a table index ("" outside 0..258).
std::string GetPortName(int index);
bool IsSerialPortIndex(int index);   // 1..256
bool IsParallelPortIndex(int index); // 0, 257, 258
// CheckPort of the index's name ("LPT1", "COM%d", ...); kPortNotFound outside the table.
int CheckPortByIndex(int index, const PortRoots& roots = {});
// Exactly four characters: "LPT" in any case, then 1, 2 or 3.
bool IsLptName(const std::string& name);
// The base address of a parallel port (0 < address < 0x1000), -1 when none.
int GetLptAddress(const std::string& name, const PortRoots& roots = {});
// Empties names and checks every table index 0 to 258 in order (only the
// serial ones with serialOnly, only the parallel ones with parallelOnly),
// telling the callback "Checking for <name> . . . " and "<name> found." or
// "<name> not found."; a port in use or with another error counts as present.
void ScanPorts(std::vector<std::string>& names, bool serialOnly, bool parallelOnly,
               const std::function<void(const std::string&)>& progress = {},
               const PortRoots& roots = {});
// Empties names and fills it with the listed ports that exist (available, in
// use or another error all count as present), telling the callback, when
// given, "Checking for <name> . . . " and then "<name> found." or "<name> not found.".
void ScanPorts(std::vector<std::string>& names, const PortRoots& roots = {},
               const std::function<void(const std::string&)>& progress = {});
// The port a user without a port setting starts with: the first port of the
// list (EnumerateSerialPorts), else the first of COM256 down to COM1 that
// exists (available, in use or another error), written "ttyS<n-1>" as an old
// numbered port is read; "" when the machine has none.
std::string FirstSerialPort(const PortRoots& roots = {});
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
