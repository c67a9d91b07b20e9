// Second-family wire interconnections: four passes over every branch (one source end
// and one receiving end of a wire line), each branch located on the chip, recorded
// when it only configures a cell or the counter, or routed by the first candidate of
// the tables that fits.
//
// Wire line, tokens from 0:  <cab> <camId> <source node>  { <cab> <camId> <node> }
// Branch key: the receiving end's three tokens run together ("20out").
//
//   pass 1: IO cells whose signal crosses the chip (a west cell into an east CAB or the
//           reverse) and every IO cell to IO cell branch
//   pass 2: the other branches of the cells routed in pass 1, through horizontal
//           global wires only (a cell's selector field holds one setting)
//   pass 3: everything else but IO cell to IO cell branches
//   pass 4: whatever is left
//
// A branch routed in passes 1 to 3 is not looked at again.
#include "router/RouterNimb.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"

namespace router {

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

} // namespace

void RouterNimb::HandleUserDrawnWirenterconnections() {
    RouterTraceScope trace("RouterNimb:HandleUserDrawnWirenterconnections...");
    for (vmWicPass = 1; vmWicPass < 5; ++vmWicPass) {
        ResetCurrentWicBranch();
        for (const auto& line : vmTWireInterConnectionsACSA) {
            if (!HandleWicSourceEnd(*line))
                continue;
            for (std::size_t k = 1; 3 * k + 2 < line->size(); ++k)
                HandleWicReceivingEnd(*line, k);
        }
    }
}

// Where the source of a line sits and what drives it. Every line starts from a
// cleared branch, so a source that names no location has none (and no kind).
bool RouterNimb::HandleWicSourceEnd(const TokenArray& t) {
    ResetCurrentWicBranch();
    CurrentWicBranch& w = vmCurrentWic;
    w.RecvngEndLocationName.clear();
    w.SourceEndLocationName.clear();
    if (t.empty()) {
        ReportRoutingFailure(tags::kNimbWireEmpty);
        return false;
    }
    w.SourceEndCab = TextToInt(TokenOrEmpty(t, 0));
    w.SourceEndCamId = TextToInt(TokenOrEmpty(t, 1));
    if (w.SourceEndCab == 0 && w.SourceEndCamId > 0)
        ReportRoutingFailure(tags::kNimbWireCamIdNoCab);
    w.SourceEndNode = TokenOrEmpty(t, 2);
    const std::string& node = w.SourceEndNode;

    if (w.SourceEndCab >= 1 && w.SourceEndCab <= 4) {
        w.SourceEndLocation = vmCabs[w.SourceEndCab - 1]->vtHWCabLoc;
        w.SourceEndLocationName = GetLocationName(w.SourceEndLocation);
        w.SourceType = vEnums::SOURCE_CAB;
    } else if (Contains(node, "IOCell")) {
        TokenArray parts = SplitIntoTokens(node, "_");
        const std::string cell = TokenOrEmpty(parts, 0);
        const std::string& pin = TokenOrEmpty(parts, 1);
        w.SourceEndLocationName = cell;
        if (pin == "In" || pin == "Out") {
            w.SourceEndLocation = GetLocationCode(cell);
            w.SourceType = vEnums::SOURCE_IOCELL;
            // IOCell3, IOCell4 and IOCell7 can be set up as the chopper's input.
            if ((cell == "IOCell3" || cell == "IOCell4" || cell == "IOCell7") && vtIOCellNetList)
                for (const auto& l : *vtIOCellNetList)
                    if (FindStringInArray(*l, cell) && FindStringInArray(*l, "choppercell")) {
                        w.SourceEndLocation = vEnums::IOCELLCHOPPER;
                        w.SourceEndLocationName = "IOCellChopper";
                        break;
                    }
        }
    } else if (node == "vsource_positive" || node == "vsource_negative") {
        w.SourceEndLocation = 0;
        w.SourceEndLocationName = node;
        w.SourceType = w.SourceKind = node == "vsource_positive" ? vEnums::POSREF : vEnums::NEGREF;
    }

    if (w.SourceType == vEnums::SOURCE_CAB) {
        if (NodeTreeArray* trees = vtWhichNodeTreeArray(kKindIPModule, w.SourceEndCab))
            for (const auto& tree : *trees) {
                if (tree->vtNodeID != node || tree->vtSubNetListID != w.SourceEndCamId)
                    continue;
                const std::pair<const char*, int> outputs[] = {{"OA1Out", vEnums::OPAMP1},
                                                               {"OA2Out", vEnums::OPAMP2},
                                                               {"CompOut", vEnums::COMP}};
                bool found = false;
                for (const auto& [output, kind] : outputs)
                    if (FindStringInArray(tree->vtAssociatedNodes, output)) {
                        w.SourceKind = kind;
                        vmWicSourceOutput = output;
                        found = true;
                        break;
                    }
                if (found)
                    break;
            }
        const vCab& cab = *vmCabs[w.SourceEndCab - 1];
        if (node == cab.vmSarOutputNode && w.SourceEndCamId == cab.vmSarCamId)
            w.SourceKind = vEnums::SAR;
    }
    return true;
}

// A receiving end of the current line: its location, the sources it records, and
// the routing of the branch when the current pass takes it.
void RouterNimb::HandleWicReceivingEnd(const TokenArray& t, std::size_t k) {
    CurrentWicBranch& w = vmCurrentWic;
    bool configurationOnly =
        w.SourceEndCab == 0 && w.SourceEndCamId == 0 && w.SourceEndNode == "Digital_IOCell_Out";
    const std::string key = t[3 * k] + t[3 * k + 1] + t[3 * k + 2];
    if (FindStringInArray(vmRoutedWicBranches, key))
        return;
    w.RecvngEndCab = TextToInt(t[3 * k]);
    w.RecvngEndCamId = TextToInt(t[3 * k + 1]);
    w.RecvngEndNode = t[3 * k + 2];
    w.RecvngEndLocation = 0;
    const std::string& node = w.RecvngEndNode;
    const bool comparator = w.SourceKind == vEnums::COMP;

    // The counter's step and reset inputs only record their source.
    CounterInfo& counter = vmCounterInfo;
    if (w.RecvngEndCab == counter.CounterCab && w.RecvngEndCamId == counter.CounterCamId) {
        if (node == counter.StepNode) {
            configurationOnly = true;
            counter.StepSourceNode = w.SourceEndNode;
            if (comparator) {
                counter.StepSourceKind = "Comp";
                counter.StepSourceLocation = w.SourceEndLocation;
            }
        } else if (node == counter.ResetNode) {
            configurationOnly = true;
            counter.ResetSourceNode = w.SourceEndNode;
            if (comparator) {
                counter.ResetSourceKind = "Comp";
                counter.ResetSourceLocation = w.SourceEndLocation;
            }
        }
    }

    if (w.RecvngEndCab >= 1 && w.RecvngEndCab <= 4) {
        w.RecvngEndLocation = vmCabs[w.RecvngEndCab - 1]->vtHWCabLoc;
    } else if (!Contains(node, "IOCell") && !Contains(node, "RAM_Transfer_Cell")) {
        // nowhere on the chip
    } else if (comparator && (node == "Digital_IOCell_In1" || node == "Digital_IOCell_In2" ||
                              node == "Digital_IOCell_In3")) {
        std::string* source[] = {&vmDigitalIn1Source, &vmDigitalIn2Source, &vmDigitalIn3Source};
        *source[node.back() - '1'] = w.SourceEndLocationName;
        configurationOnly = true;
    } else if (Contains(node, "RAM_Transfer_Cell_Trigger") ||
               Contains(node, "RAM_Transfer_Cell_Arm")) {
        std::string& source = Contains(node, "RAM_Transfer_Cell_Trigger") ? vmRamXferTriggerSource
                                                                          : vmRamXferArmSource;
        source = comparator ? w.SourceEndLocationName : w.SourceEndNode;
        configurationOnly = true;
    } else {
        TokenArray parts = SplitIntoTokens(node, "_");
        vmWicRecvngEndName = TokenOrEmpty(parts, 0);
        const std::string& pin = TokenOrEmpty(parts, 1);
        if (pin == "In" || pin == "In1" || pin == "In2" || pin == "Out" || pin == "Out1" ||
            pin == "Out2")
            w.RecvngEndLocation = GetLocationCode(vmWicRecvngEndName);
        // The inputs of IO cells 5 to 7 record a SAR output or a comparator driving them.
        struct CellSources {
            const char* cell;
            std::string* sar;
            std::string* in1;
            std::string* in2;
        };
        const CellSources cells[] = {
            {"IOCell5", &vmIOCell5SarSource, &vmIOCell5In1CompSource, &vmIOCell5In2CompSource},
            {"IOCell6", &vmIOCell6SarSource, &vmIOCell6In1CompSource, &vmIOCell6In2CompSource},
            {"IOCell7", &vmIOCell7SarSource, &vmIOCell7In1CompSource, &vmIOCell7In2CompSource}};
        for (const CellSources& c : cells) {
            if (!Contains(node, c.cell))
                continue;
            if (w.SourceKind == vEnums::SAR) {
                *c.sar = w.SourceEndLocationName;
                if (pin == "In")
                    configurationOnly = true;
            } else if (comparator && (pin == "In1" || pin == "In2")) {
                *(pin == "In1" ? c.in1 : c.in2) = w.SourceEndLocationName;
                configurationOnly = true;
            }
        }
    }

    if (w.SourceEndLocationName.empty())
        w.SourceEndLocationName = GetLocationName(w.SourceEndLocation);
    w.RecvngEndLocationName = GetLocationName(w.RecvngEndLocation);

    // A configuration-only branch is the same in every pass: it is logged once.
    if (configurationOnly) {
        if (vmWicPass == 1)
            vmWicBranchLog.push_back({vmWicPass, key, w, WicOutcome::ConfigurationOnly, -1});
        return;
    }
    if (!RoutesInThisPass())
        return;
    const bool routed = HandleCurrentWicBranch();
    vmWicBranchLog.push_back({vmWicPass, key, w, routed ? WicOutcome::Routed : WicOutcome::Failed,
                              routed ? vmLastCandidate : -1});
    if (routed && vmWicPass <= 3)
        vmRoutedWicBranches.push_back(key);
    if (routed && vmWicPass == 1)
        vmCrossChipIOCells.push_back(w.SourceEndLocationName);
    if (!routed) {
        const char* passTags[] = {tags::kNimbWirePass1, tags::kNimbWirePass2, tags::kNimbWirePass3,
                                  tags::kNimbWirePass4};
        ReportRoutingFailure(passTags[vmWicPass - 1]);
    }
}

// Whether the current pass routes the current branch.
bool RouterNimb::RoutesInThisPass() const {
    const CurrentWicBranch& w = vmCurrentWic;
    const std::string& source = w.SourceEndLocationName;
    const bool cellToCell =
        Contains(source, "IOCell") && Contains(w.RecvngEndLocationName, "IOCell");
    const int r = w.RecvngEndLocation;
    switch (vmWicPass) {
    case 1:
        return (FindStringInArray(vmWestIOCells, source) &&
                (r == vEnums::CL10 || r == vEnums::CL11)) ||
               (FindStringInArray(vmEastIOCells, source) &&
                (r == vEnums::CL00 || r == vEnums::CL01)) ||
               cellToCell;
    case 2:
        return FindStringInArray(vmCrossChipIOCells, source);
    case 3:
        return !cellToCell;
    default:
        return true;
    }
}

// The first candidate in table order that serves the branch's two locations and its
// source (an op-amp row only an op-amp's branch, a reference row only a reference)
// and whose checks pass is claimed. In pass 2 only candidates through a horizontal
// global wire are tried.
bool RouterNimb::HandleCurrentWicBranch() {
    RouterTraceScope trace("RouterNimb:HandleCurrentWicBranch");
    const CurrentWicBranch& w = vmCurrentWic;
    vmWicClaimFailed = false;
    for (std::size_t i = 0; i < vmWicImplementations.size(); ++i) {
        const wicImplementation& c = vmWicImplementations[i];
        if (c.RecvngEndLocation != w.RecvngEndLocation ||
            c.SourceEndLocation != w.SourceEndLocation ||
            (c.SourceOpAmp != w.SourceKind && c.SourceOpAmp != w.SourceType && c.SourceOpAmp != 0))
            continue;
        if (vmWicPass == 2 && !Contains(c.SourceEndAssocNode, "GHW"))
            continue;
        wicImplementation r = c;
        r.SourceType = w.SourceType;
        r.RecvngEndCab = w.RecvngEndCab;
        r.RecvngEndNode = w.RecvngEndNode;
        r.RecvngEndCamId = w.RecvngEndCamId;
        r.SourceEndCab = w.SourceEndCab;
        r.SourceEndNode = w.SourceEndNode;
        r.SourceEndCamId = w.SourceEndCamId;
        if (TryWic(r)) {
            vmLastCandidate = static_cast<int>(i);
            return true;
        }
        if (vmWicClaimFailed)
            break; // no candidate of this branch can be claimed
    }
    vmLastCandidate = -1;
    RouterTrace("There was a problem in HandleCurrentWicBranch \n\n");
    return false;
}

void RouterNimb::HandleCurrentWicBranch(int, int, int, int, int, std::string, int, int, std::string,
                                        int) {}

} // namespace router
