// Copying memory that may end in an unreadable page: the copy stops there
// instead of faulting.
#include "platform/ReadableMemory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Two pages, the second one unreadable; the text is placed so that it ends
// `before` bytes before the boundary.
class GuardedPages {
public:
    GuardedPages() : m_page(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
        void* p = mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                       -1, 0);
        // mmap reports failure as MAP_FAILED, which is not null; it becomes nullptr here so that
        // the destructor and the test's ASSERT_NE need only a null check.
        m_base = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
        if (m_base)
            mprotect(m_base + m_page, m_page, PROT_NONE);
    }
    ~GuardedPages() {
        if (m_base)
            munmap(m_base, 2 * m_page);
    }
    // The first byte of the unreadable page: an address to count back from, not to read. It means
    // nothing when Base() is null.
    unsigned char* Boundary() const { return m_base + m_page; }
    unsigned char* Base() const { return m_base; }
    std::size_t PageSize() const { return m_page; }

private:
    std::size_t m_page;
    unsigned char* m_base = nullptr;
};

} // namespace

TEST(ReadableMemory, CopiesUpToTheFirstUnreadableByte) {
    GuardedPages pages;
    ASSERT_NE(pages.Base(), nullptr);
    std::memset(pages.Base(), 'a', pages.PageSize());
    // Larger than the largest count below, 511, so that looking at out[row.copied] stays inside
    // the buffer.
    char out[600];
    // Lengths at, below and above the readable run before the boundary.
    struct Row {
        // Also the number of readable bytes from the start address, so `copied` is the smaller of
        // this and `count`: 510 and 511 give 510, 600 and 511 give 511.
        std::size_t offsetBeforeBoundary;
        std::size_t count;
        std::size_t copied;
    } rows[] = {
        {511, 511, 511}, {511, 510, 510}, {510, 511, 510}, {1, 511, 1},
        {600, 511, 511}, {0, 511, 0},
    };
    for (const Row& row : rows) {
        // Refilled for each row: the source holds only 'a', so an 'x' still standing after the run
        // shows that this row's copy ended there.
        std::memset(out, 'x', sizeof out);
        const unsigned char* from = pages.Boundary() - row.offsetBeforeBoundary;
        EXPECT_EQ(CopyReadableMemory(from, row.count, out), row.copied)
            << row.offsetBeforeBoundary << " " << row.count;
        EXPECT_EQ(std::string(out, row.copied), std::string(row.copied, 'a'));
        EXPECT_EQ(out[row.copied], 'x') << "nothing written past the readable run";
    }
}

TEST(ReadableMemory, CopiesAcrossAReadablePageBoundaryAndKeepsZeroBytes) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* p = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(p);
    // 251 does not divide the page size, so the pattern is out of step with the pages and a copy
    // resumed at a wrong page offset would differ. It also puts a zero byte into every 251, where
    // a copy that took the bytes for text would stop.
    for (std::size_t i = 0; i < 2 * page; ++i)
        bytes[i] = static_cast<unsigned char>(i % 251);
    unsigned char out[511];
    // 100 of the 511 bytes lie before the page boundary and 411 after it.
    const unsigned char* from = bytes + page - 100;
    ASSERT_EQ(CopyReadableMemory(from, sizeof out, out), sizeof out);
    EXPECT_EQ(std::memcmp(out, from, sizeof out), 0);
    munmap(p, 2 * page);
}

TEST(ReadableMemory, ANullPointerOrNothingToCopyGivesNothing) {
    char out[8] = {};
    EXPECT_EQ(CopyReadableMemory(nullptr, 8, out), 0u);
    const char text[] = "abc";
    EXPECT_EQ(CopyReadableMemory(text, 0, out), 0u);
    EXPECT_EQ(CopyReadableMemory(reinterpret_cast<const void*>(16), 8, out), 0u)
        << "an address in the unmapped first page";
}
