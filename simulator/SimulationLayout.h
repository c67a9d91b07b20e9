// SimulationLayout: the compiled CAMs of a run laid out flat, so that a step of one costs its
// model and a few array moves.
//
// A CAM whose model runs through its library's numeric entry is taken over before its first
// step (its model, plan and trace switch found then, as its own first step finds them): its
// clock down-counters become plain integers, every clocked value it keeps (its inputs'
// samples, its outputs' and simulation variables' earlier values, per clock and index) one
// slot of an array of its own, each input of its model the slot it is copied from, and each
// input contact the driving contact's simulated value it reads (a pointer, found once) or the
// generator it asks (found once: the same call as the contact's); another kind of source or
// driver is still asked through Contact::GetValueAt. A step then ticks, samples, copies, calls
// the model and writes its outputs to the slots, the variables and the output contacts without
// a name, a text, a look-up or an allocation: exactly what the CAM's own step
// (CAMg::SimulationStep through the numeric entry) computes, in the same order, so the traces
// are the same.
//
// A CAM that cannot be taken over (interpreted, shown in the step text dialog, its library
// without the numeric entry, a model run only interpreted) goes on with its own step; the two
// kinds meet at the contacts' simulated values, which both read and write. What the layout
// keeps goes back into the CAM's own objects (WriteBack) before anything else looks at them:
// at the end of the run, and before a CAM's own step reports a failure of a flat step.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class CAMg;
class CamSimulationServices;
class ClockedVariableSet;
class Contact;
struct ContactRunValue;

class SimulationLayout {
public:
    SimulationLayout();
    ~SimulationLayout();
    SimulationLayout(const SimulationLayout&) = delete;
    SimulationLayout& operator=(const SimulationLayout&) = delete;

    // Takes the CAM over between two steps (or before the first) when its model can run flat:
    // a compiled model bound through the numeric entry, no step trace. Its index in the
    // layout, or -1 (the CAM goes on with its own step).
    int Adopt(CAMg& cam, CamSimulationServices& services);
    std::size_t Count() const { return cams.size(); }

    // The run's operations on an adopted CAM, as CAMg's own: TickClockDownCounters,
    // SimulationStep (1, or 0 when the step failed and the run stops),
    // ReloadClockDownCounters, ResampleInputs.
    bool Tick(int cam);
    int Step(int cam, int tzero, double t);
    void Reload(int cam);
    void Latch(int cam, double t);

    // The same for every CAM of the layout at once, when the run's CAMs are the layout's in
    // its own order (CAM i of the run is index i here): TickAll tells in due[i] whether CAM i
    // steps (a clock's edge, or a CAM that steps at every step); StepAll steps the CAMs of
    // the order, false at the first that fails (the run stops); ReloadAndLatchAll reloads
    // every counter and resamples the inputs of the due CAMs that take them after their step.
    // TickAll is true when the due flags are those it gave at its last call (each clock group
    // comes due or not as then; false at the first call after the run is compiled): it then
    // leaves them as they are, so the caller gives the same array at every call and keeps it
    // unchanged between them. The first of them compiles the whole run (no CAM is adopted
    // after it): every counter in one list, each CAM's step as the addresses it reads and
    // writes. A value that nothing reads, in place or through an older place of its own, is
    // neither moved nor written.
    bool TickAll(char* due);
    // again: the order is the one StepAll took at its last call, unchanged since.
    bool StepAll(const std::vector<std::size_t>& order, int tzero, double t, bool again = false);
    void ReloadAndLatchAll(const char* due, double t);

    // The CAMs' clocks and values back into their own objects.
    void WriteBack(int cam);
    void WriteBackAll();

    // The rest of a run on threads of their own, when its CAMs allow it: every CAM of the
    // layout compiled (none through StepFlat), each at every step in `order` (the one StepAll
    // replays), none latching its inputs, and no value read from a CAM later in the order
    // across the points where the order is cut. The order is cut into stages, a few CAMs each;
    // each stage but the last steps on a thread of its own, as many steps ahead of the next
    // as its buffers hold, and the caller's thread steps the last (StepPipelined). A value
    // that one stage writes and a later one reads goes through a buffer of one entry per step,
    // so each CAM reads at each step exactly the values it reads when the run steps CAM by
    // CAM: the same traces. Each stage counts its clocks itself, as TickAll does.
    //   `from` is the run's next step (from 0), `n` its step count, a step's time
    //   start + h * step * above (the driver's); `outside` the values the caller reads after
    //   each step (its probes and stored nodes), pointed at where the step's values are, which
    //   the caller reads from then on. The stages taken, 0 when the run goes on as before.
    struct Timing {
        double start, h, above;
        double At(double step) const { return start + h * step * above; }
    };
    // The stages a run takes at most (0: the machine's cores, at most 12; 1: none, every step on
    // the caller's thread).
    static void SetMostStages(std::size_t most);
    // The threads for the stages woken ahead of a run of `cams` CAMs and `steps` steps that
    // may take them (they wake while the run's CAMs are laid out and take their first step,
    // and sleep again after a while without a task).
    static void WakeStages(std::size_t cams, long long steps);
    int StartPipeline(const std::vector<std::size_t>& order, long long from, long long n,
                      const Timing& timing, const std::vector<ContactRunValue*>& outside);
    // Step i of the run: the last stage's CAMs, once the earlier stages have stepped it.
    // False when a CAM failed at this step (in whichever stage): the CAM's own step has
    // reported it, every thread has ended and each CAM's run count is the steps it took as
    // if the run had stepped CAM by CAM.
    bool StepPipelined(long long i);
    // The threads ended after `reached` steps of the run (a stop, or its last step), every
    // CAM's run count as it took them.
    void EndPipeline(long long reached);

private:
    struct Flat;
    [[gnu::always_inline]] static inline void Sample(Flat& f, double t);
    // The bodies of Latch, Tick, Step and Reload, which the whole-run operations take in.
    [[gnu::always_inline]] static inline bool TickFlat(Flat& f);
    template <bool kFused> // the carry's fused form
    [[gnu::always_inline]] inline int StepFlat(int cam, Flat& f, int tzero, double t);
    [[gnu::always_inline]] static inline void ReloadFlat(Flat& f);
    struct BindLists;
    static bool BindToSlots(Flat& f, CAMg& cam, CamSimulationServices& services,
                            BindLists& lists);
    std::unique_ptr<BindLists> bindLists;
    int Fail(int cam, int status);
    struct CompiledCam;
    struct Circuit;
    void Compile();
    struct ClockGroup;
    [[gnu::always_inline]] static inline bool CountGroup(ClockGroup& group, bool own,
                                                         bool reload);
    std::vector<const double*> HandOff();
    void ReloadNow();
    void Sync();
    void Release();
    template <bool kFused>
    [[gnu::always_inline]] inline bool StepCompiled(int index, const CompiledCam& cam, double t);
    template <bool kFused, int kOutputs, int kPlaces>
    [[gnu::always_inline]] inline bool StepShaped(int index, const CompiledCam& cam, double t,
                                                  const double* constants);
    template <bool kFused>
    [[gnu::always_inline]] inline bool StepRecord(const CompiledCam& cam, double t,
                                                  const double* constants);
    template <bool kFused>
    bool StepEach(const std::vector<std::size_t>& order, bool again, int tzero, double t);
    static void AskSources(const CompiledCam& cam, double t);
    [[gnu::always_inline]] static inline void TakeSamples(const CompiledCam& cam, unsigned mask);

    std::vector<std::unique_ptr<Flat>> cams;
    std::unique_ptr<Circuit> circuit; // the whole run compiled (by its first whole-run step)
    struct Pipeline;
    std::unique_ptr<Pipeline> pipeline; // while the run steps on threads
    static std::size_t StagesFor(std::size_t cams);
    std::vector<char> EveryStep() const;
    std::size_t StagesLeft(long long steps) const;
};
