// Site tags of the routing failures. Every tag ends the user's message
// "... be generated. (<tag>)", so each names one check.
#pragma once

namespace router::tags {

inline constexpr const char* kSubNetListCab = "SNL-CAB"; // sub-netlist CAB number not 1 to 4
inline constexpr const char* kComponentShort =
    "SNL-SHORT"; // component line lacks tokens its type needs
inline constexpr const char* kCounterShort = "PRE-COUNTER"; // "counter" line too short
inline constexpr const char* kCompShort = "PRE-COMP";       // "comp" line too short
inline constexpr const char* kSarShort = "PRE-SAR";         // "SAR" line too short
inline constexpr const char* kBitShort = "BIT-SHORT";       // "bit" line too short
inline constexpr const char* kBitBank = "BIT-BANK";         // "bit" line bank not 0 to 23
inline constexpr const char* kBitAddress = "BIT-ADDR";      // "bit" line bit address not 0 to 255
inline constexpr const char* kWireShort = "WIC-SHORT";      // wire line of fewer than three tokens
inline constexpr const char* kWireCab = "WIC-CAB";          // wire line CAB number not 0 to 4
inline constexpr const char* kCabHwLoc = "CAB-HWLOC";       // chip CAB record location not 0 to 4

// CAB placement.
inline constexpr const char* kPlacementWireShort = "231223"; // wire line of fewer than three tokens
inline constexpr const char* kPlacementUnplaced = "191733";  // a CAB left without a location
inline constexpr const char* kCabLockTaken =
    "CAB-LOCKTAKEN"; // two locked CABs stored at one hardware location

// Look-up-table hooks: the first family takes at most two overwrite addresses.
inline constexpr const char* kLutSlot3Cap = "LUT-3CAP";   // third address names a capacitor
inline constexpr const char* kLutSlot3Addr = "LUT-3ADDR"; // third address is "ADDRESS" ...
inline constexpr const char* kLutSlot4Cap = "LUT-4CAP";   // fourth address names a capacitor
inline constexpr const char* kLutSlot4Addr = "LUT-4ADDR"; // fourth address is "ADDRESS" ...

// Element bits.
inline constexpr const char* kCompBitsShort =
    "COMPBITS-SHORT"; // paired "comp" line without its token 4
inline constexpr const char* kLutAddressShort =
    "LUT-ADDRSHORT"; // "ADDRESS" overwrite address without its bank and byte

} // namespace router::tags
