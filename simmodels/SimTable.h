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

#include <cstdint>
#include <string_view>
#include <vector>

namespace kd20sim {

double SimTableLookup(int index, std::string_view table);

// The entries of one table text worked out once, for a caller that reads the same text at every
// step: the value of every index is the one SimTableLookup gives. The positions that lie in the
// text are kept (in storage that the owner of the decoding keeps); every index before them reads
// the piece at the text's start, every index after them reads 0.
struct SimTableEntries {
    const double* entries; // the values of indices first .. first + count - 1
    int64_t first;
    int64_t count;
    double before; // the value of every index below first

    double operator()(int index) const {
        const int64_t k = int64_t{index} - first;
        if (k < 0)
            return before;
        return k < count ? entries[k] : 0.0;
    }
};

// Decodes a table text into `room` (its storage, resized here) and `entries`, which points into
// it. False when the text holds more positions than any table of a CAM has (a text that long
// is read at each step instead).
bool DecodeSimTable(std::string_view table, std::vector<double>& room, SimTableEntries& entries);

// The C library's atoi and atof rules (leading blanks, longest number, 0 when there is none),
// always in the C locale whatever locale the calling program uses.
int TextToInt(std::string_view text);
double TextToDouble(std::string_view text);

} // namespace kd20sim
