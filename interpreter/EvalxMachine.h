// EvalX machine: runs the global code of a compiled program.
//
// A stack machine over untyped 8-byte slots; the compiler has already chosen the typed
// operation for every value, so the machine checks no types. Limits end a run with an
// error instead of a crash or a hang: the step limit (work done by loops and calls), the call
// depth, the size of the value stack and the bytes held in strings.
// The step limit counts code words, so it bounds the time of a run whatever its loops hold.
#pragma once

#include "interpreter/EvalxCode.h"

#include <cstdint>
#include <vector>

namespace evalx {

struct RunOptions {
    // Work a run may do before it is stopped with E_ABORT, in code words: every back jump of
    // a loop charges the length of the code it repeats, every call the callee's length.
    std::uint64_t stepLimit = 100'000'000;
    std::uint32_t callDepthLimit = 1000;  // nested calls; Formulex stack error beyond
    std::size_t stackLimit = 1u << 20;    // value-stack slots; Formulex stack error beyond
    std::size_t stringBytes = 256u << 20; // bytes held in strings; E_OUTOFMEMORY beyond
};

// Runs the global code. On success *result holds what the global code returned (type Void
// when it ended without a value) and *globals (when given) the final values of the globals.
// On failure neither is changed. initial (when given) holds, per global index, the value the
// global starts with instead of 0, 0.0, false or the empty string; an entry of type Void, or
// of a type other than the global's, leaves the global's usual start. A declaration with an
// initialiser still overwrites it.
Status Run(const Code& code, const RunOptions& options, Value* result,
           std::vector<Value>* globals = nullptr, const std::vector<Value>* initial = nullptr);

} // namespace evalx
