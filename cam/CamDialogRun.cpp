// The dialog-equation run of a CAM: the chip's gain-bandwidth brought up to
// date, the program text built and evaluated, failures reported, the reply
// applied, and further runs while they bring the requested values of the
// current dialog into their limits.
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "cam/CAMg.h"
#include "cam/CamEquations.h"
#include "cam/CamView.h"
#include "cam/DialogProgram.h"
#include "circuit/chip.h"
#include "foundation/RtfMessage.h"
#include "interpreter/client/Interpret.h"
#include "platform/Folders.h"

namespace {

// Runs of dialog equations in progress in the process (they nest through
// the modal windows of a run and through the limit loop).
int g_runNesting = 0;
constexpr int kMaxRunNesting = 5;

struct RunNestingGuard {
    RunNestingGuard() { ++g_runNesting; }
    ~RunNestingGuard() { --g_runNesting; }
    RunNestingGuard(const RunNestingGuard&) = delete;
    RunNestingGuard& operator=(const RunNestingGuard&) = delete;
};

const char* const kResultsHeading = "\n****************Equation Run Results**********\n";

// |a - b| truncated toward zero to a 32-bit integer (saturating).
double ExcessOf(double a, double b) {
    const double e = std::trunc(std::fabs(a - b));
    return e > 2147483647.0 ? 2147483647.0 : e;
}

// The replies kept while a DialogReplyMemo lives (the outermost one owns them).
std::unordered_map<std::string, std::string>* g_replies = nullptr;

} // namespace

DialogReplyMemo::DialogReplyMemo() {
    if (!g_replies) {
        g_replies = new std::unordered_map<std::string, std::string>();
        owner = true;
    }
}

DialogReplyMemo::~DialogReplyMemo() {
    if (owner) {
        delete g_replies;
        g_replies = nullptr;
    }
}

const std::string* DialogReplyMemo::Find(const std::string& programText) {
    if (!g_replies)
        return nullptr;
    auto it = g_replies->find(programText);
    return it == g_replies->end() ? nullptr : &it->second;
}

void DialogReplyMemo::Keep(const std::string& programText, const std::string& reply) {
    if (g_replies)
        g_replies->emplace(programText, reply);
}

bool CAMg::HoldInLimits(const std::string& name, double& v) const {
    // The limits' names are made in one text that keeps its room from call to call.
    thread_local std::string limitName;
    double limit = 0.0;
    limitName.assign(name).append("_upper_limit");
    if (GetDoubleVariable(limitName, limit) && v > limit) {
        v = limit;
        return true;
    }
    limitName.assign(name).append("_lower_limit");
    if (GetDoubleVariable(limitName, limit) && v < limit) {
        v = limit;
        return true;
    }
    return false;
}

int CAMg::ClampRequestedValues(GenericVariableList& values, GenericVariableList& violations) const {
    for (const Dialog_Value& item : currentDialogItemList.values) {
        double v = item.value;
        if (HoldInLimits(item.name, v))
            violations.SetDouble(item.name, ExcessOf(item.value, v));
        values.SetDouble(item.name, v);
    }
    return 1;
}

double CAMg::GetClampedRequestedValue(const std::string& name) const {
    for (const Dialog_Value& item : currentDialogItemList.values) {
        if (item.name != name)
            continue;
        double v = item.value;
        HoldInLimits(name, v);
        return v;
    }
    return 1e19;
}

std::string CAMg::TrafficDumpPath(const std::string& name) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos || name.find('\0') != std::string::npos)
        return {};
    const std::string folder = Folders::LogFolder();
    Folders::EnsureFolder(folder);
    return folder + name;
}

std::string CAMg::AppendToLogFile(const std::string& fileName, const std::string& text) const {
    const std::string folder = Folders::LogFolder();
    Folders::EnsureFolder(folder);
    const std::string path = folder + fileName;
    AppendTextToFile(path, text);
    return path;
}

int CAMg::SetupAndExecuteDialogEquations(const GenericVariableList& requested) {
    BuildDialogDeclarations(requested);
    std::string trafficPath;
    int trafficStatus = 0;
    GetStringVariable("traffic_dump_file_name", trafficPath);
    GetIntVariable("traffic_save_status", trafficStatus);
    // The name comes from circuit files: only a bare file name, in the Log folder.
    trafficPath = TrafficDumpPath(trafficPath);
    if (trafficStatus != 0)
        AppendTextToFile(trafficPath, "\n****************Equation Run Input Parameter**********\n" +
                                          dialogDeclarationsText);
    dialogProgramText = dialogDeclarationsText + dialogEquationsText;
    if (ownerView && ownerView->IsEquationDisplayOn())
        ownerView->DisplayText(dialogProgramText, false);

    // The type's program compiled once, run with this CAM's values; the text itself where
    // that cannot give what the text gives, and for every failure, so that its error text
    // and line are the text's.
    Interpret interpret;
    std::string reply;
    if (const std::string* known = DialogReplyMemo::Find(dialogProgramText)) {
        reply = *known;
    } else {
        std::optional<std::string> compiled =
            RunCompiledDialogProgram(dialogInputs, dialogEquationsText);
        reply = compiled ? std::move(*compiled) : interpret.Evaluate(dialogProgramText);
        if (reply != "ERROR")
            DialogReplyMemo::Keep(dialogProgramText, reply);
    }
    int result = 0;
    if (reply == "ERROR") {
        SetIntVariable("RunTimeErrors_detected", 1);
        AppendToLogFile("equation_error.txt", kResultsHeading + interpret.GetErrorText());
        ShowMessageBox("Equation Error.  Error text will be displayed after this window is closed.",
                       nullptr, kMbOk);
        if (ownerView)
            ownerView->DisplayText(interpret.GetErrorText(), false);
        result = 1;
    } else {
        SetIntVariable("RunTimeErrors_detected", 0);
    }
    if (trafficStatus != 0)
        AppendTextToFile(trafficPath, kResultsHeading + reply);
    int showTraffic = 0;
    if (GetIntVariable("m_display_eq_traffic", showTraffic) && showTraffic != 0 && ownerView)
        ownerView->DisplayText("\n\n--------------------------\nEquations:\n\n" +
                                   dialogProgramText +
                                   "\n\n--------------------------\nreturn Data:\n\n" + reply +
                                   "\n\n--------------------------\n",
                               true);
    ParseDialogEquationReply(reply);
    return result;
}

int CAMg::runDialogEquations() {
    if (g_runNesting >= kMaxRunNesting)
        return 0;
    RunNestingGuard guard;

    int restore = 0;
    if (GetIntVariable("circuit_restore", restore) && restore != 0) {
        ApplyVariablesToDialogItems();
        SetIntVariable("circuit_restore", 0);
    }
    chip* c = dynamic_cast<chip*>(GetOwner());
    if (!c && ownerView)
        c = ownerView->GetChipForDialogEquations();
    // A chip without that entry in its power data has no gain-bandwidth: 0.0,
    // never the value of an earlier chip. The key follows the chip's LowPower
    // option (its op-amps' power setting), which the chip settings edit and
    // the design rule on changed power settings compares against.
    if (c) {
        double gbw = 0.0;
        if (!ownerView ||
            !ownerView->GetChipGbw(*c, std::string("gbw_") + (c->IsLowPower() ? "00" : "11"), gbw))
            gbw = 0.0;
        SetDoubleVariable("GBW_MHz", gbw);
    }

    GenericVariableList values, violations;
    ClampRequestedValues(values, violations);
    SetupAndExecuteDialogEquations(values);
    if (!violations.HasVariables())
        return 0;

    GenericVariableList values2, violations2;
    ClampRequestedValues(values2, violations2);
    const int d = violations.GetCount() - violations2.GetCount();
    if (d > 0) {
        // Fewer items outside their limits than before: take the clamped
        // values of those that came inside and run once more.
        for (const GenericVariable& v : violations) {
            double clamped = 0.0, unused = 0.0;
            if (!violations2.GetDouble(v.GetName(), unused) &&
                values2.GetDouble(v.GetName(), clamped))
                values.SetDouble(v.GetName(), clamped);
        }
        SetupAndExecuteDialogEquations(values);
        ClampRequestedValues(values2, violations2);
    } else if (d == 0) {
        for (const GenericVariable& v : violations2)
            if (violations.IndexOf(v.GetName()) == 0)
                return 0;
        // The item whose remaining excess is smallest.
        std::string best;
        double smallest = 1e15;
        for (const GenericVariable& v : violations) {
            double now = 0.0;
            if (violations2.GetDouble(v.GetName(), now) && now < smallest) {
                smallest = now;
                best = v.GetName();
            }
        }
        double before = 0.0, after = 0.0;
        if (best.empty() || !violations.GetDouble(best, before) ||
            !violations2.GetDouble(best, after) || before <= after)
            return 0;
        // Its excess has shrunk: move it to its new limit, at most twice.
        for (int k = 0; k < 2; ++k) {
            values.SetDouble(best, GetClampedRequestedValue(best));
            if (SetupAndExecuteDialogEquations(values) == 1)
                break;
        }
    } else {
        return 0;
    }
    ClampRequestedValues(values2, violations2);
    if (violations.GetCount() > violations2.GetCount() && violations2.HasVariables())
        runDialogEquations();
    return 0;
}
