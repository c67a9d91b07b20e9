/*
 * Builds the CAM browser's tree from the library index, turns a chosen node into sorted table
 * rows, and copies the CAMs of a row to the archive. A tree node holds either a filter, applied to
 * the index when rows are listed, or an explicit list of records. Nodes and rows keep plain
 * pointers to records, so the index must outlive them and leave those records in place. Archiving
 * extends the folder, the index and the tree together, so no rebuild is needed. The selector
 * functions at the end work without tree or index.
 */
#include "cam/CamBrowserModel.h"

#include "cam/CamLibraryIndex.h"
#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "foundation/Singleton.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A text of nothing but blanks gives an empty result, which FindTreePath takes as the end of a
// path.
std::string TrimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The path without its last component ("a/b/c" -> "a/b"); a path whose only
// "/" is its first character stays as it is.
std::string DropLastComponent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return path;
    return path.substr(0, slash);
}

// Removes the prefix once and only at the very start; a text that does not begin with it comes
// back unchanged. Callers use that to accept both absolute and already relative paths.
std::string WithoutPrefix(std::string text, const std::string& prefix) {
    if (!prefix.empty() && text.compare(0, prefix.size(), prefix) == 0)
        text.erase(0, prefix.size());
    return text;
}

// Accepts a name that stays exactly one folder level: the two dot names and a slash would lead to
// another level or add one.
bool PlainFolderName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The search runs from the record to the filter: each entry is looked for inside the filter text.
// A filter that lists several parts therefore matches a record that names just one of them.
bool ContainsAnyOf(const std::vector<std::string>& entries, const std::string& filter) {
    for (const std::string& entry : entries)
        if (filter.find(entry) != std::string::npos)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------- the tree

CamBrowserTree::CamBrowserTree() = default;

// Clearing the root destroys the items of an earlier build, so pointers to them end here. The
// index and the folder must be set before the branches, which read both.
void CamBrowserTree::Build(const CamLibraryIndex& index) {
    m_root.children.clear();
    m_index = &index;
    m_librariesFolder = index.GetLibrariesFolder();
    BuildChipTypeBranch();
    BuildFunctionBranch();
    BuildArchiveBranch();
}

// Items are held by unique_ptr, so the returned reference stays good while more siblings are added
// and the child vector grows.
CamBrowserItem& CamBrowserTree::AddFilterNode(CamBrowserItem& parent, const std::string& text,
                                              int kind, const std::string& filter) {
    auto item = std::make_unique<CamBrowserItem>();
    item->text = text;
    item->parent = &parent;
    item->node = std::make_unique<CamBrowserNode>();
    item->node->kind = kind;
    item->node->filter = filter;
    parent.children.push_back(std::move(item));
    return *parent.children.back();
}

void CamBrowserTree::BuildChipTypeBranch() {
    CamBrowserItem& branch = AddFilterNode(m_root, "Chip Type", CamBrowserNode::kChipVersionFilter, "");
    for (const CamFamilyLibrary& family : CamFamilyLibraries()) {
        // The family node filters by the text that lists its parts, so it shows the CAMs of any of
        // them; the nodes below it filter by one part each.
        CamBrowserItem& library = AddFilterNode(branch, family.folder,
                                                CamBrowserNode::kChipVersionFilter,
                                                family.partListText);
        for (const char* part : family.parts)
            AddFilterNode(library, part, CamBrowserNode::kChipVersionFilter, part);
    }
}

void CamBrowserTree::BuildFunctionBranch() {
    CamBrowserItem& branch = AddFilterNode(m_root, "Function", CamBrowserNode::kChipVersionFilter, "");
    // An empty filter lets every record with a chip version through, so this node lists the same
    // rows as the branch itself.
    AddFilterNode(branch, "All", CamBrowserNode::kChipVersionFilter, "");
    for (const std::string& function : m_index->FunctionNames())
        AddFilterNode(branch, function, CamBrowserNode::kFunctionFilter, function);
}

void CamBrowserTree::BuildArchiveBranch() {
    CamBrowserItem& archive = AddArchivePath(m_root, "Archive", nullptr);
    const std::string archiveFolder = m_librariesFolder + "Archive/";
    for (const CamType& record : m_index->ArchiveCams()) {
        const std::string rel = WithoutPrefix(record.GetCamFilePath(), archiveFolder);
        if (rel.compare(0, 13, "KorvaneZephan") != 0 && rel.compare(0, 11, "KorvaneNimb") != 0)
            continue;
        // Without the file name and the version folder.
        const std::string folder = DropLastComponent(DropLastComponent(rel));
        if (folder.find(record.GetModuleId()) != std::string::npos)
            AddArchivePath(archive, folder, &record);
    }
    CamBrowserItem& legacy = AddArchivePath(archive, "Legacy", nullptr);
    // Here the path still has its file name and possibly the libraries folder in front;
    // AddArchivePath takes both off.
    for (const CamType& record : m_index->LegacyCams())
        AddArchivePath(legacy, record.GetCamFilePath(), &record);
}

// Walks down from the start item by the texts of the path's parts. Repeated slashes count as one
// and a blank part ends the walk, so Archive/Lib/ and Archive/Lib lead to the same item. Without
// create, the first missing part gives null.
CamBrowserItem* CamBrowserTree::FindTreePath(CamBrowserItem& start, const std::string& path,
                                             bool create) {
    CamBrowserItem* item = &start;
    std::size_t at = 0;
    while (at < path.size()) {
        while (at < path.size() && path[at] == '/')
            ++at;
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string part = TrimBlanks(path.substr(at, end - at));
        at = end;
        if (part.empty())
            break;
        CamBrowserItem* next = nullptr;
        for (const auto& child : item->children)
            if (child->text == part) {
                next = child.get();
                break;
            }
        if (!next) {
            if (!create)
                return nullptr;
            // A created item gets no node of its own. AddArchivePath gives one to the last item of
            // its path, and the folders on the way stay without, for which ListCamRows returns no
            // rows.
            auto made = std::make_unique<CamBrowserItem>();
            made->text = part;
            made->parent = item;
            item->children.push_back(std::move(made));
            next = item->children.back().get();
        }
        item = next;
    }
    return item;
}

CamBrowserItem& CamBrowserTree::AddArchivePath(CamBrowserItem& parent, std::string path,
                                               const CamType* record) {
    // A path to a .cam file stands for the folder that holds it.
    if (path.find(".cam") != std::string::npos) {
        const std::size_t slash = path.find_last_of('/');
        if (slash != std::string::npos)
            path.erase(slash);
    }
    path = WithoutPrefix(path, m_librariesFolder);
    CamBrowserItem* item = FindTreePath(parent, path, true);
    // A first visit makes the node even without a record, so an empty folder such as Legacy can be
    // selected. Later visits add their record to the same list.
    if (!item->node) {
        item->node = std::make_unique<CamBrowserNode>();
        item->node->kind = CamBrowserNode::kExplicitList;
        if (record)
            item->node->records.push_back(record);
    } else if (record) {
        item->node->records.push_back(record);
    }
    return *item;
}

// The root has no parent and is left out, so the item Legacy under Archive gives Archive/Legacy/
// with a slash at the end, and the root gives an empty path.
std::string CamBrowserTree::PathOf(const CamBrowserItem& item) {
    std::string path;
    for (const CamBrowserItem* at = &item; at && at->parent; at = at->parent)
        path = at->text + "/" + path;
    return path;
}

// ---------------------------------------------------------------- rows

bool CamListLess(const std::string& a, const std::string& b) {
    // The characters go through unsigned char because std::tolower is undefined for negative
    // values other than EOF.
    const auto lower = [](unsigned char c) { return std::tolower(c); };
    const auto caseless = [&](const std::string& x, const std::string& y) {
        return std::lexicographical_compare(
            x.begin(), x.end(), y.begin(), y.end(),
            [&](unsigned char p, unsigned char q) { return lower(p) < lower(q); });
    };
    // Case decides only between names that are otherwise equal: AMP comes before amp, and both
    // before Buf. That keeps the order strict, as the sort requires.
    return caseless(a, b) || (!caseless(b, a) && a < b);
}

std::string CamApprovalText(int grade) {
    if (grade == 1)
        return "Yes";
    if (grade == 2)
        return "Yes*";
    return "No";
}

namespace {

// With merge, records of one module id share a row: versions 1.0 and 1.1 give one row with (*) as
// its version. Columns start with the first record's values, and a column once marked stays
// marked. A row has at least one record from the start, so front() is valid.
void AddCamToList(std::vector<CamBrowserRow>& rows, const CamType& record, bool merge) {
    if (merge)
        for (CamBrowserRow& row : rows) {
            if (row.records.front()->GetModuleId() != record.GetModuleId())
                continue;
            for (const CamType* other : row.records) {
                if (other->GetModuleName() != record.GetModuleName())
                    row.columns[1] = "(*)";
                if (other->GetModuleVersion() != record.GetModuleVersion())
                    row.columns[2] = "(*)";
                if (other->IsApproved() != record.IsApproved())
                    row.columns[3] = "(*)";
            }
            row.records.push_back(&record);
            return;
        }
    CamBrowserRow row;
    row.records.push_back(&record);
    row.columns[0] = record.GetModuleId();
    row.columns[1] = record.GetModuleName();
    row.columns[2] = record.GetModuleVersion();
    row.columns[3] = CamApprovalText(record.IsApproved());
    rows.push_back(std::move(row));
}

} // namespace

std::vector<CamBrowserRow> ListCamRows(const CamBrowserNode* node, const CamLibraryIndex& index) {
    std::vector<CamBrowserRow> rows;
    if (!node)
        return rows;
    // An explicit list gives one row per record, so archived versions of a module stay apart,
    // while the filter case merges them.
    if (node->kind == CamBrowserNode::kExplicitList) {
        for (const CamType* record : node->records)
            AddCamToList(rows, *record, false);
    } else {
        for (const CamType& record : index.FamilyCams()) {
            // Records without a chip version are left out under a function filter too.
            if (record.GetChipVersions().empty())
                continue;
            const std::vector<std::string>& entries = node->kind == CamBrowserNode::kFunctionFilter
                                                          ? record.GetModuleFunctions()
                                                          : record.GetChipVersions();
            if (node->filter.empty() || ContainsAnyOf(entries, node->filter))
                AddCamToList(rows, record, true);
        }
    }
    // Rows with equal ids, which occur in explicit lists, keep the order of their records because
    // the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [](const CamBrowserRow& a, const CamBrowserRow& b) {
        return CamListLess(a.columns[0], b.columns[0]);
    });
    return rows;
}

// Without an active chip the first one counts, and if several are active the last of them. Without
// chips the name is empty, which Supports answers with false, so RowColour then gives grey.
std::string ActiveChipPartName() {
    const std::vector<chip*> chips = Singleton<ChipManager>::Instance().GetChips();
    if (chips.empty())
        return {};
    const chip* active = chips.front();
    for (const chip* c : chips)
        if (c->IsActive())
            active = c;
    return active->GetChipDataName();
}

namespace {
bool Supports(const CamType& record, const std::string& part) {
    return !part.empty() && record.GetChipVersionsText().find(part) != std::string::npos;
}
} // namespace

// From a merged row, the first record that supports the active part is taken; if none does, the
// first record stands for the row.
const CamType* SelectedCamType(const CamBrowserRow& row, const std::string& activePart) {
    if (row.records.empty())
        return nullptr;
    for (const CamType* record : row.records)
        if (Supports(*record, activePart))
            return record;
    return row.records.front();
}

CamRowColour RowColour(const std::vector<const CamType*>& records,
                       const std::string& approvedColumn, const std::string& activePart) {
    const bool supported = std::any_of(records.begin(), records.end(), [&](const CamType* r) {
        return Supports(*r, activePart);
    });
    if (!supported)
        return CamRowColour::kGrey;
    // Three letters are compared so that Yes and Yes* both count as approved. A merged row with
    // mixed grades shows (*) and becomes blue.
    return approvedColumn.compare(0, 3, "Yes") == 0 ? CamRowColour::kBlack : CamRowColour::kBlue;
}

// ---------------------------------------------------------------- archive

namespace {

// False only when the file or a folder of its path is missing; a file that
// exists but cannot be opened counts as there.
bool TargetExists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error) || (error && error != std::errc::no_such_file_or_directory);
}

bool CopyReplacing(const std::string& from, const std::string& to, std::string& error) {
    std::error_code code;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, code);
    if (code)
        error = code.message() + ".";
    return !code;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

// Handles the records one after another. An error in the checks, the folder or the .cam copy ends
// the call at that record; those archived before it stay archived and are already in result.items.
CamArchiveResult ArchiveCam(const CamBrowserRow& row, CamLibraryIndex& index,
                            CamBrowserTree& tree) {
    CamArchiveResult result;
    const std::string root = index.GetLibrariesFolder();
    for (const CamType* record : row.records) {
        // A library outside the libraries folder keeps its full path, whose slashes make the check
        // below refuse it.
        const std::string library = WithoutPrefix(record->GetLibraryFolder(), root);
        const std::string& id = record->GetModuleId();
        const std::string& version = record->GetModuleVersion();
        // Every part becomes one folder of the archive path.
        if (!PlainFolderName(library) || !PlainFolderName(id) || !PlainFolderName(version)) {
            result.error = "There was an error copying the CAM to the archive:\n\n"
                           "The library, module id or version is not a folder name.";
            return result;
        }
        const std::string rel = "Archive/" + library + "/" + id + "/" + version + "/";
        const std::string dir = root + rel;
        // A version that is already in the archive is not copied over; its place in the tree is
        // still reported.
        if (TargetExists(dir + id + ".cam")) {
            result.items.push_back(tree.FindTreePath(tree.Root(), rel, true));
            continue;
        }
        std::error_code made;
        fs::create_directories(dir, made);
        std::string error;
        if (made) {
            result.error = "There was an error copying the CAM to the archive:\n\n" +
                           made.message() + ".";
            return result;
        }
        const std::string cam = record->GetCamFilePath();
        if (!CopyReplacing(cam, dir + id + ".cam", error)) {
            result.error = "There was an error copying the CAM to the archive:\n\n" + error;
            return result;
        }
        // The documentation files that lie beside the CAM, and its model.
        for (const char* extension : {".html", ".pdf"}) {
            const std::string help = ReplaceAll(cam, ".cam", extension);
            // A failed help copy is collected and does not stop the archiving. An error while
            // looking for the file counts as no file.
            if (fs::is_regular_file(help, made) &&
                !CopyReplacing(help, dir + id + extension, error))
                result.helpErrors.push_back(
                    "There was an error copying the CAM help file to the archive:\n\n" + error);
        }
        const std::string sim = ReplaceAll(cam, ".cam", ".sim");
        if (fs::is_regular_file(sim, made))
            CopyReplacing(sim, dir + id + ".sim", error);
        CamType copied;
        copied.SetLibraryLocation(id, rel, root);
        // The tree keeps the address of the record returned here, not of the local one. Its path
        // leaves out the version, as BuildArchiveBranch does, so the new record joins the module's
        // other versions.
        const CamType& added = index.AppendArchiveCam(copied);
        result.items.push_back(
            &tree.AddArchivePath(tree.Root(), "Archive/" + library + "/" + id + "/", &added));
    }
    return result;
}

// ---------------------------------------------------------------- the selector

void UpdateSelectorDefault(std::string& lastLibrary, int& lastChipType, int chipType) {
    // The library changes only when none is set or the chip type differs from the last call, so a
    // choice made in between is kept. A chip type without a default library leaves the old one in
    // place.
    if (lastLibrary.empty() || chipType != lastChipType) {
        const std::string family = DefaultCamLibraryForChipType(chipType);
        if (!family.empty())
            lastLibrary = family;
    }
    lastChipType = chipType;
}

// Gives one entry per listed file, also for one that cannot be read, so that the caller can report
// it. A library name that is not a plain folder name gives an empty list.
std::vector<SelectorCam> ReadSelectorCams(const std::string& librariesFolder,
                                          const std::string& library) {
    std::vector<SelectorCam> cams;
    if (!PlainFolderName(library))
        return cams;
    std::string root = librariesFolder;
    if (!root.empty() && root.back() != '/')
        root += '/';
    for (const std::string& name : ListCamFileNames(root + library)) {
        SelectorCam cam;
        cam.readable = cam.record.SetLibraryLocation(name, library, root);
        // The last four characters, the length of .cam, are cut off: AMP.cam is reported as AMP
        // behind its folder.
        if (!cam.readable)
            cam.failedName = root + library + "/" + name.substr(0, name.size() - 4);
        cams.push_back(std::move(cam));
    }
    return cams;
}
