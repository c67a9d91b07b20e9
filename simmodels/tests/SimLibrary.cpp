#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace simtest {

const Library& Lib() {
    static const Library lib = [] {
        const std::string path = std::string(KV_BINARY_DIR) + "/bin/KD20.sim";
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
            std::abort();
        }
        Library l{
            reinterpret_cast<SimExecuteFunctionProc>(dlsym(handle, KD20SIM_EXECUTE_FUNCTION)),
            reinterpret_cast<SimFindFunctionIdProc>(dlsym(handle, KD20SIM_FIND_FUNCTION_ID)),
            reinterpret_cast<SimBindModelProc>(dlsym(handle, KD20SIM_BIND_MODEL)),
            reinterpret_cast<SimStepModelProc>(dlsym(handle, KD20SIM_STEP_MODEL)),
            reinterpret_cast<SimUnknownOutputNameProc>(dlsym(handle, KD20SIM_UNKNOWN_OUTPUT_NAME)),
            reinterpret_cast<SimReleaseBindingProc>(dlsym(handle, KD20SIM_RELEASE_BINDING)),
            reinterpret_cast<SimPrepareModelProc>(dlsym(handle, KD20SIM_PREPARE_MODEL)),
            reinterpret_cast<SimPreparedStepLookupProc>(dlsym(handle, KD20SIM_PREPARED_STEP)),
            reinterpret_cast<SimPreparedReadsProc>(dlsym(handle, KD20SIM_PREPARED_READS)),
            reinterpret_cast<SimPreparedWritesEveryProc>(
                dlsym(handle, KD20SIM_PREPARED_WRITES_EVERY)),
            reinterpret_cast<SimPreparedPairLookupProc>(
                dlsym(handle, KD20SIM_PREPARED_PAIR_STEP))};
        if (!l.execute || !l.find || !l.bind || !l.step || !l.unknownOutput || !l.release ||
            !l.prepare || !l.preparedStep || !l.preparedReads || !l.preparedWritesEvery ||
            !l.preparedPairStep)
            std::abort();
        return l;
    }();
    return lib;
}

std::string Exec(int id, const std::string& inputs, const Texts& texts) {
    std::vector<std::pair<std::string, double>> values;
    std::istringstream words(inputs);
    for (std::string w; words >> w;) {
        const auto eq = w.find('=');
        if (eq == std::string::npos) {
            ADD_FAILURE() << "bad input word " << w;
            continue;
        }
        values.emplace_back(w.substr(0, eq), std::strtod(w.c_str() + eq + 1, nullptr));
    }
    std::vector<SimNumericInput> numeric;
    for (const auto& [name, value] : values)
        numeric.push_back({name.c_str(), value});
    std::vector<SimTextInput> text;
    for (const auto& [name, value] : texts)
        text.push_back({name.c_str(), value.c_str()});
    const SimNumericInputs n{numeric.data(), numeric.size()};
    const SimTextInputs t{text.data(), text.size()};
    SimResultText r = Lib().execute(id, &n, &t);
    std::string result = r.text ? std::string(r.text, r.length) : std::string();
    SimFreeResultText(&r);
    return result;
}

void CheckCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        Texts texts;
        if (c.netlist)
            texts.emplace_back("netlist", c.netlist);
        EXPECT_EQ(Exec(c.id, c.inputs, texts), c.expected) << "id " << c.id << ": " << c.what;
    }
}

Feedback::Feedback(int id, std::string fixed, Texts texts, std::vector<std::string> clocks)
    : id_(id), fixed_(std::move(fixed)), texts_(std::move(texts)), clocks_(std::move(clocks)) {}

void Feedback::Init(const std::string& name, double value) {
    history_[name] = {value, value};
}

std::string Feedback::Step(const std::string& inputs) {
    std::ostringstream all;
    all.precision(17);
    all << fixed_;
    for (const std::string& clock : clocks_)
        for (const auto& [name, h] : history_)
            all << ' ' << name << "_CLOCK" << clock << "_1=" << h.first << ' ' << name << "_CLOCK"
                << clock << "_2=" << h.second;
    all << ' ' << inputs;
    const std::string result = Exec(id_, all.str(), texts_);
    for (auto& [name, h] : history_)
        h.second = h.first;
    last_.clear();
    std::istringstream words(result);
    for (std::string name, value; words >> name >> value;) {
        const double v = std::strtod(value.c_str(), nullptr);
        last_[name] = v;
        auto [it, added] = history_.try_emplace(name, v, 0.0);
        it->second.first = v;
    }
    return result;
}

double Feedback::Value(const std::string& name) const {
    const auto it = last_.find(name);
    return it == last_.end() ? 0.0 : it->second;
}

std::string V(double value) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%2.10f", value);
    return buffer;
}

namespace {

// A value written so that it reads back exactly.
std::string ExactText(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

} // namespace

// Every name that the models know (the inputs they read among them), but the phase and
// TZERO; a name that no model reads is ignored.
const char kEveryInputName[] =
    "A A0out A0out_CLOCKA_1 A1out A1out_CLOCKA_1 A1out_CLOCKA_2 A2out A2out_CLOCKA_1 B C C0 "
    "C1 C11 C12 C1a C2 C2a C3 C3a C4 C4a C5 C6 CA1 CA2 CA3 CA4 CA5 CA6 CA7 CB CB1 CB2 CB3 "
    "CB4 CB5 CB6 CB7 CLOCKBPHASE1 CLOCKCPHASE1 COMPout COMPout_CLOCKA_1 Cadd Cbias Cbiasb "
    "Cdecay Cfb Cg1 Cg2 Chigh Chold Ci1 Ci2 Ci3 Ci4 Ci5 Ci6 Cin Cin1 Cin1a Cin2 CinA CinB "
    "CinC CinD CinN CinP Cinp Cinp2 Cinput Cint Cint2 CintA CintB ClevelN ClevelP ClkB "
    "ClkB_CLOCKA_1 Clow Control_CLOCKA_1 Control_CLOCKA_2 Control_CLOCKB_2 Cout Cout1 Cout1a "
    "Cout1b CoutAB Coutb Cp Cpp Ctrl_CLOCKA_2 Decay Decay_CLOCKA_1 Digital Digital_CLOCKA_1 "
    "Dout1 Dout2 Faa FinalValue G G1 G2 In1_CLOCKA_0 In2_CLOCKA_0 In2_CLOCKA_1 In2_CLOCKA_2 "
    "In2_CLOCKB_0 In3_CLOCKC_0 InPast InPast_CLOCKA_1 In_A_neg_CLOCKA_0 In_A_pos_CLOCKA_0 "
    "In_B_neg_CLOCKA_0 In_B_pos_CLOCKA_0 In_CLOCKA_0 In_CLOCKA_1 In_CLOCKA_2 In_CLOCKB_2 "
    "In_C_neg_CLOCKA_0 In_C_pos_CLOCKA_0 In_D_neg_CLOCKA_0 In_D_pos_CLOCKA_0 In_X_CLOCKA_0 "
    "In_neg_CLOCKA_0 In_neg_CLOCKA_1 In_pos_CLOCKA_0 In_pos_CLOCKA_1 InitialValue "
    "Input1_CLOCKA_0 Input1_CLOCKA_1 Input1_CLOCKA_2 Input2_CLOCKA_0 Input2_CLOCKA_1 "
    "Input2_CLOCKA_2 Input3_CLOCKA_0 Input3_CLOCKA_1 Input4_CLOCKA_0 Input4_CLOCKA_1 "
    "Input_CLOCKA_0 Integrate IntegrateOut IntegrateOut_CLOCKA_1 Integrate_CLOCKA_1 Invert "
    "Invert_CLOCKA_1 K LastTime_CLOCKA_1 M Mid Mid_CLOCKA_1 OP1out OP1out_CLOCKA_1 OP2out "
    "OP2out_CLOCKA_1 Out Out1 Out2 Out2_CLOCKA_1 Out2_CLOCKA_2 OutA OutA_CLOCKA_1 OutState "
    "OutState_CLOCKA_1 OutState_CLOCKA_2 Out_A_neg Out_A_pos Out_B_neg Out_B_pos "
    "Out_CLOCKA_1 Out_CLOCKA_2 Out_CLOCKB_1 Out_CLOCKB_2 Out_C_neg Out_C_pos Out_D_neg "
    "Out_D_pos Out_neg Out_neg_CLOCKA_1 Out_pos Out_pos_CLOCKA_1 Output1 Output2 Pause "
    "Pause_CLOCKA_1 Pulse PulseA PulseA_CLOCKA_1 Pulse_CLOCKA_1 Q Ref_CLOCKA_0 Ref_CLOCKA_1 "
    "Reference_CLOCKA_1 Reference_CLOCKA_2 Reference_CLOCKB_2 Reset ResetA ResetA_CLOCKA_1 "
    "Reset_CLOCKA_1 Reset_CLOCKA_2 Reset_CLOCKB_0 Reset_CLOCKB_1 Rin_CLOCKB_2 Sample "
    "Sample_CLOCKA_1 Sawtooth Sawtooth_CLOCKA_1 Select Select_CLOCKA_1 Shift Shift_CLOCKA_1 "
    "SqOut SqOut_CLOCKA_1 Square SquareA SquareA_CLOCKA_1 Square_CLOCKA_1 Tau Threshhold "
    "Threshhold_Input_CLOCKA_0 TimeDelay TriOut TriOut_CLOCKA_1 TriOut_CLOCKA_2 Triangle "
    "Triangle_CLOCKA_1 Vin VinX VinX_CLOCKA_1 VinX_CLOCKA_2 Vin_CLOCKA_1 Vin_CLOCKA_2 "
    "X_CLOCKA_0 X_CLOCKA_1 X_CLOCKA_2 Y_CLOCKA_2 ampgain chop chopgain cnt1 count "
    "count_CLOCKA_1 count_CLOCKB_1 count_CLOCKB_2 ctrl currentSimulationTime decay decaystop "
    "default diff dout1 dout2 dual edge extC extref filt filt1 gaindelay high high_inv hold "
    "hq hq_bp hq_bp_lp_p1 hq_bp_lppos_pq hq_bs hq_hp hq_hp_lp_p1 hq_hp_lppos_p1 hq_lp_lp_p1 "
    "hq_lp_lppos_p1 hq_lp_p1 hq_lp_p1_non hq_lp_p2 hq_lp_p2_non hq_pz hyst in1 in2 in3 in4 "
    "inputs inv isp lastSample lastSample_CLOCKA_1 lastcount1 lastcount1_CLOCKA_1 lastcount2 "
    "lastcount2_CLOCKA_1 levelOut low low_inv lpOpt lq_bp lq_bp_p1 lq_bp_p2 mode mux "
    "nextcode nextcode_CLOCKB_1 nextcode_CLOCKB_2 order other outp phase1 phase1_inv "
    "phase1ref phase1ref_inv phase2 phase2_inv phase2ref phase2ref_inv pin pol pol2 "
    "pol_bottom pol_dout1 pol_dout2 pol_top rect res reset resetdetected "
    "resetdetected_CLOCKA_2 resetdetected_CLOCKB_1 rst sample_rate sarVoltage se_bottom "
    "se_top sqr stage status synch thisbit thisbit_CLOCKB_2 topo type use vref vtable "
    "whichOutput whichOutput_CLOCKA_1 wires xlow ";

// One shared input text: every name with a value of its own (set 0: phase 1 and small
// positive values; set 1: phase 2 at time zero, larger values of both signs).
std::string EveryInput(int set) {
    std::istringstream names(kEveryInputName);
    std::string inputs;
    int i = 0;
    for (std::string name; names >> name; ++i) {
        double v = 0.25 * (1 + (i * 7) % 11);
        if (set == 1)
            v *= i % 2 ? -2.5 : 2;
        inputs += name + "=" + ExactText(v) + " ";
    }
    return inputs + (set == 0 ? "CLOCKAPHASE1=1 TZERO=0" : "CLOCKAPHASE1=0 TZERO=1");
}

// Every lower-case text of the models: the netlist names among them (and harmless others).
const char kEveryNetlistName[] =
    "ampgain chop chopgain cnt1 count ctrl decay decaystop default diff dout1 dout2 dual edge "
    "extref filt filt1 gaindelay high high_inv hold hq hq_bp hq_bp_lp_p1 hq_bp_lppos_pq hq_bs "
    "hq_hp hq_hp_lp_p1 hq_hp_lppos_p1 hq_lp_lp_p1 hq_lp_lppos_p1 hq_lp_p1 hq_lp_p1_non hq_lp_p2 "
    "hq_lp_p2_non hq_pz hyst in1 in2 in3 in4 inputs inv isp lastcount1 lastcount2 low low_inv "
    "lq_bp lq_bp_p1 lq_bp_p2 mode mux netlist nextcode order other outp phase1 phase1_inv "
    "phase1ref phase1ref_inv phase2 phase2_inv phase2ref phase2ref_inv pin pol pol2 pol_bottom "
    "pol_dout1 pol_dout2 pol_top rect res reset resetdetected rst sample_rate se_bottom se_top "
    "sqr stage status synch thisbit topo type use vref vtable vtable_load wires xlow ";

} // namespace simtest
