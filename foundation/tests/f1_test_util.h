// Helpers of the f1 foundation tests: a scratch folder per test program.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace f1test {

// Made on first use, removed with everything in it when the test program ends.
class Scratch {
public:
    Scratch()
        : dir(std::filesystem::temp_directory_path() /
              ("kv_f1_tests_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    const std::filesystem::path dir;
};

inline std::filesystem::path ScratchDir() {
    static Scratch scratch;
    return scratch.dir;
}

inline std::string WriteFile(const std::string& name, const std::string& bytes) {
    auto p = ScratchDir() / name;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

inline std::string WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    return WriteFile(name, std::string(bytes.begin(), bytes.end()));
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace f1test
