// ISimulator, IProbes, IProbe, ISignalGenerators and ISignalGenerator.
#include "automation/Objects.h"

#include "cam/CAMg.h"
#include "circuit/Contact.h"
#include "circuit/Drawable.h"
#include "document/SchematicSheet.h"
#include "foundation/CFormat.h"
#include "foundation/Singleton.h"
#include "simulator/ProbeSet.h"
#include "simulator/SimulationCommands.h"
#include "simulator/oProbe.h"
#include "simulator/sProbe.h"
#include "simulator/sigGen.h"

#include <algorithm>
#include <cstdio>

namespace automation {

namespace {

// Lets automation clients run the simulator and manage its oscilloscope probes and signal
// generators. Probe and generator objects hold a plain pointer and look it up in the sheet's
// ProbeSet at each use, so one deleted in the view gives an error and no stale access. The two
// collections share SyncItems, which pairs objects with the current probes and disconnects the
// leftovers. Setters first check that the change is allowed, then validate, then alter the probe
// or the settings and report the change. Start and end times are milliseconds for clients but
// seconds in the settings.
ProbeSet& Probes(AutomationServer& server) {
    ProbeSet* probes = ProbesOf(server.Host().Sheet());
    if (!probes)
        Fail("The simulator's probes are not available.");
    return *probes;
}

// The slowest chip clock of the design in kHz (16000 without chips).
double SlowestChipClock() {
    // Zero stands for no clock found yet, which lets the first usable clock win whatever its
    // value.
    double slowest = 0;
    for (chip* c : Singleton<ChipManager>::Instance().GetChips()) {
        const ChipClocks& clocks = c->Clocks();
        for (int i = 0; i < clocks.ClockCount(); ++i) {
            const double d = clocks.ClockDivisor(i);
            // A divisor of zero or less makes the clock unusable and avoids a division by zero. A
            // base of 16000 kHz with divisor 4 counts as 4000 kHz.
            const double f = d > 0 ? clocks.ClockBaseFrequency(i) / d : 0;
            if (f > 0 && (slowest == 0 || f < slowest))
                slowest = f;
        }
    }
    // The fallback also applies when there are chips but none has a usable clock, so the result is
    // positive and TimeStepMs can divide by it.
    return slowest > 0 ? slowest : 16000.0;
}

// The step in milliseconds.
double TimeStepMs() {
    // Half a period of the slowest clock, since the inverse of kHz is milliseconds. At 16000 kHz
    // the step is 0.5 / 16000 = 0.00003125 ms, two steps per clock cycle.
    return 0.5 / SlowestChipClock();
}

// Gives a reference into the sheet, so assignments change the document's settings directly and the
// setter must mark the document modified itself.
SimulationSettings& Settings(AutomationServer& server) {
    return server.Host().Sheet().Simulation();
}

} // namespace

// --- ISimulator ----------------------------------------------------------------------------

SimulatorObject::SimulatorObject(AutomationServer& server) : AutoObject(server, Spec()) {
    // Both lists get fixed paths below the simulator instead of going through Make with a name.
    probes = server.MakeAt<ProbesObject>(std::string(kRootPath) + "/Simulator/Probes");
    generators =
        server.MakeAt<SignalGeneratorsObject>(std::string(kRootPath) + "/Simulator/SignalGenerators");
}

const InterfaceSpec& SimulatorObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ISimulator");
        SpecBuilder<SimulatorObject> b(s);
        b.GetPut(
            "StartTime", "d",
            [](auto& o) { return Value(Settings(o.Server()).simulationStartTime * 1000); },
            [](SimulatorObject& o, const Value& v) {
                o.Server().CheckAllowed("You cannot set the start time");
                const double ms = ToDouble(v);
                // Checked against the end time as it stands now. To move a window of 0 to 1 ms to
                // 2 to 3 ms, a client has to set EndTime first, or the new start of 2 is refused.
                if (ms > Settings(o.Server()).simulationEndTime * 1000)
                    Fail("The StartTime must be before the EndTime.");
                Settings(o.Server()).simulationStartTime = ms * 0.001;
                o.Server().Host().SetDocumentModified(true);
            });
        b.GetPut(
            "EndTime", "d",
            [](auto& o) { return Value(Settings(o.Server()).simulationEndTime * 1000); },
            [](SimulatorObject& o, const Value& v) {
                o.Server().CheckAllowed("You cannot set the end time");
                const double ms = ToDouble(v);
                // The mirror of the StartTime check: to move the window to earlier times,
                // StartTime has to be set first.
                if (ms < Settings(o.Server()).simulationStartTime * 1000)
                    Fail("The EndTime must be after the StartTime.");
                Settings(o.Server()).simulationEndTime = ms * 0.001;
                o.Server().Host().SetDocumentModified(true);
            });
        b.Get("TimeStep", "d", [](auto&) { return Value(TimeStepMs()); });
        b.GetPut(
            "Iterations", "i",
            [](auto& o) {
                const SimulationSettings& s = Settings(o.Server());
                const double ms = (s.simulationEndTime - s.simulationStartTime) * 1000;
                // The count is not stored but derived from the window and the step, so it changes
                // when either time or the slowest clock changes. Adding 0.5 rounds to the nearest
                // step; without it, a quotient of 99.9999 from the conversion between seconds and
                // milliseconds would read as 99.
                return Value(static_cast<std::int32_t>(ms / TimeStepMs() + 0.5));
            },
            [](SimulatorObject& o, const Value& v) {
                o.Server().CheckAllowed("You cannot set the iterations");
                const int n = ToInt32(v);
                if (n < 1)
                    Fail("There must be at least one iteration.");
                SimulationSettings& s = Settings(o.Server());
                // The start stays fixed and the end moves. With a step of 0.00003125 ms, 100
                // iterations put the end 0.003125 ms after the start, and the getter reads 100
                // again.
                s.simulationEndTime = s.simulationStartTime + n * TimeStepMs() * 0.001;
                o.Server().Host().SetDocumentModified(true);
            });
        b.Method("Start", {}, "", [](SimulatorObject& o, const CallArgs&) {
            // Starting twice is an error, whereas Stop on an idle simulator does nothing and
            // succeeds.
            if (o.Server().Host().IsSimulationRunning())
                Fail("The simulator is already running.");
            if (o.Server().Host().IsDialogActive())
                Fail("You cannot start the simulator because a dialog is active.");
            o.Server().Host().StartSimulation();
            return Value();
        });
        b.Method("Stop", {}, "", [](SimulatorObject& o, const CallArgs&) {
            if (o.Server().Host().IsSimulationRunning())
                o.Server().Host().StopSimulation();
            return Value();
        });
        b.Get("IsRunning", "b", [](auto& o) { return Value(o.Server().Host().IsSimulationRunning()); });
        b.Get("CurrentIteration", "i", [](auto& o) {
            // Taken from the sheet's simulation result, so it counts completed steps and not the
            // step in progress.
            return Value(static_cast<std::int32_t>(
                o.Server().Host().Sheet().SimulationResult().completedSteps));
        });
        b.Get("Probes", "o", [](auto& o) { return Value(o.probes->Ref()); });
        b.Get("SignalGenerators", "o", [](auto& o) { return Value(o.generators->Ref()); });
        return s;
    }();
    return spec;
}

// --- IProbes and IProbe ------------------------------------------------------------------------

namespace {

// An oscilloscope probe as clients see it. SyncItems makes one for each probe in the set and
// disconnects it once the probe is gone.
class ProbeObject : public AutoObject {
public:
    ProbeObject(AutomationServer& server, oProbe* probe) : AutoObject(server, Spec()), m_probe(probe) {}
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return Server().Root().simulator->Ref(); }
    // The probe; refuses once the view has deleted it.
    oProbe& Probe() const {
        // Only addresses are compared, so m_probe is not dereferenced until it has been found in
        // the set. Members should go through this method and not use m_probe directly.
        for (oProbe* p : Probes(Server()).Scopes())
            if (p == m_probe)
                return *m_probe;
        Fail("The probe has been deleted.");
    }
    const void* Key() const { return m_probe; }

private:
    oProbe* m_probe;
};

// The action is the first half of the message, as in "You cannot add a probe because a dialog is
// active."
void CheckNoDialog(AutomationServer& server, const std::string& action) {
    if (server.Host().IsDialogActive())
        Fail(action + " because a dialog is active.");
}

// A running simulation reads its probes and generators between its steps (the bus is served
// there): none of them may be added, moved or deleted under it.
void CheckNotRunning(AutomationServer& server, const std::string& action) {
    if (server.Host().IsSimulationRunning())
        Fail(action + " because a simulation is running.");
}

std::string CamNameOf(const Contact& c) {
    // A contact without an owner also passes through here: dynamic_cast of a null pointer gives
    // null, and the last line then returns an empty string.
    if (const auto* cam = dynamic_cast<const CAMg*>(c.GetOwner()))
        return cam->GetUserVisibleInstanceName();
    return c.GetOwner() ? c.GetOwner()->GetName() : std::string();
}

// The refusal of a contact that carries a probe already (the CAM's and the contact's name).
std::string AlreadyProbed(const Contact& c) {
    // A contact Input1 on a CAM named Filter1 appears as 'Filter1\Input1'.
    return "A probe is already connect to contact '" + CamNameOf(c) + "\\" + c.GetName() + "'.";
}

// The caller must not use the probe after this. Its automation object stays in the map until the
// next Items call finds it without a probe and disconnects it.
void DeleteScope(AutomationServer& server, oProbe& probe) {
    Probes(server).Remove(&probe);
    server.Host().RefreshTraces();
    server.Changed();
}

const InterfaceSpec& ProbeObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("IProbe");
        SpecBuilder<ProbeObject> b(s);
        b.GetPut(
            "Contact", "o",
            [](ProbeObject& o) {
                // An unattached probe, or a contact with no automation object, gives an empty path
                // and not an error.
                Contact* c = o.Probe().FindProbedDrawable();
                ContactObject* co = c ? o.Server().ObjectOfContact(c) : nullptr;
                return Value(co ? co->Ref() : ObjectPath{});
            },
            [](ProbeObject& o, const Value& v) {
                CheckNoDialog(o.Server(), "You cannot move the probe");
                CheckNotRunning(o.Server(), "You cannot move the probe");
                // Looked up before the argument is resolved, so a deleted probe is reported ahead
                // of a bad contact.
                oProbe& probe = o.Probe();
                Contact& target = ResolveContactArgument(o.Server(), v).Resolve();
                // A contact carries at most one probe. The loop also meets the probe being moved:
                // if it already sits on the target, the call ends quietly with nothing refreshed.
                for (oProbe* p : Probes(o.Server()).Scopes())
                    if (p->FindProbedDrawable() == &target) {
                        if (p == &probe)
                            return;
                        Fail(AlreadyProbed(target));
                    }
                // Detaching waits until every check has passed, so a refused move leaves the probe
                // where it was.
                probe.Detach();
                probe.AttachToDrawable(&target);
                o.Server().Host().RefreshTraces();
                o.Server().Changed();
            });
        b.Method("Delete", {}, "", [](ProbeObject& o, const CallArgs&) {
            CheckNoDialog(o.Server(), "You cannot move the probe");
            CheckNotRunning(o.Server(), "You cannot delete the probe");
            DeleteScope(o.Server(), o.Probe());
            return Value();
        });
        return s;
    }();
    return spec;
}

} // namespace

ProbesObject::ProbesObject(AutomationServer& server) : ProbeListObject(server, Spec()) {}

ObjectPath ProbesObject::ParentRef() const {
    return Server().Root().simulator->Ref();
}

// Items runs first to bring the map up to date. That is how a probe added a moment ago gets its
// object, and Add in both collections relies on it. Null means the probe is not in the set's list.
AutoObject* ProbeListObject::ObjectOfProbe(const void* probe) {
    Items();
    for (auto& [key, o] : m_map)
        if (key == probe)
            return o;
    return nullptr;
}

// Matches the stored objects to the current probes and returns them in the order of the probe
// list. If the map holds A and B and the list is now B and C, B keeps its object, C gets a new one
// and A's is disconnected. A client's path for B therefore survives changes to other probes. The
// Object type needs a constructor taking the server and a probe pointer.
template <class Object, class Probe>
std::vector<AutoObject*>
ProbeListObject::SyncItems(const std::vector<Probe*>& probes, const char* name) {
    std::vector<AutoObject*> items;
    std::vector<std::pair<const void*, AutoObject*>> kept;
    for (Probe* p : probes) {
        AutoObject* object = nullptr;
        for (auto& [key, o] : m_map)
            if (key == p)
                object = o;
        // No stored object has this probe as its key, so it is new since the last call.
        if (!object) {
            object = Server().Make<Object>(name, p);
            Own(object);
        }
        kept.emplace_back(p, object);
        items.push_back(object);
    }
    // This has to come before the map is replaced, as it needs the old entries to find objects
    // that were not carried over.
    for (auto& [key, o] : m_map)
        if (std::none_of(kept.begin(), kept.end(), [&](const auto& k) { return k.second == o; }))
            Server().Disconnect(o);
    m_map = std::move(kept);
    return items;
}

std::vector<AutoObject*> ProbesObject::Items() {
    // A sheet without a probe set is an empty collection here, while Probes would fail. Listing
    // thus works where Add is refused.
    ProbeSet* set = ProbesOf(Server().Host().Sheet());
    return SyncItems<ProbeObject>(set ? set->Scopes() : std::vector<oProbe*>(), "Probe");
}

const InterfaceSpec& ProbesObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("IProbes");
        SpecBuilder<ProbesObject> b(s);
        AddCollectionMembers(b);
        b.Method("Add", {{"varContact", "v"}}, "o", [](ProbesObject& o, const CallArgs& a) {
            AutomationServer& server = o.Server();
            CheckNoDialog(server, "You cannot add a probe");
            CheckNotRunning(server, "You cannot add a probe");
            Contact& target = ResolveContactArgument(server, a[0]).Resolve();
            ProbeSet& set = Probes(server);
            // Four channels: a full oscilloscope refuses before the contact is looked at.
            if (set.GetScopeCount() >= 4)
                Fail("The maximum number of probes has been reached.");
            // The same rule of one probe per contact as when a probe is moved.
            for (oProbe* p : set.Scopes())
                if (p->FindProbedDrawable() == &target)
                    Fail(AlreadyProbed(target));
            oProbe* probe = set.AddOscilloscopeProbe(&target);
            if (!probe)
                Fail("The maximum number of probes has been reached.");
            server.Host().RefreshTraces();
            server.Changed();
            // Going through the collection creates the object and stores it in the map, so later
            // listings return the same one.
            AutoObject* object = o.ObjectOfProbe(probe);
            if (!object)
                Fail("An internal failure occurred while creating the probe.");
            return Value(object->Ref());
        });
        b.Method("DeleteAll", {}, "", [](ProbesObject& o, const CallArgs&) {
            CheckNotRunning(o.Server(), "You cannot delete the probes");
            ProbeSet& set = Probes(o.Server());
            // The set is asked for its first probe again after each removal, because removing
            // changes the list that a plain loop would be walking.
            while (set.GetScopeCount() > 0)
                set.Remove(set.Scopes().front());
            // Called for its side effect: with no scopes left, it disconnects all the stored
            // objects and empties the map.
            o.Items();
            o.Server().Host().RefreshTraces();
            o.Server().Changed();
            return Value();
        });
        return s;
    }();
    return spec;
}

// --- ISignalGenerators and ISignalGenerator ------------------------------------------------------

namespace {

// A signal generator as clients see it. The probe it wraps holds the connection to a contact, and
// the sigGen inside that probe holds the waveform settings.
class SignalGeneratorObject : public AutoObject {
public:
    SignalGeneratorObject(AutomationServer& server, sProbe* probe)
        : AutoObject(server, Spec()), m_probe(probe) {}
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return Server().Root().simulator->Ref(); }
    sProbe& Probe() const {
        // As with oscilloscope probes, the pointer is compared with the set's current generators
        // before it is used.
        for (sProbe* p : Probes(Server()).Generators())
            if (p == m_probe)
                return *m_probe;
        Fail("The signal generator has been deleted.");
    }
    // Includes the deleted check, since it goes through Probe. The reference belongs to the probe,
    // so fetch it anew for each call.
    sigGen& Generator() const { return Probe().GetGenerator(); }

private:
    sProbe* m_probe;
};

// The refusals of a differential generator on an input without a partner, and of a
// negative one on a cell without a negative input.
constexpr const char* kNoPairText =
    "A differential signal generator needs a pair of input contacts; this contact has none.";
constexpr const char* kNoNegativeText = "The IOCell has no negative input contact.";

// The negative input of a pair; any other input counts as positive.
bool IsNegativeInput(Contact& c) {
    // The flag picks the side of the pair: false for negative, true for positive. The input must
    // be its own negative terminal and have a different contact as the positive one, so an input
    // without a partner is never taken for negative.
    Contact* negative = sProbe::GetTerminal(&c, false);
    Contact* positive = sProbe::GetTerminal(&c, true);
    return negative == &c && positive && positive != &c;
}

// The automation waveform of a generator's code, and back.
int WaveFormOf(int code) {
    // These numbers must stay in step with the codes table in the WaveForm setter: kTriangle reads
    // as 2, and writing 2 stores kTriangle. A data file reads as 5, which the setter refuses.
    switch (code) {
    case sigGen::kSine:
        return 0;
    case sigGen::kSquare:
        return 1;
    case sigGen::kTriangle:
        return 2;
    case sigGen::kSawtooth:
        return 3;
    case sigGen::kPulse:
        return 4;
    case sigGen::kDataFile:
        return 5;
    default:
        Fail("The signal generator internally represents an invalid waveform.");
    }
}

// A generator property: the getter (after the deleted check) and the setter
// (the action check first) of one stored value, in the property's unit.
void GeneratorValue(SpecBuilder<SignalGeneratorObject>& b, const char* name,
                    std::function<double(const sigGen&)> get,
                    std::function<void(sigGen&, double)> put) {
    // The two functions are captured by value because the table keeps these lambdas long after
    // this call has returned.
    b.GetPut(
        name, "d", [get](SignalGeneratorObject& o) { return Value(get(o.Generator())); },
        [put](SignalGeneratorObject& o, const Value& v) {
            o.Server().CheckAllowed("You cannot modify the signal generator");
            sigGen& g = o.Generator();
            // A range check in put throws before it assigns, so a refused value leaves the
            // generator unchanged and skips the steps below.
            put(g, ToDouble(v));
            // The assignment only alters the stored settings; this call hands them on through the
            // probe.
            o.Probe().ApplyGeneratorSettings();
            // The circuit file keeps the generator's settings.
            o.Server().Host().SetDocumentModified(true);
        });
}

const InterfaceSpec& SignalGeneratorObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ISignalGenerator");
        SpecBuilder<SignalGeneratorObject> b(s);
        b.GetPut(
            "PrimaryContact", "o",
            [](SignalGeneratorObject& o) {
                // Unlike a probe's Contact, a missing connection is an error here and not an empty
                // path.
                Contact* c = o.Probe().GetConnectedDrawable();
                ContactObject* co = c ? o.Server().ObjectOfContact(c) : nullptr;
                if (!co)
                    Fail("The signal generator was not found connected to a contact.");
                return Value(co->Ref());
            },
            [](SignalGeneratorObject& o, const Value& v) {
                o.Server().CheckAllowed("You cannot move the signal generator");
                sProbe& probe = o.Probe();
                Contact& target = ResolveContactArgument(o.Server(), v).Resolve();
                Contact* now = probe.GetConnectedDrawable();
                const bool differential = probe.IsDifferential();
                // Nothing to do if the generator is already on the target. A differential one
                // occupies both halves of a pair, so naming either half is no move: the two
                // contacts share the same positive terminal.
                if (now == &target ||
                    (differential && now && sProbe::GetTerminal(&target, true) ==
                                                sProbe::GetTerminal(now, true)))
                    return;
                if (!target.IsType20Or21())
                    Fail("The signal generator must be connected to a device input.");
                Contact* drive = &target;
                if (differential) {
                    // A differential generator drives both inputs, so both must exist and be free.
                    // It is then connected by the positive one, whichever half the client named.
                    Contact* pos = sProbe::GetTerminal(&target, true);
                    Contact* neg = sProbe::GetTerminal(&target, false);
                    if (!pos || !neg)
                        Fail(kNoPairText);
                    if (!probe.CanConnectTo(pos) || !probe.CanConnectTo(neg))
                        Fail("One or both input contacts of the iocell already have voltage "
                             "sources.");
                    drive = pos;
                } else if (!probe.CanConnectTo(&target)) {
                    Fail(std::string("The ") + (IsNegativeInput(target) ? "negative" : "positive") +
                         " input contact of the iocell already has a voltage source.");
                }
                // The old connection is given up only after all checks, so a refusal leaves the
                // generator in place.
                probe.Disconnect();
                probe.ConnectTo(drive);
                o.Server().Changed();
            });
        b.Method("Delete", {}, "", [](SignalGeneratorObject& o, const CallArgs&) {
            // Resolving the probe comes first, so a generator that is already gone is reported as
            // deleted even during a simulation.
            sProbe& probe = o.Probe();
            AutomationServer& server = o.Server();
            CheckNotRunning(server, "You cannot delete the signal generator");
            Probes(server).Remove(&probe);
            server.Changed();
            return Value();
        });
        b.GetPut(
            "Type", "i",
            [](SignalGeneratorObject& o) {
                sProbe& probe = o.Probe();
                // The values are 0 for differential, 1 for single-ended on the positive input and
                // 2 for single-ended on the negative input. An input without a partner reads as 1.
                if (probe.IsDifferential())
                    return Value(std::int32_t(0));
                Contact* c = probe.GetConnectedDrawable();
                if (!c)
                    Fail("The signal generator was not found connected to an IOCell.");
                return Value(std::int32_t(IsNegativeInput(*c) ? 2 : 1));
            },
            [](SignalGeneratorObject& o, const Value& v) {
                o.Server().CheckAllowed("You cannot modify the signal generator");
                sProbe& probe = o.Probe();
                Contact* c = probe.GetConnectedDrawable();
                if (!c)
                    Fail("The signal generator was not found connected to an IOCell.");
                if (!c->GetOwner() || c->GetOwner()->GetObjectType() != kObjectIOCell)
                    Fail("An internal error occurred while getting the IOCell.");
                const int type = ToInt32(v);
                // Worked out the same way as in the getter, so writing back the value just read
                // changes nothing.
                const int current = probe.IsDifferential() ? 0 : IsNegativeInput(*c) ? 2 : 1;
                if (type < 0 || type > 2)
                    Fail("Invalid KdSignalGeneratorType value.");
                if (type == current)
                    return;
                Contact* pos = sProbe::GetTerminal(c, true);
                Contact* neg = sProbe::GetTerminal(c, false);
                if (type == 0) {
                    // The generator already holds its present input, so only the other half of the
                    // pair has to be free.
                    Contact* opposite = IsNegativeInput(*c) ? pos : neg;
                    if (!opposite)
                        Fail(kNoPairText);
                    if (!probe.CanConnectTo(opposite))
                        Fail("There is already a voltage source driving the opposite input "
                             "contact of the IOCell.");
                    // The mode is switched and applied before reconnecting, so that ConnectTo runs
                    // with the new mode in place. The same order is used below for the way back to
                    // single-ended.
                    probe.GetGenerator().SetDifferential(true);
                    probe.ApplyGeneratorSettings();
                    probe.Disconnect();
                    probe.ConnectTo(pos ? pos : c);
                    o.Server().Changed();
                    return;
                }
                // The positive type falls back to the present contact when there is no positive
                // terminal. The negative type has no fallback, so a missing negative input is
                // refused.
                Contact* wanted = type == 1 ? (pos ? pos : c) : neg;
                if (!wanted)
                    Fail(kNoNegativeText);
                // A differential generator already occupies both inputs, so going back to one of
                // them needs no check. Only a single-ended one changing sides can meet another
                // source.
                if (!probe.IsDifferential() && !probe.CanConnectTo(wanted))
                    Fail(std::string("There is already a voltage source driving the ") +
                         (type == 1 ? "positive" : "negative") + " input contact of the IOCell.");
                probe.GetGenerator().SetDifferential(false);
                probe.ApplyGeneratorSettings();
                probe.Disconnect();
                probe.ConnectTo(wanted);
                o.Server().Changed();
            });
        b.GetPut(
            "WaveForm", "i",
            [](SignalGeneratorObject& o) {
                return Value(static_cast<std::int32_t>(WaveFormOf(o.Generator().waveformType)));
            },
            [](SignalGeneratorObject& o, const Value& v) {
                o.Server().CheckAllowed("You cannot modify the signal generator");
                const int form = ToInt32(v);
                // Indexed by the automation value, in the same order as WaveFormOf. The data file
                // has no entry, as it cannot be chosen here.
                static const int codes[] = {sigGen::kSine, sigGen::kSquare, sigGen::kTriangle,
                                            sigGen::kSawtooth, sigGen::kPulse};
                // Tested ahead of the range so that 5, a valid value to read, gets its own
                // message. After both tests the index lies between 0 and 4, which fits the table.
                if (form == 5)
                    Fail("Changing the signal generator to KdAribitrary is not supported at this "
                         "time.");
                if (form < 0 || form > 5)
                    Fail("Invalid KdWaveForm value.");
                o.Generator().waveformType = codes[form];
                o.Probe().ApplyGeneratorSettings();
                o.Server().Changed();
            });
        GeneratorValue(
            b, "Amplitude", [](const sigGen& g) { return g.amplitude; },
            [](sigGen& g, double v) { g.amplitude = v; });
        // Clients use kHz and the generator stores Hz: writing 1.5 stores 1500, which reads back
        // as 1.5. Zero and negative values are refused.
        GeneratorValue(
            b, "Frequency", [](const sigGen& g) { return g.frequency * 0.001; },
            [](sigGen& g, double v) {
                if (v <= 0)
                    Fail("The frequency must be a positive value in kHz.");
                g.frequency = v * 1000;
            });
        GeneratorValue(
            b, "Phase", [](const sigGen& g) { return g.phase; },
            [](sigGen& g, double v) { g.phase = v; });
        // A percentage, with both 0 and 100 accepted.
        GeneratorValue(
            b, "DutyCycle", [](const sigGen& g) { return g.dutyCycle; },
            [](sigGen& g, double v) {
                if (v < 0 || v > 100)
                    Fail("DutyCycle must be between 0 and 100.");
                g.dutyCycle = v;
            });
        // The three pulse setters together keep delay plus width within the period. The order of
        // writes therefore matters: raise the period before a longer delay or width, and shorten
        // those two before lowering the period.
        GeneratorValue(
            b, "PulseDelay", [](const sigGen& g) { return g.pulseDelay; },
            [](sigGen& g, double v) {
                if (v < 0)
                    Fail("PulseDelay must be greater than 0.");
                // With a period of 10 and a width of 4, a delay of 6 is the largest accepted.
                if (v > g.pulsePeriod - g.pulseWidth)
                    Fail(CFormat("PulseDelay must be less than or equal to PulsePeriod - "
                                 "PulseWidth. (%.1fs)",
                                 g.pulsePeriod - g.pulseWidth));
                g.pulseDelay = v;
            });
        GeneratorValue(
            b, "PulseWidth", [](const sigGen& g) { return g.pulseWidth; },
            [](sigGen& g, double v) {
                if (v < 0)
                    Fail("PulseWidth must be greater than 0.");
                // The same limit seen from the width: a period of 10 and a delay of 6 leave room
                // for a width of 4.
                if (v > g.pulsePeriod - g.pulseDelay)
                    Fail(CFormat("PulseWidth must be less than or equal to PulsePeriod - "
                                 "PulseDelay. (%.1fs)",
                                 g.pulsePeriod - g.pulseDelay));
                g.pulseWidth = v;
            });
        GeneratorValue(
            b, "PulsePeriod", [](const sigGen& g) { return g.pulsePeriod; },
            [](sigGen& g, double v) {
                if (v < 0)
                    Fail("PulsePeriod must be greater than 0.");
                // A width of 4 and a delay of 6 need a period of at least 10, so a shorter one is
                // refused and neither of the other values is trimmed.
                if (v < g.pulseWidth + g.pulseDelay)
                    Fail(CFormat("PulsePeriod must be greater than or equal to PulseWidth + "
                                 "PulseDelay. (%.1fs)",
                                 g.pulseWidth + g.pulseDelay));
                g.pulsePeriod = v;
            });
        GeneratorValue(
            b, "CommonModeOffset", [](const sigGen& g) { return g.commonModeOffset; },
            [](sigGen& g, double v) { g.commonModeOffset = v; });
        // DCOffset and DifferentialOffset are two views of the one stored dcOffset, always 2
        // apart. In differential mode the stored value is the differential offset, so 0.5 reads
        // here as 2.5, and writing 2.5 stores 0.5. In single-ended mode the stored value is
        // returned as it is.
        GeneratorValue(
            b, "DCOffset",
            [](const sigGen& g) { return g.dcOffset + (g.differential ? 2 : 0); },
            [](sigGen& g, double v) { g.dcOffset = g.differential ? v - 2 : v; });
        // The counterpart: stored as it is in differential mode and shifted by 2 otherwise. For a
        // single-ended generator, writing 0.5 stores 2.5, which DCOffset then reads as 2.5.
        // Writing either property changes what the other one reads.
        GeneratorValue(
            b, "DifferentialOffset",
            [](const sigGen& g) { return g.dcOffset - (g.differential ? 0 : 2); },
            [](sigGen& g, double v) { g.dcOffset = g.differential ? v : v + 2; });
        return s;
    }();
    return spec;
}

} // namespace

SignalGeneratorsObject::SignalGeneratorsObject(AutomationServer& server)
    : ProbeListObject(server, Spec()) {}

ObjectPath SignalGeneratorsObject::ParentRef() const {
    return Server().Root().simulator->Ref();
}

// Without a probe set the list is empty, as for the oscilloscope probes.
std::vector<AutoObject*> SignalGeneratorsObject::Items() {
    ProbeSet* set = ProbesOf(Server().Host().Sheet());
    return SyncItems<SignalGeneratorObject>(set ? set->Generators() : std::vector<sProbe*>(),
                                            "SignalGenerator");
}

const InterfaceSpec& SignalGeneratorsObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ISignalGenerators");
        SpecBuilder<SignalGeneratorsObject> b(s);
        AddCollectionMembers(b);
        b.Method(
            "Add", {{"genPrimaryContact", "v"}}, "o",
            [](SignalGeneratorsObject& o, const CallArgs& a) {
                AutomationServer& server = o.Server();
                server.CheckAllowed("You cannot add a signal generator");
                Contact& target = ResolveContactArgument(server, a[0]).Resolve();
                if (!target.IsType20Or21())
                    Fail("The signal generator must be connected to a device input.");
                // Taken before the type is known, because both the type checks and the later
                // refusal text depend on the side.
                const bool positive = !IsNegativeInput(target);
                // Without a type the generator is differential, which an input without a
                // partner cannot take: that input gets a single-ended one.
                const int type = a.Option("genType")          ? ToInt32(*a.Option("genType"))
                                 : sProbe::IsPairedInput(&target) ? 0
                                                                  : 1;
                // Only an explicit 0 can fail here, as the default picks 0 for paired inputs
                // alone.
                if (type == 0 && !sProbe::IsPairedInput(&target))
                    Fail(kNoPairText);
                // The contact decides which input is driven and the type must agree with it.
                // Asking for type 1 on a negative input is refused, not redirected to the positive
                // one.
                if (type == 1 && !positive)
                    Fail("The specified negative contact is inconsistant with the kdSinglePositive "
                         "type.");
                if (type == 2 && positive)
                    Fail("The specified positive contact is inconsistant with the kdSingleNegative "
                         "type.");
                ProbeSet& set = Probes(server);
                sProbe* probe = set.AddGeneratorAt(&target, type == 0);
                // A null result is reported as an input already in use, worded for the pair or for
                // the one side that was asked for.
                if (!probe) {
                    if (type == 0)
                        Fail("One or both input contacts of the iocell already have voltage "
                             "sources.");
                    Fail(std::string("The ") + (positive ? "positive" : "negative") +
                         " input contact of the iocell already has a voltage source.");
                }
                server.Changed();
                // As for oscilloscope probes, this lookup is what creates the object for the new
                // generator.
                AutoObject* object = o.ObjectOfProbe(probe);
                if (!object)
                    Fail("An internal failure occurred while creating the signal generator.");
                return Value(object->Ref());
            },
            {"genType"});
        b.Method("DeleteAll", {}, "", [](SignalGeneratorsObject& o, const CallArgs&) {
            CheckNotRunning(o.Server(), "You cannot delete the signal generators");
            ProbeSet& set = Probes(o.Server());
            // Takes the first generator afresh each time, since each removal shortens the list.
            while (set.GetGeneratorCount() > 0)
                set.Remove(set.Generators().front());
            // With the set now empty of generators, this disconnects their objects and clears the
            // map; the returned list is not needed.
            o.Items();
            o.Server().Changed();
            return Value();
        });
        return s;
    }();
    return spec;
}

} // namespace automation
