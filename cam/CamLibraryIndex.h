// The CAM library folders and their index.
//
// Below the libraries folder L (Folders::LibrariesFolder, ending in "/") lie
//   KorvaneZephan, KorvaneNimb, KorvaneNimbSE  the family libraries: flat
//                 folders of .cam files, each with its documentation and its
//                 compiled model (same name, other extension) beside it;
//   twelve grade folders ("KVx41 Standard" ...)  older CAMs, flat as well;
//   Archive       archived CAM versions at any depth; the browser writes them
//                 as Archive/<library>/<module id>/<version>/<module id>.cam;
//   any other folder directly below L           a further library, offered by
//                 the selector only.
//
// CamLibraryIndex (Singleton<CamLibraryIndex>) holds the header records
// (CamType) of the family libraries, of the archive and of the grade folders,
// and the set of the family CAMs' module functions. It is built once per run
// (Build); only the browser's archive command appends to it later. Records
// never move once added (the lists are deques), so windows may keep pointers
// to them for the rest of the run. Files are read in name order, so that every
// run lists them alike; unreadable or non-CAM files are skipped silently and a
// missing folder gives no records.
#pragma once

#include "cam/CamType.h"

#include <deque>
#include <set>
#include <string>
#include <vector>

// A family library: its folder, the part-number list text of its browser item
// and the part numbers of its items, in tree order.
struct CamFamilyLibrary {
    const char* folder;
    const char* partListText;
    std::vector<const char*> parts;
};

// The three family libraries in the browser's tree order (KorvaneNimb,
// KorvaneNimbSE, KorvaneZephan).
const std::vector<CamFamilyLibrary>& CamFamilyLibraries();
// The family folders in scan order (KorvaneZephan, KorvaneNimb, KorvaneNimbSE).
const std::vector<std::string>& CamFamilyScanOrder();
// The twelve grade folders of older CAMs, in scan order.
const std::vector<std::string>& CamGradeFolders();
// The family library that a new CAM for the chip type (0 to 12) comes from:
// the family whose part numbers include the type's part name; "" for another
// type.
std::string DefaultCamLibraryForChipType(int chipType);

// True for a folder name made of dotted decimal numbers ("1.0", "1.0.10").
bool IsVersionFolderName(const std::string& name);
// The library name of a CAM from its .cam path: the name of the file's folder;
// for an archived version (a version folder), the folder above it, or the one
// above that when the folder above is named after the module id. "" when the
// path has no folder.
std::string LibraryNameFromCamPath(const std::string& camPath, const std::string& moduleId);

// The names in a folder, sorted by name: the sub-folders (not "." or "..") or
// the regular files whose name ends in ".cam" (in any case, "Gain.CAM" too;
// not "Gain.cams"). A missing folder gives none.
std::vector<std::string> ListSubfolderNames(const std::string& folder);
std::vector<std::string> ListCamFileNames(const std::string& folder);

class CamLibraryIndex {
public:
    // The libraries folder the index reads (Folders::LibrariesFolder until a
    // folder is set; tests set their own); always ends in "/".
    const std::string& GetLibrariesFolder() const;
    void SetLibrariesFolder(const std::string& folder);

    // Builds the index once: the family libraries, the archive, the grade
    // folders. Does nothing once built.
    void Build();
    bool IsBuilt() const { return built; }

    void IndexFamilyLibraries();
    void IndexArchive();
    void IndexLegacyLibraries();
    // Appends the CAMs of one folder (relative to L) to the list.
    void IndexLibraryFolder(const std::string& folder, std::deque<CamType>& list);
    // The CAMs of every sub-folder (depth first, in name order), then those of
    // the folder itself (an absolute path below L).
    void IndexArchiveFolder(const std::string& folder);

    // How many chip-version entries of the family CAMs name the chip type's
    // part (0 to 12; a CAM listing the part twice counts twice).
    int CountCamsForChipType(int chipType) const;
    int CountCamsForPart(const std::string& partName) const;

    const std::deque<CamType>& FamilyCams() const { return familyCams; }
    const std::deque<CamType>& ArchiveCams() const { return archiveCams; }
    const std::deque<CamType>& LegacyCams() const { return legacyCams; }
    const std::set<std::string>& FunctionNames() const { return functionNames; }
    // The archive command's record of a copied CAM; the reference stays valid.
    const CamType& AppendArchiveCam(const CamType& record);

    // The folder (ending in "/") holding <module id>.cam of the version: the
    // library's own folder, else its archive folder; "" when neither holds
    // that version.
    std::string GetSameVersionFolder(const std::string& libraryName, const std::string& moduleId,
                                     const std::string& moduleVersion) const;

private:
    std::string librariesFolder;
    std::deque<CamType> familyCams;
    std::deque<CamType> archiveCams;
    std::deque<CamType> legacyCams;
    std::set<std::string> functionNames;
    std::set<std::string> visitedArchiveFolders;
    bool built = false;
};

// While it lives, the index's libraries folder is the given one; the folder
// before it comes back at its end (a tool that makes circuits from a library
// other than the program's).
class LibrariesFolderScope {
public:
    LibrariesFolderScope(CamLibraryIndex& index, const std::string& folder)
        : index(index), previous(index.GetLibrariesFolder()) {
        index.SetLibrariesFolder(folder);
    }
    ~LibrariesFolderScope() { index.SetLibrariesFolder(previous); }
    LibrariesFolderScope(const LibrariesFolderScope&) = delete;
    LibrariesFolderScope& operator=(const LibrariesFolderScope&) = delete;

private:
    CamLibraryIndex& index;
    std::string previous;
};
