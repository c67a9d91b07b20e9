// ReadRegularFile: reads an untrusted input file whole, within a size bound.
//
// Only a regular file is read. A folder, a device or a pipe is refused without
// reading from it (reading a pipe could wait for ever; it is asked before opening,
// since opening a pipe for reading already waits for a writer). A file beyond the
// bound is refused before its bytes are read, and one that grows past it while
// being read is refused too.
#pragma once

#include <cstdint>
#include <string>

struct FileReadResult {
    enum class Status {
        Ok,
        CannotOpen, // missing, unreadable or a read error; `error` holds the errno
        NotAFile,   // a folder, device or pipe; `error` is EISDIR or EINVAL
        TooLarge,   // more than the bound
    };
    Status status = Status::CannotOpen;
    int error = 0;
    std::string data; // the bytes, only when status is Ok
};

FileReadResult ReadRegularFile(const std::string& path, std::uintmax_t maxBytes);

// Whether a regular file lies at the path, asked without opening it (a
// program that opens a user-named path checks this first).
bool IsRegularFileAt(const std::string& path);

// Whether anything lies at the path (a file, a folder, a pipe, or an entry
// that cannot be examined), asked without opening it: what a writer must not
// silently replace.
bool SomethingLiesAt(const std::string& path);
