/*
 * Holds the output options of state-driven generation and turns them into a usable folder. Setters
 * store the values as given, so GetOutputDirectory adds a missing slash and CheckOutputNames
 * judges names and folder only when asked. Circuit path, last-used folder and modified flag come
 * through the StateDrivenEnvironment singleton, with a fallback wherever a callback is not
 * installed.
 */
#include "configdata/StateDrivenOptions.h"

#include "document/SchematicSheet.h"
#include "foundation/Singleton.h"
#include "platform/Folders.h"

namespace {

std::string WithSlash(std::string folder) {
    // An empty folder stays empty: adding a slash would turn "nothing chosen" into the root
    // folder.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// Compares whole parts between slashes, so "/a/../b" is caught at its third part (after "" and
// "a"), while "/a/..b" passes.
bool HasDotDotPart(const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

bool IsPlainBaseName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

void MarkStateDrivenCircuitModified() {
    const StateDrivenEnvironment& env = Singleton<StateDrivenEnvironment>::Instance();
    if (env.markModified)
        env.markModified();
    else if (SchematicSheet* sheet = SchematicSheet::GetActiveSheet())
        sheet->SetModified();
}

void StateDrivenOptions::SetDefaults() {
    FileH = kDefaultBaseName;
    FileC = kDefaultBaseName;
    UseCircuitDirectory = true;
    SpecifyDirectory = WithSlash(Folders::CircuitsFolder());
    AllRawInOneFile = true;
    OutputCCode = true;
    OutputKHF = false;
    OutputCFORMAT = false;
}

std::string StateDrivenOptions::GetCircuitDirectory() const {
    const StateDrivenEnvironment& env = Singleton<StateDrivenEnvironment>::Instance();
    const std::string path = env.documentPath ? env.documentPath() : std::string();
    std::string folder;
    // The slash is kept: "/work/a.x" gives "/work/". An unsaved circuit, or a path without any
    // slash, takes the fallback folder instead.
    const std::size_t slash = path.find_last_of('/');
    if (!path.empty() && slash != std::string::npos)
        folder = path.substr(0, slash + 1);
    else
        folder = WithSlash(env.lastFolder ? env.lastFolder() : Folders::CircuitsFolder());
    Folders::EnsureFolder(folder);
    return folder;
}

std::string StateDrivenOptions::GetOutputDirectory() const {
    // A folder read from a circuit file may lack its "/": names are appended
    // inside the folder, never to its name.
    return UseCircuitDirectory ? GetCircuitDirectory() : WithSlash(SpecifyDirectory);
}

std::string StateDrivenOptions::CheckOutputNames() const {
    if (OutputCCode) {
        if (!IsPlainBaseName(FileH))
            return "The header file name '" + FileH +
                   "' is not a plain file name (no folder, no \"..\").";
        if (!IsPlainBaseName(FileC))
            return "The source file name '" + FileC +
                   "' is not a plain file name (no folder, no \"..\").";
    }
    if (!UseCircuitDirectory) {
        // The empty test must come first, since front() on an empty string is undefined.
        if (SpecifyDirectory.empty() || SpecifyDirectory.front() != '/' ||
            HasDotDotPart(SpecifyDirectory) || SpecifyDirectory.find('\0') != std::string::npos)
            return "The output folder '" + SpecifyDirectory +
                   "' is not an absolute folder path without \"..\".";
    }
    return std::string();
}
