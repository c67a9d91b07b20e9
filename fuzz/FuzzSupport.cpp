#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace fuzz {
namespace {

// The scratch folder of the process, made on first use and removed at exit (a run that ends
// with a finding leaves it for a look).
const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvfuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("kvfuzz: mkdtemp");
            std::abort();
        }
        for (const char* sub : {"config", "data"})
            std::filesystem::create_directories(pattern + "/" + sub);
        ::setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
        static std::string removeAtExit;
        removeAtExit = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return pattern;
    }();
    return folder;
}

// The folders exist before the first input: readers ask for them at once.
[[maybe_unused]] const bool kMadeEarly = !ScratchFolder().empty();

} // namespace

LineArray Lines(const std::string& text) {
    return cStdioFileArray::SplitIntoLines(text);
}

std::string ScratchPath(int slot, const char* suffix) {
    return ScratchFolder() + "/input" + std::to_string(slot) + suffix;
}

std::string WriteScratchFile(std::string_view bytes, int slot, const char* suffix) {
    const std::string path = ScratchPath(slot, suffix);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::perror(("kvfuzz: cannot write " + path).c_str());
        std::abort();
    }
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Finding(const std::string& what) {
    std::fprintf(stderr, "\n==kvfuzz== finding: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz
