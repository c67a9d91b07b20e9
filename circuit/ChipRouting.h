// What chip::RouteChip needs of the modules on a chip and of a router.
//
// The routers (router/) and the CAMs (cam/) are built after the circuit objects,
// so the chip reaches them only through these interfaces: the program passes a
// RoutingServices with the router factory and the source of the chip's modules.
//
// Calling protocol of chip::RouteChip (the router relies on its order):
//   1. a chip whose skip flag is set is not routed;
//   2. the previous router is deleted, the factory makes the router of the chip
//      type and the chip keeps it;
//   3. for every ordinary CAM (object type 6) on the chip, in the modules' order:
//      ClearRouterIndices; for n = 1, 2, ... while GetChosenSubNetlist(n) gives
//      one: a new index from the chip (chip::NewRouterIndex, recorded in the CAM),
//      the CAM's CAB of sub-netlist n (0: not handed in; any other number is,
//      and the router checks it), vtSubNetList, and
//      vLutValues when the sub-netlist has look-up values;
//   4. for every other module on the chip (the IO cells, object type 11) the same
//      enumeration, the lines appended to one IO-cell line list; vIOCellNetList
//      when the list holds a line;
//   5. the wire-interconnection lines of every module (getMyRoutes), completed by
//      chip::CompleteWireInterConnectionLines, one vtWireInterConnections each;
//   6. vtRoute.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/cStdioFileArray.h"

class chip;
class Drawable;

// A module placed on a chip (a CAM or an IO cell), as the routing sees it.
class RoutableModule {
public:
    virtual ~RoutableModule() = default;
    virtual Drawable& GetDrawable() = 0; // object id, object type (6 or 11)
    virtual void ClearRouterIndices() = 0;
    virtual void AddRouterIndex(int index) = 0;
    // The lines of chosen sub-netlist n (1-based); false when there is none. When
    // the sub-netlist uses a look-up table, hasLut is set and lutValues filled.
    virtual bool GetChosenSubNetlist(int n, LineArray& lines, bool& hasLut,
                                     std::vector<int>& lutValues) = 0;
    // The CAB (1..4) that holds sub-netlist n, 0 when the module has no CABs.
    virtual int GetCabOfSubNetlist(int n) const = 0;
    // The module's wire-interconnection lines (the router line form).
    virtual LineArray getMyRoutes() = 0;
    // What a router reads of a CAM and writes back to it: its current netlist name
    // ("myCurrentNetlistName"), its virtual CAB number 1 to 4 ("CAMCabNum", set when
    // its sub-netlist is handed in) and the hardware CAB location 1 to 4 of that CAB
    // ("CamHWLocation", set by CAB placement).
    virtual std::string GetCurrentNetlistName() const = 0;
    virtual void SetCAMCabNum(int cab) = 0;
    virtual void SetCamHWLocation(int location) = 0;
};

// The modules placed on a chip, in the CAM registry's order.
class ChipModuleSource {
public:
    virtual ~ChipModuleSource() = default;
    virtual std::vector<RoutableModule*> ModulesOnChip(const chip& c) = 0;
};

// Where a resource of a routed CAM went in the chip's configuration memory:
// ElementIndex 0-7 capacitors C1-C8, 8-15 lower switches, 16-23 upper switches,
// 24-25 feedback switches, 26 the comparator, 28 not found; the memory bank, the
// bit address and the width of its bits, and a switch's phase text.
struct vtComponentLocation {
    int ElementIndex = 28;
    int RamBank = 0;
    int BitAddress = 0;
    int BitWidth = 0;
    std::string SwitchText;
};

// The configuration memory image of a routed chip: 24 banks of 256 bits packed
// into 768 bytes (bank b, bit a: byte 32*b + a/8, bit a%8), and whether the chip
// executes its configuration from the pin.
inline constexpr int kChipImageBytes = 768;
struct RoutedChipImage {
    std::array<std::uint8_t, kChipImageBytes> bytes{};
    bool executeFromPin = false;
};

// The router of one routing run of one chip.
class ChipRouter {
public:
    virtual ~ChipRouter() = default;
    virtual void vtSubNetList(const LineArray& lines, int cab, int subNetListId,
                              RoutableModule& module) = 0;
    virtual void vLutValues(const std::vector<int>& values) = 0;
    virtual void vIOCellNetList(const LineArray& lines) = 0;
    virtual void vtWireInterConnections(const std::string& line) = 0;
    // Runs the routing steps; a negative result when the routing failed.
    virtual int vtRoute() = 0;
    // The reason of a failed routing ("" when none is known).
    virtual std::string GetFailureText() const { return ""; }
    // The router's text on the placement of the cell with that router index
    // (a CAM's information text shows it under the developer switch); "" when
    // it has none.
    virtual std::string ReportPlacementFailure(int routerIndex) const { return ""; }

    // What the readers of a routed chip ask of its last run (the configuration
    // data, the C code generator, the library checks). A router that keeps no
    // image answers with these defaults: no image, nothing found.
    // The image; none when the router keeps none.
    virtual std::optional<RoutedChipImage> GetRoutedImage() const { return std::nullopt; }
    // Where the resource of that instance name of the sub-netlist went.
    virtual vtComponentLocation GetChipComponentLocation(std::string_view instanceId,
                                                         int subNetListId) const {
        return {};
    }
    // The lower memory bank of the CAB that holds the sub-netlist; -1 when none does.
    virtual int GetLowerRamBankNum(int subNetListId) const { return -1; }
    // The site tag of every routing failure the run reported, in order.
    virtual std::vector<std::string> GetFailureTags() const { return {}; }
};

class RouterFactory {
public:
    virtual ~RouterFactory() = default;
    // The router of the chip's type (KV20, RouterKV642R2 or RouterNimb).
    virtual std::unique_ptr<ChipRouter> CreateRouter(chip& c) = 0;
};

struct RoutingServices {
    RouterFactory* routers = nullptr;
    ChipModuleSource* modules = nullptr;
};

enum class RouteStatus {
    Skipped, // the chip's skip flag was set
    Routed,  // the router finished; its image is the chip's configuration
    Failed,  // no router, or the router reported a failure
};

struct RouteChipResult {
    RouteStatus status = RouteStatus::Failed;
    std::string message; // why it failed
    int subNetlists = 0; // sub-netlists handed to the router
    int wireLines = 0;   // wire-interconnection lines handed to the router
    bool ok() const { return status == RouteStatus::Routed; }
};
