// Small helpers of the router tests: a chip and a CAM that record what the router
// writes back, golden-file reading, and running the router-probe test driver.
#pragma once

#include "foundation/testing/ShellQuote.h"
#include "router/Router.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace router::test {

class FakeChip : public RouterChip {
public:
    int type = 0;
    int locked[5] = {};
    int hwLoc[5] = {};
    std::string GetPartNumber() const override { return "KV641R4"; }
    int GetChipType() const override { return type; }
    int GetNumOfCamsLockedInPositionInCab(int cab) const override { return locked[cab]; }
    int GetCabHwLoc(int cab) const override { return hwLoc[cab]; }
    void SetCabHwLoc(int cab, int location) override { hwLoc[cab] = location; }
};

class FakeCam : public RouterCam {
public:
    explicit FakeCam(std::string n = "TestCam") : name(std::move(n)) {}
    std::string name;
    int camCabNum = 0, camHwLocation = 0;
    std::string GetCurrentNetlistName() const override { return name; }
    void SetCAMCabNum(int cab) override { camCabNum = cab; }
    void SetCamHWLocation(int location) override { camHwLocation = location; }
};

// A first-family router whose protected steps and failure list the tests reach.
class TestRouter : public KV20 {
public:
    using KV20::KV20;
    using Router::SetSwitchBankBits;
    using Router::vmFailureTags;
};

// The (bank, bit address) of every image cell that holds 1.
using Cells = std::set<std::pair<int, int>>;
inline Cells ImageCells(const Router& router) {
    Cells cells;
    for (int bank = 0; bank < kRamBanks; ++bank)
        for (int bit = 0; bit < kBitsPerBank; ++bit)
            if (router.vmRamImage[bank][bit])
                cells.insert({bank, bit});
    return cells;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A reviewed dump in router/tests/golden/.
inline std::string Golden(const char* name) {
    return ReadFile(std::string(KV_TEST_DATA_DIR) + "/golden/" + name);
}

// The rows of a table as the text of its dump, one "\n"-ended line each.
inline std::string JoinLines(const std::vector<std::string>& rows) {
    std::string text;
    for (const auto& row : rows)
        text += row + "\n";
    return text;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct ProbeRun {
    int exitCode = -1;
    std::string output;
};

// Runs the test driver on `inputPath` with `args` (in `workingFolder` when given);
// its output is captured.
inline ProbeRun RunProbeOnFile(const std::string& args, const std::string& inputPath,
                               const std::string& workingFolder = std::string()) {
    std::string command = kvtest::ShellQuote(std::string(KV_BINARY_DIR) + "/bin/router-probe") +
                          " " + args + " " + kvtest::ShellQuote(inputPath) + " 2>&1";
    if (!workingFolder.empty())
        command = "cd " + kvtest::ShellQuote(workingFolder) + " && " + command;
    ProbeRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Writes `input` to a file in `folder` and runs the test driver on it.
inline ProbeRun RunProbe(const std::string& args, const std::string& input,
                         const std::string& folder) {
    std::string path = folder + "/probe-input.txt";
    WriteFile(path, input);
    return RunProbeOnFile(args, path);
}

} // namespace router::test
