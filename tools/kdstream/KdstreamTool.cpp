/*
 * Turns an argument list into one command run and an exit status: the first word picks the
 * command, the rest become words and options, and a KvError ends as its text and status 1.
 * Commands that need a circuit or a board build a Session, which owns the transports, preferences,
 * sheet and message sink, and an ArgumentHost, which answers what ConfigurationCommands would ask
 * in a dialog. Preferences and host answers have to be set before the command is started. Write,
 * download and send-khf learn of trouble from the sink's failed flag, so they read it after the
 * command returns. The forms, states and ports commands need no Session.
 */
#include "tools/kdstream/KdstreamTool.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "ccode/ModelServices.h"
#include "circuit/ChipTypes.h"
#include "configdata/ChipConfigData.h"
#include "configdata/ConfigCommands.h"
#include "configdata/LibusbTransport.h"
#include "configdata/PosixSerialTransport.h"
#include "configdata/SerialPorts.h"
#include "configdata/States.h"
#include "configdata/UsbBoards.h"
#include "configdata/WriteConfigOptions.h"
#include "configdata/vtConfigurationIO.h"
#include "document/CircuitFile.h"
#include "document/Preferences.h"
#include "document/SchematicSheet.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "platform/Folders.h"
#include "router/Router.h"
#include "tools/kd2/Kd2Tool.h"

namespace {

namespace fs = std::filesystem;

// The position in this list is the format code, so "s1" at index 2 is code 2. A new form needs its
// name at the place of its code: if kConfigFormatCount outgrew the list, the remaining entries
// would be null pointers, which ParseFormName compares with a string.
const char* const kFormNames[kConfigFormatCount] = {"khf", "khf-rev", "s1",      "s1-rev", "s2",
                                                    "s2-rev", "bin", "bin-rev", "hex",    "c"};

// The result is the usage exit status, so a caller can print and leave with "return Usage(err)".
int Usage(std::ostream& err) {
    err << "usage: kdstream forms\n"
           "       kdstream write CIRCUIT.kd2 FORM OUT [--start HEX]\n"
           "       kdstream write CIRCUIT.kd2 FORM --folder DIR [--start HEX]\n"
           "       kdstream states FILE.khf ...\n"
           "       kdstream download CIRCUIT.kd2 PORT [--baud RATE] [--show]\n"
           "       kdstream download CIRCUIT.kd2 --usb LINK [--usb-chip PART] [--show]\n"
           "       kdstream send-khf FILE.khf PORT [--baud RATE]\n"
           "       kdstream board PORT [--baud RATE]\n"
           "       kdstream ports\n";
    return 2;
}

// The arguments: positional words and "--name value" options ("--show" alone).
struct Arguments {
    // The verb is not among these; words[0] is the first argument after it, such as the circuit
    // path.
    std::vector<std::string> words;
    // An empty string means "not given", so an option passed with an empty value counts as absent.
    // The baud rate stays text and goes into the preferences as typed.
    std::string folder, start, baud = "57600", usb, usbChip;
    bool show = false;
    bool ok = true;
};

Arguments Parse(const std::vector<std::string>& args) {
    Arguments a;
    // Index 0 holds the verb, which RunKdstream reads itself.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& w = args[i];
        // Points at the field the option fills, or is null when the word is no option with a
        // value. An option given twice keeps its last value.
        std::string* value = w == "--folder"     ? &a.folder
                             : w == "--start"    ? &a.start
                             : w == "--baud"     ? &a.baud
                             : w == "--usb"      ? &a.usb
                             : w == "--usb-chip" ? &a.usbChip
                                                 : nullptr;
        if (w == "--show") {
            a.show = true;
        } else if (value) {
            // The next argument is taken whatever it looks like: "--baud --show" makes the baud
            // rate "--show" and leaves show false. An option at the very end has no value and
            // spoils the parse.
            if (++i >= args.size())
                a.ok = false;
            else
                *value = args[i];
        } else if (w.size() > 1 && w[0] == '-') {
            // An unknown option fails the parse instead of passing as a file name. A lone "-" has
            // size 1 and is still taken as a word.
            a.ok = false;
        } else {
            a.words.push_back(w);
        }
    }
    return a;
}

// Messages that KD20 shows in a box go to the error stream; a box with the
// stop icon marks the command as failed.
class StreamSink : public MessageSink {
public:
    explicit StreamSink(std::ostream& err) : m_err(err) {}
    // Nobody can press a button here, so each box is printed and answered at once with a default
    // reply.
    MessageReply Show(const MessageRequest& r) override {
        std::string text = r.isRichText ? ReportAsText(r.text) : r.text;
        m_err << r.caption << ": " << text << "\n";
        // The mask keeps the icon bits and drops the button flags in the low four bits. The
        // caption is tested as well, so a file that cannot be opened fails the command whatever
        // icon its box has.
        if ((r.type & 0xF0) == kMbIconStop || r.caption == "Cannot open file")
            failed = true;
        return MessageReply{};
    }
    // Stays true once set; a later harmless message does not clear it. Each command starts with a
    // new Session and so with a fresh flag.
    bool failed = false;

private:
    std::ostream& m_err;
};

// The router's messages to the user, on the error stream.
class StreamRouterNotifier : public router::RouterNotifier {
public:
    explicit StreamRouterNotifier(std::ostream& err) : m_err(err) {}
    // Only prints and leaves StreamSink::failed alone, which is why Write asks for
    // LastRoutingFailures to decide its status.
    void Notify(const router::RouterMessage& message) override { m_err << message.text << "\n"; }

private:
    std::ostream& m_err;
};

// The dialogs of the commands, answered from the arguments.
class ArgumentHost : public ConfigCommandHost {
public:
    // Arguments and output stream are held by reference and must outlive the host; title and path
    // are its own copies.
    ArgumentHost(const Arguments& a, std::ostream& out, int formatCode, std::string title,
                 std::string out1)
        : args(a), out(out), formatCode(formatCode), title(std::move(title)),
          outPath(std::move(out1)) {}

    std::optional<WriteConfigChoice> AskWriteConfigFile(const std::string& proposed, int) override {
        WriteConfigChoice choice;
        // The ini settings are loaded first, so that the individualFiles values set below win over
        // the stored one.
        WriteConfigOptions::Load(Folders::KD20IniPath(), choice.settings);
        choice.formatCode = formatCode;
        if (!args.folder.empty()) {
            // The value 0 goes with one file per chip, 1 with a single file for all. In the folder
            // case this method is asked once per chip, and the proposed name "FirstFamily - Chip1"
            // becomes "FirstFamily - Chip1.khf" in the folder.
            choice.settings[ChipConfigSettings::individualFiles] = 0;
            choice.path = (fs::path(args.folder) / (proposed + FindConfigFormat(formatCode)->extension))
                              .string();
        } else {
            choice.settings[ChipConfigSettings::individualFiles] = 1;
            choice.path = outPath;
        }
        // Noted when the path is handed out, before anything is written to it, so the list proves
        // nothing until the sink's flag has been checked.
        written.push_back(choice.path);
        return choice;
    }
    std::optional<unsigned> AskStartAddress(int) override {
        // No value is different from zero here: the caller is told that no address was chosen.
        if (args.start.empty())
            return std::nullopt;
        // Base 16 with or without "0x": "10" gives 16 and "FFF0" gives 65520. Text that does not
        // start with a hex number gives 0.
        return static_cast<unsigned>(std::strtoul(args.start.c_str(), nullptr, 16));
    }
    // Empty unless SendKhf has filled khf before it starts the command.
    std::optional<std::string> AskKhfFile() override { return khf; }
    void PlaySoundFile(const std::string&) override {}
    void SetStatusText(const std::string& text) override { out << "status: " << text << "\n"; }
    // Drops the carriage returns, so "\r\n" line ends come out as plain "\n".
    void ShowTransmitData(const std::string& text) override {
        std::string plain;
        for (char c : text)
            if (c != '\r')
                plain += c;
        out << plain;
    }
    std::string DocumentTitle() const override { return title; }
    // A headless run has no selection, and IsSelected agrees by denying it for every chip.
    bool SelectionIsEmpty() const override { return true; }
    bool IsSelected(const chip&) const override { return false; }

    std::optional<std::string> khf;
    std::vector<std::string> written;

private:
    const Arguments& args;
    std::ostream& out;
    int formatCode;
    std::string title;
    std::string outPath;
};

// What the program installs at start-up for a headless run.
struct Session {
    // An empty factory in ports selects the real transport. The constructor hooks pointers to its
    // own members into program-wide services and the destructor unhooks them whoever set them, so
    // two Sessions must not be alive together.
    Session(std::ostream& err, const KdstreamPorts& ports, const Arguments& a)
        : sink(err), routerMessages(err), serial(ports.serial ? ports.serial() : std::make_unique<PosixSerialTransport>()),
          usb(ports.usb ? ports.usb() : std::make_unique<LibusbTransport>()),
          io(*serial, usb.get(), LoadUsbBoards(UsbBoardsPath()).boards) {
        InstallMessageSink(&sink);
        ModelServiceOptions services;
        services.parts = ModelPart::Routing | ModelPart::ChipServices;
        services.routerNotifier = &routerMessages;
        InstallModelServices(std::move(services));
        prefs.port.baudRate = a.baud;
        // A USB link switches the port kind. Otherwise the kind keeps its default and the command
        // puts the serial port name into prefs after construction.
        if (!a.usb.empty()) {
            prefs.port.portKind = 1;
            prefs.port.usbSymbolicName = a.usb;
            if (!a.usbChip.empty())
                prefs.chip.defaultChipType = GetChipTypeFromName(a.usbChip);
        }
        sheet.ResetForNewCircuit();
        sheet.MakeActive();
    }
    // Runs before the members are destroyed. The circuit goes first, then the environment whose
    // banner callback captured this Session, then the pointers to routerMessages and sink, which
    // would otherwise dangle.
    ~Session() {
        sheet.ClearCircuit();
        Singleton<ConfigDataEnvironment>::Reset();
        Singleton<router::RouterEnvironment>::Instance().notifier = nullptr;
        InstallMessageSink(nullptr);
    }
    // Reports a failure by its return value and its own message, without the sink's flag, so
    // callers must test the result.
    bool Open(const std::string& path, std::ostream& err) {
        OpenResult opened = OpenCircuit(sheet, path);
        if (!opened.Ok()) {
            err << "The circuit " << path << " cannot be opened.\n";
            return false;
        }
        return true;
    }
    // The commands over the session, with the board banner of their board.
    ConfigurationCommands& Commands(ConfigCommandHost& host) {
        // Replaces the commands of an earlier call, so a reference returned before is dead
        // afterwards. The host is passed by reference and has to live as long as the commands are
        // used.
        commands = std::make_unique<ConfigurationCommands>(host, io, prefs);
        // Captures the Session and looks up commands when called, so it sees the current object.
        // The destructor resets the environment before that object goes.
        Singleton<ConfigDataEnvironment>::Instance().hasBoardBanner = [this] {
            return commands->HasBoardBanner();
        };
        return *commands;
    }

    // Declaration order matters from here on: io is built from serial and usb, and commands is
    // built over io and prefs, so each comes after what it needs and is destroyed before it.
    StreamSink sink;
    StreamRouterNotifier routerMessages;
    std::unique_ptr<SerialTransport> serial;
    std::unique_ptr<UsbTransport> usb;
    vtConfigurationIO io;
    Preferences prefs;
    SchematicSheet sheet;
    std::unique_ptr<ConfigurationCommands> commands;
};

// Only the folder is cut off: "dir/FirstFamily.kd2" gives "FirstFamily.kd2", extension included.
std::string Title(const std::string& path) {
    return fs::path(path).filename().string();
}

int Forms(std::ostream& out) {
    for (const ConfigFormatInfo& f : ConfigFormats()) {
        std::string filter = f.filter;
        // A filter text has its readable part before the first '|'. Without a '|', find gives npos
        // and the whole text is printed.
        out << f.code << " " << kFormNames[f.code] << " " << filter.substr(0, filter.find('|'))
            << "\n";
    }
    return 0;
}

int Write(const Arguments& a, std::ostream& out, std::ostream& err, const KdstreamPorts& ports) {
    // Without a folder the words are circuit, form and output file; with one the output file falls
    // away, and a third word is a usage error.
    if (a.words.size() != (a.folder.empty() ? 3u : 2u))
        return Usage(err);
    // Checked before the Session is built, so a mistyped form neither installs services nor loads
    // the circuit.
    const int code = ParseFormName(a.words[1]);
    if (code < 0) {
        err << "\"" << a.words[1] << "\" is no configuration data form (kdstream forms).\n";
        return 2;
    }
    Session session(err, ports, a);
    if (!session.Open(a.words[0], err))
        return 1;
    ArgumentHost host(a, out, code, Title(a.words[0]), a.folder.empty() ? a.words[2] : "");
    ConfigurationCommands& commands = session.Commands(host);
    commands.OnWriteConfigToFiles(false);
    // Tested before the paths are printed, so a failed run lists no files on standard output.
    if (session.sink.failed)
        return 1;
    for (const std::string& path : host.written)
        out << path << "\n";
    // KD20 writes the image that a failed routing left, after the router's own
    // message; the driver says so and fails.
    for (const std::string& name : commands.LastRoutingFailures())
        err << "The chip " << name << " could not be routed: its configuration data is the "
            << "null configuration.\n";
    // The files exist and their paths are already printed at this point; the status alone tells a
    // script that some of the data is not a routed chip.
    return commands.LastRoutingFailures().empty() ? 0 : 1;
}

int Download(const Arguments& a, std::ostream& out, std::ostream& err, const KdstreamPorts& ports) {
    if (a.words.size() != (a.usb.empty() ? 2u : 1u))
        return Usage(err);
    Session session(err, ports, a);
    // The name must be in the preferences before the command opens the port. With a USB link there
    // is no words[1] to read.
    if (a.usb.empty())
        session.prefs.port.portName = a.words[1];
    if (!session.Open(a.words[0], err))
        return 1;
    // The form code and output path are fillers, since only AskWriteConfigFile reads them.
    ArgumentHost host(a, out, 0, Title(a.words[0]), "");
    ConfigurationCommands& commands = session.Commands(host);
    if (a.show)
        commands.ToggleTransmitDisplay();
    commands.OnWriteConfigToSerialPort();
    return session.sink.failed ? 1 : 0;
}

int SendKhf(const Arguments& a, std::ostream& out, std::ostream& err, const KdstreamPorts& ports) {
    if (a.words.size() != 2)
        return Usage(err);
    Session session(err, ports, a);
    session.prefs.port.portName = a.words[1];
    ArgumentHost host(a, out, 0, "", "");
    // No circuit is opened for this command; the file reaches it as the answer to AskKhfFile.
    host.khf = a.words[0];
    session.Commands(host).OnWriteKhfFileToSerialPort();
    return session.sink.failed ? 1 : 0;
}

int Board(const Arguments& a, std::ostream& out, std::ostream& err, const KdstreamPorts& ports) {
    if (a.words.size() != 1)
        return Usage(err);
    Session session(err, ports, a);
    session.prefs.port.portName = a.words[0];
    ArgumentHost host(a, out, 0, "", "");
    const std::string text = session.Commands(host).BoardInformationText();
    // Failure shows as an empty text here, so the sink's flag is not consulted.
    if (text.empty())
        return 1;
    out << text << "\n";
    return 0;
}

int States(const Arguments& a, std::ostream& out, std::ostream& err) {
    if (a.words.empty())
        return 2;
    int status = 0;
    // A bad file is reported and skipped. The remaining files are still printed, and status 1 is
    // returned at the end.
    for (const std::string& path : a.words) {
        StateKhfFile state;
        state.SetPath(path);
        std::string message;
        // CheckValidity requires this argument; its result is not used, and nothing is deleted
        // here.
        bool remove = true;
        if (!state.CheckValidity(message, remove)) {
            err << path << ": " << message << "\n";
            status = 1;
            continue;
        }
        char address[8];
        std::snprintf(address, sizeof address, "0x%02X", state.GetAddress1());
        const ConfigRamImage& image = state.GetImage();
        int nonZero = 0;
        for (std::uint8_t b : image.bytes)
            nonZero += b != 0;
        out << "state " << state.GetName() << "\n"
            << "  type: " << state.GetTypeName() << "\n"
            << "  file: " << path << "\n"
            << "  chip type: " << GetChipTypeName(state.GetChipType()) << " ("
            << state.GetChipType() << ")\n"
            << "  Address1: " << address << "\n"
            << "  reversed: " << (state.IsReversed() ? "yes" : "no") << "\n"
            << "  image: " << nonZero << " non-zero bytes\n";
        // Each bank is formatted in full first, because only its last byte settles whether it is
        // all zero. Banks of zeros are left out, so gaps in the bank numbers are normal.
        for (int bank = 0; bank < ConfigRamImage::kBanks; ++bank) {
            std::string line;
            bool any = false;
            for (int byte = 0; byte < ConfigRamImage::kBytesPerBank; ++byte) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02X", image.At(bank, byte));
                line += hex;
                any = any || image.At(bank, byte) != 0;
            }
            if (any) {
                char head[16];
                std::snprintf(head, sizeof head, "  bank %02d: ", bank);
                out << head << line << "\n";
            }
        }
    }
    return status;
}

int Ports(std::ostream& out, std::ostream& err, const KdstreamPorts& ports) {
    std::vector<SSerInfo> serial;
    EnumerateSerialPorts(serial, false);
    for (const SSerInfo& s : serial)
        out << "serial " << s.portName << " " << s.devicePath << " \"" << s.description << "\""
            << (s.isUsb ? " usb" : "") << "\n";
    for (int index : {0, 257, 258}) {
        const std::string name = GetPortName(index);
        const int address = GetLptAddress(name);
        // A negative address means there is no such parallel port, and it is left out of the list.
        if (address >= 0) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%X", address);
            out << "parallel " << name << " " << hex << "\n";
        }
    }
    UsbBoardList boards = LoadUsbBoards(UsbBoardsPath());
    // Errors in the board table are shown but do not change the status; the boards that did load
    // are still listed.
    for (const std::string& e : boards.errors)
        err << e << "\n";
    std::unique_ptr<UsbTransport> usb =
        ports.usb ? ports.usb() : std::make_unique<LibusbTransport>();
    USBsys sys(*usb, boards.boards);
    for (USBPort& p : sys.EnumerateUsbPorts()) {
        // Availability is found by opening each board for a moment. The error text is fetched
        // right after the failed open, before CloseDevice can affect it.
        const int handle = sys.OpenDevice(p.linkName);
        p.status = handle != USBsys::kInvalidHandle ? "available" : "not available: " + sys.OpenErrorText();
        sys.CloseDevice(handle);
        out << "usb " << p.linkName << " \"" << p.deviceName << "\" " << p.status << "\n";
    }
    return 0;
}

} // namespace

// Matches exactly: "s1" and "2" both give 2, while "S1" and "02" give -1.
int ParseFormName(const std::string& name) {
    for (int code = 0; code < kConfigFormatCount; ++code)
        if (name == kFormNames[code] || name == std::to_string(code))
            return code;
    return -1;
}

int RunKdstream(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const KdstreamPorts& ports) {
    if (args.empty())
        return Usage(err);
    // Lives until the command returns, as ArgumentHost keeps a reference to it.
    const Arguments a = Parse(args);
    if (!a.ok)
        return Usage(err);
    const std::string& verb = args[0];
    try {
        // With extra words the test fails and control falls through to the usage text at the end,
        // as for an unknown verb.
        if (verb == "forms" && a.words.empty())
            return Forms(out);
        if (verb == "write")
            return Write(a, out, err, ports);
        if (verb == "states")
            return a.words.empty() ? Usage(err) : States(a, out, err);
        if (verb == "download")
            return Download(a, out, err, ports);
        if (verb == "send-khf")
            return SendKhf(a, out, err, ports);
        if (verb == "board")
            return Board(a, out, err, ports);
        if (verb == "ports" && a.words.empty())
            return Ports(out, err, ports);
    } catch (const KvError& e) {
        // Only KvError is turned into a message and status; other exceptions pass on to the
        // caller.
        err << e.Text() << "\n";
        return 1;
    }
    return Usage(err);
}
