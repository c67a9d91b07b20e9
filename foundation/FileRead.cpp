/*
 * Answers what lies at a path and reads a regular file into memory up to a byte limit.
 * ReadRegularFile checks the path before opening it, checks the opened file again, and then reads
 * on to the end of the file.
 */
#include "foundation/FileRead.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

namespace {

FileReadResult Failure(FileReadResult::Status status, int error) {
    FileReadResult r;
    r.status = status;
    r.error = error;
    return r;
}

int NotAFileError(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

} // namespace

bool IsRegularFileAt(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SomethingLiesAt(const std::string& path) {
    struct stat st {};
    // Only these two errors mean that nothing is there; another one, such as a denied folder,
    // counts as something.
    return ::stat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

FileReadResult ReadRegularFile(const std::string& path, std::uintmax_t maxBytes) {
    using Status = FileReadResult::Status;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Failure(Status::CannotOpen, errno);
    if (!S_ISREG(st.st_mode))
        return Failure(Status::NotAFile, NotAFileError(st));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // C does not require fopen to set errno, so EIO keeps the error from being 0.
    if (!f)
        return Failure(Status::CannotOpen, errno ? errno : EIO);

    FileReadResult r;
    r.status = Status::Ok;
    if (::fstat(::fileno(f), &st) != 0) { // replaced between stat and open
        r = Failure(Status::CannotOpen, errno);
    } else if (!S_ISREG(st.st_mode)) {
        r = Failure(Status::NotAFile, NotAFileError(st));
    } else if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        r = Failure(Status::TooLarge, 0);
    } else {
        r.data.resize(static_cast<std::size_t>(st.st_size));
        // Cuts the buffer to the bytes really read, in case the file shrank after fstat.
        r.data.resize(std::fread(r.data.data(), 1, r.data.size(), f));
        // The file may have grown since fstat: read what follows, within the bound.
        char more[4096];
        std::size_t n = 0;
        while (r.status == Status::Ok && (n = std::fread(more, 1, sizeof more, f)) > 0) {
            // With a bound of 10, 8 bytes held and 3 more make 11: Failure then drops the data and
            // its status ends the loop.
            if (r.data.size() + n > maxBytes)
                r = Failure(Status::TooLarge, 0);
            else
                r.data.append(more, n);
        }
        if (r.status == Status::Ok && std::ferror(f))
            r = Failure(Status::CannotOpen, EIO);
    }
    // The failures after fopen also come through here, so the handle is closed on each of them.
    std::fclose(f);
    return r;
}
