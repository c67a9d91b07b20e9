/*
 * Carries out the user's configuration commands: sending chips or a KHF file to the board, writing
 * chips to files, and showing what the board reports. Chips are taken in load order; each is
 * routed, built into a stream by ChipConfigData, and passed to the port object or to a
 * ConfigurationFile. A routing failure stops a download, while a file is still written and the
 * chip is named in the status text afterwards. Errors travel as KvError up to the command, which
 * shows them. The choices made for the last file are kept in members and steer the rest of that
 * command.
 */
#include "configdata/ConfigCommands.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "configdata/ChipConfigData.h"
#include "configdata/KhfFile.h"
#include "configdata/WriteConfigOptions.h"
#include "configdata/vtConfigurationIO.h"
#include "document/DocMap.h"
#include "document/Preferences.h"
#include "foundation/CFormat.h"
#include "foundation/FileRead.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "platform/AtomicFile.h"

namespace {

constexpr const char* kCaption = "KorvaneDesigner2";
constexpr std::size_t kBoardTableSize = 256;

// The bell around a command; the second ring only when it finished.
class Bells {
public:
    // Rings at once on construction. There is no destructor ring, so a command that returns early
    // after an error stays silent at its end.
    explicit Bells(ConfigCommandHost& h) : host(h) { host.PlaySoundFile(ConfigurationCommands::kBell); }
    void Done() { host.PlaySoundFile(ConfigurationCommands::kBell); }

private:
    ConfigCommandHost& host;
};

class WaitCursor {
public:
    explicit WaitCursor(ConfigCommandHost& h) : host(h) { host.SetWaitCursor(true); }
    // Restoring the cursor in the destructor covers exceptions too: unwinding ends the wait before
    // the command's catch block shows its message.
    ~WaitCursor() { host.SetWaitCursor(false); }

private:
    ConfigCommandHost& host;
};

// Whether a file can be written at the path: its folder exists and takes new
// files, and the path is no folder and, when it exists, writable.
bool CanWriteFile(const std::string& path) {
    namespace fs = std::filesystem;
    // With an error code passed in, the filesystem queries report failure by returning false
    // instead of throwing.
    std::error_code ec;
    fs::path p(path);
    if (path.empty() || fs::is_directory(p, ec))
        return false;
    // A bare file name has no parent path and is tested against the current folder. Creating a
    // file needs both write and search permission on the folder, hence the two access flags.
    fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec) || ::access(folder.c_str(), W_OK | X_OK) != 0)
        return false;
    return !fs::exists(p, ec) || ::access(p.c_str(), W_OK) == 0;
}

} // namespace

ConfigurationCommands::ConfigurationCommands(ConfigCommandHost& host, vtConfigurationIO& io,
                                             Preferences& prefs)
    : m_host(host), m_io(io), m_prefs(prefs) {}

void ConfigurationCommands::ShowError(const std::string& text) const {
    ShowMessageBox(text, kCaption, kMbOk | kMbIconStop);
}

bool ConfigurationCommands::HasChips() {
    return Singleton<ChipManager>::Instance().GetCount() > 0;
}

// Finds the smallest load order strictly above the given one, or null when none is left. With load
// orders 0, 2 and 5, starting from -1 yields those three in turn. Because the comparison is
// strict, walking this way needs distinct load orders: of several chips sharing one, only the
// first is reached.
chip* ConfigurationCommands::NextChipInLoadOrder(int loadOrder) {
    chip* next = nullptr;
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        if (c->GetLoadOrder() > loadOrder && (!next || c->GetLoadOrder() < next->GetLoadOrder()))
            next = c;
    return next;
}

std::vector<chip*> ConfigurationCommands::QualifyingChips(bool selectedOnly) const {
    std::vector<chip*> chips;
    for (chip* c = NextChipInLoadOrder(-1); c; c = NextChipInLoadOrder(c->GetLoadOrder()))
        if (!selectedOnly || m_host.IsSelected(*c))
            chips.push_back(c);
    return chips;
}

// Drops the characters that file systems reserve, then cuts each marker wherever it occurs. The
// title "Filter.kd2 (Read Only)" with chip "A/1" gives "Filter - A1".
std::string ConfigurationCommands::ProposedFileName(const std::string& title,
                                                    const std::string& chipName) {
    std::string name;
    for (char ch : title + " - " + chipName)
        if (std::string_view("/\\:*?\"<>|").find(ch) == std::string_view::npos)
            name += ch;
    for (const std::string cut : {".kd2", " (Read Only)"})
        for (std::size_t at; (at = name.find(cut)) != std::string::npos;)
            name.erase(at, cut.size());
    return name;
}

// Called at the start of each transfer so that changed preferences take effect.
void ConfigurationCommands::CopyPortSettings() {
    m_io.settings.portType = m_prefs.port.portKind;
    m_io.settings.usbLinkName = m_prefs.port.usbSymbolicName;
    m_io.settings.showTransmitData = m_transmitDisplay;
    // Both callbacks capture this and stay in m_io after the transfer, so m_io must not call them
    // once this object is gone.
    m_io.displayTransmitData = [this](const std::string& text) { m_host.ShowTransmitData(text); };
    m_io.statusText = [this](const std::string& text) { m_host.SetStatusText(text); };
}

// ---- Board ---------------------------------------------------------------------------

std::string ConfigurationCommands::GetBoardVersionText() {
    if (m_prefs.port.portKind == 1)
        return "";
    return m_io.ReadBoardVersion(m_prefs.port.portName, m_prefs.port.baudRate, true);
}

bool ConfigurationCommands::HasBoardBanner() {
    // Port kind 1, the USB board, is accepted without any exchange; for other ports each call
    // reads the version from the board again.
    return m_prefs.port.portKind == 1 ||
           GetBoardVersionText().find("DVK Version:") != std::string::npos;
}

std::vector<std::string> ConfigurationCommands::GetBoardChipNames() {
    if (m_prefs.port.portKind == 1)
        return {GetChipTypeName(m_prefs.chip.defaultChipType)};
    return m_io.GetBoardChipTypes(m_prefs.port.portName, m_prefs.port.baudRate, true);
}

// Returns a table of fixed length whose entry 0 is the chip loaded first. The board lists its
// chips the other way round, so three names A, B, C give C, B, A. Names that are not recognised
// and unused entries are 0.
std::vector<int> ConfigurationCommands::GetBoardChipTypes() {
    std::vector<std::string> names = GetBoardChipNames();
    std::vector<int> table(kBoardTableSize, 0);
    for (std::size_t k = 0; k < names.size() && k < table.size(); ++k) {
        int type = GetChipTypeFromName(names[names.size() - 1 - k]);
        table[k] = type < 0 ? 0 : type;
    }
    return table;
}

std::string ConfigurationCommands::BoardInformationText() {
    WaitCursor wait(m_host);
    if (m_prefs.port.portKind == 1)
        return "USB Board:  \n\n  Chip Type KV642R4 is assumed\n  to be on the board.";
    const std::string version =
        m_io.ReadBoardVersion(m_prefs.port.portName, m_prefs.port.baudRate, false);
    // An empty version means nothing was read, and the empty result makes the caller show no box.
    if (version.empty())
        return "";
    const std::string detect =
        "No chips were detected by the microprocessor software\n"
        "on the board you are using.  This board does not appear to \n"
        "support the chip-detect feature.  KorvaneDesigner2 will assume\n"
        "the target chip type is an KV641R4.";
    // This text stands unless the board gives a better answer: it is kept for versions beginning
    // with "Beta", which are not asked for their chips, and for an empty list. A list whose first
    // name is empty means instead that detection ran and found nothing.
    std::string lines = detect;
    if (version.compare(0, 4, "Beta") != 0) {
        std::vector<std::string> list =
            m_io.GetBoardChipTypes(m_prefs.port.portName, m_prefs.port.baudRate, true);
        if (!list.empty() && list.front().empty()) {
            lines = "No chips were detected.";
        } else if (!list.empty()) {
            lines.clear();
            const std::size_t n = list.size();
            // Numbers count down because the last name is the chip loaded first: of three names
            // the first is shown as 3 and the last as 1.
            for (std::size_t i = 0; i < n; ++i)
                lines += "               " + std::to_string(n - i) +
                         "                  -        " + list[i] + "\n";
        }
    }
    return "Board Info:  \n\n" + version + "\n\nYour current hardware configuration:\n\n" +
           "Hardware Load order - chip type\n\n" + lines;
}

void ConfigurationCommands::OnDisplayBoardInformation() {
    // The wait cursor lives inside BoardInformationText, so it is already gone when the box opens.
    const std::string text = BoardInformationText();
    if (!text.empty())
        ShowMessageBox(text, "Board Version and Chip Information", kMbOk);
}

// ---- Download ------------------------------------------------------------------------

void ConfigurationCommands::DownloadConfiguration(bool selectedOnly) {
    // An empty selection is an error the user must see, while a design with no chips at all just
    // ends the command quietly.
    if (selectedOnly && m_host.SelectionIsEmpty())
        throw KvError(kNoChipsSelected);
    const std::vector<chip*> chips = QualifyingChips(selectedOnly);
    if (selectedOnly && chips.empty())
        throw KvError(kNoChipsSelected);
    if (chips.empty())
        return;
    WaitCursor wait(m_host);
    CopyPortSettings();
    ChipConfigData data(true);
    // Read once, ahead of the loop, so the board is not queried for its types between two chips of
    // one transfer.
    const std::vector<int> boardTypes = GetBoardChipTypes();
    bool first = true;
    std::size_t k = 0;
    for (chip* c : chips) {
        RouteChipResult routed = RouteChipForConfiguration(*c);
        // Chips earlier in the load order have already been sent by now and are not taken back;
        // the exception only keeps this one and the rest from going out.
        if (routed.status == RouteStatus::Failed)
            throw KvError((routed.message.empty()
                               ? "The chip " + c->GetName() + " could not be routed."
                               : routed.message) +
                          "\n\nConfiguration download cancelled.");
        // Position k in the sending order picks the board's entry; past the end of the table the
        // type is 0.
        const int boardType = k < boardTypes.size() ? boardTypes[k] : 0;
        data.BuildForChip(*c, true, boardType);
        m_io.ShowTransmitData(c->GetName(), m_prefs.port.portName, m_prefs.port.baudRate, 0,
                              data.GetStreamBits(), first, c->GetChipType(), boardType,
                              data.GetRamBits());
        ++k;
        first = false;
    }
}

void ConfigurationCommands::OnWriteConfigToSerialPort() {
    Bells bells(m_host);
    try {
        const auto start = std::chrono::steady_clock::now();
        DownloadConfiguration(false);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m_host.SetStatusText(CFormat("Download elapsed time:  %f Seconds.", seconds));
    } catch (const KvError& e) {
        ShowError(e.Text());
        return;
    }
    bells.Done();
}

void ConfigurationCommands::OnWriteConfigSelectedToSerialPort() {
    Bells bells(m_host);
    try {
        DownloadConfiguration(true);
    } catch (const KvError& e) {
        ShowError(e.Text());
        return;
    }
    bells.Done();
}

// ---- Files ---------------------------------------------------------------------------

std::string ConfigurationCommands::WriteConfigurationFile(const chip& c) {
    const std::string proposed =
        ProposedFileName(m_host.DocumentTitle(), const_cast<chip&>(c).GetName());
    std::optional<WriteConfigChoice> choice = m_host.AskWriteConfigFile(proposed, m_writeFormat);
    if (!choice)
        return "";
    m_writeOptions = choice->settings;
    WriteConfigOptions::CompleteForView(m_writeOptions, choice->formatCode);
    // The setting counts the other way round: 0 means individual files, so the member becomes 1.
    m_writeFilePerChip = m_writeOptions[ChipConfigSettings::individualFiles] == 0 ? 1 : 0;
    m_writeFormat = choice->formatCode;
    return choice->path;
}

// A chip that fails to route is noted for the closing status text and still added to the file.
// Problems in building the stream come out as KvError, not through the return value. Board type -1
// goes with a build that has no board.
bool ConfigurationCommands::WriteConfigurationFileToPath(chip& c, ConfigurationFile& file,
                                                         bool isLast) {
    DocMap::ResetFile();
    RouteChipResult routed = RouteChipForConfiguration(c);
    if (routed.status == RouteStatus::Failed)
        m_routingFailures.push_back(c.GetName());
    ChipConfigData data(m_writeOptions);
    data.BuildForChip(c, false, -1);
    file.Add(data, isLast);
    return true;
}

// Runs in one of two modes, one file per chip or one file for all, and the mode is only known once
// the first dialog has been answered. Any cancelled dialog or error ends the command; files saved
// for earlier chips remain.
void ConfigurationCommands::WriteConfigurationToFiles(bool selectedOnly) {
    m_routingFailures.clear();
    const std::vector<chip*> chips = QualifyingChips(selectedOnly);
    if (chips.empty())
        return;
    bool first = true;
    std::string path;
    std::optional<ConfigurationFile> file;
    // Captures path and file by reference, so it saves whichever file is current when called.
    auto save = [&] {
        FileResult saved = file->Save(path);
        if (!saved)
            ShowError(saved.error);
        return saved.ok;
    };
    for (std::size_t i = 0; i < chips.size(); ++i) {
        chip& c = *chips[i];
        // The first pass must enter through first, because m_writeFilePerChip still holds the mode
        // of the previous command until WriteConfigurationFile sets it.
        if (first || m_writeFilePerChip) {
            path = WriteConfigurationFile(c);
            if (path.empty())
                return;
            // Tested before routing and building, so a path that cannot be written is reported
            // before that work is done.
            if (!CanWriteFile(path)) {
                ShowMessageBox("Cannot open file " + path + "\n\nDownload aborted...",
                               "Cannot open file", kMbOk);
                return;
            }
            int startAddress = 0;
            if (StartAddress::IsRecordForm(m_writeFormat)) {
                std::optional<unsigned> address = m_host.AskStartAddress(m_writeFormat);
                // A cancelled dialog, or an address too large for an int, falls back to 0.
                startAddress = address && *address <= static_cast<unsigned>(INT_MAX)
                                   ? static_cast<int>(*address)
                                   : 0;
            }
            file.emplace(m_writeFormat, startAddress);
        }
        // For three chips in a single file only the third is last; with one file per chip each of
        // them is.
        const bool last = i + 1 == chips.size() || m_writeFilePerChip;
        try {
            WriteConfigurationFileToPath(c, *file, last);
        } catch (const KvError& e) {
            ShowError(e.Text());
            return;
        }
        if (m_writeFilePerChip) {
            if (!save())
                return;
            first = true;
        } else {
            first = false;
        }
    }
    // The single file is saved once, after all its chips were added, so an error during the loop
    // leaves before anything is saved.
    if (!m_writeFilePerChip && !save())
        return;
    // What was written for a chip that could not be routed is its null
    // configuration: the command says so, beside the router's own message.
    if (!m_routingFailures.empty()) {
        std::string names;
        for (const std::string& name : m_routingFailures)
            names += (names.empty() ? "" : ", ") + name;
        m_host.SetStatusText("Not routed, written as null configuration: " + names + ".");
    }
}

void ConfigurationCommands::OnWriteConfigToFiles(bool selectedOnly) {
    WriteConfigurationToFiles(selectedOnly);
}

// ---- A KHF file to the serial port ----------------------------------------------------

void ConfigurationCommands::OnWriteKhfFileToSerialPort() {
    // Choosing, reading and decoding the file all come before the bell, so a cancelled dialog or a
    // bad file makes no sound and never reaches the port.
    std::optional<std::string> path = m_host.AskKhfFile();
    if (!path)
        return;
    FileReadResult file = ReadRegularFile(*path, kMaxKhfFileBytes);
    if (file.status != FileReadResult::Status::Ok) {
        ShowError(*path + "\n\nThe file cannot be read.");
        return;
    }
    std::vector<int> bits;
    try {
        bits = ChipConfigData::BitsOf(KhfTextBytes(file.data));
    } catch (const KvError& e) {
        ShowError(e.Text());
        return;
    }
    Bells bells(m_host);
    try {
        // Scoped to the try block so that the normal cursor is back before an error box appears.
        WaitCursor wait(m_host);
        CopyPortSettings();
        m_io.DownloadFileData(m_prefs.port.portName, m_prefs.port.baudRate, bits);
    } catch (const KvError& e) {
        ShowError(e.Text());
        return;
    }
    bells.Done();
}
