/*
 * Turns port names into device paths, lists the ports the system knows and checks whether one is
 * present and free. Serial names pass through SerialPortDevicePath before a device is opened,
 * while parallel names are settled by a base address read from the proc root. CheckPort stores its
 * errno value in one variable shared by the whole process, and the status texts are built from it,
 * so they describe the latest check and must be fetched before another one runs.
 */
#include "configdata/SerialPorts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/RtfMessage.h"

namespace fs = std::filesystem;

namespace {

// Plain shared state without a lock; 0 means the last check succeeded or none has run yet.
int lastPortError = 0;

// Neither '/' nor '.' is allowed, so an accepted name cannot step into another folder. The minimum
// of four characters refuses plain "tty".
bool IsPortComponent(const std::string& name) {
    if (name.size() < 4 || name.size() > 40 || name.compare(0, 3, "tty") != 0)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

// A missing or unreadable file gives an empty string, which the caller takes as no product text.
std::string ReadFirstLine(const fs::path& p) {
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// "Communications Port (COM1)" -> "Communications Port".
std::string ShortenDescription(const std::string& text) {
    // Both searches take the first match, and the ')' must be the last character. "USB Serial
    // (ttyUSB0)" becomes "USB Serial", but "Board (rev 2) (ttyUSB0)" stays whole because its first
    // ')' comes earlier.
    std::size_t open = text.find(" (");
    std::size_t close = text.find(')');
    if (open != std::string::npos && open > 0 && close == text.size() - 1)
        return text.substr(0, open);
    return text;
}

// "COM1".."COM256" -> "ttyS0".."ttyS255"; other names unchanged.
std::string TableNameToTty(const std::string& name) {
    // Refusing a leading zero keeps "COM0" and "COM01" from being converted, and the length limit
    // keeps n at 999 or less.
    if (name.size() < 4 || name.size() > 6 || name.compare(0, 3, "COM") != 0 || name[3] == '0')
        return name;
    int n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return name;
        n = n * 10 + (name[i] - '0');
    }
    // "COM3" gives n = 3 and so "ttyS2". "COM257" is returned unchanged, and SerialPortDevicePath
    // then refuses it for not starting with "tty".
    return n >= 1 && n <= 256 ? "ttyS" + std::to_string(n - 1) : name;
}

// "pts/<digits>": a pseudo-terminal.
bool IsPtsName(const std::string& name) {
    if (name.size() < 5 || name.size() > 10 || name.compare(0, 4, "pts/") != 0)
        return false;
    return std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Judges the name and any link, not whether the device exists: a well-formed name without a node
// still gets a path.
std::optional<std::string> SerialPortDevicePath(const std::string& portName, const PortRoots& roots) {
    std::string name = portName;
    const std::string prefix = "/dev/";
    if (name.compare(0, prefix.size(), prefix) == 0)
        name = name.substr(prefix.size());
    // Runs after the prefix is cut, so "/dev/COM3" is converted as well.
    name = TableNameToTty(name);
    // Has to be tested before IsPortComponent, which would refuse the slash in "pts/3".
    if (IsPtsName(name))
        return roots.dev + "/" + name;
    if (!IsPortComponent(name))
        return std::nullopt;
    std::string path = roots.dev + "/" + name;
    // A link in the device root must stay inside it.
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        fs::path target = fs::weakly_canonical(path, ec);
        fs::path root = fs::weakly_canonical(roots.dev, ec);
        // The added slash makes the comparison stop at a folder boundary; without it a target
        // under "/devices" would pass as being inside "/dev". An accepted link is returned under
        // its own name, not its target's.
        std::string t = target.string(), r = root.string() + "/";
        if (ec || t.compare(0, r.size(), r) != 0)
            return std::nullopt;
    }
    return path;
}

void EnumerateSerialPorts(std::vector<SSerInfo>& list, bool ignoreBusy, const PortRoots& roots) {
    list.clear();
    std::error_code ec;
    fs::path classDir = fs::path(roots.sys) / "class" / "tty";
    std::vector<std::string> names;
    // If the folder cannot be opened, ec takes the error and the loop has no entries, so the list
    // stays empty instead of an exception being thrown.
    for (const auto& entry : fs::directory_iterator(classDir, ec))
        names.push_back(entry.path().filename().string());
    // This is text order, so "ttyS10" comes before "ttyS2"; FirstSerialPort takes the front of
    // this order.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        fs::path device = classDir / name / "device";
        // Virtual consoles such as tty1 have no "device" entry and drop out here.
        if (!fs::exists(device, ec) || !SerialPortDevicePath(name, roots))
            continue;
        // Resolving the link gives the place in the device tree, which the USB test and the climb
        // through the parent folders below rely on.
        fs::path real = fs::canonical(device, ec);
        if (ec)
            continue;
        if (real.filename() == "serial8250")
            continue;
        std::string devicePath = *SerialPortDevicePath(name, roots);
        if (!fs::exists(devicePath, ec))
            continue;
        SSerInfo info;
        info.devicePath = devicePath;
        info.portName = name;
        info.isUsb = real.string().find("/usb") != std::string::npos;
        // A USB serial interface sits one or two levels below the USB device
        // that carries the product text.
        std::string product;
        // Climbs until a product text is found, and the length test ends the climb at the sys
        // root. For ".../1-2/1-2:1.0/ttyUSB0" the folder "1-2:1.0" has no product file, but "1-2"
        // above it does.
        for (fs::path up = real.parent_path(); product.empty() && up != up.root_path() &&
                                               up.string().size() > roots.sys.size();
             up = up.parent_path()) {
            if (fs::exists(up / "product", ec))
                product = ReadFirstLine(up / "product");
        }
        info.friendlyName = product.empty() ? name : product + " (" + name + ")";
        info.description = ShortenDescription(info.friendlyName);
        list.push_back(info);
    }
    // CheckPort really opens each port and overwrites the last port error, so a listing with
    // ignoreBusy changes what LastPortError returns.
    if (ignoreBusy) {
        std::erase_if(list, [&](const SSerInfo& info) {
            return CheckPort(info.portName, roots) != kPortAvailable;
        });
    }
}

bool IsPortListed(const std::string& portName, const std::vector<SSerInfo>& list) {
    auto path = SerialPortDevicePath(portName, {});
    if (!path)
        return false;
    // Only the last path part is compared, so "COM3", "ttyS2" and "/dev/ttyS2" all match a listed
    // "ttyS2".
    std::string name = fs::path(*path).filename().string();
    return std::any_of(list.begin(), list.end(),
                       [&](const SSerInfo& info) { return info.portName == name; });
}

int CheckPort(const std::string& portName, const PortRoots& roots) {
    if (IsLptName(portName)) {
        lastPortError = GetLptAddress(portName, roots) >= 0 ? 0 : ENOENT;
        return PortStatusOf(lastPortError);
    }
    auto path = SerialPortDevicePath(portName, roots);
    if (!path) {
        lastPortError = ENOENT;
        return PortStatusOf(lastPortError);
    }
    // O_NONBLOCK lets the check return without waiting for a carrier.
    int fd = ::open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A ttyS node without a UART behind it cannot be opened (EIO): no port.
        lastPortError = errno == EIO ? ENXIO : errno;
        return PortStatusOf(lastPortError);
    }
    struct stat st {};
    // The order decides the status: something that is not a terminal gives ENOTTY and ends as
    // another error, before the lock is tried. A lock held elsewhere gives EWOULDBLOCK, which
    // means in use. Closing the descriptor drops the lock taken here.
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !::isatty(fd))
        lastPortError = ENOTTY;
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        lastPortError = errno;
    else
        lastPortError = 0;
    ::close(fd);
    return PortStatusOf(lastPortError);
}

void ScanPorts(std::vector<std::string>& names, const PortRoots& roots,
               const std::function<void(const std::string&)>& progress) {
    names.clear();
    std::vector<SSerInfo> list;
    // Busy ports must stay in the list, because the scan counts them as present.
    EnumerateSerialPorts(list, false, roots);
    for (const SSerInfo& info : list) {
        if (progress)
            progress("Checking for " + info.portName + " . . . ");
        bool found = CheckPort(info.portName, roots) != kPortNotFound;
        if (found)
            names.push_back(info.portName);
        if (progress)
            progress(info.portName + (found ? " found." : " not found."));
    }
}

std::string GetPortName(int index) {
    if (index == 0)
        return "LPT1";
    if (index == 257)
        return "LPT2";
    if (index == 258)
        return "LPT3";
    if (IsSerialPortIndex(index))
        return "COM" + std::to_string(index);
    return "";
}

bool IsSerialPortIndex(int index) { return index >= 1 && index <= 256; }

bool IsParallelPortIndex(int index) { return index == 0 || index == 257 || index == 258; }

int CheckPortByIndex(int index, const PortRoots& roots) {
    std::string name = GetPortName(index);
    if (name.empty()) {
        // Stored so that GetPortStatusText agrees with the status returned here.
        lastPortError = ENOENT;
        return kPortNotFound;
    }
    return CheckPort(name, roots);
}

bool IsLptName(const std::string& name) {
    if (name.size() != 4)
        return false;
    // Clearing bit 0x20 turns a lower-case letter into its capital: 'l' (0x6C) becomes 'L' (0x4C).
    for (int i = 0; i < 3; ++i)
        if ((name[i] & ~0x20) != "LPT"[i])
            return false;
    return name[3] >= '1' && name[3] <= '3';
}

int GetLptAddress(const std::string& name, const PortRoots& roots) {
    if (!IsLptName(name))
        return -1;
    // The kernel counts from 0, so "LPT1" reads the folder "parport0".
    fs::path file = fs::path(roots.proc) / "sys" / "dev" / "parport" /
                    ("parport" + std::to_string(name[3] - '1')) / "base-addr";
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return -1;
    std::ifstream in(file);
    long address = -1;
    // The first number in the file is read as decimal: 888 (0x378) is accepted, while 0 or
    // unreadable text gives -1.
    if (!(in >> address) || address <= 0 || address >= 0x1000)
        return -1;
    return static_cast<int>(address);
}

// Unlike the other overload, this one tries every name of the fixed table and does not consult the
// system's list. With both flags set, each index is excluded by one of them and names stays empty.
void ScanPorts(std::vector<std::string>& names, bool serialOnly, bool parallelOnly,
               const std::function<void(const std::string&)>& progress, const PortRoots& roots) {
    names.clear();
    for (int index = 0; index < kPortNameCount; ++index) {
        if ((serialOnly && !IsSerialPortIndex(index)) ||
            (parallelOnly && !IsParallelPortIndex(index)))
            continue;
        const std::string name = GetPortName(index);
        if (progress)
            progress("Checking for " + name + " . . . ");
        bool found = CheckPortByIndex(index, roots) != kPortNotFound;
        if (found)
            names.push_back(name);
        if (progress)
            progress(name + (found ? " found." : " not found."));
    }
}

std::string FirstSerialPort(const PortRoots& roots) {
    std::vector<SSerInfo> list;
    EnumerateSerialPorts(list, false, roots);
    if (!list.empty())
        return list.front().portName;
    // Each probe below overwrites the last port error, so it is kept here and put back afterwards.
    // The listing above runs without ignoreBusy and leaves it alone.
    const int error = lastPortError;
    std::string found;
    // Counts down, so with ttyS0 and ttyS3 both present the result is "ttyS3".
    for (int n = 256; n >= 1 && found.empty(); --n)
        if (CheckPortByIndex(n, roots) != kPortNotFound)
            found = "ttyS" + std::to_string(n - 1);
    lastPortError = error; // the search is no check of the user's port
    return found;
}

int LastPortError() { return lastPortError; }
void SetLastPortError(int error) { lastPortError = error; }

// Permission errors share the in-use status with EBUSY and EWOULDBLOCK. A value not named here,
// such as ENOTTY, becomes kPortOtherError, whose text then quotes the system's own message.
int PortStatusOf(int error) {
    switch (error) {
    case 0:
        return kPortAvailable;
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
        return kPortNotFound;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EWOULDBLOCK:
        return kPortInUse;
    default:
        return kPortOtherError;
    }
}

std::string GetPortStatusName(int status) {
    // The texts are indexed by status, so their order must follow the PortStatus values 0 to 3.
    static const char* const texts[] = {"Port is available and ready for use.", "Port not found.",
                                        "Port is already in use.", "Unrecognized port error."};
    return status >= 0 && status <= 3 ? texts[status] : std::string();
}

std::string GetPortStatusText() {
    int status = PortStatusOf(lastPortError);
    std::string text = GetPortStatusName(status);
    if (status == kPortNotFound)
        text += "\r\n\r\nPossible solutions:\r\nEnsure port name is correct.\r\n"
                "Ensure port is installed correctly.";
    else if (status == kPortInUse)
        text += "\r\n\r\nPossible solution:\r\nClose all other programs that may access this port.";
    else if (status == kPortOtherError)
        text += "\r\n\r\nSystem error message (" + std::to_string(lastPortError) + "):\r\n" +
                std::strerror(lastPortError);
    return text;
}

// The advice comes from the last check, not from portName, so the check of this port must be the
// latest one when this is called.
void ShowPortMissingMessage(const std::string& portName) {
    std::string text = "Unable to open port \"" + portName + "\".\r\n" + GetPortStatusText();
    ShowRtfMessage(text, nullptr, nullptr, kMbOk | kMbIconStop, false, "");
}
