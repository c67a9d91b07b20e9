#include "platform/ReadableMemory.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

// The kernel reads the bytes for us: a write from an unreadable address fails
// with EFAULT instead of raising a signal. The bytes go through a pipe, one
// piece up to the next page boundary at a time, so a piece is either readable
// as a whole or not at all. The write is the system call itself: the bytes may lie
// beyond any object (that is what a memory dump shows), which the write of a
// sanitized build would report as an overflow.
std::size_t CopyReadableMemory(const void* from, std::size_t count, void* to) {
    if (!from || count == 0)
        return 0;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return 0;
    const long pageSize = sysconf(_SC_PAGESIZE);
    const std::uintptr_t page = pageSize > 0 ? static_cast<std::uintptr_t>(pageSize) : 4096;
    const auto* source = static_cast<const unsigned char*>(from);
    auto* target = static_cast<unsigned char*>(to);
    std::size_t copied = 0;
    while (copied < count) {
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(source + copied);
        std::size_t piece = static_cast<std::size_t>(page - at % page);
        if (piece > count - copied)
            piece = count - copied;
        ssize_t written;
        do
            written = syscall(SYS_write, pipeEnds[1], source + copied, piece);
        while (written < 0 && errno == EINTR);
        if (written <= 0)
            break;
        std::size_t got = 0;
        while (got < static_cast<std::size_t>(written)) {
            const ssize_t n = read(pipeEnds[0], target + copied + got,
                                   static_cast<std::size_t>(written) - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        copied += got;
        if (got != piece)
            break;
    }
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return copied;
}
