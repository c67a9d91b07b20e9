// RouterNimb: construction and set-up, the routing matrix of the IO cells, and the
// second family's steps that are still to come.
#include "router/RouterNimb.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"

namespace router {

// The members are built first by Router's member-only constructor, so the set-up
// below already reaches RouterNimb's overrides.
RouterNimb::RouterNimb(RouterChip* chip, RouterOptions options)
    : Router(MembersOnly{}, chip, std::move(options)) {
    RouterTrace("RouterNimb:RouterNimb");
    RouterTrace("Create the Router Object");
    vmChip = chip;
    vmChipFamily = "Nimb"; // SetChipType's step, inline
    CommonRouterSetup();
    ChipSpecificRouterSetup();
    RouterTrace("RouterNimb:RouterNimb");
}

// Every member is held by value; Router's destructor frees the rest.
RouterNimb::~RouterNimb() = default;

void RouterNimb::SetChipType() {
    RouterTraceScope trace("RouterNimb:SetChipType");
    vmChipFamily = "Nimb";
}

void RouterNimb::ChipSpecificRouterSetup() {
    RouterTrace("<RouterNimb:ChipSpecificRouterSetup>\n\n");
    SetUpAuxRamMemoryMapTable();
    SetUpCabMemoryMapTable();
    SetupInterCAB_IOCellRoutingCAB_Index();
    SetupInterCAB_IOCellRoutingIOCell_Index();
    SetupRoutingMatrixConnections();
    vmHorizWires[0] = nullptr;
    for (int w = 1; w <= 4; ++w)
        vmHorizWires[w] = vmGlobalHorizWire[w];
    vmHorizWires[5] = &vmHorizWire5;
    vmHorizWires[6] = &vmHorizWire6;
    for (const char* name : {"GI-V1", "GI-V2", "GI-H1", "GI-H2", "GI-H3", "LI-0", "LI-1", "LI-2",
                             "LI-3", "LI-4", "LI-5", "LI-6", "LI-7"})
        vmInputNames.push_back(name);
    vtIndexRoutes();
    vtCreateChipNodeNetList();
    vmDout3Setting = 0;
    RouterTrace("</RouterNimb:ChipSpecificRouterSetup>\n\n");
}

void RouterNimb::SetupRoutingMatrixConnections() {
    RouterTraceScope trace("RouterNimb:SetupRoutingMatrixConnections");
    const auto& table = nimb::RoutingMatrixConnections();
    m_aRoutingMatrixConnections.insert(m_aRoutingMatrixConnections.end(), table.begin(),
                                       table.end());
}

// A connection's pattern is read from its least significant digit: digit i is bit
// FirstBitAddress + i, a 9 ends the field. The table's fields lie in bank 2 bits 0
// to 63, so every address is in the image.
void RouterNimb::SetRouterMatrixBits() {
    RouterTraceScope trace("RouterNimb:SetRouterMatrixBits");
    for (const RoutingMatrixConnectionSTRC& c : m_aRoutingMatrixConnections) {
        if (c.DrivingNode.empty())
            continue;
        for (int d = c.BitPattern, a = c.FirstBitAddress; d % 10 != 9; d /= 10, ++a)
            if (d % 10 != 0)
                SetRamBit(c.Bank, a);
    }
}

void RouterNimb::vtIndexRoutes() {
    RouterTraceScope trace("RouterNimb:vtIndexRoutes");
    vtStep2Routes = vtTokenizeSubNetList(nimb::Step2RouteLines());
    vtStep3Routes = vtTokenizeSubNetList(nimb::Step3RouteLines());
    if (DiagnosticsOn())
        WriteDiagnosticsFile("IndexedRoutes.txt", FormatIndexedRoutes(), false);
}

void RouterNimb::vtCreateChipNodeNetList() {
    RouterTraceScope trace("RouterNimb:vtCreateChipNodeNetList");
    vtChipNodeNetList = vtTokenizeSubNetList(nimb::ChipNodeNetListLines());
}

// The aux map is filled by SetUpAuxRamMemoryMapTable; the record is zeroed first, so
// a name not in the map leaves bank 0, bit 0.
bool RouterNimb::GetAuxRamMemoryMapBankBitAddress(std::string_view name, vBankBit& out) {
    RouterTraceScope trace("RouterNimb:GetAuxRamMemoryMapBankBitAddress");
    out = vBankBit();
    for (const vBitInfo& entry : vmAuxMemoryMap)
        if (entry.Description == name) {
            out.Bank = entry.Bank;
            out.BitAddress = entry.BitAddress;
            return true;
        }
    return false;
}

// ---- Second-family steps still to be built --------------------------------------
// A step that is not built yet reports a routing failure with its own tag whenever
// it would have work to do, so a second-family chip never routes to an image that
// lacks what the missing steps would set. The table builders leave their tables
// empty.

// The second family's look-up-table and counter bits are not built yet.
void RouterNimb::SetLutBits() {
    ReportRoutingFailure(tags::kNimbCabBitsNotBuilt);
}
// The second family's decoder, comparator and op-amp bits follow its own CAB map,
// which is not built yet.
void RouterNimb::SetLSB_Decoder_Control_CodeBits(std::string_view, int, int) {
    ReportRoutingFailure(tags::kNimbCabBitsNotBuilt);
}
void RouterNimb::SetCompBits(std::string_view, vtComponent&, int, int, int, int, int) {
    ReportRoutingFailure(tags::kNimbCabBitsNotBuilt);
}
void RouterNimb::SetOpAmpBits(vtComponent&, int) {
    ReportRoutingFailure(tags::kNimbCabBitsNotBuilt);
}
void RouterNimb::SetOscillatorStartUpBits(vCab&) {
    ReportRoutingFailure(tags::kNimbCabBitsNotBuilt);
}
// The second family's RAM banks per CAB location come with its memory maps, which are
// not built yet: no CAB has banks (0, 0).
void RouterNimb::DetermineCabRamBankNumbers(int, int& upperBank, int& lowerBank) {
    RouterTraceScope trace("RouterNimb:DetermineCabRamBankNumbers");
    upperBank = 0;
    lowerBank = 0;
}
// The chip-level (aux) bits pass of the second family is not built yet.
void RouterNimb::DetermineAuxRamBankBitValues() {
    ReportRoutingFailure(tags::kNimbAuxBitsNotBuilt);
}
// The second family's CAB memory map is not built yet: vmCabMemoryMap stays empty.
void RouterNimb::SetUpCabMemoryMapTable() {}
// The second family's aux memory map is not built yet: vmAuxMemoryMap stays empty.
void RouterNimb::SetUpAuxRamMemoryMapTable() {}
// The inter-CAB IO-cell candidate tables are not built yet: vmWicImplementations
// stays empty.
void RouterNimb::SetupInterCAB_IOCellRoutingCAB_Index() {}
void RouterNimb::SetupInterCAB_IOCellRoutingIOCell_Index() {}
// The second family's CAB placement is not built yet: every CAB stays unplaced
// (location 0), neither the chip nor the CAMs learn a location, and the run fails.
void RouterNimb::vCabPlacement() {
    ReportRoutingFailure(tags::kNimbPlacementNotBuilt);
}
// The second family's wire interconnections are not built yet: no branch is routed
// and no routing-matrix connection gets a driving node.
void RouterNimb::HandleUserDrawnWirenterconnections() {
    if (!vmTWireInterConnectionsACSA.empty())
        ReportRoutingFailure(tags::kNimbWiresNotBuilt);
}
// The candidate checks and claims are not built yet: every candidate is refused.
bool RouterNimb::TryWic(wicImplementation&) {
    return false;
}
bool RouterNimb::HandleCurrentWicBranch() {
    return false;
}
// The first family's form of the branch does nothing in the second family.
void RouterNimb::HandleCurrentWicBranch(int, int, int, int, int, std::string, int, int, std::string,
                                        int) {}
bool RouterNimb::vAugmentSourceEndAssocNodes(wicImplementation&, std::string, std::string) {
    return false;
}
bool RouterNimb::vCheckSourceEndAssocNodesAvailability(wicImplementation&, std::string,
                                                       std::string) {
    return false;
}
bool RouterNimb::vAugmentRecvngEndAssocNodes(wicImplementation&) {
    return false;
}
bool RouterNimb::vCheckRecvngEndAssocNodesAvailability(wicImplementation&) {
    return false;
}

} // namespace router
