// Generators of the second family's fixed tables. Each table is built from a few
// templates the first time it is asked for; the templates follow the chip's own
// layout block by block. The reviewed output of every table is kept in
// router/tests/golden/ (nimb_*.txt).
#include "router/nimb/NimbTables.h"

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
        table.push_back({cell + "-" + name, string(), 2, firstBit, pattern});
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

} // namespace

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

const std::vector<std::string>& LeftIOCells() {
    return kLeftIOCells;
}

const std::vector<std::string>& RightIOCells() {
    return kRightIOCells;
}

} // namespace router::nimb
