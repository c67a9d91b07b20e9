// router-probe: a test driver of the router. It reads a small text file that plays
// the chip's calling protocol (docs/router-probe.md), routes, and prints the result.
//
//   router-probe [--diagnostics] [--inputs] [--placement] [--wires] [--routes] [--clocks]
//                [--fields] [--dumps] [--allrambits] [--tables] [--preprocess] FILE
#include "NimbOutput.h"
#include "ProbeInput.h"
#include "ccode/ModelServices.h"
#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "configdata/ChipConfigData.h"
#include "document/CircuitFile.h"
#include "document/SchematicSheet.h"
#include "foundation/Singleton.h"
#include "router/ChipTypes.h"
#include "router/Router.h"
#include "router/RouterNimb.h"
#include "router/chiprouters/ChipRouters.h"
#include "router/kv20/Kv20Tables.h"
#include "router/nimb/NimbTables.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace router;
using probe::ProbeCam;
using probe::ProbeInput;
using probe::ReadProbeInput;

namespace {

// One flag per printed part or mode; the file is either the probe text or, with the circuit flag,
// the circuit to open.
struct ProbeOptions {
    bool diagnostics = false, inputs = false, placement = false, wires = false, routes = false,
         clocks = false, fields = false, dumps = false, allRamBits = false, tables = false,
         preprocess = false, circuit = false;
    std::string file;
};

// Ends the program, so callers need no return after it. Code 2, the default, stands for bad
// arguments or input; main passes 3 when there is no router for the part.
[[noreturn]] void Fail(const std::string& text, int code = 2) {
    std::cerr << "router-probe: " << text << "\n";
    std::exit(code);
}

// The probe file, read by the one reader of the form (ProbeInput.h); a file with a problem is
// refused with the first one.
ProbeInput ReadInput(const std::string& path) {
    // Binary mode hands the bytes on unchanged on every platform; the line reader takes care of a
    // '\r' itself.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail("cannot open " + path);
    std::ostringstream text;
    text << in.rdbuf();
    ProbeInput input = ReadProbeInput(text.str());
    if (!input.problems.empty())
        Fail(FirstProblemText(input, path));
    return input;
}

// Turns each line break into a backslash and an 'n', so that a text of several lines stays on one
// output line.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// Puts a blank between tokens by testing whether anything has been written yet, so no blank comes
// first or last.
std::string Join(const TokenArray& tokens) {
    std::string out;
    for (const std::string& t : tokens)
        out += (out.empty() ? "" : " ") + t;
    return out;
}

// Shows what the router made of the inputs, not the probe text itself. It can run right after
// HandInputs, as --preprocess does, or after the routing, when values that the run has changed
// show up as well.
void PrintInputs(const Router& r) {
    for (const auto& s : r.vmIPMSubNetLists) {
        std::cout << "subnetlist " << s->vtSubNetListID << " cab " << s->vtCMCabID << "\n";
        for (const auto& line : s->vtTokenLines)
            std::cout << "  " << Join(*line) << "\n";
    }
    for (int cab = 1; cab <= 4; ++cab) {
        const vCab& c = *r.vmCabs[cab - 1];
        std::cout << "cab " << cab << " capcomp1 " << c.vmCapComp1Used << " capcomp2 "
                  << c.vmCapComp2Used << " sar " << c.vmSarUsed << " saroutput \""
                  << c.vmSarOutputNode << "\" sarcamid " << c.vmSarCamId << " precharge "
                  << c.vmCapCompPreCharge << " oscillator " << c.vmOscillatorStartUp << " clocks";
        for (int clock : c.vmUsedClocks)
            std::cout << " " << clock;
        std::cout << " upper";
        for (const vBitPair& p : c.vmUpperBitPairs)
            std::cout << " " << p.BitAddress << ":" << p.Value;
        std::cout << " lower";
        for (const vBitPair& p : c.vmLowerBitPairs)
            std::cout << " " << p.BitAddress << ":" << p.Value;
        std::cout << "\n";
    }
    std::cout << "auxbits";
    for (const AuxRamBit& b : r.vmAuxRamBitList)
        std::cout << " " << b.Bank << ":" << b.BitAddress << ":" << b.Value;
    std::cout << "\n";
    const CounterInfo& k = r.vmCounterInfo;
    std::cout << "counter cab " << k.CounterCab << " camid " << k.CounterCamId << " step \""
              << k.StepNode << "\" reset \"" << k.ResetNode << "\"\n";
    for (const auto& w : r.vmTWireInterConnectionsACSA)
        std::cout << "wire " << Join(*w) << "\n";
    // The IO-cell netlist is held by pointer and is tested first, since HandInputs passes none
    // when the text has no such lines.
    if (r.vtIOCellNetList)
        for (const auto& l : *r.vtIOCellNetList)
            std::cout << "iocell " << Join(*l) << "\n";
}

// Where the CABs went, why, and what the chip and the sub-netlists learnt of it.
void PrintPlacement(const Router& r, const RouterChip& chip, const std::vector<int>& ids) {
    // Prints the placement from three sides: by CAB, by location, and as the chip object reports
    // it. If the router and the chip disagree, comparing the "cab" and "chip cab" lines shows it.
    std::cout << "placement\n";
    for (int cab = 1; cab <= 4; ++cab) {
        const vCab& c = *r.vmCabs[cab - 1];
        std::cout << "cab " << cab << " hwloc " << c.vtHWCabLoc << " code \""
                  << r.GetCabHwLocationCode(cab) << "\" west " << c.vmWest << " east " << c.vmEast
                  << " drives " << c.vmOutputCellDrives << "\n";
    }
    // The reverse of the loop above: here the location is the index and the CAB number the
    // content.
    for (int location = 1; location <= 4; ++location)
        std::cout << "location " << location << " cab "
                  << r.vmCabCompassCMCabNumCorrelation[location] << "\n";
    for (int cab = 1; cab <= 4; ++cab)
        std::cout << "chip cab " << cab << " locked " << chip.GetNumOfCamsLockedInPositionInCab(cab)
                  << " hwloc " << chip.GetCabHwLoc(cab) << "\n";
    // The ids come from the caller, because a probe file numbers its sub-netlists 1 to n while a
    // circuit's are read from the router. The text may span several lines, hence Escape.
    for (int id : ids)
        std::cout << "routes " << id << " \"" << Escape(r.GetSubNetListRoutesText(id)) << "\"\n";
}

// Writes one character per flag, so {true, false} becomes "10".
std::string Flags(std::initializer_list<bool> flags) {
    std::string text;
    for (bool f : flags)
        text += f ? '1' : '0';
    return text;
}

// What the wire interconnections chose for every branch, and the resources they
// left claimed: global wires, multiplexers, crossovers and global outputs per CAB,
// the input cells' wires and the output cells' selected inputs.
void PrintWires(const Router& r) {
    // Serves routers that are not RouterNimb; that family has its own printer in
    // probe::PrintNimbWires.
    std::cout << "wires\n";
    for (const WicChoice& c : r.vmWicChoices)
        std::cout << "wic pass " << c.pass << " " << c.branch << " : " << c.choice << "\n";
    auto wire = [](const char* kind, int n, const vGlobalWire& w) {
        std::cout << kind << " " << n << " use " << w.vmUse << " source \"" << w.vmSourceNode
                  << "\" camid " << w.vmSourceCamId << "\n";
    };
    // Both wire arrays are indexed from 1, unlike the CABs below, which are stored from 0.
    for (int n = 1; n <= 4; ++n)
        wire("horizontal", n, *r.vmGlobalHorizWire[n]);
    for (int n = 1; n <= 4; ++n)
        wire("vertical", n, *r.vmGlobalVertWire[n]);
    for (int cab = 1; cab <= 4; ++cab) {
        const vCab& c = *r.vmCabs[cab - 1];
        const auto& x = c.vmGimCrossover;
        // The ten crossover flags are printed as two groups of five, and the global outputs as one
        // pair each for V and H.
        std::cout << "cab " << cab << " rgim \"" << c.vmRightGimInput << "\" routed \""
                  << c.vmRightGimRoutedInput << "\" shared " << c.vmRightGimShared << " lgim \""
                  << c.vmLeftGimInput << "\" routed \"" << c.vmLeftGimRoutedInput << "\" shared "
                  << c.vmLeftGimShared << " crossover " << Flags({x[0], x[1], x[2], x[3], x[4]})
                  << " " << Flags({x[5], x[6], x[7], x[8], x[9]}) << " globalout V"
                  << Flags({c.vmGlobalOutV[0], c.vmGlobalOutV[1]}) << " H"
                  << Flags({c.vmGlobalOutH[0], c.vmGlobalOutH[1]}) << " sarrawout " << c.vmSarRawOut
                  << " compbus " << c.vmCompToCompBusInput << " posref " << c.vmPosRefUsed
                  << " negref " << c.vmNegRefUsed << "\n";
    }
    // Cell and wire both count from 1 in this table.
    for (int cell = 1; cell <= 4; ++cell) {
        std::cout << "inputcell " << cell << " wires";
        for (int w = 1; w <= 4; ++w)
            std::cout << " " << r.vmInputCellGlobalWireUse[cell][w];
        std::cout << "\n";
    }
    for (const vIOCell* cell : {r.vmOutputCell1, r.vmOutputCell2})
        std::cout << "outputcell " << cell->vtInstanceID << " input " << cell->vmSelectedInput
                  << " " << OutputCellInputName(cell->vmSelectedInput) << "\n";
}

// The core routing's routes per CAB with their switches, and where each
// sub-netlist's configuration went.
void PrintRoutes(const Router& r, int subNetLists) {
    // Takes the last id given by HandInputs. The ids of sub-netlists that were skipped for lack of
    // a CAB lie within that range, so they are asked for and printed as well.
    std::cout << "routes\n";
    for (int cab = 1; cab <= 4; ++cab) {
        for (const auto& route : r.vmImplementedRoutes[cab - 1])
            std::cout << "route cab " << cab << " " << route->vtRouteName << " subnetlist "
                      << route->vtSubNetListID << " : " << Join(route->vtRouteSwitches) << "\n";
        std::cout << "switches cab " << cab << " : "
                  << Join(r.vmCabs[cab - 1]->vmImplementedSwitches) << "\n";
    }
    for (int id = 1; id <= subNetLists; ++id)
        std::cout << "lowerbank " << id << " " << r.GetLowerRamBankNum(id) << "\n";
}

// Keeps two cases apart: a missing token line prints as none without quotes, an empty one as a
// pair of quotes.
std::string TokensOrNone(const TokenArray* tokens) {
    return tokens ? "\"" + Join(*tokens) + "\"" : std::string("none");
}

// The selected clocks of every CAB and the SAR, look-up-table and counter hooks.
void PrintClocks(const Router& r) {
    // The hooks are stored per CAB from 0, in step with vmCabs, so one index serves both. The SAR,
    // look-up table and counter lines after the loop exist once per router.
    std::cout << "clocks\n";
    for (int cab = 1; cab <= 4; ++cab) {
        const vCab& c = *r.vmCabs[cab - 1];
        const CabClockHooks& h = r.vmCabClockHooks[cab - 1];
        std::cout << "cab " << cab << " selclk " << c.vmSelClk[0] << " " << c.vmSelClk[1] << " "
                  << c.vmSelClk[2] << " sar " << h.SarPresent << " sarsubnetlist "
                  << h.SarSubNetListId << " compclock " << h.CompClockFlag << " compselection "
                  << h.CompClockSelection << "\n";
    }
    std::cout << "sar " << TokensOrNone(r.vmSarTokens) << "\n";
    std::cout << "lut used " << r.vmLutUsed << " subnetlist " << r.vmLutSubNetListId << " tokens "
              << TokensOrNone(r.vmLutTokens) << "\n";
    // The slots count from 1 in both arrays.
    for (int slot = 1; slot <= 4; ++slot)
        std::cout << "lut slot " << slot << " \"" << r.vmLutCapNames[slot] << "\" at "
                  << r.vmLutAddressTokenIndex[slot] << "\n";
    std::cout << "counter used " << r.vmCounterUsed << " tokens " << TokensOrNone(r.vmCounterTokens)
              << "\n";
}

// Frames a text between a title line and "=== end". A line break is added only when the text does
// not end with one, so the end mark starts its own line and no blank line appears before it; an
// empty text has nothing between the two marks.
void PrintSection(const std::string& title, const std::string& text) {
    std::cout << "=== " << title << "\n" << text;
    if (!text.empty() && text.back() != '\n')
        std::cout << "\n";
    std::cout << "=== end\n";
}

std::string Lines(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

// A memory map, one "<bank> <bit address> <name>" line per entry.
std::string MapText(const std::vector<vBitInfo>& map) {
    // An entry in bank 3 at bit 17 becomes "3 17 " followed by its name.
    std::string text;
    for (const vBitInfo& e : map)
        text += std::to_string(e.Bank) + " " + std::to_string(e.BitAddress) + " " + e.Description +
                "\n";
    return text;
}

// The fixed tables of one family, as its router is set up from them.
void PrintTables(std::string_view family) {
    if (family == "Nimb") {
        const auto& nodes = nimb::ChipNodeNetListLines();
        PrintSection("ChipNodeNetList " + std::to_string(nodes.size()), Lines(nodes));
        PrintSection("Step2Routes " + std::to_string(nimb::Step2RouteLines().size()),
                     Lines(nimb::Step2RouteLines()));
        PrintSection("Step3Routes " + std::to_string(nimb::Step3RouteLines().size()),
                     Lines(nimb::Step3RouteLines()));
        std::string matrix;
        for (const nimb::RoutingMatrixConnectionSTRC& c : nimb::RoutingMatrixConnections())
            matrix += std::to_string(c.Bank) + " " + std::to_string(c.FirstBitAddress) + " " +
                      std::to_string(c.BitPattern) + " " + c.ConnectionName + "\n";
        PrintSection("RoutingMatrixConnections " +
                         std::to_string(nimb::RoutingMatrixConnections().size()),
                     matrix);
        PrintSection("CabMemoryMap " + std::to_string(nimb::CabMemoryMap().size()),
                     MapText(nimb::CabMemoryMap()));
        PrintSection("AuxMemoryMap " + std::to_string(nimb::AuxMemoryMap().size()),
                     MapText(nimb::AuxMemoryMap()));
        PrintSection("CabIndexCandidates " + std::to_string(nimb::CabIndexRows().size()),
                     Lines(nimb::CabIndexRows()));
        PrintSection("IOCellIndexCandidates " + std::to_string(nimb::IOCellIndexRows().size()),
                     Lines(nimb::IOCellIndexRows()));
        return;
    }
    const auto& nodes = kv20::ChipNodeNetListLines();
    PrintSection("ChipNodeNetList " + std::to_string(nodes.size()), Lines(nodes));
    PrintSection("CabMemoryMap " + std::to_string(kv20::CabMemoryMap().size()),
                 MapText(kv20::CabMemoryMap()));
    PrintSection("AuxMemoryMap " + std::to_string(kv20::AuxMemoryMap().size()),
                 MapText(kv20::AuxMemoryMap()));
    PrintSection("Step2Routes " + std::to_string(kv20::Step2RouteLines().size()),
                 Lines(kv20::Step2RouteLines()));
    PrintSection("Step3Routes " + std::to_string(kv20::Step3RouteLines().size()),
                 Lines(kv20::Step3RouteLines()));
}

void PrintImage(const Router& r) {
    // Prints the packed image with one line per bank: the bank number and its 32 bytes in hex.
    std::cout << "image\n";
    auto bytes = r.GetConfigurationBytes();
    for (int b = 0; b < kRamBanks; ++b) {
        char line[8];
        // The small buffer holds either a two-digit bank number with a blank or two hex digits,
        // plus the closing null.
        std::snprintf(line, sizeof line, "%02d ", b);
        std::cout << line;
        for (int j = 0; j < 32; ++j) {
            // The banks lie one after the other at 32 bytes each, so byte 5 of bank 3 is
            // bytes[101].
            std::snprintf(line, sizeof line, "%02x", bytes[32 * b + j]);
            std::cout << line;
        }
        std::cout << "\n";
    }
}

// A circuit file: every chip in load order routed through chip::RouteChip with the
// installed routing services, then its router's result, the wire lines it was handed,
// what --placement and --wires ask for, its image and stream.
int RunCircuit(const std::string& path, const ProbeOptions& options) {
    // The services have to be in place before the circuit is opened and its chips are routed
    // below.
    InstallModelServices(ModelPart::Routing | ModelPart::ChipServices);
    SchematicSheet sheet;
    // The sheet is emptied and made the active one before the open.
    sheet.ResetForNewCircuit();
    sheet.MakeActive();
    OpenResult opened = OpenCircuit(sheet, path);
    if (!opened.Ok())
        Fail("cannot open the circuit " + path + ": " + opened.report);
    std::vector<chip*> chips = Singleton<ChipManager>::Instance().GetChips();
    // Works on a local list, so the manager's own order stays as it is. Being stable, the sort
    // keeps chips with the same load order in the order the manager gave them, which keeps the
    // output repeatable.
    std::stable_sort(chips.begin(), chips.end(), [](const chip* a, const chip* b) {
        return a->GetLoadOrder() < b->GetLoadOrder();
    });
    std::cout << "circuit " << chips.size() << " chips\n";
    for (chip* c : chips) {
        // Routes this chip before the next is looked at, so the load order is also the routing
        // order.
        RouteChipResult result = c->RouteChip();
        std::cout << "chip " << c->GetName() << " part " << GetChipTypeName(c->GetChipType())
                  << " load " << c->GetLoadOrder() << " subnetlists " << result.subNetlists
                  << " wires " << result.wireLines << "\n";
        // Without a router there is no result, image or stream to print, so the chip's message is
        // shown and the loop goes on with the next chip.
        const Router* r = RouterOfChip(c->GetRouter());
        if (!r) {
            std::cout << "result none: " << Escape(result.message) << "\n";
            continue;
        }
        const RoutingResult& routed = r->GetRoutingResult();
        std::cout << "result " << routed.code << (routed.ok() ? " routed" : " failed") << "\n";
        for (const std::string& tag : routed.failureTags)
            std::cout << "failure " << tag << "\n";
        for (const auto& w : r->vmTWireInterConnectionsACSA)
            std::cout << "wire " << Join(*w) << "\n";
        // The ids are collected from the stored sub-netlists, since here the chip numbered them
        // and no count from HandInputs exists.
        if (options.placement) {
            std::vector<int> ids;
            for (const auto& s : r->vmIPMSubNetLists)
                ids.push_back(s->vtSubNetListID);
            PrintPlacement(*r, ChipAsRouterChip(*c), ids);
        }
        // Null for a router of the other family; the result picks the wire printer that fits.
        const auto* nimb = dynamic_cast<const RouterNimb*>(r);
        if (options.wires && nimb)
            probe::PrintNimbWires(std::cout, *nimb);
        else if (options.wires)
            PrintWires(*r);
        PrintImage(*r);
        ChipConfigData data{ChipConfigSettings{}};
        // Runs after RouteChip and for each chip on its own, so the stream belongs to the chip
        // just printed.
        data.BuildForChip(*c, false, -1);
        std::cout << "stream " << data.GetStream().size() << " bytes\n";
        const auto& bytes = data.GetStream();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
            // Breaks the line after every 32 bytes and after the last byte: 40 bytes give lines of
            // 32 and 8, and exactly 32 bytes give one line with a single break.
            std::cout << hex << (i % 32 == 31 || i + 1 == bytes.size() ? "\n" : "");
        }
    }
    // Comes after the loop because the chip pointers in the list are used until then.
    sheet.ClearCircuit();
    // A chip that failed to route does not change the exit code; the failure is told by its
    // "result" line alone.
    return 0;
}

ProbeOptions ParseArguments(int argc, char** argv) {
    ProbeOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Drops one dash of two, so "--wires" and "-wires" meet the same comparison. A bare "--"
        // is too short to be cut and ends as an unknown option, like any other leftover that
        // starts with a dash.
        if (a.size() > 2 && a.compare(0, 2, "--") == 0)
            a.erase(0, 1);
        if (a == "-diagnostics" || a == "-routerdiagnostics")
            o.diagnostics = true;
        else if (a == "-inputs")
            o.inputs = true;
        else if (a == "-placement")
            o.placement = true;
        else if (a == "-wires")
            o.wires = true;
        else if (a == "-routes")
            o.routes = true;
        else if (a == "-clocks")
            o.clocks = true;
        else if (a == "-fields")
            o.fields = true;
        else if (a == "-dumps")
            o.dumps = true;
        else if (a == "-allrambits")
            o.allRamBits = true;
        else if (a == "-tables")
            o.tables = true;
        else if (a == "-preprocess")
            o.preprocess = true;
        else if (a == "-circuit")
            o.circuit = true;
        else if (a == "-help" || a == "-h") {
            // Help ends the program with 0 as soon as it is met, so arguments after it are not
            // checked.
            std::cout
                << "usage: router-probe [--diagnostics] [--inputs] [--placement] [--wires] "
                   "[--routes] [--clocks] [--fields] [--dumps] [--allrambits] [--tables] "
                   "[--preprocess] FILE\n       router-probe [--placement] [--wires] --circuit "
                   "CIRCUIT.kd2\n";
            std::exit(0);
        } else if (!a.empty() && a[0] == '-')
            Fail("unknown option " + std::string(argv[i]));
        else if (o.file.empty())
            o.file = a;
        else
            Fail("more than one input file");
    }
    // A file may be missing only when --tables is given without --circuit. The circuit flag takes
    // no value of its own: the path is the one positional argument, before or after it.
    if (o.file.empty() && (!o.tables || o.circuit))
        Fail("no input file (see --help)");
    return o;
}

} // namespace

int main(int argc, char** argv) {
    ProbeOptions options = ParseArguments(argc, argv);
    // From here on the circuit mode is on its own; of the print options it looks at placement and
    // wires only.
    if (options.circuit)
        return RunCircuit(options.file, options);
    // ParseArguments lets an empty file name through only for --tables, so this prints the fixed
    // tables of both families without creating a router.
    if (options.file.empty()) {
        PrintTables("Zephan");
        std::cout << "family Nimb\n";
        PrintTables("Nimb");
        return 0;
    }
    // Declared before the router, as the notifier is, so that both are destroyed after it: the
    // router works with the chip, the CAMs and the notifier by address.
    ProbeInput input = ReadInput(options.file);
    RecordingRouterNotifier notifier;
    RouterOptions routerOptions;
    routerOptions.diagnostics = options.diagnostics;
    routerOptions.circuitPath = input.circuitPath;
    routerOptions.notifier = &notifier;

    // --preprocess uses the same router; it stops after the inputs.
    std::unique_ptr<Router> router = CreateRouterForChip(input.chip, routerOptions);
    // The part number is known by now, or ReadInput would have refused the file; this is about a
    // part for which no router is made. It has its own exit code, 3.
    if (!router)
        Fail("no router for part " + input.chip.partNumber, 3);
    std::cout << "part " << input.chip.partNumber << " family " << router->vmChipFamily << "\n";

    // The chip's calling protocol: sub-netlists with their look-up values, the
    // IO-cell netlist when it has lines, then the wire lines.
    const int index = probe::HandInputs(*router, input);

    // Ends before Route, so the output shows the inputs and the messages that reading them caused.
    if (options.preprocess) {
        PrintInputs(*router);
        for (const RouterMessage& m : notifier.messages)
            std::cout << "message " << (m.kind == RouterMessageKind::Error ? "error" : "warning")
                      << ": " << Escape(m.text) << "\n";
        return 0;
    }

    // The messages printed below include those from handing in the inputs, because the notifier
    // collects from the start.
    RoutingResult result = router->Route();
    std::cout << "result " << result.code << (result.ok() ? " routed" : " failed") << "\n";
    for (const RouterMessage& m : notifier.messages)
        std::cout << "message " << (m.kind == RouterMessageKind::Error ? "error" : "warning")
                  << ": " << Escape(m.text) << "\n";
    for (const std::string& tag : result.failureTags)
        std::cout << "failure " << tag << "\n";
    // Shows what the router wrote back through the CAM objects; a CAM that it never told anything
    // still has its initial zeros.
    for (const ProbeCam& cam : input.cams)
        std::cout << "cam " << cam.name << " CAMCabNum " << cam.camCabNum << " CamHWLocation "
                  << cam.camHwLocation << "\n";
    if (options.inputs)
        PrintInputs(*router);
    if (options.placement) {
        // HandInputs numbers the sub-netlists from 1 without gaps, so its return value is enough
        // to rebuild the list of ids.
        std::vector<int> ids;
        for (int id = 1; id <= index; ++id)
            ids.push_back(id);
        PrintPlacement(*router, input.chip, ids);
    }
    // Null for a router of the other family. For --wires that means the general printer; for
    // --fields it means that nothing is printed.
    const auto* nimb = dynamic_cast<const RouterNimb*>(router.get());
    if (options.wires && nimb)
        probe::PrintNimbWires(std::cout, *nimb);
    else if (options.wires)
        PrintWires(*router);
    if (options.routes)
        PrintRoutes(*router, index);
    if (options.clocks)
        PrintClocks(*router);
    if (options.fields && nimb)
        probe::PrintNimbFields(std::cout, *nimb);
    // Bits poked after the run, to check the packing of the image.
    for (const auto& [bank, bit] : input.setBits)
        router->SetRamBit(bank, bit);
    PrintImage(*router);
    // Internal lists of the router, each framed under a file name as its title but written to the
    // same output.
    if (options.dumps) {
        PrintSection("IPModNodeTreeArray.txt", router->FormatNodeTreeArrays(kKindIPModule));
        PrintSection("ChipNodeTreeArray.txt", router->FormatNodeTreeArrays(kKindChip));
        PrintSection("IPModComponentArray.txt", router->FormatComponentArrays(kKindIPModule));
        PrintSection("ChipComponentArray.txt", router->FormatComponentArrays(kKindChip));
        PrintSection("RequiredRoutes.txt", router->FormatRequiredRoutes());
    }
    if (options.allRamBits)
        PrintSection("AllRamBits.txt", router->FormatAllRamBits());
    // With a probe file only the tables of this router's own family are printed, together with the
    // indexed routes, which need a router and so are absent when --tables is used alone.
    if (options.tables) {
        PrintTables(router->vmChipFamily);
        PrintSection("IndexedRoutes.txt", router->FormatIndexedRoutes());
    }
    // Also reached when the routing failed: the exit code says that the probe ran, and the
    // "result" line says how the routing ended.
    return 0;
}
