// Two small writers for the developer's diagnostics of CAMs.
//   AppendLinesToFile  appends each line (with a newline) to a text file;
//                      an empty path or a file that cannot be opened is
//                      reported in a plain message box ("Error detected:   "
//                      and the reason) and nothing is written.
//   DumpTextPair       writes two texts line by line to "dump1.txt" and
//                      "dump2.txt" (appended, in the current folder), so that
//                      a file comparison shows where they differ.
#pragma once

#include "foundation/cStdioFileArray.h"

#include <string>

// True when every line was written.
bool AppendLinesToFile(const std::string& path, const LineArray& lines);
void DumpTextPair(const std::string& first, const std::string& second);
