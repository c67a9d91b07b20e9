// Core routing: every CAM node of every CAB is joined, inside its CAB, to the chip
// nodes it was paired with (its associated nodes). Shared by both families.
//
//   step 1  the switches of the chip node netlist that join two associated nodes
//           directly ("OA1In C8_TP C8_USB_StaticOn_OA1In");
//   step 2  one row of the step 2 route table whose nodes are all associated;
//   step 3  every row of the step 3 table between two associated nodes, bus node
//           "HB2" (right side, mode "2") or "HB1" (left side, mode "1") included,
//           taken together.
//
// A node that none of them routes is tried once more as if a local input were wired
// into it: when that routes it, the user simply left an input unconnected and the
// node gets no route. Switches of mutually exclusive groups are never closed
// together. Routes are made greedily in array order; nothing is undone.
#include "router/Router.h"

#include "router/RouteIndex.h"
#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"

#include <algorithm>

namespace router {

namespace {

std::string JoinNodes(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : "  ") + n;
    return text;
}

bool Holds(const std::vector<std::string>& array, std::string_view name) {
    return FindStringInArray(array, name, 0);
}

bool AllIn(const std::vector<std::string>& nodes, const std::vector<std::string>& connected) {
    return std::all_of(nodes.begin(), nodes.end(),
                       [&](const std::string& n) { return Holds(connected, n); });
}

// The exclusion groups: of the switches of one group at most one may be closed in a
// CAB (a CAM feedback switch paired with FB1 or FB2 counts in its group).
struct ExclusionGroup {
    const char* contains; // a switch whose name contains this text counts (or null)
    std::vector<std::string_view> names;
    const char* feedbackSwitch; // associated instance id of a CAM component that counts
};

const std::vector<ExclusionGroup>& ExclusionGroups() {
    static const std::vector<ExclusionGroup> groups = {
        {"USM_LI", {"SS2"}, nullptr},
        {"LSM_LI", {"SS1", "SS17", "SS18"}, nullptr},
        {nullptr, {"SS7", "SS7aux", "SS15", "SS16", "SS33", "SS11"}, nullptr},
        {nullptr, {"SS8", "SS12"}, nullptr},
        {nullptr, {"SS13", "SS9"}, "FB2"},
        {nullptr, {"SS14", "SS10"}, "FB1"},
        {nullptr, {"SS20", "SS24", "SS28"}, nullptr},
        {nullptr, {"SS21", "SS25", "SS29"}, nullptr},
        {nullptr, {"SS22", "SS26", "SS30"}, nullptr},
        {nullptr, {"SS23", "SS27", "SS31"}, nullptr},
    };
    return groups;
}

bool InGroup(const ExclusionGroup& g, const std::string& name) {
    if (g.contains && name.find(g.contains) != std::string::npos)
        return true;
    return std::find(g.names.begin(), g.names.end(), name) != g.names.end();
}

} // namespace

void Router::LogRequiredRoutes(const std::string& text) {
    vmRequiredRoutesText += text;
    vmRequiredRoutesText += '\n';
}

int Router::vCompleteRouting() {
    RouterTraceScope trace("Router:vCompleteRouting");
    vmRequiredRoutesText.clear();
    vmIllegalConnectionText.clear();
    auto finish = [&](int result) {
        if (DiagnosticsOn()) {
            WriteDiagnosticsFile("RequiredRoutes.txt", vmRequiredRoutesText, true);
            if (!vmIllegalConnectionText.empty())
                WriteDiagnosticsFile("IllegalConnectionRejected.txt", vmIllegalConnectionText,
                                     true);
            if (result == 0) {
                DumpNodeTreeArrays(kKindIPModule);
                DumpNodeTreeArrays(kKindChip);
                DumpComponentArrays(kKindIPModule);
                DumpComponentArrays(kKindChip);
            }
        }
        return result;
    };

    for (int n = 1; n <= 4; ++n) {
        vCab& cab = *vmCabs[n - 1];
        cab.vmBank1Used = cab.vmBank2Used = cab.vmBank3Used = false;
        std::vector<std::string> connected, copy;
        LogRequiredRoutes("Cab: " + IntToText(n));
        for (auto& treeOwner : vmIPModNodeTreeArray[n - 1]) {
            vtNodeTree& t = *treeOwner;
            const std::string& name = t.vtNodeID;
            std::vector<std::string>& assoc = t.vtAssociatedNodes;
            // A CAM node named after a reference or the signal ground is that node.
            if ((name == "SigGnd" || name == "PosRef" || name == "NegRef") && !Holds(assoc, name)) {
                assoc.push_back(name);
                if (name == "PosRef")
                    cab.vmPosRefUsed = true;
                else if (name == "NegRef")
                    cab.vmNegRefUsed = true;
            }
            vmCoreRoutingBase = 0;
            if (assoc.size() <= 1)
                continue;

            connected.clear();
            vmCoreRoutingRefNode = "NotSet";
            int nodesLeft = -99;
            vmCoreRoutingCounter = 0;
            auto route = std::make_unique<vImplementedRoute>();
            if (t.vtCMCabID != n) {
                ReportRoutingFailure(tags::kCoreCabMismatch);
                return finish(-1);
            }
            route->vtCMCabID = t.vtCMCabID;
            route->vtRouteName = name;
            route->vtSubNetListID = t.vtSubNetListID;
            route->vtCamName = t.vtCamName;
            CopyStringArray(copy, assoc);
            LogRequiredRoutes("Node: " + name + "  (SubNetList ID: " + IntToText(t.vtSubNetListID) +
                              ")");
            LogRequiredRoutes("Associated Nodes (initial): " + JoinNodes(assoc));

            // A node on a global input goes through the multiplexer that selected it.
            std::string input;
            for (const char* g : {"GI-V1", "GI-V2", "GI-H1", "GI-H2", "GI-H3"})
                if (Holds(assoc, g))
                    input = g;
            if (!input.empty()) {
                if (Holds(assoc, "RGIM-Out")) {
                    if (cab.vmRightGimInput != input)
                        ReportRoutingFailure(tags::kCoreRightGim);
                    if (!cab.vmRightGimRoutedInput.empty() && cab.vmRightGimRoutedInput != input)
                        ReportRoutingFailure(tags::kCoreGimRouted);
                    vmCoreRoutingRefNode = "2";
                } else if (Holds(assoc, "LGIM-Out")) {
                    if (cab.vmLeftGimInput != input)
                        ReportRoutingFailure(tags::kCoreLeftGim);
                    if (!cab.vmLeftGimRoutedInput.empty() && cab.vmLeftGimRoutedInput != input)
                        ReportRoutingFailure(tags::kCoreGimRouted);
                    vmCoreRoutingRefNode = "1";
                } else {
                    ReportRoutingFailure(tags::kCoreGimMissing);
                }
            }

            if (vCoreRoutingStep1(n, assoc, route->vtRouteSwitches, connected, nodesLeft) == -1)
                return finish(-1);
            LogRequiredRoutes("Associated Nodes (final): " + JoinNodes(assoc));
            if (nodesLeft == 0) {
                if (!AllIn(assoc, connected)) {
                    ReportRoutingFailure(tags::kCoreUnconnected);
                    return finish(-1);
                }
                LogRequiredRoutes("Route Implementation Switches: " +
                                  JoinNodes(route->vtRouteSwitches));
                LogRequiredRoutes("Number of routing steps used: " +
                                  IntToText(vmCoreRoutingCounter));
                LogRequiredRoutes("");
                cab.vmImplementedSwitches.insert(cab.vmImplementedSwitches.end(),
                                                 route->vtRouteSwitches.begin(),
                                                 route->vtRouteSwitches.end());
                vmImplementedRoutes[n - 1].push_back(std::move(route));
                continue;
            }

            // Retry as if the user had wired a local input into the node. The mode
            // stays what the first attempt left; the direct connections of the first
            // attempt still count.
            connected.clear();
            nodesLeft = -99;
            ++vmCoreRoutingCounter;
            std::vector<std::string> emulated;
            const char* input2 = vmChipFamily == "Zephan" ? "LI-N1"
                                 : vmChipFamily == "Nimb" ? "LI-1"
                                                          : nullptr;
            if (input2)
                copy.push_back(input2);
            LogRequiredRoutes(std::string("No route was found; an input of this node may be "
                                          "unconnected. Trying again with the input ") +
                              (input2 ? input2 : "") + ".");
            vCoreRoutingStep1(n, copy, emulated, connected, nodesLeft);
            if (nodesLeft != 0) {
                ReportRoutingFailure(tags::kCoreRetryFailed);
                LogRequiredRoutes("The node could not be routed. Number of routing steps used: " +
                                  IntToText(vmCoreRoutingCounter));
                LogRequiredRoutes("");
                continue;
            }
            if (!AllIn(assoc, connected)) {
                ReportRoutingFailure(tags::kCoreRetryUnconnected);
                return finish(-1);
            }
            LogRequiredRoutes("Apparently there is a wic missing due to the user not drawing "
                              "one. Number of routing steps used: " +
                              IntToText(vmCoreRoutingCounter));
            LogRequiredRoutes("");
        }
    }
    return finish(0);
}

int Router::vCoreRoutingStep1(int n, std::vector<std::string>& assoc,
                              std::vector<std::string>& routeSwitches,
                              std::vector<std::string>& connected, int& nodesLeft) {
    RouterTraceScope trace("Router:vCoreRoutingStep1");
    ++vmCoreRoutingCounter;
    vCab& cab = *vmCabs[n - 1];
    for (const auto& line : vtChipNodeNetList) {
        if (!line || line->size() < 3) {
            ReportRoutingFailure(tags::kCoreNodeNetList);
            return -1;
        }
        const TokenArray& l = *line;
        if (!Holds(assoc, l[0]) || !Holds(assoc, l[1]))
            continue;
        routeSwitches.push_back(l[2]);
        cab.vmImplementedSwitches.push_back(l[2]);
        AddStringIfAbsent(connected, l[0]);
        AddStringIfAbsent(connected, l[1]);
        ++vmCoreRoutingBase;
        if (Holds(assoc, "PosRef"))
            cab.vmPosRefUsed = true;
        if (Holds(assoc, "NegRef"))
            cab.vmNegRefUsed = true;
    }
    int d = static_cast<int>(assoc.size()) - vmCoreRoutingBase;
    if (d < 2) {
        nodesLeft = 0;
        return 0;
    }
    nodesLeft = d;
    if (vCoreRoutingStep2and3(2, n, assoc, routeSwitches, connected, nodesLeft) == -1)
        return -1;
    if (nodesLeft == 0)
        return 0;

    std::string& mode = vmCoreRoutingRefNode;
    if ((mode == "2" && cab.vmBank2Used) || (mode == "1" && cab.vmBank1Used)) {
        ReportRoutingFailure(tags::kCoreBankUsed);
        return -1;
    }
    if ((mode == "NotSet" || mode == "2") && !cab.vmBank2Used) {
        mode = "2";
        if (vCoreRoutingStep2and3(3, n, assoc, routeSwitches, connected, nodesLeft) == -1)
            return -1;
        if (nodesLeft == 0)
            return 0;
    }
    if ((mode == "NotSet" || mode == "1") && !cab.vmBank1Used) {
        mode = "1";
        if (vCoreRoutingStep2and3(3, n, assoc, routeSwitches, connected, nodesLeft) == -1)
            return -1;
        if (nodesLeft == 0)
            return 0;
    }
    if (mode == "NotSet" && !cab.vmBank3Used) {
        mode = "3";
        if (vCoreRoutingStep2and3(3, n, assoc, routeSwitches, connected, nodesLeft) == -1)
            return -1;
    }
    return 0;
}

int Router::vCoreRoutingStep2and3(int step, int n, std::vector<std::string>& assoc,
                                  std::vector<std::string>& routeSwitches,
                                  std::vector<std::string>& connected, int& nodesLeft) {
    RouterTraceScope trace("Router:vCoreRoutingStep2and3");
    ++vmCoreRoutingCounter;
    vCab& cab = *vmCabs[n - 1];
    const std::string& mode = vmCoreRoutingRefNode;
    std::vector<std::string> x, y; // candidate switches and nodes

    if (step == 3)
        for (const std::string& input : vmInputNames) {
            if (!Holds(assoc, input))
                continue;
            if (mode == "2")
                assoc.push_back("HB2");
            else if (mode == "1")
                assoc.push_back("HB1");
            else {
                ReportRoutingFailure(tags::kCoreInputMode);
                return -1;
            }
            ++nodesLeft;
        }

    auto implement = [&](const std::string& kind) {
        if (static_cast<int>(y.size()) != nodesLeft)
            return 0;
        routeSwitches.insert(routeSwitches.end(), x.begin(), x.end());
        for (const std::string& node : y)
            AddStringIfAbsent(connected, node);
        if (kind == "1" || kind == "1b")
            cab.vmBank1Used = true;
        else if (kind == "2")
            cab.vmBank2Used = true;
        else if (kind == "3")
            cab.vmBank3Used = true;
        nodesLeft = 0;
        return 0;
    };

    const auto& table = step == 2 ? vtStep2Routes : vtStep3Routes;
    std::string lastKind;
    for (const auto& rowTokens : table) {
        if (!rowTokens || rowTokens->size() < 7) {
            ReportRoutingFailure(tags::kCoreRouteRow);
            return -1;
        }
        const TokenArray& r = *rowTokens;
        const int k = TextToInt(r[0]);
        const std::string& kind = r[1];
        lastKind = kind;
        std::optional<RouteRow> row = ParseRouteRow(r);
        if (!row) {
            ReportRoutingFailure(tags::kCoreRouteRow);
            return -1;
        }
        if (step == 2) {
            if (k != nodesLeft)
                continue;
            if (kind == "2" && !cab.vmRightGimRoutedInput.empty() && !Holds(assoc, "RGIM-Out"))
                continue;
            if ((kind == "1" || kind == "1b") && !cab.vmLeftGimRoutedInput.empty() &&
                !Holds(assoc, "LGIM-Out"))
                continue;
            if (!AllIn(row->nodes, assoc))
                continue;
        } else if (!((kind == mode || kind == "0" || kind == "3") && Holds(assoc, r[4]) &&
                     Holds(assoc, r[3]))) {
            continue;
        }

        // A switch another route of the CAB closed already cannot serve this one,
        // unless it is a reference switch, a local-input switch or the shared
        // selection of a multiplexer.
        const std::string* conflict = nullptr;
        for (const std::string& s : row->switches) {
            if (!Holds(cab.vmImplementedSwitches, s) || s == "SS7" || s == "SS7aux" ||
                s.find("LI-") != std::string::npos)
                continue;
            if (cab.vmLeftGimShared && (s == "LGIM_GI-H1" || s == "LGIM_GI-H2" ||
                                        s == "LGIM_GI-V1" || s == "LGIM_GI-V2" || s == "SS1"))
                continue;
            if (cab.vmRightGimShared && (s == "RGIM_GI-H1" || s == "RGIM_GI-H2" ||
                                         s == "RGIM_GI-V1" || s == "RGIM_GI-V2" || s == "SS2"))
                continue;
            conflict = &s;
            break;
        }
        if (conflict) {
            if (DiagnosticsOn())
                Notify(RouterMessageKind::Warning,
                       "There was an attempt to implement a route using\n" + *conflict +
                           " but a route using this switch was previously implemented, so "
                           "looking for another route.\nThis message is shown in diagnostics "
                           "mode only: please save your circuit to a kd2 file and report it "
                           "to Korvane.");
            continue;
        }
        for (const std::string& s : row->switches)
            AddStringIfAbsent(x, s);
        for (const std::string& node : row->nodes)
            AddStringIfAbsent(y, node);
        if (step == 3)
            continue;
        if (vCheckForIllegalConnection(n, x) == -1) {
            x.clear();
            y.clear();
            if (DiagnosticsOn())
                vmIllegalConnectionText +=
                    std::string("Apparently an illegal connection was found. Trying another "
                                "one. This message only appears in debug mode. (") +
                    tags::kCoreIllegalRejected + ").:\n";
            continue;
        }
        return implement(kind);
    }
    if (step == 2)
        return 0;
    if (vCheckForIllegalConnection(n, x) == -1) {
        ReportRoutingFailure(tags::kCoreStep3Illegal);
        return -1;
    }
    // The bank flag follows the kind of the last row read, which is the table's last
    // row ("0" in both families' tables), so step 3 marks no bank; the exclusion
    // groups keep a second route off a bus that is in use.
    return implement(lastKind);
}

int Router::vCheckForIllegalConnection(int n, const std::vector<std::string>& candidates) {
    const vCab& cab = *vmCabs[n - 1];
    for (const ExclusionGroup& g : ExclusionGroups()) {
        int count = 0;
        for (const std::string& s : cab.vmImplementedSwitches)
            count += InGroup(g, s);
        for (const std::string& s : candidates)
            count += InGroup(g, s);
        if (g.feedbackSwitch)
            for (const auto& c : vmIPModComponentArray[n - 1])
                count += c->vtAssociatedInstanceID == g.feedbackSwitch;
        if (count > 1)
            return -1;
    }
    return 0;
}

} // namespace router
