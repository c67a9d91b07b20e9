// Generators of the second family's fixed tables. Each table is built from a few
// templates the first time it is asked for; the templates follow the chip's own
// layout block by block. The reviewed output of every table is kept in
// router/tests/golden/ (nimb_*.txt).
#include "router/nimb/NimbTables.h"

#include <algorithm>
#include <iterator>

namespace router::nimb {

namespace {

using std::string;

string S(int n) {
    return std::to_string(n);
}

// The global inputs in the order every block of the route index runs over them.
const std::vector<string> kGlobalInputs = {"GI-H1", "GI-H2", "GI-H3", "GI-V1", "GI-V2"};

std::vector<string> LocalInputs() {
    std::vector<string> names;
    for (int k = 0; k <= 7; ++k)
        names.push_back("LI-" + S(k));
    return names;
}

void Append(std::vector<string>& to, const std::vector<string>& rows) {
    to.insert(to.end(), rows.begin(), rows.end());
}

// ---------------------------------------------------------------------------
// Chip node netlist: which block node each capacitor terminal can be switched to.
// Per capacitor the static switch comes first, then the primary and the secondary
// node of its switch bank.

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
    // Top plates: the op-amp inputs and signal ground reach every capacitor, the
    // comparator's first input capacitors 2 and 1 only; CompIn2 has no capacitor.
    for (const char* node : {"OA1In", "OA2In", "SigGnd"})
        for (int c = 8; c >= 1; --c)
            AddPlateLines(lines, node, c, "TP", "USB");
    for (int c = 2; c >= 1; --c)
        AddPlateLines(lines, "CompIn1", c, "TP", "USB");

    // Bottom plates.
    std::vector<string> bottomNodes = LocalInputs();
    for (const char* node :
         {"SigGnd", "OA1Out", "OA2Out", "PosRef", "NegRef", "RGIM-Out", "LGIM-Out"})
        bottomNodes.push_back(node);
    for (const string& node : bottomNodes)
        for (int c = 8; c >= 1; --c)
            AddPlateLines(lines, node, c, "BP", "LSB");
    return lines;
}

// ---------------------------------------------------------------------------
// Route index. R(D) and L(D): the input switch of block input D on the right (HB2,
// route kind 2) and the left (HB1, route kind 1) side.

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

std::vector<string> RightMuxRows(const string& d) {
    std::vector<string> rows;
    for (const string& g : kGlobalInputs)
        rows.push_back("3 2 : " + g + "  RGIM-Out " + d + " : RGIM_" + g + " SS2 " +
                       RightInputSwitch(d));
    return rows;
}

std::vector<string> LeftMuxRows(const string& d) {
    std::vector<string> rows;
    for (const string& g : kGlobalInputs)
        rows.push_back("3 1 : " + g + "  LGIM-Out " + d + " : LGIM_" + g + " SS1 " +
                       LeftInputSwitch(d));
    return rows;
}

// Block outputs to the global output wires: switch SSGout<source code><wire code>.
// Step 3 has no row to GlobalOutH3.
std::vector<string> GlobalOutputRows(bool withH3) {
    struct Code {
        const char* name;
        const char* code;
    };
    const Code sources[] = {{"OA1Out", "1"}, {"OA2Out", "2"}, {"CompOut", "C"}};
    const Code wires[] = {{"GlobalOutV1", "4"},
                          {"GlobalOutV2", "5"},
                          {"GlobalOutH1", "1"},
                          {"GlobalOutH2", "2"},
                          {"GlobalOutH3", "3"}};
    std::vector<string> rows;
    for (const Code& s : sources)
        for (const Code& w : wires)
            if (withH3 || string(w.name) != "GlobalOutH3")
                rows.push_back(string("2 0 : ") + s.name + "  " + w.name + " : SSGout" + s.code +
                               w.code);
    return rows;
}

std::vector<string> CrossoverRows() {
    std::vector<string> rows;
    for (int h = 1; h <= 3; ++h)
        for (int v = 1; v <= 2; ++v)
            rows.push_back("2 0 : GI-H" + S(h) + "  GI-V" + S(v) + " : RGIM_GI-H" + S(h) +
                           " RGIM_GI-V" + S(v));
    return rows;
}

std::vector<string> GlobalToMuxRows() {
    std::vector<string> rows;
    for (const string& g : kGlobalInputs)
        rows.push_back("2 0 : " + g + "  RGIM-Out : RGIM_" + g);
    for (const string& g : kGlobalInputs)
        rows.push_back("2 0 : " + g + "  LGIM-Out : LGIM_" + g);
    return rows;
}

const std::vector<string> kReferenceRows = {"2 3 : PosRef  CompIn2 : SS7",
                                            "2 3 : NegRef  CompIn2 : SS7aux"};

std::vector<string> BuildStep2() {
    std::vector<string> rows;
    for (const char* d : {"OA1In", "OA2In", "CompIn1"}) {
        Append(rows, RightMuxRows(d));
        Append(rows, LeftMuxRows(d));
    }
    // CompIn2 tries the left multiplexer first.
    Append(rows, LeftMuxRows("CompIn2"));
    Append(rows, RightMuxRows("CompIn2"));

    for (const string& li : LocalInputs()) {
        for (const char* d : {"OA1In", "OA2In", "CompIn1", "CompIn2"})
            rows.push_back("2 2 : " + li + " " + d + " : USM_" + li + " " + RightInputSwitch(d));
        for (const char* d : {"CompIn2", "OA1In", "OA2In", "CompIn1"})
            rows.push_back("2 1 : " + li + " " + d + " : LSM_" + li + " " + LeftInputSwitch(d));
    }
    Append(rows, {"2 3 : OA1Out CompIn2 : SS15", "2 3 : OA2Out CompIn2 : SS16",
                  "2 1b : OA1Out CompIn1 : SS17 SS12", "2 1b : OA1Out CompIn2 : SS17 SS11",
                  "2 1b : OA2Out CompIn1 : SS18 SS12", "2 1b : OA2Out CompIn2 : SS18 SS11"});
    Append(rows, GlobalOutputRows(true));
    Append(rows, CrossoverRows());
    Append(rows, GlobalToMuxRows());
    Append(rows, kReferenceRows);
    return rows;
}

std::vector<string> BuildStep3() {
    std::vector<string> rows;
    Append(rows, CrossoverRows());
    Append(rows, GlobalToMuxRows());
    Append(rows, {"2 2 : RGIM-Out HB2 : SS2", "2 1 : LGIM-Out HB1 : SS1"});
    for (const string& li : LocalInputs()) {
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
    Append(rows, GlobalOutputRows(false));
    return rows;
}

// ---------------------------------------------------------------------------
// Routing-matrix connections. Each IO cell has two four-bit selector fields in
// bank 2: the first for the top-row CAB's local lines 1, 2 and outputs 1, 2 and the
// wires GHW1 to GHW3, the second for the bottom-row CAB's lines 3, 4, outputs 3, 4
// and GHW4 to GHW6. Cell p of a side (0 to 3) has its fields at
//
//     left cells:   44 - 4p  and  60 - 4p      (bits 32 to 63)
//     right cells:  12 - 4p  and  28 - 4p      (bits  0 to 31)
//
// Settings of one field, bits set counted from its first bit:
//
//     LocalIn a -LI_A  +0      LocalOut a    +2 +3    GHW g    +0 +2
//     LocalIn a+1-LI_B +1      LocalOut a+1  +3       GHW g+1  +1 +2
//                                                     GHW g+2  +0 +1 +2

const std::vector<string> kLeftIOCells = {"IOCell1", "IOCell2", "IOCell5", "IOCell6"};
const std::vector<string> kRightIOCells = {"IOCell3", "IOCell4", "IOCell7", "IOCellChopper"};

void AddMatrixGroup(std::vector<RoutingMatrixConnectionSTRC>& table, const string& cell,
                    const string& side, int a, int g, int firstBit) {
    auto add = [&](string name, int pattern) {
        table.push_back({cell + "-" + name, string(), 0, 2, firstBit, pattern});
    };
    add(side + "LocalIn" + S(a) + "-LI_A", 990001);
    add(side + "LocalIn" + S(a + 1) + "-LI_B", 990010);
    add(side + "LocalOut" + S(a), 991100);
    add(side + "LocalOut" + S(a + 1), 991000);
    add("GHW" + S(g), 990101);
    add("GHW" + S(g + 1), 990110);
    add("GHW" + S(g + 2), 990111);
}

std::vector<RoutingMatrixConnectionSTRC> BuildRoutingMatrix() {
    std::vector<RoutingMatrixConnectionSTRC> table;
    for (int p = 0; p < 4; ++p) {
        AddMatrixGroup(table, kLeftIOCells[p], "Left", 1, 1, 44 - 4 * p);
        AddMatrixGroup(table, kLeftIOCells[p], "Left", 3, 4, 60 - 4 * p);
    }
    for (int p = 0; p < 4; ++p) {
        AddMatrixGroup(table, kRightIOCells[p], "Right", 1, 1, 12 - 4 * p);
        AddMatrixGroup(table, kRightIOCells[p], "Right", 3, 4, 28 - 4 * p);
    }
    return table;
}

// ---------------------------------------------------------------------------
// Memory maps. Most entries name a whole field by its lowest bit; the writers add
// the offset of a bit inside the field.

struct MapBuilder {
    std::vector<vBitInfo> entries;
    void Add(int bank, int bit, string name) { entries.push_back({bank, bit, std::move(name)}); }
    void List(int bank, std::initializer_list<std::pair<const char*, int>> fields) {
        for (const auto& [name, bit] : fields)
            Add(bank, bit, name);
    }
};

std::vector<vBitInfo> BuildCabMemoryMap() {
    MapBuilder m;
    // Upper bank: the even capacitors' switch banks, the op-amps and feedback
    // switches, the comparator, the local and global input switches, the global
    // output switches and the clock selectors.
    m.List(1, {{"C8_USB", 240},
               {"C8_LSB", 224},
               {"OA1", 216},
               {"FB1", 208},
               {"C6_USB", 192},
               {"C6_LSB", 176},
               {"OA2", 168},
               {"FB2", 160},
               {"C4_USB", 144},
               {"C4_LSB", 128},
               {"C2_USB", 112},
               {"C2_LSB", 96}});
    m.List(1, {{"Comparator", 72}, {"LSB_test", 68}, {"swapSelect", 65}, {"CompPlusEnable", 64}});
    for (int k = 7; k >= 0; --k)
        m.Add(1, 48 + k, "USM_LI-" + S(k));
    for (const char* mux : {"LGIM_", "RGIM_"}) {
        int base = string(mux) == "LGIM_" ? 40 : 32;
        for (int i = 4; i >= 0; --i)
            m.Add(1, base + i, mux + kGlobalInputs[i]);
    }
    // Global output switch SSGout<source><wire>: sources 1, 2 (op-amps) and C
    // (comparator), wires 1 to 3 (horizontal) and 4, 5 (vertical).
    for (int x = 5; x >= 1; --x) {
        m.Add(1, 15 + 3 * x, "SSGoutC" + S(x));
        m.Add(1, 14 + 3 * x, "SSGout2" + S(x));
        m.Add(1, 13 + 3 * x, "SSGout1" + S(x));
    }
    m.List(1, {{"CAB-NOL_SEL3", 8}, {"CAB-NOL_SEL2", 4}, {"CAB-NOL_SEL1", 0}});

    // Lower bank: the odd capacitors' switch banks, the SAR, the single switches,
    // the local input switches of the left side, the chopper clock selectors, the
    // capacitors' SAR access and the capacitor values.
    m.List(0, {{"C7_USB", 240},
               {"C7_LSB", 224},
               {"C5_USB", 208},
               {"C5_LSB", 192},
               {"C3_USB", 176},
               {"C3_LSB", 160},
               {"C1_USB", 144},
               {"C1_LSB", 128}});
    m.List(0, {{"SAR", 127},
               {"SAR_signMag", 126},
               {"SARLUT_WE", 125},
               {"SARRawOut", 124},
               {"SARUSB2", 123}});
    int bit = 119;
    for (const char* name :
         {"SS1", "SS2", "SS7", "SS7aux", "SS8", "SS9", "SS10", "SS11", "SS12", "SS13", "SS14",
          "SS15", "SS16", "SS17", "SS18", "SS33", "SS34", "SS35"})
        m.Add(0, bit--, name);
    for (int k = 7; k >= 0; --k)
        m.Add(0, 88 + k, "LSM_LI-" + S(k));
    m.List(0, {{"NOL4_SEL", 84}, {"NOL5_SEL", 80}});
    for (int k = 8; k >= 3; --k)
        m.Add(0, 61 + k, "Cap" + S(k) + "SarAccess");
    for (int k = 8; k >= 1; --k)
        m.Add(0, 8 * (k - 1), "C" + S(k));
    return m.entries;
}

std::vector<vBitInfo> BuildAuxMemoryMap() {
    MapBuilder m;
    // Bank 0: oscillator start-up (one bit per CAB location), the chopper clocks of
    // the op-amps and the first synchronous-update flag.
    m.Add(0, 132, "OscStart");
    for (int k = 3; k >= 0; --k)
        m.Add(0, 104 + k, "En_ccclk" + S(k));
    m.List(0, {{"ChopperClock", 96}, {"Synch_update1", 95}});
    // Bank 1: the look-up table and the counter.
    m.List(1,
           {{"Lut_offset", 240},         {"Lut_addr4<8>", 224},       {"Lut_addr4<0>", 216},
            {"Lut_addr3<8>", 208},       {"Lut_addr3<0>", 200},       {"Lut_addr2<8>", 192},
            {"Lut_addr2<0>", 184},       {"Lut_reset_mode", 180},     {"Lut_reset_source", 176},
            {"Lut_Synch_select", 172},   {"Lut_Synch_source", 168},   {"Lut_ctr_Rollover", 160},
            {"Lut_Fastclk_select", 156}, {"Lut_Slowclk_invert", 155}, {"Lut_Slowclk_select", 152},
            {"Lut_Sar_or_ctr", 151},     {"Lut_Enable", 150},         {"Lut_Ctr_mode", 147},
            {"Lut_Sm_mode", 144},        {"SAR_data_Enable", 143},    {"Lut_addr1<8>", 136},
            {"Lut_addr1<0>", 128}});
    // Bank 1: the output blocks of IO cells 5 to 7, the function drivers, the digital
    // output cells and the RAM transfer.
    for (int k = 5; k >= 0; --k)
        m.Add(1, 72 + 8 * k, "Sioblk" + S(k) + "_ctrlbits");
    m.List(1, {{"Fncdriver1_ctrlbits", 64},
               {"Fncdriver0_ctrlbits", 56},
               {"Fncdriver0<5-3>_ctrlbits", 59}, // bits 3 to 5 of the field at 56
               {"Memsetup_invert", 55},
               {"KVx7Dout1", 48},
               {"Execute_cfgbits", 32},
               {"KVx7Dout3", 24},
               {"KVx7Dout2", 16},
               {"Synch_update2", 9}});
    // Bank 2: the chopper and the analog IO cells (above the routing-matrix fields in
    // bits 0 to 63): type-2 cells 8 bits apart, type-1 cells 24.
    m.List(2, {{"ChopperRouteIn", 185},
               {"ChopperGainLpwrupEtc", 184},
               {"IOCell5", 176},
               {"IOCell6", 168},
               {"IOCell7", 160},
               {"IOCell1", 136},
               {"IOCell2", 112},
               {"IOCell3", 88},
               {"IOCell4", 64}});
    return m.entries;
}

// ---------------------------------------------------------------------------
// Wire-interconnection candidates. CAB locations CLcr: c the column (0 left), r the
// row (1 top). Row 1 is served by horizontal wires 1 to 3, row 0 by 4 to 6; the
// left column by vertical wires 1, 2, the right column by 3, 4. A CAB's global
// output H<k> drives wire k (+3 in row 0), its output V<j> wire j (+2 right).

bool LeftColumn(const string& cab) {
    return cab == "CL01" || cab == "CL00";
}
bool TopRow(const string& cab) {
    return cab == "CL01" || cab == "CL11";
}
int RowOffset(const string& cab) { // h()
    return TopRow(cab) ? 0 : 3;
}
int ColumnOffset(const string& cab) { // v()
    return LeftColumn(cab) ? 0 : 2;
}
bool IsLeftCell(const string& cell) {
    return std::find(kLeftIOCells.begin(), kLeftIOCells.end(), cell) != kLeftIOCells.end();
}

const char* kNoCrossover = " UNASSIGNED 0 0 UNASSIGNED";

// One receiving CAB's 76 rows.
void AddCabIndexBlock(std::vector<string>& rows, const string& r) {
    auto row = [&](const string& source, const string& opAmp, const string& node,
                   const string& sourceNode) {
        rows.push_back(r + " " + source + " " + opAmp + " " + node + " " + sourceNode +
                       kNoCrossover);
    };
    struct Partners {
        const char* cab;
        const char* column; // same column
        const char* row;    // same row
        const char* diagonal;
        std::pair<const char*, int> opAmpSources[3]; // (source, first local input)
    };
    static const Partners kPartners[] = {
        {"CL01", "CL00", "CL11", "CL10", {{"CL11", 0}, {"CL10", 2}, {"CL00", 4}}},
        {"CL00", "CL01", "CL10", "CL11", {{"CL01", 0}, {"CL11", 2}, {"CL10", 4}}},
        {"CL11", "CL10", "CL01", "CL00", {{"CL10", 2}, {"CL00", 4}, {"CL01", 6}}},
        {"CL10", "CL11", "CL00", "CL01", {{"CL11", 0}, {"CL00", 4}, {"CL01", 6}}},
    };
    const Partners& p = *std::find_if(std::begin(kPartners), std::end(kPartners),
                                      [&](const Partners& q) { return q.cab == r; });
    const int h = RowOffset(r), v = ColumnOffset(r);

    // Op-amp outputs of the other CABs on R's local inputs, then R's own.
    for (const auto& [source, n] : p.opAmpSources)
        for (int k = 1; k <= 2; ++k)
            row(source, "OPAMP" + S(k), "LI-" + S(n + k - 1), "none");
    for (int k = 1; k <= 2; ++k)
        row(r, "OPAMP" + S(k), "OA" + S(k) + "Out", "none");

    // IO cells: a cell of R's side on two local lines, every cell on R's row wires.
    const bool left = LeftColumn(r);
    const int a = left ? 6 : (TopRow(r) ? 0 : 2);
    const int line = TopRow(r) ? 1 : 3;
    for (const std::vector<string>* side : {&kLeftIOCells, &kRightIOCells})
        for (const string& y : *side) {
            if (IsLeftCell(y) == left) {
                const string s = left ? "Left" : "Right";
                row(y, "UNASSIGNED", "LI-" + S(a), y + "-" + s + "LocalIn" + S(line) + "-LI_A");
                row(y, "UNASSIGNED", "LI-" + S(a + 1),
                    y + "-" + s + "LocalIn" + S(line + 1) + "-LI_B");
            }
            for (int k = 1; k <= 3; ++k)
                row(y, "UNASSIGNED", "GI-H" + S(k), y + "-GHW" + S(k + h));
        }

    // Global outputs of R itself, of its column partner and of its row partner.
    for (int k = 1; k <= 3; ++k)
        row(r, "UNASSIGNED", "GI-H" + S(k), "GHW" + S(k + h) + "-GlobalOutH" + S(k));
    for (int j = 1; j <= 2; ++j)
        row(r, "UNASSIGNED", "GI-V" + S(j), "GVW" + S(j + v) + "-GlobalOutV" + S(j));
    for (int j = 1; j <= 2; ++j)
        row(p.column, "UNASSIGNED", "GI-V" + S(j), "GVW" + S(j + v) + "-GlobalOutV" + S(j));
    for (int k = 1; k <= 3; ++k)
        row(p.row, "UNASSIGNED", "GI-H" + S(k), "GHW" + S(k + h) + "-GlobalOutH" + S(k));

    // The diagonal partner through a crossover at one of the two other CABs.
    const string d = p.diagonal;
    const int hd = RowOffset(d), vd = ColumnOffset(d);
    for (int j = 1; j <= 2; ++j)
        for (int k = 1; k <= 3; ++k)
            for (const char* side : {"RIGHT", "LEFT"})
                rows.push_back(r + " " + d + " UNASSIGNED GI-V" + S(j) + " GHW" + S(k + hd) +
                               "-GlobalOutH" + S(k) + "  H2V " + S(k + hd) + " " + S(j + v) + " " +
                               side);
    for (int k = 1; k <= 3; ++k)
        for (int j = 1; j <= 2; ++j)
            for (const char* side : {"RIGHT", "LEFT"})
                rows.push_back(r + " " + d + " UNASSIGNED GI-H" + S(k) + " GVW" + S(j + vd) +
                               "-GlobalOutV" + S(j) + "  V2H " + S(k + h) + " " + S(j + vd) + " " +
                               side);

    row("UNASSIGNED", "POSREF", "PosRef", "none");
    row("UNASSIGNED", "NEGREF", "NegRef", "none");
}

std::vector<string> BuildCabIndex() {
    std::vector<string> rows;
    for (const char* r : {"CL01", "CL00", "CL11", "CL10"})
        AddCabIndexBlock(rows, r);
    return rows;
}

// One receiving IO cell's 70 rows: the CABs of its column on its local outputs,
// every CAB on a global wire of its row, then the other IO cells on the global wires
// and, on the same side, on the local lines.
void AddIOCellIndexBlock(std::vector<string>& rows, const string& x) {
    auto row = [&](const string& source, const string& opAmp, const string& node,
                   const string& sourceNode) {
        rows.push_back(x + " " + source + " " + opAmp + " " + node + " " + sourceNode + "  " +
                       kNoCrossover);
    };
    const bool left = IsLeftCell(x);
    const string s = left ? "Left" : "Right";
    for (const char* c : {"CL01", "CL11", "CL00", "CL10"}) {
        const int h = RowOffset(c), l = TopRow(c) ? 0 : 2;
        if (LeftColumn(c) == left)
            for (int k = 1; k <= 2; ++k)
                row(c, "OPAMP" + S(k), x + "-" + s + "LocalOut" + S(k + l), "none");
        for (int k = 1; k <= 3; ++k)
            row(c, "UNASSIGNED", x + "-GHW" + S(k + h), "GlobalOutH" + S(k));
    }
    std::vector<string> others;
    for (int n = 1; n <= 7; ++n)
        if ("IOCell" + S(n) != x)
            others.push_back("IOCell" + S(n));
    others.push_back("IOCellChopper");
    for (const string& y : others) {
        for (int m = 1; m <= 6; ++m)
            row(y, "UNASSIGNED", x + "-GHW" + S(m), y + "-GHW" + S(m));
        if (IsLeftCell(y) == left)
            for (const auto& [q, c] : {std::pair{1, "A"}, {2, "B"}, {3, "A"}, {4, "B"}}) {
                const string lineName = s + "LocalIn" + S(q) + "-LI_" + c;
                row(y, "UNASSIGNED", x + "-" + lineName, y + "-" + lineName);
            }
    }
}

std::vector<string> BuildIOCellIndex() {
    std::vector<string> rows;
    for (int n = 1; n <= 7; ++n)
        AddIOCellIndexBlock(rows, "IOCell" + S(n));
    return rows;
}

} // namespace

int GetLocationCode(std::string_view text) {
    struct Word {
        const char* text;
        int code;
    };
    static const Word kWords[] = {
        {"CL01", vEnums::CL01},
        {"CL11", vEnums::CL11},
        {"CL10", vEnums::CL10},
        {"CL00", vEnums::CL00},
        {"Comp", vEnums::COMP},
        {"COMP", vEnums::COMP},
        {"IOCell1", 17},
        {"IOCELL1", 17},
        {"IOCell2", 18},
        {"IOCELL2", 18},
        {"IOCell3", 19},
        {"IOCELL3", 19},
        {"IOCell4", 20},
        {"IOCELL4", 20},
        {"IOCell5", 21},
        {"IOCELL5", 21},
        {"IOCell6", 22},
        {"IOCELL6", 22},
        {"IOCell7", 23},
        {"IOCELL7", 23},
        {"OPAMP1", vEnums::OPAMP1},
        {"OPAMP2", vEnums::OPAMP2},
        {"UNASSIGNED", vEnums::UNASSIGNED},
        {"Unassigned", vEnums::UNASSIGNED},
        {"IOCellChopper", vEnums::IOCELLCHOPPER},
        {"POSREF", vEnums::POSREF},
        {"NEGREF", vEnums::NEGREF},
        {"H2V", vEnums::H2V},
        {"V2H", vEnums::V2H},
        {"RIGHT", vEnums::RIGHT},
        {"LEFT", vEnums::LEFT},
    };
    for (const Word& w : kWords)
        if (text == w.text)
            return w.code;
    return vEnums::OTHER;
}

std::string GetLocationName(int c) {
    switch (c) {
    case vEnums::CL01:
        return "CL01";
    case vEnums::CL11:
        return "CL11";
    case vEnums::CL10:
        return "CL10";
    case vEnums::CL00:
        return "CL00";
    case vEnums::COMP:
        return "Comp";
    default:
        if (c >= vEnums::IOCELL1 && c < vEnums::IOCELL1 + 7)
            return "IOCell" + S(c - vEnums::IOCELL1 + 1);
        return std::string();
    }
}

const std::vector<std::string>& ChipNodeNetListLines() {
    static const std::vector<std::string> lines = BuildChipNodeNetList();
    return lines;
}

const std::vector<std::string>& Step2RouteLines() {
    static const std::vector<std::string> rows = BuildStep2();
    return rows;
}

const std::vector<std::string>& Step3RouteLines() {
    static const std::vector<std::string> rows = BuildStep3();
    return rows;
}

const std::vector<RoutingMatrixConnectionSTRC>& RoutingMatrixConnections() {
    static const std::vector<RoutingMatrixConnectionSTRC> table = BuildRoutingMatrix();
    return table;
}

const std::vector<vBitInfo>& CabMemoryMap() {
    static const std::vector<vBitInfo> map = BuildCabMemoryMap();
    return map;
}

const std::vector<vBitInfo>& AuxMemoryMap() {
    static const std::vector<vBitInfo> map = BuildAuxMemoryMap();
    return map;
}

const std::vector<std::string>& CabIndexRows() {
    static const std::vector<std::string> rows = BuildCabIndex();
    return rows;
}

const std::vector<std::string>& IOCellIndexRows() {
    static const std::vector<std::string> rows = BuildIOCellIndex();
    return rows;
}

const std::vector<CabPlacementPass>& PlacementPasses() {
    using Side = CabPlacementPass::Side;
    static const std::vector<CabPlacementPass> passes = {{4, false, Side::West},
                                                         {1, false, Side::West},
                                                         {2, false, Side::East},
                                                         {3, false, Side::East}};
    return passes;
}

int IOCellFieldWidth(std::string_view cell) {
    for (const char* complex : {"IOCell1", "IOCell2", "IOCell3", "IOCell4"})
        if (cell == complex)
            return 24;
    for (const char* simple : {"IOCell5", "IOCell6", "IOCell7"})
        if (cell == simple)
            return 8;
    return 0;
}

int IOCellOutputCode(std::string_view node) {
    const std::pair<const char*, int> outputs[] = {
        {"Digital_IOCell_Out", 7}, {"IOCell7_Out1", 6}, {"IOCell7_Out2", 5}, {"IOCell6_Out1", 4},
        {"IOCell6_Out2", 3},       {"IOCell5_Out1", 2}, {"IOCell5_Out2", 1}};
    for (const auto& [name, code] : outputs)
        if (node == name)
            return code;
    return -1;
}

const std::vector<std::string>& LeftIOCells() {
    return kLeftIOCells;
}

const std::vector<std::string>& RightIOCells() {
    return kRightIOCells;
}

} // namespace router::nimb
