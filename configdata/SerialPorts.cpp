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

int lastPortError = 0;

bool IsPortComponent(const std::string& name) {
    if (name.size() < 4 || name.size() > 40 || name.compare(0, 3, "tty") != 0)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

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
    std::size_t open = text.find(" (");
    std::size_t close = text.find(')');
    if (open != std::string::npos && open > 0 && close == text.size() - 1)
        return text.substr(0, open);
    return text;
}

} // namespace

std::optional<std::string> SerialPortDevicePath(const std::string& portName, const PortRoots& roots) {
    std::string name = portName;
    const std::string prefix = "/dev/";
    if (name.compare(0, prefix.size(), prefix) == 0)
        name = name.substr(prefix.size());
    if (!IsPortComponent(name))
        return std::nullopt;
    std::string path = roots.dev + "/" + name;
    // A link in the device root must stay inside it.
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        fs::path target = fs::weakly_canonical(path, ec);
        fs::path root = fs::weakly_canonical(roots.dev, ec);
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
    for (const auto& entry : fs::directory_iterator(classDir, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        fs::path device = classDir / name / "device";
        if (!fs::exists(device, ec) || !SerialPortDevicePath(name, roots))
            continue;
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
    std::string name = fs::path(*path).filename().string();
    return std::any_of(list.begin(), list.end(),
                       [&](const SSerInfo& info) { return info.portName == name; });
}

int CheckPort(const std::string& portName, const PortRoots& roots) {
    auto path = SerialPortDevicePath(portName, roots);
    if (!path) {
        lastPortError = ENOENT;
        return PortStatusOf(lastPortError);
    }
    int fd = ::open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        lastPortError = errno;
        return PortStatusOf(lastPortError);
    }
    struct stat st {};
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

int LastPortError() { return lastPortError; }
void SetLastPortError(int error) { lastPortError = error; }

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

void ShowPortMissingMessage(const std::string& portName) {
    std::string text = "Unable to open port \"" + portName + "\".\r\n" + GetPortStatusText();
    ShowRtfMessage(text, nullptr, nullptr, kMbOk | kMbIconStop, false, "");
}
