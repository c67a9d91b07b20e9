// What the harnesses of fuzz/ share (docs/fuzzing.md).
//
// A harness is one file <name>.cpp defining LLVMFuzzerTestOneInput; it hands the bytes to one
// reader of untrusted input the way the program does and checks the reader's promises (a
// file that loads saves, and the saved file loads to the same thing). A memory error, a leak,
// undefined behaviour, a hang or a broken promise is a finding; a refused input is not.
#pragma once

#include "foundation/cStdioFileArray.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// The input bytes as a text (8-bit, NUL bytes kept).
inline std::string Text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The lines of a text as the line reader gives them (each keeps its line end).
LineArray Lines(const std::string& text);

// Writes the bytes to a scratch file of this process and returns its path. Each `slot` is a
// file of its own (a round trip needs the input and the saved copy); `suffix` is appended to
// the name (readers that look at the extension). The scratch folder also holds the process's
// settings and data folders (XDG_CONFIG_HOME, XDG_DATA_HOME), so that logs and reports of the
// readers stay out of the user's home.
std::string WriteScratchFile(std::string_view bytes, int slot = 0, const char* suffix = "");
// The path of scratch file `slot` without writing it (for a writer under test).
std::string ScratchPath(int slot, const char* suffix = "");
// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

// Ends the run as a finding: prints what broke and aborts, which libFuzzer reports with the
// input that caused it.
[[noreturn]] void Finding(const std::string& what);

} // namespace fuzz

// A promise of the reader under test: when it does not hold, the input is a finding.
#define KV_FUZZ_EXPECT(condition, detail)                                                          \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::fuzz::Finding(std::string(__FILE__) + ":" + std::to_string(__LINE__) + ": " +        \
                            #condition + "\n" + std::string(detail));                              \
    } while (0)
