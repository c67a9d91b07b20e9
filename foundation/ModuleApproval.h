// The approval mark of a CAM module text.
//
// The mark is the value of the header line "MODULE_APPROVAL: <mark>". It is
// crypto::HashText of a fixed prefix (one per variant) followed by the
// module's normalised body:
//   * the text holds one module: the body runs from its first line whose first
//     token is MODULE: to its last line whose first token is ENDMODULE: (both
//     included), so that a script holding such lines stays inside;
//   * carriage returns are removed, trailing blanks and tabs of each line are
//     dropped, lines that are then empty are dropped, and the mark lines are
//     dropped: the header lines (IsModuleHeaderKeyword, foundation/Keywords.h)
//     whose first token is MODULE_APPROVAL: or IPCHECKSUM:;
//   * the remaining lines are joined, each followed by "\n".
// Variant 0 is the maker's mark (Korvane; CamType decides grade 1 or 2 by
// module id); variants 1 and 2 are the grade variants.
//
// CamType::CheckApproval should use FindModuleApprovalMark and
// MatchModuleApprovalMark on the module text so writer and reader agree.
#pragma once

#include <string>

#include "foundation/cStdioFileArray.h"

// Renews the MODULE_APPROVAL: line of the module text that starts at line
// index firstLine (0-based element index; the module's MODULE: line is
// searched from there; elements are single lines) when approve is true:
// replaces the first MODULE_APPROVAL: line of the header, or inserts one
// right after the MODULE: line, and removes the IPCHECKSUM: lines of the
// header (which would take precedence). With approve false the lines stay as
// they are. Throws KvError "End of CAM found before Start of CAM." when an
// ENDMODULE: line comes before any MODULE: line, and "This is not a properly
// formatted CAM." when there is no MODULE: line or no ENDMODULE: after it.
void GenerateModuleApproval(LineArray& lines, int firstLine, bool approve);

// The mark of a module text (lines joined) for a variant (0 maker, 1, 2
// grades). "" when the text holds no module (no MODULE: ... ENDMODULE:).
std::string ComputeModuleApprovalMark(const std::string& moduleText, int variant = 0);
// The mark a reader takes from the text: the value of the first IPCHECKSUM:
// line of the header, else of its first MODULE_APPROVAL: line (rest of the
// line, trimmed); "" when there is none.
std::string FindModuleApprovalMark(const std::string& moduleText);
// The variant whose mark equals the mark (0, 1 or 2), or -1 for none.
int MatchModuleApprovalMark(const std::string& moduleText, const std::string& mark);
// The normalised body described above ("" when there is no module).
std::string ModuleApprovalBody(const std::string& moduleText);
