// StoredPaths: how a saved file keeps the paths of other files and folders,
// so that a folder of circuits moved or sent elsewhere still finds what lies
// in it.
//
// A path that lies in the saved file's folder or below it is stored relative
// to that folder, starting with "./" ("./signals/sine.dat", "./" for the
// folder itself with its "/", "." without). Any other path is stored as it
// was given (absolute): it does not move with the file. A library module's
// path (a CAM's .cam file) is stored relative to the libraries folder, with
// no "./" ("KorvaneZephan/GainInv.cam"), when it lies there.
//
// Reading takes both forms: a text that starts with "./" (or is ".") is joined
// to the folder it is relative to, only the leading "./" taken off (a ".." of
// the stored text is kept, so that the checks of a reader that refuses ".."
// still see it); a module path that is not absolute ("/", a drive letter or
// "\\", the form of files written on Windows) and has no "./" is joined to the
// libraries folder. Every other text is used unchanged, as files written
// before relative paths (absolute ones, or a relative one as a user typed it)
// were read.
//
// The circuit file's blocks do not know where their file lies: the writer and
// the reader of the file open a FolderScope for the time they write or read,
// and the blocks call ForFile and FromFile. Outside a scope (the clipboard, a
// dialog's backup) both give the path unchanged.
#pragma once

#include <string>

namespace StoredPaths {

// True for "/x", "C:\x", "C:/x" and "\\server\x".
bool IsAbsoluteText(const std::string& text);

// The path as a file in the folder stores it (see above); the folder is
// absolute, with or without its "/". An empty folder or path, or a path that
// is not absolute, is returned unchanged.
std::string RelativeTo(const std::string& path, const std::string& folder);
// The stored text read back against the folder.
std::string ResolveAgainst(const std::string& stored, const std::string& folder);

// A library module's path: relative to the libraries folder when it lies
// there, else as RelativeTo the circuit's folder (the scope's).
std::string LibraryModuleForFile(const std::string& path, const std::string& librariesFolder);
// A relative text without "./" is in the libraries folder; "./..." is in the
// circuit's folder (the scope's; unchanged outside a scope).
std::string LibraryModuleFromFile(const std::string& stored, const std::string& librariesFolder);

// While it lives, ForFile and FromFile work against the folder of the file
// being written or read. Scopes nest (the inner one holds until it ends).
class FolderScope {
public:
    // The path of the file being written or read; it may be relative to the
    // current folder. An empty path opens a scope without a folder.
    explicit FolderScope(const std::string& filePath);
    ~FolderScope();
    FolderScope(const FolderScope&) = delete;
    FolderScope& operator=(const FolderScope&) = delete;

private:
    std::string m_previous;
};

// The folder of the innermost scope (absolute, ending in "/"); empty outside.
std::string CurrentFolder();
// RelativeTo and ResolveAgainst the current folder.
std::string ForFile(const std::string& path);
std::string FromFile(const std::string& stored);

} // namespace StoredPaths
