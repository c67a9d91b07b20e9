#include "simulator/SimulationDriver.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <fstream>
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
#include "simulator/CompiledSimServices.h"
#include "simulator/ProbeSet.h"
#include "simulator/SimulationCommands.h"
#include "simulator/SimulationLayout.h"
#include "simulator/SimulationSampleStore.h"
#include "simulator/oProbe.h"
#include "simulator/oScope.h"

namespace {

constexpr double kNextAboveOne = 1.0000000000000002; // 1 + 2^-52
const char* const kLetters[4] = {"A", "B", "C", "D"};

void ShowError(const std::string& text, bool rich) {
    ShowRtfMessage(text, nullptr, "Simulation Error", kMbIconStop, rich, "");
}

double ChipClockKHz(const chip& c) {
    return c.IsNimb() ? GetChipClockFrequency(c) : c.GetZephanSystemClockFrequency();
}

bool IsStoredNode(const Contact& c, bool needLink) {
    const int type = c.GetContactType();
    if ((type >= 10 && type <= 19) || (type >= 27 && type <= 32))
        return true;
    if (type == 20 || type == 21)
        return !needLink || c.GetLinkedObject() != nullptr;
    return false;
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
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    long long available = -1, swap = 0, value = 0;
    std::string unit;
    while (meminfo >> key >> value) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:")
            available = value * 1024;
        else if (key == "SwapFree:")
            swap = value * 1024;
    }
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

// ---- the time step -----------------------------------------------------------

void SimulationDriver::ReportClockError() {
    if (!reportClockErrors)
        return;
    ShowError(errorText, false);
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
    std::uint32_t g = 0;
    bool any = false;
    auto& cams = Singleton<CAMManager>::Instance();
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
        for (auto it = cams.Begin(); it != cams.End(); ++it) {
            CAMg* cam = *it;
            if (cam->GetOwner() != c)
                continue;
            for (int letter = 0; letter < 4; ++letter) {
                const int a = cam->GetChipClockAssignment(kLetters[letter]);
                if (a < 0)
                    continue;
                const double f = cam->GetClockFrequency(116 + letter);
                double ticks = 0;
                if (c->IsNimb() && ((a == 4 && c->GetNimbClock4DelayPeriods() != 0) ||
                                    (a == 5 && c->GetNimbClock5DelayPeriods() != 0)))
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
    ShowError(text, true);
    result.message = text;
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
        const int ok = cell->PrepareSimulation(nullptr, this, frequency);
        // A cell that nothing uses takes no part (its chip pin has no source).
        if (ok && cell->IsSimulated() && IsInUse(*cell))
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
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        for (const auto& c : (*it)->GetContacts()) {
            if (!IsStoredNode(*c, false))
                continue;
            // (The map keeps its values in place as it grows.)
            std::vector<double>& values = store.GetOrCreate(c->GetObjectId());
            ++nodeCount;
            if (IsStoredNode(*c, true)) {
                storedNodes.push_back(c.get());
                storedArrays.push_back(&values);
            }
        }
}

void SimulationDriver::SizeNodeStore(long long entries) {
    Singleton<SimulationSampleStore>::Instance().SetSize(static_cast<std::size_t>(entries));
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
    orders.clear();
    nextOrder = 0;
}

// Between two steps: every CAM that has made its first step is offered to the flat layout
// once (a CAM shown in the step text dialog keeps its own step while it is shown).
void SimulationDriver::OfferToLayout() {
    CamSimulationServices& services = CamServices::Simulation();
    for (std::size_t c = 0; c < simulated.size(); ++c) {
        if (offered[c] || simulated[c]->GetSimulationRunCount() < 1)
            continue;
        offered[c] = 1;
        --notOffered;
        flatOf[c] = layout->Adopt(*simulated[c], services);
    }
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

SimulationRunResult SimulationDriver::Run() {
    result = SimulationRunResult{};
    simulated.clear();
    const SimulationSettings settings = sheet.Simulation();
    SimulationResults& view = sheet.SimulationResult();
    if (auto* services = dynamic_cast<CompiledSimServices*>(&CamServices::Simulation()))
        services->options.runOnlyInterpreted = settings.doNotRunCompiledSimEq != 0;

    // 1. The probes that take part: their contact exists and is driven.
    enabledProbes.clear();
    probedContacts.clear();
    if (probes)
        probes->ConnectAll();
    if (probes)
        for (const auto& probe : probes->Scopes()) {
            probe->SetEnabled(!probe->IsDetached());
            if (probe->IsEnabled()) {
                enabledProbes.push_back(probe.get());
                probedContacts.push_back(probe->GetProbedDrawable());
            }
        }
    scope.ClearAllChannels();
    scope.SetTracesStale(false);
    scope.SetRealTimeDisplay(settings.realTimeOscopeDisplay == 1);

    if (Singleton<ChipManager>::Instance().GetChips().empty()) {
        result.status = SimulationStatus::NothingToSimulate;
        result.message = "The circuit has no chip: there is nothing to simulate.\n\nThe "
                         "simulation cannot run.";
        ShowError(result.message, false);
        return result;
    }
    // 3. The rate.
    simulationFrequency = ComputeSimulationFrequency();
    result.frequency = simulationFrequency;
    if (!errorText.empty()) {
        result.status = SimulationStatus::ClockError;
        result.message = errorText;
        return result;
    }
    if (!(simulationFrequency >= 1.0)) {
        result.status = SimulationStatus::NoRate;
        result.message = CFormat("The simulation rate of %g Hz is below 1 Hz: the chip and CAM "
                                 "clocks are too slow to simulate.\n\nThe simulation cannot run.",
                                 simulationFrequency);
        ShowError(result.message, false);
        ResetCams();
        return result;
    }
    // 4. Preparation.
    if (!PrepareCams(simulationFrequency)) {
        result.status = SimulationStatus::PreparationFailed;
        return result;
    }
    PrepareIOCells(simulationFrequency);
    ResetNodeStore();
    if (simulated.empty()) {
        result.status = SimulationStatus::NothingToSimulate;
        result.message = "No CAM or IO cell of the circuit takes part in the simulation: place "
                         "CAMs on a chip and wire them.\n\nThe simulation cannot run.";
        ShowError(result.message, false);
        ResetCams();
        return result;
    }
    BuildDependencies();

    // 5. Steps.
    const double start = settings.simulationStartTime, end = settings.simulationEndTime;
    int showEquations = settings.showSimulationEquations;
    const double h = 1.0 / (2.0 * simulationFrequency);
    const double firstSteps = std::trunc(start / h + 0.5);
    const double countSteps = std::trunc((end - start) / h + 0.5);
    result.timeStep = h;
    bool error = false;
    long long reached = 0;
    long long n = 0;
    if (!(countSteps <= static_cast<double>(kMaxSteps))) {
        result.status = SimulationStatus::TooManySteps;
        result.message = std::string("This simulation requires more memory than is available.\n") +
                         "Try reducing simulation time and simulate again.";
        ShowMessageBox(result.message, "Simulation", kMbOk | kMbIconExclamation);
        error = true;
    } else {
        n = countSteps > 0 ? static_cast<long long>(countSteps) : 0;
    }
    const long long first = std::isfinite(firstSteps) ? static_cast<long long>(firstSteps) : 0;
    result.steps = n;

    if (!error) {
        // 6. The time scale and the wait cursor.
        scope.SetTimeScale(h);
        view.timeStep = h;
        drawingLayer.SetCursorResource(kWaitCursor);
        // 7. The memory estimate: 8 bytes per step for each of 4 values (probe-only
        // storage) or for every stored node; with every node stored and live
        // traces, the probes' channels (4 bytes a sample) on top.
        const bool liveTracesToo =
            settings.simDataSaveMode == 0 && settings.realTimeOscopeDisplay == 1;
        const long long perStep = settings.simDataSaveMode == 1 ? 4 : nodeCount;
        const double estimate =
            static_cast<double>(n) *
            (static_cast<double>(perStep) * 8 +
             (liveTracesToo ? 4.0 * static_cast<double>(enabledProbes.size()) : 0.0));
        const long long available = host.AvailableMemoryBytes();
        if (available >= 0) {
            const long long availableMiB = available >> 20;
            const double needed = std::trunc(estimate / 1048576.0);
            if (0.8 * static_cast<double>(availableMiB) < needed) {
                std::string text = "This simulation may require more memory than is "
                                   "presently available. This problem may be avoided by "
                                   "terminating the simulation, then reducing the simulation "
                                   "time";
                if (settings.simDataSaveMode == 0)
                    text += " or saving only nodes that have probes on them";
                text += ".\n\nWould you like to terminate the simulation?";
                if (ShowMessageBox(text, "Simulation", kMbYesNo | kMbIconQuestion) == kIdYes) {
                    result.status = SimulationStatus::NotEnoughMemory;
                    result.message = text;
                    error = true;
                }
            }
        }
    }

    const bool storeNodes = settings.simDataSaveMode == 0;
    const bool sampleProbes = settings.simDataSaveMode == 1 || settings.realTimeOscopeDisplay == 1;
    if (!error) {
        // The samples' memory for the whole run, before its first step: the arrays
        // never move while it runs.
        auto& store = Singleton<SimulationSampleStore>::Instance();
        const auto entries = static_cast<std::size_t>(n);
        bool reserved = true;
        try {
            if (storeNodes) {
                store.Reserve(entries + 2);
                result.sampleBytes +=
                    static_cast<long long>((entries + 2) * sizeof(double) * store.GetCount());
            }
        } catch (const std::exception&) {
            reserved = false;
        }
        if (sampleProbes)
            for (oProbe* probe : enabledProbes) {
                reserved = reserved && scope.ReserveChannelSamples(probe->GetChannel(), entries);
                result.sampleBytes += static_cast<long long>(entries * sizeof(float));
            }
        if (!reserved) {
            result.status = SimulationStatus::OutOfMemory;
            result.message = "Out of memory!\n";
            ShowMessageBox(result.message, "Simulation", kMbOk | kMbIconStop);
            error = true;
        }
    }

    if (!error) {
        // 8. The loop.
        storedSlots.clear();
        for (Contact* c : storedNodes)
            storedSlots.push_back(c->RunValueSlot());
        probedSlots.clear();
        for (Contact* c : probedContacts)
            probedSlots.push_back(c ? c->RunValueSlot() : nullptr);
        long long tenth = 1;
        if (storeNodes)
            SizeNodeStore(n / 10 + 2);
        view.completedSteps = 0;
        scope.ShowSimulationCursor();
        int tzero = 1;
        double t = start;
        double k = 0;
        bool stopped = false;
        for (long long i = 0; i < n && !stopped; ++i) {
            const long long s = first + i;
            reached = i;
            view.completedSteps = i;
            if (storeNodes && i >= tenth * n / 10) {
                ++tenth;
                SizeNodeStore(tenth * n / 10 + 2);
            }
            if ((s + 1) % 100 == 0) {
                drawingLayer.SetStatusText(
                    CFormat("Iteration:  %lld of %lld (Press Esc to terminate)", s + 1, first + n),
                    true);
                host.Progress(i + 1, n);
            }
            if (!Pump()) {
                result.status = SimulationStatus::Stopped;
                stopped = true;
                break;
            }
            if (notOffered > 0 && showEquations == 0)
                OfferToLayout();
            // The due list.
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
            // The evaluation passes: each due CAM steps once its inputs have their values.
            // Which CAM steps when follows from which are due alone, so the order found for
            // a set of due CAMs is replayed when the same set is due again.
            auto stepOne = [&](std::size_t c) {
                CAMg* cam = simulated[c];
                const int flat = flatOf[c];
                if (!(flat >= 0 ? layout->Step(flat, tzero, t)
                                : cam->SimulationStep(tzero, showEquations, t))) {
                    result.status = SimulationStatus::StepFailed;
                    result.message = "Simulation terminated.";
                    ShowMessageBox(result.message, "Simulation", kMbOk | kMbIconExclamation);
                    stopped = true;
                    return false;
                }
                stepped[c] = 1;
                cam->stepDone = 1;
                return true;
            };
            const StepOrder* known = nullptr;
            for (const StepOrder& o : orders)
                if (o.due == due) {
                    known = &o;
                    break;
                }
            if (known) {
                for (std::size_t c : known->order)
                    if (!stepOne(c))
                        break;
            } else {
                order.clear();
                std::size_t remaining = dueList.size();
                while (remaining > 0 && !stopped) {
                    std::size_t evaluated = 0;
                    for (std::size_t c : dueList) {
                        if (stepped[c])
                            continue;
                        if (simulated[c]->directPathFlag && !InputsReady(c))
                            continue;
                        if (!stepOne(c))
                            break;
                        order.push_back(c);
                        --remaining;
                        ++evaluated;
                    }
                    if (!stopped && evaluated == 0 && remaining > 0) {
                        result.status = SimulationStatus::Loop;
                        result.message = LoopReport();
                        ShowError(result.message, false);
                        error = true;
                        stopped = true;
                    }
                }
                if (!stopped) {
                    if (orders.size() < kKeptOrders)
                        orders.push_back({due, order});
                    else
                        orders[nextOrder++ % kKeptOrders] = {due, order};
                }
            }
            if (stopped)
                break;
            for (std::size_t c = 0; c < simulated.size(); ++c)
                flatOf[c] >= 0 ? layout->Reload(flatOf[c])
                               : simulated[c]->ReloadClockDownCounters();
            for (std::size_t c : latchList)
                flatOf[c] >= 0 ? layout->Latch(flatOf[c], t)
                               : static_cast<void>(simulated[c]->ResampleInputs(t));
            tzero = 0;
            if (sampleProbes)
                for (std::size_t p = 0; p < enabledProbes.size(); ++p) {
                    oProbe* probe = enabledProbes[p];
                    Contact* c = probedContacts[p];
                    if (c && !probe->AddSample(probedSlots[p] ? *probedSlots[p]
                                                              : c->GetValueAt(t))) {
                        // "Out of memory!" was shown once: the run stops here.
                        result.status = SimulationStatus::OutOfMemory;
                        result.message = "Out of memory!\n";
                        stopped = true;
                        break;
                    }
                }
            if (storeNodes)
                for (std::size_t c = 0; c < storedNodes.size(); ++c) {
                    std::vector<double>& values = *storedArrays[c];
                    const double v =
                        storedSlots[c] ? *storedSlots[c] : storedNodes[c]->GetValueAt(t);
                    if (static_cast<std::size_t>(i) < values.size())
                        values[static_cast<std::size_t>(i)] = v;
                }
            reached = i + 1;
            k += 1;
            t = start + h * k * kNextAboveOne;
        }
        if (!stopped)
            reached = n;
        layout->WriteBackAll();
    }

    // 9. The end of the run.
    drawingLayer.SetCursorSystem(kArrowCursor);
    scope.ShowArrowCursor();
    view.completedSteps = reached;
    result.completedSteps = reached;
    if (!error)
        RefreshScopeTraces(sheet);
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        (*it)->ResetSimulationState();
    return result;
}
