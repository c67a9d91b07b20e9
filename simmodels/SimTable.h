// The reader of the number tables that CAMs pass as the text "vtable_load".
//
//     ;NNN;2;WW;, e0----- e1----- ...
//      |       |  |
//      |       |  entry width W in characters
//      |       skipped field
//      entry count (not used)
//
// Entry k is the W characters from (position of the first ',') + 2 + k * W, read like atof.
// Any piece that lies outside the text is shorter or empty and an empty piece reads as 0, so
// a missing or malformed table gives 0 for every entry.
#pragma once

#include <string_view>

namespace kd20sim {

double SimTableLookup(int index, std::string_view table);

// The C library's atoi and atof rules (leading blanks, longest number, 0 when there is none),
// always in the C locale whatever locale the calling program uses.
int TextToInt(std::string_view text);
double TextToDouble(std::string_view text);

} // namespace kd20sim
