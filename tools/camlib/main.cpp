// camlib: the developer tool of the suite's CAM library (docs/cam-library.md).
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cam/CAMg.h"
#include "ccode/McuFileCodeOptions.h"
#include "document/CircuitFile.h"
#include "foundation/FileRead.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "tools/camlib/CamLibrary.h"
#include "tools/camlib/Examples.h"
#include "tools/camlib/LibraryCheck.h"

namespace {

// Returns 2 so that a caller can write `return Usage()`. The tool's exit statuses are 0 for a run
// without problems, 1 for one that found or met a problem, and 2 for a command line it cannot act
// on.
int Usage() {
    std::cerr << "usage: camlib tune FILE.cam ...\n"
                 "       camlib check [--part PART] [--steps N] FILE.cam ...\n"
                 "       camlib pack SOURCE_LIBRARIES TARGET_LIBRARIES\n"
                 "       camlib doc LIBRARIES [DOCUMENT.md]\n"
                 "       camlib example all FOLDER | NAME OUT.kd2\n";
    return 2;
}

// The given files, the .cam files of given folders.
std::vector<std::string> Expand(const std::vector<std::string>& args) {
    // The order of the arguments is kept, with the files of a folder standing where the folder was
    // named. A path that is not a folder passes unchecked, so a missing file is reported by
    // whatever reads it later.
    std::vector<std::string> files;
    for (const std::string& a : args) {
        if (std::filesystem::is_directory(a)) {
            for (const std::string& f : camlib::CamFilesIn(a))
                files.push_back(f);
        } else {
            files.push_back(a);
        }
    }
    return files;
}

// A file that fails is reported and the next one is still tuned; the status stays 1 from the first
// failure on.
int Tune(const std::vector<std::string>& args) {
    int status = 0;
    for (const std::string& path : Expand(args)) {
        const camlib::TuneReport r = camlib::TuneSourceFile(path);
        if (!r.message.empty()) {
            std::cerr << r.message << "\n";
            status = 1;
            continue;
        }
        // A model of kModelLibrary is shown by its number alone, as in "model 12"; a model of
        // another library has that library's name added.
        std::cout << path << ": "
                  << (r.modelId < 0 ? std::string("no model")
                      : r.library == camlib::kModelLibrary
                          ? "model " + std::to_string(r.modelId)
                          : "model " + std::to_string(r.modelId) + " of " + r.library)
                  << (r.changed ? ", written" : ", unchanged") << "\n";
    }
    return status;
}

// Options may stand anywhere among the files. The checks of all files share one Session, and a
// problem in one file sets the status without stopping the rest.
int Check(const std::vector<std::string>& args) {
    std::string part;
    int steps = 100;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--part" || args[i] == "-part") && i + 1 < args.size())
            part = args[++i];
        else if ((args[i] == "--steps" || args[i] == "-steps") && i + 1 < args.size()) {
            const std::string& n = args[++i];
            const auto read = std::from_chars(n.data(), n.data() + n.size(), steps);
            // The number must use up the whole argument: "20" is taken, "20x" stops at the x and
            // is refused, and "-5" reads but is refused as negative. 0 is allowed and leaves out
            // the step comparison.
            if (read.ec != std::errc() || read.ptr != n.data() + n.size() || steps < 0)
                return Usage();
        } else
            files.push_back(args[i]);
    }
    const std::string bin = Folders::ProgramFolder();
    camlib::Session session({bin, Folders::LibrariesFolder()});
    int status = 0;
    for (const std::string& path : Expand(files)) {
        // This CAM serves only for the header data: the module id, the part numbers and the
        // simulation equations. The checks below are given the path, not this object.
        CAMg header("check", nullptr);
        if (header.LoadCAMFromFile(path) != 0) {
            std::cout << path << ": does not read: " << header.GetMessageText() << "\n";
            status = 1;
            continue;
        }
        std::vector<std::string> parts =
            part.empty() ? camlib::PartNumbersOf(header) : std::vector<std::string>{part};
        std::cout << path << " (" << header.GetModuleId() << ")\n";
        // Routing is tried on every listed part, while the dialog, range and step checks below run
        // on the first part only.
        for (const std::string& p : parts) {
            const camlib::RouteOutcome routed = camlib::RouteAlone(session, path, p);
            std::cout << "  " << p << ": " << (routed.routed ? "routed" : "NOT ROUTED")
                      << ", stream " << routed.streamBytes << " bytes\n";
            for (const std::string& problem : routed.problems)
                std::cout << "    " << problem << "\n";
            status |= routed.problems.empty() ? 0 : 1;
        }
        // Also guards the parts.front() calls below, which need a non-empty list. With --part the
        // list has exactly one entry, so this concerns modules whose own list is empty.
        if (parts.empty()) {
            std::cout << "  lists no part number\n";
            status = 1;
            continue;
        }
        for (const std::string& problem : camlib::CheckDialogs(session, path, parts.front())) {
            std::cout << "  dialog: " << problem << "\n";
            status = 1;
        }
        for (const std::string& problem :
             camlib::CheckRealisedRanges(session, path, parts.front())) {
            std::cout << "  range: " << problem << "\n";
            status = 1;
        }
        if (steps > 0 && camlib::DeclaredModelId(header.GetSimEquationsText()) < 0) {
            // An IO-cell module that simulates by its own equations only.
            std::cout << "  no KD20.sim model: its own simulation equations\n";
        } else if (steps > 0) {
            // 25 steps share one random parameter set, so the default of 100 steps covers four
            // sets. The seed is fixed, so that a reported difference can be met again by running
            // the same command.
            const camlib::StepOutcome s =
                camlib::CompareSteps(session, path, parts.front(), steps, 25, 18);
            std::cout << "  model " << s.modelId << ": " << s.steps << " steps, largest difference "
                      << s.largest << "\n";
            for (const std::string& problem : s.problems)
                std::cout << "  steps: " << problem << "\n";
            status |= s.problems.empty() ? 0 : 1;
        }
    }
    return status;
}

// The library's example circuits, made from the installed library.
int Example(const std::vector<std::string>& args) {
    const std::string bin = Folders::ProgramFolder();
    camlib::Session session({bin, Folders::LibrariesFolder()});
    // "all" is taken before any example name, and args[1] is then a folder; otherwise args[1] is
    // the circuit file to write.
    if (args[0] == "all") {
        const int n =
            camlib::WriteLibraryExamples(session.Sheet(), Folders::LibrariesFolder(), args[1]);
        std::cout << n << " examples written\n";
        return 0;
    }
    if (!camlib::BuildLibraryExample(args[0], session.Sheet(), Folders::LibrariesFolder())) {
        std::cerr << "There is no example " << args[0] << ":";
        for (const camlib::LibraryExample& e : camlib::LibraryExamples())
            std::cerr << " " << e.name;
        std::cerr << "\n";
        return 2;
    }
    // Set before SaveCircuit, so that the code options already refer to the new file's place when
    // the circuit is written.
    Singleton<McuFileCodeOptions>::Instance().SetOutputFoldersBeside(args[1]);
    std::string error;
    if (!SaveCircuit(session.Sheet(), args[1], &error)) {
        std::cerr << error << "\n";
        return 1;
    }
    return 0;
}

// With the library alone the tables go to standard output; with a document they replace the part
// between its markers.
int Doc(const std::vector<std::string>& args) {
    const std::string tables = camlib::LibraryTables(args[0]);
    if (args.size() < 2) {
        std::cout << tables;
        return 0;
    }
    FileReadResult read = ReadRegularFile(args[1], 1 << 22);
    if (read.status != FileReadResult::Status::Ok) {
        std::cerr << "Cannot read " << args[1] << "\n";
        return 1;
    }
    // The text is edited in memory and written only after this succeeds, so a document without
    // markers stays as it was.
    if (!camlib::ReplaceLibraryTables(read.data, tables)) {
        std::cerr << args[1] << " has no library markers\n";
        return 1;
    }
    FileResult written = WriteFileAtomically(args[1], read.data);
    if (!written) {
        std::cerr << written.error << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    const std::string command = args.front();
    args.erase(args.begin());
    // A KvError thrown anywhere below a command ends here as one message and status 1.
    try {
        // A known command with the wrong number of arguments matches no branch and falls through
        // to Usage, as "doc a b c" does.
        if (command == "tune" && !args.empty())
            return Tune(args);
        if (command == "check" && !args.empty())
            return Check(args);
        if (command == "pack" && args.size() == 2) {
            std::cout << camlib::PackLibrary(args[0], args[1]) << " modules written\n";
            return 0;
        }
        if (command == "doc" && !args.empty() && args.size() <= 2)
            return Doc(args);
        if (command == "example" && args.size() == 2)
            return Example(args);
    } catch (const KvError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return Usage();
}
