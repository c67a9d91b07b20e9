// SimulationDriver: one time-domain simulation run of the whole circuit in
// fixed steps (made and freed by the Begin Simulation command, or by a driver
// without windows).
//
// The time step comes from the chip clocks and the CAM clock assignments
// (ComputeSimulationFrequency: half a period of the fastest chip clock divided
// by the common divisor of all CAM clock periods). The driver prepares every
// CAM and IO cell, then steps simulated time from the sheet's start time to its
// end time: at each step it ticks every CAM's clocks, evaluates the due CAMs
// in an order that respects their data dependencies (each evaluation is one
// CAMg::SimulationStep, compiled or interpreted), latches inputs, samples the
// oscilloscope probes into the oscilloscope and, when asked, stores the value
// of every node (SimulationSampleStore). Between steps it lets the window
// pump its messages (SimulationHost) so that Esc, the close box, a Stop button
// or the automation's Stop can end the run.
//
// A run goes in four steps: Prepare (the probes, the rate, every CAM and IO
// cell), Bind (the step count, the samples' memory, where values are read),
// the step loop, and Finish (cursors, traces, the CAMs' run state). Its
// options are a SimulationOptions, by default the sheet's (SimulationSettings
// of document/SchematicSheet.h); the run's time step and completed-step count go
// back to the sheet (SimulationResults). Every problem comes back in the
// result with the system's text, which the caller shows
// (ShowSimulationResult); only the run's questions (end the run? memory
// short?) are asked during it, through the message sink.
//
// The run blocks its caller; the only re-entrance is the host's pump. A long run of
// compiled CAMs steps its later steps on threads (SimulationLayout::StartPipeline), each
// stage of CAMs a few steps ahead of the next; the caller's thread steps the last stage and
// does everything else: the pump, the probes, the node store and every report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "simulator/ContactRunValue.h"
#include "simulator/SimulationSampleStore.h"

class CAMg;
class Contact;
class GrafUtil;
class SchematicSheet;
class oProbe;
class oScope;
class ProbeSet;
class SimulationLayout;
struct SimulationSettings;

// The options of one run: the sheet's simulation set-up (Setup Simulation).
struct SimulationOptions {
    double startTime = 0.0;      // s: the first step is the one nearest to it
    double endTime = 0.0001;     // s: the run steps from the start to the step nearest to it
    int showEquations = 0;       // not 0: each interpreted CAM step shows its text ("Text Display")
    bool showStatistics = false; // the "Simulation Statistics" report is shown after the run
    bool runOnlyInterpreted = false; // the CAMs step their interpreted equations only
    bool realTimeDisplay = true;     // the probes' channels are sampled as the run goes
    int saveMode = 0; // 0: every node's samples are kept; 1: only the probes' channels

    static SimulationOptions Of(const SimulationSettings& settings);
};

// What the driver asks of the program while it runs; the default is a run
// without windows (nothing to pump, memory from /proc/meminfo).
class SimulationHost {
public:
    enum class Pump {
        Continue,  // nothing asks to stop
        AskToStop, // Esc, the close box or the Stop button: the user is asked
        Stop,      // the automation's Stop: the run ends without a question
    };
    virtual ~SimulationHost() = default;
    // Handles the window's pending messages (at most one per step).
    virtual Pump PumpMessages() { return Pump::Continue; }
    // Progress: step index reached of the run's steps (every 100 steps).
    virtual void Progress(long long done, long long total) {}
    // Bytes of memory (and swap) a run may still take; -1 when unknown.
    virtual long long AvailableMemoryBytes();
};

enum class SimulationStatus {
    Completed,  // every step ran
    Stopped,    // the user or the automation stopped the run
    ClockError, // the chip clocks do not divide the fastest one, or a CAM clock is too fast
    NoRate,     // the simulation frequency is below 1 Hz
    PreparationFailed,
    NothingToSimulate, // no CAM or IO cell takes part
    TooManySteps,      // more than 2147483647 steps
    NotEnoughMemory,   // the estimate exceeds the memory and the user ends the run
    StepFailed,        // a CAM step failed ("Simulation terminated.")
    Loop,              // a pass evaluated nothing (a zero-delay loop, or no source)
    OutOfMemory,       // a sample could not be stored
    SignalFiles,       // a generator's signal file was refused or did not load (before the run)
};

struct SimulationRunResult {
    SimulationStatus status = SimulationStatus::Completed;
    double frequency = 0; // Hz
    double timeStep = 0;  // s
    long long steps = 0;  // the run's step count n
    long long completedSteps = 0;
    // The bytes the run's samples take (node store and oscilloscope channels),
    // reserved before its first step; the run never takes more.
    long long sampleBytes = 0;
    // Why the run failed (plain or rich text): empty after a completed or stopped run.
    std::string message;
    bool richText = false; // the message is rich text
    // The user was told or asked during the run (a run ended at the memory
    // question, a channel's "Out of memory!", a refused signal file).
    bool told = false;
    bool started() const { return steps > 0 || status == SimulationStatus::Completed; }
};

class SimulationDriver {
public:
    static constexpr long long kMaxSteps = 2147483647;
    static constexpr int kWaitCursor = 1177;
    static constexpr int kArrowCursor = 32512;

    // The sheet's drawing layer gives the status text and cursors; its lists
    // the wires and probes.
    SimulationDriver(SchematicSheet& sheet, SimulationHost& host);
    ~SimulationDriver();

    // One run with the sheet's options, or with the given ones.
    SimulationRunResult Run();
    SimulationRunResult Run(const SimulationOptions& options);

    // The rate in Hz of which half a period is the time step; 0 after a clock
    // error (its text in GetErrorText).
    double ComputeSimulationFrequency();
    // The rate a run of the sheet's circuit steps at, found without a word and
    // without touching the CAMs (the set-up dialog's time step); 0 when the
    // clocks allow no run.
    static double RateOf(SchematicSheet& sheet);
    double GetFastestChipClock() const { return fastestChipClock; } // kHz
    int GetNodeCount() const { return nodeCount; }
    const std::string& GetErrorText() const { return errorText; }
    // The CAMs and IO cells that take part, in the order they are stepped.
    const std::vector<CAMg*>& GetSimulatedCams() const { return simulated; }
    // The stages of the last run's steps on threads (SimulationLayout::StartPipeline), 0
    // when it stepped on the caller's thread alone.
    int GetPipelineStages() const { return pipelineStages; }

private:
    // What the steps of a run go by, found as the run binds.
    struct StepPlan {
        double start = 0;    // s, the time of the first step
        double h = 0;        // s, the time step
        long long first = 0; // the index of the first step from time 0
        long long n = 0;     // the run's step count
        bool storeNodes = false, sampleProbes = false;
    };
    // The steps of Run, in order.
    bool Prepare();
    bool Bind(StepPlan& plan);
    bool StepLoop(const StepPlan& plan, long long& reached);
    void Finish(bool failed, long long reached);
    bool MemoryWillDo(long long n);
    bool ReserveSamples(const StepPlan& plan);
    void MarkDueCams();
    void StepDueCams(int tzero, double t);
    bool StepOne(std::size_t c, int tzero, double t);
    void StepFailed();
    // (The step's own, each called at one place: taken into the step loop.)
    inline void SampleProbes(double t);
    void StoreNodes(std::size_t i, double t);
    void SizeNodeStore(long long entries);
    bool PrepareCams(double frequency);
    bool PrepareIOCells(double frequency);
    void ResetNodeStore();
    void ResetCams();
    void BuildDependencies();
    bool InputsReady(std::size_t cam) const;
    inline bool Pump();
    std::string LoopReport() const;
    void ReportClockError(); // the CAMs reset after a clock error (RateOf leaves them)

    SchematicSheet& sheet;
    SimulationHost& host;
    GrafUtil& drawingLayer;
    ProbeSet* probes;
    oScope& scope;
    double simulationFrequency = 0;
    int nodeCount = 0;
    double fastestChipClock = 0;
    std::string errorText;
    bool reportClockErrors = true;
    SimulationRunResult result;
    SimulationOptions options; // the run's
    // Not 0 while the step text window is shown; a CAM step's RUN answer sets it to 0.
    int showEquations = 0;
    bool stopped = false;    // the step loop ends
    int pipelineStages = 0;  // the run's rest steps on threads
    bool loopFailed = false; // ... and keeps the traces as they were

    // Per run.
    std::vector<CAMg*> simulated;
    std::unordered_map<const CAMg*, std::size_t> indexOf;
    // For each simulated CAM, what its non-driving contacts need to have a
    // value in a step: the index of the simulated CAM that drives them (-1:
    // driven from outside the simulated CAMs, always ready; -2: never ready).
    std::vector<std::vector<long>> needs;
    std::vector<char> due, stepped;
    std::vector<std::size_t> dueList, latchList;
    std::vector<Contact*> storedNodes;
    std::vector<SimulationSampleStore::Samples*> storedArrays; // each stored node's array
    std::vector<SimulationSampleStore::Samples*> unwrittenArrays; // the other nodes' (all 0)
    std::vector<oProbe*> enabledProbes;
    std::vector<Contact*> probedContacts; // each enabled probe's contact
    // Where the stored nodes' and probed contacts' values are read during the run, found
    // before its first step: each enabled probe with a contact, in the probes' order,
    struct ProbeSample {
        oProbe* probe;
        ContactRunValue from;
    };
    std::vector<ProbeSample> probeSamples;
    // and each stored node's value and its array.
    struct StoredMove {
        ContactRunValue from;
        double* to; // the array's start (reserved for the run: it never moves)
    };
    std::vector<StoredMove> storedMoves;
    // The compiled CAMs laid out flat: each simulated CAM's index in the layout (-1: the CAM
    // steps itself), whether it was offered to it yet (before its first step, as a rule).
    std::unique_ptr<SimulationLayout> layout;
    std::vector<int> flatOf;
    std::vector<char> offered;
    std::size_t notOffered = 0;
    // Every CAM of the run is the layout's, at its own index: the steps go through the
    // layout's whole-run operations.
    bool allFlat = false;
    void OfferToLayout();
    const std::vector<std::size_t>* KnownOrder();
    inline bool StepAllFlat(int tzero, double t);
    // The order in which the passes stepped the CAMs, for the last few sets of due CAMs.
    struct StepOrder {
        std::vector<char> due;
        std::vector<std::size_t> order;
    };
    static constexpr std::size_t kKeptOrders = 8;
    std::vector<StepOrder> orders;
    std::size_t nextOrder = 0;
    std::size_t lastOrder = 0; // the one the last step replayed
    // The order the last whole-layout step replayed (null when it found none), while the
    // orders stay as they are.
    const std::vector<std::size_t>* repeated = nullptr;
    std::vector<std::size_t> order; // the step's, while the passes find it
};

// Tells the user how a run ended, unless it completed, was stopped or the
// user was told already: "Simulation Error" for a circuit that cannot run or
// a loop, "Simulation" for too many steps, a failed CAM step and memory.
// The window, the command-line driver and the automation all show a run's
// result through it.
void ShowSimulationResult(const SimulationRunResult& result);

// The fastest system clock over all chips in kHz (16000 without chips).
double GetFastestChipClock();
