// One step of a model of each kind through KD20.sim's numeric entry, as the simulator runs it:
// bound once with the names a CAM passes, then either stepped the ordinary way (names resolved
// by position, coefficients worked out at every step) or prepared once with the parameters
// fixed and stepped through its prepared step. The outputs go back as the next step's
// histories. The comparators, peak detectors, rectifiers, table models and waveform generators
// are given a table of 256 entries as a CAM keeps it. KD20SIM_LIBRARY names another build of
// the library to compare with.
#include "simmodels/KD20Sim.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The library's entry points, looked up once and shared by all runs. The constructor of Run tests
// prepare for null, so a library without that symbol can still be measured the ordinary way.
struct Entry {
    SimBindModelProc bind;
    SimStepModelProc step;
    SimReleaseBindingProc release;
    SimPrepareModelProc prepare;
    SimPreparedStepLookupProc preparedStep;
};

const Entry& Library() {
    static const Entry entry = [] {
        const char* other = std::getenv("KD20SIM_LIBRARY");
        // A variable that is set but empty counts as not set, and the library from the build
        // directory is loaded.
        const std::string path =
            other && *other ? std::string(other) : std::string(KV_BINARY_DIR) + "/bin/KD20.sim";
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            std::fprintf(stderr, "cannot load %s\n", path.c_str());
            std::abort();
        }
        return Entry{
            reinterpret_cast<SimBindModelProc>(dlsym(h, KD20SIM_BIND_MODEL)),
            reinterpret_cast<SimStepModelProc>(dlsym(h, KD20SIM_STEP_MODEL)),
            reinterpret_cast<SimReleaseBindingProc>(dlsym(h, KD20SIM_RELEASE_BINDING)),
            reinterpret_cast<SimPrepareModelProc>(dlsym(h, KD20SIM_PREPARE_MODEL)),
            reinterpret_cast<SimPreparedStepLookupProc>(dlsym(h, KD20SIM_PREPARED_STEP))};
    }();
    return entry;
}

// A table of 256 entries as a CAM keeps it (the text of its look-up table).
std::string Table() {
    std::string table = ";256;2;10;,";
    for (int k = 0; k < 256; ++k) {
        // Each entry takes 10 characters, a space and a field of width 9, plus the terminator, so
        // 16 bytes are enough: the longest number, -3.00000, has 8 characters.
        char entry[16];
        // One full sine cycle of amplitude 3 over the 256 entries: k = 64 gives 3, k = 128 about 0
        // and k = 192 gives -3.
        std::snprintf(entry, sizeof entry, " %9.5f", 3 * std::sin(k * 6.283185307179586 / 256));
        table += entry;
    }
    return table;
}

// A model kind: its id, its parameters ("name=value ..."), the text of its netlist and its
// outputs. Every kind also gets the phases, time zero, the input node's samples and each
// output's two histories.
struct Kind {
    // Used only for the benchmark's label. The id is what selects the model in bind.
    const char* name;
    int id;
    const char* parameters;
    const char* netlist;
    // The order is kept throughout: outputs_[j] in Run belongs to the j-th name here, and the
    // history slots follow the same order.
    std::vector<std::string> outputs;
};

// Built once and never changed, so a Run may keep a reference to its Kind and pointers into its
// strings. The position in this list is the first benchmark argument, so an entry added in the
// middle renumbers the ones after it.
const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"first-order 18", 18, "Cin=2 Cinp=1 Cout=1 Cint=8 filt=1 isp=1 pol=1", "", {"Out"}},
        {"first-order 45", 45, "Cin=2 Cout=1 Cint=8 filt=2 isp=1", "", {"Out"}},
        {"first-order 88", 88, "Cin=2 Cinp=1 Cout=1 Cint=8 Cint2=4 Cinp2=1 filt=4 isp=1 pol=1 xlow=2",
         "", {"Out"}},
        {"integrator 85", 85, "Cin=2 Cint=8 Cout=1 filt=1 isp=1", "", {"Out"}},
        {"lossy integrator 73", 73, "Cin=2 Cout=1 Cint=8 extC=0 pol=1 isp=1", "", {"Out"}},
        {"high-pass 21", 21, "Cin=2 Cout=1 Cint=8 extC=1 pol=1 isp=1 lpOpt=2", "",
         {"VinX", "Out", "InPast"}},
        {"biquad 94", 94,
         "C1=1 C2=0.5 C3=0.75 C4=0.25 CA1=1 CA2=1 CB1=1 CB2=1 Cpp=0.5 Cp=1 filt=2 topo=1 isp=1 "
         "pol=1 Q=0.7",
         "lq_bp_p1", {"A1out", "Out"}},
        {"two-input biquad 115", 115,
         "C0=1 C1=1 C2=0.5 CA1=1 CA2=1 C3=0.75 C4=0.25 CB1=1 Cpp=0.5 Cp=1 Q=0.7 filt1=1 pol2=1",
         "hq_lp_lp_p1", {"A1out", "Out"}},
        {"oscillator 108", 108, "C1=1 C2=0.5 C3=0.75 C4=0.25 CA1=1 CA2=1 CB1=1 CB2=1 A=1", "",
         {"A1out", "Out"}},
        {"three-input integrator 40", 40,
         "CinA=1 CinB=2 CinC=1 in1=1 in2=2 in3=2 Cint=8 outp=1 C1=1 C2=1 vref=1 ctrl=2 res=1",
         "", {"Out", "Reset"}},
        {"comparator integrator 56", 56,
         "Cin=2 Cint=8 pol=1 isp=1 C1=1 C2=1 vref=1 ctrl=2 res=1", "", {"Out", "Reset"}},
        {"reset integrator 118", 118,
         "CinA=1 CinB=2 CinC=1 in1=1 in2=2 in3=2 Cint=8 outp=1 C1=1 C2=1 vref=1 ctrl=2 res=1",
         "", {"Out", "Reset"}},
        {"sum 116", 116, "CinA=1 CinB=2 CinC=1 CinD=1 in1=1 in2=2 in3=2 in4=3 Cout=4 outp=1", "",
         {"Out"}},
        {"coded multiplier 106", 106, "Cin=1 Cout=4 Cint=8 extC=0 M=1 hold=1", "", {"Out"}},
        {"coded integrator 133", 133, "Cin=1 Cout=1 Cint=8 extC=0 M=1 hold=1 sarVoltage=1", "",
         {"Out"}},
        {"converter 129", 129, "sarVoltage=1", "", {"Out", "count", "nextcode", "thisbit"}},
        {"constant 122", 122, "pol=1", "", {"Out"}},
        {"lag 81", 81, "G=1 Tau=0.001", "", {"LastTime", "Out"}},
        {"crossing comparator 123", 123, "C1=1 C2=1 inputs=2 isp=1 pol=1 hyst=2 vref=1", "",
         {"Out", "OutState"}},
        {"output cell 138", 138, "sample_rate=1000000 Faa=100 status=1 mode=2", "",
         {"Out_pos", "Out_neg", "A1out", "A2out"}},
        {"input cell 140", 140,
         "sample_rate=1000000 Faa=100 G=20 mode=1 status=1 diff=1 chop=1 filt=2", "",
         {"Out", "A1out"}},
        {"clock output 0", 0, "use=3", "", {"OUTCLK"}},
        {"mux input cell 2", 2, "sample_rate=1000000 Faa=100 G=20 mux=2 diff=1 pin=1 chop=1 filt=2",
         "", {"Out", "A1out"}},
        {"input-output cell 5", 5,
         "sample_rate=1000000 Faa=100 G=20 mode=1 diff=1 chop=1 filt=2", "", {"Out", "A1out"}},
        {"mux cell 8", 8, "sample_rate=1000000 Faa=100 G=20 mode=1 mux=2 diff=1 pin=1 chop=1 filt=2",
         "", {"Out", "A1out"}},
        {"input cell 1", 1, "sample_rate=1000000 Faa=100 G=20 diff=1 chop=1 filt=2", "",
         {"Out", "A1out"}},
        {"output cell 6", 6, "sample_rate=1000000 Faa=100 mode=2", "",
         {"Out_pos", "Out_neg", "A1out", "A2out"}},
        {"two-way cell 145", 145, "mode=2 type=2 isp=1 wires=1", "", {"Out_pos", "Out_neg", "Out"}},
        {"sample-and-hold 67", 67, "C1=1 C2=1 vref=1 ctrl=1 inv=1 mode=1 isp=1", "",
         {"Out", "Sample", "lastSample"}},
        {"polarity stage 100", 100, "C1=1 C2=1 vref=1 ctrl=1 inv=1 Cin=1 Cout=2 Cint=8 outp=1 type=2",
         "", {"Invert", "Out"}},
        {"comparator 43", 43, "C1=1 C2=1 vref=1 inputs=1 hyst=4 isp=1 pol=1 synch=1 edge=1", "",
         {"Out", "OutState"}},
        {"comparator 90", 90, "C1=1 C2=1 vref=1 inputs=1 hyst=2 isp=1 pol=1 synch=1 edge=1", "",
         {"Out", "OutState"}},
        {"rectifier 60", 60, "Cin=1 Cout=1 rect=1 pol=1 outp=1", "", {"Out"}},
        {"rectifier 112", 112, "Cin=1 Cout=1 rect=1 pol=1 outp=1", "", {"Out"}},
        {"peak detector 32", 32, "Cin1=1 Cin1a=1 Cin2=1 Cint=20 extC=0 decay=1 pol=1 isp=1", "",
         {"Out"}},
        {"peak detector 109", 109,
         "CinB=1 CoutAB=100 Chold=10 Cdecay=1 pol=1 decaystop=1 isp=1 gaindelay=1", "",
         {"Out", "Decay", "ClkB"}},
        {"waveform table 58", 58, "Cbias=0 Cout=1 outp=1 hold=0 cnt1=255", "", {"Out", "count"}},
        {"waveform table 110", 110,
         "Cbias=0 Cout=1 Cbiasb=0 Coutb=1 outp=1 hold=0 dual=1 rst=1 cnt1=255", "",
         {"Out", "count", "resetdetected"}},
        {"table transfer 33", 33, "Cbias=0 Cout=1 hold=0", "", {"Out"}},
        {"table gain 23", 23, "Cout=2 pol=1 hold=0 stage=1", "", {"Out"}},
        {"triggered table waveform 135", 135,
         "Cbias=0 Cout=1 C1=1 C2=1 vref=1 outp=1 hold=0 dual=1 ctrl=2 hyst=2 cnt1=255", "",
         {"Out", "count", "whichOutput", "OutState", "Reset"}},
        {"sawtooth 27", 27, "C1=1 C2=1 C1a=1 C2a=1 Cin=1 Cint=30 Cint2=0 sqr=2 pol=1", "",
         {"Sawtooth", "Pulse", "Square"}},
        {"vco 38", 38, "Cin=1 Cadd=1 Cfb=10 Cint=1 Cout=10", "", {"COMPout", "A2out"}},
        {"sine oscillator 57", 57, "C1=1 C2=1 C3=1 C4=0 CA1=20 CA2=0 CB1=20 CB2=0 A=0.5", "",
         {"A1out", "Out"}},
        {"cascade gain 41", 41, "Cin=1 C2=2 C3=1 Cout=1", "", {"Out"}},
        {"difference gain 44", 44, "Cin=1 Cout1=2 hold=1 isp=1", "", {"Out"}},
        {"polarity gain 96", 96, "Cin=1 Cout=2 pol=1 isp=1", "", {"Out"}},
    };
    return kinds;
}

// The varying inputs every kind is given, beside its parameters.
const char* const kVarying[] = {
    "TZERO",           "currentSimulationTime", "CLOCKAPHASE1",       "CLOCKBPHASE1",
    "In_CLOCKA_0",     "In_CLOCKA_1",           "In_CLOCKA_2",        "Input1_CLOCKA_0",
    "Input1_CLOCKA_1", "Input1_CLOCKA_2",       "Input2_CLOCKA_0",    "Input2_CLOCKA_1",
    "Input2_CLOCKA_2", "Input3_CLOCKA_0",       "Input3_CLOCKA_1",    "Control_CLOCKB_2",
    "Reference_CLOCKB_2", "Ctrl_CLOCKA_2",      "X_CLOCKA_0",         "X_CLOCKA_1",
    "X_CLOCKA_2",      "Y_CLOCKA_2",            "In_CLOCKB_2",        "In_pos_CLOCKA_0",
    "In_pos_CLOCKA_1", "In_neg_CLOCKA_0",       "In_neg_CLOCKA_1",    "In2_CLOCKA_2",
    "Control_CLOCKA_1", "Reference_CLOCKA_1", "In2_CLOCKA_1", "Control_CLOCKA_2",
    "In_A_pos_CLOCKA_0", "In_A_neg_CLOCKA_0", "In_B_pos_CLOCKA_0", "In_B_neg_CLOCKA_0",
    "In_C_pos_CLOCKA_0", "In_C_neg_CLOCKA_0", "In_D_pos_CLOCKA_0", "In_D_neg_CLOCKA_0"};
// Step() writes slots 0 to 3 one by one and fills the slots from here to the end of kVarying with
// the input wave. A new time or phase entry must go before this position, and the constant must
// grow with it.
constexpr std::size_t kFirstNode = 4; // the nodes' samples follow the time and phases

// Holds one bound model with its value array. The array has three parts in fixed order: the 40
// entries of kVarying, then the parameters, then four histories for each output. Step() finds the
// first part by counting from the front and the last by counting from the back, so the number of
// parameters can differ from kind to kind.
class Run {
public:
    Run(const Kind& kind, bool prepared) : kind_(kind), table_(Table()) {
        for (const char* name : kVarying) {
            names_.push_back(name);
            fixed_.push_back(0);
            values_.push_back(0);
        }
        // Splits the parameters at white space and each word at its equals sign, so "Cint=8" gives
        // the name Cint and the value 8. Each word must hold an equals sign with no spaces around
        // it.
        std::istringstream words(kind.parameters);
        for (std::string w; words >> w;) {
            const auto eq = w.find('=');
            names_.push_back(w.substr(0, eq));
            // A 1 tells prepare that this value will not change. That holds because Step() never
            // writes to the parameter slots; the slots it does write are marked 0.
            fixed_.push_back(1);
            values_.push_back(std::strtod(w.c_str() + eq + 1, nullptr));
        }
        // These must be the last names added, and the four suffixes must keep this order, because
        // Step() locates the histories by position alone.
        for (const std::string& o : kind.outputs)
            for (const char* suffix : {"_CLOCKA_1", "_CLOCKA_2", "_CLOCKB_1", "_CLOCKB_2"}) {
                names_.push_back(o + suffix);
                fixed_.push_back(0);
                values_.push_back(0);
            }
        // Taken only once names_ is complete. A push_back can move the strings, and pointers
        // collected earlier would then dangle.
        for (const std::string& n : names_)
            namePointers_.push_back(n.c_str());
        for (const std::string& o : kind.outputs)
            outputPointers_.push_back(o.c_str());
        textNames_ = {"netlist", "vtable_load"};
        // Both pointers outlast the binding: the netlist is a literal in the static list, and
        // table_ is a member that is not changed after construction.
        texts_ = {kind.netlist, table_.c_str()};
        outputs_.assign(kind.outputs.size(), 0.0);
        written_.assign(kind.outputs.size(), 0);
        const Entry& e = Library();
        // The three lists fix the meaning of each position in values_, texts_ and outputs_ for
        // every later call, so none of them may be reordered or resized after this point.
        binding_ = e.bind(kind.id, namePointers_.data(), namePointers_.size(), textNames_.data(),
                          textNames_.size(), outputPointers_.data(), outputPointers_.size());
        // Any result other than 1 leaves direct_ null, and the run goes on with the ordinary step
        // instead of stopping. At this moment the parameters hold their final values, while the
        // varying inputs and histories are still 0.
        if (prepared && e.prepare &&
            e.prepare(binding_, values_.data(), texts_.data(), fixed_.data()) == 1)
            direct_ = e.preparedStep(binding_, &state_);
    }
    ~Run() { Library().release(binding_); }
    // A copy would release the same binding a second time, and its pointer lists would still refer
    // to the strings of the first object.
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Can be false even when a prepared run was asked for, which is how the benchmark's label
    // reports a refusal.
    bool Prepared() const { return direct_ != nullptr; }

    // Sets the inputs for step n, runs the model once and stores its outputs for the next step.
    // Calls are expected with n = 0, 1, 2 and so on, since the histories carry over from the call
    // before.
    void Step(long n) {
        values_[0] = n == 0 ? 1 : 0;  // TZERO
        values_[1] = n * 1e-5;        // the time
        values_[2] = n % 2 == 0;      // clock A's phase
        // Clock B runs at half the rate of clock A. Over n = 0 to 3, A's phase is 1, 0, 1, 0 and
        // B's is 1, 1, 0, 0.
        values_[3] = (n / 2) % 2 == 0; // clock B's phase
        const double x = (n / 50) % 2 == 0 ? 0.75 : -0.75; // a square wave on every input node
        // The _0, _1 and _2 samples of a node all get the same value and are not shifted from step
        // to step. At n = 50 they therefore change together from 0.75 to -0.75. Only the outputs
        // have a true history here.
        for (std::size_t i = kFirstNode; i < std::size(kVarying); ++i)
            values_[i] = x;
        // The prepared step takes its state in place of the binding and is not given the texts;
        // those went to prepare.
        if (direct_)
            direct_(state_, values_.data(), outputs_.data(), written_.data());
        else
            Library().step(binding_, values_.data(), texts_.data(), outputs_.data(),
                           written_.data());
        // Each output back as its histories.
        std::size_t at = values_.size() - 4 * outputs_.size();
        // The histories fill the last 4 slots per output. For "first-order 18" there are 40
        // varying inputs, 7 parameters and 4 histories, 51 values in all, so at starts at 47.
        for (std::size_t j = 0; j < outputs_.size(); ++j, at += 4) {
            // The older slot is filled before the newer one is overwritten. Otherwise _1 and _2
            // would both hold the latest output.
            values_[at + 1] = values_[at]; // A's _2 from its _1
            values_[at] = outputs_[j];
            values_[at + 3] = values_[at + 2]; // B's likewise
            // Both clocks' histories take the output at every step, whatever the phases are and
            // without looking at written_.
            values_[at + 2] = outputs_[j];
        }
    }
    // Gives the benchmark a result to consume after its loop. The last output stands for the whole
    // run, and a kind without outputs gives 0.
    double Output() const { return outputs_.empty() ? 0 : outputs_.back(); }

private:
    // A reference, not a copy, so the Kind must outlive the Run. The static list in Kinds()
    // ensures that.
    const Kind& kind_;
    std::string table_;
    std::vector<std::string> names_;
    // Plain pointers into names_, table_ and the strings of the Kind, in the form that the C-style
    // entry expects. They own nothing.
    std::vector<const char*> namePointers_, outputPointers_, textNames_, texts_;
    std::vector<double> values_, outputs_;
    // fixed_ runs parallel to names_ and values_, while written_ runs parallel to outputs_.
    std::vector<unsigned char> fixed_, written_;
    SimModelBinding* binding_ = nullptr;
    // Null means that Step() uses the ordinary entry. It is set only in the constructor, so a run
    // never changes its way of stepping midway.
    SimPreparedStepProc direct_ = nullptr;
    // Filled in by the prepared step lookup and handed back to direct_ at each step. It is
    // obtained through the binding, which is released only in the destructor.
    const void* state_ = nullptr;
};

// The first argument is the position in Kinds(), the second chooses the ordinary (0) or the
// prepared (1) way. The Run is built before the loop, so loading, binding and preparing are not
// part of the measured time.
void BM_ModelStep(benchmark::State& state) {
    const Kind& kind = Kinds()[static_cast<std::size_t>(state.range(0))];
    const bool prepared = state.range(1) != 0;
    Run run(kind, prepared);
    // A kind whose preparation was refused is still timed, through the ordinary step. The label
    // says so, because its figure must not be read as the cost of a prepared step.
    state.SetLabel(std::string(kind.name) +
                   (prepared ? (run.Prepared() ? " prepared" : " (refused: ordinary)")
                             : " ordinary"));
    long n = 0;
    for (auto _ : state)
        run.Step(n++);
    benchmark::DoNotOptimize(run.Output());
}

// KD20SIM_BENCH_STEPS fixes the number of steps (to count instructions per step under a
// profiler); otherwise the library chooses.
void Arguments(benchmark::internal::Benchmark* b) {
    // The text goes through atol, so the variable has to hold a plain positive number, such as
    // 100000.
    if (const char* steps = std::getenv("KD20SIM_BENCH_STEPS"))
        b->Iterations(std::atol(steps));
    // Each kind gets two neighbouring rows, the ordinary one first, so that the pair can be
    // compared directly. A kind added to Kinds() is picked up without a change here.
    for (int k = 0; k < static_cast<int>(Kinds().size()); ++k)
        for (int prepared = 0; prepared < 2; ++prepared)
            b->Args({k, prepared});
}
// Arguments runs while the program's static objects are being initialised, before main. It can use
// Kinds() that early because the list is a static inside the function, built on first use.
BENCHMARK(BM_ModelStep)->Apply(Arguments);

} // namespace

BENCHMARK_MAIN();
