// Paths stored relative to a saved file's folder or to the libraries folder.
#include "platform/StoredPaths.h"

#include <cctype>
#include <filesystem>

#include "platform/Folders.h"

namespace fs = std::filesystem;

namespace StoredPaths {

namespace {

// The innermost scope's folder on this thread: empty, or ending in "/". Files handled on different
// threads at once do not see each other's folder.
thread_local std::string currentFolder;

// The absolute path with "." and ".." resolved as text and without a
// trailing "/" (the root stays "/").
std::string Normal(const std::string& absolute) {
    // Purely textual: "/a/./b/../c/" becomes "/a/c/" here and "/a/c" below. The disk is not asked,
    // so links are not followed.
    std::string s = fs::path(absolute).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// The part of the path below the folder ("" for the folder itself); false
// when the path does not lie there. Both are absolute.
bool PartBelow(const std::string& path, const std::string& folder, std::string& part) {
    const std::string p = Normal(path);
    const std::string f = Normal(folder);
    if (p == f) {
        part.clear();
        return true;
    }
    // The added "/" makes the match end at a whole name, so "/lib" does not claim "/library/x";
    // the root already has it.
    const std::string prefix = f == "/" ? f : f + "/";
    if (p.compare(0, prefix.size(), prefix) != 0)
        return false;
    part = p.substr(prefix.size());
    return true;
}

bool StartsWithDotSlash(const std::string& text) {
    return text == "." || text.rfind("./", 0) == 0;
}

} // namespace

bool IsAbsoluteText(const std::string& text) {
    if (text.empty())
        return false;
    if (text[0] == '/' || text[0] == '\\')
        return true;
    return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

std::string RelativeTo(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty() || path[0] != '/' || folder[0] != '/')
        return path;
    std::string part;
    if (!PartBelow(path, folder, part))
        return path;
    // PartBelow drops a trailing "/", so it is taken from the given path: "/c/sig/" in "/c" gives
    // "./sig/".
    const bool slash = path.back() == '/';
    if (part.empty())
        return slash ? "./" : ".";
    return "./" + part + (slash ? "/" : "");
}

std::string ResolveAgainst(const std::string& stored, const std::string& folder) {
    if (folder.empty() || !StartsWithDotSlash(stored))
        return stored;
    const std::string base = WithSlash(folder);
    // Undoes the "." of RelativeTo: folder "/c/" gives "/c", while the root stays "/".
    if (stored == ".")
        return base.size() > 1 ? base.substr(0, base.size() - 1) : base;
    return base + stored.substr(2);
}

std::string LibraryModuleForFile(const std::string& path, const std::string& librariesFolder) {
    std::string part;
    // The libraries folder is tried first, so it wins when it lies inside the circuit's folder.
    // The libraries folder itself leaves an empty part, which could not be read back, and goes to
    // ForFile.
    if (!path.empty() && path[0] == '/' && !librariesFolder.empty() && librariesFolder[0] == '/' &&
        PartBelow(path, librariesFolder, part) && !part.empty())
        return part;
    return ForFile(path);
}

std::string LibraryModuleFromFile(const std::string& stored, const std::string& librariesFolder) {
    if (stored.empty() || IsAbsoluteText(stored))
        return stored;
    if (StartsWithDotSlash(stored))
        return FromFile(stored);
    if (librariesFolder.empty())
        return stored;
    return WithSlash(librariesFolder) + stored;
}

FolderScope::FolderScope(const std::string& filePath) : m_previous(currentFolder) {
    // Cleared first, so a scope without a usable folder hides the outer scope's folder instead of
    // inheriting it.
    currentFolder.clear();
    if (filePath.empty())
        return;
    const std::string full = Folders::FullPath(filePath);
    const std::size_t slash = full.find_last_of('/');
    // The "/" is kept: "/c/a" gives "/c/", and "/a" gives "/" rather than an empty text, which
    // would mean no folder.
    if (!full.empty() && full[0] == '/' && slash != std::string::npos)
        currentFolder = full.substr(0, slash + 1);
}

FolderScope::~FolderScope() {
    // Right only when scopes end in the reverse order of their start, on the thread that opened
    // them.
    currentFolder = m_previous;
}

std::string CurrentFolder() {
    return currentFolder;
}

std::string ForFile(const std::string& path) {
    return RelativeTo(path, currentFolder);
}

std::string FromFile(const std::string& stored) {
    return ResolveAgainst(stored, currentFolder);
}

} // namespace StoredPaths
