/*
 * Builds the texts and the order of the check sheet's rows without touching a window. A version
 * row starts from a CAM of the wanted page, takes its bare file name, asks the CAM's library
 * folder for the version held under that name, and appends a note when the two versions differ.
 * The finished rows are then sorted by instance text. Nothing is cached: each call reads the CAM
 * manager and the library folders anew.
 */
#include "checks/CheckSheetRows.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamType.h"
#include "checks/DesignRule.h"
#include "circuit/chip.h"
#include "foundation/Singleton.h"
#include "foundation/Version.h"

std::string IssueColumnText(const DesignRuleIssue& issue, int column) {
    switch (column) {
    case kRuleColumn:
        return issue.GetRuleName();
    case kDescriptionColumn:
        return issue.GetText();
    default:
        // The status column has no case of its own, so a column number outside the enum also
        // yields the status word.
        return GetIssueStatusText(issue.GetStatus());
    }
}

int CompareNoCase(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The cast matters: tolower is undefined for negative values, which a plain char above 127
        // can be.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // The texts agree over their common length, so the shorter one sorts first: "gain" comes
    // before "Gain2".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareIssueRows(const DesignRuleIssue& a, const DesignRuleIssue& b, int column) {
    return CompareNoCase(IssueColumnText(a, column), IssueColumnText(b, column));
}

std::vector<CAMg*> VersionPageModules(bool ioCells) {
    std::vector<CAMg*> modules;
    const CAMManager& manager = Singleton<CAMManager>::Instance();
    // Comparing the two truth values lets one loop serve both pages: an object is kept when being
    // an IO cell equals what was asked for.
    for (auto it = manager.Begin(); it != manager.End(); ++it)
        if (((*it)->GetObjectType() == kObjectIOCell) == ioCells)
            modules.push_back(*it);
    return modules;
}

std::string BareFileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A dot in first place is part of the name, so ".cam" stays whole. Only the last extension
    // goes: "lib/Gain.v2.cam" becomes "Gain.v2".
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

namespace {

// The value of a version written as one whole number (blanks around it
// allowed); nothing for any other text.
std::optional<unsigned long long> WholeNumberVersion(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::nullopt;
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    unsigned long long value = 0;
    for (std::size_t i = first; i <= last; ++i) {
        const char c = text[i];
        // The limit is tested before the multiplication, so the value never exceeds about ten
        // million million and cannot overflow. Longer numbers count as no version. A sign, a dot
        // or an inner blank also ends the attempt, while leading zeros are harmless: "007" gives
        // 7.
        if (c < '0' || c > '9' || value > 1000000000000ULL)
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

} // namespace

// Not usable as a sort order: a whole number against a three-number version gives -1 whichever
// comes first, and -2 is a failure code rather than "much older". Callers test for -2 before they
// look at the sign.
int CompareCamVersions(const std::string& first, const std::string& second) {
    const std::optional<unsigned long long> a = WholeNumberVersion(first);
    const std::optional<unsigned long long> b = WholeNumberVersion(second);
    if (a && b)
        return *a == *b ? 0 : (*a > *b ? 1 : -1);
    // The three-number form is tried only when the whole-number form failed, so a text counts as
    // one form at most.
    const bool threeA = !a && ParseVersionString(first);
    const bool threeB = !b && ParseVersionString(second);
    if (threeA && threeB)
        return CompareVersionStrings(first, second);
    if ((a || threeA) && (b || threeB))
        return -1; // one of each form: not the same version
    return -2;
}

std::string LibraryVersionNote(const std::string& own, const std::string& library) {
    const int order = CompareCamVersions(own, library);
    if (order == -2)
        return "  (Not in library)";
    // A library version older than the module's own is announced too: own "100" and library "90"
    // give "  (90 available)".
    if (order != 0)
        return "  (" + library + " available)";
    return "";
}

namespace {

std::string InstanceText(const CAMg& cam) {
    // A missing owner, or one that is not a chip, makes the cast null, and the instance name then
    // stands alone.
    const auto* owner = dynamic_cast<const chip*>(cam.GetOwner());
    return owner ? owner->GetName() + "\\" + cam.GetUserVisibleInstanceName()
                 : cam.GetUserVisibleInstanceName();
}

// The version the library holds of the module made from the file name.
std::string LibraryVersion(const std::string& library, const std::string& typeName,
                           const std::string& librariesFolder) {
    // The text returned on failure is deliberately not a version: LibraryVersionNote passes it to
    // CompareCamVersions, gets -2 and writes its own note.
    if (library.empty() || typeName.empty())
        return "Not in library";
    CamType type;
    if (!type.SetLibraryLocation(typeName, library, librariesFolder))
        return "Not in library";
    return type.GetModuleVersion();
}

} // namespace

VersionRow MakeCamVersionRow(CAMg& cam, const std::string& librariesFolder) {
    VersionRow row;
    row.cam = &cam;
    row.instance = InstanceText(cam);
    row.library = cam.GetLibraryName();
    // The same bare name serves as the type text and as the key for the library lookup, so
    // changing how it is cut affects both.
    const std::string file = BareFileName(cam.GetOriginalCAMbPath());
    row.type = file;
    // The module name is added only where it tells more: file "Gain" with module "GainInv" shows
    // "Gain - GainInv", equal names show once.
    if (file != cam.GetModuleName())
        row.type += " - " + cam.GetModuleName();
    row.version = cam.GetModuleVersion() +
                  LibraryVersionNote(cam.GetModuleVersion(),
                                     LibraryVersion(row.library, file, librariesFolder));
    row.isApproved = cam.IsApproved();
    row.approved = row.isApproved ? "Yes" : "No";
    return row;
}

// Leaves the library and approval fields at their defaults, though the library name is still read
// for the version lookup.
VersionRow MakeIoCellVersionRow(CAMg& cell, const std::string& librariesFolder) {
    VersionRow row;
    row.cam = &cell;
    row.instance = InstanceText(cell);
    row.type = cell.GetModuleName();
    const std::string file = BareFileName(cell.GetOriginalCAMbPath());
    row.version = cell.GetModuleVersion() +
                  LibraryVersionNote(cell.GetModuleVersion(),
                                     LibraryVersion(cell.GetLibraryName(), file, librariesFolder));
    return row;
}

std::vector<VersionRow> MakeVersionRows(bool ioCells, const std::string& librariesFolder) {
    std::vector<VersionRow> rows;
    for (CAMg* cam : VersionPageModules(ioCells))
        rows.push_back(ioCells ? MakeIoCellVersionRow(*cam, librariesFolder)
                               : MakeCamVersionRow(*cam, librariesFolder));
    // The sort is stable, so rows whose instance texts differ only in case keep the CAM manager's
    // order.
    std::stable_sort(rows.begin(), rows.end(), [](const VersionRow& a, const VersionRow& b) {
        return CompareNoCase(a.instance, b.instance) < 0;
    });
    return rows;
}
