/*
 * Edits or reports the state-driven section of one circuit file, one verb per run. RunKdstate
 * checks the verb and its number of words against a table before anything is opened; a Session
 * then loads the circuit into the model, and the verb's code works on the shared StateManager,
 * TransitionManager and StateDrivenOptions singletons. Verbs marked as edits write the circuit
 * back to the same file, and a status of 1 from the verb's function does not prevent that. A
 * KvError thrown by the verb ends the run before the save, so the file stays as it was.
 */
#include "tools/kdstate/KdstateTool.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "cam/CAMg.h"
#include "ccode/McuFileFormatter.h"
#include "ccode/ModelServices.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "circuit/chip.h"
#include "configdata/StateDrivenEditing.h"
#include "configdata/StateDrivenGeneration.h"
#include "configdata/StateDrivenOptions.h"
#include "configdata/StateDrivenPersist.h"
#include "configdata/StateManager.h"
#include "configdata/StateParamGroup.h"
#include "document/CircuitFile.h"
#include "document/SchematicSheet.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"
#include "platform/Folders.h"

namespace {

int Usage(std::ostream& err) {
    err << "usage: kdstate list CIRCUIT.kd2\n"
           "       kdstate add-chip CIRCUIT.kd2 CHIP...\n"
           "       kdstate add-khf CIRCUIT.kd2 FILE.khf...\n"
           "       kdstate add-sweep CIRCUIT.kd2 NAME CHIP CAM:PARAM=MIN:MAX:STEPS[:log]...\n"
           "       kdstate remove CIRCUIT.kd2 STATE...\n"
           "       kdstate mode CIRCUIT.kd2 individual|any\n"
           "       kdstate transition CIRCUIT.kd2 FROM TO [--primary]\n"
           "       kdstate primary CIRCUIT.kd2 LABEL on|off\n"
           "       kdstate options CIRCUIT.kd2 [--c|--khf|--cformat] "
           "[--one-file|--separate-files]\n"
           "                [--circuit-folder|--folder DIR] [--header NAME] [--source NAME]\n"
           "       kdstate generate CIRCUIT.kd2 [--force] [--folder DIR]\n";
    return 2;
}

// The messages of the model on the error stream; a question is answered Yes
// only with --force; a box with the stop icon marks the command as failed.
class StreamSink : public MessageSink {
public:
    explicit StreamSink(std::ostream& err) : m_err(err) {}
    MessageReply Show(const MessageRequest& r) override {
        m_err << r.caption << ": " << r.text << "\n";
        MessageReply reply;
        // The low four bits of the type choose the buttons and the next four the icon, so each is
        // masked before it is compared; a question matches whatever icon it carries. Boxes other
        // than Yes/No get the default reply.
        if ((r.type & 0x0F) == kMbYesNo)
            reply.button = force ? kIdYes : kIdNo;
        if ((r.type & 0xF0) == kMbIconStop)
            failed = true;
        return reply;
    }
    // Turned on only by the generate verb, after the circuit is open, so a Yes/No question asked
    // during the load is answered No even when --force was given.
    bool force = false;
    bool failed = false;

private:
    std::ostream& m_err;
};

// What the program installs at start-up, for a headless run over one file.
struct Session {
    explicit Session(std::ostream& err) : sink(err) {
        InstallMessageSink(&sink);
        InstallModelServices(Services());
        sheet.ResetForNewCircuit();
        sheet.MakeActive();
    }
    // The circuit and the state-driven data go while their services are still installed, and the
    // sink is withdrawn last, before the member it points to is destroyed. The title is cleared
    // too, as it lives in a singleton that outlasts the session.
    ~Session() {
        sheet.ClearCircuit();
        ResetStateDrivenData();
        UninstallModelServices(Services());
        Singleton<McuFileHeaderEnvironment>::Instance().circuitTitle.clear();
        InstallMessageSink(nullptr);
    }
    // The routers, the chips' services, the C code, the state-driven section over
    // the session's file and the design checks (the design-rule section is read,
    // and its damage named, as KD20's open reads it).
    ModelServiceOptions Services() {
        ModelServiceOptions options;
        options.parts = ModelPart::Routing | ModelPart::ChipServices | ModelPart::CCode |
                        ModelPart::StateDriven | ModelPart::DesignChecks;
        // The callback reads path through this whenever it is asked, so it follows the file set in
        // Open; the session must therefore stay where it was built.
        options.documentPath = [this] { return path; };
        return options;
    }
    // Opens the circuit as the dialog finds it: the states checked (a sweep
    // bound to its CAMs again), the saved transitions applied.
    bool Open(const std::string& file, std::ostream& err) {
        // Absolute, so that the circuit's folder (the default output folder)
        // is the file's own for a relative name too.
        path = Folders::FullPath(file);
        // The C files' headers name the circuit.
        const std::size_t slash = path.find_last_of('/');
        Singleton<McuFileHeaderEnvironment>::Instance().circuitTitle =
            slash == std::string::npos ? path : path.substr(slash + 1);
        // path is already set by now, so a service that asks documentPath during the load gets
        // this file.
        const OpenResult opened = OpenCircuit(sheet, file);
        if (!opened.Ok()) {
            err << "The circuit " << file << " cannot be opened.\n";
            return false;
        }
        // What the load left out or mended, as KD20's notice after an open.
        err << opened.notice;
        // The states first, so that a sweep has its sub-states again when the
        // saved transitions and marks are matched to them.
        const std::string report = ValidateAllStates();
        if (!report.empty())
            err << kStatesHeading << report;
        ApplyPendingStateDrivenTransitions();
        return true;
    }
    bool Save(std::ostream& err) {
        std::string error;
        if (!SaveCircuit(sheet, path, &error)) {
            err << error << "\n";
            return false;
        }
        return true;
    }

    StreamSink sink;
    SchematicSheet sheet;
    std::string path;
};

StateManager& States() {
    return Singleton<StateManager>::Instance();
}

TransitionManager& Transitions() {
    return Singleton<TransitionManager>::Instance();
}

chip* ChipNamed(const std::string& name) {
    return Singleton<ChipManager>::Instance().FindChip(ChipFromName(name));
}

// Every sub-state of every state, in state order.
std::vector<SubState> AllSubStates() {
    std::vector<State*> states;
    States().GetAll(states);
    return SubStatesOf(states);
}

// Takes the first sub-state whose label matches exactly. found receives a copy and keeps its old
// value when nothing matches, so callers have to go by the return value.
bool FindSubState(const std::string& label, SubState& found) {
    for (const SubState& s : AllSubStates())
        if (s.GetLabel() == label) {
            found = s;
            return true;
        }
    return false;
}

int Report(std::ostream& err, const char* heading, const std::string& lines) {
    if (lines.empty())
        return 0;
    err << heading << lines;
    return 1;
}

void List(std::ostream& out) {
    std::vector<State*> states;
    States().GetAll(states);
    for (State* s : states) {
        out << "state " << s->GetName() << " (" << s->GetTypeName() << ", Address1 "
            << s->GetAddress1() << ")\n";
        std::vector<std::string> names;
        s->AppendSubStateNames(names);
        for (const std::string& n : names) {
            // A SubState built afresh from its state and name can tell whether it is primary, so
            // the mark is not held in the object alone. The primary verb relies on this when it
            // sets the mark on a local copy.
            const SubState sub(s, n);
            out << "  sub-state " << sub.GetLabel() << (sub.IsPrimary() ? " primary" : "") << "\n";
        }
    }
    out << "mode "
        << (Transitions().GetTransMode() == TransitionManager::kIndividual ? "individual" : "any")
        << "\n";
    std::vector<Transition*> transitions;
    Transitions().GetAll(transitions);
    for (Transition* t : transitions)
        out << "transition " << t->GetFromLabel() << " to " << t->GetToLabel()
            << (t->IsPrimary() ? " primary" : "") << "\n";
    const StateDrivenOptions& o = Singleton<StateDrivenOptions>::Instance();
    out << "output "
        << (o.GetOutputCCode() ? "c"
            : o.GetOutputKHF() ? "khf"
                               : "cformat")
        << "\n"
        << "files " << (o.GetAllRawInOneFile() ? "one" : "separate") << "\n"
        << "folder " << o.GetOutputDirectory() << "\n"
        << "header " << o.GetFileH() << ".h\n"
        << "source " << o.GetFileC() << ".c\n";
}

// "CAM:PARAM=MIN:MAX:STEPS[:log]" into the group; the reason when it cannot.
std::string AddSweepSpec(StateParamGroup& group, chip& c, const std::string& spec) {
    // For "Gain1:G=0.1:10:5:log" the first colon is at 5 and the equals sign at 7, which gives CAM
    // "Gain1", parameter "G" and the parts "0.1", "10", "5" and "log". "A=1:2:3" is refused
    // because its equals sign comes before the first colon.
    const std::size_t colon = spec.find(':'), eq = spec.find('=');
    if (colon == std::string::npos || eq == std::string::npos || eq < colon)
        return "A sweep is CAM:PARAM=MIN:MAX:STEPS[:log], not \"" + spec + "\".";
    const std::string camName = spec.substr(0, colon);
    const std::string param = spec.substr(colon + 1, eq - colon - 1);
    std::vector<std::string> parts;
    for (std::size_t at = eq + 1;;) {
        const std::size_t next = spec.find(':', at);
        // For the last part next is npos, and substr with that length takes the rest of the text.
        parts.push_back(spec.substr(at, next == std::string::npos ? next : next - at));
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    double min = 0, max = 0;
    int steps = 0;
    if (parts.size() < 3 || parts.size() > 4 || !StringToReal(parts[0], min) ||
        !StringToReal(parts[1], max) || !StringToInt(parts[2], steps) ||
        (parts.size() == 4 && parts[3] != "log" && parts[3] != "linear"))
        return "A sweep is CAM:PARAM=MIN:MAX:STEPS[:log], not \"" + spec + "\".";
    // The first CAM with the name settles the matter: if it lacks the parameter, the function
    // stops there. An empty string is the sign of success, and the group is changed only on that
    // path.
    for (CAMg* cam : StateParamGroup::CamsOfChip(&c)) {
        if (cam->GetUserVisibleInstanceName() != camName)
            continue;
        for (const Dialog_Value& v : cam->GetCurrentDialogItemList().values)
            if (v.name == param) {
                ParameterGroup g(param);
                g.SetMin(min);
                g.SetMax(max);
                g.SetNumberOfSteps(steps);
                g.SetLogFlag(parts.size() == 4 && parts[3] == "log" ? 1 : 0);
                group.AddGroup(cam, g);
                return std::string();
            }
        return "The CAM '" + camName + "' has no parameter '" + param + "'.";
    }
    return "The chip '" + c.GetName() + "' has no CAM '" + camName + "'.";
}

int AddChips(const std::vector<std::string>& names, std::ostream& err) {
    std::string report;
    for (const std::string& name : names) {
        chip* c = ChipNamed(name);
        if (!c) {
            err << "The circuit has no chip '" << name << "'.\n";
            return 1;
        }
        // Has to come before AddChipStates, so that each chip is taken with its own ID1 as the
        // active address. A name that is not found ends the loop, but what was admitted before it
        // stays and is saved, since the status is 1 and not 2.
        States().SetCurrentAddress1(c->GetID1());
        report += AddChipStates({c});
    }
    return Report(err, kChipsHeading, report);
}

int AddKhf(const std::vector<std::string>& paths, std::ostream& err) {
    std::string report;
    for (const std::string& path : paths) {
        // The file's own address becomes the active one, when it can be read.
        StateKhfFile probe;
        // The probe is used for its address only; the admission below is given the path and not
        // this object. If reading fails, the address set before stays active.
        probe.SetPath(path);
        try {
            probe.ReadKhfFile();
            States().SetCurrentAddress1(probe.GetAddress1());
        } catch (const KvError&) {
            // The admission reports the reader's message.
        }
        report += AddKhfStates({path});
    }
    return Report(err, kFilesHeading, report);
}

int AddSweep(const std::vector<std::string>& w, std::ostream& err) {
    chip* c = ChipNamed(w[2]);
    if (!c) {
        err << "The circuit has no chip '" << w[2] << "'.\n";
        return 1;
    }
    States().SetCurrentAddress1(c->GetID1());
    // The group belongs to this function until the move into AdmitNewState. Each refusal before
    // that returns early and drops the group with its parameters, so a sweep is never admitted
    // with only some of them.
    auto group = std::make_unique<StateParamGroup>();
    group->SetChip(c);
    for (std::size_t i = 3; i < w.size(); ++i)
        if (std::string refused = AddSweepSpec(*group, *c, w[i]); !refused.empty()) {
            err << refused << "\n";
            return 1;
        }
    if (std::string refused = AcceptParameterGroup(*group, w[1], c); !refused.empty()) {
        err << refused << "\n";
        return 1;
    }
    return Report(err, kStatesHeading, AdmitNewState(std::move(group)));
}

int Remove(const std::vector<std::string>& names, std::ostream& err) {
    std::vector<State*> states;
    States().GetAll(states);
    std::vector<State*> chosen;
    // All names are looked up before a state is removed, so one wrong name leaves every state in
    // place: "remove" with A and X, where there is no X, keeps A as well.
    for (const std::string& name : names) {
        auto it = std::find_if(states.begin(), states.end(),
                               [&](State* s) { return s->GetName() == name; });
        if (it == states.end()) {
            err << "There is no state '" << name << "'.\n";
            return 1;
        }
        chosen.push_back(*it);
    }
    RemoveStates(chosen);
    return 0;
}

int AddTransition(const std::string& from, const std::string& to, bool primary, std::ostream& err) {
    SubState a, b;
    // The pairs hold references, so FindSubState fills a and b themselves. Both ends are found
    // before the transition is made, and the first label that is missing is the one reported.
    for (const auto& [label, sub] : {std::pair<const std::string&, SubState&>{from, a}, {to, b}})
        if (!FindSubState(label, sub)) {
            err << "There is no sub-state '" << label << "'.\n";
            return 1;
        }
    Transition* added = nullptr;
    if (std::string refused = AddTransitionBetween(a, b, &added); !refused.empty()) {
        err << refused << "\n";
        return 1;
    }
    added->SetPrimary(primary);
    return 0;
}

struct Flags {
    std::vector<std::string> words;
    std::vector<std::string> options; // in order, with their values
    bool ok = true;
};

Flags ParseFlags(const std::vector<std::string>& args) {
    Flags f;
    // The arguments "c.kd2 --folder out --force" give the word "c.kd2" and the options "--folder",
    // "out", "--force". An option that takes a value is stored with the value right behind it, and
    // one that lacks its value clears ok. SetOptions and the generate verb count on this and step
    // to the next element without a bounds check.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--folder" || a == "--header" || a == "--source") {
            if (i + 1 >= args.size()) {
                f.ok = false;
                break;
            }
            f.options.push_back(a);
            f.options.push_back(args[++i]);
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            f.options.push_back(a);
        } else {
            f.words.push_back(a);
        }
    }
    return f;
}

int SetOptions(const std::vector<std::string>& options, std::ostream& err) {
    // Works on a local set of values that is stored only at the end, so an unknown option leaves
    // the stored ones alone. Options are taken in order, and a later one overrides an earlier one
    // on the same matter.
    StateDrivenOptions v = CurrentGenerationValues();
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string& o = options[i];
        if (o == "--c" || o == "--khf" || o == "--cformat") {
            // All three are set each time, so that exactly one output form is on whatever was
            // chosen before.
            v.SetOutputCCode(o == "--c");
            v.SetOutputKHF(o == "--khf");
            v.SetOutputCFORMAT(o == "--cformat");
        } else if (o == "--one-file" || o == "--separate-files") {
            v.SetAllRawInOneFile(o == "--one-file");
        } else if (o == "--circuit-folder") {
            v.SetUseCircuitDirectory(true);
        } else if (o == "--folder") {
            std::string folder = options[++i];
            if (folder.empty() || folder.back() != '/')
                folder += '/';
            v.SetUseCircuitDirectory(false);
            v.SetSpecifyDirectory(folder);
        } else if (o == "--header") {
            v.SetFileH(options[++i]);
        } else if (o == "--source") {
            v.SetFileC(options[++i]);
        } else {
            err << "kdstate: unknown option " << o << "\n";
            return 2;
        }
    }
    StoreGenerationValues(v);
    return 0;
}

} // namespace

int RunKdstate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 2)
        return Usage(err);
    const std::string& verb = args[0];
    const Flags f = ParseFlags(std::vector<std::string>(args.begin() + 1, args.end()));
    if (!f.ok || f.words.empty())
        return Usage(err);
    const std::vector<std::string>& w = f.words;
    // Checks only elements that start with "--", so the folder in "--folder out" passes as a
    // value. The options verb is left to SetOptions, which knows its options and answers an
    // unknown one with status 2.
    auto only = [&](std::initializer_list<const char*> allowed) {
        for (const std::string& o : f.options)
            if (o.compare(0, 2, "--") == 0 &&
                std::find_if(allowed.begin(), allowed.end(),
                             [&](const char* a) { return o == a; }) == allowed.end())
                return false;
        return true;
    };

    // The word counts include the circuit file itself: add-sweep needs 4, namely the file, NAME,
    // CHIP and one specification. edits decides whether the circuit is saved after the verb, so a
    // new verb that changes the saved circuit has to set it.
    struct VerbShape {
        const char* verb;
        std::size_t minWords, maxWords;
        bool edits;
    };
    static const VerbShape kVerbs[] = {
        {"list", 1, 1, false},      {"add-chip", 2, 99, true}, {"add-khf", 2, 99, true},
        {"add-sweep", 4, 99, true}, {"remove", 2, 99, true},   {"mode", 2, 2, true},
        {"transition", 3, 3, true}, {"primary", 3, 3, true},   {"options", 1, 1, true},
        {"generate", 1, 1, false},
    };
    const VerbShape* shape = nullptr;
    for (const VerbShape& v : kVerbs)
        if (verb == v.verb)
            shape = &v;
    if (!shape || w.size() < shape->minWords || w.size() > shape->maxWords)
        return Usage(err);
    if (verb != "options" && !only({"--primary", "--force", "--folder"}))
        return Usage(err);

    Session session(err);
    if (!session.Open(w[0], err))
        return 1;
    const std::vector<std::string> rest(w.begin() + 1, w.end());
    int status = 0;
    try {
        if (verb == "list") {
            List(out);
        } else if (verb == "add-chip") {
            status = AddChips(rest, err);
        } else if (verb == "add-khf") {
            status = AddKhf(rest, err);
        } else if (verb == "add-sweep") {
            status = AddSweep(w, err);
        } else if (verb == "remove") {
            status = Remove(rest, err);
        } else if (verb == "mode") {
            if (w[1] != "individual" && w[1] != "any")
                return Usage(err);
            Transitions().SetTransMode(w[1] == "any" ? TransitionManager::kAnyToAny
                                                     : TransitionManager::kIndividual);
        } else if (verb == "transition") {
            const bool primary =
                std::find(f.options.begin(), f.options.end(), "--primary") != f.options.end();
            status = AddTransition(w[1], w[2], primary, err);
        } else if (verb == "primary") {
            SubState sub;
            if (w[2] != "on" && w[2] != "off")
                return Usage(err);
            if (!FindSubState(w[1], sub)) {
                err << "There is no sub-state '" << w[1] << "'.\n";
                return 1;
            }
            sub.SetPrimary(w[2] == "on");
        } else if (verb == "options") {
            status = SetOptions(f.options, err);
        } else if (verb == "generate") {
            session.sink.force =
                std::find(f.options.begin(), f.options.end(), "--force") != f.options.end();
            // The output goes beside the circuit unless --folder names another
            // place: a folder saved in a circuit from elsewhere is not written
            // into. The choice holds for this run (generate saves nothing).
            StateDrivenOptions v = CurrentGenerationValues();
            const auto folder = std::find(f.options.begin(), f.options.end(), "--folder");
            v.SetUseCircuitDirectory(folder == f.options.end());
            if (folder != f.options.end()) {
                std::string named = *(folder + 1);
                if (named.empty() || named.back() != '/')
                    named += '/';
                v.SetSpecifyDirectory(named);
            }
            StoreGenerationValues(v);
            // Read back from the singleton after the store, so the line shows the folder in force,
            // and it appears even if the run is then cancelled.
            out << "folder " << Singleton<StateDrivenOptions>::Instance().GetOutputDirectory()
                << "\n";
            const StateDrivenRunResult result = RunStateDrivenGeneration();
            for (const std::string& file : result.files)
                out << file << "\n";
            if (result.status == StateDrivenRunResult::kCancelled) {
                err << "The output files were kept (give --force to replace them).\n";
                return 1;
            }
            // Leaves before the save at the end; any status other than kWritten counts as a
            // failure.
            return result.status == StateDrivenRunResult::kWritten ? 0 : 1;
        }
    } catch (const KvError& e) {
        // Changes made in memory before the throw are dropped with the session, because this path
        // skips the save.
        err << e.what() << "\n";
        return 1;
    }
    // An edit saves what it took (the states admitted beside refused ones);
    // a refused edit changed nothing, so saving it loses nothing.
    if (shape->edits && status != 2 && !session.Save(err))
        return 1;
    return status;
}
