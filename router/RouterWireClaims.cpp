// The first family's checks and claims of a wire-interconnection candidate, and the
// global crossover of both families' base router. A check changes nothing; a claim
// only adds (a wire, multiplexer, flag or associated node, once taken, stays taken
// for the run). A wire that carries the same source (node name and CAM id) or a
// multiplexer that selects the same input is shared.
//
// Wires by location (see RouterWires.cpp): a CAB's row wires are 1, 2 (top row) or
// 3, 4 (bottom row), its column wires 1, 2 (left column) or 3, 4 (right column).
#include "router/Router.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"

namespace router {

namespace {

// These four names are the ones that go through a CAB's right or left multiplexer; the
// receiving-end check and claim both use this test to choose that path.
bool IsGlobalInput(std::string_view name) {
    return name == "GI-V1" || name == "GI-V2" || name == "GI-H1" || name == "GI-H2";
}

// Name and CAM id must both match, because a node is identified by the pair, as in
// FindCamNodeTree.
bool Carries(const vGlobalWire& wire, const std::string& node, int camId) {
    return wire.vmSourceNode == node && wire.vmSourceCamId == camId;
}

// Overwrites whatever the wire held, without a test. Callers must first know that the wire is free
// or carries the same source.
void ClaimWire(vGlobalWire& wire, int use, const std::string& node, int camId) {
    wire.vmUse = use;
    wire.vmSourceNode = node;
    wire.vmSourceCamId = camId;
}

// Any value other than the two top locations counts as the bottom row, so callers test the range
// of the location first. The same holds for LeftColumn.
bool TopRow(int location) {
    return location == vEnums::CL01 || location == vEnums::CL11;
}

bool LeftColumn(int location) {
    return location == vEnums::CL01 || location == vEnums::CL00;
}

// "GlobalOutV1" -> {vertical, 1}; "GlobalOutH2" -> {horizontal, 2}; k 0 for any other.
struct GlobalOutput {
    bool vertical = false;
    int k = 0;
};

// The length is tested first, so the reads at positions 9 and 10 stay inside the name. Callers
// take k 0 as "not a global output".
GlobalOutput ParseGlobalOutput(std::string_view name) {
    GlobalOutput out;
    if (name.size() == 11 && name.substr(0, 9) == "GlobalOut" &&
        (name[10] == '1' || name[10] == '2') && (name[9] == 'V' || name[9] == 'H')) {
        out.vertical = name[9] == 'V';
        out.k = name[10] - '0';
    }
    return out;
}

// "GHW1" to "GHW4": the wire number, else 0.
int ParseGhw(std::string_view name) {
    return name.size() == 4 && name.substr(0, 3) == "GHW" && name[3] >= '1' && name[3] <= '4'
               ? name[3] - '0'
               : 0;
}

// "ToInputCell<x>FromGHW<n>" and "ToInputCell<x>FromInputCell<y>": x and n (or y).
bool ParseInputCellName(std::string_view name, std::string_view middle, int& x, int& n) {
    // "ToInputCell2FromGHW3" with the middle "FromGHW" has 11 + 1 + 7 + 1 = 20 characters and
    // gives x = 2 and n = 3. Both outputs stay untouched when the name does not fit.
    constexpr std::string_view kTo = "ToInputCell";
    if (name.size() != kTo.size() + 1 + middle.size() + 1 || name.substr(0, kTo.size()) != kTo ||
        name.substr(kTo.size() + 1, middle.size()) != middle)
        return false;
    char a = name[kTo.size()], b = name.back();
    if (a < '1' || a > '4' || b < '1' || b > '4')
        return false;
    x = a - '0';
    n = b - '0';
    return true;
}

} // namespace

// Searches only the trees of the given CAB and returns the first match. A CAB number outside 1 to
// 4, such as the 0 of an input cell, gives null, so callers that test the result may then index
// vmCabs with cab - 1.
vtNodeTree* Router::FindCamNodeTree(int cab, const std::string& node, int camId) {
    if (cab < 1 || cab > 4)
        return nullptr;
    for (auto& t : vmIPModNodeTreeArray[cab - 1])
        if (t->vtNodeID == node && t->vtSubNetListID == camId)
            return t.get();
    return nullptr;
}

// Only the name and the receiving CAB count. A global input passes when one of the two
// multiplexers is free or already selects it; which side it gets is decided in
// vAugmentRecvngEndAssocNodes.
bool Router::vCheckRecvngEndAssocNodesAvailability(std::string name, int, int RecvngEndCab,
                                                   std::string, int, std::string) {
    RouterTraceScope trace("Router:vCheckRecvngEndAssocNodesAvailability");
    if (!IsGlobalInput(name))
        return true;
    if (RecvngEndCab < 1 || RecvngEndCab > 4)
        return false;
    const vCab& cab = *vmCabs[RecvngEndCab - 1];
    return cab.vmRightGimInput.empty() || cab.vmLeftGimInput.empty() ||
           cab.vmRightGimInput == name || cab.vmLeftGimInput == name;
}

// Turns the name into a wire number and asks whether this source may have that wire. A "GlobalOut"
// name is relative to the CAB's location, a "GHW" name gives the horizontal wire directly, and any
// other name is refused.
bool Router::vCheckSourceEndAssocNodesAvailability(std::string name, std::string SourceEndNode,
                                                   int SourceEndCamId, int SourceEndCab,
                                                   int SourceEndLocation, int) {
    RouterTraceScope trace("Router:vCheckSourceEndAssocNodesAvailability");
    if (GlobalOutput out = ParseGlobalOutput(name); out.k != 0) {
        if (SourceEndLocation < vEnums::CL01 || SourceEndLocation > vEnums::CL00 ||
            SourceEndCab < 1 || SourceEndCab > 4)
            return false;
        const vCab& cab = *vmCabs[SourceEndCab - 1];
        const vGlobalWire* wire;
        bool flag;
        // The names count 1 and 2 within a row or column, the wires 1 to 4 across the chip. In the
        // right column "GlobalOutV1" is vertical wire 2 + 1 = 3; its flag sits in the CAB's array
        // counted from 0.
        if (out.vertical) {
            wire = vmGlobalVertWire[(LeftColumn(SourceEndLocation) ? 0 : 2) + out.k];
            flag = cab.vmGlobalOutV[out.k - 1];
        } else {
            wire = vmGlobalHorizWire[(TopRow(SourceEndLocation) ? 0 : 2) + out.k];
            flag = cab.vmGlobalOutH[out.k - 1];
        }
        // A free wire also needs a clear output flag in the CAB, while a wire that carries the
        // same source is accepted whatever the flag says.
        return (wire->vmUse == 0 && !flag) || Carries(*wire, SourceEndNode, SourceEndCamId);
    }
    if (int n = ParseGhw(name)) {
        const vGlobalWire& wire = *vmGlobalHorizWire[n];
        return wire.vmUse == 0 || Carries(wire, SourceEndNode, SourceEndCamId);
    }
    return false;
}

// Joins horizontal wire h and vertical wire v through one multiplexer of the CAB where they cross;
// for h = 2 and v = 3 that is the CAB at CL11. It checks and claims in one call: every refusal
// comes before the first write, so false leaves all records as they were.
bool Router::vGlobalCrossover(int kind, int h, int v, int side) {
    RouterTraceScope trace("Router:vGlobalCrossover");
    if (h < 1 || h > 4 || v < 1 || v > 4 || (kind != vEnums::H2V && kind != vEnums::V2H) ||
        (side != vEnums::RIGHT && side != vEnums::LEFT))
        return false;
    // The wires cross at the CAB of the horizontal wire's row and the vertical
    // wire's column.
    const int location =
        h <= 2 ? (v <= 2 ? vEnums::CL01 : vEnums::CL11) : (v <= 2 ? vEnums::CL00 : vEnums::CL10);
    // After a failed placement no CAB may sit there: nothing can cross.
    const int crossingCab = vmCabCompassCMCabNumCorrelation[location];
    if (crossingCab < 1 || crossingCab > 4)
        return false;
    vCab& cab = *vmCabs[crossingCab - 1];
    const bool right = side == vEnums::RIGHT;
    // The code combines side and location, so a repeated call for the same multiplexer finds its
    // own mark on the driven wire and passes.
    const int owner = (right ? vEnums::OWNER_RIGHT : vEnums::OWNER_LEFT) + location;
    // The input is named after the driving wire's place in its pair: with H2V, h = 4 is even and
    // selects "GI-H2".
    const char* input =
        kind == vEnums::H2V ? (h % 2 ? "GI-H1" : "GI-H2") : (v % 2 ? "GI-V1" : "GI-V2");
    std::string& multiplexer = right ? cab.vmRightGimInput : cab.vmLeftGimInput;
    if (!multiplexer.empty() && multiplexer != input)
        return false;
    // H2V drives the vertical wire and V2H the horizontal one. The cast makes both arms a
    // vGlobalWire reference, so the claim below writes to the wire itself.
    vGlobalWire& driven = kind == vEnums::H2V ? static_cast<vGlobalWire&>(*vmGlobalVertWire[v])
                                              : *vmGlobalHorizWire[h];
    if (driven.vmUse != 0 && driven.vmUse != owner)
        return false;
    multiplexer = input;
    driven.vmUse = owner;
    // Right GI-H1, GI-H2, GI-H3, GI-V1, GI-V2, then the left ones.
    const int base = right ? 0 : 5;
    // Both crossing wires are flagged, whichever of them drives. For the left side with h = 3 and
    // v = 2 the flags are 5 + 0 = 5 and 5 + 4 = 9.
    cab.vmGimCrossover[base + (h % 2 ? 0 : 1)] = true;
    cab.vmGimCrossover[base + (v % 2 ? 3 : 4)] = true;
    return true;
}

// The form of the name decides the path. The two "ToInputCell" forms mark global wire use and
// return early; any other name is added to the receiving node's tree, and then a multiplexer is
// chosen for a global input and capacitors are marked for a reference source.
bool Router::vAugmentRecvngEndAssocNodes(std::string name, int SourceType, int RecvngEndCab,
                                         std::string RecvngEndNode, int RecvngEndCamId,
                                         int SourceEndCab, std::string SourceEndNode,
                                         int SourceEndCamId) {
    RouterTraceScope trace("Router:vAugmentRecvngEndAssocNodes");
    int x = 0, n = 0;
    if (ParseInputCellName(name, "FromGHW", x, n)) {
        vmInputCellGlobalWireUse[x][n] = true;
        return true;
    }
    if (name.find("FromInputCell") != std::string::npos) {
        int y = 0;
        // A cell wired to itself has no wire to take.
        if (!ParseInputCellName(name, "FromInputCell", x, y) || x == y) {
            ReportRoutingFailure(tags::kWicInputCellToInputCell);
            return false;
        }
        // The first wire of each row is tried before the second of either, so wire 3 is taken
        // ahead of wire 2.
        for (int wire : {1, 3, 2, 4}) {
            vGlobalWire& w = *vmGlobalHorizWire[wire];
            if (w.vmUse != 0 && !Carries(w, SourceEndNode, SourceEndCamId))
                continue;
            int use = w.vmUse;
            // A source that is itself an input cell is recorded by its own code: "InputCell3"
            // gives INPUTCELL1 + 2, which relies on the four codes being consecutive. For any
            // other source the wire keeps the code it has.
            if (SourceEndCab == 0 && SourceEndNode.size() == 10 &&
                SourceEndNode.compare(0, 9, "InputCell") == 0 && SourceEndNode[9] >= '1' &&
                SourceEndNode[9] <= '4')
                use = vEnums::INPUTCELL1 + (SourceEndNode[9] - '1');
            ClaimWire(w, use, SourceEndNode, SourceEndCamId);
            // Both ends are marked on the same wire: x is the receiving cell, y the sending one.
            vmInputCellGlobalWireUse[x][wire] = true;
            vmInputCellGlobalWireUse[y][wire] = true;
            return true;
        }
        // Every horizontal wire carries another signal.
        ReportRoutingFailure(tags::kWicInputCellToInputCell);
        return false;
    }

    // This test comes before the first change and also covers the CAB number, which indexes vmCabs
    // below.
    vtNodeTree* tree = FindCamNodeTree(RecvngEndCab, RecvngEndNode, RecvngEndCamId);
    if (!tree)
        return false;
    tree->vtAssociatedNodes.push_back(name);
    vCab& cab = *vmCabs[RecvngEndCab - 1];

    if (IsGlobalInput(name)) {
        std::string& r = cab.vmRightGimInput;
        std::string& l = cab.vmLeftGimInput;
        // A node already joined to something other than a capacitor's bottom plate,
        // its switch bank or a global input needs the multiplexer output to itself.
        bool busy = false;
        // The name just added contains "GI-" and so does not make its own node busy. An "RGIM-Out"
        // or "LGIM-Out" from an earlier claim does, because neither contains "GI-".
        for (const std::string& a : tree->vtAssociatedNodes)
            if (a.find("_BP") == std::string::npos && a.find("_LSB") == std::string::npos &&
                a.find("GI-") == std::string::npos)
                busy = true;
        bool takeRight = false, takeLeft = false;
        // The right side is skipped when the left already selects this input, so that the left one
        // is shared instead of using up both.
        if ((r.empty() || r == name) && l != name) {
            if (busy) {
                if (cab.vmRightGimRoutedInput.empty() || cab.vmRightGimRoutedInput == name) {
                    cab.vmRightGimRoutedInput = name;
                    takeRight = true;
                }
            } else if (!l.empty() || r == name) {
                // A node that is not busy goes right only if the left is occupied or the right
                // already selects the input. With both empty, the first such input goes left and a
                // different second one goes right; a busy node tries the right first.
                takeRight = true;
            }
        }
        if (!takeRight) {
            bool eligible = (l.empty() || l == name) && r != name;
            if (eligible && busy) {
                eligible = cab.vmLeftGimRoutedInput.empty() || cab.vmLeftGimRoutedInput == name;
                if (eligible)
                    cab.vmLeftGimRoutedInput = name;
            }
            if (eligible)
                takeLeft = true;
            else
                ReportRoutingFailure(tags::kWicNoMultiplexer);
        }
        if (takeRight) {
            // This comparison must come before the assignment below, otherwise the first claim
            // would already count as shared.
            if (r == name)
                cab.vmRightGimShared = true;
            tree->vtAssociatedNodes.push_back("RGIM-Out");
            r = name;
        } else if (takeLeft) {
            if (l == name)
                cab.vmLeftGimShared = true;
            tree->vtAssociatedNodes.push_back("LGIM-Out");
            l = name;
        }
    }

    if (SourceType == vEnums::POSREF || SourceType == vEnums::NEGREF) {
        const bool pos = SourceType == vEnums::POSREF;
        const auto& br = tree->vtBranches;
        // The branches are stored in threes, with the type word second and the instance id third.
        // The bound i + 2 skips an incomplete last group; six entries are read at i = 0 and i = 3.
        for (std::size_t i = 0; i + 2 < br.size(); i += 3) {
            if (br[i + 1] != "dynswitch3" && br[i + 1] != "dynswitch2" && br[i + 1] != "cap")
                continue;
            for (auto& c : vmIPModComponentArray[RecvngEndCab - 1])
                if (c->vtSubNetListID == tree->vtSubNetListID &&
                    (c->vtAssociatedType == "lsb" || c->vtAssociatedType == "cap") &&
                    c->vtInstanceID == br[i + 2]) {
                    // The word is appended to the component's own token line, so everything that
                    // reads that line sees it. The CAB's reference flag is set even when the
                    // component has no tokens.
                    if (c->vtTokens)
                        c->vtTokens->push_back(pos ? "PosRef" : "NegRef");
                    (pos ? cab.vmPosRefUsed : cab.vmNegRefUsed) = true;
                    break;
                }
        }
    }
    return true;
}

// Has two paths. An input cell that feeds the far side claims a row wire and touches no node tree;
// any other source gets the name in its node tree and, for a global output, claims the wire that
// the name stands for at its location.
bool Router::vAugmentSourceEndAssocNodes(std::string name, std::string SourceEndNode,
                                         int SourceEndCamId, int SourceEndCab,
                                         int SourceEndLocation, int RecvngEndLocation) {
    RouterTraceScope trace("Router:vAugmentSourceEndAssocNodes");
    // An input cell feeding a CAB on the far side drives a wire of that CAB's row;
    // the check made just before on the named wire makes the first free one that wire.
    const bool westCell =
        SourceEndLocation == vEnums::INPUTCELL1 || SourceEndLocation == vEnums::INPUTCELL2;
    const bool eastCell =
        SourceEndLocation == vEnums::INPUTCELL3 || SourceEndLocation == vEnums::INPUTCELL4;
    // Stays 0 unless cell and receiving CAB are on opposite sides. An east cell feeding CL01 gets
    // 1 and so tries wires 1 and 2; a west cell feeding CL10 gets 3 and tries wires 3 and 4.
    int firstWire = 0;
    if ((RecvngEndLocation == vEnums::CL01 && eastCell) ||
        (RecvngEndLocation == vEnums::CL11 && westCell))
        firstWire = 1;
    else if ((RecvngEndLocation == vEnums::CL00 && eastCell) ||
             (RecvngEndLocation == vEnums::CL10 && westCell))
        firstWire = 3;
    if (firstWire) {
        for (int wire : {firstWire, firstWire + 1}) {
            vGlobalWire& w = *vmGlobalHorizWire[wire];
            if (w.vmUse == 0 || Carries(w, SourceEndNode, SourceEndCamId)) {
                ClaimWire(w, SourceEndLocation, SourceEndNode, SourceEndCamId);
                return true;
            }
        }
        return false;
    }

    vtNodeTree* tree = FindCamNodeTree(SourceEndCab, SourceEndNode, SourceEndCamId);
    if (!tree)
        return false;
    // A source that feeds several receiving ends comes here once for each, so the name is added
    // only if it is absent.
    AddStringIfAbsent(tree->vtAssociatedNodes, name);
    vCab& cab = *vmCabs[SourceEndCab - 1];
    GlobalOutput out = ParseGlobalOutput(name);
    // A name that is no global output needs only its entry in the tree. The location test must
    // stay ahead of LeftColumn and TopRow, which accept any value.
    if (out.k == 0 || SourceEndLocation < vEnums::CL01 || SourceEndLocation > vEnums::CL00)
        return true;
    // Nothing is tested from here on: vCheckSourceEndAssocNodesAvailability must have accepted the
    // same name, source and location, or another signal's wire would be overwritten. The wire
    // number is worked out as in that check and the two must stay in step; "GlobalOutH2" in the
    // bottom row is wire 2 + 2 = 4 in both.
    if (out.vertical) {
        cab.vmGlobalOutV[out.k - 1] = true;
        ClaimWire(*vmGlobalVertWire[(LeftColumn(SourceEndLocation) ? 0 : 2) + out.k],
                  SourceEndLocation, SourceEndNode, SourceEndCamId);
    } else {
        cab.vmGlobalOutH[out.k - 1] = true;
        ClaimWire(*vmGlobalHorizWire[(TopRow(SourceEndLocation) ? 0 : 2) + out.k],
                  SourceEndLocation, SourceEndNode, SourceEndCamId);
    }
    return true;
}

} // namespace router
