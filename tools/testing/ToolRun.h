// Helpers of the tests that run a built tool as a user runs it: the command's output and exit
// status, and a scratch folder of the test program, so that runs side by side never share a
// file.
#pragma once

#include "foundation/testing/ShellQuote.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace tooltest {

struct ToolRun {
    std::string out; // what the command wrote to its standard output
    int status;      // its exit status; -1 when it could not start or did not exit
};

// Runs the shell command and reads its standard output to the end, every byte. The paths in it
// are quoted (kvtest::ShellQuote): the build tree may lie in a folder with a blank in its name.
inline ToolRun RunCommand(const std::string& command) {
    ToolRun r{{}, -1};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return r;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        r.out.append(buffer, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// "<test temp folder><name>-<process id>", made when constructed and removed with everything
// in it when destroyed (keep one as a function's static for the whole test program).
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : path(::testing::TempDir() + name + "-" + std::to_string(getpid())) {
        std::filesystem::create_directories(path);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    const std::string path; // without a trailing '/'
};

} // namespace tooltest
