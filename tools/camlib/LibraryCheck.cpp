/*
 * Puts one library module on a fresh chip and checks it in four ways: whether it routes and yields
 * a configuration stream, whether its dialog choices and limits give a usable netlist, whether
 * realised values stay within their stated range, and whether interpreted and compiled simulation
 * steps agree. A Session supplies the shared surroundings: the sheet, the message sink and the
 * model services. Each check starts with Session::Clear, places the module through AddModule and
 * gathers what goes wrong as lines of text. TakeMessages empties the collected messages between
 * phases, so that each message is reported under the phase that raised it.
 */
#include "tools/camlib/LibraryCheck.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

#include "app/CircuitBuilder.h"
#include "cam/CAMg.h"
#include "cam/CamServices.h"
#include "cam/IOCellFactory.h"
#include "ccode/ModelServices.h"
#include "circuit/ChipData.h"
#include "circuit/ChipTypes.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "configdata/ChipConfigData.h"
#include "document/SchematicSheet.h"
#include "foundation/CFormat.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "platform/com/KvCom.h"
#include "router/Router.h"
#include "simulator/CompiledSimServices.h"

namespace camlib {

namespace {

// A value that no model returns: a simulation variable still holding it after a
// step was not returned by that step.
constexpr double kNotReturned = 98765.4321;

std::string Describe(const MessageRequest& request) {
    return request.text;
}

} // namespace

// The routers, the chips' services, the CAMs' C code, the sheet's probes and the compiled
// models.
ModelServiceOptions Session::Services(std::unique_ptr<CompiledSimServices> models) {
    // Called once to install, with the models, and once to uninstall, with null. Both calls must
    // name the same parts and the same notifier, which is why the options are built in one place.
    ModelServiceOptions options;
    options.parts = ModelPart::Routing | ModelPart::ChipServices | ModelPart::CCode |
                    ModelPart::Probes | ModelPart::SimulatorModels;
    options.routerNotifier = &routerMessages;
    options.simulatorModels = std::move(models);
    return options;
}

// The folders, the server folder, the sink and the services are process-wide, so a second Session
// alive at the same time would replace those of the first. They are set before the sheet is made,
// so that the sheet and the chips put on it find them in place.
Session::Session(const SessionFolders& folders) {
    Singleton<DeviceLibrary>::Instance().SetFolder(folders.librariesFolder);
    Singleton<IOCellFactory>::Instance().SetLibrariesFolder(folders.librariesFolder);
    KvComSetServerFolder(folders.programFolder);
    InstallMessageSink(&sink);
    // The CAMs keep their C code (variable lists and enable states), as in the program.
    simulation = InstallModelServices(
                     Services(std::make_unique<CompiledSimServices>(
                         std::make_unique<CompiledSimCode>(folders.programFolder, nullptr))))
                     .simulation;
    sheet = std::make_unique<SchematicSheet>();
    sheet->ResetForNewCircuit();
    sheet->MakeActive();
}

// Takes things down in the reverse order of the constructor: the circuit and the sheet go while
// the services are still installed, then the services, then the sink. The sink and the router
// notifier are members of this object, so neither may stay registered once it is gone.
Session::~Session() {
    sheet->ClearCircuit();
    sheet.reset();
    UninstallModelServices(Services(nullptr));
    InstallMessageSink(nullptr);
}

// The messages are emptied after the reset, so anything the reset itself reports is dropped too,
// and the next TakeMessages holds only what came after this call.
void Session::Clear() {
    sheet->ResetForNewCircuit();
    sheet->MakeActive();
    sink.shown.clear();
    routerMessages.messages.clear();
}

// Hands over the collected messages and empties both stores, so a message is returned once. Those
// of the sink come first and the router's after them, whatever order they were raised in; only the
// router's get a prefix.
std::vector<std::string> Session::TakeMessages() {
    std::vector<std::string> texts;
    for (const MessageRequest& r : sink.shown)
        texts.push_back(Describe(r));
    for (const router::RouterMessage& m : routerMessages.messages)
        texts.push_back(std::string(m.kind == router::RouterMessageKind::Error
                                        ? "router error: "
                                        : "router warning: ") +
                        m.text);
    sink.shown.clear();
    routerMessages.messages.clear();
    return texts;
}

// Asks the CAM about every chip type in turn, so the part numbers come in the order of the type
// numbers; the list is empty when no type is supported.
std::vector<std::string> PartNumbersOf(const CAMg& cam) {
    std::vector<std::string> parts;
    for (int type = 0; type < kChipTypeCount; ++type)
        if (cam.SupportsChipType(GetChipTypeName(type)))
            parts.push_back(GetChipTypeName(type));
    return parts;
}

// Returns the placed CAM, or null with the reason in `error`. The CAM sits on a new chip in the
// session's sheet, and that chip stays there even when the placing fails, so callers clear the
// session first.
CAMg* AddModule(Session& session, const std::string& camPath, const std::string& part,
                std::string& error) {
    const int type = GetChipTypeFromName(part);
    if (type == kUnknownChipType) {
        error = "unknown part number " + part;
        return nullptr;
    }
    // The divisor set next is the base clock over the wanted clock: a base of 4 MHz gives 4 for 1
    // MHz. It is set before the module is added, so that the module is placed at the clock it will
    // be checked at.
    chip* c = session.Sheet().NewChipAt(type, 0, 0);
    // Chip clock 0, which the CAM's clocks take, divided down to 1 MHz: the clock the modules'
    // default values are made for (a new chip runs it at its master clock).
    SetChipClockDivisor(*c, 0, c->Clocks().ClockBaseFrequency(0) / kCheckClockKHz);
    try {
        // An IO-cell module is the chip's own cell of that module (made from the
        // session's library folder).
        CAMg probe("probe", nullptr);
        // The probe belongs to no chip and is loaded only to read the module's type and id; 0
        // means that it loaded, and the rfind at position 0 tests for a prefix. If it does not
        // load, control falls through to AddCamFromFile, and a KvError thrown there becomes the
        // error text.
        if (probe.LoadCAMFromFile(camPath) == 0 &&
            probe.GetModuleTypeText().rfind("IOCELL", 0) == 0) {
            // A chip may have several cells of the same module; the first one found stands for
            // them all.
            for (const auto& drawable : c->GetIOCells()) {
                auto* cell = dynamic_cast<CAMg*>(drawable.get());
                if (cell && cell->GetModuleId() == probe.GetModuleId())
                    return cell;
            }
            error = "the " + part + " has no IO cell of the module " + probe.GetModuleId();
            return nullptr;
        }
        return AddCamFromFile(session.Sheet(), *c, camPath, 12, 8, "Module1");
    } catch (const KvError& e) {
        error = e.what();
        return nullptr;
    }
}

// Placing and routing are reported apart by taking the messages after each. A module that cannot
// be placed ends the check at once, while one that does not route still has its failure tags and
// messages collected.
RouteOutcome RouteAlone(Session& session, const std::string& camPath, const std::string& part) {
    RouteOutcome outcome;
    session.Clear();
    std::string error;
    CAMg* cam = AddModule(session, camPath, part, error);
    if (!cam) {
        outcome.problems.push_back(error);
        return outcome;
    }
    for (const std::string& m : session.TakeMessages())
        outcome.problems.push_back("placing: " + m);
    chip* c = dynamic_cast<chip*>(cam->GetOwner());
    const RouteChipResult result = c->RouteChip();
    outcome.routed = result.ok();
    if (!result.ok())
        outcome.problems.push_back("not routed: " + result.message);
    // The tags are read whether or not the routing succeeded, so a tag left by a successful
    // routing is reported as well.
    if (const ChipRouter* r = c->GetRouter())
        for (const std::string& tag : r->GetFailureTags())
            outcome.problems.push_back("routing failure " + tag + ": " +
                                       router::RoutingFailureText(tag));
    for (const std::string& m : session.TakeMessages())
        outcome.problems.push_back("routing: " + m);
    // The stream is built only from a routed chip. A KvError from building it becomes a problem of
    // its own and leaves `routed` true, so a caller has to look at the problems as well as at the
    // flag.
    if (outcome.routed) {
        try {
            ChipConfigData data;
            data.BuildForChip(*c, false, -1);
            outcome.streamBytes = data.GetStream().size();
            if (outcome.streamBytes == 0)
                outcome.problems.push_back("the configuration stream is empty");
        } catch (const KvError& e) {
            outcome.problems.push_back(std::string("the stream does not build: ") + e.what());
        }
    }
    return outcome;
}

namespace {

// What is wrong after a dialog-equation run, as `what` puts it.
void CheckRun(Session& session, CAMg& cam, const std::string& what,
              std::vector<std::string>& problems) {
    // Taken before the routing below, so that what the dialog run reported is not mixed with the
    // router's messages.
    for (const std::string& m : session.TakeMessages())
        problems.push_back(what + ": " + m);
    // A CAM without this variable counts as having no error: the flag is looked at only when it
    // can be read.
    int errors = 0;
    if (cam.GetIntVariable("RunTimeErrors_detected", errors) && errors != 0)
        problems.push_back(what + ": the dialog equations failed");
    if (!cam.GetCurrentNetlist())
        problems.push_back(what + ": no netlist chosen");
    // Only a CAM that is placed in its chip is routed; otherwise the netlist is reported as one
    // the chip cannot take, and the remaining checks go on.
    if (!cam.IsPlacedInChip()) {
        problems.push_back(what + ": the chip cannot take netlist \"" +
                           cam.GetCurrentNetlistName() + "\"");
    } else if (chip* c = dynamic_cast<chip*>(cam.GetOwner())) {
        // Every choice of the dialog routes, not only the defaults.
        const RouteChipResult result = c->RouteChip();
        if (!result.ok())
            problems.push_back(what + ": netlist \"" + cam.GetCurrentNetlistName() +
                               "\" does not route: " + result.message);
        for (const std::string& m : session.TakeMessages())
            problems.push_back(what + ": routing: " + m);
    }
    // An empty list is a problem only for a CAM that has dialog item lists to choose from; a
    // module without a dialog passes.
    DialogItemList& items = cam.GetCurrentDialogItemList();
    if (items.values.empty() && items.radios.empty() && !cam.GetDialogItemLists().empty())
        problems.push_back(what + ": the dialog equations chose no dialog item list");
    for (int k = 0; k < static_cast<int>(items.values.size()); ++k) {
        std::string name, realized;
        items.GetValueItem(k, name, realized);
        if (realized.empty())
            problems.push_back(what + ": no realised value for " + name);
    }
}

// Looks up the pair of variables named after the item, such as Gain_lower_limit and
// Gain_upper_limit for Gain. Both must exist for the item to count as limited.
bool Limits(CAMg& cam, const std::string& name, double& lower, double& upper) {
    return cam.GetDoubleVariable(name + "_lower_limit", lower) &&
           cam.GetDoubleVariable(name + "_upper_limit", upper);
}

// Writes the value in two places, the CAM's variable and the request in the current item list, so
// that the two agree. Nothing is recalculated until Accept runs.
void SetValue(CAMg& cam, const std::string& name, double v) {
    cam.SetDoubleVariable(name, v);
    cam.GetCurrentDialogItemList().SetRequestedValue(name, v);
}

// The counterpart of SetValue for a radio: the index counts from 0 in the order of its choices,
// greyed ones included.
void SetChoice(CAMg& cam, const std::string& name, int index) {
    cam.SetIntVariable(name, index);
    cam.GetCurrentDialogItemList().SetRadioSelection(name, index);
}

// The silent flag is set ahead of every DoModal, so that the dialog's accept path runs without
// waiting for a user. SetValue and SetChoice take effect through this call.
void Accept(CAMg& cam) {
    cam.SetAcceptParametersSilently(1);
    cam.DoModal();
}

std::string Number(double v) {
    return CFormat("%g", v);
}

} // namespace

// Varies one item at a time and puts it back before the next, so a problem can be laid to the
// choice or value named in its text. Two radios of 3 choices each give 6 runs, not the 9
// combinations, plus the runs for the values and the two with defaults.
std::vector<std::string> CheckDialogs(Session& session, const std::string& camPath,
                                      const std::string& part) {
    std::vector<std::string> problems;
    session.Clear();
    std::string error;
    CAMg* cam = AddModule(session, camPath, part, error);
    if (!cam)
        return {error};
    CheckRun(session, *cam, "defaults", problems);

    // Copies: a run may select another list.
    const std::vector<Dialog_Radio> radios = cam->GetCurrentDialogItemList().radios;
    // This copy also keeps the starting values, which serve below as the defaults to test and to
    // restore.
    const std::vector<Dialog_Value> values = cam->GetCurrentDialogItemList().values;
    for (const Dialog_Radio& radio : radios) {
        for (int i = 0; i < static_cast<int>(radio.choices.size()); ++i) {
            if (radio.choices[static_cast<std::size_t>(i)].grayed)
                continue;
            SetChoice(*cam, radio.name, i);
            Accept(*cam);
            CheckRun(session, *cam,
                     radio.name + " = " + radio.choices[static_cast<std::size_t>(i)].text,
                     problems);
        }
        // Only stored here; it takes effect with the next Accept, be it that of the next radio, of
        // a value or of the closing run.
        SetChoice(*cam, radio.name, radio.selectedIndex);
    }
    for (const Dialog_Value& value : values) {
        double lower = 0, upper = 0;
        if (!Limits(*cam, value.name, lower, upper)) {
            problems.push_back(value.name + " has no limits");
            continue;
        }
        // Written as a negated test so that a NaN default, for which both comparisons are false,
        // is reported too.
        if (!(lower <= value.value && value.value <= upper))
            problems.push_back(value.name + ": the default " + Number(value.value) +
                               " lies outside its limits");
        for (double v : {lower, upper}) {
            SetValue(*cam, value.name, v);
            Accept(*cam);
            CheckRun(session, *cam, value.name + " = " + Number(v), problems);
        }
        SetValue(*cam, value.name, value.value);
    }
    // Runs once more with everything put back, which shows whether the module returns to a working
    // state after all the changes.
    Accept(*cam);
    CheckRun(session, *cam, "defaults again", problems);
    return problems;
}

namespace {

// What automation does when a client sets a parameter or selects a choice: the
// variable, then the dialog equations.
void AskAsAutomation(CAMg& cam, const std::string& name, double value) {
    // Set again before each run of the equations. Unlike SetValue, this path writes only the
    // variable and leaves the request in the item list alone, and it calls the equations directly
    // instead of going through the dialog.
    cam.SetIntVariable("circuit_restore", 1);
    cam.SetDoubleVariable(name, value);
    cam.runDialogEquations();
}

void ChooseAsAutomation(CAMg& cam, const std::string& name, int index) {
    cam.SetIntVariable("circuit_restore", 1);
    cam.SetIntVariable(name, index);
    cam.runDialogEquations();
    cam.runDialogEquations();
}

// The requests around a value item's limits: each limit, and one per cent of it
// (of the range, for a limit of 0) inside and outside it.
std::vector<double> RequestsAround(double lower, double upper) {
    // Limits of 0 and 5 give a step of 0.05 at both ends, at 0 because the range is used: 0, 0.05,
    // -0.05, then 5, 4.95, 5.05. With -10 and 10 the size of the limit counts, so the steps are
    // 0.1. The inward direction is told by comparing with the lower limit, so the two limits must
    // differ.
    std::vector<double> requests;
    for (const double limit : {lower, upper}) {
        const double step = 0.01 * (limit != 0 ? std::fabs(limit) : upper - lower);
        const double inward = limit == lower ? step : -step;
        requests.insert(requests.end(), {limit, limit + inward, limit - inward});
    }
    return requests;
}

// The number a realised text holds ("unused" and other words hold none), and half a
// unit of its last digit: what the printing may have moved it by.
bool RealisedNumber(const std::string& text, double& value, double& printing) {
    if (text.empty())
        return false;
    // The whole text must be consumed, so a number followed by a unit or a word counts as no
    // number. `value` may have been written even then; callers use it only on true.
    char* end = nullptr;
    value = CStrtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        return false;
    // For "2.50" there are two decimals, giving 0.005; for "12" there are none, giving 0.5.
    const std::size_t point = text.find('.');
    const std::size_t decimals = point == std::string::npos ? 0 : text.size() - point - 1;
    printing = 0.5 * std::pow(10.0, -static_cast<double>(decimals));
    return true;
}

// Every value item of the current list with a stated range asked for around its
// limits, each realised value held against the range stated after its run.
void CheckRangesOfRun(Session& session, CAMg& cam, const std::string& what,
                      std::vector<std::string>& problems) {
    // A copy, because each request runs the equations, which may select another list while this
    // loop is still going.
    const std::vector<Dialog_Value> values = cam.GetCurrentDialogItemList().values;
    for (const Dialog_Value& item : values) {
        double lower = 0, upper = 0;
        // A range narrower than this is a fixed value, never a limit.
        if (!Limits(cam, item.name, lower, upper) || upper - lower <= 1e-05)
            continue;
        // The item's own value is the fallback; the variable, where it exists, holds what the
        // equations last worked with and is what gets restored after the requests.
        double kept = item.value;
        cam.GetDoubleVariable(item.name, kept);
        for (const double request : RequestsAround(lower, upper)) {
            // Emptied before the run, so that a text left by the previous request cannot pass for
            // the result of this one.
            cam.SetStringVariable(item.name + "_realizedString", "");
            AskAsAutomation(cam, item.name, request);
            const std::string asked = item.name + " = " + Number(request) + " (" + what + ")";
            for (const std::string& m : session.TakeMessages())
                problems.push_back(asked + ": " + m);
            std::string text;
            // The limits are read again after the run, since the equations may move them with the
            // request; the realised value is held against the new ones.
            double realised = 0, printing = 0, low = lower, high = upper;
            cam.GetStringVariable(item.name + "_realizedString", text);
            Limits(cam, item.name, low, high);
            int errors = 0;
            if (cam.GetIntVariable("RunTimeErrors_detected", errors) && errors != 0)
                problems.push_back(asked + ": the dialog equations failed");
            else if (text.empty())
                problems.push_back(asked + ": no realised value");
            // The allowance for printing keeps rounding from being reported: with an upper limit
            // of 3.996, a realised "4.00" passes, as 4.00 is below 3.996 + 0.005, while "4.01"
            // does not.
            if (RealisedNumber(text, realised, printing) &&
                (realised < low - printing || realised > high + printing))
                problems.push_back(asked + ": realised " + text + ", outside " + Number(low) +
                                   " to " + Number(high));
        }
        // Puts the item back before the next one is tried. What this run reports is thrown away,
        // as it belongs to no request.
        AskAsAutomation(cam, item.name, kept);
        session.TakeMessages();
    }
}

} // namespace

// Follows the automation path throughout, where CheckDialogs goes through the dialog. Items
// without limits are passed over here; CheckDialogs is the one that reports them.
std::vector<std::string> CheckRealisedRanges(Session& session, const std::string& camPath,
                                             const std::string& part) {
    std::vector<std::string> problems;
    session.Clear();
    std::string error;
    CAMg* cam = AddModule(session, camPath, part, error);
    if (!cam)
        return {error};
    for (const std::string& m : session.TakeMessages())
        problems.push_back("placing: " + m);
    int errors = 0;
    if (cam->GetIntVariable("RunTimeErrors_detected", errors) && errors != 0)
        problems.push_back("placing: the dialog equations failed");
    CheckRangesOfRun(session, *cam, "defaults", problems);
    // Copies: a run may select another list.
    const std::vector<Dialog_Radio> radios = cam->GetCurrentDialogItemList().radios;
    // One radio leaves its starting choice at a time. That choice is skipped in the loop, since
    // the run with defaults has already covered it.
    for (const Dialog_Radio& radio : radios) {
        for (int i = 0; i < static_cast<int>(radio.choices.size()); ++i) {
            const Dialog_Radio_choice& choice = radio.choices[static_cast<std::size_t>(i)];
            if (choice.grayed || i == radio.selectedIndex)
                continue;
            // The messages of making the choice are dropped, so that those reported afterwards
            // come from the requests alone.
            ChooseAsAutomation(*cam, radio.name, i);
            session.TakeMessages();
            CheckRangesOfRun(session, *cam, radio.name + " = " + choice.text, problems);
        }
        ChooseAsAutomation(*cam, radio.name, radio.selectedIndex);
        session.TakeMessages();
    }
    return problems;
}

namespace {

// One random state of a step: the three values of every clocked set, by set
// name, for every clock of the CAM, and the clock phases.
struct StepState {
    // Indexed by clock, counted from kFirstClockId, then by age: [0] is the current value and [2]
    // the oldest.
    std::map<std::string, std::array<std::array<double, 3>, 6>> values;
    std::vector<int> phases;
    int timeZero = 0;
    double time = 0;
};

// Any real of the range (the interpreter's declarations carry every value exactly).
double RandomValue(std::mt19937& rng, double range) {
    return std::uniform_real_distribution<double>(-range, range)(rng);
}

// Gathers the sets of the contacts and the simulation variables; a contact may give two, one or
// none. The pointers are not owned, and RandomState and Apply each gather them afresh.
std::vector<ClockedVariableSet*> SetsOf(CAMg& cam) {
    std::vector<ClockedVariableSet*> sets;
    for (const auto& contact : cam.GetContacts()) {
        if (contact->GetInputSet())
            sets.push_back(contact->GetInputSet());
        if (contact->GetOutputSet())
            sets.push_back(contact->GetOutputSet());
    }
    for (const auto& set : cam.GetSimVariableSets())
        sets.push_back(set.get());
    return sets;
}

// Draws everything a step reads, so that one state can be applied twice. Sets that share a name
// share one entry, the last drawn, and so get equal values from Apply.
StepState RandomState(CAMg& cam, std::mt19937& rng) {
    StepState state;
    std::uniform_int_distribution<int> bit(0, 1), small(0, 9), zero(0, 9);
    for (ClockedVariableSet* set : SetsOf(cam)) {
        auto& v = state.values[set->GetName()];
        // Integer sets get 0 to 9. Each real value is drawn from either a wide range, up to 3.6
        // either way, or a narrow one, up to 0.4, so small values turn up far more often than with
        // the wide range alone.
        for (auto& clock : v)
            for (double& x : clock)
                x = set->IsInt() ? small(rng) : RandomValue(rng, bit(rng) ? 3.6 : 0.4);
    }
    for (std::size_t i = 0; i < cam.GetClockDownCounters().size(); ++i)
        state.phases.push_back(bit(rng));
    // One state in ten, on average, has the time-zero flag set. The time below runs from 0 to 0.02
    // in steps of a millionth.
    state.timeZero = zero(rng) == 0 ? 1 : 0;
    state.time = std::uniform_int_distribution<int>(0, 20000)(rng) / 1e6;
    return state;
}

// The state must have been drawn from the same CAM with the same sets: a set whose name is not in
// it makes at() throw.
void Apply(CAMg& cam, const StepState& state) {
    for (ClockedVariableSet* set : SetsOf(cam)) {
        const auto& v = state.values.at(set->GetName());
        for (int k = 0; k < 6; ++k) {
            const int id = ClockedVariableSet::kFirstClockId + k;
            // The history goes in oldest first, with a tick after each of the two older values, so
            // that the one written last is left as the current value.
            set->SetClockValue(id, v[static_cast<std::size_t>(k)][2]);
            set->Tick(k);
            set->SetClockValue(id, v[static_cast<std::size_t>(k)][1]);
            set->Tick(k);
            set->SetClockValue(id, v[static_cast<std::size_t>(k)][0]);
        }
    }
    auto& counters = cam.GetClockDownCounters();
    // The phases pair with the counters by index, so their number must not change between drawing
    // and applying. Setting `due` to 0 starts both runs of a step from the same count.
    for (std::size_t i = 0; i < counters.size(); ++i) {
        counters[i].phase1 = state.phases[i];
        counters[i].due = 0;
    }
    // Index 0 of the simulation variables is not an input of a step: it shows
    // what the step returned.
    for (const auto& set : cam.GetSimVariableSets())
        for (int k = 0; k < 6; ++k)
            set->SetClockValue(ClockedVariableSet::kFirstClockId + k, kNotReturned);
}

// The returned values by name (kNotReturned when a step did not return one).
std::map<std::string, double> Returned(CAMg& cam) {
    std::map<std::string, double> out;
    int clock = 0;
    // The results are read at the clock of the first counter, or at the first clock when the CAM
    // has no counters.
    if (!cam.GetClockDownCounters().empty())
        clock = cam.GetClockDownCounters().front().clockId - ClockedVariableSet::kFirstClockId;
    for (const auto& set : cam.GetSimVariableSets())
        out[set->GetName()] = set->GetValue(clock, 0);
    return out;
}

void RandomParameters(CAMg& cam, std::mt19937& rng) {
    // A copy, so that the loops do not depend on what the setters do to the current list. The new
    // parameters count only after Accept.
    const DialogItemList items = cam.GetCurrentDialogItemList();
    for (const Dialog_Radio& radio : items.radios) {
        std::vector<int> usable;
        for (int i = 0; i < static_cast<int>(radio.choices.size()); ++i)
            if (!radio.choices[static_cast<std::size_t>(i)].grayed)
                usable.push_back(i);
        // Without this guard a radio with every choice greyed would make size() - 1 wrap round to
        // a huge index.
        if (!usable.empty())
            SetChoice(
                cam, radio.name,
                usable[std::uniform_int_distribution<std::size_t>(0, usable.size() - 1)(rng)]);
    }
    for (const Dialog_Value& value : items.values) {
        // An item without limits, or with equal ones, keeps its present value.
        double lower = 0, upper = 0;
        if (Limits(cam, value.name, lower, upper) && lower < upper)
            SetValue(cam, value.name, std::uniform_real_distribution<double>(lower, upper)(rng));
    }
}

} // namespace

// Each round draws new parameters, prepares the simulation and compares up to `stepsPerSet` steps:
// 250 steps at 100 per set take three rounds, of 100, 100 and 50. `stepsPerSet` must be at least
// 1, as only the inner loop advances the count. The first failing or differing step ends the
// check, and its text carries the declarations needed to repeat it.
StepOutcome CompareSteps(Session& session, const std::string& camPath, const std::string& part,
                         int steps, int stepsPerSet, unsigned seed) {
    StepOutcome outcome;
    session.Clear();
    std::string error;
    CAMg* cam = AddModule(session, camPath, part, error);
    if (!cam) {
        outcome.problems.push_back(error);
        return outcome;
    }
    chip* c = dynamic_cast<chip*>(cam->GetOwner());
    // One generator serves all the draws, so the same seed repeats the same sequence of parameters
    // and states.
    std::mt19937 rng(seed);
    CompiledSimServices& services = session.Simulation();
    while (outcome.steps < steps) {
        RandomParameters(*cam, rng);
        Accept(*cam);
        for (const std::string& m : session.TakeMessages())
            outcome.problems.push_back("parameters: " + m);
        // New parameters may change the netlist and its equations, so the state is reset and the
        // simulation prepared again in every round.
        cam->ResetSimulationState();
        if (cam->PrepareSimulation(c, nullptr, 1000000.0) != 1) {
            outcome.problems.push_back("the simulation cannot be prepared: " +
                                       cam->GetMessageText());
            return outcome;
        }
        // The first step of a run is interpreted and finds the compiled model.
        int trace = 0;
        services.options.runOnlyInterpreted = false;
        Apply(*cam, RandomState(*cam, rng));
        if (cam->SimulationStep(1, trace, 0.0) != 1) {
            outcome.problems.push_back("the first step fails");
            return outcome;
        }
        outcome.modelId = cam->GetCompiledModel().id;
        // Without a compiled model both runs below would be interpreted and would agree without
        // proving anything, so this ends the check.
        if (!cam->GetCompiledModel().IsCompiled()) {
            outcome.problems.push_back("no compiled model selects the simulation equations");
            return outcome;
        }
        for (int i = 0; i < stepsPerSet && outcome.steps < steps; ++i) {
            const StepState state = RandomState(*cam, rng);
            std::map<std::string, double> results[2];
            // Interpreted first, into results[0], then compiled, into results[1]. The state is
            // applied again before each, because a step overwrites the values it works on.
            for (int compiled = 0; compiled < 2; ++compiled) {
                services.options.runOnlyInterpreted = compiled == 0;
                Apply(*cam, state);
                trace = 0;
                if (cam->SimulationStep(state.timeZero, trace, state.time) != 1) {
                    outcome.problems.push_back(std::string(compiled ? "compiled" : "interpreted") +
                                               " step " + std::to_string(outcome.steps) +
                                               " fails: " + cam->GetLastStepDeclarations());
                    return outcome;
                }
                results[compiled] = Returned(*cam);
            }
            for (const auto& [name, interpreted] : results[0]) {
                // Both maps are built from the same variable sets, so the name is present in each.
                const double compiledValue = results[1][name];
                const bool bothReturned =
                    interpreted != kNotReturned && compiledValue != kNotReturned;
                // The difference counts only when both runs returned the variable. Returned by
                // just one of them is a mismatch in itself, and by neither is agreement. NaN needs
                // its own test below because it is never greater than the tolerance; it fails even
                // when both runs give it.
                const double d = bothReturned ? std::fabs(interpreted - compiledValue) : 0;
                if ((interpreted == kNotReturned) != (compiledValue == kNotReturned) || d > 1e-9 ||
                    std::isnan(d)) {
                    outcome.problems.push_back("step " + std::to_string(outcome.steps) + ": " +
                                               name + " interpreted " + Number(interpreted) +
                                               ", compiled " + Number(compiledValue) + "\n" +
                                               cam->GetLastStepDeclarations());
                    return outcome;
                }
                // Keeps the largest difference that was still within the tolerance, so a caller
                // can see how close the two came to disagreeing.
                outcome.largest = std::max(outcome.largest, d);
            }
            ++outcome.steps;
        }
        for (const std::string& m : session.TakeMessages())
            outcome.problems.push_back("stepping: " + m);
    }
    services.options.runOnlyInterpreted = false;
    return outcome;
}

} // namespace camlib
