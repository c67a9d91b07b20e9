// RouterNimb: the router of the second device family (Nimb, chip types 9 to 12). It
// keeps Router's routing run, inputs, image and failure report, and replaces the
// steps whose details differ on the second family's chip: its own set-up order, the
// tables of router/nimb/ (chip node netlist, route index, memory maps, routing
// matrix, wire-interconnection candidates), CAB placement, the wire
// interconnections with their checks and claims, and the bit writers of its CABs, IO
// cells, look-up table, counter, digital output and RAM-transfer cells.
//
// The chip has four CABs and eight IO cells: the left cells IOCell1, IOCell2,
// IOCell5, IOCell6 reach the left column's CABs, the right cells IOCell3, IOCell4,
// IOCell7, IOCellChopper the right column's; every cell also reaches the six
// horizontal global wires GHW1 to GHW6. Each cell's routing matrix is two four-bit
// selector fields in bank 2 (nimb::RoutingMatrixConnections gives their settings).
//
//          IOCell1 IOCell2            IOCell3 IOCell4
//          IOCell5 IOCell6   CL01 CL11   IOCell7 IOCellChopper
//            (left side)     CL00 CL10   (right side)
//
//   row 1 (CL01, CL11): horizontal wires 1 to 3; row 0 (CL00, CL10): 4 to 6
//   left column: vertical wires 1, 2; right column: 3, 4
//
// The steps' bits are in RAM banks 0 to 2 (chip level) and in the two banks of each
// CAB location; see DetermineCabRamBankNumbers. The router owns every member; the
// chip (vmChip) is not owned.
//
// The implementation is split by step: RouterNimb.cpp (object, set-up, maps, the
// chip-level pass), nimb/NimbPlacement.cpp, nimb/NimbWires.cpp (the passes over the
// wire interconnections), nimb/NimbClaims.cpp (the checks and claims of a candidate),
// nimb/NimbElementBits.cpp, nimb/NimbIOCells.cpp and nimb/NimbLutCounter.cpp.
#pragma once

#include "router/Router.h"
#include "router/nimb/NimbTables.h"

#include <array>
#include <string>
#include <vector>

namespace router {

class RouterNimb : public Router {
public:
    using RoutingMatrixConnectionSTRC = nimb::RoutingMatrixConnectionSTRC;

    // Builds the members, then runs the common and the second family's set-up;
    // `chip` is not owned and may be null.
    explicit RouterNimb(RouterChip* chip, RouterOptions options = {});
    ~RouterNimb() override;

    // ---- Set-up --------------------------------------------------------------------
    void SetChipType() override;
    void ChipSpecificRouterSetup() override;
    // Appends the 112 routing-matrix connections, every DrivingNode empty.
    void SetupRoutingMatrixConnections();
    void vtIndexRoutes() override;
    void vtCreateChipNodeNetList() override;
    // Append the 107 CAB-map and the 53 aux-map records to vmCabMemoryMap and
    // vmAuxMemoryMap.
    void SetUpCabMemoryMapTable() override;
    void SetUpAuxRamMemoryMapTable() override;
    // Append the 304 CAB-index and the 490 IO-cell-index candidates to
    // vmWicImplementations, in table order.
    void SetupInterCAB_IOCellRoutingCAB_Index() override;
    void SetupInterCAB_IOCellRoutingIOCell_Index() override;

    // ---- Memory maps -----------------------------------------------------------------
    // Upper and lower RAM bank of a virtual CAB by its location: CL01 (6, 5), CL11
    // (10, 9), CL10 (8, 7), CL00 (4, 3); (0, 0) for a CAB without a location or a number
    // outside 1 to 4.
    void DetermineCabRamBankNumbers(int cab, int& upperBank, int& lowerBank) override;
    // The first aux-map record of `name`; bank 0, bit 0 and false when there is none.
    bool GetAuxRamMemoryMapBankBitAddress(std::string_view name, vBankBit& out) override;
    // The chip-level pass: look-up table, counter, the LUT offset, the IO-cell netlist
    // and the CAMs' explicit bits, in this order.
    void DetermineAuxRamBankBitValues() override;

    // ---- Placement (nimb/NimbPlacement.cpp) -------------------------------------------
    // Keeps locked CABs, puts the CABs wired mostly to west IO cells on locations 4 and 1
    // and those wired mostly to east IO cells on 2 and 3, and fills the rest in the
    // order 4, 2, 1, 3.
    void vCabPlacement() override;
    void DetermineCabPlacementRequirments();

    // ---- Wire interconnections (nimb/NimbWires.cpp, nimb/NimbClaims.cpp) ---------------
    // Four passes over every branch; see NimbWires.cpp for what each pass routes.
    void HandleUserDrawnWirenterconnections() override;
    // Tries the candidates of the current branch (vmCurrentWic) in table order.
    bool HandleCurrentWicBranch() override;
    // The first family's form of the branch does nothing in the second family.
    void HandleCurrentWicBranch(int RecvngEndLocation, int SourceEndLocation, int SourceType,
                                int SourceKind, int RecvngEndCab, std::string RecvngEndNode,
                                int RecvngEndCamId, int SourceEndCab, std::string SourceEndNode,
                                int SourceEndCamId) override;
    // The first family's forms of the checks and claims are kept (and never called).
    using Router::vAugmentRecvngEndAssocNodes;
    using Router::vAugmentSourceEndAssocNodes;
    using Router::vCheckRecvngEndAssocNodesAvailability;
    using Router::vCheckSourceEndAssocNodesAvailability;
    // Checks, then claims, one candidate (a copy carrying the branch).
    bool TryWic(wicImplementation& candidate) override;
    bool vCheckRecvngEndAssocNodesAvailability(wicImplementation& r) override;
    bool vCheckSourceEndAssocNodesAvailability(wicImplementation& r, std::string sourceAssocNode,
                                               std::string sourceNode) override;
    bool vGlobalCrossover(int kind, int horizWire, int vertWire, int side) override;
    bool vAugmentRecvngEndAssocNodes(wicImplementation& r) override;
    bool vAugmentSourceEndAssocNodes(wicImplementation& r, std::string sourceAssocNode,
                                     std::string sourceNode) override;
    static int GetLocationCode(std::string_view text) { return nimb::GetLocationCode(text); }
    static std::string GetLocationName(int code) { return nimb::GetLocationName(code); }

    // ---- Bits ------------------------------------------------------------------------
    // Sets the selector bits of every connection with a DrivingNode; bits are only set.
    void SetRouterMatrixBits() override;
    // CAB-side element writers (nimb/NimbElementBits.cpp).
    void SetLSB_Decoder_Control_CodeBits(std::string_view node, int bank, int bitAddress) override;
    void SetCompBits(std::string_view type, vtComponent& comp, int compClockFlag,
                     int compClockSelection, int upperBank, int lowerBank, int thirdBank) override;
    void SetOpAmpBits(vtComponent& opAmp, int cab) override;
    void SetOscillatorStartUpBits(vCab& cab) override;
    // Chip-level writers of the IO cells (nimb/NimbElementBits.cpp); `field` is an
    // aux-map field, filled by the writers that look up their own.
    void SetComplexIOclockSourceSelect(const TokenArray& line, const vBankBit& field);
    void SetChopperClockBits(const TokenArray& line, vBankBit& field);
    void SetChopperGain(const TokenArray& line, vBankBit& field);
    void SetChopperRouteIn(const TokenArray& line, vBankBit& field);
    void SetSioblkBitsDetermineLocPolarity(const TokenArray& line);
    void SetComparatorOptions(const TokenArray& line, const vBankBit& block,
                              std::string_view polarity);
    void SetSioblkBitsDetermineComparatorOptions(const TokenArray& line, const vBankBit& block,
                                                 std::string_view polarity);
    // IO-cell netlist (nimb/NimbIOCells.cpp).
    void HandleIOCellNetlist();
    void HandleKVx7Type1(const TokenArray& line, vBankBit field);
    void HandleKVx7Type2(const TokenArray& line, vBankBit field);
    void HandleKVx7Dout1(const TokenArray& line);
    void HandleKVx7Dout2(const TokenArray& line);
    void HandleKVx7Dout3(const TokenArray& line);
    void SetKVx7Dout_cfgBits(const TokenArray& line, const vBankBit& field);
    void HandleKVx7RAMxfer(const TokenArray& line);
    void HandleKVx7RAMxferTriggerArm(std::string_view which, const TokenArray& line,
                                     const vBankBit& field);
    // Look-up table and counter (nimb/NimbLutCounter.cpp).
    void SetLutBits() override;
    void SetCounterBits();
    void SetCounterStepNodeBits();
    void SetCounterResetCOMPBits();

    // ---- Model state -------------------------------------------------------------
    // Source location of a SAR output wired to IO cell 5, 6, 7.
    std::string vmIOCell5SarSource, vmIOCell6SarSource, vmIOCell7SarSource;
    std::string vmOpAmpChopperClock;              // clock word of the first chopped op-amp
    int vmDout3Setting = 0;                       // read by the third digital output cell
    std::vector<std::string> vmRoutedWicBranches; // keys of the branches routed so far
    std::vector<std::string> vmCrossChipIOCells;  // sources routed in the first wire pass
    std::vector<std::string> vmWestIOCells, vmEastIOCells;
    // In table order: the order the claims search and SetRouterMatrixBits sets bits.
    std::vector<RoutingMatrixConnectionSTRC> m_aRoutingMatrixConnections;
    vGlobalHorizWire vmHorizWire5, vmHorizWire6;     // wires 1 to 4 are Router's
    std::array<vGlobalHorizWire*, 7> vmHorizWires{}; // [1..6]; element 0 null
    // Comparator wired to input 1 or 2 of IO cells 5 to 7.
    std::string vmIOCell5In1CompSource, vmIOCell5In2CompSource;
    std::string vmIOCell6In1CompSource, vmIOCell6In2CompSource;
    std::string vmIOCell7In1CompSource, vmIOCell7In2CompSource;
    // Comparator wired to the three digital inputs.
    std::string vmDigitalIn1Source, vmDigitalIn2Source, vmDigitalIn3Source;
    // Sources of the RAM transfer cell's trigger and arm inputs.
    std::string vmRamXferTriggerSource, vmRamXferArmSource;
    int vmChosenHorizWire = 0; // horizontal wire of the last successful source check

    // What the wire passes did with each branch, in order: every branch a pass tried to
    // route, and (once, in pass 1) every branch that only records a source. Read by the
    // test driver.
    enum class WicOutcome {
        Routed,            // a candidate fitted: `candidate` is its index
        Failed,            // no candidate fitted (or its claim failed)
        ConfigurationOnly, // the branch only records a source for a cell or the counter
    };
    struct WicBranchRecord {
        int pass = 0;
        std::string key;
        CurrentWicBranch branch;
        WicOutcome outcome = WicOutcome::Failed;
        int candidate = -1; // index into vmWicImplementations when routed
    };
    std::vector<WicBranchRecord> vmWicBranchLog;

private:
    // Wire passes.
    bool HandleWicSourceEnd(const TokenArray& line);
    void HandleWicReceivingEnd(const TokenArray& line, std::size_t k);
    bool RoutesInThisPass() const;
    // Checks and claims.
    RoutingMatrixConnectionSTRC* FindConnection(std::string_view name);
    bool ConnectionFreeFor(std::string_view name, const wicImplementation& r);
    void DriveConnection(RoutingMatrixConnectionSTRC& c, const wicImplementation& r);
    bool HorizWireFreeFor(int wire, const wicImplementation& r) const;
    void ClaimHorizWire(int wire, const wicImplementation& r);
    bool ClaimTargetExists(const wicImplementation& r);
    vtNodeTree* FindCamNodeTree(int cab, const std::string& node, int camId);
    // Bit helpers.
    void SetAuxBits(std::string_view name, std::string_view bits);
    void WriteAuxField(std::string_view name, int value, int width);
    void WriteField(const vBankBit& field, int firstBit, int value, int width);
    void SetFieldBit(const vBankBit& field, int offset);
    void SetCompPlusEnableAt(int location);
    void SetChopper(const TokenArray& line);
    void SetSarOutputCell(const vBankBit& field, const std::string& location);
    void SetLutSynchSource(std::string_view code);

    bool vmWicClaimFailed = false; // the last TryWic found no target for its claim
    int vmLastCandidate = -1;      // the candidate HandleCurrentWicBranch claimed
    std::string vmLutSynchSource;  // the code already set into "Lut_Synch_source"
};

// Shown once per routing run for the KVx7Type1 and KVx7Type2 lines whose cell has no
// field of that kind (IOCell1 to IOCell4 are complex cells, IOCell5 to IOCell7 simple
// ones); the lines are left out and the routing goes on.
inline std::string IOCellLinesNotUsedText(const std::vector<std::string>& lines) {
    std::string text = "These IO-cell lines name a cell without configuration bits of that kind "
                       "and are not used:";
    for (const std::string& line : lines)
        text += "\n" + line;
    return text;
}

inline constexpr const char* kOpAmpPowerProblemText =
    "An opamp power setting is not configured properly in one of the CAMs\n"
    "used in this circuit, so a default setting of normal power is being used.\n"
    "Please notify Korvane of this occurance.";

} // namespace router
