#include "simulator/SimulationDriver.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamServices.h"
#include "circuit/ChipManager.h"
#include "circuit/Contact.h"
#include "circuit/ContactTypes.h"
#include "circuit/chip.h"
#include "document/SchematicSheet.h"
#include "foundation/CFormat.h"
#include "foundation/GrafUtil.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"
#include "simulator/ProbeSet.h"
#include "simulator/SimulationCommands.h"
#include "simulator/SimulationLayout.h"
#include "simulator/SimulationSampleStore.h"
#include "simulator/oProbe.h"
#include "simulator/oScope.h"

namespace {

constexpr double kNextAboveOne = 1.0000000000000002; // 1 + 2^-52
const char* const kLetters[4] = {"A", "B", "C", "D"};

double ChipClockKHz(const chip& c) {
    return c.Clocks().SimulationFrequency();
}

bool IsStoredNode(const Contact& c, bool needLink) {
    const int type = c.GetContactType();
    if ((type >= 10 && type <= 19) || (type >= 27 && type <= 32))
        return true;
    if (type == 20 || type == 21)
        return !needLink || c.GetLinkedObject() != nullptr;
    return false;
}

// The status line of a run at step k of n: "Iteration:  k of n (Press Esc to terminate)",
// the numbers as printf's "%lld" writes them.
std::string IterationText(long long k, long long n) {
    char digits[24]; // a long long's 19 digits and its sign
    std::string text;
    text.reserve(96);
    text += "Iteration:  ";
    text.append(digits, std::to_chars(digits, digits + sizeof digits, k).ptr);
    text += " of ";
    text.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    text += " (Press Esc to terminate)";
    return text;
}

// Whether an IO cell is used at all: one of its contacts holds a wire, a
// probe or a source, or is driven.
bool IsInUse(const CAMg& cell) {
    for (const auto& c : cell.GetContacts())
        if (c->GetCachedConnection() || c->GetScopeProbeId() != 0 || c->GetSourceProbe() ||
            c->GetLinkedObject())
            return true;
    return false;
}

} // namespace

long long SimulationHost::AvailableMemoryBytes() {
    std::FILE* meminfo = std::fopen("/proc/meminfo", "r");
    if (!meminfo)
        return -1;
    long long available = -1, swap = 0, value = 0;
    char line[256];
    while (std::fgets(line, sizeof line, meminfo)) {
        if (std::sscanf(line, "MemAvailable: %lld", &value) == 1)
            available = value * 1024;
        else if (std::sscanf(line, "SwapFree: %lld", &value) == 1)
            swap = value * 1024;
    }
    std::fclose(meminfo);
    return available < 0 ? -1 : available + swap;
}

double GetFastestChipClock() {
    double fastest = 0;
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        fastest = std::max(fastest, ChipClockKHz(*c));
    return Singleton<ChipManager>::Instance().GetChips().empty() ? 16000.0 : fastest;
}

SimulationDriver::SimulationDriver(SchematicSheet& s, SimulationHost& h)
    : sheet(s), host(h), drawingLayer(s.GetLayer()), probes(ProbesOf(s)),
      scope(Singleton<oScope>::Instance()) {}

SimulationDriver::~SimulationDriver() = default;

void ShowSimulationResult(const SimulationRunResult& r) {
    if (r.told || r.message.empty())
        return;
    switch (r.status) {
    case SimulationStatus::Completed:
    case SimulationStatus::Stopped:
        return;
    case SimulationStatus::TooManySteps:
    case SimulationStatus::StepFailed:
        ShowMessageBox(r.message, "Simulation", kMbOk | kMbIconExclamation);
        return;
    case SimulationStatus::OutOfMemory:
        ShowMessageBox(r.message, "Simulation", kMbOk | kMbIconStop);
        return;
    default:
        ShowRtfMessage(r.message, nullptr, "Simulation Error", kMbIconStop, r.richText, "");
    }
}

// ---- the time step -----------------------------------------------------------

void SimulationDriver::ReportClockError() {
    if (reportClockErrors)
        ResetCams();
}

double SimulationDriver::RateOf(SchematicSheet& sheet) {
    SimulationHost quiet;
    SimulationDriver driver(sheet, quiet);
    driver.reportClockErrors = false;
    return driver.ComputeSimulationFrequency();
}

double SimulationDriver::ComputeSimulationFrequency() {
    fastestChipClock = 0;
    const std::vector<chip*> chips = Singleton<ChipManager>::Instance().GetChips();
    std::vector<double> hz;
    for (chip* c : chips) {
        const double khz = ChipClockKHz(*c);
        hz.push_back(khz * 1000.0);
        fastestChipClock = std::max(fastestChipClock, khz);
    }
    // Each chip's CAMs in the manager's order, found in one pass over the CAMs.
    std::vector<std::vector<CAMg*>> camsOf(chips.size());
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it) {
        const auto owner = std::find(chips.begin(), chips.end(), (*it)->GetOwner());
        if (owner != chips.end())
            camsOf[static_cast<std::size_t>(owner - chips.begin())].push_back(*it);
    }
    std::uint32_t g = 0;
    bool any = false;
    for (std::size_t i = 0; i < chips.size(); ++i) {
        chip* c = chips[i];
        if (!(hz[i] > 0)) {
            errorText = CFormat("The system clock for chip '%s' is %f kHz.  ", c->GetName().c_str(),
                                hz[i] * 0.001) +
                        "A simulation needs a chip clock above 0.";
            ReportClockError();
            return 0;
        }
        const double ratio = std::trunc(fastestChipClock * 1000.0 / hz[i]);
        for (CAMg* cam : camsOf[i]) {
            int assignments[4];
            cam->GetChipClockAssignments(assignments);
            for (int letter = 0; letter < 4; ++letter) {
                const int a = assignments[letter];
                if (a < 0)
                    continue;
                const double f = cam->GetClockFrequency(116 + letter);
                double ticks = 0;
                if (c->Clocks().DelayPeriods(a) != 0)
                    ticks = ratio;
                else
                    ticks = f > 0 ? std::trunc(hz[i] / f * ratio) : 0;
                // A CAM clock faster than its chip would give a step of 0.
                if (!(ticks >= 1)) {
                    errorText =
                        CFormat("CAM '%s' clock %s is faster than its chip clock.",
                                cam->GetUserVisibleInstanceName().c_str(), kLetters[letter]);
                    ReportClockError();
                    return 0;
                }
                const auto t = static_cast<std::uint32_t>(std::min(ticks, 4294967295.0));
                g = any ? Gcd(g, t) : t;
                any = true;
            }
        }
    }
    if (!any)
        g = 1;
    if (chips.size() <= 1)
        return fastestChipClock / g * 1000.0;
    const double F = std::trunc(fastestChipClock * 1000.0);
    for (std::size_t j = 0; j < chips.size(); ++j) {
        const double hzj = std::trunc(hz[j]);
        if (hzj > 0 && std::fmod(F, hzj) == 0)
            continue;
        errorText = CFormat("The fastest clock for all chips is %f kHz.  ", F * 0.001) +
                    CFormat("The system clock for chip '%s' is %f kHz.  ",
                            chips[j]->GetName().c_str(), hz[j] * 0.001) +
                    "This does not evenly divide into the fastest system clock.  " +
                    "All clocks must be even divisors of the fastest chip system clock.\n\n" +
                    "Please change the system clock ratios so all system clocks evenly divide "
                    "into " +
                    "the fastest system clock.";
        ReportClockError();
        return 0;
    }
    return fastestChipClock * 1000.0 / g;
}

// ---- preparation -----------------------------------------------------------------

bool SimulationDriver::PrepareCams(double frequency) {
    std::string report;
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it) {
        CAMg* cam = *it;
        if (!dynamic_cast<chip*>(cam->GetOwner()))
            continue;
        cam->ResetSimulationState();
        cam->TakeMessageText();
        if (cam->GetObjectType() == kObjectCam) {
            const int ok = cam->PrepareSimulation(nullptr, this, frequency);
            simulated.push_back(cam);
            if (!ok)
                report += cam->TakeMessageText();
        } else if (cam->GetObjectType() == kObjectIOCell) {
            if (!cam->CheckInputsDrivenForSimulation())
                report += cam->TakeMessageText();
        }
    }
    if (report.empty())
        return true;
    const std::string text =
        RtfHeader() +
        "\\b Errors \\b0 have been detected that prevent the Simulator from running.  \\cf2 "
        "Simulation cannot proceed until they are corrected: \\par\n\\par\n \\cf0" +
        report + std::string(kRtfClosing);
    result.message = text;
    result.richText = true;
    ResetCams();
    return false;
}

bool SimulationDriver::PrepareIOCells(double frequency) {
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it) {
        CAMg* cell = *it;
        if (cell->GetObjectType() != kObjectIOCell || !dynamic_cast<chip*>(cell->GetOwner()))
            continue;
        cell->ResetSimulationState();
        cell->SetSimulationMark(1);
        // A cell that nothing uses takes no part (its chip pin has no source), and is not
        // prepared.
        if (!cell->IsSimulated() || !IsInUse(*cell))
            continue;
        if (cell->PrepareSimulation(nullptr, this, frequency))
            simulated.push_back(cell);
        else
            cell->ResetSimulationState();
    }
    return true;
}

void SimulationDriver::ResetNodeStore() {
    auto& store = Singleton<SimulationSampleStore>::Instance();
    store.Clear();
    nodeCount = 0;
    storedNodes.clear();
    storedArrays.clear();
    unwrittenArrays.clear();
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        for (const auto& c : (*it)->GetContacts()) {
            if (!IsStoredNode(*c, false))
                continue;
            // (The map keeps its values in place as it grows.)
            SimulationSampleStore::Samples& values = store.GetOrCreate(c->GetObjectId());
            ++nodeCount;
            if (IsStoredNode(*c, true)) {
                storedNodes.push_back(c.get());
                storedArrays.push_back(&values);
            } else {
                unwrittenArrays.push_back(&values);
            }
        }
}

void SimulationDriver::SizeNodeStore(long long entries) {
    const auto n = static_cast<std::size_t>(entries);
    // A node that no step writes holds 0 at every step.
    for (SimulationSampleStore::Samples* values : unwrittenArrays)
        if (values->size() < n)
            values->resize(n, 0.0);
    Singleton<SimulationSampleStore>::Instance().SetSize(n);
}

void SimulationDriver::ResetCams() {
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        if (dynamic_cast<chip*>((*it)->GetOwner()))
            (*it)->ResetSimulationState();
}

// What each CAM's inputs wait for in a step: the nets do not change during a
// run, so their drivers are found once.
void SimulationDriver::BuildDependencies() {
    indexOf.clear();
    for (std::size_t i = 0; i < simulated.size(); ++i)
        indexOf[simulated[i]] = i;
    needs.assign(simulated.size(), {});
    for (std::size_t i = 0; i < simulated.size(); ++i) {
        for (const auto& c : simulated[i]->GetContacts()) {
            if (IsOutputContactType(c->GetContactType()))
                continue;
            if (c->GetSourceProbe() || c->GetLinkedObject())
                continue;
            Contact* driver = c->FindDrivingContact();
            if (!driver || driver == c.get()) {
                needs[i].push_back(-2);
                continue;
            }
            const auto owner = indexOf.find(dynamic_cast<const CAMg*>(driver->GetOwner()));
            needs[i].push_back(owner == indexOf.end() ? -1 : static_cast<long>(owner->second));
        }
    }
    due.assign(simulated.size(), 0);
    stepped.assign(simulated.size(), 0);
    layout = std::make_unique<SimulationLayout>();
    flatOf.assign(simulated.size(), -1);
    offered.assign(simulated.size(), 0);
    notOffered = simulated.size();
    allFlat = false;
    orders.clear();
    nextOrder = 0;
    lastOrder = 0;
    repeated = nullptr;
}

// Between two steps (the first included): every CAM is offered to the flat layout once (a CAM
// shown in the step text dialog keeps its own step while it is shown).
void SimulationDriver::OfferToLayout() {
    CamSimulationServices& services = CamServices::Simulation();
    for (std::size_t c = 0; c < simulated.size(); ++c) {
        if (offered[c])
            continue;
        offered[c] = 1;
        --notOffered;
        flatOf[c] = layout->Adopt(*simulated[c], services);
    }
    allFlat = notOffered == 0;
    for (std::size_t c = 0; c < simulated.size() && allFlat; ++c)
        allFlat = flatOf[c] == static_cast<int>(c);
}

// Every input has a value in this step: its driver is not due, or has stepped.
bool SimulationDriver::InputsReady(std::size_t cam) const {
    for (long need : needs[cam]) {
        if (need == -1)
            continue;
        if (need == -2)
            return false;
        const auto k = static_cast<std::size_t>(need);
        if (due[k] && !stepped[k])
            return false;
    }
    return true;
}

bool SimulationDriver::Pump() {
    switch (host.PumpMessages()) {
    case SimulationHost::Pump::Continue:
        return true;
    case SimulationHost::Pump::Stop:
        return false;
    case SimulationHost::Pump::AskToStop:
        break;
    }
    const int answer = ShowMessageBox("Would you like to terminate the simulation?", "Simulation",
                                      kMbYesNo | kMbIconQuestion);
    if (answer == kIdYes)
        return false;
    drawingLayer.SetCursorResource(kWaitCursor);
    return true;
}

std::string SimulationDriver::LoopReport() const {
    if (!probes || probes->Generators().empty())
        return std::string("This circuit does not have a voltage source.\n\n") +
               "The simulation will be terminated.";
    std::string text =
        std::string("This circuit Contains a loop which is not simulating due to one or both of "
                    "the following reasons:\n\n") +
        "1) A Zero-Delay feedback loop is present in the circuit\n" +
        "2) A CAM is never receiving input voltage and therefore cannot simulate.\n\n" +
        "The simulation can not proceed until this configuration is corrected.\n\n" +
        "The following CAMs are included in the loop which is not executing:\n\n";
    for (std::size_t k : dueList)
        if (!stepped[k]) {
            CAMg* cam = simulated[k];
            chip* c = dynamic_cast<chip*>(cam->GetOwner());
            text += CFormat("CAM %s from  %s\n", cam->GetUserVisibleInstanceName().c_str(),
                            c ? c->GetName().c_str() : "");
        }
    return text;
}

// ---- the run -----------------------------------------------------------------------

SimulationOptions SimulationOptions::Of(const SimulationSettings& settings) {
    SimulationOptions o;
    o.startTime = settings.simulationStartTime;
    o.endTime = settings.simulationEndTime;
    o.showEquations = settings.showSimulationEquations;
    o.showStatistics = settings.showSimulationPerfStats != 0;
    o.runOnlyInterpreted = settings.doNotRunCompiledSimEq != 0;
    o.realTimeDisplay = settings.realTimeOscopeDisplay == 1;
    o.saveMode = settings.simDataSaveMode;
    return o;
}

SimulationRunResult SimulationDriver::Run() {
    return Run(SimulationOptions::Of(sheet.Simulation()));
}

SimulationRunResult SimulationDriver::Run(const SimulationOptions& runOptions) {
    result = SimulationRunResult{};
    simulated.clear();
    options = runOptions;
    CamServices::Simulation().BeginRun(options.runOnlyInterpreted);
    if (!Prepare())
        return result; // nothing ran: the CAMs are reset already
    StepPlan plan;
    bool failed = !Bind(plan);
    long long reached = 0;
    if (!failed)
        failed = !StepLoop(plan, reached);
    Finish(failed, reached);
    return result;
}

// The probes that take part, the rate, every CAM and IO cell prepared and their
// dependencies found. False when the run cannot start (the user was told).
bool SimulationDriver::Prepare() {
    // The probes that take part: their contact exists and is driven.
    enabledProbes.clear();
    probedContacts.clear();
    if (probes)
        probes->ConnectAll();
    if (probes)
        for (const auto& probe : probes->Scopes()) {
            probe->SetEnabled(!probe->IsDetached());
            if (probe->IsEnabled()) {
                enabledProbes.push_back(probe);
                probedContacts.push_back(probe->GetProbedDrawable());
            }
        }
    scope.ClearAllChannels();
    scope.SetTracesStale(false);
    scope.SetRealTimeDisplay(options.realTimeDisplay);

    if (Singleton<ChipManager>::Instance().GetChips().empty()) {
        result.status = SimulationStatus::NothingToSimulate;
        result.message = "The circuit has no chip: there is nothing to simulate.\n\nThe "
                         "simulation cannot run.";
        return false;
    }
    simulationFrequency = ComputeSimulationFrequency();
    result.frequency = simulationFrequency;
    if (!errorText.empty()) {
        result.status = SimulationStatus::ClockError;
        result.message = errorText;
        return false;
    }
    if (!(simulationFrequency >= 1.0)) {
        result.status = SimulationStatus::NoRate;
        result.message = CFormat("The simulation rate of %g Hz is below 1 Hz: the chip and CAM "
                                 "clocks are too slow to simulate.\n\nThe simulation cannot run.",
                                 simulationFrequency);
        ResetCams();
        return false;
    }
    if (!PrepareCams(simulationFrequency)) {
        result.status = SimulationStatus::PreparationFailed;
        return false;
    }
    PrepareIOCells(simulationFrequency);
    ResetNodeStore();
    if (simulated.empty()) {
        result.status = SimulationStatus::NothingToSimulate;
        result.message = "No CAM or IO cell of the circuit takes part in the simulation: place "
                         "CAMs on a chip and wire them.\n\nThe simulation cannot run.";
        ResetCams();
        return false;
    }
    BuildDependencies();
    return true;
}

// The run's steps from the start and end times, the memory they take (asked
// about when it is short) reserved before the first step, and where the
// stored nodes' and the probes' values are read. False when the run does not
// step (the user was told or asked).
bool SimulationDriver::Bind(StepPlan& plan) {
    const double start = options.startTime, end = options.endTime;
    plan.start = start;
    showEquations = options.showEquations;
    plan.h = 1.0 / (2.0 * simulationFrequency);
    const double firstSteps = std::trunc(start / plan.h + 0.5);
    const double countSteps = std::trunc((end - start) / plan.h + 0.5);
    result.timeStep = plan.h;
    plan.first = std::isfinite(firstSteps) ? static_cast<long long>(firstSteps) : 0;
    plan.storeNodes = options.saveMode == 0;
    plan.sampleProbes = options.saveMode == 1 || options.realTimeDisplay;
    if (!(countSteps <= static_cast<double>(kMaxSteps))) {
        result.status = SimulationStatus::TooManySteps;
        result.message = std::string("This simulation requires more memory than is available.\n") +
                         "Try reducing simulation time and simulate again.";
        return false;
    }
    plan.n = countSteps > 0 ? static_cast<long long>(countSteps) : 0;
    result.steps = plan.n;

    // The time scale and the wait cursor.
    scope.SetTimeScale(plan.h);
    sheet.SimulationResult().timeStep = plan.h;
    drawingLayer.SetCursorResource(kWaitCursor);
    if (!MemoryWillDo(plan.n) || !ReserveSamples(plan))
        return false;
    storedMoves.clear();
    for (std::size_t c = 0; c < storedNodes.size(); ++c)
        storedMoves.push_back({ContactRunValue(*storedNodes[c]), storedArrays[c]->data()});
    probeSamples.clear();
    for (std::size_t p = 0; p < probedContacts.size(); ++p)
        if (Contact* c = probedContacts[p])
            probeSamples.push_back({enabledProbes[p], ContactRunValue(*c)});
    return true;
}

// The memory estimate: 8 bytes per step for each of 4 values (probe-only
// storage) or for every stored node; with every node stored and live traces,
// the probes' channels (4 bytes a sample) on top. When it is short, the user
// may end the run (false).
bool SimulationDriver::MemoryWillDo(long long n) {
    const bool liveTracesToo = options.saveMode == 0 && options.realTimeDisplay;
    const long long perStep = options.saveMode == 1 ? 4 : nodeCount;
    const double estimate =
        static_cast<double>(n) *
        (static_cast<double>(perStep) * 8 +
         (liveTracesToo ? 4.0 * static_cast<double>(enabledProbes.size()) : 0.0));
    const double needed = std::trunc(estimate / 1048576.0);
    // Under a mebibyte no amount of memory asks (0.8 x the available mebibytes is never below
    // 0): the host is not asked what it has.
    if (!(needed >= 1))
        return true;
    const long long available = host.AvailableMemoryBytes();
    if (available < 0)
        return true;
    const long long availableMiB = available >> 20;
    if (!(0.8 * static_cast<double>(availableMiB) < needed))
        return true;
    std::string text = "This simulation may require more memory than is "
                       "presently available. This problem may be avoided by "
                       "terminating the simulation, then reducing the simulation "
                       "time";
    if (options.saveMode == 0)
        text += " or saving only nodes that have probes on them";
    text += ".\n\nWould you like to terminate the simulation?";
    if (ShowMessageBox(text, "Simulation", kMbYesNo | kMbIconQuestion) != kIdYes)
        return true;
    result.status = SimulationStatus::NotEnoughMemory;
    result.message = text;
    result.told = true; // the user chose to end it
    return false;
}

// The samples' memory for the whole run, before its first step: the arrays
// never move while it runs.
bool SimulationDriver::ReserveSamples(const StepPlan& plan) {
    auto& store = Singleton<SimulationSampleStore>::Instance();
    const auto entries = static_cast<std::size_t>(plan.n);
    bool reserved = true;
    try {
        if (plan.storeNodes) {
            store.Reserve(entries + 2);
            result.sampleBytes +=
                static_cast<long long>((entries + 2) * sizeof(double) * store.GetCount());
        }
    } catch (const std::exception&) {
        reserved = false;
    }
    if (plan.sampleProbes)
        for (oProbe* probe : enabledProbes) {
            reserved = reserved && scope.ReserveChannelSamples(probe->GetChannel(), entries);
            result.sampleBytes += static_cast<long long>(entries * sizeof(float));
        }
    if (reserved)
        return true;
    result.status = SimulationStatus::OutOfMemory;
    result.message = "Out of memory!\n";
    return false;
}

// The steps from the plan's first on, until the last, a stop or a failure;
// `reached` is the count of completed steps. False after a failure that keeps
// the traces as they were (a loop).
bool SimulationDriver::StepLoop(const StepPlan& plan, long long& reached) {
    const long long n = plan.n;
    SimulationResults& view = sheet.SimulationResult();
    long long tenth = 1;
    if (plan.storeNodes)
        SizeNodeStore(n / 10 + 2);
    view.completedSteps = 0;
    scope.ShowSimulationCursor();
    if (showEquations == 0)
        SimulationLayout::WakeStages(simulated.size(), n);
    int tzero = 1;
    double t = plan.start;
    double k = 0;
    const SimulationLayout::Timing timing{plan.start, plan.h, kNextAboveOne};
    stopped = false;
    loopFailed = false;
    pipelineStages = 0;
    bool pipelineTried = false;
    // The steps until the next report, which falls on every 100th step counted from time 0.
    long long untilReport = ((-(plan.first + 1)) % 100 + 100) % 100;
    for (long long i = 0; i < n && !stopped; ++i) {
        const long long s = plan.first + i;
        reached = i;
        view.completedSteps = i;
        if (plan.storeNodes && i >= tenth * n / 10) {
            ++tenth;
            SizeNodeStore(tenth * n / 10 + 2);
        }
        if (untilReport-- == 0) {
            untilReport = 99;
            drawingLayer.SetStatusText(IterationText(s + 1, plan.first + n), true);
            host.Progress(i + 1, n);
        }
        if (!Pump()) {
            result.status = SimulationStatus::Stopped;
            stopped = true;
            break;
        }
        if (notOffered > 0 && showEquations == 0)
            OfferToLayout();
        if (pipelineStages > 0) {
            if (!layout->StepPipelined(i)) {
                StepFailed();
                break;
            }
        } else if (allFlat) {
            if (!StepAllFlat(tzero, t))
                break;
            // Once the steps replay one order, the rest may step on threads.
            if (!pipelineTried && repeated) {
                pipelineTried = true;
                std::vector<ContactRunValue*> outside;
                if (plan.sampleProbes)
                    for (ProbeSample& sample : probeSamples)
                        outside.push_back(&sample.from);
                if (plan.storeNodes)
                    for (StoredMove& move : storedMoves)
                        outside.push_back(&move.from);
                pipelineStages = layout->StartPipeline(*repeated, i + 1, n, timing, outside);
            }
        } else {
            MarkDueCams();
            StepDueCams(tzero, t);
            if (stopped)
                break;
            for (std::size_t c = 0; c < simulated.size(); ++c)
                flatOf[c] >= 0 ? layout->Reload(flatOf[c])
                               : simulated[c]->ReloadClockDownCounters();
            for (std::size_t c : latchList)
                flatOf[c] >= 0 ? layout->Latch(flatOf[c], t)
                               : static_cast<void>(simulated[c]->ResampleInputs(t));
        }
        tzero = 0;
        if (plan.sampleProbes)
            SampleProbes(t);
        if (plan.storeNodes)
            StoreNodes(static_cast<std::size_t>(i), t);
        reached = i + 1;
        k += 1;
        t = timing.At(k);
    }
    if (!stopped)
        reached = n;
    layout->EndPipeline(reached);
    // The arrays hold the steps that ran, each value written by its step.
    if (plan.storeNodes)
        SizeNodeStore(reached);
    layout->WriteBackAll();
    return !loopFailed;
}

// The step's due list: every CAM's clocks ticked; a CAM is due on a clock edge
// or when it asks for every step.
void SimulationDriver::MarkDueCams() {
    dueList.clear();
    latchList.clear();
    for (std::size_t c = 0; c < simulated.size(); ++c) {
        CAMg* cam = simulated[c];
        const int flat = flatOf[c];
        const bool edge = flat >= 0 ? layout->Tick(flat) : cam->TickClockDownCounters();
        due[c] = cam->GetMinimumStepRequested() || edge;
        stepped[c] = 0;
        if (!due[c])
            continue;
        cam->stepDone = 0;
        dueList.push_back(c);
        if (!cam->directPathFlag)
            latchList.push_back(c);
    }
}

// A CAM's step failed (the CAM told the user): the run ends.
void SimulationDriver::StepFailed() {
    result.status = SimulationStatus::StepFailed;
    result.message = "Simulation terminated.";
    stopped = true;
}

// One due CAM's step; a failed step ends the run ("Simulation terminated.").
bool SimulationDriver::StepOne(std::size_t c, int tzero, double t) {
    CAMg* cam = simulated[c];
    const int flat = flatOf[c];
    if (!(flat >= 0 ? layout->Step(flat, tzero, t)
                    : cam->SimulationStep(tzero, showEquations, t))) {
        StepFailed();
        return false;
    }
    stepped[c] = 1;
    cam->stepDone = 1;
    return true;
}

// The evaluation passes: each due CAM steps once its inputs have their values.
// Which CAM steps when follows from which are due alone, so the order found for
// a set of due CAMs is replayed when the same set is due again. A pass that
// steps nothing is a loop, which ends the run.
// The order of the passes for the CAMs due now, when a step found it already (null when
// none did).
const std::vector<std::size_t>* SimulationDriver::KnownOrder() {
    // The same CAMs as at the last step are due, as a rule.
    const auto sameDue = [this](const StepOrder& o) {
        return std::equal(due.begin(), due.end(), o.due.begin(), o.due.end());
    };
    if (lastOrder < orders.size() && sameDue(orders[lastOrder]))
        return &orders[lastOrder].order;
    for (std::size_t o = 0; o < orders.size(); ++o)
        if (sameDue(orders[o])) {
            lastOrder = o;
            return &orders[o].order;
        }
    return nullptr;
}

// A step of a run whose CAMs are all the layout's: the same as MarkDueCams, StepDueCams and
// the reloads and latches after them, each over the whole layout at once. False when the
// run stops.
bool SimulationDriver::StepAllFlat(int tzero, double t) {
    // The due CAMs of the last step again: its order, without comparing the flags.
    const bool again = layout->TickAll(due.data()) && repeated;
    const std::vector<std::size_t>* known = again ? repeated : KnownOrder();
    repeated = known;
    if (known) {
        if (!layout->StepAll(*known, tzero, t, again)) {
            StepFailed();
            return false;
        }
    } else {
        // The passes find the order, as for any run.
        dueList.clear();
        for (std::size_t c = 0; c < simulated.size(); ++c) {
            stepped[c] = 0;
            if (!due[c])
                continue;
            simulated[c]->stepDone = 0;
            dueList.push_back(c);
        }
        StepDueCams(tzero, t);
        if (stopped)
            return false;
    }
    layout->ReloadAndLatchAll(due.data(), t);
    return true;
}

void SimulationDriver::StepDueCams(int tzero, double t) {
    if (const std::vector<std::size_t>* known = KnownOrder()) {
        for (std::size_t c : *known)
            if (!StepOne(c, tzero, t))
                break;
        return;
    }
    order.clear();
    std::size_t remaining = dueList.size();
    while (remaining > 0 && !stopped) {
        std::size_t evaluated = 0;
        for (std::size_t c : dueList) {
            if (stepped[c])
                continue;
            if (simulated[c]->directPathFlag && !InputsReady(c))
                continue;
            if (!StepOne(c, tzero, t))
                break;
            order.push_back(c);
            --remaining;
            ++evaluated;
        }
        if (!stopped && evaluated == 0 && remaining > 0) {
            result.status = SimulationStatus::Loop;
            result.message = LoopReport();
            loopFailed = true;
            stopped = true;
        }
    }
    if (stopped)
        return;
    repeated = nullptr; // the orders change
    if (orders.size() < kKeptOrders)
        orders.push_back({due, order});
    else
        orders[nextOrder++ % kKeptOrders] = {due, order};
}

// Each enabled probe's sample of the step; a sample that cannot be kept ends
// the run (the channel showed "Out of memory!").
void SimulationDriver::SampleProbes(double t) {
    for (const ProbeSample& sample : probeSamples) {
        if (!sample.probe->AddSample(sample.from.At(t))) {
            result.status = SimulationStatus::OutOfMemory;
            result.message = "Out of memory!\n";
            result.told = true;
            stopped = true;
            return;
        }
    }
}

// Every stored node's value of step i (the arrays have grown past it: StepLoop).
void SimulationDriver::StoreNodes(std::size_t i, double t) {
    for (const StoredMove& m : storedMoves)
        m.to[i] = m.from.At(t);
}

// The end of a run that was prepared: the cursors back, the completed steps
// to the sheet, the traces rebuilt (unless the run failed before or in its
// passes) and every CAM's run state reset.
void SimulationDriver::Finish(bool failed, long long reached) {
    drawingLayer.SetCursorSystem(kArrowCursor);
    scope.ShowArrowCursor();
    sheet.SimulationResult().completedSteps = reached;
    result.completedSteps = reached;
    if (!failed)
        RefreshScopeTraces(sheet);
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        (*it)->ResetSimulationState();
}
