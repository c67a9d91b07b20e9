// RouterNimb: the router of the second device family (Nimb, chip types 9 to 12). It
// keeps Router's routing run, inputs, image and failure report, and replaces the
// steps whose details differ on the second family's chip: its own set-up order, the
// chip node netlist and route index of router/nimb/, and the routing matrix of its
// IO cells.
//
// The chip has four CABs and eight IO cells: the left cells IOCell1, IOCell2,
// IOCell5, IOCell6 reach the left column's CABs, the right cells IOCell3, IOCell4,
// IOCell7, IOCellChopper the right column's; every cell also reaches the six
// horizontal global wires GHW1 to GHW6. Each cell's routing matrix is two four-bit
// selector fields in bank 2 (nimb::RoutingMatrixConnections gives their settings).
//
// The router owns every member; the chip (vmChip) is not owned.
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

    void SetChipType() override;
    void ChipSpecificRouterSetup() override;
    // Appends the 112 routing-matrix connections, every DrivingNode empty.
    void SetupRoutingMatrixConnections();
    // Sets the selector bits of every connection with a DrivingNode; bits are only set.
    void SetRouterMatrixBits() override;
    void vtIndexRoutes() override;
    void vtCreateChipNodeNetList() override;

    // ---- Steps of the second family still to be built: each reports a routing
    // failure with its own tag where it has work (RouterNimb.cpp).
    void SetLSB_Decoder_Control_CodeBits(std::string_view node, int bank, int bitAddress) override;
    void SetCompBits(std::string_view type, vtComponent& comp, int compClockFlag,
                     int compClockSelection, int upperBank, int lowerBank, int thirdBank) override;
    void SetOpAmpBits(vtComponent& opAmp, int cab) override;
    void SetLutBits() override;
    void SetOscillatorStartUpBits(vCab& cab) override;
    void DetermineCabRamBankNumbers(int cab, int& upperBank, int& lowerBank) override;
    bool GetAuxRamMemoryMapBankBitAddress(std::string_view name, vBankBit& out) override;
    void DetermineAuxRamBankBitValues() override;
    void SetUpCabMemoryMapTable() override;
    void SetUpAuxRamMemoryMapTable() override;
    void SetupInterCAB_IOCellRoutingCAB_Index() override;
    void SetupInterCAB_IOCellRoutingIOCell_Index() override;
    void vCabPlacement() override;
    void HandleUserDrawnWirenterconnections() override;
    bool TryWic(wicImplementation& candidate) override;
    bool HandleCurrentWicBranch() override;
    void HandleCurrentWicBranch(int RecvngEndLocation, int SourceEndLocation, int SourceType,
                                int SourceKind, int RecvngEndCab, std::string RecvngEndNode,
                                int RecvngEndCamId, int SourceEndCab, std::string SourceEndNode,
                                int SourceEndCamId) override;
    // The first family's forms of the checks and claims are kept.
    using Router::vAugmentRecvngEndAssocNodes;
    using Router::vAugmentSourceEndAssocNodes;
    using Router::vCheckRecvngEndAssocNodesAvailability;
    using Router::vCheckSourceEndAssocNodesAvailability;
    bool vAugmentSourceEndAssocNodes(wicImplementation& candidate, std::string a,
                                     std::string b) override;
    bool vCheckSourceEndAssocNodesAvailability(wicImplementation& candidate, std::string a,
                                               std::string b) override;
    bool vAugmentRecvngEndAssocNodes(wicImplementation& candidate) override;
    bool vCheckRecvngEndAssocNodesAvailability(wicImplementation& candidate) override;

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
};

} // namespace router
