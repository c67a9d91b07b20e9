/*
 * Prints the state of a second-family router after its run as plain text lines, reading the router
 * and changing nothing in it. PrintNimbWires starts with the log of branches and goes on to the
 * resources they draw on, from the recorded sources down to the nodes of each CAB. PrintNimbFields
 * walks the aux map instead and reads each field's bits out of the RAM image. The number of bits
 * comes from the rules in FieldWidth, so a field added to the aux map without a rule there is
 * printed as a single bit.
 */
#include "NimbOutput.h"

#include <string>

using namespace router;

namespace probe {

namespace {

// A candidate number runs through two tables as if they were one: numbers below the size of the
// CAB table pick a row there, and the rest pick an IO-cell row after subtracting that size. With
// 10 CAB rows, candidate 12 would be IO-cell row 2. A number past both tables makes at() throw; a
// negative one must be kept out by the caller.
std::string Row(int candidate) {
    const auto& cab = nimb::CabIndexRows();
    const auto& cell = nimb::IOCellIndexRows();
    std::size_t i = static_cast<std::size_t>(candidate);
    const std::string& text = i < cab.size() ? cab[i] : cell.at(i - cab.size());
    // One blank between fields, as the router reads them.
    std::string row;
    for (const std::string& f : SplitIntoTokens(text, " "))
        row += (row.empty() ? "" : " ") + f;
    return row;
}

// The empty text after the switch is reached only for a value outside the listed outcomes.
const char* Outcome(RouterNimb::WicOutcome o) {
    switch (o) {
    case RouterNimb::WicOutcome::Routed:
        return "routed";
    case RouterNimb::WicOutcome::Failed:
        return "failed";
    case RouterNimb::WicOutcome::ConfigurationOnly:
        return "configuration";
    }
    return "";
}

// Starts with a blank, so calls can follow each other on one line without separators of their own.
void Quoted(std::ostream& out, const char* label, const std::string& text) {
    out << " " << label << " \"" << text << "\"";
}

// The width of every chip-level field, in aux-map order.
int FieldWidth(const std::string& name) {
    // Exact names are tried before the prefix rules further down, so a name listed here never
    // reaches them.
    const std::pair<const char*, int> widths[] = {{"OscStart", 4},
                                                  {"ChopperClock", 6},
                                                  {"Lut_offset", 5},
                                                  {"Lut_reset_mode", 2},
                                                  {"Lut_reset_source", 4},
                                                  {"Lut_Synch_select", 4},
                                                  {"Lut_Synch_source", 4},
                                                  {"Lut_ctr_Rollover", 8},
                                                  {"Lut_Fastclk_select", 4},
                                                  {"Lut_Slowclk_select", 3},
                                                  {"Lut_Ctr_mode", 3},
                                                  {"Lut_Sm_mode", 3},
                                                  {"Fncdriver1_ctrlbits", 3},
                                                  {"Fncdriver0_ctrlbits", 3},
                                                  {"Fncdriver0<5-3>_ctrlbits", 3},
                                                  {"KVx7Dout1", 7},
                                                  {"Execute_cfgbits", 14},
                                                  {"KVx7Dout3", 8},
                                                  {"KVx7Dout2", 8},
                                                  {"ChopperRouteIn", 2},
                                                  {"ChopperGainLpwrupEtc", 7}};
    for (const auto& [field, width] : widths)
        if (name == field)
            return width;
    // rfind with position 0 matches only at the start of the name. Among these address fields, the
    // ones with "<8>" in the name are 5 bits wide and the others 8.
    if (name.rfind("Lut_addr", 0) == 0)
        return name.find("<8>") != std::string::npos ? 5 : 8;
    if (name.rfind("Sioblk", 0) == 0)
        return 8;
    // These three must be tested before the general "IOCell" prefix, which would give them 24 bits
    // instead of 8.
    if (name == "IOCell5" || name == "IOCell6" || name == "IOCell7")
        return 8;
    if (name.rfind("IOCell", 0) == 0)
        return 24;
    // Every field without a rule counts as one bit wide.
    return 1;
}

} // namespace

void PrintNimbWires(std::ostream& out, const RouterNimb& r) {
    out << "wires\n";
    for (const RouterNimb::WicBranchRecord& b : r.vmWicBranchLog) {
        const CurrentWicBranch& w = b.branch;
        out << "branch pass " << b.pass << " key " << b.key << " " << Outcome(b.outcome)
            << " from \"" << w.SourceEndLocationName << "\" " << w.SourceEndLocation << " type "
            << w.SourceType << " kind " << w.SourceKind << " node " << w.SourceEndNode << " to \""
            << w.RecvngEndLocationName << "\" " << w.RecvngEndLocation << " node "
            << w.RecvngEndNode;
        // A negative candidate means that none was recorded for the branch; the check also keeps
        // Row from getting an index it cannot convert.
        if (b.candidate >= 0)
            out << " candidate " << b.candidate << " \"" << Row(b.candidate) << "\"";
        out << "\n";
    }
    out << "routed keys";
    for (const std::string& key : r.vmRoutedWicBranches)
        out << " " << key;
    out << "\ncross-chip cells";
    for (const std::string& cell : r.vmCrossChipIOCells)
        out << " " << cell;
    out << "\nsources";
    Quoted(out, "digital1", r.vmDigitalIn1Source);
    Quoted(out, "digital2", r.vmDigitalIn2Source);
    Quoted(out, "digital3", r.vmDigitalIn3Source);
    Quoted(out, "trigger", r.vmRamXferTriggerSource);
    Quoted(out, "arm", r.vmRamXferArmSource);
    out << "\nsources";
    Quoted(out, "sar5", r.vmIOCell5SarSource);
    Quoted(out, "sar6", r.vmIOCell6SarSource);
    Quoted(out, "sar7", r.vmIOCell7SarSource);
    // Both comparator inputs of a cell share one quoted text with a slash between them, so the
    // slash stays even when a source is empty.
    Quoted(out, "comp5", r.vmIOCell5In1CompSource + "/" + r.vmIOCell5In2CompSource);
    Quoted(out, "comp6", r.vmIOCell6In1CompSource + "/" + r.vmIOCell6In2CompSource);
    Quoted(out, "comp7", r.vmIOCell7In1CompSource + "/" + r.vmIOCell7In2CompSource);
    const CounterInfo& k = r.vmCounterInfo;
    out << "\ncounter step \"" << k.StepNode << "\" from \"" << k.StepSourceNode << "\" kind \""
        << k.StepSourceKind << "\" at " << k.StepSourceLocation << " reset \"" << k.ResetNode
        << "\" from \"" << k.ResetSourceNode << "\" kind \"" << k.ResetSourceKind << "\" at "
        << k.ResetSourceLocation << "\n";
    // Connections without a driving node are left out, so the list shows just those in use.
    for (const auto& c : r.m_aRoutingMatrixConnections)
        if (!c.DrivingNode.empty())
            out << "matrix " << c.ConnectionName << " driven by " << c.DrivingNode << " "
                << c.DrivingCamId << "\n";
    // The wire arrays are indexed from 1, and a wire whose use is 0 is skipped here and in the
    // vertical loop.
    for (int h = 1; h <= 6; ++h)
        if (const vGlobalWire& g = *r.vmHorizWires[h]; g.vmUse != 0)
            out << "horizontal wire " << h << " use " << g.vmUse << " source \"" << g.vmSourceNode
                << "\" " << g.vmSourceCamId << "\n";
    for (int v = 1; v <= 4; ++v)
        if (const vGlobalWire& g = *r.vmGlobalVertWire[v]; g.vmUse != 0)
            out << "vertical wire " << v << " use " << g.vmUse << " source \"" << g.vmSourceNode
                << "\" " << g.vmSourceCamId << "\n";
    // CABs are numbered from 1 in the output but stored from 0, hence the "- 1" at each access.
    for (int cab = 1; cab <= 4; ++cab) {
        const vCab& c = *r.vmCabs[cab - 1];
        out << "cab " << cab;
        Quoted(out, "right", c.vmRightGimInput);
        Quoted(out, "routed", c.vmRightGimRoutedInput);
        out << " shared " << c.vmRightGimShared;
        Quoted(out, "left", c.vmLeftGimInput);
        Quoted(out, "routed", c.vmLeftGimRoutedInput);
        out << " shared " << c.vmLeftGimShared;
        Quoted(out, "lia", c.vmLIA);
        Quoted(out, "lib", c.vmLIB);
        out << " crossovers ";
        // The flags come out as one run of 0 and 1 without blanks; this relies on the stream not
        // being set to boolalpha.
        for (bool flag : c.vmGimCrossover)
            out << flag;
        out << "\n";
    }
    for (int cab = 1; cab <= 4; ++cab)
        for (const auto& tree : r.vmIPModNodeTreeArray[cab - 1]) {
            out << "node " << cab << " " << tree->vtSubNetListID << " " << tree->vtNodeID << ":";
            for (const std::string& a : tree->vtAssociatedNodes)
                out << " " << a;
            out << "\n";
        }
}

void PrintNimbFields(std::ostream& out, const RouterNimb& r) {
    out << "fields\n";
    for (const vBitInfo& e : r.vmAuxMemoryMap) {
        const int width = FieldWidth(e.Description);
        out << e.Description << " " << e.Bank << ":" << e.BitAddress << " ";
        // Runs from the highest address down: a 4-bit field at address 10 prints bits 13, 12, 11
        // and 10.
        for (int i = width - 1; i >= 0; --i) {
            int a = e.BitAddress + i;
            // A field that reaches past the end of its bank prints 0 for those bits instead of
            // reading beyond the bank's row.
            out << (a < kBitsPerBank ? r.vmRamImage[e.Bank][a] : 0);
        }
        out << "\n";
    }
}

} // namespace probe
