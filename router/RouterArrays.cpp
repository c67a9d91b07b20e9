// Component and node-tree arrays per CAB, and the pairing of every CAM component
// with the chip component that implements it.
#include "router/Router.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"

#include <algorithm>

namespace router {

namespace {

// The second pass of the pairing uses this to spot a capacitor on a switch's common node, so a new
// capacitor type must be added here as well as to the recognised types.
bool IsCapType(std::string_view type) {
    return type == "cap" || type == "capcomp1" || type == "capcomp2";
}

// Tokens a component line of `type` needs: the tokens its nodes and value are read
// from. Lines from CAM text that are shorter are a routing failure.
std::size_t MinimumTokens(std::string_view type) {
    // The count is the highest token index read plus one: a "comp" line is read up to token 4, its
    // second input node or a clock word, so it needs 5 tokens.
    if (type == "comp" || type == "dynswitch3" || type == "lsb" || type == "usb")
        return 5;
    if (type == "cap" || type == "opamp" || type == "dynswitch2" || type == "fb" ||
        IsCapType(type) || type == "SAR")
        return 4;
    // Other types name no nodes here; the type word and the instance id are enough.
    return 2;
}

} // namespace

// CABs count from 1 and the member arrays from 0, so the range test must come before the cab - 1
// index. The pointer refers to a member of this router, which keeps ownership.
Router::ComponentArray* Router::vtWhichComponentArray(int kind, int cab) {
    RouterTraceScope trace("Router:vtWhichComponentArray");
    if (cab < 1 || cab > 4)
        return nullptr;
    if (kind == kKindChip)
        return &vmChipComponentArray[cab - 1];
    if (kind == kKindIPModule)
        return &vmIPModComponentArray[cab - 1];
    return nullptr;
}

Router::NodeTreeArray* Router::vtWhichNodeTreeArray(int kind, int cab) {
    RouterTraceScope trace("Router:vtWhichNodeTreeArray");
    if (cab < 1 || cab > 4)
        return nullptr;
    if (kind == kKindChip)
        return &vmChipNodeTreeArray[cab - 1];
    if (kind == kKindIPModule)
        return &vmIPModNodeTreeArray[cab - 1];
    return nullptr;
}

// Turns each recognised line of one netlist into a vtComponent and files its nodes in the node
// trees of the same kind and CAB. Chip lines come from the router's own chip netlist, CAM lines
// from the current sub-netlist. A CAB or kind without an array adds nothing.
void Router::vtAddToComponentAndNodeTreeArrays(int kind, int cab, int subNetListId,
                                               const std::string& camName) {
    RouterTraceScope trace("Router::vtAddToComponentAndNodeTreeArrays");
    // vtAddToNodeTree takes the CAB, sub-netlist id and CAM name from these members rather than
    // from parameters, so they must be set before the first line is handled.
    vmCurrentCMCabID = cab;
    vmCurrentSubNetListID = subNetListId;
    vmCurrentCamName = camName;
    ComponentArray* target = vtWhichComponentArray(kind, cab);
    if (!target)
        return;
    TokenizedNetList& lines = kind == kKindChip ? vtChipNetList : vtCurrentSubNetList;
    // This gets the token lists by reference and must run before the loop, which builds components
    // and nodes from the lines as it leaves them.
    if (kind == kKindIPModule)
        vtIPMSubNetListPreProcessing(lines, cab, subNetListId);

    for (auto& l : lines) {
        TokenArray& line = *l;
        // The size test guards the reads of tokens 0 and 1. Lines of unknown type are passed over
        // silently, unlike a recognised line that is too short, which is a routing failure.
        if (line.size() < 2 || !(FindStringInArray(m_RecognizedCamComponentTypes, line[0]) ||
                                 FindStringInArray(m_RecognizedChipComponentTypes, line[0])))
            continue;
        if (line.size() < MinimumTokens(line[0])) {
            ReportRoutingFailure(tags::kComponentShort);
            // Only this line is dropped; the remaining lines are still added, though the reported
            // failure makes the whole run end with -1.
            continue;
        }
        auto component = std::make_unique<vtComponent>();
        component->vtKind = kind;
        component->vtInstanceID = line[1];
        component->vtCMCabID = cab;
        component->vtCamName = camName;
        component->vtType = line[0];
        if (kind == kKindIPModule) {
            component->vtSubNetListID = subNetListId;
            // Collects the clock numbers 0 to 5 named anywhere on the line, each once per CAB even
            // when several sub-netlists use it. Clocks on a look-up table's line are not counted.
            if (line[0] != "LUT")
                for (int n = 0; n <= 5; ++n)
                    if (FindStringInArray(line, "clock" + std::to_string(n))) {
                        auto& used = vmCabs[cab - 1]->vmUsedClocks;
                        if (std::find(used.begin(), used.end(), n) == used.end())
                            used.push_back(n);
                    }
        }
        component->ParseNodes(&line);
        vtAddComponentNodes(kind, line);
        target->push_back(std::move(component));
    }
}

// The role words stored here are read again by the pairing, which compares against "topNode" to
// choose a capacitor's plate. A type without a branch below adds no nodes.
void Router::vtAddComponentNodes(int kind, const TokenArray& line) {
    const std::string& type = line[0];
    const std::string& id = line[1];
    auto add = [&](std::size_t token, const char* role) {
        if (token < line.size())
            vtAddToNodeTree(line[token], role, type, id, kind);
    };
    if (IsCapType(type)) {
        add(2, "topNode");
        add(3, "bottomNode");
    } else if (type == "opamp" || type == "SAR") {
        add(2, "outputNode");
        add(3, "inputNode");
    } else if (type == "comp") {
        add(2, "outputNode");
        add(3, "inputNode1");
        // Token 4 of a comparator is either its second input or, with a single input, already a
        // clock word, which must not become a node.
        if (line.size() > 4 && !IsClockWord(line[4]))
            add(4, "inputNode2");
    } else if (type == "dynswitch2" || type == "fb") {
        add(2, "commonNode");
        add(3, "primaryNode");
    } else if (type == "dynswitch3" || type == "usb" || type == "lsb") {
        add(2, "commonNode");
        add(3, "primaryNode");
        add(4, "secondaryNode");
    }
}

// A tree is identified by node name, CAB and sub-netlist id together, so equal node names in two
// sub-netlists of one CAB stay separate trees.
void Router::vtAddToNodeTree(const std::string& node, const char* relationship,
                             const std::string& type, const std::string& instanceId, int kind) {
    NodeTreeArray* trees = vtWhichNodeTreeArray(kind, vmCurrentCMCabID);
    if (!trees)
        return;
    vtNodeTree* tree = nullptr;
    for (auto& t : *trees)
        if (t->vtNodeID == node && t->vtCMCabID == vmCurrentCMCabID &&
            t->vtSubNetListID == vmCurrentSubNetListID) {
            tree = t.get();
            break;
        }
    if (!tree) {
        auto created = std::make_unique<vtNodeTree>();
        created->vtNodeID = node;
        created->vtCMCabID = vmCurrentCMCabID;
        created->vtSubNetListID = vmCurrentSubNetListID;
        created->vtCamName = vmCurrentCamName;
        tree = created.get();
        trees->push_back(std::move(created));
    }
    // Branches lie flat in groups of three: role, type, instance id. A node shared by a capacitor
    // and a switch holds six strings and a count of 2, with the types at indexes 1 and 4; the
    // pairing relies on this layout.
    tree->vtBranches.push_back(relationship);
    tree->vtBranches.push_back(type);
    tree->vtBranches.push_back(instanceId);
    ++tree->vtBranchCount;
}

// Pairs the CAM components of sub-netlist s in CAB c, which must be 1 to 4 as it indexes directly.
// Both kinds of arrays must be filled first. The second pass needs the op-amp and capacitor
// partners found by the first, so the passes cannot be swapped.
void Router::vtCorrelateComponentsAndNodes1(int c, int s) {
    RouterTraceScope trace("Router:vtCorrelateComponentsAndNodes1");
    vmCurrentCMCabID = c;
    vmCurrentSubNetListID = s;
    ComponentArray& ipComponents = vmIPModComponentArray[c - 1];
    ComponentArray& chipComponents = vmChipComponentArray[c - 1];

    // First pass: the first free chip component of the same type; comparator
    // capacitors 1 and 2 are tied to C1 and C2.
    for (auto& ip : ipComponents) {
        if (ip->vtSubNetListID != s)
            continue;
        for (auto& chip : chipComponents) {
            // A non-empty associated id marks a chip component as taken, also by an earlier
            // sub-netlist of this CAB. A CAM component that finds no free one stays unpaired
            // without a report here.
            if (!chip->vtAssociatedInstanceID.empty())
                continue;
            if (chip->vtType == ip->vtType ||
                (ip->vtType == "capcomp1" && chip->vtInstanceID == "C1") ||
                (ip->vtType == "capcomp2" && chip->vtInstanceID == "C2")) {
                vtPairComponents(*ip, *chip, false);
                break;
            }
        }
    }

    auto chipById = [&](std::string_view id) -> vtComponent* {
        for (auto& chip : chipComponents)
            if (chip->vtInstanceID == id)
                return chip.get();
        return nullptr;
    };

    // Second pass: dynamic switches go with the feedback switch of their op-amp or the
    // switch bank on the plate of their capacitor.
    for (auto& ip : ipComponents) {
        if (ip->vtSubNetListID != s || ip->vtNodes.size() < 2)
            continue;
        if (ip->vtType == "dynswitch2") {
            const std::string& a = ip->vtNodes[0];
            const std::string& b = ip->vtNodes[1];
            for (auto& op : ipComponents) {
                if (op->vtSubNetListID != s || op->vtType != "opamp" || op->vtNodes.size() < 2)
                    continue;
                // With op-amp nodes (n7, n8), a switch on (n8, n7) is straight and one on (n7, n8)
                // is reversed. Swapping the reversed one makes n8 meet the feedback switch's first
                // node in both cases.
                bool straight = op->vtNodes[0] == b && op->vtNodes[1] == a;
                bool reversed = op->vtNodes[0] == a && op->vtNodes[1] == b;
                if (!straight && !reversed)
                    continue;
                // Only the op-amp across the switch decides; unpaired, the switch stays so.
                const std::string& partner = op->vtAssociatedInstanceID;
                vtComponent* target = partner == "OA1"   ? chipById("FB1")
                                      : partner == "OA2" ? chipById("FB2")
                                                         : nullptr;
                if (target)
                    vtPairComponents(*ip, *target, reversed);
                break;
            }
        } else if (ip->vtType == "dynswitch3") {
            const std::string& common = ip->vtNodes[0];
            std::string capId, role;
            // Only the first two branches of the common node are examined, the first taking
            // precedence. If neither is a capacitor, capId stays empty and the switch is left
            // unpaired.
            for (auto& tree : vmIPModNodeTreeArray[c - 1]) {
                if (tree->vtNodeID != common || tree->vtSubNetListID != s)
                    continue;
                const auto& br = tree->vtBranches;
                if (br.size() >= 3 && IsCapType(br[1])) {
                    role = br[0];
                    capId = br[2];
                } else if (br.size() >= 6 && IsCapType(br[4])) {
                    role = br[3];
                    capId = br[5];
                }
                break;
            }
            if (capId.empty())
                continue;
            std::string plate;
            // Translates the CAM capacitor's plate into a chip node: if it was paired with C3 and
            // the switch sits on its top node, plate becomes C3's first node. The sub-netlist id
            // is compared too, since an instance id alone could match another sub-netlist's
            // component.
            for (auto& chip : chipComponents)
                if (chip->vtSubNetListID == s && !chip->vtAssociatedInstanceID.empty() &&
                    chip->vtAssociatedInstanceID == capId && chip->vtNodes.size() >= 2) {
                    plate = role == "topNode" ? chip->vtNodes[0] : chip->vtNodes[1];
                    break;
                }
            if (plate.empty())
                continue;
            // The switch bank belonging to that plate is the one whose own common node, its first,
            // carries the same name.
            for (auto& chip : chipComponents)
                if ((chip->vtType == "lsb" || chip->vtType == "usb") && !chip->vtNodes.empty() &&
                    chip->vtNodes[0] == plate) {
                    vtPairComponents(*ip, *chip, false);
                    break;
                }
        }
    }
}

// Links both components and cross-references their node trees. The partner pointers are not
// owning; they stay valid while the arrays hold the components, even when an array grows. The
// current CAB and sub-netlist members must already match the pair.
void Router::vtPairComponents(vtComponent& ip, vtComponent& chip, bool reversed) {
    ip.vtPartner = &chip;
    chip.vtPartner = &ip;
    ip.vtAssociatedInstanceID = chip.vtInstanceID;
    ip.vtAssociatedType = chip.vtType;
    chip.vtAssociatedInstanceID = ip.vtInstanceID;
    chip.vtAssociatedType = ip.vtType;
    // The chip component takes over the CAM's sub-netlist id, value and token line, so later
    // lookups can start from the chip side alone.
    chip.vtSubNetListID = ip.vtSubNetListID;
    chip.vtValue = ip.vtValue;
    chip.vtTokens = ip.vtTokens;

    std::vector<std::pair<std::string, std::string>> pairs;
    const auto& in = ip.vtNodes;
    const auto& cn = chip.vtNodes;
    if (in.size() >= 2 && cn.size() >= 2) {
        // Nodes are matched by position, and `reversed` exchanges only the first two; a third node
        // always meets the third.
        pairs.emplace_back(reversed ? in[1] : in[0], cn[0]);
        pairs.emplace_back(reversed ? in[0] : in[1], cn[1]);
    } else if (!in.empty() && !cn.empty()) {
        pairs.emplace_back(in[0], cn[0]);
    }
    if (in.size() >= 3 && cn.size() >= 3)
        pairs.emplace_back(in[2], cn[2]);

    int cab = vmCurrentCMCabID;
    for (const auto& [n, m] : pairs) {
        for (auto& tree : vmIPModNodeTreeArray[cab - 1])
            if (tree->vtNodeID == n && tree->vtSubNetListID == vmCurrentSubNetListID)
                AddStringIfAbsent(tree->vtAssociatedNodes, m);
        // Chip trees are matched by name only, because their sub-netlist id is not yet that of the
        // CAM; it is set here. A chip node touched by several pairings collects every CAM node
        // name once.
        for (auto& tree : vmChipNodeTreeArray[cab - 1])
            if (tree->vtNodeID == m) {
                AddStringIfAbsent(tree->vtAssociatedNodes, n);
                tree->vtSubNetListID = vmCurrentSubNetListID;
            }
    }
}

// Searches from the chip side for the component paired with this CAM instance id and sub-netlist.
// Without a match the default-constructed result is returned.
vtComponentLocation Router::GetChipComponentLocation(std::string_view id, int s) const {
    RouterTraceScope trace("Router:GetChipComponentLocation");
    vtComponentLocation result;
    const vtComponent* found = nullptr;
    for (int cab = 1; cab <= 4 && !found; ++cab)
        for (auto& chip : vmChipComponentArray[cab - 1])
            if (chip->vtAssociatedInstanceID == id && chip->vtSubNetListID == s) {
                found = chip.get();
                break;
            }
    if (!found)
        return result;
    result.RamBank = found->vtRamBank;
    result.BitAddress = found->vtBitAddress;
    // The switch's text follows its clock word on the CAM's line.
    if (found->vtTokens) {
        // These tokens are the CAM's line, copied at pairing. A dynswitch3 has three nodes in
        // tokens 2 to 4 and its clock in 5, so its text is token 6; a dynswitch2 has one node
        // fewer, so token 5.
        if (found->vtAssociatedType == "dynswitch3")
            result.SwitchText = TokenOrEmpty(*found->vtTokens, 6);
        else if (found->vtAssociatedType == "dynswitch2")
            result.SwitchText = TokenOrEmpty(*found->vtTokens, 5);
    }
    const std::string& chipId = found->vtInstanceID;
    // Returns the digit of "C1" to "C8" followed by exactly `suffix`, else 0, which serves as "no
    // match" in the conditions below. The length test keeps "C3_LSB" from passing as plain "C3".
    auto capNumber = [&](std::string_view suffix) -> int {
        if (chipId.size() != 2 + suffix.size() || chipId[0] != 'C' || chipId[1] < '1' ||
            chipId[1] > '8' || chipId.compare(2, std::string::npos, suffix) != 0)
            return 0;
        return chipId[1] - '0';
    };
    // Element indexes run in blocks of eight: C3 gives 2, C3_LSB gives 8 + 3 - 1 = 10 and C3_USB
    // gives 18. The feedback switches and the comparator follow from 24.
    if (int n = capNumber("")) {
        result.ElementIndex = n - 1;
        result.BitWidth = 8;
    } else if (int n = capNumber("_LSB")) {
        result.ElementIndex = 8 + n - 1;
        result.BitWidth = 16;
    } else if (int n = capNumber("_USB")) {
        result.ElementIndex = 16 + n - 1;
        result.BitWidth = 16;
    } else if (chipId == "FB1" || chipId == "FB2") {
        result.ElementIndex = chipId == "FB1" ? 24 : 25;
        result.BitWidth = 8;
    } else if (chipId == "Comp") {
        result.ElementIndex = 26;
        result.BitWidth = vmChipFamily == "Nimb" ? 24 : 16;
    } else {
        // Any other chip component still reports its bank and address, but with index 28 and no
        // bit width.
        result.ElementIndex = 28;
        result.BitWidth = 0;
    }
    return result;
}

} // namespace router
