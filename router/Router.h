// Router: the base class of every router and the router of the first device family
// (Zephan). One router exists per routed chip: the chip creates it, hands it its
// CAMs' sub-netlists and look-up values, the IO-cell netlist and the wire lines in
// its calling order (vtSubNetList/vLutValues per sub-netlist, vIOCellNetList once,
// vtWireInterConnections per line), runs vtRoute once and keeps the router until
// the chip is routed again or deleted. The configuration data writer then reads
// the image through GetConfigurationBytes.
//
// Configuration memory image: 24 banks of 256 bits, one int (0 or 1) per bit,
// packed into 768 bytes when read:
//
//     bank b, bit address a  ->  byte 32*b + a/8, bit a%8 (bit 0 = least significant)
//
//     byte:   0        1             31 | 32 ...              767
//     bits: 7......0 15.....8 ... 255..248 | bank 1 ...  bank 23 255..248
//
// Failures: a routing step that cannot do its work calls ReportRoutingFailure with
// its site tag (router/RouterFailureTags.h); the user is told once per router
// through the RouterNotifier, the run goes on, and vtRoute ends with an all-zero
// image and the code -1. Input that would index outside the image (bad bank, bit,
// CAB or location numbers) is such a failure, never a write.
//
// The chip reaches a router through its own interface, ChipRouter
// (circuit/ChipRouting.h), which Router implements: the chip's modules are handed
// in as RoutableModule and become the router's RouterCam through a small adapter
// the router keeps.
//
// Token positions are counted from 0 throughout (token 0 is a line's type word).
#pragma once

#include "circuit/ChipRouting.h"
#include "router/FamilyTable.h"
#include "router/RouterInterfaces.h"
#include "router/RouterModel.h"
#include "router/RouterTokens.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace router {

inline constexpr int kRamBanks = 24;
inline constexpr int kBitsPerBank = 256;
inline constexpr int kConfigurationBytes = kRamBanks * kBitsPerBank / 8; // 768
static_assert(kConfigurationBytes == kChipImageBytes);

// How a router is run: taken from the program's settings (RouterEnvironment) unless a
// caller such as a test or the test driver gives its own.
struct RouterOptions {
    // The "routerdiagnostics" switch: write the dump files into the diagnostics folder.
    bool diagnostics = false;
    // Path of the open circuit file; empty for a circuit not saved yet. The diagnostics
    // folder "RouterDiagnostics/" is made beside it.
    std::string circuitPath;
    // Messages to the user; null: the messages are only returned in the result.
    RouterNotifier* notifier = nullptr;
    // Empties the document map's line list as a router sets up; null: nothing to empty.
    std::function<void()> resetDocumentMap;
};

// Process-wide router settings, installed by the program at start-up
// (Singleton<RouterEnvironment>): the diagnostics switch of the command line, the
// active document's path, the message box notifier and the document map's reset
// (installed with the chips' routers, InstallChipRouting).
struct RouterEnvironment {
    bool routerDiagnostics = false;
    std::function<std::string()> activeDocumentPath;
    RouterNotifier* notifier = nullptr;
    std::function<void()> resetDocumentMap;
    RouterOptions Options() const;
};

enum class RoutingStatus { Routed, Failed };

// What a routing run returns to the chip.
struct RoutingResult {
    int code = 0; // 0 routed, -1 a step reported a routing failure
    RoutingStatus status = RoutingStatus::Routed;
    std::vector<std::string> failureTags; // every failure reported, in order
    std::vector<RouterMessage> messages;  // every message sent to the user
    bool ok() const { return status == RoutingStatus::Routed; }
};

// Result of GetChipComponentLocation, read by the C code generator.
using ::vtComponentLocation;

// A bank and bit address found by a memory-map lookup.
struct vBankBit {
    int Bank = 0;
    int BitAddress = 0;
};

// How vCabPlacement places the virtual CABs; KV20 and the KV642R2 differ only here.
struct CabPlacementRules {
    // A CAB with a CAM locked in position keeps its stored location; the records of
    // the other CABs are cleared to 0 before placing.
    bool honourLocks = true;
    // Each CAM of a CAB placed by the passes or the fill learns its location
    // (UpdateCAM_HW_Loc); the CAMs of locked CABs are not written.
    bool updateCams = true;
    // The chip's CAB records receive the final locations.
    bool writeBack = true;
    // The passes, in order; after them every CAB still unplaced takes the first free
    // location 1 to 4.
    const std::vector<CabPlacementPass>* passes = nullptr;
};

// What the clock selection of a CAB (SetCabSelectedClksEtc) tells the CAB bits pass.
struct CabClockHooks {
    bool SarPresent = false;
    int SarSubNetListId = -1;
    int CompClockFlag = 0;      // 1 when the comparator names a clock in its tokens 4 or 5
    int CompClockSelection = 0; // 2: its second clock became SelClk2; 1: it equals SelClk1
};

class Router : public ChipRouter {
public:
    using vBitInfo = router::vBitInfo;
    using ComponentArray = std::vector<std::unique_ptr<vtComponent>>;
    using NodeTreeArray = std::vector<std::unique_ptr<vtNodeTree>>;

    // First-family router: builds every member and runs the common and the
    // chip-specific set-up. `chip` is not owned and may be null (a router without a
    // chip, as the benchmarks and table tests use).
    explicit Router(RouterChip* chip, RouterOptions options = {});
    ~Router() override;
    Router(const Router&) = delete;
    Router& operator=(const Router&) = delete;

    // ---- Inputs, in the chip's calling order ----------------------------------
    // One chosen sub-netlist of a CAM: its lines (copied), its virtual CAB 1 to 4,
    // the chip-wide sub-netlist id and the CAM (not owned, may be null).
    void vtSubNetList(const std::vector<std::string>& lines, int cab, int subNetListId,
                      RouterCam* cam);
    // The same from the chip: the module is the CAM; the router keeps one RouterCam
    // adapter per module for the rest of its life.
    void vtSubNetList(const LineArray& lines, int cab, int subNetListId,
                      RoutableModule& module) override;
    // Look-up values of the sub-netlist just handed in, 8 bits each, written from
    // bank 16 bit 0 on; at most 256 values fit.
    void vLutValues(const std::vector<int>& values) override;
    // All IO-cell netlist lines of the chip at once.
    void vIOCellNetList(const std::vector<std::string>& lines) override;
    // One wire-interconnection line: "<cab> <camId> <source node>" followed by
    // receiving ends "<cab> <camId> <node>". A line with the source end of a stored
    // line adds its new receiving ends to that line.
    void vtWireInterConnections(const std::string& line) override;

    // ---- The routing run -------------------------------------------------------
    // Runs every step once: 0 when the routing succeeded, -1 when a step reported a
    // routing failure (the image is then all zero). GetRoutingResult says why.
    int vtRoute() override;
    // vtRoute, then what it reported.
    RoutingResult Route();
    const RoutingResult& GetRoutingResult() const { return vmRoutingResult; }
    std::vector<std::string> GetFailureTags() const override { return vmRoutingResult.failureTags; }
    // The message of the first failure reported, "" when none was.
    std::string GetFailureText() const override;
    // Keeps the chip adapter the router was made with (vmChip) for its lifetime.
    void KeepChip(std::unique_ptr<RouterChip> chip);

    // ---- The image -----------------------------------------------------------
    void GetConfigurationBytes(std::uint8_t* bytes) const; // writes exactly 768 bytes
    std::array<std::uint8_t, kConfigurationBytes> GetConfigurationBytes() const;
    // The image and the execute-from-pin flag, as the chip's readers see them.
    std::optional<RoutedChipImage> GetRoutedImage() const override;
    void SetRamBit(int bank, int bitAddress); // asserts 0 <= bank < 24, 0 <= bit < 256
    // Writes 0 or 1 into a cell; a cell outside the image is not written.
    void StoreRamBit(int bank, int bitAddress, int value);
    void ClearRamImage();

    // ---- Failure report ------------------------------------------------------
    void ReportRoutingFailure(std::string_view tag);
    bool RoutingFailed() const { return vmRoutingFailed; }

    // ---- Memory map -----------------------------------------------------------
    virtual void DetermineCabRamBankNumbers(int cab, int& upperBank, int& lowerBank);
    bool GetCabMemoryMapBankBitAddress(std::string_view name, int cab, vBankBit& out);
    virtual bool GetAuxRamMemoryMapBankBitAddress(std::string_view name, vBankBit& out);
    bool SetAuxBankBit(std::string_view name, const vBitInfo* entries, int count);
    void SetBitsSeq(std::string_view name, std::string_view bits);
    void SetCabBankBitByName(int cab, std::string_view name);
    int GetLowerRamBankNum(int subNetListId) const override;

    // ---- Component and node-tree arrays -------------------------------------
    // The array of kind 5 (CAM) or 6 (chip) of CAB 1 to 4; null for anything else.
    ComponentArray* vtWhichComponentArray(int kind, int cab);
    NodeTreeArray* vtWhichNodeTreeArray(int kind, int cab);
    vtComponentLocation GetChipComponentLocation(std::string_view instanceId,
                                                 int subNetListId) const override;

    // ---- Diagnostics ---------------------------------------------------------
    std::string CreateDiagnosticsFolder() const;
    bool DiagnosticsOn() const { return vmOptions.diagnostics; }
    // Texts of the dump files (the file writers append or write these).
    std::string FormatNodeTreeArrays(int kind) const;
    std::string FormatComponentArrays(int kind) const;
    std::string FormatAllRamBits() const;
    std::string FormatIndexedRoutes() const;
    // The RequiredRoutes.txt text of the last core routing (appended to the file in
    // diagnostics mode).
    const std::string& FormatRequiredRoutes() const { return vmRequiredRoutesText; }
    void DumpNodeTreeArrays(int kind);
    void DumpComponentArrays(int kind);
    void DumpAllRamBits();

    // ---- Steps and element operations (virtual table order) ------------------
    // Stores the five-bit decoder code of `node` (a node an LSB switch bank connects
    // to) into cells bitAddress to bitAddress + 4 of `bank`, least significant digit
    // first; a node without a code writes nothing.
    virtual void SetLSB_Decoder_Control_CodeBits(std::string_view node, int bank, int bitAddress);
    // The comparator's bits from its paired CAM "comp" line, in the 15 cells from its
    // map entry (in `upperBank` or `lowerBank` by the entry's half); records the bank
    // and address in `comp`. The clock values come from SetCabSelectedClksEtc; the
    // type word and the third bank are not used by the first family.
    virtual void SetCompBits(std::string_view type, vtComponent& comp, int compClockFlag,
                             int compClockSelection, int upperBank, int lowerBank, int thirdBank);
    // Stages the three cells from the op-amp's map entry in CAB `cab`.
    virtual void SetOpAmpBits(vtComponent& opAmp, int cab);
    // The chip's look-up-table bits: enable, source, fast clock and the two overwrite
    // addresses. Routing failures: a line without its source and clock words, an
    // "ADDRESS" overwrite address without its bank and byte tokens (its slot stays as it
    // was), and one naming a capacitor the CAB bits pass never met.
    virtual void SetLutBits();
    virtual void SetOscillatorStartUpBits(vCab& cab);
    virtual void SetRouterMatrixBits();
    virtual void DetermineAuxRamBankBitValues();
    virtual void SetUpCabMemoryMapTable();
    virtual void SetUpAuxRamMemoryMapTable();
    virtual void SetupInterCAB_IOCellRoutingCAB_Index();
    virtual void SetupInterCAB_IOCellRoutingIOCell_Index();
    virtual void ChipSpecificRouterSetup();
    virtual void SetChipType();
    // Places the virtual CABs on the hardware locations 1 to 4 (vmCabs[n]->vtHWCabLoc,
    // vmCabCompassCMCabNumCorrelation), writes them back to the CAMs and the chip.
    virtual void vCabPlacement();
    // Routes every branch of every wire line in three passes (RouterWires.cpp): the
    // CAB sources of output cells, the branches into CABs and input cells, the
    // input cells into output and input cells.
    virtual void HandleUserDrawnWirenterconnections();
    virtual void ResetCurrentWicBranch();
    // The second family's forms of the wire-interconnection operations; a
    // first-family router answers false.
    virtual bool TryWic(wicImplementation& candidate);
    virtual bool HandleCurrentWicBranch();
    // The first family's branch: an output-cell receiving end by its table, any
    // other by its candidate list, tried right multiplexers first.
    virtual void HandleCurrentWicBranch(int RecvngEndLocation, int SourceEndLocation,
                                        int SourceType, int SourceKind, int RecvngEndCab,
                                        std::string RecvngEndNode, int RecvngEndCamId,
                                        int SourceEndCab, std::string SourceEndNode,
                                        int SourceEndCamId);
    virtual bool vAugmentSourceEndAssocNodes(wicImplementation& candidate, std::string a,
                                             std::string b);
    // First family: claims the source end's global output or wire (RouterWireClaims.cpp).
    virtual bool vAugmentSourceEndAssocNodes(std::string name, std::string SourceEndNode,
                                             int SourceEndCamId, int SourceEndCab,
                                             int SourceEndLocation, int RecvngEndLocation);
    virtual bool vCheckSourceEndAssocNodesAvailability(wicImplementation& candidate, std::string a,
                                                       std::string b);
    // First family: whether the source end's global output or wire is free for it.
    virtual bool vCheckSourceEndAssocNodesAvailability(std::string name, std::string SourceEndNode,
                                                       int SourceEndCamId, int SourceEndCab,
                                                       int SourceEndLocation,
                                                       int RecvngEndLocation);
    virtual bool vAugmentRecvngEndAssocNodes(wicImplementation& candidate);
    // First family: claims the receiving end's associated node, multiplexer and
    // reference marks.
    virtual bool vAugmentRecvngEndAssocNodes(std::string name, int SourceType, int RecvngEndCab,
                                             std::string RecvngEndNode, int RecvngEndCamId,
                                             int SourceEndCab, std::string SourceEndNode,
                                             int SourceEndCamId);
    virtual bool vCheckRecvngEndAssocNodesAvailability(wicImplementation& candidate);
    // First family: whether a global input still finds a multiplexer in the CAB.
    virtual bool vCheckRecvngEndAssocNodesAvailability(std::string name, int SourceType,
                                                       int RecvngEndCab, std::string RecvngEndNode,
                                                       int RecvngEndCamId,
                                                       std::string SourceEndNode);
    // Ties horizontal wire h to vertical wire v (kind H2V drives v, V2H drives h)
    // through the `side` multiplexer of the CAB where they cross; true when made.
    virtual bool vGlobalCrossover(int kind, int h, int v, int side);
    virtual void vtIndexRoutes();
    virtual void vtCreateChipNodeNetList();
    // Core routing (RouterCoreRouting.cpp): 0 when every CAB was processed, -1 when
    // a failure stopped it.
    int vCompleteRouting();
    int vCoreRoutingStep1(int cab, std::vector<std::string>& associatedNodes,
                          std::vector<std::string>& routeSwitches,
                          std::vector<std::string>& connectedNodes, int& nodesLeft);
    int vCoreRoutingStep2and3(int step, int cab, std::vector<std::string>& associatedNodes,
                              std::vector<std::string>& routeSwitches,
                              std::vector<std::string>& connectedNodes, int& nodesLeft);
    // 0 when the candidate switches may be closed with those of the CAB, -1 when two
    // switches of one exclusion group would be.
    int vCheckForIllegalConnection(int cab, const std::vector<std::string>& candidates);
    // The CAB bits pass (RouterCabBits.cpp); returns 0.
    int vDetermineCabRamBankBitValues();
    // Routes an input cell to output cell 14 or 15 over a horizontal wire crossed
    // onto one of the cell's vertical wires.
    void vConnectOutputCell(int SourceEndLocation, int cellCode, std::string SourceEndNode,
                            int SourceEndCamId);

    // ---- Placement results -----------------------------------------------------
    // Sets CamHWLocation of every CAM whose CAMCabNum (the CAB of its last sub-netlist
    // handed in) is `cab`, once per sub-netlist record.
    void UpdateCAM_HW_Loc(int cab, int location);
    // "01", "11", "10", "00" for the location of virtual CAB 1 to 4; empty when the CAB
    // is unplaced or the number is no CAB's.
    std::string GetCabHwLocationCode(int cab) const;
    // Where the components of one sub-netlist went: "\n\n", "Cab Location = CLxx"
    // and "<CAM id> -> <chip id>" entries two to a line.
    std::string GetSubNetListRoutesText(int subNetListId) const;
    // The text a CAM's information text shows for one of its sub-netlists (the
    // developer switch): where that sub-netlist was routed.
    std::string ReportPlacementFailure(int subNetListId) const override {
        return GetSubNetListRoutesText(subNetListId);
    }

    // ---- Clock selection and hooks of one CAB (part of the CAB bits pass) ------
    // Records the CAB's SAR, look-up table and counter for the later bit steps, sets
    // the bits they imply, settles the comparator's clocks, chooses vmSelClk and sets
    // the selected-clock bits in banks `upperBank`/`lowerBank`. `hooks` starts as a
    // default CabClockHooks for every CAB.
    void SetCabSelectedClksEtc(int cab, CabClockHooks& hooks, int upperBank, int lowerBank);

    // ---- Model state (written by the router; read by its steps, the dumps, the
    // tests and the other subsystems' queries) ---------------------------------
    bool vmExecuteFromPin = false;
    CounterInfo vmCounterInfo;
    std::string vmChipFamily;
    int vmWicPass = 0;
    std::unique_ptr<TokenizedNetList> vtIOCellNetList; // null until vIOCellNetList
    std::string vmWicSourceOutput;
    std::string vmWicRecvngEndName;
    RouterChip* vmChip = nullptr;
    std::array<vCab, 4> vmCabRecords;
    std::array<vIOCell, 2> vmIOCells;
    std::array<int, 5> vmCabCompassCMCabNumCorrelation{};
    std::array<std::vector<std::unique_ptr<vImplementedRoute>>, 4> vmImplementedRoutes;
    CurrentWicBranch vmCurrentWic;
    vBankBit vmBankBitScratch;
    // The family's fixed tables, shared by every router of the family (FamilyTable.h).
    FamilyTable<wicImplementation> vmWicImplementations;
    FamilyTable<vBitInfo> vmCabMemoryMap;
    FamilyTable<vBitInfo> vmAuxMemoryMap;
    std::vector<AuxRamBit> vmAuxRamBitList;
    std::array<std::array<bool, 5>, 5> vmInputCellGlobalWireUse{};
    int vmCoreRoutingCounter = 0, vmCoreRoutingBase = 0;
    std::string vmCoreRoutingRefNode;
    bool vmRoutingFailed = false;
    TokenArray* vmSarTokens = nullptr;
    // Look-up-table slots are numbered 1 to 4; element 0 is unused.
    std::array<std::string, 5> vmLutCapNames;
    std::array<int, 5> vmLutAddressTokenIndex{};
    std::array<int, 5> vmLutCapByteAddr{};
    std::array<int, 5> vmLutCapBank{};
    bool vmLutUsed = false;
    TokenArray* vmLutTokens = nullptr;
    int vmLutSubNetListId = -1;
    bool vmCounterUsed = false;
    TokenArray* vmCounterTokens = nullptr;
    int vmCurrentCMCabID = 0, vmCurrentSubNetListID = 0;
    // What SetCabSelectedClksEtc reported for virtual CAB n (element n - 1) in the CAB
    // bits pass.
    std::array<CabClockHooks, 4> vmCabClockHooks{};
    vIOCell* vmOutputCell1 = nullptr;
    vIOCell* vmOutputCell2 = nullptr;
    std::array<vCab*, 4> vmCabs{}; // vmCabs[n - 1] is virtual CAB n
    std::array<vGlobalHorizWire, 4> vmGlobalHorizWires;
    std::array<vGlobalHorizWire*, 5> vmGlobalHorizWire{}; // [1..4]
    std::array<vGlobalVertWire, 4> vmGlobalVertWires;
    std::array<vGlobalVertWire*, 5> vmGlobalVertWire{}; // [1..4]
    std::string vmDiagnosticsFolder;                    // ends in '/', or empty
    std::string vmCurrentCamName;
    std::vector<vBitInfo> vmAllRamBits;
    std::array<std::array<int, kBitsPerBank>, kRamBanks> vmRamImage{};
    TokenizedNetList vmTWireInterConnectionsACSA;
    // Every branch the wire interconnections handled, in order, with what it took.
    std::vector<WicChoice> vmWicChoices;
    std::array<ComponentArray, 4> vmChipComponentArray, vmIPModComponentArray;
    std::array<NodeTreeArray, 4> vmIPModNodeTreeArray, vmChipNodeTreeArray;
    std::vector<std::unique_ptr<vtIPMSubNetList>> vmIPMSubNetLists;
    std::vector<std::string> m_RecognizedCamComponentTypes;
    std::vector<std::string> m_RecognizedChipComponentTypes;
    std::vector<std::string> vmInputNames;
    std::vector<std::string> vmCapSwitchNodeNames;
    FamilyTable<std::string> vtChipNetListLines;
    FamilyTable<std::unique_ptr<TokenArray>> vtStep2Routes, vtStep3Routes;
    TokenizedNetList vtCurrentSubNetList;
    TokenizedNetList vtChipNetList; // the router's own copy: its steps add tokens
    FamilyTable<std::unique_ptr<TokenArray>> vtChipNodeNetList;

protected:
    struct MembersOnly {};
    // Builds the members only; a second-family router stores the chip and runs its own
    // set-up.
    Router(MembersOnly, RouterChip* chip, RouterOptions options);

    void CommonRouterSetup();
    void vtCreateChipNetList();
    void SetRecognizedComponentTypes();
    // The chip's own components and node trees of the four CABs, read from its netlist
    // once per process and copied into this router (pointing into its own netlist copy).
    void AddChipComponentsAndNodeTrees();
    struct ChipArrays;
    static const ChipArrays& SharedChipArrays();

    // Component and node-tree arrays (building and pairing).
    void vtAddToComponentAndNodeTreeArrays(int kind, int cab, int subNetListId,
                                           const std::string& camName);
    void vtAddComponentNodes(int kind, const TokenArray& line);
    void vtAddToNodeTree(const std::string& node, const char* relationship, const std::string& type,
                         const std::string& instanceId, int kind);
    void vtCorrelateComponentsAndNodes1(int cab, int subNetListId);
    void vtPairComponents(vtComponent& ip, vtComponent& chip, bool reversed);
    void vtIPMSubNetListPreProcessing(TokenizedNetList& lines, int cab, int subNetListId);

    // Checks the chip's CAB records before anything reads them.
    void CheckChipCabRecords();
    // CAB placement under `rules` (RouterPlacement.cpp).
    void PlaceCabs(const CabPlacementRules& rules);
    void PlaceCab(int cab, int location, bool updateCams);
    // The steps of placement, shared by the families' placements.
    void PlaceLockedCabs();
    void RunPlacementPasses(const std::vector<CabPlacementPass>& passes, bool updateCams);
    void FillUnplacedCabs(const std::array<int, 4>& order, bool updateCams,
                          const char* unplacedTag);
    void WriteBackPlacement();
    void CountPlacementWeights(bool onlyUnplaced);
    // Clock selection steps (RouterClocks.cpp).
    void SetCabDirectBit(int cab, std::string_view name);
    void SetCabHookBits(int cab, CabClockHooks& hooks);
    void SetCabComparatorClocks(int cab, CabClockHooks& hooks);
    void SetCabSelectedClockBits(int cab);
    void CopyHardwareLocations();
    void Notify(RouterMessageKind kind, const std::string& text);
    // CAB bits (RouterCabBits.cpp).
    void SetSwitchBankBits(int cab, const std::string& switchName, int upperBank, int lowerBank);
    void SetCapacitorBits(int cab, vtComponent& capacitor, const CabClockHooks& hooks,
                          int upperBank, int lowerBank);
    void SetFeedbackSwitchBits(int cab, vtComponent& feedbackSwitch, int upperBank, int lowerBank);
    // Wire interconnections (RouterWires.cpp, RouterWireClaims.cpp).
    // The CAM node tree of CAB 1 to 4 with this node name and sub-netlist id, or null.
    vtNodeTree* FindCamNodeTree(int cab, const std::string& node, int camId);
    int WicLocationOfCab(int cab) const;
    void HandleOutputCellBranch(vIOCell& cell, int cellCode, int SourceEndLocation, int SourceKind,
                                const std::string& SourceEndNode, int SourceEndCamId,
                                int SourceEndCab);
    bool GlobalRouteToOutputCell(const char* name, int cellCode, int SourceEndLocation,
                                 const std::string& SourceEndNode, int SourceEndCamId,
                                 int SourceEndCab);
    // Chip-level bits (RouterAuxBits.cpp).
    void SetAuxCounterBits(const std::vector<vBitInfo>& aux);
    void SetIOCellLineBits(const TokenArray& line, const std::vector<vBitInfo>& aux);
    // Core routing diagnostics: the RequiredRoutes.txt text of this run.
    void LogRequiredRoutes(const std::string& text);
    // Reads the bank and byte tokens after "ADDRESS" of overwrite slot `slot` (1, 2).
    void ReadLutAddressSlot(int slot);
    void WriteDiagnosticsFile(const char* name, const std::string& text, bool append) const;

    RouterOptions vmOptions;
    std::vector<std::string> vmFailureTags;
    std::vector<RouterMessage> vmMessages;
    RoutingResult vmRoutingResult;
    int vmWicLogPass = 0; // the wire pass running, for vmWicChoices
    std::string vmRequiredRoutesText;
    std::string vmIllegalConnectionText;
    // The chip adapter and the RouterCam adapters of the chip's modules.
    std::unique_ptr<RouterChip> vmOwnedChip;
    std::map<RoutableModule*, std::unique_ptr<RouterCam>> vmModuleCams;
};

// The first family's routers. KV20 routes every first-family part number but the
// KV642R2, whose router differs only in CAB placement.
class KV20 : public Router {
public:
    explicit KV20(RouterChip* chip, RouterOptions options = {})
        : Router(chip, std::move(options)) {}
};

class RouterKV642R2 : public Router {
public:
    explicit RouterKV642R2(RouterChip* chip, RouterOptions options = {})
        : Router(chip, std::move(options)) {}
    void vCabPlacement() override;
};

// Creates the router of the chip's type: KV20 or RouterKV642R2 for the first family's
// types 0 to 8, RouterNimb (router/RouterNimb.h) for the second family's 9 to 12.
// Returns null for an unknown type.
std::unique_ptr<Router> CreateRouterForChip(RouterChip& chip, RouterOptions options);
std::unique_ptr<Router> CreateRouterForChip(RouterChip& chip); // options of the environment

// Text of the failure message for `tag`.
std::string RoutingFailureText(std::string_view tag);

inline constexpr const char* kNoIOCellNetListText =
    "Apparently no IOCellNetList was sent to the Router.";
// Shown by the clock selection of a CAB; the routing goes on.
inline constexpr const char* kSarClockProblemText =
    "There is a problem with SARclock. Please save your circuit to an kd2 file and contact "
    "Korvane to report this error.";
inline constexpr const char* kScClockProblemText =
    "There is a problem with SCclock. Please save your circuit to an kd2 file and contact "
    "Korvane to report this error.";
inline constexpr const char* kCompClockProblemText =
    "There is a problem with the comparator clock(s). Please save your circuit to an kd2 file "
    "and contact Korvane to report this error.";

// The router library's router behind a chip's router (null for any other kind), for
// the router's own inspection tools; the chip's readers ask ChipRouter's queries.
const Router* RouterOfChip(const ChipRouter* chipRouter);

} // namespace router
