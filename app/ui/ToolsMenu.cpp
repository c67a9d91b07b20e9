/*
 * Turns ten ini values into menu items and later starts the program behind a chosen one.
 * LoadToolDefaults puts default values in the file when either of the first two is unusable; Build
 * then reads the file, takes the values apart with ParseToolEntry, resolves the executable with
 * FindRegisteredTool and keeps path, argument and text under the key's number. RunTool works from
 * these kept strings, so a change of the file has no effect on it until the next Build. The web
 * address goes a similar way: LoadToolDefaults reads it and RunTool shows it.
 */
#include "app/ui/ToolsMenu.h"

#include "foundation/RtfMessage.h"
#include "foundation/ui/CommandTable.h"
#include "app/ui/KD20Commands.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <unistd.h>

namespace kd20 {

namespace {

// Handed to GetString as the default, so an absent key reads as this word; a key that really holds
// it counts as absent too.
constexpr const char* kMissing = "ERROR";

std::string KeyOf(int item) {
    return "ToolsMenuItem" + std::to_string(item);
}

bool IsSeparator(char c) {
    return c == ' ' || c == ',' || c == '\t';
}

// The next word from position `at` (blanks and commas separate words).
std::string NextWord(const std::string& text, std::size_t& at) {
    while (at < text.size() && IsSeparator(text[at]))
        ++at;
    const std::size_t start = at;
    while (at < text.size() && !IsSeparator(text[at]))
        ++at;
    // With nothing left, start equals text.size(), where substr still gives an empty string
    // instead of throwing. The position now stands just behind the word, ready for the next call.
    return text.substr(start, at - start);
}

bool IsExecutableFile(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    return info.isFile() && info.isExecutable();
}

// The arguments reach the process as a list, so a blank inside one does not split it. An empty
// workingFolder leaves the new process in the caller's folder.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingFolder) {
    QStringList args;
    for (const std::string& a : arguments)
        args << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), args,
                                   QString::fromStdString(workingFolder));
}

} // namespace

// In "KorvanePID, KorvanePID.exe /kd2" the comma is at 10, so the text is "KorvanePID"; the scan
// from 11 skips the blank and yields "KorvanePID.exe", then "/kd2".
std::optional<ToolEntry> ParseToolEntry(const std::string& value) {
    if (value.empty())
        return std::nullopt;
    ToolEntry entry;
    const std::size_t comma = value.find(',');
    // Without a comma substr takes the whole value, which is how a plain "unused" reaches Build as
    // menuText.
    entry.menuText = value.substr(0, comma);
    if (comma == std::string::npos)
        return entry;
    std::size_t at = comma + 1;
    entry.executable = NextWord(value, at);
    entry.argument = NextWord(value, at);
    return entry;
}

const std::array<const char*, 10>& DefaultToolEntries() {
    static const std::array<const char*, 10> entries = {
        "KorvaneFilter, KorvaneFilter.exe", "KorvanePID, KorvanePID.exe /kd2",
        "unused", "unused", "unused", "unused", "unused", "unused", "unused", "unused"};
    return entries;
}

ToolsMenu::ToolsMenu() : m_start(StartDetached) {}

void ToolsMenu::LoadToolDefaults(const std::string& iniPath,
                                 const std::function<bool()>& savePreferences) {
    IniFile ini(iniPath);
    // Read before the early return below, so that RunTool has the address even when the entries
    // need no defaults.
    m_webAddress = ini.GetString(kMakerSection, kWebAddressKey, kDefaultWebAddress);
    const std::string first = ini.GetString(kToolsSection, KeyOf(0), kMissing, 256);
    const std::string second = ini.GetString(kToolsSection, KeyOf(1), kMissing, 256);
    auto missing = [](const std::string& v) { return v == kMissing || v == "unused"; };
    if (!missing(first) && !missing(second))
        return;
    if (savePreferences)
        savePreferences();
    IniFile out(iniPath); // the preferences' save changed the file
    bool said = false;
    // WriteString stands first in the condition, so the remaining keys are still tried after a
    // failure; the flag only keeps the message from coming again.
    for (int i = 0; i < 10; ++i)
        if (!out.WriteString(kToolsSection, KeyOf(i), DefaultToolEntries()[i]) && !said) {
            said = true;
            ShowMessageBox("Could not write to  " + iniPath + "  file.", "ERROR", kMbOk);
        }
}

std::string ToolsMenu::FindRegisteredTool(const IniFile& ini, const std::string& executable) {
    if (executable.empty())
        return {};
    // A registered path is returned as it stands, without a look at the disk; a start that fails
    // is reported by RunTool.
    const std::string registered = ini.GetString(kAppPathsSection, executable, "", 260);
    if (!registered.empty())
        return registered;
    std::vector<std::string> names{executable};
    const std::string exe = ".exe";
    // The strict comparison of sizes keeps a bare ".exe" from adding an empty name.
    // "KorvaneFilter.exe" adds "KorvaneFilter" as the second choice.
    if (executable.size() > exe.size() &&
        executable.compare(executable.size() - exe.size(), exe.size(), exe) == 0)
        names.push_back(executable.substr(0, executable.size() - exe.size()));
    // Both names are tried here before the search path, so a tool in the program folder wins over
    // one installed elsewhere.
    for (const std::string& name : names)
        if (IsExecutableFile(Folders::ProgramFolder() + name))
            return Folders::ProgramFolder() + name;
    for (const std::string& name : names) {
        const QString found = QStandardPaths::findExecutable(QString::fromStdString(name));
        if (!found.isEmpty())
            return found.toStdString();
    }
    return {};
}

void ToolsMenu::Build(const std::string& iniPath, QMenu& menu, CommandTable& commands) {
    IniFile ini(iniPath);
    menu.clear();
    for (int i = 0; i < 10; ++i) {
        const std::string value = ini.GetString(kToolsSection, KeyOf(i), kMissing, 256);
        // An absent key ends the whole loop, so this message comes at most once per call; an empty
        // value below costs only its own item.
        if (value == kMissing) {
            ShowMessageBox("Could not load tools from \"" + iniPath + "\".", "info", kMbOk);
            break;
        }
        const std::optional<ToolEntry> entry = ParseToolEntry(value);
        if (!entry) {
            ShowMessageBox("Tools menu error in \"" + iniPath + "\".  Tools menu item " +
                               std::to_string(i) + ".",
                           "info", kMbOk);
            continue;
        }
        if (entry->menuText == "unused")
            continue;
        const std::string path = FindRegisteredTool(ini, entry->executable);
        // The slot is the key's number, not the place in the menu: if item 0 is not found, item 1
        // still uses slot 1 and command ID_TOOL_ITEM_0 + 1. A tool not found empties all three
        // strings, so nothing of an earlier Build stays in its slot.
        m_paths[static_cast<size_t>(i)] = path.substr(0, 259);
        m_arguments[static_cast<size_t>(i)] = path.empty() ? std::string() : entry->argument;
        m_texts[static_cast<size_t>(i)] = path.empty() ? std::string() : entry->menuText;
        if (path.empty())
            continue;
        if (QAction* action = commands.Action(ID_TOOL_ITEM_0 + i)) {
            action->setText(QString::fromStdString(entry->menuText));
            menu.addAction(action);
        }
    }
}

void ToolsMenu::RunTool(int item) {
    if (item < 0 || item > 9)
        return;
    const std::string& path = m_paths[static_cast<size_t>(item)];
    // True before the first Build and for an item whose tool was not found. The return also guards
    // path.front() below, which needs a non-empty string.
    if (path.empty()) {
        ShowMessageBox("Tool not found.  This optional tool has not been installed.\n"
                       "Information on tools is available on the Korvane web site:\n\n" +
                           m_webAddress,
                       "Tool Product Information", kMbOk);
        return;
    }
    // An absolute path starts as it is in KD20's working folder; a relative one
    // from the program folder, which is its working folder.
    std::string program = path;
    std::string folder;
    if (path.front() != '/') {
        program = Folders::ProgramFolder() + path;
        folder = Folders::ProgramFolder();
    }
    program = program.substr(0, 255);
    std::vector<std::string> arguments;
    // An empty argument is left out rather than passed as an empty word. For default item 1 in
    // process 4321 the list is "/kd2", "/processid:4321".
    if (!m_arguments[static_cast<size_t>(item)].empty())
        arguments.push_back(m_arguments[static_cast<size_t>(item)]);
    arguments.push_back("/processid:" + std::to_string(static_cast<long>(getpid())));
    if (!m_start(program, arguments, folder))
        ShowMessageBox("\"" + program + "\" not found.", "Tool Execution Error", kMbOk);
}

} // namespace kd20
