// ToolsMenu: KD20's Tools menu. Its up to ten entries come from section
// "DynamicToolsMenu" of KD20.ini (keys "ToolsMenuItem0" to "ToolsMenuItem9"),
// each "unused" or
//
//     menu text "," executable [ blank-or-comma argument ]
//
// (one argument word at most; anything after it is ignored). An entry's
// executable is looked up among the registered tools: key <executable> of
// section "AppPaths" of KD20.ini (a path relative to the program folder or an
// absolute one), else the program folder and the search path, with and
// without the ".exe" ending. An entry whose executable is not found gets no
// menu item.
//
// A chosen tool starts detached, never through a shell, with its argument and
// "/processid:<KD20's process id>", so that it can attach to this KD20. A
// relative registered path starts from the program folder, which is also its
// working folder; an absolute one inherits KD20's working folder.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CommandTable;
class IniFile;
class QMenu;

namespace kd20 {

inline constexpr const char* kToolsSection = "DynamicToolsMenu";
inline constexpr const char* kAppPathsSection = "AppPaths";
// The maker's section: the web address of the "Tool not found." message.
inline constexpr const char* kMakerSection = "Maker";
inline constexpr const char* kWebAddressKey = "WebAddress";
inline constexpr const char* kDefaultWebAddress = "https://www.korvane.com/";

// One entry's value taken apart.
struct ToolEntry {
    std::string menuText;   // up to the first comma
    std::string executable; // the next word ("" when none)
    std::string argument;   // the word after it ("" when none)
};
// Nothing for a value that yields no text at all.
std::optional<ToolEntry> ParseToolEntry(const std::string& value);

// The defaults of the ten keys, in key order.
const std::array<const char*, 10>& DefaultToolEntries();

class ToolsMenu {
public:
    // The start of a detached process; false when it could not be started.
    using Starter = std::function<bool(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       const std::string& workingFolder)>;

    ToolsMenu();

    // At the first view set-up: when "ToolsMenuItem0" or "ToolsMenuItem1" is
    // missing or "unused", the preferences are written (savePreferences) and
    // the ten keys get their defaults; the first failing write is said once.
    void LoadToolDefaults(const std::string& iniPath,
                          const std::function<bool()>& savePreferences);
    // Fills the menu with the commands of the entries whose tools are found.
    void Build(const std::string& iniPath, QMenu& menu, CommandTable& commands);
    // The command of item i (0 to 9).
    void RunTool(int item);

    // The executable's path among the registered tools ("" when not found).
    static std::string FindRegisteredTool(const IniFile& ini, const std::string& executable);

    const std::string& ToolPath(int item) const { return m_paths[static_cast<size_t>(item)]; }
    const std::string& ToolArgument(int item) const {
        return m_arguments[static_cast<size_t>(item)];
    }
    // The menu text of item i's command ("" when the item has no tool).
    const std::string& MenuText(int item) const { return m_texts[static_cast<size_t>(item)]; }
    // Tests replace the process start.
    void SetStarter(Starter starter) { m_start = std::move(starter); }

private:
    std::array<std::string, 10> m_paths;
    std::array<std::string, 10> m_arguments;
    std::array<std::string, 10> m_texts;
    std::string m_webAddress = kDefaultWebAddress;
    Starter m_start;
};

} // namespace kd20
