/*
 * Turns one tokenized netlist line into a component's node list, with the type word deciding which
 * token positions are nodes and whether a value follows.
 */
#include "router/RouterModel.h"

namespace router {

void vtComponent::ParseNodes(TokenArray* tokens) {
    vtTokens = tokens;
    vtNodes.clear();
    if (!tokens)
        return;
    const TokenArray& t = *tokens;
    auto appendFrom = [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i <= last && i < t.size(); ++i)
            vtNodes.push_back(t[i]);
    };
    const std::string& type = vtType;
    if (type == "cap" || type == "opamp" || type == "dynswitch2" || type == "fb" ||
        type == "capcomp1" || type == "capcomp2" || type == "SAR") {
        appendFrom(2, 3);
        if (t.size() > 4)
            vtValue = TextToInt(t[4]);
    } else if (type == "comp") {
        appendFrom(2, 3);
        // The fifth token of a comparator may be a clock word instead of a node, so the line
        // yields two nodes or three.
        if (t.size() > 4 && !IsClockWord(t[4]))
            vtNodes.push_back(t[4]);
    } else if (type == "dynswitch3" || type == "lsb" || type == "usb") {
        appendFrom(2, 4);
    }
}

} // namespace router
