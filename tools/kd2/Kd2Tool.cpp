/*
 * Runs one verb of the command line and turns its outcome into an exit status. RunKd2 chooses the
 * verb by name and argument count. Unpack and pack handle a file's lines without a model, while
 * the other verbs in this code set up a Session, fill its sheet from a file or from example code,
 * and then count, save, check or simulate it. Results go to the out stream, failures and model
 * messages to err. Chips, CAMs, nets and scope data sit in process-wide singletons beside the
 * sheet, so two Sessions alive at once would share them.
 */
#include "tools/kd2/Kd2Tool.h"
#include "foundation/CFormat.h"
#include "tools/kd2/Kd2Session.h"
#include "tools/kd2/SheetLayout.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamLibraryIndex.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/ModelServices.h"
#include "circuit/ChipManager.h"
#include "document/CircuitBlocks.h"
#include "document/CircuitFile.h"
#include "document/SchematicSheet.h"
#include "foundation/FileRead.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/cStdioFileArray.h"
#include "simulator/CompiledSimServices.h"
#include "simulator/ProbeSet.h"
#include "simulator/SimulationCommands.h"
#include "simulator/oScope.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"

namespace {

// Returns the usage status itself, so a caller can print the text and leave with one "return
// Usage(err)".
int Usage(std::ostream& err) {
    err << "usage: kd2 unpack FILE.kd2 [OUT.txt]\n"
           "       kd2 pack IN.txt OUT.kd2\n"
           "       kd2 info FILE.kd2\n"
           "       kd2 resave IN.kd2 OUT.kd2\n"
           "       kd2 example zephan|nimb|both|lowpass OUT.kd2\n"
           "       kd2 example all FOLDER\n"
           "       kd2 simulate FILE.kd2 [--start S] [--end S] [--interpreted] [--out FOLDER]\n"
           "                    [--sim-folder DIR] [--stats] [--allow-signal-files]\n"
           "       kd2 check FILE.kd2\n"
           "       kd2 report FILE.kd2 OUT.htm\n"
           "       kd2 layout FILE.kd2\n";
    return 2;
}

// Messages of the model (the loader's notices, the CAMs' complaints) go to
// the error stream, answered with OK.
class StreamSink : public MessageSink {
public:
    // The stream is held by reference and has to outlive the sink; Session passes on the one its
    // verb was given.
    explicit StreamSink(std::ostream& err) : m_err(err) {}
    MessageReply Show(const MessageRequest& request) override {
        m_err << (request.isRichText ? ReportAsText(request.text) : request.text) << "\n";
        return MessageReply{};
    }

private:
    std::ostream& m_err;
};

// The simulator's parts that the program installs before its sheet is made:
// the live probes of the view block and the compiled models (bin/KD20.sim).
struct SimulatorParts {
    // Tied to an object's lifetime so that a verb's early return or an exception still uninstalls
    // exactly the two parts installed here.
    SimulatorParts() { InstallModelServices(ModelPart::Probes | ModelPart::SimulatorModels); }
    ~SimulatorParts() { UninstallModelServices(ModelPart::Probes | ModelPart::SimulatorModels); }
};

// What the program installs at start-up for a headless run.
struct Session {
    // This body runs after all members are built, so the sheet already exists when the sink and
    // the chip and C code services are installed. A message raised while the sheet itself is
    // constructed does not reach this sink.
    explicit Session(std::ostream& err) : sink(err) {
        InstallMessageSink(&sink);
        // The CAMs keep their C code (variable lists and enable states), as in the program.
        InstallModelServices(ModelPart::ChipServices | ModelPart::CCode);
    }
    // The circuit is emptied first, while the sink is still installed and the simulator parts are
    // alive, so a message raised during the clearing still has a stream to go to. The sink is then
    // taken out before the member it points to is destroyed.
    ~Session() {
        sheet.ClearCircuit();
        InstallMessageSink(nullptr);
    }
    // The order of these members matters: they are built from the top and destroyed from the
    // bottom. The simulator parts are therefore in place before the sheet is made and are
    // uninstalled after it is gone.
    SimulatorParts parts;
    StreamSink sink;
    SchematicSheet sheet;
};

// Adds no separator, so the line ends in the result are those the lines already carry.
std::string Join(const LineArray& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l;
    return text;
}

// Needs no Session: the reader yields the lines without building any circuit object. A negative
// result of Open means failure, and its text is then in the reader.
int Unpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    cStdioFileArray reader;
    if (reader.Open(args[1]) < 0) {
        err << reader.GetErrorText();
        return 1;
    }
    std::string text = Join(reader.GetLines());
    // With an output path nothing is printed on success; without one the text itself goes to out,
    // with nothing added, so it can be redirected.
    if (args.size() > 2) {
        if (!WriteFileAtomically(args[2], text)) {
            err << "Cannot write " << args[2] << "\n";
            return 1;
        }
        return 0;
    }
    out << text;
    return 0;
}

// Reads through the same class as Unpack and hands the lines on as they were read. The content is
// not checked to be a circuit, so an edited text that no longer loads is packed all the same.
int Pack(const std::vector<std::string>& args, std::ostream& err) {
    cStdioFileArray reader;
    if (reader.Open(args[1]) < 0) {
        err << reader.GetErrorText();
        return 1;
    }
    FileResult written = WriteCompressedLines(args[2], reader.GetLines());
    if (!written) {
        err << written.error << "\n";
        return 1;
    }
    return 0;
}

// Chips, CAMs, nodes and nets come from the singletons, wires and probes from the sheet. Call it
// while the session that loaded the circuit is alive, since the session's end clears the circuit.
void PrintCounts(std::ostream& out, SchematicSheet& sheet) {
    int cams = 0, cells = 0;
    auto& registry = Singleton<CAMManager>::Instance();
    // One registry holds both kinds: whatever is not an IO cell is counted as a CAM.
    for (auto it = registry.Begin(); it != registry.End(); ++it)
        ((*it)->GetObjectType() == kObjectIOCell ? cells : cams)++;
    auto& nets = Singleton<WireMeshManager>::Instance();
    int used = 0;
    // Entries of the net table can be free, so its size is not the number of nets: 5 entries with
    // 2 of them free print "nets: 3". The listing below skips the same entries, so its rows match
    // this count.
    for (int i = 0; i < nets.GetCount(); ++i)
        used += nets.GetEntry(i).free ? 0 : 1;
    out << "chips: " << Singleton<ChipManager>::Instance().GetCount() << "\n"
        << "CAMs: " << cams << "\n"
        << "IO cells: " << cells << "\n"
        << "wires: " << sheet.GetWires().size() << "\n"
        << "wire nodes: " << Singleton<WireNodeManager>::Instance().GetCount() << "\n"
        << "nets: " << used << "\n"
        << "scope probes: " << sheet.GetScopeProbeCount() << "\n"
        << "generator probes: " << sheet.GetGeneratorProbeCount() << "\n";
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        out << "chip " << c->GetName() << " (" << c->GetChipDataName() << ")\n";
    for (int i = 0; i < nets.GetCount(); ++i)
        if (!nets.GetEntry(i).free)
            out << "net " << nets.GetMeshName(i) << ": " << nets.GetWiresOfMesh(i).size()
                << " wires" << (nets.HasDriver(i) ? ", driven" : "") << "\n";
}

// Opens the file into the session's sheet; prints the report or notice.
bool Open(Session& session, const std::string& path, std::ostream& out, std::ostream& err) {
    // Failure and notice are told apart here: a failed load puts its report on err and makes the
    // callers return 1, while a notice comes with a circuit that did load, goes to out and does
    // not change the exit status.
    OpenResult result = OpenCircuit(session.sheet, path);
    if (!result.Ok()) {
        err << "load report:\n" << ReportAsText(result.report) << "\n";
        return false;
    }
    if (!result.notice.empty())
        out << "notice:\n" << result.notice;
    return true;
}

int Info(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Declared before the session so that it is destroyed after it: the checks are in place for
    // the load and stay until the circuit has been cleared.
    DesignChecksInstalled checks; // its notices are those of KD20's open
    Session session(err);
    if (!Open(session, args[1], out, err))
        return 1;
    out << "load report: (empty, the circuit was loaded)\n";
    PrintCounts(out, session.sheet);
    return 0;
}

// A notice from the load does not stop the save. The input path is not compared with the output
// path, so naming the same file twice replaces it.
int Resave(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Session session(err);
    if (!Open(session, args[1], out, err))
        return 1;
    std::string error;
    if (!SaveCircuit(session.sheet, args[2], &error)) {
        err << error << "\n";
        return 1;
    }
    return 0;
}

// Every place where objects of the sheet lie on each other, one line each; 3 when there is one.
int Layout(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    DesignChecksInstalled checks; // its notices are those of KD20's open
    Session session(err);
    if (!Open(session, args[1], out, err))
        return 1;
    const std::vector<std::string> faults = SheetLayoutFaults(session.sheet);
    for (const std::string& fault : faults)
        out << fault << "\n";
    // Status 3 keeps "loaded, but objects lie on each other" apart from 1, a file that did not
    // load, so a script can tell the two.
    return faults.empty() ? 0 : 3;
}

// One path serves both a single example and "all": the request becomes a list of name and path
// jobs, worked off in order. The first failure ends the run, and files saved by earlier jobs stay
// on disk.
int Example(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Session session(err);
    InstallModelServices(ModelPart::Routing); // the examples are routed before they are saved
    std::vector<std::pair<std::string, std::string>> jobs;
    // For "all" the last argument is a folder: with "out" and an example file "a.kd2" the job's
    // path is "out/a.kd2". Otherwise it is the output file itself.
    if (args[1] == "all") {
        for (const ExampleCircuit& e : ExampleCircuits())
            jobs.emplace_back(e.name, args[2] + "/" + e.fileName);
    } else {
        jobs.emplace_back(args[1], args[2]);
    }
    // The examples' CAMs come from the source tree's library: their paths are
    // kept relative to it, as a program keeps those of its own library.
    const LibrariesFolderScope library(Singleton<CamLibraryIndex>::Instance(),
                                       std::string(KV_SOURCE_DIR) + "/Libraries/");
    // The jobs share one session and one sheet. That works because BuildExampleCircuit resets the
    // sheet before it builds, so nothing of one example reaches the next file.
    for (const auto& [name, path] : jobs) {
        // Caught here and not left to RunKd2, so that the message can say which example failed. An
        // unknown name is no exception: it returns false and ends in the usage text.
        try {
            if (!BuildExampleCircuit(name, session.sheet))
                return Usage(err);
        } catch (const KvError& e) {
            err << "The example " << name << " could not be made: " << e.Text() << "\n";
            return 1;
        }
        // Repeated for each job, since the options are a singleton and would otherwise keep the
        // folders of the previous path.
        Singleton<McuFileCodeOptions>::Instance().SetOutputFoldersBeside(path);
        std::string error;
        if (!SaveCircuit(session.sheet, path, &error)) {
            err << error << "\n";
            return 1;
        }
        out << path << "\n";
    }
    return 0;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a status is added; until then such a value prints as "?".
const char* StatusText(SimulationStatus status) {
    switch (status) {
    case SimulationStatus::Completed:
        return "completed";
    case SimulationStatus::Stopped:
        return "stopped";
    case SimulationStatus::ClockError:
        return "clock error";
    case SimulationStatus::NoRate:
        return "rate below 1 Hz";
    case SimulationStatus::PreparationFailed:
        return "preparation failed";
    case SimulationStatus::NothingToSimulate:
        return "nothing to simulate";
    case SimulationStatus::TooManySteps:
        return "too many steps";
    case SimulationStatus::NotEnoughMemory:
        return "not enough memory";
    case SimulationStatus::StepFailed:
        return "a CAM step failed";
    case SimulationStatus::Loop:
        return "a loop does not simulate";
    case SimulationStatus::OutOfMemory:
        return "out of memory";
    case SimulationStatus::SignalFiles:
        return "a signal file was not read";
    }
    return "?";
}

// Accepts the text when the number takes up all of it: "0.5" passes, "5ms" fails because parsing
// stops at the "m". The empty text needs its own test, as its end pointer also stands on the
// terminator. Infinity and NaN are refused, negative numbers are not. The value is written even on
// failure, so use it after a true result.
bool ReadSeconds(const std::string& text, double& value) {
    char* end = nullptr;
    value = CStrtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(value);
}

// kd2 simulate: the circuit's simulation headless, each scope probe's trace
// written as the oscilloscope exports it (one file per channel).
int Simulate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string folder = ".", simFolder;
    bool interpreted = false, stats = false, allowSignalFiles = false;
    // The has-flags keep "not given" apart from a given 0, so that "--start 0" overrides the
    // circuit's own start time and no option leaves it alone.
    double start = 0, end = 0;
    bool hasStart = false, hasEnd = false;
    // An option with a value takes the next argument and steps over it. When that argument is
    // missing, or is not a number for --start and --end, the test fails and the chain ends in the
    // usage text, before a session is made. An option given twice keeps its last value.
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--interpreted")
            interpreted = true;
        else if (a == "--stats")
            stats = true;
        else if (a == "--allow-signal-files")
            allowSignalFiles = true;
        else if (a == "--out" && more)
            folder = args[++i];
        else if (a == "--sim-folder" && more)
            simFolder = args[++i];
        else if (a == "--start" && more && ReadSeconds(args[i + 1], start))
            hasStart = true, ++i;
        else if (a == "--end" && more && ReadSeconds(args[i + 1], end))
            hasEnd = true, ++i;
        else
            return Usage(err);
    }
    DesignChecksInstalled checks; // its notices are those of KD20's open
    Session session(err);
    // Has to follow the session, whose constructor installs the standard compiled models;
    // installed earlier, these would be the ones replaced. It comes before the load so that the
    // circuit is opened with the chosen models in place.
    if (!simFolder.empty()) {
        ModelServiceOptions models;
        models.parts = ModelPart::SimulatorModels;
        models.simulatorModels = std::make_unique<CompiledSimServices>(
            std::make_unique<CompiledSimCode>(simFolder, nullptr));
        InstallModelServices(std::move(models));
    }
    if (!Open(session, args[1], out, err))
        return 1;
    // The circuit's own settings are the starting point, and the command line overrides just what
    // it names. --interpreted can switch interpreted running on but not off.
    SimulationOptions options = SimulationOptions::Of(session.sheet.Simulation());
    if (hasStart)
        options.startTime = start;
    if (hasEnd)
        options.endTime = end;
    if (interpreted)
        options.runOnlyInterpreted = true;
    options.showEquations = 0;
    options.showStatistics = false;
    SimulationHost host;
    // The model library is bound before the run (as KD20's first run binds it for the later
    // ones): the time printed below is the run's own, its preparation included.
    if (auto* models = dynamic_cast<CompiledSimServices*>(&CamServices::Simulation()))
        models->GetCode().BindLibrary();
    // Nobody answers a question here: a signal file outside the circuit's folder
    // (and not chosen on this machine) is read only when the caller allows it.
    SignalFiles::RunSources sources;
    sources.circuitPath = args[1];
    sources.allowAll = allowSignalFiles;
    // Takes everything gathered above by now: the time range, the interpreted choice and the
    // permission for signal files. The outcome, failures included, is returned in the result, so
    // the code below runs for a failed simulation too.
    const BeginSimulationResult run = BeginSimulation(session.sheet, host, options, sources);
    ShowSimulationResult(run); // through the stream sink: a failure's text on err
    const SimulationRunResult& r = run.run;
    if (r.status == SimulationStatus::SignalFiles) {
        // The hint depends on the wording of the simulator's message: if that phrase changes, the
        // hint silently disappears. It is left out when the option was already given, since it
        // could not help then.
        err << r.message << "\n";
        if (!allowSignalFiles &&
            r.message.find("outside the circuit's folder") != std::string::npos)
            err << "(--allow-signal-files reads it)\n";
    }
    out << "simulation: " << r.steps << " steps of " << r.timeStep << " s (" << r.frequency
        << " Hz), " << r.completedSteps << " completed: " << StatusText(r.status) << "\n";
    // Based on the completed steps, so a run that broke off is not credited with its full length.
    // For example, 2000 steps of 0.001 s make 2 s, shown as 2000 ms; with 500 ms elapsed that is 4
    // x real time. The test below also keeps the division away from an elapsed time of zero.
    const double simulated = static_cast<double>(r.completedSteps) * r.timeStep;
    if (run.elapsedMs > 0 && r.completedSteps > 0)
        out << "time: " << run.elapsedMs << " ms for " << simulated * 1000 << " ms simulated ("
            << simulated * 1000 / run.elapsedMs
            << " x real time: the run with its preparation, the model library bound before)\n";
    // The sheet may have no probe set; the loop then runs over an empty list and no file is
    // written.
    ProbeSet* probes = ProbesOf(session.sheet);
    // The trace files are named after the circuit: "x/lowpass.kd2" with channel 2 and --out t
    // gives "t/lowpass_channel2.csv". Two circuits of the same stem written to one folder
    // therefore overwrite each other's traces.
    const std::string stem = std::filesystem::path(args[1]).stem().string();
    const oScope& scope = Singleton<oScope>::Instance();
    for (oProbe* probe : probes ? probes->Scopes() : std::vector<oProbe*>()) {
        const int channel = probe->GetChannel();
        // A probe may have no contact. Its trace is still written, and the contact's name in the
        // output line becomes "?".
        Contact* c = probe->GetProbedDrawable();
        const std::string path =
            (std::filesystem::path(folder) / (stem + "_channel" + std::to_string(channel) + ".csv"))
                .string();
        // The length is the completed steps, so an interrupted run exports what it reached. The
        // first file that cannot be written ends the verb, without the remaining channels and the
        // statistics.
        const FileResult written =
            WriteFileAtomically(path, scope.BuildCsvOf({channel}, r.completedSteps, r.timeStep));
        if (!written) {
            err << written.error << "\n";
            return 1;
        }
        std::string owner;
        if (auto* cam = c ? dynamic_cast<CAMg*>(c->GetOwner()) : nullptr)
            owner = cam->GetUserVisibleInstanceName() + "/";
        out << "channel " << channel << " (" << owner << (c ? c->GetName() : "?")
            << "): " << scope.Channel(channel).GetSampleCount() << " samples -> " << path << "\n";
    }
    if (stats)
        out << ReportAsText(run.statistics) << "\n";
    // The traces may have been written and the status still be 1: each ending other than Completed
    // counts as a failure for the caller.
    return r.status == SimulationStatus::Completed ? 0 : 1;
}

} // namespace

// Scans the text once and copies what is not markup. Braces vanish, escaped characters lose their
// backslash, and control words are dropped except "par", which becomes a line end. For example,
// "{\b Error\par}" gives "Error" and a newline. It is meant for rich text: in plain text braces
// and backslashes would be lost, which is why StreamSink asks isRichText first.
std::string ReportAsText(const std::string& rtf) {
    std::string text;
    int depth = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        char c = rtf[i];
        if (c == '{') {
            ++depth;
            // The font and colour tables are no text.
            if (rtf.compare(i, 9, "{\\fonttbl") == 0 || rtf.compare(i, 10, "{\\colortbl") == 0) {
                // Starts on the table's own opening brace, so the count goes to 1 at once and
                // returns to 0 at the matching one, past any nested groups. The index stops on
                // that brace and the outer loop steps over it. A table that is never closed
                // swallows the rest of the text.
                int inner = 0;
                for (; i < rtf.size(); ++i) {
                    if (rtf[i] == '{')
                        ++inner;
                    else if (rtf[i] == '}' && --inner == 0)
                        break;
                }
                --depth;
            }
            continue;
        }
        if (c == '}') {
            --depth;
            continue;
        }
        if (c == '\\' && i + 1 < rtf.size()) {
            char next = rtf[i + 1];
            // Tested before control words, because these three stand for themselves: an escaped
            // brace is text and must not be taken for a group.
            if (next == '\\' || next == '{' || next == '}') {
                text += next;
                ++i;
                continue;
            }
            // A control word is its letters, then an optional number, then at most one space that
            // belongs to it. In "\fs20 Hello" the word is "fs", "20" and the space are passed
            // over, and copying resumes at "H". A second space would be text and is kept.
            std::size_t j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
                ++j;
            std::string word = rtf.substr(i + 1, j - i - 1);
            while (j < rtf.size() &&
                   (std::isdigit(static_cast<unsigned char>(rtf[j])) || rtf[j] == '-'))
                ++j;
            if (j < rtf.size() && rtf[j] == ' ')
                ++j;
            // The whole word is compared, so "\pard", which begins with the same letters, makes no
            // line end.
            if (word == "par")
                text += '\n';
            // One short of the next unread character, because the loop's own increment follows.
            i = j - 1;
            continue;
        }
        // Raw line breaks in rich text only wrap the source; the paragraph marks make the real
        // ones.
        if (c == '\n' || c == '\r')
            continue;
        text += c;
    }
    return text;
}

int WithOpenCircuit(const std::string& path, std::ostream& out, std::ostream& err,
                    const std::function<int(SchematicSheet&)>& work) {
    // The session lives as long as this call, so the work must not keep the sheet or pointers into
    // the circuit after it returns. When the load fails the work is not called at all.
    Session session(err);
    if (!Open(session, path, out, err))
        return 1;
    return work(session.sheet);
}

// The argument counts are checked here, and the verbs index args without checking again, so a verb
// that takes a new argument needs its count changed here too. A known verb with a wrong count
// falls through to the usage text like an unknown one.
int RunKd2(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty())
        return Usage(err);
    const std::string& command = args[0];
    try {
        if (command == "unpack" && (args.size() == 2 || args.size() == 3))
            return Unpack(args, out, err);
        if (command == "pack" && args.size() == 3)
            return Pack(args, err);
        if (command == "info" && args.size() == 2)
            return Info(args, out, err);
        if (command == "resave" && args.size() == 3)
            return Resave(args, out, err);
        if (command == "example" && args.size() == 3)
            return Example(args, out, err);
        if (command == "check" && args.size() == 2)
            return RunCheckVerb(args, out, err);
        if (command == "report" && args.size() == 3)
            return RunReportVerb(args, out, err);
        if (command == "layout" && args.size() == 2)
            return Layout(args, out, err);
        // Takes any number of further arguments, since Simulate parses its options itself.
        if (command == "simulate" && args.size() >= 2)
            return Simulate(args, out, err);
    } catch (const KvError& e) {
        // The common end for a model error that a verb did not handle. The verb's Session has been
        // destroyed by the unwinding before this line runs. Exceptions of other types pass on to
        // the caller.
        err << e.Text() << "\n";
        return 1;
    }
    return Usage(err);
}
