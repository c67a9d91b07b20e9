// The text files of ILut.SaveFile and ILut.LoadFile, written and read in the C
// locale whatever the user's locale is (a "." before the decimals).
//
// SaveFile writes one line "%5.3f," per entry, each ending in CR LF. LoadFile
// cuts the file at blanks, commas, vertical bars, tabs and line feeds, skips
// tokens that are empty once trimmed and reads the others as single-precision
// decimal numbers, at most `count` of them.
#pragma once

#include <string>
#include <vector>

namespace automation {

std::string LutFileText(const std::vector<double>& values);

// The numbers of the file's text, in order (at most count). A token that is no
// number gives false and its one-based position among the values in badValue.
bool ReadLutFileValues(const std::string& text, int count, std::vector<double>& values,
                       int& badValue);

} // namespace automation
