/*
 * Scans the libraries folder for CAM module files and keeps a record of each readable one in one
 * of three lists: family, archive or legacy. Build runs the scans once, the family scan first
 * because it clears all three lists. The counts read the family list that Build fills, while
 * GetSameVersionFolder looks at the disk itself and needs no Build. The free functions supply the
 * fixed folder names and take library paths apart.
 */
#include "cam/CamLibraryIndex.h"

#include "circuit/ChipTypes.h"
#include "foundation/FileRead.h"
#include "platform/Folders.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

const std::vector<CamFamilyLibrary>& CamFamilyLibraries() {
    static const std::vector<CamFamilyLibrary> families = {
        {"KorvaneNimb", "KV572R4, KV672R4", {"KV572R4", "KV672R4"}},
        {"KorvaneNimbSE", "KV575R4, KV675R4", {"KV575R4", "KV675R4"}},
        {"KorvaneZephan",
         "KV541R4, KV641R4, KV542R4, KV642R4, KV642R2",
         {"KV641R4", "KV541R4", "KV642R4", "KV542R4", "KV642R2", "KV643R4", "KV543R4", "KV648R4",
          "KV548R4"}},
    };
    return families;
}

// Differs from the order of CamFamilyLibraries: the family scan follows this list, so it sets the
// order of the records in familyCams.
const std::vector<std::string>& CamFamilyScanOrder() {
    static const std::vector<std::string> order = {"KorvaneZephan", "KorvaneNimb", "KorvaneNimbSE"};
    return order;
}

const std::vector<std::string>& CamGradeFolders() {
    static const std::vector<std::string> folders = {
        "KVx41 Customer", "KVx41 Extended", "KVx41 Standard", "KVx42 Customer",
        "KVx42 Extended", "KVx42 Standard", "KVx43 Customer", "KVx43 Extended",
        "KVx43 Standard", "KVx48 Customer", "KVx48 Extended", "KVx48 Standard",
    };
    return folders;
}

// Compares the whole part name with each family's part list: "KV675R4" gives "KorvaneNimbSE". A
// chip type without a name, or a part in no family, gives "".
std::string DefaultCamLibraryForChipType(int chipType) {
    const std::string part = GetChipTypeName(chipType);
    if (part.empty())
        return {};
    for (const CamFamilyLibrary& family : CamFamilyLibraries())
        for (const char* p : family.parts)
            if (part == p)
                return family.folder;
    return {};
}

bool IsVersionFolderName(const std::string& name) {
    // The whole name must match, with at least one dot between digits: "1.20" and "2.0.3" pass,
    // "7" and "v1.20" do not.
    static const std::regex version("[0-9]+(\\.[0-9]+)+");
    return std::regex_match(name, version);
}

namespace {

// The last component of a path without a trailing "/", and the path above it.
std::string LastComponent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string Parent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// Lists either subfolders or CAM files. A folder that cannot be opened gives an empty list, and an
// error on the way ends the loop with the names found so far. The kind test has its own error
// code, so one unreadable entry is passed over without ending the loop.
std::vector<std::string> ListNames(const std::string& folder, bool folders) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kindError;
        if (folders) {
            if (it->is_directory(kindError) && name != "." && name != "..")
                names.push_back(name);
        } else if (it->is_regular_file(kindError) && HasCamExtension(name)) {
            names.push_back(name);
        }
    }
    // Directory iteration has no defined order; sorting makes the order of the records repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Walks up from the file's folder past a version folder, and past a module folder only when a
// version folder lay below it. With module id "PWM", "Archive/KorvaneNimb/PWM/1.20/PWM.cam" passes
// "1.20" and "PWM" and gives "KorvaneNimb", as does "KorvaneNimb/PWM.cam" directly.
std::string LibraryNameFromCamPath(const std::string& camPath, const std::string& moduleId) {
    std::string folder = Parent(camPath);
    if (folder.empty())
        return {};
    std::string name = LastComponent(folder);
    if (IsVersionFolderName(name)) {
        folder = Parent(folder);
        name = LastComponent(folder);
        if (name == moduleId) {
            folder = Parent(folder);
            name = LastComponent(folder);
        }
    }
    return name;
}

std::vector<std::string> ListSubfolderNames(const std::string& folder) {
    return ListNames(folder, true);
}

std::vector<std::string> ListCamFileNames(const std::string& folder) {
    return ListNames(folder, false);
}

// ---------------------------------------------------------------- the index

const std::string& CamLibraryIndex::GetLibrariesFolder() const {
    // Fetched on first use, so a folder set beforehand takes the place of the default.
    if (librariesFolder.empty())
        const_cast<CamLibraryIndex*>(this)->librariesFolder = Folders::LibrariesFolder();
    return librariesFolder;
}

// Call this before Build: the lists are not read again for a new folder, as built stays set.
void CamLibraryIndex::SetLibrariesFolder(const std::string& folder) {
    librariesFolder = WithSlash(folder);
}

void CamLibraryIndex::Build() {
    if (built)
        return;
    IndexFamilyLibraries();
    IndexArchive();
    IndexLegacyLibraries();
    // Set last, so a scan left by an exception is started over by the next Build.
    built = true;
}

// The folder is relative to the libraries folder, and "" means that folder itself, recorded as
// ".". A file whose record cannot be set up is left out of the list.
void CamLibraryIndex::IndexLibraryFolder(const std::string& folder, std::deque<CamType>& list) {
    const std::string root = GetLibrariesFolder();
    for (const std::string& name : ListCamFileNames(root + folder)) {
        CamType record;
        if (record.SetLibraryLocation(name, folder.empty() ? "." : folder, root))
            list.push_back(record);
    }
}

void CamLibraryIndex::IndexFamilyLibraries() {
    familyCams.clear();
    legacyCams.clear();
    archiveCams.clear();
    for (const std::string& folder : CamFamilyScanOrder())
        IndexLibraryFolder(folder, familyCams);
    // Function names are gathered before the other scans run, so they come from the family
    // libraries alone.
    for (const CamType& record : familyCams)
        for (const std::string& function : record.GetModuleFunctions())
            functionNames.insert(function);
}

void CamLibraryIndex::IndexArchive() {
    visitedArchiveFolders.clear();
    IndexArchiveFolder(GetLibrariesFolder() + "Archive");
}

void CamLibraryIndex::IndexArchiveFolder(const std::string& folder) {
    // A folder reached twice through a link is read once (a link loop would
    // never end).
    std::error_code error;
    const std::string real = fs::weakly_canonical(folder, error).string();
    if (error || !visitedArchiveFolders.insert(real).second)
        return;
    // Subfolders go first, so the records of deeper folders precede those of the folder itself.
    for (const std::string& name : ListSubfolderNames(folder))
        IndexArchiveFolder(folder + "/" + name);
    const std::string& root = GetLibrariesFolder();
    // IndexLibraryFolder puts the root in front again, so it is cut off here: the root plus
    // "Archive/KorvaneNimb" becomes "Archive/KorvaneNimb".
    std::string relative = folder;
    if (relative.compare(0, root.size(), root) == 0)
        relative.erase(0, root.size());
    IndexLibraryFolder(relative, archiveCams);
}

void CamLibraryIndex::IndexLegacyLibraries() {
    for (const std::string& folder : CamGradeFolders())
        IndexLibraryFolder(folder, legacyCams);
}

int CamLibraryIndex::CountCamsForChipType(int chipType) const {
    return CountCamsForPart(GetChipTypeName(chipType));
}

// Counts in the family list only, so archive and legacy modules add nothing, and the result is 0
// until Build has run.
int CamLibraryIndex::CountCamsForPart(const std::string& partName) const {
    if (partName.empty())
        return 0;
    int count = 0;
    for (const CamType& record : familyCams)
        count += static_cast<int>(
            std::count(record.GetChipVersions().begin(), record.GetChipVersions().end(), partName));
    return count;
}

// Appending to a deque leaves references to its elements valid, so the returned one survives later
// appends. Call it after Build, whose first scan clears this list.
const CamType& CamLibraryIndex::AppendArchiveCam(const CamType& record) {
    archiveCams.push_back(record);
    return archiveCams.back();
}

std::string CamLibraryIndex::GetSameVersionFolder(const std::string& libraryName,
                                                  const std::string& moduleId,
                                                  const std::string& moduleVersion) const {
    // The names come from circuit files: each must stay one folder name.
    auto plainName = [](const std::string& name) {
        return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
    };
    if (!plainName(libraryName) || !plainName(moduleId) || !plainName(moduleVersion))
        return {};
    const std::string root = GetLibrariesFolder();
    const std::string file = moduleId + ".cam";
    // The library's own folder is tried before the archive. If it holds the module as 1.30 and
    // 1.20 is asked for, the version test below fails and the search goes on to the archive's
    // "1.20" folder.
    const std::string candidates[] = {
        root + libraryName + "/",
        root + "Archive/" + libraryName + "/" + moduleId + "/" + moduleVersion + "/",
    };
    try {
        for (const std::string& folder : candidates) {
            if (!IsRegularFileAt(folder + file) || !std::ifstream(folder + file))
                continue;
            CamType record;
            // The version is taken from the file's record, so an archive folder's name alone is
            // not enough for a match.
            if (record.SetLibraryLocation(file, folder, root) &&
                record.GetModuleVersion() == moduleVersion)
                return folder;
        }
    } catch (const std::exception&) {
    }
    return {};
}
