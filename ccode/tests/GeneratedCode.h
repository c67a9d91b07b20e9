// Helpers of the tests that compile and run generated C code: scratch
// folders, golden files, running gcc and a host program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "McuTestSupport.h"
#include "ccode/McuFileWriter.h"
#include "foundation/testing/ShellQuote.h"

namespace fs = std::filesystem;

// A fresh folder under the build tree's test output.
inline std::string ScratchFolder(const std::string& name) {
    const std::string folder = std::string(KV_BINARY_DIR) + "/tests/ccode/scratch/" + name + "/";
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Compares a text with its golden file; a difference leaves the text beside
// the build's test output for review.
inline void ExpectGoldenText(const std::string& text, const std::string& name) {
    const std::string golden = ReadFileText(kGoldenDir + name);
    if (text == golden)
        return;
    const std::string actual = std::string(KV_BINARY_DIR) + "/tests/ccode/actual/" + name;
    fs::create_directories(fs::path(actual).parent_path());
    std::ofstream(actual, std::ios::binary) << text;
    ADD_FAILURE() << name << " differs from its golden file; the text generated now is in "
                  << actual;
}

struct RunResult {
    int status = -1;
    std::string output;
};

// A path as one word of a command (the build tree may lie in a folder with a blank in its name).
inline std::string Q(const std::string& path) {
    return kvtest::ShellQuote(path);
}

inline RunResult RunCommand(const std::string& command) {
    RunResult r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return r;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        r.output.append(buffer, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline void WriteTexts(const McuGeneratedTexts& t, const std::string& folder) {
    std::ofstream(folder + "ApiCode.h", std::ios::binary) << t.apiHeader;
    std::ofstream(folder + "ApiCode.c", std::ios::binary) << t.apiSource;
    std::ofstream(folder + "CAMCode.h", std::ios::binary) << t.camHeader;
    std::ofstream(folder + "CAMCode.c", std::ios::binary) << t.camSource;
}

inline std::string HexLine(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char b[4];
    for (std::uint8_t v : bytes) {
        std::snprintf(b, sizeof b, " %02X", v);
        text += b;
    }
    return text;
}

// CRC-16 of polynomial 0x1021 from 0, most significant bit first, complemented.
inline std::uint16_t Crc16Gsm(const std::vector<std::uint8_t>& bytes) {
    std::uint16_t crc = 0;
    for (std::uint8_t b : bytes) {
        crc ^= static_cast<std::uint16_t>(b << 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(crc << 1);
    }
    return static_cast<std::uint16_t>(~crc);
}

inline bool HaveGcc() {
    const std::string gcc = KV_GCC;
    return !gcc.empty() && gcc.find("NOTFOUND") == std::string::npos;
}

inline const char* const kCFlags = "-std=c99 -Wall -Wextra -pedantic -Werror";

// Compiles the two generated sources (and more sources, when given: words of the command, their
// paths quoted with Q) into the folder.
inline RunResult CompileGenerated(const std::string& folder, const std::string& more,
                                  const std::string& output) {
    return RunCommand(Q(KV_GCC) + " " + kCFlags + " -I" + Q(folder) + " " +
                      Q(folder + "ApiCode.c") + " " + Q(folder + "CAMCode.c") + " " + more +
                      " -o " + Q(output));
}

// The value a comparator holds in the chip's configuration image (3 bytes).
inline long GetComparatorValue(chip& c, const McuResourceLocation& at) {
    ChipConfigData data;
    data.BuildForChip(c, false, -1, 1);
    const auto& image = data.GetRamImage();
    const std::size_t i = 32u * static_cast<std::size_t>(at.bank) + at.bitAddress / 8;
    return image[i] | (image[i + 1] << 8) | (image[i + 2] << 16);
}
