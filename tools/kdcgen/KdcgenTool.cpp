/*
 * Turns a command line into one of two jobs: writing the example circuit, or loading a circuit and
 * generating its C code. RunKdcgen parses the arguments first, so a line that does not parse ends
 * with status 2 before a sheet exists. Both jobs then set up a Session, which sends the model's
 * messages to the error stream, and work on process-wide singletons such as McuFileCodeOptions. In
 * Generate the order matters: load the circuit, lay the command-line options over its own, check
 * for existing files, then write.
 */
#include "tools/kdcgen/KdcgenTool.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>

#include "cam/CamLibraryIndex.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/McuFileFormatter.h"
#include "ccode/McuFileWriter.h"
#include "ccode/ModelServices.h"
#include "circuit/ChipManager.h"
#include "document/CircuitFile.h"
#include "document/SchematicSheet.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "tools/kdcgen/CCodeExample.h"

namespace {

int Usage(std::ostream& err) {
    err << "usage: kdcgen [options] FILE.kd2 [FOLDER]\n"
           "       kdcgen example OUT.kd2\n"
           "options: --prefix TEXT  --truncate N  --crc none|speed|size  --force-chip-clocks\n"
           "         --api NAME  --cam NAME  --api-header NAME  --api-source NAME\n"
           "         --cam-header NAME  --cam-source NAME\n"
           "         --primary CHIP=on|off  --clocks CHIP=on|off  --buffer CHIP=SIZE\n"
           "         --grow CHIP=SIZE:STEP  --force\n";
    return 2;
}

// Messages of the model go to the error stream (plain text), answered with OK.
class StreamSink : public MessageSink {
public:
    explicit StreamSink(std::ostream& err) : m_err(err) {}
    MessageReply Show(const MessageRequest& request) override {
        std::string text = request.text;
        if (request.isRichText) {
            // Keep the words: drop control words and braces, paragraph marks as line ends.
            std::string plain;
            // For example the text "\b Bad\par" comes out as a blank, "Bad" and a line end: the
            // control word is skipped up to the blank after it, and that blank is kept as text.
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (text.compare(i, 4, "\\par") == 0) {
                    plain += '\n';
                    i += 3;
                } else if (text[i] == '\\') {
                    while (i + 1 < text.size() && text[i + 1] != ' ' && text[i + 1] != '\\' &&
                           text[i + 1] != '\n')
                        ++i;
                } else if (text[i] != '{' && text[i] != '}' && text[i] != '\n') {
                    plain += text[i];
                }
            }
            text = plain;
        }
        m_err << text << "\n";
        return MessageReply{};
    }

private:
    std::ostream& m_err;
};

// What the program installs at start-up for a headless run.
struct Session {
    explicit Session(std::ostream& err) : sink(err) {
        InstallMessageSink(&sink);
        InstallModelServices(ModelPart::Routing | ModelPart::ChipServices | ModelPart::CCode);
    }
    // The circuit is cleared while the sink is still installed, so a message raised on the way has
    // somewhere to go; the pointer is then withdrawn before sink itself is destroyed.
    ~Session() {
        sheet.ClearCircuit();
        InstallMessageSink(nullptr);
    }
    StreamSink sink;
    SchematicSheet sheet;
};

// The design checks while a circuit is opened for its code: the design-rule
// section is read, and its damage named, as KD20's open reads it (the example
// is made without them, as it always was).
struct DesignChecksInstalled {
    DesignChecksInstalled() { InstallModelServices(ModelPart::DesignChecks); }
    ~DesignChecksInstalled() { UninstallModelServices(ModelPart::DesignChecks); }
    // A copy would uninstall the checks a second time, the first time while the other holder still
    // needs them.
    DesignChecksInstalled(const DesignChecksInstalled&) = delete;
    DesignChecksInstalled& operator=(const DesignChecksInstalled&) = delete;
};

struct ChipSetting {
    std::string chip;
    std::string value;
};

// An empty string stands for an option not given, and names holds a key only for a file that was
// named; ApplyOptions then leaves the circuit's own value. The lists keep the order of the command
// line, so a later setting for the same chip is applied after an earlier one.
struct Arguments {
    std::string prefix, truncate, crc;
    bool forceChipClocks = false, force = false;
    std::map<std::string, std::string> names; // apiH, apiC, modH, modC
    std::vector<ChipSetting> primary, clocks, buffer, grow;
    std::vector<std::string> positional;
};

// Splits "CHIP=VALUE"; false without "=".
bool SplitSetting(const std::string& text, ChipSetting& s) {
    // The last "=" divides, so a chip name may hold one itself: "A=B=on" gives chip "A=B" and
    // value "on". "=on" is refused for its empty name, while "Dyn1=" passes with an empty value
    // that ApplyOptions turns down later.
    const std::size_t eq = text.rfind('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    s = {text.substr(0, eq), text.substr(eq + 1)};
    return true;
}

bool ParseArguments(const std::vector<std::string>& args, Arguments& a, std::ostream& err) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as the option's value and moves i past it. arg refers to the
        // option's own element, so messages still name the option after i has moved.
        auto value = [&](std::string& target) {
            if (i + 1 >= args.size()) {
                err << "kdcgen: " << arg << " needs a value\n";
                return false;
            }
            target = args[++i];
            return true;
        };
        auto setting = [&](std::vector<ChipSetting>& list) {
            std::string text;
            ChipSetting s;
            if (!value(text))
                return false;
            if (!SplitSetting(text, s)) {
                err << "kdcgen: " << arg << " takes CHIP=VALUE, not \"" << text << "\"\n";
                return false;
            }
            list.push_back(s);
            return true;
        };
        bool ok = true;
        // --api and --cam give one name to both the header and the source. Options are taken in
        // order, so "--api Host --api-source Impl" ends as Host for the header and Impl for the
        // source, while the reverse order gives Host for both.
        if (arg == "--prefix")
            ok = value(a.prefix);
        else if (arg == "--truncate")
            ok = value(a.truncate);
        else if (arg == "--crc")
            ok = value(a.crc);
        else if (arg == "--force-chip-clocks")
            a.forceChipClocks = true;
        else if (arg == "--force")
            a.force = true;
        else if (arg == "--api")
            ok = value(a.names["apiH"]) && (a.names["apiC"] = a.names["apiH"], true);
        else if (arg == "--cam")
            ok = value(a.names["modH"]) && (a.names["modC"] = a.names["modH"], true);
        else if (arg == "--api-header")
            ok = value(a.names["apiH"]);
        else if (arg == "--api-source")
            ok = value(a.names["apiC"]);
        else if (arg == "--cam-header")
            ok = value(a.names["modH"]);
        else if (arg == "--cam-source")
            ok = value(a.names["modC"]);
        else if (arg == "--primary")
            ok = setting(a.primary);
        else if (arg == "--clocks")
            ok = setting(a.clocks);
        else if (arg == "--buffer")
            ok = setting(a.buffer);
        else if (arg == "--grow")
            ok = setting(a.grow);
        else if (arg.size() > 1 && arg[0] == '-') {
            err << "kdcgen: unknown option " << arg << "\n";
            return false;
        } else
            a.positional.push_back(arg);
        if (!ok)
            return false;
    }
    return true;
}

// A whole number from 0 up; false for anything else.
bool ParseCount(const std::string& text, int& n) {
    // Nine digits at most keep the value at 999999999 or below, which fits a 32-bit int, so atoi
    // cannot overflow. A sign, a blank or a decimal point is refused as well.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    n = std::atoi(text.c_str());
    return true;
}

chip& FindChip(const std::string& name) {
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        if (c->GetName() == name)
            return *c;
    throw KvError("The circuit has no chip named \"" + name + "\".");
}

bool OnOff(const ChipSetting& s) {
    if (s.value == "on")
        return true;
    if (s.value == "off")
        return false;
    throw KvError("The setting of chip \"" + s.chip + "\" must be on or off, not \"" + s.value +
                  "\".");
}

// The options of the command line over the circuit's.
void ApplyOptions(const Arguments& a, const std::string& folder) {
    // Settings take effect one by one, so a KvError half way leaves the earlier ones in the
    // singleton; Generate then ends without writing the code files.
    McuFileCodeOptions& o = Singleton<McuFileCodeOptions>::Instance();
    if (!a.prefix.empty())
        o.SetPrefix(a.prefix);
    if (!a.truncate.empty()) {
        int n = 0;
        if (!ParseCount(a.truncate, n) || n < 1)
            throw KvError("--truncate takes a length of 1 or more, not \"" + a.truncate + "\".");
        o.SetTruncate(true);
        o.SetTruncateCount(n);
    }
    if (!a.crc.empty()) {
        const std::map<std::string, int> modes = {
            {"none", kCrc16None}, {"speed", kCrc16SpeedOptimized}, {"size", kCrc16SizeOptimized}};
        auto it = modes.find(a.crc);
        if (it == modes.end())
            throw KvError("--crc takes none, speed or size, not \"" + a.crc + "\".");
        o.SetCrc16Mode(it->second);
    }
    if (a.forceChipClocks)
        o.SetForceChipClocksOn(true);
    // Starts from the names already in the options, so a file not named on the command line keeps
    // its name; the folder is replaced in every case.
    McuOutputFiles files = o.GetOutputFiles();
    files.useCircuitDir = false;
    files.directory = folder;
    // The nested conditional picks the member to assign to. Its last branch takes any key other
    // than the first three, so a key added to Arguments::names needs a branch of its own.
    for (const auto& [key, name] : a.names)
        (key == "apiH"   ? files.apiH
         : key == "apiC" ? files.apiC
         : key == "modH" ? files.modH
                         : files.modC) = name;
    o.SetOutputFiles(files);
    for (const ChipSetting& s : a.primary)
        o.SetPrimaryOn(FindChip(s.chip), OnOff(s));
    for (const ChipSetting& s : a.clocks)
        o.SetClocksOn(FindChip(s.chip), OnOff(s));
    for (const ChipSetting& s : a.buffer) {
        int size = 0;
        if (!ParseCount(s.value, size))
            throw KvError("--buffer takes CHIP=SIZE, not \"" + s.value + "\".");
        o.SetReconfigSettings(FindChip(s.chip), {false, size, 64});
    }
    for (const ChipSetting& s : a.grow) {
        // "16:8" gives size 16 and step 8. These settings come after those of --buffer, so for a
        // chip named in both the growing buffer is set last.
        const std::size_t colon = s.value.find(':');
        int size = 0, step = 0;
        if (colon == std::string::npos || !ParseCount(s.value.substr(0, colon), size) ||
            !ParseCount(s.value.substr(colon + 1), step))
            throw KvError("--grow takes CHIP=SIZE:STEP, not \"" + s.value + "\".");
        o.SetReconfigSettings(FindChip(s.chip), {true, size, step});
    }
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int Example(const std::vector<std::string>& positional, std::ostream& out, std::ostream& err) {
    if (positional.size() != 2)
        return Usage(err);
    Session session(err);
    // The example's CAMs are the test modules of cam/tests/data/, its library:
    // their paths are kept relative to it.
    const LibrariesFolderScope library(Singleton<CamLibraryIndex>::Instance(),
                                       CCodeExampleModulesFolder());
    try {
        BuildCCodeExample(session.sheet);
    } catch (const KvError& e) {
        err << "kdcgen: " << e.what() << "\n";
        return 1;
    }
    Singleton<McuFileCodeOptions>::Instance().SetOutputFoldersBeside(positional[1]);
    std::string error;
    // The library scope is still open here, so the module paths are kept relative to that folder
    // during the save too.
    if (!SaveCircuit(session.sheet, positional[1], &error)) {
        err << "kdcgen: " << error << "\n";
        return 1;
    }
    out << "wrote " << positional[1] << "\n";
    return 0;
}

int Generate(const Arguments& a, std::ostream& out, std::ostream& err) {
    const std::string& path = a.positional[0];
    std::string folder = a.positional.size() > 1 ? a.positional[1] : FolderOf(path);
    if (folder.back() != '/')
        folder += '/';
    DesignChecksInstalled checks;
    Session session(err);
    OpenResult opened = OpenCircuit(session.sheet, path);
    if (!opened.Ok()) {
        err << "kdcgen: " << path << " could not be loaded:\n";
        session.sink.Show(MessageRequest{opened.report, true, "", kMbOk, "", nullptr});
        return 1;
    }
    // What the load left out or mended, as KD20's notice after an open.
    err << opened.notice;
    Singleton<McuFileHeaderEnvironment>::Instance().circuitTitle = FileNameOf(path);
    McuFileWriter writer;
    try {
        // FilesExist is asked after the options are applied, because they settle the folder and
        // the names it has to look for.
        ApplyOptions(a, folder);
        if (!a.force && writer.FilesExist())
            throw KvError("The C code files already exist in " + folder +
                          "; give --force to replace them.");
    } catch (const KvError& e) {
        err << "kdcgen: " << e.what() << "\n";
        return 1;
    }
    std::error_code made;
    // A folder that is already there sets no error code, so made is true only when the folder
    // could not be made.
    std::filesystem::create_directories(folder, made);
    if (made) {
        err << "kdcgen: cannot make the folder " << folder << ": " << made.message() << "\n";
        return 1;
    }
    McuGenerationResult result = writer.WriteFiles();
    for (const std::string& w : result.warnings)
        err << "kdcgen: " << w << "\n";
    // Listed before the result is judged, so a run that fails part way still names the files
    // reported as written.
    for (const std::string& written : result.written)
        out << "wrote " << written << "\n";
    if (!result.ok) {
        err << "kdcgen: " << result.error << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int RunKdcgen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Arguments a;
    if (!ParseArguments(args, a, err))
        return 2;
    // Only the first positional word is compared, so a circuit file really called example has to
    // be given as "./example".
    if (!a.positional.empty() && a.positional[0] == "example")
        return Example(a.positional, out, err);
    if (a.positional.empty() || a.positional.size() > 2)
        return Usage(err);
    return Generate(a, out, err);
}
