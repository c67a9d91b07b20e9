/*
 * Turns start-up input and window state into plain values without opening a window: parameters
 * become flags and a file name, stored placement numbers become a rectangle and a show command,
 * and object types become help topics with their texts. Parsing runs from Parse through
 * ParseParam, which asks IsSwitchParameter whether it has a switch and then matches the
 * lower-cased name. The parser's fields accumulate over the calls, so the order of parameters
 * matters. Only the log and recovery functions touch the disk, and they report the outcome by
 * return value.
 */
#include "app/ShellRules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, and a plain char holding a non-ASCII byte can be negative.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The switches that may also be written with "/".
bool IsKnownSlashSwitch(const std::string& lowerName) {
    // Entries must be in lower case, since the caller passes a lowered name and the comparison is
    // exact.
    static const char* const kNames[] = {"regserver",
                                         "unregserver",
                                         "nosplash",
                                         "nocrashhandler",
                                         "disablememorychecking",
                                         "routerdiagnostics",
                                         "automation",
                                         "embedding",
                                         "kd2"};
    for (const char* n : kNames)
        if (lowerName == n)
            return true;
    // Searching backwards from position 0 can match only a prefix, so whatever follows the colon
    // is not checked here.
    return lowerName.rfind("processid:", 0) == 0;
}

} // namespace

// name is written only when the result is true. A lone "-" is too short for any form and so ends
// up as a file name, while "--" fails the first test and passes the second as a switch named "-".
bool IsSwitchParameter(const std::string& arg, std::string& name) {
    if (arg.size() >= 3 && arg.compare(0, 2, "--") == 0) {
        name = arg.substr(2);
        return true;
    }
    if (arg.size() >= 2 && arg[0] == '-') {
        name = arg.substr(1);
        return true;
    }
    // "/nosplash" is accepted and "/home/a.kd2" is not. The name is lowered for the lookup only;
    // the caller gets it in its original case.
    if (arg.size() >= 2 && arg[0] == '/' && IsKnownSlashSwitch(Lower(arg.substr(1)))) {
        name = arg.substr(1);
        return true;
    }
    return false;
}

void CommandLineParser::Parse(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i)
        ParseParam(args[i], i + 1 == args.size());
}

// The number of a processid switch starts at offset 10, the length of its prefix: "processid:42"
// gives 42, and text that does not start with a number gives 0.
void CommandLineParser::ParseParam(const std::string& arg, bool last) {
    std::string name;
    const bool isSwitch = IsSwitchParameter(arg, name);
    // The system's own switches first, then the framework's; the splash flag
    // that the framework's Automation/Embedding switches clear is put back
    // when they were the last parameter.
    const bool splashBefore = showSplash;
    if (isSwitch) {
        const std::string lower = Lower(name);
        if (lower == "regserver")
            regserver = true;
        else if (lower == "unregserver")
            unregserver = true;
        else if (lower == "nosplash")
            showSplash = false;
        else if (lower == "nocrashhandler")
            nocrashhandler = true;
        else if (lower == "disablememorychecking")
            disablememorychecking = true;
        else if (lower == "routerdiagnostics")
            routerdiagnostics = true;
        else if (lower == "automation" || lower == "embedding") {
            if (lower == "automation")
                runAutomated = true;
            else
                runEmbedded = true;
            showSplash = false;
        } else if (lower == "kd2")
            kd2 = true;
        else if (lower.rfind("processid:", 0) == 0)
            processId = std::atoi(lower.c_str() + 10);
        else
            unknownSwitches.push_back(arg);
    } else if (!arg.empty()) {
        // An empty parameter never gets here, so the command stays FileNew unless a file is really
        // named.
        fileName = arg;
        shellCommand = ShellCommand::FileOpen;
    }
    // What returns is the value from before this parameter, not simply true: "-embedding" alone
    // leaves the splash on, "-nosplash -embedding" leaves it off, and "-embedding a.kd2" leaves it
    // off because the switch was not last.
    if (last && isSwitch) {
        const std::string lower = Lower(name);
        if (lower == "automation" || lower == "embedding")
            showSplash = splashBefore;
    }
}

RestoredPlacement RestorePlacementRules(const PlacementValues& stored, int screenWidth,
                                        int screenHeight, int iconWidth, int iconHeight) {
    RestoredPlacement r;
    const int values[] = {stored.flags, stored.x1, stored.y1, stored.x2, stored.y2};
    // A single -1 rejects the whole rectangle, and the zeros of r then stay in place.
    r.apply = std::none_of(std::begin(values), std::end(values), [](int v) { return v == -1; });
    if (r.apply) {
        r.flags = stored.flags;
        r.left = stored.x1;
        r.top = stored.y1;
        r.right = stored.x2;
        r.bottom = stored.y2;
        // On a screen 1920 wide with an icon 32 wide, a left edge of 2000 becomes 1888. Smaller
        // values, negative ones included, pass unchanged.
        if (r.left >= screenWidth - iconWidth)
            r.left = screenWidth - iconWidth;
        if (r.top >= screenHeight - iconHeight)
            r.top = screenHeight - iconHeight;
    }
    // This is decided even when the rectangle was rejected, so showCmd is set whatever apply says;
    // a maximized state (3) passes through.
    r.showCmd = (stored.showCmd == kSwMinimize || stored.showCmd == kSwShowMinimized)
                    ? kSwShow
                    : stored.showCmd;
    return r;
}

// RestorePlacementRules passes 0 through, so saving it as it is would bring the window back hidden
// at the next start.
int SavedShowCommand(int showCmd) {
    return showCmd == kSwHide ? kSwShow : showCmd;
}

const std::vector<std::string>& ErrorLogNames() {
    static const std::vector<std::string> names = {"load_error.txt", "simulation_error.txt",
                                                   "equation_error.txt",
                                                   "load_Input_IOCell_error.txt"};
    return names;
}

int DeleteErrorLogs(const std::string& logFolder) {
    int deleted = 0;
    for (const std::string& name : ErrorLogNames()) {
        std::error_code ec;
        // The error_code overload returns false without throwing, both for a file that is not
        // there and for a failed removal; neither is counted and the loop goes on.
        if (fs::remove(fs::path(logFolder) / name, ec))
            ++deleted;
    }
    return deleted;
}

// The stamp takes 13 characters, well within the buffer. It resolves to the minute, so two calls
// in the same minute give the same name.
std::string RecoveryStampName(const std::tm& localTime) {
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%m-%d-%y %H%M", &localTime);
    return std::string("Recover ") + stamp + ".kd2";
}

bool MoveRecoveryAside(const std::string& recoveryFolder, const std::tm& localTime) {
    const fs::path from = fs::path(recoveryFolder) / "Recover.kd2";
    const fs::path to = fs::path(recoveryFolder) / RecoveryStampName(localTime);
    std::error_code ec;
    // The test for an existing target matters because a rename on POSIX systems replaces the
    // target, which would lose a recovery file moved earlier in the same minute.
    if (!fs::is_regular_file(from, ec) || fs::exists(to, ec))
        return false;
    fs::rename(from, to, ec);
    return !ec;
}

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* WhatsThisTopicText(int topic) {
    struct Topic {
        int id;
        const char* text;
    };
    static constexpr Topic kTopics[] = {
        {1518, "Contact\n\nA contact of a CAM or an IO cell. Click it to start a wire and click "
               "another contact to end it. Signal generators and oscilloscope probes are "
               "attached to contacts."},
        {1520, "Chip\n\nA chip of the circuit: the CAMs placed inside it use its resources. "
               "Double-click it for its settings (clocks, address, options); drag it to move "
               "it with its CAMs; right-click it for its commands."},
        {1523, "Wire\n\nA wire joins contacts of one net. Drag one of its inner segments "
               "sideways to move it; right-click it to change its route method, colour and "
               "label; double-click it to select its whole net."},
        {1524, "Signal Generator\n\nDrives the contact it is attached to during a "
               "simulation. Double-click it to choose its waveform and settings."},
        {1525, "Oscilloscope Probe\n\nRecords the contact it is attached to in one of the "
               "oscilloscope's four channels. Double-click it to show the oscilloscope."},
        {1526, "Wire Label\n\nThe name of a net, shown beside its wires. The wire's context "
               "menu hides or shows it."},
        {1527, "CAM\n\nA configurable analog module placed in a chip. Double-click it to set "
               "its parameters; right-click it for its commands; drag it to move it."},
        {1528, "Chip\n\nA chip of the circuit. Right-click it for its commands; Edit > "
               "Active Chip Settings... sets the clocks and options of the active chip."},
        {1529, "IO Cell\n\nAn input or output cell of the chip, joining one of its pins to "
               "the CAMs. Double-click it to set its parameters."},
        {1530, "Schematic\n\nThe circuit's sheet. Drag over it to select with a rubber band; "
               "right-click it for the sheet's commands; double-click it for the "
               "Preferences."},
        {1536, "Resource Meter\n\nThe chip's resources in use and its estimated power. Its "
               "button opens and closes it; a row selects the CAMs that use that resource."},
    };
    for (const Topic& t : kTopics)
        if (t.id == topic)
            return t.text;
    return nullptr;
}

// Every fixed number returned here has an entry in kTopics; a new one needs an entry too, or
// WhatsThisTopicText answers null for it.
int WhatsThisTopic(int objectType, bool chipUnderPoint, int labelHelpId) {
    switch (objectType) {
    case 1:
        return chipUnderPoint ? 1520 : 1528;
    case 2:
        return 1518;
    case 4:
    case 5:
        return 1523;
    case 6:
        return 1527;
    case 7:
        return 1524;
    case 8:
        return 1525;
    // The label's id is handed on unchecked, so its text depends on that id being in kTopics.
    case 10:
        return labelHelpId;
    case 11:
        return 1529;
    case 12:
        return 1536;
    // Type 0 and numbers without a case, such as 3 and 9, get the sheet's own topic.
    default:
        return 1530;
    }
}
