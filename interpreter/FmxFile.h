// .Fmx program files: the text of one EvalX program, 8-bit, stored as it is.
//
// Reading checks the name and the file; writing replaces the file through a temporary
// file in the same folder, so a failed save leaves the old file whole.
#pragma once

#include "interpreter/EvalxCode.h"

#include <string>

namespace evalx {

// Largest program file read: anything longer is refused as not accessible.
constexpr std::size_t kMaxFmxFileBytes = 8u << 20; // the longest text the compiler takes

// Codes: "File name is missing" for an empty path; "Invalid file name or cannot access
// file" when the file is missing, not a regular file, unreadable or too large.
Status LoadFmxFile(const std::string& path, std::string& text);
Status SaveFmxFile(const std::string& path, const std::string& text);

} // namespace evalx
