// What the CAM browser and the CAM selector show, without their windows.
//
// CamBrowserTree: the browser's tree of library views over CamLibraryIndex:
//   "Chip Type"  every family CAM with a chip version; below it each family
//                library (its part-number list text as filter) with one item
//                per part number;
//   "Function"   every family CAM with a chip version; "All" the same; then
//                one item per module function (sorted);
//   "Archive"    plain path items down to one item per archived module id
//                (its archived versions), and "Legacy" with one item per
//                grade folder that holds CAMs.
// Items that carry a CamBrowserNode list CAMs; plain path items list none.
// Items are only ever appended, so pointers to them stay valid.
//
// ListCamRows gives a node's rows: one per module id for the filter nodes
// (records of the same id merged, "(*)" in a column where they differ), one
// per record for the explicit lists; sorted by the first column.
//
// ArchiveCam copies a row's CAMs into Archive/<library>/<module id>/<version>/
// with their documentation and compiled model, and files them in the index
// and the tree.
//
// The selector's part: its default library per chip type and the CAMs of one
// library folder read straight from disk.
#pragma once

#include "cam/CamType.h"

#include <memory>
#include <string>
#include <vector>

class CamLibraryIndex;

struct CamBrowserNode {
    enum Kind { kChipVersionFilter = 0, kFunctionFilter = 1, kExplicitList = 2 };
    int kind = kChipVersionFilter;
    std::string filter;                  // kinds 0 and 1
    std::vector<const CamType*> records; // kind 2
};

struct CamBrowserItem {
    std::string text;
    CamBrowserItem* parent = nullptr;
    std::vector<std::unique_ptr<CamBrowserItem>> children;
    std::unique_ptr<CamBrowserNode> node; // null for a plain path item
};

class CamBrowserTree {
public:
    CamBrowserTree();
    // The three branches from the index (which must outlive the tree).
    void Build(const CamLibraryIndex& index);

    // The invisible root; its children are the three branches.
    CamBrowserItem& Root() { return m_root; }
    const CamBrowserItem& Root() const { return m_root; }

    // Follows the path ("/"-separated item texts; runs of "/" are one
    // separator, parts are trimmed, the first empty part ends the path) from
    // the start item; a missing child is made as a plain item with create,
    // else the result is null.
    CamBrowserItem* FindTreePath(CamBrowserItem& start, const std::string& path, bool create);
    // The item of a folder path below the parent (a .cam path loses its file
    // name, the libraries folder is taken off), made when missing; gives it
    // an explicit-list node when it has none and appends the record to it.
    CamBrowserItem& AddArchivePath(CamBrowserItem& parent, std::string path,
                                   const CamType* record);
    // The item's path as the profile keeps it: each text followed by "/",
    // the branch first.
    static std::string PathOf(const CamBrowserItem& item);

private:
    CamBrowserItem& AddFilterNode(CamBrowserItem& parent, const std::string& text, int kind,
                                  const std::string& filter);
    void BuildChipTypeBranch();
    void BuildFunctionBranch();
    void BuildArchiveBranch();

    CamBrowserItem m_root;
    const CamLibraryIndex* m_index = nullptr;
    std::string m_librariesFolder;
};

// A row of the CAM list: the records merged into it (the first one's texts
// are shown) and its four columns "CAM", "Description", "Version", "Approved".
struct CamBrowserRow {
    std::vector<const CamType*> records;
    std::string columns[4];
};

// The order of the choosers' sorted lists: by text without case, then
// byte-wise ("KorvaneNimb" before "KVx41 Standard").
bool CamListLess(const std::string& a, const std::string& b);
// "Yes" for grade 1, "Yes*" for grade 2, "No" otherwise.
std::string CamApprovalText(int grade);
std::vector<CamBrowserRow> ListCamRows(const CamBrowserNode* node, const CamLibraryIndex& index);

// The part name of the active chip: the last chip with its active flag, else
// the first chip; "" without chips.
std::string ActiveChipPartName();
// The record a row creates: the first whose chip versions name the part,
// else the first.
const CamType* SelectedCamType(const CamBrowserRow& row, const std::string& activePart);

// How a row is drawn for the active chip: grey when no record supports the
// part; otherwise black for an approved row (its "Approved" column dark
// green), blue for the rest.
enum class CamRowColour { kGrey, kBlack, kBlue };
CamRowColour RowColour(const std::vector<const CamType*>& records,
                       const std::string& approvedColumn, const std::string& activePart);

// The outcome of the archive command for a row.
struct CamArchiveResult {
    // The first error: the message and its system text, or empty.
    std::string error;
    // Help file copies that failed (each its own message, the command goes on).
    std::vector<std::string> helpErrors;
    // The items to reveal, one per record handled.
    std::vector<CamBrowserItem*> items;
};
// Copies the row's CAMs into the archive unless that version is archived.
CamArchiveResult ArchiveCam(const CamBrowserRow& row, CamLibraryIndex& index,
                            CamBrowserTree& tree);

// The selector's default library: for a new chip type (or none chosen yet)
// the chip type's family library (DefaultCamLibraryForChipType; another type
// keeps the library); the chip type is remembered in every case.
void UpdateSelectorDefault(std::string& lastLibrary, int& lastChipType, int chipType);

// A CAM file of a library folder for the selector: its record, or the name
// (folder and title, without extension) of a file that could not be read.
struct SelectorCam {
    bool readable = false;
    CamType record;
    std::string failedName;
};
std::vector<SelectorCam> ReadSelectorCams(const std::string& librariesFolder,
                                          const std::string& library);
