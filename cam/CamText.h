// Small text services of the CAM code: formatting of the system's messages,
// splitting of multi-line elements before a CAM text is written, trimming.
#pragma once

#include <string>

#include "foundation/cStdioFileArray.h"

// printf into a string (no length limit).
std::string CamFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// From the first index to the end of the array, cuts every element after
// each line break into separate elements (each keeps its line break; a last
// piece without one stays as it is). Returns the number of elements gained.
int SplitLinesAtBreaks(LineArray& lines, int firstIndex);

// Removes the trailing run of blanks, tabs and line ends and puts back one
// "\n" when the character next to the kept text was a line end. A text of
// white space only becomes empty.
void TrimTrailingWhitespace(std::string& text);

// Removes blanks, tabs and line ends at both ends.
std::string TrimBlanks(const std::string& text);

// The line without its line end ("\n", "\r\n").
std::string WithoutLineEnd(const std::string& line);

