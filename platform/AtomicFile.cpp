/*
 * Saves files by way of a temporary sibling, and keeps a list of scratch files. A save has two
 * phases: Prepare resolves the target, writes the bytes beside it and flushes them, then Commit
 * renames the result over the target; a PreparedFile carries the paths between them. Saving
 * several files completes the first phase for the whole set before any rename. Scratch files are
 * separate: their paths stay in one mutex-guarded list from creation until DeleteTempFiles empties
 * it.
 */
#include "platform/AtomicFile.h"

#include "foundation/Singleton.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>

namespace fs = std::filesystem;

namespace {

struct TempFileList {
    std::mutex mutex;
    std::vector<std::string> paths;
};

// Takes the error number as an argument because cleanup calls such as unlink may overwrite errno
// before the message is built.
FileResult Fail(const std::string& what, const std::string& path, int err) {
    return FileResult{false, what + " \"" + path + "\": " + std::strerror(err), err};
}

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links so that saving replaces the file they name.
std::string ResolveTarget(const std::string& path) {
    std::error_code ec;
    // symlink_status examines the link itself instead of following it. If resolving fails, the
    // path is used as given.
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        fs::path resolved = fs::weakly_canonical(fs::path(path), ec);
        if (!ec)
            return resolved.string();
    }
    return path;
}

// The longest name of a file in a folder, and what the temporary name adds to
// the target's: "." before it, "." and six letters and ".tmp" after it.
constexpr std::size_t kMaxFileName = 255;
constexpr std::size_t kTempNameExtra = 12;

// Creates a new, empty file beside the target; the kernel applies the umask to
// the 0666 permissions. A target name too long to take the temporary name's
// additions lends the temporary file only its start.
int CreateSibling(const std::string& folder, const std::string& name, std::string& temp) {
    // At most 243 characters, so that the 12 added ones bring the name to exactly 255.
    const std::string stem = name.substr(0, kMaxFileName - kTempNameExtra);
    std::random_device device;
    std::uniform_int_distribution<int> letter('a', 'z');
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::string suffix;
        for (int i = 0; i < 6; ++i)
            suffix.push_back(static_cast<char>(letter(device)));
        temp = folder + "/." + stem + "." + suffix + ".tmp";
        // O_EXCL makes the open fail when the name exists. Only that clash earns another try;
        // other errors go back to the caller in errno.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    // write may take fewer bytes than offered, so each pass continues from done. Empty input
    // succeeds without a write.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

namespace {

// A file written to its temporary sibling, not yet renamed over the target.
struct PreparedFile {
    std::string target;
    std::string folder;
    std::string temp;
};

// On success file.temp names a complete, closed file that the caller must commit or unlink. On
// failure after its creation, that file has been unlinked and temp is empty.
FileResult Prepare(const std::string& path, std::string_view bytes, PreparedFile& file) {
    if (path.empty())
        return FileResult{false, "Cannot save a file without a name."};
    file.target = ResolveTarget(path);
    file.folder = FolderOf(file.target);
    std::string name = file.target.substr(
        file.target.rfind('/') == std::string::npos ? 0 : file.target.rfind('/') + 1);
    struct stat existing {};
    if (name.empty() || (::stat(file.target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)))
        return FileResult{false, "Cannot save \"" + path + "\": it names a folder.", EISDIR};

    const int fd = CreateSibling(file.folder, name, file.temp);
    if (fd < 0) {
        file.temp.clear();
        return Fail("Cannot create a temporary file beside", file.target, errno);
    }
    struct stat old {};
    const bool existed = ::stat(file.target.c_str(), &old) == 0;
    int err = 0;
    std::string what;
    // Setting the old permissions before writing keeps the content from being readable under
    // looser ones meanwhile. EPERM is tolerated: the save goes on with the permissions the new
    // file already has.
    if (existed && ::fchmod(fd, old.st_mode & 07777) != 0 && errno != EPERM) {
        err = errno;
        what = "Cannot set the permissions of the new";
    } else if (!WriteAll(fd, bytes)) {
        err = errno;
        what = "Cannot write";
    } else if (::fsync(fd) != 0) {
        err = errno;
        what = "Cannot flush";
    }
    // close can report a late write error, which also fails the save, but an earlier error is
    // kept.
    if (::close(fd) != 0 && err == 0) {
        err = errno;
        what = "Cannot write";
    }
    if (err != 0) {
        ::unlink(file.temp.c_str());
        file.temp.clear();
        return Fail(what, file.target, err);
    }
    return FileResult{};
}

// Relies on Prepare having flushed the data: otherwise a power loss after the rename could leave
// the target name on incomplete content.
FileResult Commit(PreparedFile& file) {
    if (::rename(file.temp.c_str(), file.target.c_str()) != 0) {
        const int err = errno;
        ::unlink(file.temp.c_str());
        return Fail("Cannot replace", file.target, err);
    }
    // Make the rename itself durable; a failure here does not undo the save.
    const int dir = ::open(file.folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return FileResult{};
}

} // namespace

FileResult WriteFileAtomically(const std::string& path, std::string_view bytes) {
    PreparedFile file;
    FileResult prepared = Prepare(path, bytes, file);
    return prepared ? Commit(file) : prepared;
}

FileResult
WriteFilesAtomically(const std::vector<std::pair<std::string, std::string_view>>& files) {
    std::vector<PreparedFile> prepared(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileResult result = Prepare(files[i].first, files[i].second, prepared[i]);
        if (!result) {
            // Only entries before i need removing, since Prepare cleans up after its own failure.
            for (std::size_t k = 0; k < i; ++k)
                ::unlink(prepared[k].temp.c_str());
            return result;
        }
    }
    FileResult result;
    // Once a rename fails, result stays false and the rest are only cleaned up: if the second of
    // three fails, the first is already replaced and the third keeps its old content. An empty
    // list succeeds.
    for (PreparedFile& file : prepared)
        if (result) {
            result = Commit(file);
        } else {
            ::unlink(file.temp.c_str());
        }
    return result;
}

TempFile CreateTempFile(std::string_view extension) {
    std::string ext(extension);
    if (!ext.empty() && ext.front() != '.')
        ext.insert(0, 1, '.');
    if (ext.find('/') != std::string::npos)
        return TempFile{}; // an extension never names another folder
    const char* tmp = std::getenv("TMPDIR");
    // A relative or empty TMPDIR is ignored in favour of /tmp.
    std::string folder = (tmp && tmp[0] == '/') ? tmp : "/tmp";
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();

    std::random_device device;
    std::uniform_int_distribution<int> letter('A', 'Z');
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string name;
        for (int i = 0; i < 8; ++i)
            name.push_back(static_cast<char>(letter(device)));
        const std::string path = folder + "/" + name + ext;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return TempFile{};
        }
        std::FILE* f = ::fdopen(fd, "wb");
        if (!f) {
            ::close(fd);
            ::unlink(path.c_str());
            return TempFile{};
        }
        // The path is listed only once the stream exists, so failed attempts leave no entry.
        TempFileList& list = Singleton<TempFileList>::Instance();
        std::lock_guard<std::mutex> lock(list.mutex);
        list.paths.push_back(path);
        return TempFile{f, path};
    }
    return TempFile{};
}

std::vector<std::string> GetTempFiles() {
    TempFileList& list = Singleton<TempFileList>::Instance();
    std::lock_guard<std::mutex> lock(list.mutex);
    return list.paths;
}

int DeleteTempFiles() {
    TempFileList& list = Singleton<TempFileList>::Instance();
    std::lock_guard<std::mutex> lock(list.mutex);
    int deleted = 0;
    for (const std::string& p : list.paths)
        if (::unlink(p.c_str()) == 0)
            ++deleted;
    // The list is emptied even if some unlink failed, so those paths are not tried again by a
    // later call.
    list.paths.clear();
    return deleted;
}
