// A typed view of one route-index row, so that the routing steps never count the
// row's tokens by hand. Row grammar (tokens from 0):
//
//     0: node count n (2 or 3)   1: kind ("0", "1", "1b", "2", "3")   2: ":"
//     3 .. 2+n: the path's nodes, source first   3+n: ":"   4+n ..: switches to close
#pragma once

#include "router/RouterTokens.h"

#include <optional>
#include <string>
#include <vector>

namespace router {

struct RouteRow {
    int nodeCount = 0;
    std::string kind;
    std::vector<std::string> nodes;
    std::vector<std::string> switches;
};

// The row's parts, or nothing when the tokens do not follow the grammar.
inline std::optional<RouteRow> ParseRouteRow(const TokenArray& t) {
    if (t.size() < 7 || t[2] != ":")
        return std::nullopt;
    RouteRow row;
    row.nodeCount = TextToInt(t[0]);
    if (row.nodeCount < 2 || row.nodeCount > 3 ||
        t.size() < static_cast<std::size_t>(5 + row.nodeCount) || t[3 + row.nodeCount] != ":")
        return std::nullopt;
    row.kind = t[1];
    row.nodes.assign(t.begin() + 3, t.begin() + 3 + row.nodeCount);
    row.switches.assign(t.begin() + 4 + row.nodeCount, t.end());
    return row;
}

} // namespace router
