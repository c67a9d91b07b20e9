// EvalX built-in functions and named constants: one table each, read by the compiler
// (names and signatures), the machine (CALLB calls the entry's function), the
// disassembler and the language reference (fmx --builtins prints it).
#pragma once

#include "interpreter/EvalxCode.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace evalx {

// What a built-in may use of the running machine.
struct BuiltinContext {
    StrHeap& heap;
    std::uint32_t error = 0; // failure code set by a built-in that returns false
    std::string detail;
    bool Fail(std::uint32_t code, std::string text) {
        error = code;
        detail = std::move(text);
        return false;
    }
};

// Arguments are in args[0..n); the result goes to args[0]. A built-in releases the string
// arguments it was given. Returns false (with ctx.error set) on failure.
using BuiltinFn = bool (*)(Slot* args, BuiltinContext& ctx);

struct Builtin {
    const char* name;
    Type result;
    std::uint8_t paramCount;
    Type params[3];
    BuiltinFn fn;
    const char* doc;
};

struct NamedConstant {
    const char* name;
    Type type;
    std::int32_t i;
    double d;
    const char* doc;
};

// The overloads, grouped by name (overloads of one name are adjacent).
const Builtin* Builtins(std::size_t* count);
const NamedConstant* Constants(std::size_t* count);

// The first overload of a name, or -1.
int FindBuiltinName(std::string_view name);

// The overload of the name whose first overload is first that takes these argument types:
// an exact match, else one reached by widening (int to double, bool to int or double).
// -1 when none fits, with *why saying so.
int ChooseBuiltin(int first, const Type* args, std::size_t count, std::string* why);
const NamedConstant* FindConstant(std::string_view name);

// The reference tables in Markdown, as docs/evalx.md holds them.
std::string BuiltinsMarkdown();
std::string OpcodesMarkdown();

// Saturating double-to-int conversion shared by D2I and the built-ins.
std::int32_t DoubleToInt(double v);
// iround: the nearest int, halves away from zero; NaN gives 0, out of range saturates.
// Within +-2^31 the whole part and the fraction are exact, so this is std::round without the
// library call; anything else (NaN, the far ranges) goes the long way.
inline std::int32_t RoundToInt(double v) {
    if (v > -2147483648.0 && v < 2147483648.0) {
        std::int64_t whole = static_cast<std::int64_t>(v);
        const double fraction = v - static_cast<double>(whole);
        whole += static_cast<std::int64_t>(fraction >= 0.5) -
                 static_cast<std::int64_t>(fraction <= -0.5);
        return whole > 2147483647 ? 2147483647 : static_cast<std::int32_t>(whole);
    }
    return DoubleToInt(std::round(v));
}

} // namespace evalx
