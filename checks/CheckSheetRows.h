// The rows of the check sheet's lists, without windows: the design-rule
// rows' sort order and the version rows of the CAM and IO-cell pages.
//
// A version row compares a placed module's version with the version that
// the same module has in its library folder: "  (<version> available)" when
// they differ either way, "  (Not in library)" when either is no version
// (the library has no such module). A version is written as the suite's
// library writes it, one whole number ("100"), or as three numbers separated
// by dots or blanks ("1.0.0"). IO cells are looked up in the same family
// folders as the CAMs (this system keeps both there).
#pragma once

#include <string>
#include <vector>

class CAMg;
class DesignRuleIssue;

// The columns of the design-rule list.
enum DesignRuleColumn { kRuleColumn = 0, kDescriptionColumn = 1, kStatusColumn = 2 };

// The text of an issue in a column: the rule name, the issue text or the
// status word.
std::string IssueColumnText(const DesignRuleIssue& issue, int column);
// <0, 0 or >0: the column texts compared without regard to case (ASCII).
int CompareIssueRows(const DesignRuleIssue& a, const DesignRuleIssue& b, int column);
// Case-insensitive comparison of two texts (ASCII letters).
int CompareNoCase(const std::string& a, const std::string& b);

struct VersionRow {
    CAMg* cam = nullptr;
    std::string instance; // "<chip>\<instance>", or the instance name without chip
    std::string library;  // CAM page only
    std::string type;
    std::string version;  // the module's version and the library note
    std::string approved; // CAM page only: "Yes" or "No"
    bool isApproved = false;
};

// The objects a version page lists, in the CAM manager's order: every CAM
// that is not an IO cell (ioCells false), or every IO cell.
std::vector<CAMg*> VersionPageModules(bool ioCells);
// The rows, sorted by their instance texts without regard to case. The
// libraries folder is the one the CAM libraries lie in.
VersionRow MakeCamVersionRow(CAMg& cam, const std::string& librariesFolder);
VersionRow MakeIoCellVersionRow(CAMg& cell, const std::string& librariesFolder);
std::vector<VersionRow> MakeVersionRows(bool ioCells, const std::string& librariesFolder);
// 0 equal, 1 when the first is newer, -1 when it is older; -2 when either is
// no version. Whole numbers compare by value, three-number versions field by
// field; a whole number and a three-number version differ (-1).
int CompareCamVersions(const std::string& first, const std::string& second);
// The note that follows a module's own version.
std::string LibraryVersionNote(const std::string& own, const std::string& library);
// The file name without folder (either separator) and without extension.
std::string BareFileName(const std::string& path);
