// Netlists of a CAM's CIRCUIT: section: the first NETLIST: block of the text is read, parsed,
// and its router text and shopping lists are made for every sub-netlist; the text it writes
// reads back to the same netlist.
#include "cam/CAMg.h"
#include "fuzz/FuzzSupport.h"

#include "foundation/ip_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cStdioFileArray reader;
    reader.LoadFromText("netlist.cam", fuzz::Text(data, size));
    ip_parse parser;
    std::string line;
    while (reader.NextLine(line) && parser.GetFirstToken(line) != "NETLIST:") {
    }
    if (reader.AtEnd() && parser.GetFirstToken(line) != "NETLIST:")
        return 0;
    std::vector<std::string> tokens = parser.Tokenize(line);
    CAMg owner("cam", nullptr);
    Netlist netlist(tokens.size() > 1 ? tokens[1] : "netlist", &owner);
    if (netlist.Read(reader) != 0 || netlist.Parse() != 0)
        return 0;
    for (int n = 1; n <= 16 && netlist.BuildSubnetText(n) != 0; ++n)
        netlist.GetShoppingList(n);

    LineArray written;
    netlist.WriteCircuitText(written);
    std::string text;
    for (const std::string& l : written)
        text += l;
    cStdioFileArray back;
    back.LoadFromText("written.cam", text);
    while (back.NextLine(line) && parser.GetFirstToken(line) != "NETLIST:") {
    }
    Netlist again(netlist.GetName(), &owner);
    KV_FUZZ_EXPECT(again.Read(back) == 0 && again.Parse() == 0,
                   "the written netlist does not read:\n" + again.GetErrorText() + "\n" + text);
    KV_FUZZ_EXPECT(again.GetCellCount() == netlist.GetCellCount(), "cells are lost");
    return 0;
}
