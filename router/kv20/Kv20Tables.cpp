// Generators of the first family's fixed tables. Each table is built from a few
// templates the first time it is asked for; the templates follow the chip's own
// layout, so a reader can check a table against the chip documentation block by
// block. The reviewed output of every table is kept in router/tests/golden/.
#include "router/kv20/Kv20Tables.h"

#include <string_view>

namespace router::kv20 {

namespace {

using std::string;

string S(int n) {
    return std::to_string(n);
}

// Local inputs in compass order, as the node netlist and route index list them.
const std::vector<string> kLocalInputs = {
    "LI-N1", "LI-N2", "LI-NE1", "LI-NE2", "LI-E1", "LI-E2", "LI-SE1", "LI-SE2",
    "LI-S1", "LI-S2", "LI-SW1", "LI-SW2", "LI-W1", "LI-W2", "LI-NW1", "LI-NW2"};

const std::vector<string> kGlobalInputs = {"GI-H1", "GI-H2", "GI-V1", "GI-V2"};

// ---------------------------------------------------------------------------
// Chip netlist: the chip's own components of one CAB.

std::vector<string> BuildChipNetList() {
    std::vector<string> lines;
    for (int c = 8; c >= 1; --c)
        lines.push_back("cap C" + S(c) + " C" + S(c) + "_TP C" + S(c) + "_BP");
    for (int c = 8; c >= 1; --c) {
        string n = "C" + S(c);
        lines.push_back("lsb " + n + "_LSB " + n + "_BP " + n + "_LSB_primaryNode " + n +
                        "_LSB_secondaryNode");
    }
    for (int c = 8; c >= 1; --c) {
        string n = "C" + S(c);
        lines.push_back("usb " + n + "_USB " + n + "_TP " + n + "_USB_primaryNode " + n +
                        "_USB_secondaryNode");
    }
    lines.push_back("fb FB1 OA1In OA1Out");
    lines.push_back("fb FB2 OA2In OA2Out");
    lines.push_back("opamp OA1 OA1Out OA1In");
    lines.push_back("opamp OA2 OA2Out OA2In");
    lines.push_back("comp Comp CompOut  CompIn1  CompIn2");
    return lines;
}

// ---------------------------------------------------------------------------
// Chip node netlist: which block node each capacitor terminal can be switched to.

void AddPlateLines(std::vector<string>& lines, const string& node, int c, const char* plate,
                   const char* bank) {
    string n = "C" + S(c);
    lines.push_back(node + " " + n + "_" + plate + " " + n + "_" + bank + "_StaticOn_" + node);
    lines.push_back(node + " " + n + "_" + bank + "_primaryNode " + n + "_" + bank +
                    "_primaryNode_" + node);
    lines.push_back(node + " " + n + "_" + bank + "_secondaryNode " + n + "_" + bank +
                    "_secondaryNode_" + node);
}

std::vector<string> BuildChipNodeNetList() {
    std::vector<string> lines;
    for (const char* node : {"OA1In", "OA2In", "SigGnd"})
        for (int c = 8; c >= 1; --c)
            AddPlateLines(lines, node, c, "TP", "USB");
    for (int c = 2; c >= 1; --c) // the comparator input reaches capacitors 2 and 1 only
        AddPlateLines(lines, "CompIn1", c, "TP", "USB");

    std::vector<string> bottomNodes = kLocalInputs;
    for (const char* node :
         {"SigGnd", "OA1Out", "OA2Out", "PosRef", "NegRef", "RGIM-Out", "LGIM-Out"})
        bottomNodes.push_back(node);
    for (const string& node : bottomNodes)
        for (int c = 8; c >= 1; --c)
            AddPlateLines(lines, node, c, "BP", "LSB");
    return lines;
}

// ---------------------------------------------------------------------------
// CAB memory map. Block templates, b the block's lowest bit.

struct MapBuilder {
    std::vector<vBitInfo> entries;
    void Add(int bank, int bit, string name) { entries.push_back({bank, bit, std::move(name)}); }
    // Consecutive entries counting down from `top`.
    void Down(int bank, int top, std::initializer_list<string> names) {
        for (const string& name : names)
            Add(bank, top--, name);
    }
};

// Bottom-plate switch bank of capacitor n, bank 1, bits b+15 down to b.
void BlockL(MapBuilder& m, int n, int b) {
    string p = "LSB" + S(n);
    int bit = b + 15;
    m.Add(1, bit--, p + "<15> DSCC<9>");
    m.Add(1, bit--, p + "<13> DSCC<7>");
    m.Add(1, bit--, p + "<14> DSCC<8>");
    for (int k = 12; k >= 6; --k)
        m.Add(1, bit--, p + "<" + S(k) + "> DSCC<" + S(k - 6) + ">");
    m.Add(1, bit--, p + "<0> Hold Polarity = 1");
    m.Add(1, bit--, p + "<5> Swap sense invert");
    m.Add(1, bit--, p + "<4> Swap hold");
    m.Add(1, bit--, p + "<3> Swap enable");
    m.Add(1, bit--, p + "<2> Select clock 2");
    m.Add(1, bit, "C" + S(n) + "_LSB");
}

// Top-plate switch bank of capacitor n, bank 0; the CMP switches exist for
// capacitors 1 and 2 only, and offsets +7 and +6 are unused.
void BlockU(MapBuilder& m, int n, int b) {
    string p = "USB" + S(n);
    bool cmp = n == 1 || n == 2;
    // The chip places capacitor 4's "VMR switches -> channel2" one bit lower.
    m.Add(0, n == 4 && b == 120 ? b + 14 : b + 15, p + "<7> VMR switches -> channel2");
    if (cmp)
        m.Add(0, b + 14, p + "<9> CMP switches -> channel2");
    m.Add(0, b + 13, p + "<11> OPA2 switches -> channel2");
    m.Add(0, b + 12, p + "<13> OPA1 switches -> channel2");
    m.Add(0, b + 11, p + "<6> VMR switches -> channel1");
    if (cmp)
        m.Add(0, b + 10, p + "<8> CMP switches -> channel1");
    m.Add(0, b + 9, p + "<10> OPA2 switches -> channel1");
    m.Add(0, b + 8, p + "<12> OPA1 switches -> channel1");
    m.Add(0, b + 5, p + "<0> Hold polarity = 1");
    m.Add(0, b + 4, p + "<5> Swap Sense Invert");
    m.Add(0, b + 3, p + "<4> Swap Hold");
    m.Add(0, b + 2, p + "<3> Swap Enable");
    m.Add(0, b + 1, p + "<2> Select clock 2");
    m.Add(0, b, "C" + S(n) + "_USB");
}

// Capacitor value field of capacitor n, bank 0, bits b+7 down to b.
void BlockK(MapBuilder& m, int n, int b) {
    string p = "CAP" + S(n);
    m.Add(0, b + 7, p + "<7> MSB -> signal path");
    for (int k = 6; k >= 1; --k)
        m.Add(0, b + k, p + "<" + S(k) + "> bit " + S(k) + " -> signal path");
    m.Add(0, b, "C" + S(n));
}

// Feedback switch m, bank 1, bits b+7 down to b.
void BlockF(MapBuilder& m, int fb, int b) {
    string p = "FB" + S(fb);
    m.Down(1, b + 7,
           {p + "<0> Switches -> channel1", p + "<1> Switches -> channel2",
            p + "<2> Hold polarity = 1", p + "<7> Swap sense invert", p + "<6> Swap hold",
            p + "<5> Swap enable", p + "<4> select clock 2", p});
}

// Local inputs in the order of the local-input switches of the map.
const std::vector<string> kLocalInputsMapOrder = {
    "LI-NW1", "LI-W1", "LI-SW1", "LI-S1", "LI-SE1", "LI-E1", "LI-NE1", "LI-N1",
    "LI-NW2", "LI-W2", "LI-SW2", "LI-S2", "LI-SE2", "LI-E2", "LI-NE2", "LI-N2"};

void LocalInputSwitches(MapBuilder& m, int top, const string& prefix) {
    for (const string& li : kLocalInputsMapOrder)
        m.Add(1, top--, prefix + li);
}

std::vector<vBitInfo> BuildCabMemoryMap() {
    MapBuilder m;
    // Upper bank (Bank 1).
    int bit = 255;
    for (int j = 1; j <= 3; ++j)
        for (int k = 3; k >= 0; --k)
            m.Add(1, bit--, "Select core clock " + S(k) + " as Selclk" + S(j));
    m.Down(1, 243, {"SS3", "SS4", "SS5", "SS6"});
    BlockL(m, 1, 224);
    BlockL(m, 2, 208);
    m.Down(1, 195, {"RGIM_GI-H2", "RGIM_GI-H1", "RGIM_GI-V2", "RGIM_GI-V1"});
    LocalInputSwitches(m, 191, "USM_");
    BlockL(m, 3, 160);
    BlockL(m, 4, 144);
    BlockF(m, 2, 136);
    BlockF(m, 1, 128);
    m.Down(1, 125, {"SS33", "SS8", "SS12", "SS11", "SS15", "SS16"});
    BlockL(m, 5, 104);
    m.Add(1, 103, "SS7aux");
    m.Down(1, 100, {"SS14", "SS13", "SS10", "SS9", "SS7"});
    BlockL(m, 6, 80);
    m.Down(1, 75, {"SS17", "SS18", "SS1", "SS2"});
    LocalInputSwitches(m, 71, "LSM_");
    m.Down(1, 51, {"LGIM_GI-H2", "LGIM_GI-H1", "LGIM_GI-V2", "LGIM_GI-V1"});
    BlockL(m, 7, 24);
    BlockL(m, 8, 8);

    // Lower bank (Bank 0).
    m.Down(0, 254,
           {"Comp<14> Local Power Up", "Comp<0> Dual Input Mode", "Comp<7>", "Comp<8>",
            "Comp<4> SAR Mode", "Comp<1> Hysteresis 0", "Comp<2> Hysteresis 1",
            "Comp<11> Phase 2 trigger", "Comp<10> Clock 2 trigger",
            "Comp<6> Negative output invert", "Comp<5> Positive output invert",
            "Comp<3> Phase Detect", "Comp<9>", "Comp<12> Trigger invert", "Comp"});
    BlockU(m, 1, 224);
    BlockK(m, 1, 216);
    m.Down(0, 215, {"SAR", "SARMonotonic", "SARLUT_WE", "SARRawOut", "SARUSB2", "LUT reset"});
    BlockU(m, 2, 192);
    BlockK(m, 2, 184);
    BlockU(m, 3, 168);
    BlockK(m, 3, 160);
    m.Down(0, 157,
           {"Cap8SarAccess", "Cap7SarAccess", "Cap6SarAccess", "Cap5SarAccess", "Cap4SarAccess",
            "Cap3SarAccess"});
    m.Down(0, 148, {"SS31", "SS30", "SS29", "SS28", "SS19"});
    m.Down(0, 138, {"Op1Prog<2> Local Power Up", "Op1Prog<1> Idd programming state - MSB", "OA1"});
    BlockU(m, 4, 120);
    BlockK(m, 4, 112);
    m.Down(0, 106, {"Op2Prog<2> Local Power Up", "Op2Prog<1> Idd programming state - MSB", "OA2"});
    bit = 103;
    for (int s = 20; s <= 27; ++s)
        m.Add(0, bit--, "SS" + S(s));
    BlockU(m, 5, 80);
    BlockK(m, 5, 72);
    BlockU(m, 6, 56);
    BlockK(m, 6, 48);
    BlockU(m, 7, 32);
    BlockK(m, 7, 24);
    BlockU(m, 8, 8);
    BlockK(m, 8, 0);
    return std::move(m.entries);
}

// ---------------------------------------------------------------------------
// Chip-level (aux) map: banks 1 and 0 hold the IO cells, the input multiplexer,
// the input cells' global-wire connections, the look-up table, the counter, the
// clocks and the power-up bits. Runs count down from their first bit address; the
// texts are the chip's own, typing slips and trailing blanks included.

// The sixteen entries of an input cell, from Routeout down to the cell's own entry.
std::vector<string> InputCellNames(int cell, const string& side) {
    string c = "InputCell" + S(cell);
    return {c + " Routeout_" + side, c + " Routein_" + side + " ",
            c + " FSET_" + side + "<5> +256KHz corner frequency",
            c + " FSET_" + side + "<4> +128KHz corner frequency",
            c + " FSET_" + side + "<3> +64KHZ corner frequency",
            c + " FSET_" + side + "<2> +32KHZ corner frequency",
            c + " FSET_" + side + "<1> +16KHz corner frequency",
            c + " FSET_" + side + "<0> +8KHz corner frequency",
            c + " Chop_mode_" + side + " Enable offset correction",
            // The chip's own text for input cell 3 has "conSEcts".
            c + " Diff_mode_" + side +
                (side == "SE" ? " 0 conSEcts VMR to Vin-" : " 0 connects VMR to Vin-"),
            c + " PWRUPAMP_" + side + " Amplifier power up",
            c + " PWRUPLPF_" + side + " Filter power up.", c + " Bypass_mode_" + side + " Bypass",
            c + " gain_" + side + "<2> 2x gain", c + " gain_" + side + "<1> 2x gain", c};
}

// The twenty-three entries of an output cell, from BIAS_W<1> down to the cell's own.
std::vector<string> OutputCellNames(int cell) {
    string c = "OutputCell" + S(cell);
    std::vector<string> names = {
        c + " BIAS_W<1> Diff2sing MSB bias bit",   c + " BIAS_W<0> Diff2sing LSB bias bit",
        c + " FSET_W<5> +256KHz corner frequency", c + " FSET_W<4> +128KHz corner frequency",
        c + " FSET_W<3> +64KHZ corner frequency",  c + " FSET_W<2> +32KHZ corner frequency",
        c + " FSET_W<1> +16KHz corner frequency",  c + " FSET_W<0> +8KHz corner frequency"};
    for (int k = 8; k >= 2; --k)
        names.push_back(c + " IPSEL_W<" + S(k) + "> VL" + S(k - 1) + " -> sub cell inputs");
    names.push_back(c + " IPSEL_W<1> VG2 -> sub cell inputs");
    names.push_back(c + " IPSEL_W<0> VG1 -> sub cell inputs");
    for (const char* n : {" Filter_bypass_W input -> diff2single drivers",
                          " Bypass_W input -> output", " DigMod_W Activate digital output mode",
                          " FilterMod_W Power up filter", " PWRUP1_W Power up Diff2sing1"})
        names.push_back(c + n);
    names.push_back(c);
    return names;
}

// "<prefix><k>" for k = top down to bottom.
std::vector<string> Field(const string& prefix, int top, int bottom, const string& suffix = ">") {
    std::vector<string> names;
    for (int k = top; k >= bottom; --k)
        names.push_back(prefix + S(k) + suffix);
    return names;
}

std::vector<vBitInfo> BuildAuxMemoryMap() {
    std::vector<vBitInfo> map;
    auto run = [&](int bank, int top, const std::vector<string>& names) {
        for (const string& name : names)
            map.push_back({bank, top--, name});
    };
    auto join = [](std::initializer_list<std::vector<string>> parts) {
        std::vector<string> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    std::vector<string> wires;
    for (int w = 4; w >= 1; --w)
        for (int c = 4; c >= 1; --c)
            wires.push_back("INPUTCELL" + S(c) + " to vmGHW" + S(w));
    run(1, 255,
        join({InputCellNames(2, "SW"), InputCellNames(1, "NW"), wires, OutputCellNames(2)}));
    run(1, 183, OutputCellNames(1));
    run(1, 156,
        join({{"KV20inputMux PadSelect<4> Swaps positive and negative outputs",
               "KV20inputMux PadSelect<3> D inputs -> Output",
               "KV20inputMux PadSelect<2> C inputs -> Output",
               "KV20inputMux PadSelect<1> B inputs -> Output", "KV20inputMux"},
              InputCellNames(4, "NE"),
              InputCellNames(3, "SE")}));
    run(1, 112, {"GPWRUP"});
    run(0, 243,
        join({{"PwrUpVGEN", "PwrUpVMR", "PwrUpVref+", "PwrUpVref-"},
              Field("LUT_first_address<", 12, 5)}));
    run(0, 228, join({Field("LUT_first_address<", 4, 0), Field("LUT_second_address<", 12, 5)}));
    run(0, 212,
        join({Field("LUT_second_address<", 4, 0),
              Field("Prog_counter_rollover<", 7, 0),
              {"ALTLUT_reset_disable"}}));
    run(0, 197, {"LUT_en"});
    run(0, 195, {"LUT counter select", "SAR_rd_en_enable"});
    run(0, 191,
        {"Source4execute", "PWRUP_logic_clk_disable", "Stop clock", "Analogue_execute_enable",
         "DIN_pullup"});
    run(0, 184, join({{"CRCdisable"}, Field("AltID<", 7, 0)}));
    run(0, 172, {"OutCLK"});
    run(0, 170, {"Comparator_out"});
    run(0, 168,
        {"slow_invert", "fast clock select - clock0", "fast clock select - clock1",
         "fast clock select - clock2", "fast clock select - clock3", "slow clock select - clock0",
         "slow clock select - clock1", "slow clock select - clock2", "slow clock select - clock3"});
    run(0, 157, {"CKIN_PWRUP", "CHOP_PWRUP", "A_PWRUP", "B_PWRUP", "C_PWRUP", "D_PWRUP"});
    run(0, 148, Field("ClkGrossDivder<", 4, 0));
    run(0, 140, Field("ClkADivder<", 4, 0));
    run(0, 132, Field("ClkBDivder<", 4, 0));
    run(0, 124, Field("ClkDDivder<", 4, 0));
    run(0, 116, Field("ClkCDivder<", 4, 0));
    run(0, 108, Field("ChopClkDivder<", 9, 5));
    run(0, 100, Field("ChopClkDivder<", 4, 0));
    return map;
}

// ---------------------------------------------------------------------------
// Route index. R(D) and L(D): the HB2-side and HB1-side input switch of block input D.

string RightInputSwitch(const string& d) {
    if (d == "OA1In")
        return "SS10";
    if (d == "OA2In")
        return "SS9";
    if (d == "CompIn1")
        return "SS8";
    return "SS33"; // CompIn2
}

string LeftInputSwitch(const string& d) {
    if (d == "OA1In")
        return "SS14";
    if (d == "OA2In")
        return "SS13";
    if (d == "CompIn1")
        return "SS12";
    return "SS11"; // CompIn2
}

string MuxRow(const string& side, const string& g, const string& d) {
    if (side == "R")
        return "3 2 : " + g + "  RGIM-Out " + d + " : RGIM_" + g + " SS2 " + RightInputSwitch(d);
    return "3 1 : " + g + "  LGIM-Out " + d + " : LGIM_" + g + " SS1 " + LeftInputSwitch(d);
}

std::vector<string> GlobalOutputRows() {
    std::vector<string> rows;
    int m = 20;
    for (const char* s : {"OA1Out", "OA2Out", "CompOut"})
        for (const char* w : {"GlobalOutV1", "GlobalOutV2", "GlobalOutH1", "GlobalOutH2"})
            rows.push_back(string("2 0 : ") + s + "  " + w + " : SS" + S(m++));
    return rows;
}

std::vector<string> CrossoverRows() {
    std::vector<string> rows;
    for (int h = 1; h <= 2; ++h)
        for (int v = 1; v <= 2; ++v)
            rows.push_back("2 0 : GI-H" + S(h) + "  GI-V" + S(v) + " : RGIM_GI-H" + S(h) +
                           " RGIM_GI-V" + S(v));
    return rows;
}

// `step3` keeps the three blanks the Step 3 table has after GI-H2 in its LGIM row.
std::vector<string> GlobalToMuxRows(bool step3) {
    std::vector<string> rows;
    for (const string& g : kGlobalInputs)
        rows.push_back("2 0 : " + g + "  RGIM-Out : RGIM_" + g);
    for (const string& g : kGlobalInputs)
        rows.push_back("2 0 : " + g + (step3 && g == "GI-H2" ? "   " : "  ") + "LGIM-Out : LGIM_" +
                       g);
    return rows;
}

const std::vector<string> kReferenceRows = {"2 3 : PosRef  CompIn2 : SS7",
                                            "2 3 : NegRef  CompIn2 : SS7aux"};

void Append(std::vector<string>& to, const std::vector<string>& rows) {
    to.insert(to.end(), rows.begin(), rows.end());
}

std::vector<string> BuildStep2() {
    std::vector<string> rows;
    for (const char* d : {"OA1In", "OA2In", "CompIn1"}) {
        for (const string& g : kGlobalInputs)
            rows.push_back(MuxRow("R", g, d));
        for (const string& g : kGlobalInputs)
            rows.push_back(MuxRow("L", g, d));
    }
    for (const string& g : kGlobalInputs)
        rows.push_back(MuxRow("L", g, "CompIn2"));
    for (const string& g : kGlobalInputs)
        rows.push_back(MuxRow("R", g, "CompIn2"));

    for (const string& li : kLocalInputs) {
        std::vector<string> right, left;
        for (const char* d : {"OA1In", "OA2In", "CompIn1", "CompIn2"})
            right.push_back("2 2 : " + li + " " + d + " : USM_" + li + " " + RightInputSwitch(d));
        for (const char* d : {"CompIn2", "OA1In", "OA2In", "CompIn1"})
            left.push_back("2 1 : " + li + " " + d + " : LSM_" + li + " " + LeftInputSwitch(d));
        // The chip tries LI-W1's HB1-side path to CompIn2 before its HB2-side one.
        if (li == "LI-W1")
            std::swap(right[3], left[0]);
        Append(rows, right);
        Append(rows, left);
    }
    Append(rows, {"2 3 : OA1Out CompIn2 : SS15", "2 3 : OA2Out CompIn2 : SS16",
                  "2 1b : OA1Out CompIn1 : SS17 SS12", "2 1b : OA1Out CompIn2 : SS17 SS11",
                  "2 1b : OA2Out CompIn1 : SS18 SS12", "2 1b : OA2Out CompIn2 : SS18 SS11"});
    Append(rows, GlobalOutputRows());
    Append(rows, CrossoverRows());
    Append(rows, GlobalToMuxRows(false));
    Append(rows, kReferenceRows);
    return rows;
}

std::vector<string> BuildStep3() {
    std::vector<string> rows;
    Append(rows, CrossoverRows());
    Append(rows, GlobalToMuxRows(true));
    Append(rows, {"2 2 : RGIM-Out HB2 : SS2", "2 1 : LGIM-Out HB1 : SS1"});
    for (const string& li : kLocalInputs) {
        rows.push_back("2 2 : " + li + " HB2 : USM_" + li);
        rows.push_back("2 1 : " + li + " HB1 : LSM_" + li);
    }
    for (const char* d : {"CompIn2", "CompIn1", "OA2In", "OA1In"})
        rows.push_back(string("2 2 : HB2 ") + d + " : " + RightInputSwitch(d));
    for (const char* d : {"CompIn2", "CompIn1", "OA2In", "OA1In"})
        rows.push_back(string("2 1 : HB1 ") + d + " : " + LeftInputSwitch(d));
    Append(rows, {"2 3 : OA1Out CompIn2 : SS15", "2 1b : OA1Out OA2In : SS17 SS13",
                  "2 1b : OA1Out CompIn1 : SS17 SS12", "2 1b : OA1Out CompIn2 : SS17 SS11",
                  "2 3 : OA2Out CompIn2 : SS16", "2 1b : OA2Out OA1In : SS18 SS14",
                  "2 1b : OA2Out CompIn1 : SS18 SS12", "2 1b : OA2Out CompIn2 : SS18 SS11"});
    Append(rows, kReferenceRows);
    Append(rows, GlobalOutputRows());
    return rows;
}

} // namespace

const std::vector<std::string>& ChipNetListLines() {
    static const std::vector<std::string> lines = BuildChipNetList();
    return lines;
}

const std::vector<std::string>& ChipNodeNetListLines() {
    static const std::vector<std::string> lines = BuildChipNodeNetList();
    return lines;
}

const std::vector<vBitInfo>& CabMemoryMap() {
    static const std::vector<vBitInfo> map = BuildCabMemoryMap();
    return map;
}

const std::vector<vBitInfo>& AuxMemoryMap() {
    static const std::vector<vBitInfo> map = BuildAuxMemoryMap();
    return map;
}

// The corner frequency in kHz of each six-bit FSET code of an IO cell's filter.
const std::array<int, 64>& CornerFrequencies() {
    static constexpr std::array<int, 64> kCorners = {
        8,   34,  56,  76,  93,  109, 123, 137, 149, 161, 172, 183, 193, 203, 212, 220,
        228, 236, 244, 252, 260, 268, 275, 282, 288, 294, 300, 306, 312, 318, 324, 329,
        334, 340, 345, 350, 355, 361, 366, 371, 376, 381, 386, 390, 395, 400, 404, 408,
        412, 417, 421, 425, 429, 433, 437, 441, 444, 448, 452, 456, 459, 463, 467, 470};
    return kCorners;
}

const std::vector<std::string>& Step2RouteLines() {
    static const std::vector<std::string> rows = BuildStep2();
    return rows;
}

const std::vector<std::string>& Step3RouteLines() {
    static const std::vector<std::string> rows = BuildStep3();
    return rows;
}

// Placement passes. CABs that drive an output cell go first, to the locations
// beside the output cells (1 west, 2 east); then CABs fed from one side's input
// cells go to that side, the outer locations (4, 3) before the inner ones.
const std::vector<CabPlacementPass>& PlacementPasses() {
    using Side = CabPlacementPass::Side;
    static const std::vector<CabPlacementPass> passes = {
        {1, true, Side::West},  {2, true, Side::East},  {1, true, Side::Any},
        {2, true, Side::Any},   {4, false, Side::West}, {3, false, Side::East},
        {1, false, Side::West}, {2, false, Side::East}};
    return passes;
}

// The KV642R2 fills only locations 1 and 2 by rule.
const std::vector<CabPlacementPass>& PlacementPassesKV642R2() {
    using Side = CabPlacementPass::Side;
    static const std::vector<CabPlacementPass> passes = {
        {1, true, Side::West}, {2, true, Side::East},  {1, true, Side::Any},
        {2, true, Side::Any},  {1, false, Side::West}, {2, false, Side::East}};
    return passes;
}

const std::vector<std::string>& LocalInputsMapOrder() {
    return kLocalInputsMapOrder;
}

} // namespace router::kv20
