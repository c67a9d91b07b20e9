// Site tags of the routing failures, the one list of every tag of both families.
//
// A tag ends the user's message "... be generated. (<tag>)", so each names one
// check. Every tag is six digits, but for the few that the second family's chip
// gives otherwise ("23", "33", "0505041502"); a new check takes a number not in
// this list.
// A check that can be met at several places (a wire line of fewer than three
// tokens) keeps its one tag wherever it is found first.
#pragma once

namespace router::tags {

// ---- Inputs: sub-netlists, "bit" lines and wire lines ---------------------------
inline constexpr const char* kSubNetListCab = "021405"; // sub-netlist CAB number not 1 to 4
inline constexpr const char* kComponentShort =
    "021412";                                          // component line lacks tokens its type needs
inline constexpr const char* kCounterShort = "021418"; // "counter" line too short
inline constexpr const char* kCompShort = "021423";    // "comp" line too short
inline constexpr const char* kSarShort = "021431";     // "SAR" line too short
inline constexpr const char* kBitShort = "021437";     // "bit" line too short
inline constexpr const char* kBitBank = "021442";      // "bit" line bank not 0 to 23
inline constexpr const char* kBitAddress = "021448";   // "bit" line bit address not 0 to 255
inline constexpr const char* kWireShort = "231223";    // wire line of fewer than three tokens
inline constexpr const char* kWireCab = "021454";      // wire line CAB number not 0 to 4

// ---- CAB placement ----------------------------------------------------------------
inline constexpr const char* kCabHwLoc = "031107";          // chip CAB record location not 0 to 4
inline constexpr const char* kPlacementUnplaced = "191733"; // a CAB left without a location
inline constexpr const char* kCabLockTaken = "031115"; // two locked CABs stored at one location

// ---- Look-up-table hooks: the first family takes at most two overwrite addresses --
inline constexpr const char* kLutSlot3Cap = "041009";  // third address names a capacitor
inline constexpr const char* kLutSlot3Addr = "041016"; // third address is "ADDRESS" ...
inline constexpr const char* kLutSlot4Cap = "041022";  // fourth address names a capacitor
inline constexpr const char* kLutSlot4Addr = "041027"; // fourth address is "ADDRESS" ...

// ---- Element bits -------------------------------------------------------------------
inline constexpr const char* kCompBitsShort = "051320";   // paired "comp" line without token 4
inline constexpr const char* kLutAddressShort = "051334"; // "ADDRESS" without its bank and byte
inline constexpr const char* kLutCapNotCaptured =
    "051341"; // overwrite address names a capacitor the CAB bits never met
inline constexpr const char* kLutLineShort = "051347"; // "LUT" line without its source or clock

// ---- CAB bits -----------------------------------------------------------------------
inline constexpr const char* kSwitchNameShort = "091210"; // switch name of fewer than four parts
inline constexpr const char* kSwitchLineShort =
    "091216"; // dynamic switch line without its clock or mode token
inline constexpr const char* kFeedbackLineShort =
    "091223"; // feedback switch line without its clock or mode token

// ---- Chip-level (aux) bits -----------------------------------------------------------
inline constexpr const char* kCornerFrequency =
    "081005"; // IO-cell corner frequency not in the table (code 0 is used)
inline constexpr const char* kAuxCounterShort = "081012"; // counter line too short for its bits
inline constexpr const char* kInputMuxShort = "081019";   // input multiplexer line too short

// ---- Core routing ---------------------------------------------------------------------
inline constexpr const char* kCoreCabMismatch = "011338"; // node tree of another CAB
inline constexpr const char* kCoreRightGim = "251918";    // right multiplexer has another input
inline constexpr const char* kCoreGimRouted = "251130";   // multiplexer output routed elsewhere
inline constexpr const char* kCoreLeftGim = "251153";     // left multiplexer has another input
inline constexpr const char* kCoreGimMissing = "251210";  // global input without a multiplexer
inline constexpr const char* kCoreUnconnected = "281643"; // routed node misses an associated node
inline constexpr const char* kCoreRetryFailed = "011717"; // the emulated input did not help
inline constexpr const char* kCoreRetryUnconnected = "281644"; // retry misses an associated node
inline constexpr const char* kCoreNodeNetList = "121237";      // chip node netlist line missing
inline constexpr const char* kCoreBankUsed = "122114";  // nodes left while the node's bank is used
inline constexpr const char* kCoreInputMode = "011042"; // input node while the mode is not 1 or 2
inline constexpr const char* kCoreStep3Illegal = "151336"; // step 3 switches break a group
inline constexpr const char* kCoreRouteRow = "281648";     // route row missing or too short
// Not a failure: written to IllegalConnectionRejected.txt in diagnostics mode.
inline constexpr const char* kCoreIllegalRejected = "171911";

// ---- Wire interconnections (first family) ---------------------------------------------
inline constexpr const char* kWicCamIdOutsideCab = "061208";    // CAM id with source CAB 0
inline constexpr const char* kWicOutputCell2NoInput = "061215"; // no input of output cell 2 fits
inline constexpr const char* kWicOutputCell1NoInput = "061221"; // no input of output cell 1 fits
inline constexpr const char* kWicGlobalRouteToCell = "061229";  // global route to an output cell
inline constexpr const char* kWicCompToOutputCell2 = "061236";  // comparator to output cell 2
inline constexpr const char* kWicOutputCellDriven = "061243";   // input cell into a driven cell
inline constexpr const char* kWicNoCandidate = "061250";        // no candidate of a branch fitted
inline constexpr const char* kWicOutputCellNoWire =
    "061257"; // input cell to output cell: no free wire combination
inline constexpr const char* kWicSecondSource = "061304";  // a second source into a driven cell
inline constexpr const char* kWicNoMultiplexer = "071112"; // receiving CAB has no multiplexer free
inline constexpr const char* kWicInputCellToInputCell =
    "071119"; // input cell to input cell: no wire free, or a cell wired to itself

// ---- Second family ------------------------------------------------------------

// CAB placement.
inline constexpr const char* kNimbPlacementWireShort = "23"; // wire line of fewer than 3 tokens
inline constexpr const char* kNimbPlacementUnplaced = "33";  // a CAB left without a location

// Wire interconnections.
inline constexpr const char* kNimbWireEmpty = "140812";      // a wire line without tokens
inline constexpr const char* kNimbWireCamIdNoCab = "140817"; // source outside a CAB with a CAM id
inline constexpr const char* kNimbWirePass1 = "140921";      // no candidate fitted in pass 1
inline constexpr const char* kNimbWirePass2 = "140922";      // ... in pass 2
inline constexpr const char* kNimbWirePass3 = "140923";      // ... in pass 3
inline constexpr const char* kNimbWirePass4 = "140924";      // ... in pass 4
inline constexpr const char* kNimbNoMultiplexer =
    "141005"; // a global input finds no multiplexer side of its CAB
inline constexpr const char* kNimbClaimTarget =
    "141012"; // a candidate's receiving end has neither its connection nor its node tree

// Element bits.
inline constexpr const char* kNimbCompBitsShort = "141302";   // "comp" line without its token 4
inline constexpr const char* kNimbChopperGain = "0505041502"; // chopper line without its gain

// IO-cell netlist.
inline constexpr const char* kNimbIOCellLineEmpty = "141103"; // an IO-cell line without tokens
inline constexpr const char* kNimbSarOutputSource =
    "141115"; // an IO cell's SAR source names no CAB location

// Look-up table and counter.
inline constexpr const char* kNimbLutAddressShort =
    "141201"; // "ADDRESS" overwrite address without its bank and byte
inline constexpr const char* kNimbLutCapNotCaptured =
    "141207"; // overwrite address names a capacitor the CAB bits did not record
inline constexpr const char* kNimbCounterStepSource =
    "141214"; // the counter's step comparator has no CAB location
inline constexpr const char* kNimbCounterResetSource =
    "141219"; // the counter's reset comparator has no CAB location
inline constexpr const char* kNimbLutSynchConflict =
    "141226"; // the LUT's SAR source and the counter's step source both need Lut_Synch_source

} // namespace router::tags
