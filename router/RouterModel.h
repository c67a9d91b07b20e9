// The router's model objects: components (one per netlist line), node trees (one
// per named node), implemented routes, the sub-netlists received from CAMs, the four
// virtual CABs, the two output cells and the global wires.
//
// Ownership: the router owns every instance. A component never owns its token line
// (vtTokens points into a tokenized netlist held by the router or by a
// vtIPMSubNetList); a vtIPMSubNetList owns its token lines.
#pragma once

#include "router/RouterTokens.h"

#include <array>
#include <string>
#include <vector>

namespace router {

class RouterCam;

// Component kinds.
inline constexpr int kKindIPModule = 5; // a CAM's component
inline constexpr int kKindChip = 6;     // one of the chip's own resources

class vtComponent {
public:
    virtual ~vtComponent() = default;

    // Keeps `tokens` as vtTokens and fills vtNodes (and vtValue for the types that
    // carry a value) according to vtType, which must be set first. Reads only the
    // tokens the line has.
    virtual void ParseNodes(TokenArray* tokens);

    vtComponent* vtPartner = nullptr;
    int vtBitAddress = 0;
    int vtRamBank = 0;
    std::string vtCamName;
    TokenArray* vtTokens = nullptr;
    int vtSubNetListID = 0;
    int vtCMCabID = 0;
    int vtHWCabLoc = 0;
    std::vector<std::string> vtNodes;
    int vtKind = 0;
    std::string vtInstanceID; // token 1 of its line
    std::string vtType;       // token 0 of its line
    int vtValue = 0;          // token 4 read as a whole number, for valued types
    std::string vtAssociatedInstanceID;
    std::string vtAssociatedType;
};

// An output cell of the chip.
class vIOCell : public vtComponent {
public:
    // Which input drives the cell: 0 while undriven; 53 to 57, 59, 60 for the local
    // inputs, 62 and 63 for the two global wire inputs.
    int vmSelectedInput = 0;
};

// One named node of a netlist and every component terminal on it.
class vtNodeTree {
public:
    virtual ~vtNodeTree() = default;

    int vtSubNetListID = 0;
    int vtCMCabID = 0;
    int vtHWCabLoc = 0;
    // Three strings per terminal: role word, component type word, instance id.
    std::vector<std::string> vtBranches;
    std::string vtNodeID;
    int vtBranchCount = 0;
    std::vector<std::string> vtAssociatedNodes;
    std::string vtCamName;
};

// One route made by the core routing in one CAB.
class vImplementedRoute : public vtNodeTree {
public:
    std::string vtRouteName;
    std::vector<std::string> vtRouteSwitches;
};

// One CAM sub-netlist as received; owns its tokenized lines.
class vtIPMSubNetList {
public:
    RouterCam* vtCam = nullptr; // not owned
    int vtSubNetListID = 0;
    int vtCMCabID = 0;
    TokenizedNetList vtTokenLines;
};

class vGlobalWire {
public:
    virtual ~vGlobalWire() = default;
    std::string vmSourceNode;
    int vmSourceCamId = 0;
    int vmUse = 0; // 0 while free, else a source location code or a crossover owner tag
};
class vGlobalHorizWire : public vGlobalWire {};
class vGlobalVertWire : public vGlobalWire {};

// A bit address and value from a "bit" line naming UPPER or LOWER.
struct vBitPair {
    int BitAddress = 0;
    int Value = 0;
};

// One virtual CAB of the router, numbered 1 to 4.
class vCab {
public:
    bool vmPosRefUsed = false, vmNegRefUsed = false;
    std::vector<vBitPair> vmUpperBitPairs, vmLowerBitPairs;
    std::string vmLeftGimRoutedInput, vmRightGimRoutedInput;
    bool vmRightGimShared = false, vmLeftGimShared = false;
    bool vmBank1Used = false, vmBank2Used = false, vmBank3Used = false;
    std::string vmLeftGimInput, vmRightGimInput;
    std::string vmLIA, vmLIB;
    int vmLIASourceLoc = 0, vmLIASourceCab = -1, vmLIASourceCamId = -1;
    int vmLIBSourceLoc = 0, vmLIBSourceCab = -1, vmLIBSourceCamId = -1;
    std::vector<std::string> vmImplementedSwitches;
    bool vmCapCompPreCharge = false;
    bool vmOscillatorStartUp = false;
    bool vmSarUsed = false;
    std::string vmSarOutputNode;
    int vmSarCamId = -99;
    bool vmCapComp1Used = false, vmCapComp2Used = false;
    bool vmSarRawOut = false;
    bool vmCompToCompBusInput = false;
    // Right H1, H2, H3, V1, V2, then left H1, H2, H3, V1, V2.
    std::array<bool, 10> vmGimCrossover{};
    std::array<bool, 2> vmGlobalOutV{}, vmGlobalOutH{};
    int vmWest = 0, vmEast = 0;
    int vmOutputCellDrives = 0;
    int vtHWCabLoc = 0; // hardware location 1 to 4, 0 while unplaced
    int vCabNum = 0;    // virtual CAB number 1 to 4, set by the common set-up
    std::array<int, 256> vmUpperStaging{}, vmLowerStaging{};
    std::array<int, 3> vmSelClk{-1, -1, -1};
    std::vector<int> vmUsedClocks;
};

// Two-character code of a hardware CAB location: "01", "11", "10", "00" for 1 to 4
// (users read them as "CL01" ...), empty for anything else. Locations 1 and 4 lie
// on the chip's west side, 2 and 3 on its east side.
inline const char* HwLocationCode(int location) {
    switch (location) {
    case 1:
        return "01";
    case 2:
        return "11";
    case 3:
        return "10";
    case 4:
        return "00";
    default:
        return "";
    }
}

// One pass of CAB placement: it fills `location` while that location is free, with
// one of the unplaced virtual CABs that qualify.
struct CabPlacementPass {
    enum class Side {
        Any,  // no side asked for: the highest virtual CAB number among the candidates
        West, // vmWest > vmEast; the greatest vmWest, the lower CAB number on a tie
        East, // vmEast > vmWest; the greatest vmEast, the lower CAB number on a tie
    };
    int location = 0;              // hardware location 1 to 4
    bool needsOutputDrive = false; // candidates must have vmOutputCellDrives > 0
    Side side = Side::Any;
};

// The chip's counter (second family), found by the sub-netlist pre-processing.
struct CounterInfo {
    int CounterCab = 0;
    int CounterCamId = 0;
    std::string StepNode;
    std::string StepSourceNode;
    std::string StepSourceKind;
    int StepSourceLocation = 0;
    std::string ResetNode;
    std::string ResetSourceNode;
    std::string ResetSourceKind;
    int ResetSourceLocation = 0;
};

// One memory-map entry. In the CAB map Bank is 1 (the CAB's upper RAM bank) or 0
// (its lower bank); in the lists of resolved bits it is the absolute bank 0 to 23.
struct vBitInfo {
    int Bank = 0;
    int BitAddress = 0; // 0 to 255
    std::string Description;
};

// A chip-level configuration bit asked for by a "bit" line: absolute bank 0 to 23,
// bit address 0 to 255 (both checked when the line is read) and value.
struct AuxRamBit {
    int Bank = 0;
    int BitAddress = 0;
    int Value = 0;
};

// The router's integer codes of locations, source types and kinds, crossovers,
// sides, owner tags and output-cell inputs (plain ints, used as such in the model
// fields and the candidate records).
struct vEnums {
    enum : int {
        UNASSIGNED = 0,
        CL01 = 1, // hardware CAB locations: top left, top right, bottom right, bottom left
        CL11 = 2,
        CL10 = 3,
        CL00 = 4,
        INPUTCELL1 = 7, // first family: input cells 1 to 4 are 7 to 10
        INPUTCELL2 = 8,
        INPUTCELL3 = 9,
        INPUTCELL4 = 10,
        OUTPUTCELL1 = 14,
        OUTPUTCELL2 = 15,
        AUXILIARYCELL = 16,
        IOCELL1 = 17, // second family: IO cells 1 to 7 are 17 to 23
        IOCELLCHOPPER = 24,
        SOURCE_INPUTCELL = 25, // source types
        SOURCE_CAB = 26,
        SOURCE_IOCELL = 29,
        OPAMP1 = 30, // source kinds
        OPAMP2 = 31,
        COMP = 32,
        SAR = 33,
        OWNER_RIGHT = 44, // crossover owner tag: 44 + location (right), 48 + location (left)
        OWNER_LEFT = 48,
        VL1 = 53, // output-cell inputs
        VL2 = 54,
        VL3 = 55,
        VL4 = 56,
        VL5 = 57,
        VL6 = 59,
        VL7 = 60,
        VG1 = 62,
        VG2 = 63,
        POSREF = 68,
        NEGREF = 69,
        LEFT = 75, // crossover sides
        RIGHT = 76,
        H2V = 79, // crossover kinds
        V2H = 80,
        OTHER = 82,
    };
};

// The name of an output cell's selected-input code: "VL1" to "VL7", "VG1", "VG2", or
// "none" for any other code (0 while the cell is undriven).
inline const char* OutputCellInputName(int code) {
    switch (code) {
    case vEnums::VL1:
        return "VL1";
    case vEnums::VL2:
        return "VL2";
    case vEnums::VL3:
        return "VL3";
    case vEnums::VL4:
        return "VL4";
    case vEnums::VL5:
        return "VL5";
    case vEnums::VL6:
        return "VL6";
    case vEnums::VL7:
        return "VL7";
    case vEnums::VG1:
        return "VG1";
    case vEnums::VG2:
        return "VG2";
    default:
        return "none";
    }
}

// What the wire interconnections did with one branch, for the test driver and the
// diagnostics: the pass, the branch as "<source> -> <receiving end>" and the choice
// ("LI-E1", "GlobalOutH1 GI-V2 H2V 3 2 RIGHT", "OutputCell2 VL1", "none", ...).
struct WicChoice {
    int pass = 0;
    std::string branch;
    std::string choice;
};

// The wire-interconnection branch being routed.
struct CurrentWicBranch {
    int RecvngEndLocation = 0;
    std::string RecvngEndLocationName;
    int SourceEndLocation = 0;
    std::string SourceEndLocationName;
    int SourceKind = 0;
    int SourceType = 0;
    int RecvngEndCab = 0;
    std::string RecvngEndNode;
    int RecvngEndCamId = 0;
    int SourceEndCab = 0;
    std::string SourceEndNode;
    int SourceEndCamId = 0;
};

// One candidate way to route a wire-interconnection branch (second family's tables).
struct wicImplementation {
    int RecvngEndLocation = 0;
    int SourceEndLocation = 0;
    int SourceOpAmp = 0;
    std::string RecvngEndAssocNode;
    std::string SourceEndAssocNode;
    int CrossoverKind = 0;
    int CrossoverHorizWire = 0;
    int CrossoverVertWire = 0;
    int CrossoverSide = 0;
    int SourceType = 0;
    int RecvngEndCab = 0;
    std::string RecvngEndNode;
    int RecvngEndCamId = 0;
    int SourceEndCab = 0;
    std::string SourceEndNode;
    int SourceEndCamId = 0;
};

} // namespace router
