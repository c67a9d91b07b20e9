// EvalX compiler: program text to Code in one pass over the token list.
//
// The parser is recursive descent; each parse function emits the code of what it parsed
// at once, typed by the static types of its operands (no tree is built). Function
// signatures are collected by a quick scan first, so a function may be called above its
// definition.
//
// Failures: the first error ends the compile; Status names the Formulex code, the line
// and column and what was wrong. Limits (nesting depth, program size) end the compile
// with an error as well, never with a crash.
#pragma once

#include "interpreter/EvalxCode.h"

#include <cstddef>
#include <string_view>

namespace evalx {

// Longest program text compiled; longer texts fail with E_OUTOFMEMORY.
constexpr std::size_t kMaxProgramBytes = 8u << 20;

struct CompileOptions {
    unsigned maxNesting = 256; // statement and expression nesting levels
};

Status Compile(std::string_view text, Code& code, const CompileOptions& options = {});

} // namespace evalx
