// Wire interconnections of the first family: every branch (one source end, one
// receiving end) of every user-drawn wire becomes a choice of the chip's inter-CAB
// resources.
//
// Chip layout (CLcr: c the column, 0 left; r the row, 1 top):
//
//     input cell 1   CL01 (1) | CL11 (2)   input cell 4      horizontal wires 1, 2: top row
//     input cell 2   CL00 (4) | CL10 (3)   input cell 3      horizontal wires 3, 4: bottom row
//                vertical wires 1, 2 | vertical wires 3, 4   (left, right column)
//
//     output cell 2 reads vertical wires 1 and 3, output cell 1 wires 2 and 4.
//
// A CAB drives its row's wires through "GlobalOutH1"/"GlobalOutH2" and its column's
// through "GlobalOutV1"/"GlobalOutV2", and reads them through "GI-H1" (the odd row
// wire), "GI-H2", "GI-V1", "GI-V2", selected by its right or left global-input
// multiplexer ("RGIM-Out", "LGIM-Out"). A multiplexer that selects a horizontal and
// a vertical input at once ties the two wires (a crossover, at the CAB where the
// row meets the column). Neighbouring CABs see each other's op-amp outputs on their
// local inputs "LI-<direction><1|2>".
//
// Wire lines, tokens from 0: "<cab> <camId> <source node>" then receiving ends in
// threes; cab 0 is outside the CABs (input and output cells, "AuxiliaryCell",
// "vsource_positive", "vsource_negative").
#include "router/Router.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"

namespace router {

namespace {

bool IsInputCell(int location) {
    return location >= vEnums::INPUTCELL1 && location <= vEnums::INPUTCELL4;
}

bool IsOutputCell(int location) {
    return location == vEnums::OUTPUTCELL1 || location == vEnums::OUTPUTCELL2;
}

bool IsCabLocation(int location) {
    return location >= vEnums::CL01 && location <= vEnums::CL00;
}

bool TopRow(int location) {
    return location == vEnums::CL01 || location == vEnums::CL11;
}

bool LeftColumn(int location) {
    return location == vEnums::CL01 || location == vEnums::CL00;
}

// The k-th (1, 2) horizontal wire of a location's row and vertical wire of its column.
int RowWire(int location, int k) {
    return IsCabLocation(location) ? (TopRow(location) ? k : 2 + k) : 0;
}

int ColumnWire(int location, int k) {
    return IsCabLocation(location) ? (LeftColumn(location) ? k : 2 + k) : 0;
}

// The direction of CAB location s as seen from CAB location r.
const char* Direction(int r, int s) {
    static const char* const kDirections[5][5] = {
        {"", "", "", "", ""},     {"", "", "E", "SE", "S"}, // from CL01
        {"", "W", "", "S", "SW"},                           // from CL11
        {"", "NW", "N", "", "W"},                           // from CL10
        {"", "N", "NE", "E", ""},                           // from CL00
    };
    return IsCabLocation(r) && IsCabLocation(s) ? kDirections[r][s] : "";
}

// The local input of receiving CAB location r that an input cell beside it drives,
// or "" when the cell sits on the other side.
const char* LocalInputOfInputCell(int inputCellLocation, int r) {
    switch (inputCellLocation) {
    case vEnums::INPUTCELL1:
        return r == vEnums::CL01 ? "LI-W1" : r == vEnums::CL00 ? "LI-NW1" : "";
    case vEnums::INPUTCELL2:
        return r == vEnums::CL01 ? "LI-SW1" : r == vEnums::CL00 ? "LI-W1" : "";
    case vEnums::INPUTCELL3:
        return r == vEnums::CL11 ? "LI-SE1" : r == vEnums::CL10 ? "LI-E1" : "";
    case vEnums::INPUTCELL4:
        return r == vEnums::CL11 ? "LI-E1" : r == vEnums::CL10 ? "LI-NE1" : "";
    default:
        return "";
    }
}

std::string Digit(int n) {
    return std::to_string(n);
}

// The candidates of one branch, position j of the five lists describing one.
struct Candidates {
    std::vector<std::string> recvng;    // B: receiving-end associated node
    std::vector<std::string> source;    // A: source-end node (empty: none needed)
    std::vector<int> kind, horiz, vert; // K, H, V (empty: no candidate crosses)
    void Add(std::string b) { recvng.push_back(std::move(b)); }
    void Add(std::string a, std::string b) {
        source.push_back(std::move(a));
        recvng.push_back(std::move(b));
    }
    void Add(std::string a, std::string b, int k, int h, int v) {
        Add(std::move(a), std::move(b));
        kind.push_back(k);
        horiz.push_back(h);
        vert.push_back(v);
    }
};

// A comparator in CAB s diagonal to receiving CAB r: eight crossover candidates,
// "Hk to Vm" from s's k-th row wire onto r's m-th column wire and "Vk to Hm" the
// other way, in the order of r's column.
void AddDiagonalComparatorCandidates(Candidates& c, int s, int r) {
    struct Step {
        bool fromHorizontal;
        int k, m;
    };
    static const Step kLeft[8] = {{true, 1, 2},  {true, 2, 2},  {false, 1, 1}, {false, 1, 2},
                                  {false, 2, 1}, {false, 2, 2}, {true, 1, 1},  {true, 2, 1}};
    static const Step kRight[8] = {{true, 1, 1}, {true, 2, 1}, {false, 2, 1}, {false, 2, 2},
                                   {true, 1, 2}, {true, 2, 2}, {false, 1, 1}, {false, 1, 2}};
    for (const Step& step : LeftColumn(r) ? kLeft : kRight) {
        if (step.fromHorizontal)
            c.Add("GlobalOutH" + Digit(step.k), "GI-V" + Digit(step.m), vEnums::H2V,
                  RowWire(s, step.k), ColumnWire(r, step.m));
        else
            c.Add("GlobalOutV" + Digit(step.k), "GI-H" + Digit(step.m), vEnums::V2H,
                  RowWire(r, step.m), ColumnWire(s, step.k));
    }
}

Candidates CandidatesIntoCab(int r, int sourceLocation, int sourceType, int sourceKind) {
    Candidates c;
    int s = sourceLocation;
    if (sourceType == vEnums::SOURCE_CAB) {
        if (sourceKind == vEnums::OPAMP1 || sourceKind == vEnums::OPAMP2) {
            const char* amp = sourceKind == vEnums::OPAMP1 ? "1" : "2";
            if (s == r)
                c.Add(std::string("OA") + amp + "Out");
            else if (IsCabLocation(s))
                c.Add(std::string("LI-") + Direction(r, s) + amp);
        } else if (sourceKind == vEnums::COMP && IsCabLocation(s)) {
            bool row = TopRow(s) == TopRow(r), column = LeftColumn(s) == LeftColumn(r);
            if (s == r || row)
                for (const char* k : {"1", "2"})
                    c.Add(std::string("GlobalOutH") + k, std::string("GI-H") + k);
            if (s == r || (column && !row))
                for (const char* k : {"1", "2"})
                    c.Add(std::string("GlobalOutV") + k, std::string("GI-V") + k);
            if (!row && !column)
                AddDiagonalComparatorCandidates(c, s, r);
        }
    } else if (sourceType == vEnums::SOURCE_INPUTCELL) {
        std::string local = LocalInputOfInputCell(s, r);
        if (!local.empty()) {
            c.Add(local);
        } else {
            int first = TopRow(r) ? 1 : 3;
            c.Add("GHW" + Digit(first), "GI-H1");
            c.Add("GHW" + Digit(first + 1), "GI-H2");
        }
    } else if (sourceType == vEnums::POSREF) {
        c.Add("PosRef");
    } else if (sourceType == vEnums::NEGREF) {
        c.Add("NegRef");
    }
    return c;
}

// The receiving node of input cell x on horizontal wire n.
std::string InputCellFromWire(int x, int n) {
    return "ToInputCell" + Digit(x) + "FromGHW" + Digit(n);
}

Candidates CandidatesIntoInputCell(int recvngLocation, int sourceLocation, int sourceType) {
    Candidates c;
    int x = recvngLocation - vEnums::INPUTCELL1 + 1;
    int s = sourceLocation;
    if (sourceType == vEnums::SOURCE_CAB) {
        int r1 = RowWire(s, 1), r2 = RowWire(s, 2);
        // The other row's wires: the column wire crosses onto them.
        int o1 = TopRow(s) ? 3 : 1, o2 = o1 + 1;
        int c1 = ColumnWire(s, 1), c2 = ColumnWire(s, 2);
        c.Add("GlobalOutH1", InputCellFromWire(x, r1), 0, 0, 0);
        c.Add("GlobalOutH2", InputCellFromWire(x, r2), 0, 0, 0);
        c.Add("GlobalOutV1", InputCellFromWire(x, o1), vEnums::V2H, o1, c1);
        c.Add("GlobalOutV1", InputCellFromWire(x, o2), vEnums::V2H, o2, c1);
        c.Add("GlobalOutV2", InputCellFromWire(x, o1), vEnums::V2H, o1, c2);
        c.Add("GlobalOutV2", InputCellFromWire(x, o2), vEnums::V2H, o2, c2);
    } else if (sourceType == vEnums::SOURCE_INPUTCELL) {
        c.Add("ToInputCell" + Digit(x) + "FromInputCell" +
              Digit(sourceLocation - vEnums::INPUTCELL1 + 1));
    }
    return c;
}

const char* SideText(int side) {
    return side == vEnums::RIGHT ? "RIGHT" : "LEFT";
}

} // namespace

int Router::WicLocationOfCab(int cab) const {
    return cab >= 1 && cab <= 4 ? vmCabs[cab - 1]->vtHWCabLoc : 0;
}

void Router::HandleUserDrawnWirenterconnections() {
    RouterTraceScope trace("Router:HandleUserDrawnWirenterconnections");
    for (int pass = 1; pass <= 3; ++pass) {
        vmWicLogPass = pass;
        for (const auto& l : vmTWireInterConnectionsACSA) {
            const TokenArray& t = *l;
            // The input side keeps no such line; a line met here is reported once.
            if (t.size() < 3) {
                if (pass == 1)
                    ReportRoutingFailure(tags::kWireShort);
                continue;
            }
            int sourceCab = TextToInt(t[0]);
            int sourceCamId = TextToInt(t[1]);
            const std::string& sourceNode = t[2];
            if (sourceCab == 0 && sourceCamId >= 1 && pass == 1)
                ReportRoutingFailure(tags::kWicCamIdOutsideCab);

            int sourceLocation = 0, sourceType = 0, sourceKind = 0;
            if (sourceCab != 0) {
                sourceLocation = WicLocationOfCab(sourceCab);
                sourceType = vEnums::SOURCE_CAB;
            } else if (sourceNode.size() == 10 && sourceNode.compare(0, 9, "InputCell") == 0 &&
                       sourceNode[9] >= '1' && sourceNode[9] <= '4') {
                sourceLocation = vEnums::INPUTCELL1 + (sourceNode[9] - '1');
                sourceType = vEnums::SOURCE_INPUTCELL;
            } else if (sourceNode == "vsource_positive") {
                sourceType = vEnums::POSREF;
            } else if (sourceNode == "vsource_negative") {
                sourceType = vEnums::NEGREF;
            }
            if (sourceType == vEnums::SOURCE_CAB && sourceCab >= 1 && sourceCab <= 4) {
                for (const auto& tree : vmIPModNodeTreeArray[sourceCab - 1]) {
                    if (tree->vtNodeID != sourceNode || tree->vtSubNetListID != sourceCamId)
                        continue;
                    const auto& a = tree->vtAssociatedNodes;
                    int kind = FindStringInArray(a, "OA1Out")    ? vEnums::OPAMP1
                               : FindStringInArray(a, "OA2Out")  ? vEnums::OPAMP2
                               : FindStringInArray(a, "CompOut") ? vEnums::COMP
                                                                 : 0;
                    if (kind) {
                        sourceKind = kind;
                        break;
                    }
                }
                for (const auto& c : vmIPModComponentArray[sourceCab - 1])
                    if (c->vtType == "SAR" && !c->vtNodes.empty() && c->vtNodes[0] == sourceNode &&
                        c->vtSubNetListID == sourceCamId) {
                        vmCabs[sourceCab - 1]->vmSarRawOut = true;
                        sourceKind = vEnums::SAR;
                        break;
                    }
            }

            for (std::size_t k = 3; k + 2 < t.size(); k += 3) {
                int recvngCab = TextToInt(t[k]);
                int recvngCamId = TextToInt(t[k + 1]);
                const std::string& recvngNode = t[k + 2];
                int recvngLocation = 0;
                if (recvngCab != 0)
                    recvngLocation = WicLocationOfCab(recvngCab);
                else if (recvngNode == "OutputCell2")
                    recvngLocation = vEnums::OUTPUTCELL2;
                else if (recvngNode == "OutputCell1")
                    recvngLocation = vEnums::OUTPUTCELL1;
                else if (recvngNode.size() == 10 && recvngNode.compare(0, 9, "InputCell") == 0 &&
                         recvngNode[9] >= '1' && recvngNode[9] <= '4')
                    recvngLocation = vEnums::INPUTCELL1 + (recvngNode[9] - '1');
                else if (recvngNode == "AuxiliaryCell")
                    recvngLocation = vEnums::AUXILIARYCELL;

                bool handle = false;
                if (pass == 1) {
                    handle = IsOutputCell(recvngLocation) && !IsInputCell(sourceLocation);
                } else if (pass == 2) {
                    if (!IsOutputCell(recvngLocation) &&
                        !(IsInputCell(sourceLocation) && IsInputCell(recvngLocation))) {
                        if (recvngLocation == vEnums::AUXILIARYCELL) {
                            if (sourceCab >= 1 && sourceCab <= 4)
                                vmCabs[sourceCab - 1]->vmCompToCompBusInput = true;
                        } else {
                            handle = true;
                        }
                    }
                } else {
                    handle = IsInputCell(sourceLocation) &&
                             (IsOutputCell(recvngLocation) || IsInputCell(recvngLocation));
                }
                if (handle)
                    HandleCurrentWicBranch(recvngLocation, sourceLocation, sourceType, sourceKind,
                                           recvngCab, recvngNode, recvngCamId, sourceCab,
                                           sourceNode, sourceCamId);
            }
        }
    }
    vmWicLogPass = 0;
}

void Router::HandleCurrentWicBranch(int RecvngEndLocation, int SourceEndLocation, int SourceType,
                                    int SourceKind, int RecvngEndCab, std::string RecvngEndNode,
                                    int RecvngEndCamId, int SourceEndCab, std::string SourceEndNode,
                                    int SourceEndCamId) {
    RouterTraceScope trace("Router:HandleCurrentWicBranch");
    WicChoice choice;
    choice.pass = vmWicLogPass;
    choice.branch = IntToText(SourceEndCab) + " " + IntToText(SourceEndCamId) + " " +
                    SourceEndNode + " -> " + IntToText(RecvngEndCab) + " " +
                    IntToText(RecvngEndCamId) + " " + RecvngEndNode;
    std::size_t failuresBefore = vmFailureTags.size();
    vmWicChoices.push_back(choice);
    std::size_t index = vmWicChoices.size() - 1;
    auto finish = [&](std::string text) {
        if (vmFailureTags.size() > failuresBefore)
            text +=
                text.empty() ? "failed " + vmFailureTags.back() : " failed " + vmFailureTags.back();
        vmWicChoices[index].choice = text.empty() ? "none" : text;
    };

    if (IsOutputCell(RecvngEndLocation)) {
        vIOCell& cell = RecvngEndLocation == vEnums::OUTPUTCELL2 ? *vmOutputCell2 : *vmOutputCell1;
        int before = cell.vmSelectedInput;
        HandleOutputCellBranch(cell, RecvngEndLocation, SourceEndLocation, SourceKind,
                               SourceEndNode, SourceEndCamId, SourceEndCab);
        finish(cell.vmSelectedInput != before
                   ? cell.vtInstanceID + " " + OutputCellInputName(cell.vmSelectedInput)
                   : std::string());
        return;
    }

    Candidates c;
    if (IsCabLocation(RecvngEndLocation))
        c = CandidatesIntoCab(RecvngEndLocation, SourceEndLocation, SourceType, SourceKind);
    else if (IsInputCell(RecvngEndLocation))
        c = CandidatesIntoInputCell(RecvngEndLocation, SourceEndLocation, SourceType);

    const bool sourceNodes = !c.source.empty();
    const int sides = c.kind.empty() ? 1 : 2;
    std::string taken;
    for (int n = 0; n < sides && taken.empty(); ++n) {
        const int side = n == 0 ? vEnums::RIGHT : vEnums::LEFT;
        for (std::size_t j = 0; j < c.recvng.size(); ++j) {
            if (!vCheckRecvngEndAssocNodesAvailability(c.recvng[j], SourceType, RecvngEndCab,
                                                       RecvngEndNode, RecvngEndCamId,
                                                       SourceEndNode))
                continue;
            if (sourceNodes && !vCheckSourceEndAssocNodesAvailability(
                                   c.source[j], SourceEndNode, SourceEndCamId, SourceEndCab,
                                   SourceEndLocation, RecvngEndLocation))
                continue;
            const int kind = c.kind.empty() ? 0 : c.kind[j];
            if (kind != 0 && !vGlobalCrossover(kind, c.horiz[j], c.vert[j], side))
                continue;
            vAugmentRecvngEndAssocNodes(c.recvng[j], SourceType, RecvngEndCab, RecvngEndNode,
                                        RecvngEndCamId, SourceEndCab, SourceEndNode,
                                        SourceEndCamId);
            if (sourceNodes)
                vAugmentSourceEndAssocNodes(c.source[j], SourceEndNode, SourceEndCamId,
                                            SourceEndCab, SourceEndLocation, RecvngEndLocation);
            taken = (sourceNodes ? c.source[j] + " " : std::string()) + c.recvng[j];
            if (kind != 0)
                taken += std::string(kind == vEnums::H2V ? " H2V " : " V2H ") +
                         IntToText(c.horiz[j]) + " " + IntToText(c.vert[j]) + " " + SideText(side);
            break;
        }
    }
    if (!c.recvng.empty() && taken.empty())
        ReportRoutingFailure(tags::kWicNoCandidate);
    finish(taken);
}

// An output cell as receiving end: a comparator over a global output, an input cell
// over a horizontal wire crossed onto the cell's vertical wire, an op-amp or SAR of a
// CAB beside the cell on a local input, one further away over a global output.
void Router::HandleOutputCellBranch(vIOCell& cell, int cellCode, int SourceEndLocation,
                                    int SourceKind, const std::string& SourceEndNode,
                                    int SourceEndCamId, int SourceEndCab) {
    const bool cell2 = cellCode == vEnums::OUTPUTCELL2;
    // A cell selects one input: it keeps its first source, and a second one (a
    // comparator too) cannot be connected as well.
    if (cell.vmSelectedInput != 0) {
        ReportRoutingFailure(tags::kWicSecondSource);
        return;
    }
    if (SourceKind == vEnums::COMP) {
        if (!GlobalRouteToOutputCell(cell2 ? "GlobalOutV1" : "GlobalOutV2", cellCode,
                                     SourceEndLocation, SourceEndNode, SourceEndCamId,
                                     SourceEndCab))
            ReportRoutingFailure(cell2 ? tags::kWicCompToOutputCell2 : tags::kWicGlobalRouteToCell);
        return;
    }
    if (IsInputCell(SourceEndLocation)) {
        vConnectOutputCell(SourceEndLocation, cellCode, SourceEndNode, SourceEndCamId);
        return;
    }
    // The local inputs of each cell by source location and kind (op-amp 1, op-amp 2,
    // SAR); 0 where the source does not reach the cell directly.
    struct Direct {
        int location;
        int opAmp1, opAmp2, sar;
    };
    static const Direct kCell2[] = {{vEnums::CL01, vEnums::VL1, vEnums::VL2, vEnums::VL3},
                                    {vEnums::CL11, vEnums::VL6, vEnums::VL7, 0},
                                    {vEnums::CL00, 0, 0, vEnums::VL3}};
    static const Direct kCell1[] = {{vEnums::CL11, vEnums::VL1, vEnums::VL2, vEnums::VL3},
                                    {vEnums::CL01, vEnums::VL4, vEnums::VL5, 0},
                                    {vEnums::CL10, 0, 0, vEnums::VL3}};
    for (const Direct& row : cell2 ? kCell2 : kCell1) {
        if (row.location != SourceEndLocation)
            continue;
        int code = SourceKind == vEnums::OPAMP1   ? row.opAmp1
                   : SourceKind == vEnums::OPAMP2 ? row.opAmp2
                   : SourceKind == vEnums::SAR    ? row.sar
                                                  : 0;
        if (code != 0) {
            cell.vmSelectedInput = code;
            return;
        }
    }
    bool opAmp = SourceKind == vEnums::OPAMP1 || SourceKind == vEnums::OPAMP2;
    if (opAmp && (SourceEndLocation == vEnums::CL10 || SourceEndLocation == vEnums::CL00)) {
        if (!GlobalRouteToOutputCell(cell2 ? "GlobalOutV1" : "GlobalOutV2", cellCode,
                                     SourceEndLocation, SourceEndNode, SourceEndCamId,
                                     SourceEndCab))
            ReportRoutingFailure(tags::kWicGlobalRouteToCell);
        return;
    }
    ReportRoutingFailure(cell2 ? tags::kWicOutputCell2NoInput : tags::kWicOutputCell1NoInput);
}

// The source drives its column's vertical wire through `name`; the cell reads it as
// VG1 from the left column, VG2 from the right. False when the wire is not free.
bool Router::GlobalRouteToOutputCell(const char* name, int cellCode, int SourceEndLocation,
                                     const std::string& SourceEndNode, int SourceEndCamId,
                                     int SourceEndCab) {
    if (!vCheckSourceEndAssocNodesAvailability(name, SourceEndNode, SourceEndCamId, SourceEndCab,
                                               SourceEndLocation, cellCode))
        return false;
    vAugmentSourceEndAssocNodes(name, SourceEndNode, SourceEndCamId, SourceEndCab,
                                SourceEndLocation, cellCode);
    vIOCell& cell = cellCode == vEnums::OUTPUTCELL2 ? *vmOutputCell2 : *vmOutputCell1;
    cell.vmSelectedInput = LeftColumn(SourceEndLocation) ? vEnums::VG1 : vEnums::VG2;
    return true;
}

void Router::vConnectOutputCell(int SourceEndLocation, int cellCode, std::string SourceEndNode,
                                int SourceEndCamId) {
    RouterTraceScope trace("Router:vConnectOutputCell");
    vIOCell* cell = cellCode == vEnums::OUTPUTCELL2   ? vmOutputCell2
                    : cellCode == vEnums::OUTPUTCELL1 ? vmOutputCell1
                                                      : nullptr;
    if (!cell)
        return;
    if (cell->vmSelectedInput != 0) {
        ReportRoutingFailure(tags::kWicOutputCellDriven);
        return;
    }
    // Output cell 2 reads vertical wires 1 and 3, output cell 1 wires 2 and 4.
    const int first = cellCode == vEnums::OUTPUTCELL2 ? 1 : 2;
    for (int side : {vEnums::RIGHT, vEnums::LEFT})
        for (int v = first; v <= 4; v += 2)
            for (int h = 1; h <= 4; ++h) {
                vGlobalWire& wire = *vmGlobalHorizWire[h];
                if (wire.vmUse != 0 &&
                    !(wire.vmSourceNode == SourceEndNode && wire.vmSourceCamId == SourceEndCamId))
                    continue;
                if (!vGlobalCrossover(vEnums::H2V, h, v, side))
                    continue;
                wire.vmUse = SourceEndLocation;
                wire.vmSourceNode = SourceEndNode;
                wire.vmSourceCamId = SourceEndCamId;
                cell->vmSelectedInput = v <= 2 ? vEnums::VG1 : vEnums::VG2;
                return;
            }
    // No wire combination is free: the cell would stay undriven.
    ReportRoutingFailure(tags::kWicOutputCellNoWire);
}

} // namespace router
