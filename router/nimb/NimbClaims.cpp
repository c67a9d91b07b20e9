// Second-family checks and claims of one wire-interconnection candidate: whether the
// chip resources it names are still free for the branch, and taking them once the
// candidate is accepted. Nothing claimed is ever released.
//
// Resources: the two global-input multiplexers and the local lines A and B of every
// CAB, the six horizontal and four vertical global wires, the crossovers where a
// horizontal wire meets a vertical one, and the IO cells' routing-matrix connections.
// A wire is free for a branch when nobody uses it or it already carries the branch's
// source (same node and CAM id).
//
// An IO cell's routing matrix is two four-bit selector fields, each holding one
// setting (a connection): a connection is free for a source when it carries nothing
// or that source, and no other setting of its field is in use.
#include "router/RouterNimb.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"

namespace router {

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool IsGlobalInput(std::string_view name) {
    return name == "GI-V1" || name == "GI-V2" || name == "GI-H1" || name == "GI-H2" ||
           name == "GI-H3";
}

// Index of a multiplexer input in vCab::vmGimCrossover, right side; +5 for the left.
int CrossoverFlag(std::string_view input) {
    const std::string_view inputs[] = {"GI-H1", "GI-H2", "GI-H3", "GI-V1", "GI-V2"};
    for (int i = 0; i < 5; ++i)
        if (input == inputs[i])
            return i;
    return 0;
}

} // namespace

// ---- Helpers -----------------------------------------------------------------------

RouterNimb::RoutingMatrixConnectionSTRC* RouterNimb::FindConnection(std::string_view name) {
    for (RoutingMatrixConnectionSTRC& c : m_aRoutingMatrixConnections)
        if (c.ConnectionName == name)
            return &c;
    return nullptr;
}

bool RouterNimb::ConnectionFreeFor(std::string_view name, const wicImplementation& r) {
    const RoutingMatrixConnectionSTRC* connection = FindConnection(name);
    if (!connection)
        return false;
    if (!connection->DrivingNode.empty() && (connection->DrivingNode != r.SourceEndNode ||
                                             connection->DrivingCamId != r.SourceEndCamId))
        return false;
    for (const RoutingMatrixConnectionSTRC& other : m_aRoutingMatrixConnections)
        if (&other != connection && other.Bank == connection->Bank &&
            other.FirstBitAddress == connection->FirstBitAddress && !other.DrivingNode.empty())
            return false;
    return true;
}

void RouterNimb::DriveConnection(RoutingMatrixConnectionSTRC& c, const wicImplementation& r) {
    c.DrivingNode = r.SourceEndNode;
    c.DrivingCamId = r.SourceEndCamId;
}

bool RouterNimb::HorizWireFreeFor(int wire, const wicImplementation& r) const {
    if (wire < 1 || wire > 6)
        return false;
    const vGlobalWire& w = *vmHorizWires[wire];
    return w.vmUse == 0 ||
           (w.vmSourceNode == r.SourceEndNode && w.vmSourceCamId == r.SourceEndCamId);
}

void RouterNimb::ClaimHorizWire(int wire, const wicImplementation& r) {
    if (wire < 1 || wire > 6)
        return;
    vGlobalWire& w = *vmHorizWires[wire];
    w.vmUse = r.SourceEndLocation;
    w.vmSourceNode = r.SourceEndNode;
    w.vmSourceCamId = r.SourceEndCamId;
}

vtNodeTree* RouterNimb::FindCamNodeTree(int cab, const std::string& node, int camId) {
    if (NodeTreeArray* trees = vtWhichNodeTreeArray(kKindIPModule, cab))
        for (const auto& tree : *trees)
            if (tree->vtNodeID == node && tree->vtSubNetListID == camId)
                return tree.get();
    return nullptr;
}

// The receiving end's claim needs its routing-matrix connection (an IO cell) or the
// node tree of the receiving CAM node (a CAB).
bool RouterNimb::ClaimTargetExists(const wicImplementation& r) {
    if (Contains(r.RecvngEndAssocNode, "IOCell"))
        return FindConnection(r.RecvngEndAssocNode) != nullptr;
    return FindCamNodeTree(r.RecvngEndCab, r.RecvngEndNode, r.RecvngEndCamId) != nullptr;
}

// ---- TryWic --------------------------------------------------------------------------

// A candidate is taken only when its receiving end can be claimed at all; without its
// connection or node tree no candidate of the branch can be, so the branch fails.
bool RouterNimb::TryWic(wicImplementation& r) {
    RouterTraceScope trace("RouterNimb:TryWic");
    if (!ClaimTargetExists(r)) {
        ReportRoutingFailure(tags::kNimbClaimTarget);
        vmWicClaimFailed = true;
        return false;
    }
    if (!vCheckRecvngEndAssocNodesAvailability(r)) {
        RouterTrace("<RecvngEndAssocNodeNotAvailable></RecvngEndAssocNodeNotAvailable>"
                    "</RouterNimb:TryWic> \n\n");
        return false;
    }
    const std::string sourceAssocNode = r.SourceEndAssocNode;
    const bool source = Contains(sourceAssocNode, "IOCell") ||
                        Contains(sourceAssocNode, "Global") || Contains(sourceAssocNode, "GHW") ||
                        Contains(r.RecvngEndAssocNode, "GHW");
    if (source && !vCheckSourceEndAssocNodesAvailability(r, sourceAssocNode, r.SourceEndNode)) {
        RouterTrace("<SourceEndAssocNodeNotAvailable></SourceEndAssocNodeNotAvailable>"
                    "</RouterNimb:TryWic> \n\n");
        return false;
    }
    if (r.CrossoverKind != 0 && !vGlobalCrossover(r.CrossoverKind, r.CrossoverHorizWire,
                                                  r.CrossoverVertWire, r.CrossoverSide)) {
        RouterTrace("<GlobalCrossoverNotAvailable></GlobalCrossoverNotAvailable>"
                    "</RouterNimb:TryWic> \n\n");
        return false;
    }
    vAugmentRecvngEndAssocNodes(r);
    if (source)
        vAugmentSourceEndAssocNodes(r, sourceAssocNode, r.SourceEndNode);
    return true;
}

// ---- Checks ---------------------------------------------------------------------------

bool RouterNimb::vCheckRecvngEndAssocNodesAvailability(wicImplementation& r) {
    RouterTraceScope trace("RouterNimb:vCheckRecvngEndAssocNodesAvailability");
    const std::string& node = r.RecvngEndAssocNode;
    const std::string& source = r.SourceEndAssocNode;
    const char* refused = "<C>A required shared input wasn't available.</C>\n"
                          "</RouterNimb:vCheckRecvngEndAssocNodesAvailability> \n";
    const bool inCab = r.RecvngEndCab >= 1 && r.RecvngEndCab <= 4;
    if (IsGlobalInput(node)) {
        if (!inCab)
            return false;
        const vCab& c = *vmCabs[r.RecvngEndCab - 1];
        if (c.vmRightGimInput.empty() || c.vmLeftGimInput.empty() || c.vmRightGimInput == node ||
            c.vmLeftGimInput == node)
            return true;
        RouterTrace(refused);
        return false;
    }
    if (Contains(source, "LI_A") && inCab) {
        const vCab& c = *vmCabs[r.RecvngEndCab - 1];
        return c.vmLIA.empty() ||
               (c.vmLIASourceLoc == r.SourceEndLocation && c.vmLIASourceCab == r.SourceEndCab &&
                c.vmLIASourceCamId == r.SourceEndCamId);
    }
    if (Contains(source, "LI_B") && inCab) {
        // Line B is not shared with an earlier branch of the same source.
        if (vmCabs[r.RecvngEndCab - 1]->vmLIB.empty())
            return true;
        RouterTrace(refused);
        return false;
    }
    // An IO cell receives over one setting of its routing matrix, from one source.
    if (Contains(node, "IOCell"))
        return ConnectionFreeFor(node, r);
    return true;
}

bool RouterNimb::vCheckSourceEndAssocNodesAvailability(wicImplementation& r, std::string sa,
                                                       std::string sourceNode) {
    RouterTraceScope trace("RouterNimb:vCheckSourceEndAssocNodesAvailability");
    const int location = r.SourceEndLocation;
    const bool row1 = location == vEnums::CL01 || location == vEnums::CL11;
    const bool row0 = location == vEnums::CL00 || location == vEnums::CL10;
    const bool leftColumn = location == vEnums::CL01 || location == vEnums::CL00;
    const bool rightColumn = location == vEnums::CL11 || location == vEnums::CL10;
    auto carries = [&](const vGlobalWire& w) {
        return w.vmSourceNode == sourceNode && w.vmSourceCamId == r.SourceEndCamId;
    };

    // A vertical global output: wire 1 or 2 in the left column, 3 or 4 in the right.
    // (The candidate tables name these outputs with a wire prefix, "GVW1-GlobalOutV1",
    // so no candidate comes this way; such candidates never pass.)
    if ((sa == "GlobalOutV1" || sa == "GlobalOutV2") && r.SourceEndCab >= 1 &&
        r.SourceEndCab <= 4 && (leftColumn || rightColumn)) {
        const int j = sa == "GlobalOutV1" ? 1 : 2;
        const vGlobalWire& w = *vmGlobalVertWire[j + (rightColumn ? 2 : 0)];
        if ((w.vmUse == 0 && !vmCabs[r.SourceEndCab - 1]->vmGlobalOutV[j - 1]) || carries(w))
            return true;
    }
    // A horizontal global output: the first wire of the source's row free for it.
    if (Contains(sa, "GlobalOutH"))
        for (int k = row0 ? 4 : 1; k <= (row1 ? 3 : 6); ++k)
            if (Contains(sa, "GlobalOutH" + std::to_string((k - 1) % 3 + 1)) &&
                HorizWireFreeFor(k, r)) {
                vmChosenHorizWire = k;
                return true;
            }
    if (Contains(sa, "IOCell") && Contains(sa, "LI_") && ConnectionFreeFor(sa, r))
        return true;
    if (Contains(sa, "IOCell") && Contains(sa, "GHW") && ConnectionFreeFor(sa, r))
        for (int k = 1; k <= 6; ++k)
            if (Contains(sa, "GHW" + std::to_string(k)) && HorizWireFreeFor(k, r))
                return true;
    return false;
}

// Checks and, when free, claims the crossover of horizontal wire h (1 to 6) and
// vertical wire v (1 to 4) through the `side` multiplexer of the CAB where they meet.
bool RouterNimb::vGlobalCrossover(int kind, int h, int v, int side) {
    RouterTraceScope trace("RouterNimb:vGlobalCrossover ");
    if (h < 1 || h > 6 || v < 1 || v > 4)
        return false;
    const bool topRow = h <= 3, leftColumn = v <= 2;
    const int location = topRow ? (leftColumn ? vEnums::CL01 : vEnums::CL11)
                                : (leftColumn ? vEnums::CL00 : vEnums::CL10);
    const int cab = vmCabCompassCMCabNumCorrelation[location];
    if (cab < 1 || cab > 4) // no CAB placed there after a placement failure
        return false;
    vCab& c = *vmCabs[cab - 1];
    if (side != vEnums::RIGHT && side != vEnums::LEFT)
        return false;
    const bool right = side == vEnums::RIGHT;
    const int owner = (right ? 44 : 48) + location;
    const std::string horizInput = "GI-H" + std::to_string((h - 1) % 3 + 1);
    const std::string vertInput = "GI-V" + std::to_string((v - 1) % 2 + 1);
    std::string input;
    vGlobalWire* wire = nullptr;
    if (kind == vEnums::H2V) {
        input = horizInput;
        wire = vmGlobalVertWire[v];
    } else if (kind == vEnums::V2H) {
        input = vertInput;
        wire = vmHorizWires[h];
    } else {
        return false;
    }
    std::string& multiplexer = right ? c.vmRightGimInput : c.vmLeftGimInput;
    if (!(multiplexer.empty() || multiplexer == input) ||
        !(wire->vmUse == 0 || wire->vmUse == owner))
        return false;
    multiplexer = input;
    wire->vmUse = owner;
    const int sideOffset = right ? 0 : 5;
    c.vmGimCrossover[sideOffset + CrossoverFlag(horizInput)] = true;
    c.vmGimCrossover[sideOffset + CrossoverFlag(vertInput)] = true;
    return true;
}

// ---- Claims ---------------------------------------------------------------------------

bool RouterNimb::vAugmentRecvngEndAssocNodes(wicImplementation& r) {
    RouterTraceScope trace("RouterNimb:vAugmentRecvngEndAssocNodes");
    const std::string& node = r.RecvngEndAssocNode;
    if (Contains(node, "IOCell")) {
        if (RoutingMatrixConnectionSTRC* c = FindConnection(node)) {
            DriveConnection(*c, r);
            return true;
        }
        ReportRoutingFailure(tags::kNimbClaimTarget);
        return false;
    }
    vtNodeTree* tree = FindCamNodeTree(r.RecvngEndCab, r.RecvngEndNode, r.RecvngEndCamId);
    if (!tree) {
        ReportRoutingFailure(tags::kNimbClaimTarget);
        return false;
    }
    tree->vtAssociatedNodes.push_back(node);
    vCab& c = *vmCabs[r.RecvngEndCab - 1];

    if (IsGlobalInput(node)) {
        // A node that connects to more than capacitors and global inputs prefers the
        // right multiplexer and keeps its output for itself (the routed input).
        bool other = false;
        for (const std::string& a : tree->vtAssociatedNodes)
            if (!Contains(a, "_BP") && !Contains(a, "_LSB") && !Contains(a, "GI-"))
                other = true;
        const std::string& right = c.vmRightGimInput;
        const std::string& left = c.vmLeftGimInput;
        const bool takeRight =
            (right.empty() || right == node) && left != node &&
            (other ? (c.vmRightGimRoutedInput.empty() || c.vmRightGimRoutedInput == node)
                   : (!left.empty() || right == node));
        const bool takeLeft =
            !takeRight && (left.empty() || left == node) && right != node &&
            (!other || c.vmLeftGimRoutedInput.empty() || c.vmLeftGimRoutedInput == node);
        if (takeRight || takeLeft) {
            std::string& input = takeRight ? c.vmRightGimInput : c.vmLeftGimInput;
            if (other)
                (takeRight ? c.vmRightGimRoutedInput : c.vmLeftGimRoutedInput) = node;
            if (input == node)
                (takeRight ? c.vmRightGimShared : c.vmLeftGimShared) = true;
            tree->vtAssociatedNodes.push_back(takeRight ? "RGIM-Out" : "LGIM-Out");
            input = node;
        } else {
            ReportRoutingFailure(tags::kNimbNoMultiplexer);
        }
    }

    // A local line is occupied by the branch's source.
    const std::string& source = r.SourceEndAssocNode;
    if (Contains(source, "LI_A")) {
        c.vmLIA = source;
        c.vmLIASourceLoc = r.SourceEndLocation;
        c.vmLIASourceCab = r.SourceEndCab;
        c.vmLIASourceCamId = r.SourceEndCamId;
    } else if (Contains(source, "LI_B")) {
        c.vmLIB = source;
        c.vmLIBSourceLoc = r.SourceEndLocation;
        c.vmLIBSourceCab = r.SourceEndCab;
        c.vmLIBSourceCamId = r.SourceEndCamId;
    }

    // A reference joins the node through the switches and capacitors on it: their
    // netlist lines name the reference.
    if (r.SourceType == vEnums::POSREF || r.SourceType == vEnums::NEGREF) {
        const char* reference = r.SourceType == vEnums::POSREF ? "PosRef" : "NegRef";
        ComponentArray* components = vtWhichComponentArray(kKindIPModule, r.RecvngEndCab);
        for (std::size_t i = 0; components && i + 2 < tree->vtBranches.size(); i += 3) {
            const std::string& type = tree->vtBranches[i + 1];
            const std::string& id = tree->vtBranches[i + 2];
            if (type != "dynswitch3" && type != "dynswitch2" && type != "cap")
                continue;
            for (const auto& component : *components)
                if (component->vtSubNetListID == tree->vtSubNetListID &&
                    (component->vtAssociatedType == "lsb" ||
                     component->vtAssociatedType == "cap") &&
                    component->vtInstanceID == id) {
                    if (component->vtTokens)
                        component->vtTokens->push_back(reference);
                    break;
                }
        }
    }
    return true;
}

bool RouterNimb::vAugmentSourceEndAssocNodes(wicImplementation& r, std::string sa,
                                             std::string sourceNode) {
    RouterTraceScope trace("RouterNimb:vAugmentSourceEndAssocNodes");
    if (Contains(sa, "IOCell") && (Contains(sa, "LI_A") || Contains(sa, "LI_B")))
        if (RoutingMatrixConnectionSTRC* c = FindConnection(sa)) {
            DriveConnection(*c, r);
            return true;
        }
    if (Contains(sa, "IOCell") && Contains(sa, "GHW"))
        if (RoutingMatrixConnectionSTRC* c = FindConnection(sa)) {
            DriveConnection(*c, r);
            for (int k = 1; k <= 6; ++k)
                if (Contains(sa, "GHW" + std::to_string(k))) {
                    ClaimHorizWire(k, r);
                    return true;
                }
        }
    if (Contains(sa, "GlobalOutH") && r.SourceEndCab >= 1 && r.SourceEndCab <= 4) {
        std::string output;
        for (const char* name : {"GlobalOutH1", "GlobalOutH2", "GlobalOutH3"})
            if (Contains(sa, name))
                output = name;
        ClaimHorizWire(vmChosenHorizWire, r);
        if (NodeTreeArray* trees = vtWhichNodeTreeArray(kKindIPModule, r.SourceEndCab))
            for (const auto& tree : *trees)
                if (tree->vtNodeID == sourceNode && tree->vtSubNetListID == r.SourceEndCamId &&
                    !FindStringInArray(tree->vtAssociatedNodes, output)) {
                    tree->vtAssociatedNodes.push_back(output);
                    return true;
                }
    }
    return false;
}

} // namespace router
