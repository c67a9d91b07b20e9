// Saving files so that a failed save never destroys the previous file, and the
// program's temporary files.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct FileResult {
    bool ok = true;
    std::string error;   // a sentence naming the file and the reason; empty when ok
    int errorNumber = 0; // the errno of the failure where one caused it, else 0
    explicit operator bool() const { return ok; }
};

// Writes the bytes to a temporary file in the same folder, flushes it to disk
// and renames it over path. On any failure the temporary file is removed, the
// old file is left untouched and the error says what failed. A path that is a
// symbolic link is written through the link (the link stays). A new file gets
// the permissions 0666 less the umask; an existing one keeps its permissions.
FileResult WriteFileAtomically(const std::string& path, std::string_view bytes);

// Several files saved together: every one is written to its temporary file
// first; only when all of them were written are they renamed over their
// paths, in order. When one cannot be written, no file is touched and the
// error names it. (A rename that fails after earlier ones succeeded leaves
// those renamed; the error names the file.)
FileResult WriteFilesAtomically(const std::vector<std::pair<std::string, std::string_view>>& files);

// A new file in the system's temporary folder ($TMPDIR, else /tmp) named with
// eight random capital letters and the extension (".html"; a missing dot is
// added), opened for writing; up to ten names are tried. The path is added to
// the process-wide list of temporary files. file is null on failure.
struct TempFile {
    std::FILE* file = nullptr;
    std::string path;
};
TempFile CreateTempFile(std::string_view extension);

// The temporary files made by CreateTempFile so far.
std::vector<std::string> GetTempFiles();
// Deletes them (at program exit); returns how many could be deleted.
int DeleteTempFiles();
