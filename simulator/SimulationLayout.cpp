#include "simulator/SimulationLayout.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <climits>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>

#include "cam/CAMg.h"
#include "cam/CamServices.h"
#include "cam/CamStepPlan.h"
#include "cam/CamText.h"
#include "cam/io_cells.h"
#include "circuit/ClockedVariableSet.h"
#include "circuit/Contact.h"
#include "foundation/GenericVariable.h"
#include "simmodels/KD20Sim.h"
#include "simulator/ContactRunValue.h"
#include "simulator/StageThreads.h"
#include "simulator/TenDecimalCarry.h"

namespace {

constexpr int kClocks = ClockedVariableSet::kClockCount;
constexpr int kPerClock = ClockedVariableSet::kValuesPerClock;
// The first slots of a CAM's values: TZERO, the time, then each counter's phase.
constexpr int kTZeroSlot = 0;
constexpr int kTimeSlot = 1;
constexpr int kFirstPhaseSlot = 2;

// What an int set makes of a value (ClockedVariableSet::SetClockValue).
double IntSetValue(double value) {
    return std::isnan(value) ? 0.0 : std::trunc(std::clamp(value, -2147483648.0, 2147483647.0));
}

// Memory in whole cache lines of its own: what one thread writes at every step shares no line
// with what another thread writes (a line written by two cores goes back and forth between
// them at each write).
template <class T>
struct LineAllocator {
    using value_type = T;
    static constexpr std::size_t kLine = 64;
    LineAllocator() = default;
    template <class U>
    LineAllocator(const LineAllocator<U>&) {}
    T* allocate(std::size_t n) {
        const std::size_t bytes = (n * sizeof(T) + kLine - 1) / kLine * kLine;
        return static_cast<T*>(::operator new(bytes, std::align_val_t(kLine)));
    }
    void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t(kLine)); }
    template <class U>
    bool operator==(const LineAllocator<U>&) const {
        return true;
    }
};
template <class T>
using LineVector = std::vector<T, LineAllocator<T>>;
// What deletes an array made in whole lines (new (std::align_val_t(64)) T[n]).
struct LineDelete {
    template <class T>
    void operator()(T* p) const {
        ::operator delete[](p, std::align_val_t(64));
    }
};

// Which of some arrays of values holds an address, and where in it: the arrays by where they
// begin (a run has a few dozen).
class ValueArrays {
public:
    void Add(const double* data, std::size_t size, std::size_t tag) {
        arrays.push_back({reinterpret_cast<std::uintptr_t>(data), size, tag});
    }
    void Sort() { std::ranges::sort(arrays, std::less<>(), &Array::begin); }
    // The tag of the array `at` points into and its offset there; false when it is in none.
    bool Find(const void* at, std::size_t& tag, std::size_t& offset) const {
        const auto p = reinterpret_cast<std::uintptr_t>(at);
        auto it = std::ranges::upper_bound(arrays, p, std::less<>(), &Array::begin);
        if (it == arrays.begin())
            return false;
        --it;
        offset = (p - it->begin) / sizeof(double);
        tag = it->tag;
        return offset < it->size;
    }

private:
    struct Array {
        std::uintptr_t begin;
        std::size_t size, tag;
    };
    std::vector<Array> arrays;
};

} // namespace

struct alignas(64) SimulationLayout::Flat {
    using Counter = CAMg::ipClockDownCounter;
    struct Copy {
        int input; // the model's numeric input
        int slot;  // the value it takes
    };
    struct Input {
        ContactRunValue from;
        int base;
        bool isInt;
        unsigned need = 0; // the clocks whose newest sample anything reads
    };
    enum class Kind { Double, Int, Long };
    struct Output {
        Kind kind;
        GenericVariable* variable;
        Contact* contact;
        int set = -1, output = -1; // bases, -1 for none
        bool setInt = false, outputInt = false;
        // A double written to no int set, and every place it is written to: its output
        // contact's simulated value, its variable and its sets' newest values in the clocks in
        // use that anything reads. The first four are always written (the layout's scratch
        // value stands in for one it lacks), the others only when there are more.
        bool plain = false;
        int destCount = 0;
        std::array<double*, 2 * kClocks + 2> dest{};
    };
    struct Pin {
        Contact* contact;
        int base; // its output set, -1 for none
        bool isInt;
    };

    CAMg* cam = nullptr;
    CamStepPlan* plan = nullptr;
    LineVector<double> values;
    std::vector<std::pair<const ClockedVariableSet*, int>> sets; // each set and its base
    std::vector<Counter> counters;                               // copies of the CAM's
    std::vector<int> counterClock; // each counter's clock 0..5, -1 for none
    std::vector<int> ticked;       // the bases of the sets a tick moves on
    // The same per counter as the values of its clock, [first, second) of shifts.
    std::vector<double*> shifts;
    std::vector<std::pair<int, int>> counterShifts;
    std::vector<Copy> copies, intCopies;
    // The same as addresses, once the arrays are complete.
    struct Move {
        double* to;
        const double* from;
    };
    std::vector<Move> moves, intMoves;
    const double* modelInputs = nullptr; // the model's numeric array: values, or the CAM's own
    // The prepared model's step called directly (null: through the CAM's numeric model).
    CamNumericModel::PreparedStep direct = nullptr;
    const void* directState = nullptr;
    // It writes every output at every step: a compiled step neither clears nor reads the
    // written flags (the step still sets them all).
    bool writesEvery = false;
    // Then the same step handing its first two results back in registers (null: none).
    CamNumericModel::PreparedPairStep pair = nullptr;
    std::size_t writtenWords = 0; // the written flags cleared before it, 8 at a time
    std::vector<Input> inputs;
    std::vector<Output> outputs;
    LineVector<double> variables; // each output's variable
    std::vector<int> inUse;        // the clocks in use
    unsigned mask = 0;             // the clocks that ticked at the last step
    unsigned dueMask = 0;          // the clocks due at the last tick
    // An IO cell: its pair's outputs and the pins it drives from them.
    bool ioCell = false;
    int pos = -1, neg = -1;
    double top = 0;
    std::vector<Pin> pins;
    std::vector<int> counterClocks;
    std::size_t firstCounter = 0; // its counters' place in the run's (once compiled)
    bool everyStep = false; // the CAM steps at every step, due or not
    bool latches = false;   // its inputs are resampled after its step
    // The plan's arrays of the model's results and written flags (their size is fixed once the
    // model is bound), and a value written where an output has no second place.
    double* results = nullptr;
    unsigned char* written = nullptr;
    double scratch = 0;
    // The values that the model reads, in place or through a move. A value nothing reads, and
    // no older place of its own takes from, is never written: what the layout keeps is its
    // own until WriteBack, and the CAM's sets are dropped at the end of the run.
    std::vector<unsigned char> read;

    bool Read(int slot) const { return read[static_cast<std::size_t>(slot)] != 0; }
    // Place 1 of a set on a clock is kept when it or place 2 is read; place 0 when it is
    // read or place 1 is kept.
    bool KeepsOlder(int base, int clock) const {
        return Read(base + kPerClock * clock + 1) || Read(base + kPerClock * clock + 2);
    }
    bool KeepsNewest(int base, int clock) const {
        return Read(base + kPerClock * clock) || KeepsOlder(base, clock);
    }

    void Write(int base, int clock, double value, bool isInt) {
        values[static_cast<std::size_t>(base + kPerClock * clock)] =
            isInt ? IntSetValue(value) : value;
    }
};

// What binding a model takes for a while (BindToSlots), kept from one CAM to the next.
struct SimulationLayout::BindLists {
    std::vector<int> slotOf;
    std::vector<Flat::Copy> copies, intCopies;
    std::vector<const char*> names, textNames, outputNames;
    std::vector<std::pair<std::size_t, double>> constants;
    std::vector<unsigned char> flags;
};

SimulationLayout::SimulationLayout() = default;

int SimulationLayout::Adopt(CAMg& cam, CamSimulationServices& services) {
    if (services.RunOnlyInterpreted() || !cam.definedSimVariables)
        return -1;
    // A CAM whose results feed anything but its pins and variables keeps its own step.
    io_cells* cell = dynamic_cast<io_cells*>(&cam);
    if (!cell && typeid(cam) != typeid(CAMg))
        return -1;
    // Before its first step the CAM's model, its plan and its trace switch are found here, as
    // its own first step finds them: a model that runs through the numeric entry then steps
    // flat from the run's first step on.
    if (cam.simulationRunCount == 0) {
        cam.compiledModel = services.LookupModel(cam);
        if (!cam.compiledModel.IsCompiled())
            return -1;
        if (!cam.stepPlan)
            cam.BuildStepPlan();
        if (cam.stepPlan->traceVariable < 0) {
            int traceVariable = 0;
            cam.GetIntVariable("m_simulation_trace", traceVariable);
            cam.stepPlan->traceVariable = traceVariable != 0 ? 1 : 0;
        }
    }
    CamStepPlan* plan = cam.stepPlan.get();
    if (!plan || !cam.compiledModel.IsCompiled() || plan->traceVariable != 0)
        return -1;
    // The model is bound once the layout knows where its inputs are (BindToSlots); a CAM
    // that has stepped compiled already keeps its binding.
    const bool bound = plan->numericTried;
    if (bound && !plan->numericModel)
        return -1;
    if (!bound)
        cam.PlanNumericModel();
    if (!cam.StepListsCurrent())
        cam.MakeStepLists();

    auto f = std::make_unique<Flat>();
    f->cam = &cam;
    f->plan = plan;
    const auto& counters = cam.clockDownCounters;
    // Each set's base (a CAM has a few sets: looked for one by one). The values of every set
    // it may have, and the model's inputs of no slot of their own (BindToSlots), fit without
    // growing.
    const std::size_t mostSets =
        cam.tickedSets.size() + cam.sampledInputs.size() + 2 * plan->outputs.size() + 4;
    f->values.reserve(kFirstPhaseSlot + counters.size() + kClocks * kPerClock * mostSets +
                      plan->numeric.size());
    f->values.assign(kFirstPhaseSlot + counters.size(), 0.0);
    f->counters = counters;
    // Each list is made at its full length in one allocation.
    f->counterClock.reserve(counters.size());
    f->counterShifts.reserve(counters.size());
    f->copies.reserve(plan->numericSlots.size());
    f->intCopies.reserve(plan->numericSlots.size());
    f->ticked.reserve(cam.tickedSets.size());
    f->inputs.reserve(cam.sampledInputs.size());
    f->outputs.reserve(plan->outputs.size());
    f->variables.reserve(plan->outputs.size());
    for (std::size_t c = 0; c < counters.size(); ++c) {
        const int k = counters[c].clockId - ClockedVariableSet::kFirstClockId;
        f->counterClock.push_back(k >= 0 && k < kClocks ? k : -1);
        f->values[kFirstPhaseSlot + c] = counters[c].phase1;
    }
    f->sets.reserve(mostSets);
    auto base = [&](const ClockedVariableSet* set) {
        if (!set)
            return -1;
        for (const auto& [known, b] : f->sets)
            if (known == set)
                return b;
        const int b = static_cast<int>(f->values.size());
        f->values.resize(f->values.size() + kClocks * kPerClock);
        double* to = f->values.data() + b;
        for (int k = 0; k < kClocks; ++k)
            for (const double value : set->GetClock(k).values)
                *to++ = value;
        f->sets.emplace_back(set, b);
        return b;
    };

    // The model's inputs: where each value of the step comes from.
    for (const auto& [input, value] : plan->numericSlots) {
        const CamStepPlan::Value& v = plan->values[static_cast<std::size_t>(value)];
        switch (v.kind) {
        case CamStepPlan::Kind::TZero:
            f->copies.push_back({input, kTZeroSlot});
            break;
        case CamStepPlan::Kind::Time:
            f->copies.push_back({input, kTimeSlot});
            break;
        case CamStepPlan::Kind::Phase:
            f->copies.push_back({input, kFirstPhaseSlot + v.clock});
            break;
        case CamStepPlan::Kind::Clocked:
            (v.isInt ? f->intCopies : f->copies)
                .push_back({input, base(v.set) + kPerClock * v.clock + v.index});
            break;
        case CamStepPlan::Kind::String:
            break;
        }
    }
    // The texts are the string variables', which a compiled model does not change.
    for (const auto& [input, value] : plan->textSlots)
        plan->textValues[static_cast<std::size_t>(input)] =
            cam.StepText(plan->values[static_cast<std::size_t>(value)]).c_str();
    for (const ClockedVariableSet* set : cam.tickedSets)
        f->ticked.push_back(base(set));
    for (Contact* contact : cam.sampledInputs)
        if (const ClockedVariableSet* set = contact->GetInputSet())
            f->inputs.push_back({ContactRunValue(*contact), base(set), set->IsInt()});
    for (const CamStepPlan::Result& r : plan->outputs) {
        GenericVariable* variable = cam.definedSimVariables->GetAt(r.variable);
        Flat::Output out{};
        out.variable = variable;
        out.contact = r.contact;
        switch (variable->GetType()) {
        case GenericVariable::kDouble:
            out.kind = Flat::Kind::Double;
            f->variables.push_back(variable->GetDouble());
            break;
        case GenericVariable::kInt:
            out.kind = Flat::Kind::Int;
            f->variables.push_back(variable->GetInt());
            break;
        default:
            out.kind = Flat::Kind::Long;
            f->variables.push_back(static_cast<double>(variable->GetLong()));
            break;
        }
        out.set = base(r.set);
        out.setInt = r.set && r.set->IsInt();
        out.output = base(r.output);
        out.outputInt = r.output && r.output->IsInt();
        f->outputs.push_back(out);
    }
    for (int k = 0; k < kClocks; ++k)
        if (cam.clockInUse[k])
            f->inUse.push_back(k);
    if (cell) {
        f->ioCell = true;
        f->top = cell->OutputPinTop();
        for (std::size_t j = 0; j < plan->outputs.size(); ++j) {
            if (f->outputs[j].kind != Flat::Kind::Double)
                continue;
            if (plan->outputs[j].name == "Out_pos" && f->pos < 0)
                f->pos = static_cast<int>(j);
            else if (plan->outputs[j].name == "Out_neg" && f->neg < 0)
                f->neg = static_cast<int>(j);
        }
        for (const auto& contact : cam.GetContacts())
            if (contact->GetContactType() == io_cells::kChipOutputPinType) {
                const ClockedVariableSet* set = contact->GetOutputSet();
                f->pins.push_back({contact.get(), base(set), set && set->IsInt()});
            }
        for (const int k : f->counterClock)
            if (k >= 0)
                f->counterClocks.push_back(k);
    }
    double* modelInputs = plan->numericValues.data();
    if (!bound) {
        plan->numericTried = true;
        if (!bindLists)
            bindLists = std::make_unique<BindLists>();
        if (!BindToSlots(*f, cam, services, *bindLists)) {
            cam.ForgetNumericPlan();
            return -1; // the text contract: the CAM's own step
        }
        modelInputs = f->values.data();
    } else {
        f->read.assign(f->values.size(), 0);
    }
    for (const auto* copies : {&f->copies, &f->intCopies})
        for (const Flat::Copy& copy : *copies)
            f->read[static_cast<std::size_t>(copy.slot)] = 1;
    for (Flat::Input& in : f->inputs)
        for (int k = 0; k < kClocks; ++k)
            if (f->KeepsNewest(in.base, k))
                in.need |= 1u << k;
    f->modelInputs = modelInputs;
    if (f->direct) {
        // The flags in whole words (the entries past the outputs are never read).
        // (at least one, which a step clears without a loop).
        f->writtenWords = std::max<std::size_t>(1, (plan->outputWritten.size() + 7) / 8);
        plan->outputWritten.resize(8 * f->writtenWords, 0);
    }
    f->shifts.reserve(f->counterClock.size() * f->ticked.size());
    for (const int k : f->counterClock) {
        const int first = static_cast<int>(f->shifts.size());
        if (k >= 0)
            for (const int b : f->ticked)
                if (f->KeepsOlder(b, k))
                    f->shifts.push_back(f->values.data() + b + kPerClock * k);
        f->counterShifts.emplace_back(first, static_cast<int>(f->shifts.size()));
    }
    for (std::size_t j = 0; j < f->outputs.size(); ++j) {
        Flat::Output& out = f->outputs[j];
        out.plain = out.kind == Flat::Kind::Double && !(out.set >= 0 && out.setInt) &&
                    !(out.output >= 0 && out.outputInt) &&
                    (!out.contact || out.contact->IsOutputType());
        if (out.plain && out.contact) // an output contact's simulated value is its own
            out.dest[out.destCount++] = const_cast<double*>(out.contact->RunValueSlot());
        if (out.plain)
            out.dest[out.destCount++] = &f->variables[j];
        if (out.plain)
            for (const int k : f->inUse) {
                if (out.set >= 0 && f->KeepsNewest(out.set, k))
                    out.dest[out.destCount++] = f->values.data() + out.set + kPerClock * k;
                if (out.output >= 0 && f->KeepsNewest(out.output, k))
                    out.dest[out.destCount++] = f->values.data() + out.output + kPerClock * k;
            }
        for (int d = out.destCount; d < 4; ++d)
            out.dest[static_cast<std::size_t>(d)] = &f->scratch;
    }
    f->everyStep = cam.GetMinimumStepRequested() != 0;
    f->latches = !cam.directPathFlag;
    // The results in pairs (the entry past an odd count is carried for nothing).
    plan->outputValues.resize((plan->outputs.size() + 1) / 2 * 2, 0.0);
    f->results = plan->outputValues.data();
    f->written = plan->outputWritten.data();
    f->moves.reserve(f->copies.size());
    f->intMoves.reserve(f->intCopies.size());
    for (const auto& [copies, moves] :
         {std::pair{&f->copies, &f->moves}, std::pair{&f->intCopies, &f->intMoves}})
        for (const Flat::Copy& copy : *copies)
            moves->push_back({modelInputs + copy.input, f->values.data() + copy.slot});
    Release();
    cams.push_back(std::move(f));
    return static_cast<int>(cams.size() - 1);
}

// The model bound again to read its inputs from the layout's values themselves: each slot that
// an input copies takes that input's name at its own place, and the inputs of no slot of their
// own (the parameters, the texts' numbers, an int input, a second name of one slot) follow the
// slots, the constants written once and the others still copied at each step. (The step's
// listing holds each name once, so every named input is the place the model reads its name
// at.) False (nothing changed) when the model cannot be bound again: the inputs are then
// copied into the CAM's own array.
bool SimulationLayout::BindToSlots(Flat& f, CAMg& cam, CamSimulationServices& services,
                                   BindLists& lists) {
    CamStepPlan& plan = *f.plan;
    const std::size_t count = plan.numeric.size();
    // (The lists of the layout's last binding, made again: they keep their storage.)
    std::vector<int>& slotOf = lists.slotOf; // the slot of each input, then of each int input
    slotOf.assign(2 * count, -1);
    int* intSlotOf = slotOf.data() + count;
    for (const Flat::Copy& copy : f.copies)
        slotOf[static_cast<std::size_t>(copy.input)] = copy.slot;
    for (const Flat::Copy& copy : f.intCopies)
        intSlotOf[copy.input] = copy.slot;
    std::vector<const char*>& names = lists.names;
    names.reserve(f.values.size() + count);
    names.assign(f.values.size(), nullptr);
    std::vector<Flat::Copy>& copies = lists.copies;
    std::vector<Flat::Copy>& intCopies = lists.intCopies;
    copies.clear();
    intCopies.clear();
    std::vector<std::pair<std::size_t, double>>& constants = lists.constants;
    constants.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const char* name = plan.numeric[i].name;
        if (!name)
            continue; // never read
        const int slot = slotOf[i];
        if (slot >= 0 && !names[static_cast<std::size_t>(slot)]) {
            names[static_cast<std::size_t>(slot)] = name;
            continue;
        }
        const int at = static_cast<int>(names.size());
        names.push_back(name);
        if (slot >= 0)
            copies.push_back({at, slot});
        else if (intSlotOf[i] >= 0)
            intCopies.push_back({at, intSlotOf[i]});
        else
            constants.emplace_back(static_cast<std::size_t>(at), plan.numericValues[i]);
    }
    std::vector<const char*>& textNames = lists.textNames;
    std::vector<const char*>& outputNames = lists.outputNames;
    textNames.clear();
    outputNames.clear();
    for (const CamTextValue& v : plan.texts)
        textNames.push_back(v.name);
    for (const CamStepPlan::Result& r : plan.outputs)
        outputNames.push_back(r.name.c_str());
    std::unique_ptr<CamNumericModel> model =
        services.BindNumericModel(cam.compiledModel, names, textNames, outputNames);
    if (!model)
        return false;
    const std::size_t n = names.size();
    f.values.resize(n, 0.0);
    f.read.resize(n);
    // What the model is told is fixed, then what its prepared step reads: one array.
    std::vector<unsigned char>& flags = lists.flags;
    flags.assign(2 * n, 0);
    unsigned char* fixed = flags.data();
    for (const auto& [at, value] : constants) {
        f.values[at] = value;
        fixed[at] = 1;
    }
    // The constants stay as written for the whole run, and so do the texts: the model works
    // out what depends on them once.
    bool fewer = false;
    if (model->Prepare(f.values.data(), plan.textValues.data(), fixed)) {
        f.direct = model->GetPreparedStep(f.directState, &f.writesEvery);
        const void* pairState = nullptr;
        if (f.direct && f.writesEvery)
            f.pair = model->GetPreparedPairStep(pairState);
        if (pairState != f.directState)
            f.pair = nullptr;
        // A prepared model may read fewer of the names than it was given.
        fewer = model->PreparedReads(fixed + n, n);
    }
    // The values the model reads: the named ones (of them only those its prepared step reads).
    // (Through plain pointers: a flag's store does not make the loop load the arrays again.)
    unsigned char* read = f.read.data();
    const char* const* named = names.data();
    if (const unsigned char* reads = fixed + n; fewer)
        for (std::size_t i = 0; i < n; ++i)
            read[i] = named[i] != nullptr && reads[i];
    else
        for (std::size_t i = 0; i < n; ++i)
            read[i] = named[i] != nullptr;
    // A copy into an input the model never reads is not made.
    for (auto* list : {&copies, &intCopies})
        std::erase_if(*list, [&f](const Flat::Copy& copy) { return !f.Read(copy.input); });
    // (Into the CAM's own lists: they had room for every input.)
    f.copies.assign(copies.begin(), copies.end());
    f.intCopies.assign(intCopies.begin(), intCopies.end());
    plan.numericModel = std::move(model);
    return true;
}

bool SimulationLayout::Tick(int cam) {
    Release();
    return TickFlat(*cams[static_cast<std::size_t>(cam)]);
}

bool SimulationLayout::TickFlat(Flat& f) {
    double* v = f.values.data();
    Flat::Counter* counters = f.counters.data();
    const int* clocks = f.counterClock.data();
    const std::pair<int, int>* ranges = f.counterShifts.data();
    double* const* shift = f.shifts.data();
    bool evaluate = false;
    unsigned mask = 0;
    for (std::size_t c = 0, n = f.counters.size(); c < n; ++c) {
        Flat::Counter& counter = counters[c];
        counter.CountDown();
        v[kFirstPhaseSlot + c] = counter.phase1;
        if (!counter.due)
            continue;
        evaluate = evaluate || counter.listedByNetlist != 0;
        const int clock = clocks[c];
        if (clock < 0)
            continue;
        mask |= 1u << clock;
        // Each value moves one place older, both read before either is written.
        for (int s = ranges[c].first, end = ranges[c].second; s < end; ++s) {
            double* x = shift[s];
            double pair[2];
            std::memcpy(pair, x, sizeof pair);
            std::memcpy(x + 1, pair, sizeof pair);
        }
    }
    f.dueMask = mask;
    return evaluate;
}

void SimulationLayout::Reload(int cam) {
    Release();
    ReloadFlat(*cams[static_cast<std::size_t>(cam)]);
}

void SimulationLayout::ReloadFlat(Flat& f) {
    for (Flat::Counter& c : f.counters)
        c.Reload();
}

// Each input's value at the time becomes the newest sample of its own set on every clock
// that ticked in the step.
void SimulationLayout::Sample(Flat& f, double t) {
    double* v = f.values.data();
    const unsigned mask = f.mask;
    for (const Flat::Input& in : f.inputs) {
        double value = in.from.At(t);
        if (in.isInt)
            value = IntSetValue(value);
        for (unsigned m = mask & in.need; m != 0; m &= m - 1)
            v[in.base + kPerClock * std::countr_zero(m)] = value;
    }
}

void SimulationLayout::Latch(int cam, double t) {
    Sample(*cams[static_cast<std::size_t>(cam)], t);
}

int SimulationLayout::Step(int cam, int tzero, double t) {
    Flat& f = *cams[static_cast<std::size_t>(cam)];
    return ten_decimal::FusedAvailable() ? StepFlat<true>(cam, f, tzero, t)
                                         : StepFlat<false>(cam, f, tzero, t);
}

template <bool kFused>
int SimulationLayout::StepFlat(int cam, Flat& f, int tzero, double t) {
    CAMg& c = *f.cam;
    CamStepPlan& plan = *f.plan;
    ++c.simulationRunCount;
    f.mask = f.dueMask;
    if (tzero == 1)
        c.OnTimeZero();
    double* v = f.values.data();
    v[kTZeroSlot] = tzero;
    v[kTimeSlot] = t;
    Sample(f, t);
    for (const Flat::Move& move : f.moves)
        *move.to = *move.from;
    for (const Flat::Move& move : f.intMoves)
        *move.to = static_cast<double>(static_cast<int>(*move.from));
    unsigned char* written = f.written;
    double* results = f.results;
    CamNumericModel::Status status;
    if (f.direct) {
        constexpr std::uint64_t kNone = 0;
        for (std::size_t w = 0; w < f.writtenWords; ++w)
            std::memcpy(written + 8 * w, &kNone, 8);
        status = static_cast<CamNumericModel::Status>(
            f.direct(f.directState, f.modelInputs, results, written));
    } else {
        status = plan.numericModel->Step(f.modelInputs, plan.textValues.data(), results, written);
    }
    if (status == CamNumericModel::kUnknownOutput)
        return Fail(cam, status);
    // Each result carried to 10 decimals (two at a time) and written where it goes, in the
    // outputs' order.
    const Flat::Output* outputs = f.outputs.data();
    auto place = [&](std::size_t j, double carried, bool fast) {
        if (!written[j])
            return true;
        const Flat::Output& out = outputs[j];
        if (out.plain) {
            if (!fast && !std::isfinite(carried))
                return false; // the CAM's own step reports it
            *out.dest[0] = carried;
            *out.dest[1] = carried;
            *out.dest[2] = carried;
            *out.dest[3] = carried;
            for (int d = 4; d < out.destCount; ++d)
                *out.dest[static_cast<std::size_t>(d)] = carried;
            return true;
        }
        if (out.kind == Flat::Kind::Double) {
            if (!fast && !std::isfinite(carried))
                return false; // the CAM's own step reports it
            if (out.contact)
                out.contact->SetSimulatedValue(carried);
            f.variables[j] = carried;
            for (const int k : f.inUse) {
                if (out.set >= 0)
                    f.Write(out.set, k, carried, out.setInt);
                if (out.output >= 0)
                    f.Write(out.output, k, carried, out.outputInt);
            }
            return true;
        }
        // An int variable takes the whole part of the text's number, as atoi reads it.
        const int whole = std::isfinite(carried) && std::fabs(carried) < 2147483648.0
                              ? static_cast<int>(carried)
                              : 0;
        f.variables[j] = whole;
        if (out.set >= 0)
            for (const int k : f.inUse)
                f.Write(out.set, k, whole, out.setInt);
        return true;
    };
    const std::size_t n = f.outputs.size();
    for (std::size_t j = 0; j < n; j += 2) {
        bool fast;
        const ten_decimal::Carried carried =
            ten_decimal::Carry<kFused>(results + j, ten_decimal::kConstants, fast);
        if (!place(j, carried.first, fast) || (j + 1 < n && !place(j + 1, carried.second, fast)))
            return Fail(cam, status);
    }
    if (f.ioCell && f.pos >= 0 && f.neg >= 0) {
        const double level =
            io_cells::OutputPinLevel(f.variables[static_cast<std::size_t>(f.pos)],
                                     f.variables[static_cast<std::size_t>(f.neg)], f.top);
        for (const Flat::Pin& pin : f.pins) {
            pin.contact->SetSimulatedValue(level);
            if (pin.base >= 0)
                for (const int k : f.counterClocks)
                    f.Write(pin.base, k, level, pin.isInt);
        }
    }
    return 1;
}

// The whole run compiled once its CAMs are all the layout's: its counters in one list (in
// the CAMs' order and each CAM's own), and each CAM's step as the addresses it reads and
// writes, so that a step of the run is a walk over arrays. A CAM whose step needs more than
// the common case (an input asked through GetValueAt or kept in an int set, a result for an
// int variable or set, a model stepped through its binding) steps through StepFlat, as does
// every CAM at the run's first step. An input from a generator reads the generator's value,
// which the CAM's step asks for first, as its inputs' sampling would.
//
// A CAM of the common case whose model writes every output at every step, with one to four
// outputs of one to three places each (an IO cell's pins driven from its first two), steps
// through StepShaped, specialised to that shape: its places inline (each output's last place
// repeated up to the shape's count), its pins' level from the results as carried. Every
// compiled step samples its inputs one entry per clock that anything reads.
namespace {
constexpr int kShapedOutputs = 4;
constexpr int kShapedPlaces = 3;
constexpr unsigned char ShapeOf(int outputs, int places) {
    return static_cast<unsigned char>(1 + (outputs - 1) * kShapedPlaces + (places - 1));
}
} // namespace

struct alignas(64) SimulationLayout::CompiledCam {
    struct Input {
        const double* from; // the driving contact's simulated value, or a source's value
        double* newest;     // its set's newest value on the first clock
        unsigned need;      // the clocks whose newest sample anything reads
    };
    struct Source {
        sProbe::RunReading reading;
        double value; // at the step's time
    };
    struct Output {
        int result;
        int count;            // places (the first four always written, see Flat::Output)
        double* const* place; // into the circuit's places
    };
    // An input's sample on one clock: taken when the clock ticked in the step.
    struct Feed {
        const double* from; // as the input's
        double* to;         // its set's newest value on the clock
        unsigned bit;       // the clock's
    };
    // What every compiled step reads first, in the record's first line.
    unsigned char shape; // StepShaped's (ShapeOf), 0 for StepCompiled
    bool general;        // steps through StepFlat
    bool asks;           // reads a source, asked before its step (AskSources)
    bool special;        // either of them
    // The steps taken since the CAM was last written back: its run count and its step's
    // mark are the CAM's own, kept out of the step (each CAM object its own cache line).
    mutable unsigned steps;
    Flat* flat;
    double* v;
    CamNumericModel::PreparedPairStep pair; // the shaped step's model (Flat::pair)
    const void* directState;
    const double* modelInputs;
    double* results;
    unsigned char* written;
    // A consumer's sample that the shaped step writes itself, as the consumer's feed would
    // (HandOff says when): the sample, the consumer's due clocks and the clock's bit (bit
    // 0 for none), and the value: a result (0 to 3) as carried, or the pins' level (-1).
    struct Handoff {
        double* to;
        const unsigned* due;
        unsigned bit;
        int output;
    };
    Handoff hand;
    CamNumericModel::PreparedStep direct; // the general compiled step's
    // The inputs' samples (TakeSamples): the first (bit 0 for none) and the rest.
    Feed feed;
    const Feed* feedRest; // into the circuit's feeds
    const Feed* feedRestEnd;
    const Flat::Move* move; // into the flat's moves
    const Flat::Move* moveEnd;
    // An IO cell driving its pins from its pair of outputs (pos null for none).
    const double* pos;
    const double* neg;
    double top;
    int posOutput, negOutput; // their outputs (0 or 1 in the shaped step, taken as carried)
    double* const* pin; // into places: every place of every pin
    double* const* pinEnd;
    // The shaped step's places, kPlaces for each of its outputs in turn.
    std::array<double*, kShapedOutputs * kShapedPlaces> shaped;
    // The general compiled step's own.
    std::size_t words; // the written flags, in 8-byte words
    bool writesEvery;  // the flags neither cleared nor read (Flat::writesEvery)
    Source* source; // into the circuit's sources: asked before the inputs are read
    Source* sourceEnd;
    const Output* output; // into the circuit's outputs, one a result in their order
    const Output* outputEnd;
    int index; // the CAM's in the layout
};

// Counters in the same state count alike: each group's count is kept once, and what its edge
// does to its members (the CAMs' counters in it) is a list of each kind: the phases written,
// the CAMs due, the CAMs' due clocks and the values moved one place older (in the CAMs' order
// and each CAM's own). The members' own copies are brought up to date (Sync) before anything
// else reads them.
struct SimulationLayout::ClockGroup {
    Flat::Counter count;
    std::vector<Flat::Counter*> members;
    std::vector<double*> phases;
    // By CAM, 1 where the CAM's netlist lists a member: it steps at the group's edge (in whole
    // words, the CAMs past the last word one at a time).
    std::vector<std::uint64_t> listed;
    std::vector<int> listedRest;
    std::vector<std::pair<Flat*, unsigned>> clocks; // each CAM's members' clocks
    std::vector<double*> shifts;
    bool wasDue = false; // due at the last tick (its CAMs' due clocks set)
};

struct SimulationLayout::Circuit {
    using Group = ClockGroup;
    std::vector<Group> groups;
    alignas(16) double carryConstants[std::size(ten_decimal::kConstants)]; // read through a pointer
    bool fusedCarry = false; // the machine takes the carry's fused form
    // Each CAM's due clocks are set by one group alone: a group writes them as it counts.
    bool ownClocks = true;
    bool fresh = true; // every CAM's due clocks are cleared at the next tick
    std::vector<char> everyStep; // by CAM
    std::vector<int> latching;   // the CAMs whose inputs are resampled after their step
    std::vector<CompiledCam> cams; // by CAM
    // The records of the order the last whole-run step took, in its order.
    std::vector<const CompiledCam*> order;
    bool orderKept = false;
    bool reloadDue = false;        // every counter is to be reloaded before it counts again
    std::vector<CompiledCam::Source> sources;
    std::vector<CompiledCam::Feed> feeds;
    std::vector<CompiledCam::Output> outputs;
    std::vector<double*> places;
    // Each sample a producer writes itself (HandOff): the producer, the consumer and the
    // contact's value the consumer's feed would copy.
    struct Hand {
        std::size_t producer, consumer;
        const double* slot;
    };
    std::vector<Hand> hands;
    // Each counter's group, CAM by CAM (Flat::firstCounter).
    std::vector<std::size_t> counterGroups;
};

namespace {

// What a counter counts with (all but its clock and whether its CAM's netlist lists it).
bool SameCount(const CAMg::ipClockDownCounter& a, const CAMg::ipClockDownCounter& b) {
    return a.delayed == b.delayed && a.delayCount == b.delayCount &&
           a.reloadCount == b.reloadCount && a.count == b.count && a.due == b.due &&
           a.phase1 == b.phase1;
}

void CopyCount(const CAMg::ipClockDownCounter& from, CAMg::ipClockDownCounter& to) {
    to.delayed = from.delayed;
    to.delayCount = from.delayCount;
    to.reloadCount = from.reloadCount;
    to.count = from.count;
    to.due = from.due;
    to.phase1 = from.phase1;
}

} // namespace

void SimulationLayout::Compile() {
    circuit = std::make_unique<Circuit>();
    Circuit& c = *circuit;
    std::memcpy(c.carryConstants, ten_decimal::kConstants, sizeof ten_decimal::kConstants);
    c.fusedCarry = ten_decimal::FusedAvailable();
    const std::size_t words = cams.size() / 8; // the due flags in whole words
    std::vector<int> groupsOf(cams.size(), 0); // the groups whose clocks list each CAM
    c.everyStep.reserve(cams.size());
    for (std::size_t i = 0; i < cams.size(); ++i) {
        Flat& f = *cams[i];
        f.firstCounter = c.counterGroups.size();
        c.counterGroups.resize(c.counterGroups.size() + f.counters.size(), 0);
        c.everyStep.push_back(f.everyStep ? 1 : 0);
        if (f.latches)
            c.latching.push_back(static_cast<int>(i));
        for (std::size_t k = 0; k < f.counters.size(); ++k) {
            const Flat::Counter& counter = f.counters[k];
            std::size_t n = 0;
            while (n < c.groups.size() && !SameCount(c.groups[n].count, counter))
                ++n;
            if (n == c.groups.size())
                c.groups.push_back({counter, {}, {}, {}, {}, {}, {}, false});
            Circuit::Group& g = c.groups[n];
            c.counterGroups[f.firstCounter + k] = n;
            g.members.push_back(&f.counters[k]);
            if (f.Read(kFirstPhaseSlot + static_cast<int>(k))) // a phase nothing reads is not written
                g.phases.push_back(f.values.data() + kFirstPhaseSlot + k);
            if (counter.listedByNetlist != 0) {
                if (i < 8 * words) {
                    g.listed.resize(words, 0);
                    reinterpret_cast<char*>(g.listed.data())[i] = 1;
                } else if (g.listedRest.empty() || g.listedRest.back() != static_cast<int>(i)) {
                    g.listedRest.push_back(static_cast<int>(i));
                }
            }
            const int clock = f.counterClock[k];
            if (clock < 0)
                continue;
            if (g.clocks.empty() || g.clocks.back().first != &f) {
                g.clocks.emplace_back(&f, 0u);
                c.ownClocks = c.ownClocks && ++groupsOf[i] == 1;
            }
            g.clocks.back().second |= 1u << clock;
            g.shifts.insert(g.shifts.end(), f.shifts.begin() + f.counterShifts[k].first,
                            f.shifts.begin() + f.counterShifts[k].second);
        }
    }
    // The lists first, then the addresses into them (they do not move once complete).
    struct Ranges {
        std::size_t input, inputEnd, source, sourceEnd, output, outputEnd, pin, pinEnd;
    };
    std::vector<Ranges> ranges;
    ranges.reserve(cams.size());
    c.cams.reserve(cams.size());
    std::vector<CompiledCam::Input> inputs; // each CAM's, made feeds below
    std::vector<std::pair<std::size_t, std::size_t>> sourceOf; // an input's source
    std::vector<std::pair<std::size_t, std::size_t>> outputPlaces; // into places, per output
    for (const auto& owned : cams) {
        Flat& f = *owned;
        CompiledCam cam{};
        cam.flat = &f;
        cam.index = static_cast<int>(c.cams.size());
        cam.hand = {&f.scratch, &f.dueMask, 0, 0};
        cam.general = !f.direct || !f.intMoves.empty();
        Ranges r{};
        r.input = inputs.size();
        r.source = c.sources.size();
        for (const Flat::Input& in : f.inputs) {
            const bool generator = in.from.FromGenerator();
            cam.general = cam.general || (!in.from.slot && !generator) || in.isInt;
            if (generator) {
                sourceOf.emplace_back(inputs.size(), c.sources.size());
                c.sources.push_back({in.from.source, 0.0});
            }
            inputs.push_back({in.from.slot, f.values.data() + in.base, in.need});
        }
        r.inputEnd = inputs.size();
        r.sourceEnd = c.sources.size();
        r.output = c.outputs.size();
        for (std::size_t j = 0; j < f.outputs.size(); ++j) {
            const Flat::Output& out = f.outputs[j];
            cam.general = cam.general || !out.plain;
            outputPlaces.emplace_back(c.places.size(), 0);
            for (int d = 0; d < std::max(out.destCount, 4); ++d)
                c.places.push_back(out.dest[static_cast<std::size_t>(d)]);
            outputPlaces.back().second = c.places.size();
            c.outputs.push_back({static_cast<int>(j), out.destCount, nullptr});
        }
        r.outputEnd = c.outputs.size();
        r.pin = c.places.size();
        if (f.ioCell && f.pos >= 0 && f.neg >= 0) {
            cam.pos = &f.variables[static_cast<std::size_t>(f.pos)];
            cam.neg = &f.variables[static_cast<std::size_t>(f.neg)];
            cam.posOutput = f.pos;
            cam.negOutput = f.neg;
            cam.top = f.top;
            for (const Flat::Pin& pin : f.pins) {
                cam.general = cam.general || pin.isInt || !pin.contact->IsOutputType();
                c.places.push_back(const_cast<double*>(pin.contact->RunValueSlot()));
                if (pin.base >= 0)
                    for (const int k : f.counterClocks)
                        if (f.KeepsNewest(pin.base, k))
                            c.places.push_back(f.values.data() + pin.base + kPerClock * k);
            }
        }
        r.pinEnd = c.places.size();
        cam.v = f.values.data();
        cam.modelInputs = f.modelInputs;
        cam.direct = f.direct;
        cam.pair = f.pair;
        cam.directState = f.directState;
        cam.results = f.results;
        cam.written = f.written;
        cam.words = f.writtenWords;
        cam.writesEvery = f.writesEvery;
        cam.move = f.moves.data();
        cam.moveEnd = f.moves.data() + f.moves.size();
        // Its shape, where its model writes every output and it has few of few places.
        const int outputs = static_cast<int>(f.outputs.size());
        int fewest = kShapedPlaces, most = 1;
        for (const Flat::Output& out : f.outputs) {
            fewest = std::min(fewest, out.destCount);
            most = std::max(most, out.destCount);
        }
        // (An IO cell's pins from its first two outputs as they were carried: both placed.)
        const int pair = std::min(outputs, 2);
        const bool pinsFirst = !cam.pos || (f.pos < pair && f.neg < pair);
        if (!cam.general && f.writesEvery && f.pair && outputs >= 1 && outputs <= kShapedOutputs &&
            fewest >= 1 && most <= kShapedPlaces && pinsFirst) {
            cam.shape = ShapeOf(outputs, most);
            for (int j = 0; j < outputs; ++j) {
                const Flat::Output& out = f.outputs[static_cast<std::size_t>(j)];
                for (int d = 0; d < most; ++d)
                    cam.shaped[static_cast<std::size_t>(j * most + d)] =
                        out.dest[static_cast<std::size_t>(std::min(d, out.destCount - 1))];
            }
        }
        c.cams.push_back(cam);
        ranges.push_back(r);
    }
    for (std::size_t j = 0; j < c.outputs.size(); ++j)
        c.outputs[j].place = c.places.data() + outputPlaces[j].first;
    for (const auto& [input, source] : sourceOf)
        inputs[input].from = &c.sources[source].value;
    const std::vector<const double*> handed = HandOff();
    // Each input's sample on each clock that anything reads, once the sources are in place
    // (but those its producer writes): the CAM's first in its record, the rest in the
    // circuit's feeds.
    std::vector<std::pair<std::size_t, std::size_t>> feedRanges;
    feedRanges.reserve(c.cams.size());
    for (std::size_t i = 0; i < c.cams.size(); ++i) {
        CompiledCam& cam = c.cams[i];
        double* const scratch = &cams[i]->scratch;
        cam.feed = {scratch, scratch, 0};
        bool first = true;
        feedRanges.emplace_back(c.feeds.size(), 0);
        for (std::size_t n = ranges[i].input; n < ranges[i].inputEnd; ++n) {
            const CompiledCam::Input& in = inputs[n];
            for (unsigned m = in.need; m != 0; m &= m - 1) {
                const int clock = std::countr_zero(m);
                const CompiledCam::Feed feed{in.from, in.newest + kPerClock * clock, 1u << clock};
                if (std::ranges::find(handed, feed.to) != handed.end())
                    continue;
                if (first)
                    cam.feed = feed;
                else
                    c.feeds.push_back(feed);
                first = false;
            }
        }
        feedRanges.back().second = c.feeds.size();
    }
    for (std::size_t i = 0; i < c.cams.size(); ++i) {
        CompiledCam& cam = c.cams[i];
        const Ranges& r = ranges[i];
        cam.source = c.sources.data() + r.source;
        cam.sourceEnd = c.sources.data() + r.sourceEnd;
        cam.asks = r.source != r.sourceEnd;
        cam.special = cam.general || cam.asks;
        cam.output = c.outputs.data() + r.output;
        cam.outputEnd = c.outputs.data() + r.outputEnd;
        cam.pin = c.places.data() + r.pin;
        cam.pinEnd = c.places.data() + r.pinEnd;
        cam.feedRest = c.feeds.data() + feedRanges[i].first;
        cam.feedRestEnd = c.feeds.data() + feedRanges[i].second;
    }
}

// The samples that a producer's shaped step writes itself (its Handoff, at most one a
// producer; each in its consumer's values, so no two consumers share one); the consumer's
// step then does not take them (a sample that no
// producer takes is fed as before). The producer writes the value the feed would copy, on the
// same steps, before the consumer reads it, when
// - the consumer's input reads a contact's simulated value that one place of the whole run
//   writes (one output of one CAM, or one IO cell's pins): the producer's, and the producer
//   steps shaped (its model writes every output at every step; a step that fails ends the
//   run before its consumer steps, the sample as it was, as the feed would leave it);
// - the consumer steps compiled (the general step samples itself) and latches nothing after
//   its step (a direct path), and its input contact is driven by the producer's contact and
//   has no source or linked object: the run then steps it after each due CAM that drives one
//   of its inputs, in every order (SimulationDriver's passes, whose orders later steps replay;
//   a direct path from a CAM to itself is a loop, which ends the run at its first step);
// - the producer steps at every step on which the consumer's clock ticks (it steps at every
//   step, or each of the consumer's counters on that clock counts in a group with one of the
//   producer's listed counters), and the consumer steps at every step on which its clock
//   ticks (it steps at every step, or each of its counters on the clock is listed): the feed
//   takes the sample at exactly the steps on which the producer steps and the consumer's
//   clock ticked, which the producer tests in the consumer's due clocks (all set by the tick
//   before any CAM steps);
// - nothing else writes the sample: no other input's sample of the run and no place.
// The run's first step (StepFlat: every CAM samples itself) and the latches after a step read
// the contact as before.
std::vector<const double*> SimulationLayout::HandOff() {
    Circuit& c = *circuit;
    std::vector<const double*> handed;
    // (Sorted lists, not hash maps: a run has a few hundred entries, and a node for each cost
    // more than the searches.)
    // Who writes each contact's value: the CAM and its result, -1 for the pins' level; a slot
    // listed more than once has more than one place writing it.
    struct Writer {
        const double* slot;
        std::size_t cam;
        int output;
    };
    std::vector<Writer> writers;
    // How often each value of each CAM is written (by the places and the inputs' samples; 2
    // for more than once), from firstWrite[i] on for CAM i. A place into no CAM's values is
    // none of them.
    std::vector<std::size_t> firstWrite(cams.size() + 1, 0);
    for (std::size_t i = 0; i < cams.size(); ++i)
        firstWrite[i + 1] = firstWrite[i] + cams[i]->values.size();
    std::vector<unsigned char> writes(firstWrite.back(), 0);
    auto countWrite = [&writes](std::size_t at) {
        writes[at] = static_cast<unsigned char>(std::min(writes[at] + 1, 2));
    };
    {
        // Each CAM's values, to find the one a place points into.
        ValueArrays arrays;
        for (std::size_t i = 0; i < cams.size(); ++i)
            arrays.Add(cams[i]->values.data(), cams[i]->values.size(), i);
        arrays.Sort();
        std::size_t cam = 0, offset = 0;
        for (const double* place : c.places)
            if (arrays.Find(place, cam, offset))
                countWrite(firstWrite[cam] + offset);
    }
    for (std::size_t i = 0; i < cams.size(); ++i) {
        const Flat& f = *cams[i];
        for (std::size_t j = 0; j < f.outputs.size(); ++j)
            if (const Contact* contact = f.outputs[j].contact; contact && contact->IsOutputType())
                writers.push_back({contact->RunValueSlot(), i, static_cast<int>(j)});
        if (f.ioCell && f.pos >= 0 && f.neg >= 0)
            for (const Flat::Pin& pin : f.pins)
                if (pin.contact->IsOutputType())
                    writers.push_back({pin.contact->RunValueSlot(), i, -1});
        for (const Flat::Input& in : f.inputs)
            for (int k = 0; k < kClocks; ++k)
                countWrite(firstWrite[i] + static_cast<std::size_t>(in.base + kPerClock * k));
    }
    std::ranges::sort(writers, std::less<>(), &Writer::slot);
    // The one place writing a slot, or null.
    auto soleWriter = [&writers](const double* slot) -> const Writer* {
        const auto from = std::ranges::lower_bound(writers, slot, std::less<>(), &Writer::slot);
        const auto to = std::ranges::upper_bound(writers, slot, std::less<>(), &Writer::slot);
        return to - from == 1 ? &*from : nullptr;
    };
    // Value `slot` of CAM i.
    auto writtenOnce = [&](std::size_t i, std::size_t slot) {
        return writes[firstWrite[i] + slot] == 1;
    };
    // The producer steps at each step on which the consumer's counters on the clock come due,
    // and the consumer too.
    auto dueAlike = [&](const Flat& producer, const Flat& consumer, int clock) {
        for (std::size_t k = 0; k < consumer.counters.size(); ++k) {
            if (consumer.counterClock[k] != clock)
                continue;
            if (!consumer.everyStep && consumer.counters[k].listedByNetlist == 0)
                return false;
            if (producer.everyStep)
                continue;
            const std::size_t group = c.counterGroups[consumer.firstCounter + k];
            bool listed = false;
            for (std::size_t n = 0; n < producer.counters.size(); ++n)
                listed = listed || (producer.counters[n].listedByNetlist != 0 &&
                                    c.counterGroups[producer.firstCounter + n] == group);
            if (!listed)
                return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < cams.size(); ++i) {
        const Flat& f = *cams[i];
        if (c.cams[i].general || f.latches)
            continue;
        for (const Flat::Input& in : f.inputs) {
            const Writer* const w = in.from.slot ? soleWriter(in.from.slot) : nullptr;
            if (!w)
                continue;
            const std::size_t p = w->cam;
            CompiledCam& producer = c.cams[p];
            const Contact* contact = in.from.contact;
            const Contact* driver = contact->FindDrivingContact();
            if (producer.shape == 0 || producer.hand.bit != 0 || contact->IsOutputType() ||
                contact->GetSourceProbe() || contact->GetLinkedObject() || !driver ||
                driver->RunValueSlot() != in.from.slot ||
                dynamic_cast<const CAMg*>(driver->GetOwner()) != cams[p]->cam)
                continue;
            for (unsigned m = in.need; m != 0; m &= m - 1) {
                const int clock = std::countr_zero(m);
                const int slot = in.base + kPerClock * clock;
                double* const to = cams[i]->values.data() + slot;
                if (!writtenOnce(i, static_cast<std::size_t>(slot)) || !dueAlike(*cams[p], f, clock))
                    continue;
                producer.hand = {to, &cams[i]->dueMask, 1u << clock, w->output};
                c.hands.push_back({p, i, in.from.slot});
                handed.push_back(to);
                break;
            }
        }
    }
    return handed;
}

namespace {

// Each value one place older, both read before either is written; eight pairs a turn (the
// pairs are apart, but are moved one after another as the compiler cannot know it).
inline void MoveOlder(double* const* x, std::size_t n) {
    const auto move = [](double* p) {
        double pair[2];
        std::memcpy(pair, p, sizeof pair);
        std::memcpy(p + 1, pair, sizeof pair);
    };
    std::size_t s = 0;
    for (; s + 8 <= n; s += 8) {
        move(x[s]);
        move(x[s + 1]);
        move(x[s + 2]);
        move(x[s + 3]);
        move(x[s + 4]);
        move(x[s + 5]);
        move(x[s + 6]);
        move(x[s + 7]);
    }
    if (s + 4 <= n) {
        move(x[s]);
        move(x[s + 1]);
        move(x[s + 2]);
        move(x[s + 3]);
        s += 4;
    }
    for (; s < n; ++s)
        move(x[s]);
}

} // namespace

// A group's count at a tick, and at its edge what it does to its members: their phases, due
// clocks and older values. True at its edge.
bool SimulationLayout::CountGroup(ClockGroup& g, bool own, bool reload) {
    Flat::Counter& counter = g.count;
    if (reload)
        counter.Reload();
    counter.CountDown();
    if (counter.due == 0) {
        if (own && g.wasDue)
            for (const auto& [f, bits] : g.clocks)
                f->dueMask = 0;
        g.wasDue = false;
        return false;
    }
    // The phase changes only as the counter comes due.
    const double phase = counter.phase1;
    for (double* p : g.phases)
        *p = phase;
    // Its CAMs' due clocks are its own: set at its last edge already when it was due then.
    if (!own)
        for (const auto& [f, bits] : g.clocks)
            f->dueMask |= bits;
    else if (!g.wasDue)
        for (const auto& [f, bits] : g.clocks)
            f->dueMask = bits;
    g.wasDue = true;
    MoveOlder(g.shifts.data(), g.shifts.size());
    return true;
}

bool SimulationLayout::TickAll(char* due) {
    if (!circuit)
        Compile();
    Circuit& c = *circuit;
    // The due flags are those of the last tick when every group comes due as it did then:
    // they are left as that tick wrote them (the caller keeps them as they are).
    bool same = !c.fresh;
    // A CAM's due clocks are those of its counters that are due: the groups due at the last
    // tick clear theirs (or write them as they count), no other CAM has any.
    const bool own = c.ownClocks;
    if (c.fresh) {
        for (const auto& f : cams)
            f->dueMask = 0;
        c.fresh = false;
    } else if (!own) {
        for (const Circuit::Group& g : c.groups)
            if (g.wasDue)
                for (const auto& [f, bits] : g.clocks)
                    f->dueMask = 0;
    }
    const bool reload = c.reloadDue;
    c.reloadDue = false;
    for (Circuit::Group& g : c.groups) {
        const bool was = g.wasDue;
        same = CountGroup(g, own, reload) == was && same;
    }
    if (same)
        return true;
    // The CAMs that step at every step, and those that a due group's netlist lists.
    const std::size_t n = cams.size();
    const char* every = c.everyStep.data();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        std::memcpy(due + i, every + i, 8);
    for (; i < n; ++i)
        due[i] = every[i];
    for (const Circuit::Group& g : c.groups) {
        if (!g.wasDue)
            continue;
        for (std::size_t w = 0, words = g.listed.size(); w < words; ++w) {
            std::uint64_t word;
            std::memcpy(&word, due + 8 * w, sizeof word);
            word |= g.listed[w];
            std::memcpy(due + 8 * w, &word, sizeof word);
        }
        for (const int cam : g.listedRest)
            due[cam] = 1;
    }
    return false;
}

// Each input's value becomes its newest sample on each clock that ticked in the step and
// anything reads.
[[gnu::always_inline]] inline void SimulationLayout::TakeSamples(const CompiledCam& c,
                                                                 unsigned mask) {
    const CompiledCam::Feed feed = c.feed;
    const CompiledCam::Feed* const end = c.feedRestEnd;
    if (mask & feed.bit)
        *feed.to = *feed.from;
    for (const CompiledCam::Feed* rest = c.feedRest; rest != end; ++rest)
        if (mask & rest->bit)
            *rest->to = *rest->from;
}

// StepFlat for a CAM of the common case after the run's first step: the same values written
// in the same order.
template <bool kFused>
bool SimulationLayout::StepCompiled(int index, const CompiledCam& c, double t) {
    // Every field read once (the stores below may alias anything, as far as the compiler
    // knows).
    Flat& f = *c.flat;
    double* const v = c.v;
    const unsigned mask = f.dueMask;
    const Flat::Move* const moveEnd = c.moveEnd;
    const CompiledCam::Output* const outputEnd = c.outputEnd;
    unsigned char* const written = c.written;
    double* const results = c.results;
    const std::size_t words = c.words;
    const double* const constants = circuit->carryConstants;
    ++c.steps;
    f.mask = mask;
    v[kTZeroSlot] = 0;
    v[kTimeSlot] = t;
    TakeSamples(c, mask);
    for (const Flat::Move* move = c.move; move != moveEnd; ++move)
        *move->to = *move->from;
    const bool every = c.writesEvery;
    if (!every) {
        constexpr std::uint64_t kNone = 0;
        std::memcpy(written, &kNone, 8);
        for (std::size_t w = 1; w < words; ++w)
            std::memcpy(written + 8 * w, &kNone, 8);
    }
    const int status = c.direct(c.directState, c.modelInputs, results, written);
    if (status == CamNumericModel::kUnknownOutput)
        return Fail(index, status);
    // Each result carried to 10 decimals, two at a time, and written from its register to its
    // places (the first four always written, see Flat::Output).
    auto place = [written, every](const CompiledCam::Output* out, double value, bool fast) {
        if (!every && !written[out->result])
            return true;
        if (!fast && !std::isfinite(value))
            return false; // the CAM's own step reports it
        double* const* place = out->place;
        const int count = out->count;
        *place[0] = value;
        *place[1] = value;
        *place[2] = value;
        *place[3] = value;
        for (int d = 4; d < count; ++d)
            *place[d] = value;
        return true;
    };
    const CompiledCam::Output* out = c.output;
    for (const double* from = results; out != outputEnd; from += 2) {
        bool fast;
        const ten_decimal::Carried value = ten_decimal::Carry<kFused>(from, constants, fast);
        if (!place(out, value.first, fast))
            return Fail(index, status);
        if (++out == outputEnd)
            break;
        if (!place(out, value.second, fast))
            return Fail(index, status);
        ++out;
    }
    if (c.pos) {
        const double level = io_cells::OutputPinLevel(*c.pos, *c.neg, c.top);
        double* const* const pinEnd = c.pinEnd;
        for (double* const* pin = c.pin; pin != pinEnd; ++pin)
            **pin = level;
    }
    return true;
}

namespace {

// The value into each of a shaped output's places.
template <std::size_t... kPlace>
[[gnu::always_inline]] inline void Put(double* const* place, double value,
                                       std::index_sequence<kPlace...>) {
    ((*place[kPlace] = value), ...);
}

} // namespace

// StepCompiled for a CAM of one of the shapes, the same values written in the same order:
// no loop over its outputs or their places, no written flag cleared or read.
template <bool kFused, int kOutputs, int kPlaces>
bool SimulationLayout::StepShaped(int index, const CompiledCam& c, double t,
                                  const double* constants) {
    Flat& f = *c.flat;
    double* const v = c.v;
    const unsigned mask = f.dueMask;
    const Flat::Move* const moveEnd = c.moveEnd;
    const CamNumericModel::PreparedPairStep pair = c.pair;
    const void* const state = c.directState;
    const double* const inputs = c.modelInputs;
    double* const results = c.results;
    unsigned char* const written = c.written;
    const Flat::Move* move = c.move;
    ++c.steps;
    f.mask = mask;
    v[kTZeroSlot] = 0;
    v[kTimeSlot] = t;
    TakeSamples(c, mask);
    for (; move != moveEnd; ++move)
        *move->to = *move->from;
    // The first two results come back in registers, the others in the results.
    const SimPreparedPair r = pair(state, inputs, results, written);
    const double a = r.first, b = r.second; // (copies: r itself is never taken to memory)
    constexpr int status = CamNumericModel::kDone; // a shaped CAM's model always gives a result
    // The CAM's own step reports a result that is not finite, from the results and their flags
    // (the first two put there for it).
    auto fail = [this, index, results, written, a, b] {
        results[0] = a;
        written[0] = 1;
        if constexpr (kOutputs >= 2) {
            results[1] = b;
            written[1] = 1;
        } else {
            (void)b; // the second lane of a model of one output
        }
        return Fail(index, status);
    };
    double* const* const place = c.shaped.data();
    const CompiledCam::Handoff hand = c.hand;
    // Each result carried to 10 decimals, two at a time, and written from its register.
    constexpr auto kEach = std::make_index_sequence<kPlaces>();
    bool fast;
    const ten_decimal::Carried first =
        ten_decimal::CarryValues<kFused, kOutputs == 1>(a, b, constants, fast);
    if (!fast && !std::isfinite(first.first))
        return fail();
    Put(place, first.first, kEach);
    if constexpr (kOutputs >= 2) {
        if (!fast && !std::isfinite(first.second))
            return fail();
        Put(place + kPlaces, first.second, kEach);
    }
    if constexpr (kOutputs >= 3) {
        const ten_decimal::Carried second =
            ten_decimal::Carry<kFused, kOutputs == 3>(results + 2, constants, fast);
        if (!fast && !std::isfinite(second.first))
            return fail();
        Put(place + 2 * kPlaces, second.first, kEach);
        if constexpr (kOutputs >= 4) {
            if (!fast && !std::isfinite(second.second))
                return fail();
            Put(place + 3 * kPlaces, second.second, kEach);
        }
        // A consumer's sample, as carried (see HandOff).
        if (hand.output >= 2 && (*hand.due & hand.bit))
            *hand.to = hand.output == 2 ? second.first : second.second;
    }
    if (hand.output >= 0 && hand.output < 2 && (*hand.due & hand.bit))
        *hand.to = hand.output == 0 ? first.first : first.second;
    if (c.pos) {
        // The pair as carried, not read back from the variables just written.
        auto carried = [&first](int j) { return j == 0 ? first.first : first.second; };
        const double level =
            io_cells::OutputPinLevel(carried(c.posOutput), carried(c.negOutput), c.top);
        if (hand.output < 0 && (*hand.due & hand.bit))
            *hand.to = level;
        double* const* const pinEnd = c.pinEnd;
        for (double* const* pin = c.pin; pin != pinEnd; ++pin)
            **pin = level;
    }
    return true;
}

// Kept out of the step: a run has a source or two among many CAMs.
[[gnu::noinline]] void SimulationLayout::AskSources(const CompiledCam& c, double t) {
    for (CompiledCam::Source* s = c.source; s != c.sourceEnd; ++s)
        s->value = s->reading.At(t);
}

bool SimulationLayout::StepAll(const std::vector<std::size_t>& order, int tzero, double t,
                               bool again) {
    if (!circuit)
        Compile();
    return circuit->fusedCarry ? StepEach<true>(order, again, tzero, t)
                               : StepEach<false>(order, again, tzero, t);
}

template <bool kFused>
bool SimulationLayout::StepEach(const std::vector<std::size_t>& order, bool again, int tzero,
                                double t) {
    Circuit& run = *circuit;
    if (tzero != 0) [[unlikely]] {
        // The run's first step: every CAM through StepFlat.
        for (const std::size_t i : order) {
            Flat& f = *cams[i];
            if (!StepFlat<kFused>(static_cast<int>(i), f, tzero, t))
                return false;
            f.cam->stepDone = 1;
        }
        run.orderKept = false;
        return true;
    }
    // The order's records, looked up again when it is another.
    if (!again || !run.orderKept) {
        run.order.clear();
        for (const std::size_t i : order)
            run.order.push_back(&run.cams[i]);
        run.orderKept = true;
    }
    const double* const constants = run.carryConstants;
    for (const CompiledCam* const record : run.order) {
        const CompiledCam& c = *record;
        const int index = c.index;
        if (c.special) [[unlikely]] {
            if (c.general) {
                Flat& f = *c.flat;
                if (!StepFlat<kFused>(index, f, tzero, t))
                    return false;
                f.cam->stepDone = 1;
                continue;
            }
            AskSources(c, t);
        }
        if (!StepRecord<kFused>(c, t, constants))
            return false;
    }
    return true;
}

// A compiled CAM's step after its sources were asked: shaped or not.
template <bool kFused>
bool SimulationLayout::StepRecord(const CompiledCam& c, double t, const double* constants) {
    const int index = c.index;
    switch (c.shape) {
    case ShapeOf(1, 1): return StepShaped<kFused, 1, 1>(index, c, t, constants);
    case ShapeOf(1, 2): return StepShaped<kFused, 1, 2>(index, c, t, constants);
    case ShapeOf(1, 3): return StepShaped<kFused, 1, 3>(index, c, t, constants);
    case ShapeOf(2, 1): return StepShaped<kFused, 2, 1>(index, c, t, constants);
    case ShapeOf(2, 2): return StepShaped<kFused, 2, 2>(index, c, t, constants);
    case ShapeOf(2, 3): return StepShaped<kFused, 2, 3>(index, c, t, constants);
    case ShapeOf(3, 1): return StepShaped<kFused, 3, 1>(index, c, t, constants);
    case ShapeOf(3, 2): return StepShaped<kFused, 3, 2>(index, c, t, constants);
    case ShapeOf(3, 3): return StepShaped<kFused, 3, 3>(index, c, t, constants);
    case ShapeOf(4, 1): return StepShaped<kFused, 4, 1>(index, c, t, constants);
    case ShapeOf(4, 2): return StepShaped<kFused, 4, 2>(index, c, t, constants);
    case ShapeOf(4, 3): return StepShaped<kFused, 4, 3>(index, c, t, constants);
    case 0: return StepCompiled<kFused>(index, c, t);
    default: __builtin_unreachable(); // (Compile gives no other)
    }
}

void SimulationLayout::ReloadNow() {
    if (!circuit || !circuit->reloadDue)
        return;
    for (Circuit::Group& g : circuit->groups)
        g.count.Reload();
    circuit->reloadDue = false;
}

// Each CAM's own copy of its counters as its group counts, and its run count and step mark
// with the steps it took compiled.
void SimulationLayout::Sync() {
    ReloadNow();
    if (!circuit)
        return;
    for (const Circuit::Group& g : circuit->groups)
        for (Flat::Counter* member : g.members)
            CopyCount(g.count, *member);
    for (std::size_t i = 0; i < circuit->cams.size(); ++i) {
        const CompiledCam& compiled = circuit->cams[i];
        if (compiled.steps == 0)
            continue;
        CAMg& cam = *cams[i]->cam;
        cam.simulationRunCount += compiled.steps;
        cam.stepDone = 1;
        compiled.steps = 0;
    }
}

// The CAMs' own counters hold the count again, and the next whole-run step compiles anew.
void SimulationLayout::Release() {
    Sync();
    circuit.reset();
}

// The reloads wait for the next tick, which takes them in its pass over the counters (or for
// whatever looks at the counters first).
void SimulationLayout::ReloadAndLatchAll(const char* due, double t) {
    if (!circuit)
        Compile();
    Circuit& c = *circuit;
    c.reloadDue = true;
    for (const int i : c.latching)
        if (due[i])
            Sample(*cams[static_cast<std::size_t>(i)], t);
}

namespace {
// A stage's failure, kept for the caller's thread: a stage on a thread of its own neither
// tells the user nor writes the CAMs' objects (null on the caller's thread between steps).
struct StageFailure {
    long long step = -1; // -1: none
    int cam = 0, status = 0;
    std::size_t position = 0; // in the order
};
thread_local StageFailure* tStageFailure = nullptr;
} // namespace

// The CAM's own step takes the results that the layout cannot: it tells the user what went
// wrong and the run stops.
int SimulationLayout::Fail(int cam, int status) {
    if (StageFailure* failure = tStageFailure) {
        failure->cam = cam;
        failure->status = status;
        return 0;
    }
    WriteBack(cam);
    return cams[static_cast<std::size_t>(cam)]->cam->ApplyNumericResults(
        static_cast<CamNumericModel::Status>(status));
}

void SimulationLayout::WriteBack(int cam) {
    Sync();
    Flat& f = *cams[static_cast<std::size_t>(cam)];
    CAMg& c = *f.cam;
    for (const auto& [set, b] : f.sets) {
        auto* target = const_cast<ClockedVariableSet*>(set);
        for (int k = 0; k < kClocks; ++k)
            for (int i = 0; i < kPerClock; ++i)
                target->SetValue(k, i, f.values[static_cast<std::size_t>(b + kPerClock * k + i)]);
    }
    c.clockDownCounters = f.counters;
    for (int k = 0; k < kClocks; ++k)
        c.clockTickedThisStep[k] = (f.mask >> k) & 1;
    f.plan->tzero = static_cast<int>(f.values[kTZeroSlot]);
    f.plan->time = f.values[kTimeSlot];
    for (std::size_t j = 0; j < f.outputs.size(); ++j) {
        const Flat::Output& out = f.outputs[j];
        switch (out.kind) {
        case Flat::Kind::Double:
            out.variable->SetDouble(f.variables[j]);
            break;
        case Flat::Kind::Int:
            out.variable->SetInt(static_cast<int>(f.variables[j]));
            break;
        case Flat::Kind::Long:
            out.variable->SetLong(static_cast<long>(f.variables[j]));
            break;
        }
    }
}

void SimulationLayout::WriteBackAll() {
    for (std::size_t i = 0; i < cams.size(); ++i)
        WriteBack(static_cast<int>(i));
}

// ---- The rest of a run on threads ----
//
// The stages are cut where no value goes back: a CAM never reads a value that a CAM of a later
// stage writes (which it would read as that CAM left it at the step before), and two CAMs that
// write one value step in one stage. The sources the CAMs ask (a generator keeps its last
// value, and a sine costs as much as a few CAMs) are asked by a first stage of their own, in
// the order the CAMs ask them, each step's values into its buffer. Each stage keeps copies of its CAMs' records, their feeds from where its own
// copies of earlier stages' values are, and its own copy of every clock group's count (the
// groups count alike in every stage, each writing its own CAMs' phases, due clocks and older
// values). A sample that a producer writes into its consumer's input itself (HandOff) is fed
// by the consumer again when the two step in different stages.
//
// A stage tells how many steps it has completed (every few steps, and when it ends); a stage
// waits for the stages it reads from to have completed a step before it steps it, and for the
// stages that read its buffer to have read a row before it writes it again. A failure or a
// stop sets the step at which every stage ends: a stage never begins that step, and the stages
// after a failing one never reach it.

namespace {
constexpr long long kRing = 2048; // steps a stage's buffer holds (a power of 2)
constexpr long long kPublish = 64; // a stage tells its progress every 64 steps
// Fewer steps left, or fewer CAM steps (a run's first threads cost as much as some ten
// thousand), are not worth the threads.
constexpr long long kFewestSteps = 512;
constexpr long long kFewestCamSteps = 1 << 16;
constexpr std::size_t kMostStages = 12;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A stage waiting spins this many pauses (a fraction of a millisecond) before it sleeps, and
// asleep is woken once what it waits for is that many steps further.
constexpr int kSpins = 5000;
constexpr long long kSlack = 64;

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
// Sleeps while *word is `told` (or until woken); wakes every thread asleep on it.
void FutexWait(std::atomic<int>* word, int told) {
    ::syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAIT_PRIVATE, told, nullptr,
              nullptr, 0);
}
void FutexWake(std::atomic<int>* word) {
    ::syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
              nullptr, 0);
}
} // namespace

struct SimulationLayout::Pipeline {
    struct Stage {
        std::size_t first = 0; // its first CAM's position in the order
        LineVector<CompiledCam> records;
        LineVector<CompiledCam::Feed> feeds;
        LineVector<Circuit::Group> groups; // every group, with this stage's CAMs only
        // The sources it asks, the first stage's only work when any CAM asks one.
        std::vector<CompiledCam::Source*> asked;
        bool reloadDue = false;
        // The values it writes that later stages read: one row of its ring each step.
        std::vector<const double*> out;
        // (Each row is written before any stage reads it: the buffer is not cleared first.)
        std::unique_ptr<double[], LineDelete> ring;
        // Each value it reads from an earlier stage, copied from that stage's ring before the
        // step into a place of its own, which its feeds (or the caller) read.
        struct In {
            const double* ring;
            std::size_t width, index;
            double* mirror;
        };
        LineVector<In> in;
        LineVector<double> mirrors;
        std::vector<Stage*> from, to; // the stages it reads from, and that read from it
        LineVector<long long> seenFrom, seenTo;
        StageFailure failure;
        alignas(64) std::atomic<long long> done{0}; // the run's steps it has completed
        std::atomic<int> signal{0};   // changes as it wakes the threads asleep on it
        std::atomic<int> sleepers{0}; // threads asleep on the signal
        // The fewest steps completed that a thread asleep on it waits for.
        std::atomic<long long> wakeAt{std::numeric_limits<long long>::max()};
    };
    std::vector<std::unique_ptr<Stage>> stages;
    alignas(64) std::atomic<long long> stopAt{std::numeric_limits<long long>::max()};
    long long from = 0, n = 0;
    Timing timing{};
    bool own = true; // Circuit::ownClocks
    std::vector<int> indexAt; // each position's CAM

    // Whether a stage tells its progress after step i: every kPublish steps, and sooner while
    // the stages begin (the later ones wait for the earlier ones' first steps).
    bool Tells(long long i) const {
        const long long done = i + 1 - from;
        return (i + 1) % kPublish == 0 || (done < kPublish && (done & (done - 1)) == 0);
    }
    void LowerStop(long long step) {
        long long now = stopAt.load();
        while (step < now && !stopAt.compare_exchange_weak(now, step)) {
        }
    }
    // A stage's progress told: its steps completed, and the threads asleep on it woken once it
    // has stepped as far as the nearest of them waits for.
    static void Publish(Stage& st, long long steps) {
        st.done.store(steps);
        if (steps >= st.wakeAt.load()) {
            st.wakeAt.store(std::numeric_limits<long long>::max());
            Wake(st);
        }
    }
    static void Wake(Stage& st) {
        st.signal.fetch_add(1);
        if (st.sleepers.load() > 0)
            FutexWake(&st.signal);
    }
    // Until stage x has completed `steps` steps, or the run ends before step i: a short spin,
    // then asleep until x has stepped as far as `later` (a thread woken at every step of
    // another costs that one a call into the kernel each time).
    bool Await(Stage& x, long long steps, long long later, long long i, long long& seen) {
        for (int spins = 0;; ++spins) {
            if ((seen = x.done.load(std::memory_order_acquire)) >= steps)
                return true;
            if (i >= stopAt.load(std::memory_order_relaxed))
                return false;
            if (spins < kSpins) {
                Relax();
                continue;
            }
            // The signal is read before the target is lowered: a publish that takes the target
            // away (another sleeper's, nearer) after this lowering changes the signal after this
            // read, and the sleep below does not begin.
            x.sleepers.fetch_add(1);
            const int told = x.signal.load();
            for (long long at = x.wakeAt.load(); later < at && !x.wakeAt.compare_exchange_weak(at, later);) {
            }
            if (x.done.load() < steps && i < stopAt.load())
                FutexWait(&x.signal, told);
            x.sleepers.fetch_sub(1);
            spins = 0;
        }
    }
    // Until step i may be stepped: what it reads is there and its ring row was read.
    bool Wait(Stage& st, long long i) {
        if (i >= stopAt.load(std::memory_order_relaxed))
            return false;
        for (std::size_t k = 0; k < st.from.size(); ++k)
            if (st.seenFrom[k] <= i &&
                !Await(*st.from[k], i + 1, std::min(i + 1 + kSlack, n), i, st.seenFrom[k]))
                return false;
        const long long read = i - kRing + 1; // the row's last step read by every reader
        for (std::size_t k = 0; k < st.to.size(); ++k)
            if (st.seenTo[k] < read && !Await(*st.to[k], read, read + kSlack, i, st.seenTo[k]))
                return false;
        return true;
    }
    // TickAll for the stage's CAMs (every one steps at every step: no due flags).
    void Tick(Stage& st) const {
        if (!own)
            for (const Circuit::Group& g : st.groups)
                if (g.wasDue)
                    for (const auto& [f, bits] : g.clocks)
                        f->dueMask = 0;
        const bool reload = st.reloadDue;
        st.reloadDue = false;
        for (Circuit::Group& g : st.groups)
            CountGroup(g, own, reload);
    }
    template <bool kFused>
    bool Step(SimulationLayout& layout, Stage& st, long long i) {
        const std::size_t row = static_cast<std::size_t>(i & (kRing - 1));
        if (const std::size_t sources = st.asked.size()) {
            // The sources' stage: each source's value at the step into its column.
            double* const to = st.ring.get() + row * sources;
            const double t = timing.At(static_cast<double>(i));
            for (std::size_t k = 0; k < sources; ++k)
                to[k] = st.asked[k]->reading.At(t);
            return true;
        }
        for (const Stage::In& in : st.in)
            *in.mirror = in.ring[row * in.width + in.index];
        Tick(st);
        const double t = timing.At(static_cast<double>(i));
        const double* const constants = layout.circuit->carryConstants;
        for (std::size_t r = 0; r < st.records.size(); ++r) {
            const CompiledCam& c = st.records[r];
            if (!layout.StepRecord<kFused>(c, t, constants)) {
                st.failure.step = i;
                st.failure.position = st.first + r;
                return false;
            }
        }
        st.reloadDue = true;
        if (const std::size_t width = st.out.size()) {
            double* const to = st.ring.get() + row * width;
            for (std::size_t k = 0; k < width; ++k)
                to[k] = *st.out[k];
        }
        return true;
    }
    template <bool kFused>
    void Work(SimulationLayout& layout, Stage& st) {
        tStageFailure = &st.failure;
        long long i = from;
        for (; i < n; ++i) {
            if (!Wait(st, i))
                break;
            if (!Step<kFused>(layout, st, i)) {
                Publish(st, i);
                Stop(i);
                return;
            }
            if (Tells(i))
                Publish(st, i + 1);
        }
        // It steps no more: every thread asleep on it looks again, whatever it waits for (a
        // stop may have ended it short of that, after the stop's own wake).
        Publish(st, i);
        Wake(st);
    }
    // Every stage ends before step `at`: the threads asleep are woken to see it.
    void Stop(long long at) {
        LowerStop(at);
        for (const auto& st : stages)
            Wake(*st);
    }
    // Every thread ended at step `at` at the latest.
    void Join(long long at) {
        Stop(at);
        if (running) {
            StageThreads::Shared().Wait();
            running = false;
        }
    }
    bool running = false; // the stages' threads have their tasks
};

namespace {
std::atomic<std::size_t> gMostStages{kMostStages};
} // namespace

void SimulationLayout::SetMostStages(std::size_t most) {
    gMostStages.store(most == 0 ? kMostStages : most);
}

std::size_t SimulationLayout::StagesFor(std::size_t count) {
    static const std::size_t cores = std::thread::hardware_concurrency(); // (read from /sys)
    return std::min<std::size_t>({cores, gMostStages.load(), count});
}

// By CAM, 1 where it steps at every step from now on: it asks to, or a group due at every step
// (counting from 1, reloaded before each count) lists it.
std::vector<char> SimulationLayout::EveryStep() const {
    const Circuit& run = *circuit;
    std::vector<char> every = run.everyStep;
    for (const Circuit::Group& g : run.groups) {
        const Flat::Counter& k = g.count;
        if (!(g.wasDue && run.reloadDue && k.due != 0 && k.delayed == 0 && k.reloadCount == 1))
            continue;
        const auto* listed = reinterpret_cast<const char*>(g.listed.data());
        for (std::size_t i = 0; i < 8 * g.listed.size() && i < every.size(); ++i)
            every[i] = static_cast<char>(every[i] | listed[i]);
        for (const int i : g.listedRest)
            every[static_cast<std::size_t>(i)] = 1;
    }
    return every;
}

// The stages the rest of a run of `steps` steps may take (fewer than 2: none): enough steps
// and CAM steps left, every CAM compiled and stepping at every step, none latching.
std::size_t SimulationLayout::StagesLeft(long long steps) const {
    if (steps < kFewestSteps || steps * static_cast<long long>(cams.size()) < kFewestCamSteps ||
        !circuit || circuit->fresh || !circuit->latching.empty() || cams.size() < 2)
        return 0;
    const std::size_t stages = StagesFor(cams.size());
    if (stages < 2)
        return 0;
    const std::vector<char> every = EveryStep();
    for (std::size_t i = 0; i < every.size(); ++i)
        if (!every[i] || circuit->cams[i].general)
            return 0;
    return stages;
}

void SimulationLayout::WakeStages(std::size_t cams, long long steps) {
    const long long left = steps - 1; // (the first step is never in stages)
    if (left < kFewestSteps || left * static_cast<long long>(cams) < kFewestCamSteps)
        return;
    if (const std::size_t stages = StagesFor(cams); stages >= 2)
        StageThreads::Shared().WakeAhead(stages - 1);
}

SimulationLayout::~SimulationLayout() {
    if (pipeline)
        pipeline->Join(0);
}

int SimulationLayout::StartPipeline(const std::vector<std::size_t>& order, long long from,
                                    long long n, const Timing& timing,
                                    const std::vector<ContactRunValue*>& outside) {
    const std::size_t count = order.size();
    const std::size_t wanted = pipeline || count != cams.size() ? 0 : StagesLeft(n - from);
    if (wanted < 2)
        return 0;
    Circuit& run = *circuit;
    // (Every CAM of the layout once in the order: the stages step each CAM once a step.)
    std::vector<std::size_t> positionOf(count, kNone);
    for (std::size_t q = 0; q < count; ++q) {
        const std::size_t i = order[q];
        if (i >= count || positionOf[i] != kNone)
            return 0;
        positionOf[i] = q;
    }
    // Who writes what, by position; the sources, in the order their CAMs ask them, are asked
    // by a stage of their own ahead of every CAM.
    std::vector<std::pair<const double*, std::size_t>> writers;
    std::vector<CompiledCam::Source*> asked;
    for (std::size_t q = 0; q < count; ++q) {
        const CompiledCam& c = run.cams[order[q]];
        for (const CompiledCam::Output* out = c.output; out != c.outputEnd; ++out)
            for (int d = 0; d < std::max(out->count, 4); ++d)
                if (d == 0 || out->place[d] != out->place[d - 1]) // (an output's last place again)
                    writers.emplace_back(out->place[d], q);
        for (double* const* pin = c.pin; pin != c.pinEnd; ++pin)
            writers.emplace_back(*pin, q);
        for (CompiledCam::Source* s = c.source; s != c.sourceEnd; ++s)
            asked.push_back(s);
    }
    const std::size_t shift = asked.empty() ? 0 : 1; // the sources' stage, first
    std::sort(writers.begin(), writers.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    writers.erase(std::unique(writers.begin(), writers.end()), writers.end());
    auto writersOf = [&writers](const double* at) {
        const auto lo = std::ranges::lower_bound(writers, std::make_pair(at, std::size_t{0}));
        auto hi = lo;
        while (hi != writers.end() && hi->first == at)
            ++hi;
        return std::span<const std::pair<const double*, std::size_t>>(
            writers.data() + (lo - writers.begin()), static_cast<std::size_t>(hi - lo));
    };
    // blocked[p]: no stage may begin at position p.
    std::vector<char> blocked(count + 1, 0);
    auto together = [&blocked](std::size_t a, std::size_t b) {
        for (std::size_t p = std::min(a, b) + 1; p <= std::max(a, b); ++p)
            blocked[p] = 1;
    };
    for (std::size_t k = 1; k < writers.size(); ++k)
        if (writers[k].first == writers[k - 1].first)
            together(writers[k - 1].second, writers[k].second);
    // What each position reads from other CAMs: its feeds' values and the contacts whose
    // samples its producers hand it.
    std::vector<std::vector<const double*>> reads(count);
    for (std::size_t q = 0; q < count; ++q) {
        const CompiledCam& c = run.cams[order[q]];
        if (c.feed.bit != 0)
            reads[q].push_back(c.feed.from);
        for (const CompiledCam::Feed* f = c.feedRest; f != c.feedRestEnd; ++f)
            reads[q].push_back(f->from);
    }
    for (const Circuit::Hand& h : run.hands) {
        const std::size_t p = positionOf[h.producer], q = positionOf[h.consumer];
        reads[q].push_back(h.slot);
        bool writes = false;
        for (const auto& [at, w] : writersOf(h.slot))
            writes = writes || w == p;
        if (!writes)
            together(p, q);
    }
    for (std::size_t q = 0; q < count; ++q)
        for (const double* at : reads[q])
            for (const auto& [a, w] : writersOf(at))
                if (w > q)
                    together(q, w);
    // The cuts that make the most work of a stage the least, the work as measured on the
    // library's models: a CAM's step eight units, one for each value its model reads, two for
    // each pair of its results and three for its pins, and twelve more when it is fed by a
    // source (it reads its values from the sources' stage); the caller's own work after each
    // step (in the last stage) ten.
    std::vector<long> before(count + 1, 0); // the work of the positions before each
    for (std::size_t q = 0; q < count; ++q) {
        const CompiledCam& c = run.cams[order[q]];
        const Flat& f = *c.flat;
        const long work = 8 + std::count(f.read.begin(), f.read.end(), 1) +
                          2 * static_cast<long>((f.outputs.size() + 1) / 2) +
                          (c.pin != c.pinEnd ? 3 : 0) + (c.asks ? 12 : 0);
        before[q + 1] = before[q] + work;
    }
    before[count] += 10;
    // The stages of at most `most` each, each ending at the furthest cut it may (none: empty).
    const std::size_t camStages = wanted - shift;
    auto cut = [&](long most) {
        std::vector<std::size_t> at{0};
        while (at.size() <= camStages) {
            std::size_t end = kNone;
            for (std::size_t p = at.back() + 1; p <= count && before[p] - before[at.back()] <= most;
                 ++p)
                if (p == count || !blocked[p])
                    end = p;
            if (end == kNone)
                return std::vector<std::size_t>{};
            if (end == count)
                return at;
            at.push_back(end);
        }
        return std::vector<std::size_t>{};
    };
    long low = 0, high = before[count]; // (one stage of everything always does)
    while (low + 1 < high) {
        const long mid = (low + high) / 2;
        (cut(mid).empty() ? low : high) = mid;
    }
    // (begins: each CAM stage's first position, and the end.)
    std::vector<std::size_t> begins = cut(high);
    const std::size_t stageCount = begins.size() + shift;
    if (stageCount < 2)
        return 0;
    begins.insert(begins.begin(), shift, 0);
    begins.push_back(count);
    std::vector<std::size_t> stageAt(count);
    for (std::size_t s = shift; s < stageCount; ++s)
        for (std::size_t q = begins[s]; q < begins[s + 1]; ++q)
            stageAt[q] = s;
    const std::size_t last = stageCount - 1;
    // What each stage reads from an earlier one, and what it writes that a later one reads
    // (the caller reads after the last stage's step).
    auto producerOf = [&](const double* at) -> std::size_t {
        for (const CompiledCam::Source* s : asked)
            if (&s->value == at)
                return 0;
        const auto w = writersOf(at);
        return w.empty() ? kNone : stageAt[w.begin()->second];
    };
    std::vector<std::vector<std::pair<const double*, std::size_t>>> needs(stageCount);
    auto need = [&needs](std::size_t stage, const double* at, std::size_t producer) {
        if (std::ranges::find(needs[stage], std::make_pair(at, producer)) == needs[stage].end())
            needs[stage].emplace_back(at, producer);
    };
    for (std::size_t q = 0; q < count; ++q)
        for (const double* at : reads[q])
            if (const std::size_t s = producerOf(at); s != kNone && s < stageAt[q])
                need(stageAt[q], at, s);
    // The caller's values: a value a CAM writes, or a generator's, which the sources' stage
    // hands on (the same call at the same time; none asks it: the caller alone does).
    std::vector<std::pair<ContactRunValue*, const double*>> remapped;
    for (ContactRunValue* v : outside) {
        const double* at = v->slot;
        if (!at) {
            if (!v->FromGenerator())
                return 0;
            const CompiledCam::Source* same = nullptr;
            bool asks = false;
            for (const CompiledCam::Source* s : asked)
                if (s->reading.generator == v->source.generator) {
                    asks = true;
                    if (s->reading.positiveName == v->source.positiveName)
                        same = s;
                }
            if (!asks)
                continue;
            if (!same)
                return 0;
            at = &same->value;
        }
        if (const std::size_t s = producerOf(at); s != kNone && s < last) {
            need(last, at, s);
            remapped.emplace_back(v, at);
        }
    }

    auto p = std::make_unique<Pipeline>();
    p->from = from;
    p->n = n;
    p->timing = timing;
    p->own = run.ownClocks;
    for (std::size_t q = 0; q < count; ++q)
        p->indexAt.push_back(static_cast<int>(order[q]));
    for (std::size_t s = 0; s < stageCount; ++s) {
        auto st = std::make_unique<Pipeline::Stage>();
        st->first = begins[s];
        st->done.store(from);
        p->stages.push_back(std::move(st));
    }
    if (shift) { // (its ring's columns: the sources in turn)
        p->stages.front()->asked = asked;
        for (const CompiledCam::Source* s : asked)
            p->stages.front()->out.push_back(&s->value);
    }
    // The rings first (the readers point into them).
    for (std::size_t s = 0; s < stageCount; ++s)
        for (const auto& [at, producer] : needs[s]) {
            auto& out = p->stages[producer]->out;
            if (std::ranges::find(out, at) == out.end())
                out.push_back(at);
        }
    for (const auto& st : p->stages)
        if (!st->out.empty())
            st->ring.reset(new (std::align_val_t(64)) double[kRing * st->out.size()]);
    for (std::size_t s = 0; s < stageCount; ++s) {
        Pipeline::Stage& st = *p->stages[s];
        st.mirrors.assign(needs[s].size(), 0.0);
        for (std::size_t k = 0; k < needs[s].size(); ++k) {
            const auto& [at, producer] = needs[s][k];
            Pipeline::Stage& from = *p->stages[producer];
            const std::size_t index =
                static_cast<std::size_t>(std::ranges::find(from.out, at) - from.out.begin());
            st.mirrors[k] = *at;
            if (std::ranges::find(st.from, &from) == st.from.end()) {
                st.from.push_back(&from);
                from.to.push_back(&st);
            }
            st.in.push_back({from.ring.get(), from.out.size(), index, &st.mirrors[k]});
        }
    }
    auto mirrorOf = [&needs, made = p.get()](std::size_t s, const double* at) -> const double* {
        for (std::size_t k = 0; k < needs[s].size(); ++k)
            if (needs[s][k].first == at)
                return &made->stages[s]->mirrors[k];
        return at;
    };
    // Each stage's records, their feeds from its own copies, and its groups.
    std::vector<CompiledCam::Feed> feeds;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t s = shift; s < stageCount; ++s) {
        Pipeline::Stage& st = *p->stages[s];
        ranges.clear();
        st.records.reserve(begins[s + 1] - begins[s]);
        for (std::size_t q = begins[s]; q < begins[s + 1]; ++q) {
            const std::size_t i = order[q];
            CompiledCam c = run.cams[i];
            c.asks = false; // (its sources' values come from the first stage)
            feeds.clear();
            if (c.feed.bit != 0)
                feeds.push_back(c.feed);
            feeds.insert(feeds.end(), c.feedRest, c.feedRestEnd);
            for (const Circuit::Hand& h : run.hands) {
                const bool apart = stageAt[positionOf[h.producer]] != stageAt[positionOf[h.consumer]];
                if (apart && h.consumer == i) {
                    const CompiledCam::Handoff& hand = run.cams[h.producer].hand;
                    feeds.push_back({h.slot, hand.to, hand.bit});
                }
                if (apart && h.producer == i) // (nor read the consumer's clocks)
                    c.hand = {&cams[i]->scratch, &cams[i]->dueMask, 0, c.hand.output};
            }
            for (CompiledCam::Feed& f : feeds)
                f.from = mirrorOf(s, f.from);
            double* const scratch = &cams[i]->scratch;
            c.feed = {scratch, scratch, 0};
            std::size_t rest = 0;
            if (!feeds.empty()) {
                c.feed = feeds.front();
                rest = 1;
            }
            ranges.emplace_back(st.feeds.size(), 0);
            st.feeds.insert(st.feeds.end(), feeds.begin() + static_cast<std::ptrdiff_t>(rest),
                            feeds.end());
            ranges.back().second = st.feeds.size();
            st.records.push_back(c);
        }
        for (std::size_t r = 0; r < st.records.size(); ++r) {
            st.records[r].feedRest = st.feeds.data() + ranges[r].first;
            st.records[r].feedRestEnd = st.feeds.data() + ranges[r].second;
        }
        st.reloadDue = run.reloadDue;
    }
    // Each group's phases, due clocks and older values go to the stage of the CAM whose values
    // they are (the CAMs' values by where they begin; the sources' stage has no group).
    ValueArrays owners;
    for (std::size_t q = 0; q < count; ++q) {
        const auto& values = run.cams[order[q]].flat->values;
        owners.Add(values.data(), values.size(), stageAt[q]);
    }
    owners.Sort();
    for (const Circuit::Group& g : run.groups) {
        for (std::size_t s = shift; s < stageCount; ++s)
            p->stages[s]->groups.push_back({g.count, {}, {}, {}, {}, {}, {}, g.wasDue});
        auto copyIn = [&](const void* at) -> Circuit::Group* {
            std::size_t s = 0, offset = 0;
            return owners.Find(at, s, offset) ? &p->stages[s]->groups.back() : nullptr;
        };
        for (double* at : g.phases)
            if (Circuit::Group* copy = copyIn(at))
                copy->phases.push_back(at);
        for (const auto& [f, bits] : g.clocks)
            if (Circuit::Group* copy = copyIn(f->values.data()))
                copy->clocks.emplace_back(f, bits);
        for (double* at : g.shifts)
            if (Circuit::Group* copy = copyIn(at))
                copy->shifts.push_back(at);
    }
    for (const auto& st : p->stages) {
        st->seenFrom.assign(st->from.size(), from);
        st->seenTo.assign(st->to.size(), from);
    }
    pipeline = std::move(p);
    Pipeline& made = *pipeline;
    std::vector<std::function<void()>> tasks;
    for (std::size_t s = 0; s < last; ++s) {
        Pipeline::Stage& st = *made.stages[s];
        if (run.fusedCarry)
            tasks.emplace_back([this, &made, &st] { made.Work<true>(*this, st); });
        else
            tasks.emplace_back([this, &made, &st] { made.Work<false>(*this, st); });
    }
    if (!StageThreads::Shared().Start(std::move(tasks))) {
        pipeline.reset(); // (another run has the threads)
        return 0;
    }
    made.running = true;
    for (const auto& [v, at] : remapped)
        v->slot = mirrorOf(last, at);
    return static_cast<int>(stageCount);
}

bool SimulationLayout::StepPipelined(long long i) {
    Pipeline& p = *pipeline;
    Pipeline::Stage& st = *p.stages.back();
    tStageFailure = &st.failure;
    const bool stepped =
        p.Wait(st, i) && (circuit->fusedCarry ? p.Step<true>(*this, st, i)
                                              : p.Step<false>(*this, st, i));
    tStageFailure = nullptr;
    if (stepped) {
        if (p.Tells(i))
            Pipeline::Publish(st, i + 1);
        return true;
    }
    // A CAM failed at this step, here or in an earlier stage: the first in the order of those
    // that failed at the earliest step.
    p.Join(i);
    StageFailure first;
    for (const auto& s : p.stages) {
        const StageFailure& f = s->failure;
        if (f.step >= 0 && (first.step < 0 || f.step < first.step ||
                            (f.step == first.step && f.position < first.position)))
            first = f;
    }
    for (std::size_t q = 0; q < p.indexAt.size(); ++q) {
        const long long steps = first.step < 0 ? i : (q <= first.position ? first.step + 1 : first.step);
        circuit->cams[static_cast<std::size_t>(p.indexAt[q])].steps +=
            static_cast<unsigned>(steps - p.from);
    }
    pipeline.reset();
    if (first.step >= 0)
        Fail(first.cam, first.status);
    return false;
}

void SimulationLayout::EndPipeline(long long reached) {
    if (!pipeline)
        return;
    Pipeline& p = *pipeline;
    p.Join(reached);
    for (const int index : p.indexAt)
        circuit->cams[static_cast<std::size_t>(index)].steps +=
            static_cast<unsigned>(reached - p.from);
    // The counts as the last stage left them: those of the run's last step.
    const Pipeline::Stage& st = *p.stages.back();
    for (std::size_t g = 0; g < circuit->groups.size(); ++g) {
        circuit->groups[g].count = st.groups[g].count;
        circuit->groups[g].wasDue = st.groups[g].wasDue;
    }
    circuit->reloadDue = st.reloadDue;
    pipeline.reset();
}
