// Small queries of a CAM that other subsystems call: its sub-netlists and
// shopping lists, the clocks of its netlist, the per-netlist availability
// variables, the dialog items' text and the requested values.
#include <algorithm>

#include "cam/CAMg.h"
#include "cam/CamText.h"
#include "circuit/chip.h"
#include "foundation/ip_parse.h"

// n counts from 1. The return value 0 past the last cell is what ends loops such as the one in
// GetSubNetlistValueOfLine.
int CAMg::GetSubNetlist(int n, LineArray& lines, int& hardwareLocation) {
    lines.clear();
    hardwareLocation = 0;
    Netlist* net = GetCurrentNetlist();
    if (!net || n < 1 || n > net->GetCellCount())
        return 0;
    // Must come first: it builds the text of cell n that GetSubnetLines then hands out.
    net->BuildSubnetText(n);
    lines = net->GetSubnetLines();
    hardwareLocation = CamHWLocation;
    return 1;
}

// The pointer leads into the current netlist, so callers that keep a list copy it.
const ShoppingList* CAMg::GetShoppingList(int n) {
    Netlist* net = GetCurrentNetlist();
    if (!net || n < 1 || n > net->GetCellCount())
        return nullptr;
    return net->GetShoppingList(n);
}

bool CAMg::NetlistUsesClock(int clockId) const {
    const Netlist* net = GetCurrentNetlist();
    return net && std::find(net->clocks.begin(), net->clocks.end(), clockId) != net->clocks.end();
}

int CAMg::GetSubNetlistValueOfLine(const std::string& word) {
    const chip* c = GetOwnerChip();
    if (!c || !c->GetRouter())
        return 0;
    ip_parse parser;
    LineArray lines;
    int hardwareLocation = 0;
    // The first sub-netlist containing the word decides. Sub-netlist n lies at index n - 1 of the
    // CAB record; 0 means either that no line has the word or that its list has no CAB.
    for (int n = 1; GetSubNetlist(n, lines, hardwareLocation); ++n)
        for (const std::string& line : lines)
            if (parser.ContainsToken(line, word))
                return GetCabOfShoppingList(n - 1);
    return 0;
}

void CAMg::SetNetlistAvailability() {
    // The fit test reads the current netlist, so each name is made current in turn and the old one
    // is put back at the end. A netlist "Gain" sets "Gain_available" to 1 or 0; without a chip
    // every netlist gets 1.
    const std::string current = myCurrentNetlistName;
    chip* c = dynamic_cast<chip*>(GetOwner());
    for (const auto& net : netlistList) {
        myCurrentNetlistName = net->GetName();
        SetIntVariable(net->GetName() + "_available",
                       !c || canChipAccomodateThisNetlist(c, false) ? 1 : 0);
    }
    myCurrentNetlistName = current;
}

std::string CAMg::GetDialogItemsText() const {
    LineArray lines;
    currentDialogItemList.WriteText(lines);
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

std::unique_ptr<GenericVariableList> CAMg::CollectRequestedValues() const {
    auto values = std::make_unique<GenericVariableList>();
    for (const Dialog_Value& item : currentDialogItemList.values)
        values->SetDouble(item.name, item.value);
    return values;
}
