// EvalX compiled programs: types, value slots, strings, and the code object that the
// compiler produces and the machine runs.
//
// Ownership: a Code owns its functions, constants and constant strings; it is immutable
// once compiled and can be run any number of times. Strings made while a program runs
// belong to that run's StrHeap and are all freed when the run ends.
#pragma once

#include "interpreter/EvalxOpcodes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace evalx {

enum class Type : std::uint8_t { Void = 0, Int = 1, Double = 2, String = 3, Bool = 4 };

const char* TypeName(Type type);

// A string value: immutable bytes with a reference count. refs < 0 marks a constant of the
// Code, which is never freed by a run. Runs link their strings into their heap's list.
struct StrObj {
    std::int32_t refs;
    std::uint32_t len;
    StrObj* prev;
    StrObj* next;
    char* Data() { return reinterpret_cast<char*>(this + 1); }
    std::string_view View() { return {Data(), len}; }
};

// A value slot of the machine. Which member is live is known from the code (EvalX is
// statically typed): i for int and bool (0 or 1), d for double, s for string, ref for a
// reference parameter (a stack index, or kGlobalRef | global index). A slot made without a
// value (Slot{}, Slot(), the new slots of a vector) is zero in every byte: a string member read
// from a slot last written as an int is null, never what the memory held before.
union Slot {
    std::uint64_t bits = 0;
    std::int32_t i;
    double d;
    StrObj* s;
    std::uint32_t ref;
};
static_assert(sizeof(Slot) == sizeof(std::uint64_t));
constexpr std::uint32_t kGlobalRef = 0x80000000u;

// Where a position in the program text is: 1-based line and column (bytes).
struct SourcePos {
    std::uint32_t offset; // code offset (words) where this position starts
    std::uint32_t line;
    std::uint32_t column;
};

struct Param {
    std::string name;
    Type type;
    bool byRef;
};

struct Function {
    std::string name; // empty for the global code
    Type returnType = Type::Void;
    std::vector<Param> params;
    std::uint32_t line = 0;       // where it is defined
    std::uint16_t localCount = 0; // slots, parameters included
    std::uint16_t maxStack = 0;   // deepest operand stack above the locals
    std::vector<std::uint16_t> code;
    std::vector<std::uint16_t> stringSlots; // by-value string slots, released on return
    std::vector<std::string> localNames;    // per slot, for the disassembler
    std::vector<SourcePos> positions;       // sorted by offset
    bool defined = false;
};

struct Global {
    std::string name;
    Type type;
};

class Code {
public:
    Code() = default;
    Code(const Code&) = delete;
    Code& operator=(const Code&) = delete;
    ~Code();

    std::vector<Function> functions; // [0] is the global code
    std::vector<Global> globals;
    std::vector<Slot> constants;
    std::vector<Type> constantTypes;

    // Adds a constant string (owned by this Code) and returns its slot value.
    StrObj* NewConstantString(std::string_view text);
    // The position of a code offset of a function, for error texts.
    SourcePos PositionOf(std::size_t function, std::size_t offset) const;

private:
    // Constant strings are carved out of blocks of kBlockBytes (a longer one gets a block of
    // its own), so that a compile makes a few allocations, not one per string.
    static constexpr std::size_t kBlockBytes = 4096;
    std::vector<void*> blocks_; // malloc'ed, freed with the Code
    char* next_ = nullptr;      // free space in the last block
    std::size_t left_ = 0;
};

// Strings of one run. Reaching the byte limit makes New return null; the machine turns that
// into E_OUTOFMEMORY. The first strings of a run are carved out of a block the heap holds
// (a run's short texts then cost no allocation); their room is not reused when they are
// freed, later strings are allocated one by one.
class StrHeap {
public:
    explicit StrHeap(std::size_t byteLimit) : limit_(byteLimit) {
        head_.next = head_.prev = &head_;
    }
    StrHeap(const StrHeap&) = delete;
    StrHeap& operator=(const StrHeap&) = delete;
    ~StrHeap() { FreeAll(); }

    StrObj* New(std::size_t len);
    StrObj* Make(std::string_view text);
    static void Retain(StrObj* s) {
        if (s->refs >= 0)
            ++s->refs;
    }
    void Release(StrObj* s) {
        if (s && s->refs > 0 && --s->refs == 0)
            Free(s);
    }
    void FreeAll();
    std::size_t LiveBytes() const { return live_; }

private:
    void Free(StrObj* s);
    bool InBlock(const StrObj* s) const {
        const char* p = reinterpret_cast<const char*>(s);
        return p >= block_ && p < block_ + sizeof block_;
    }
    StrObj head_{};
    std::size_t live_ = 0;
    std::size_t limit_;
    std::size_t blockUsed_ = 0;
    alignas(StrObj) char block_[2048];
};

// The outcome of a compile or a run: a code (0 for success, else a Formulex or standard
// failure code), where it happened and what was wrong.
struct Status {
    std::uint32_t code = 0;
    std::uint32_t line = 0; // 0 when no position applies
    std::uint32_t column = 0;
    std::string detail;

    bool Ok() const { return code == 0; }
    // The code's message, the position and the detail: the text of the error description.
    std::string Description() const;
};

// A value handed out of a run: the result of the global code or a global variable.
struct Value {
    Type type = Type::Void;
    std::int32_t i = 0;
    double d = 0;
    std::string s;
};

// Rewrites the first word of each common instruction sequence of the function's code into
// the fused operation that runs it (EvalxOpcodes.h); lengths and offsets stay as they are.
void FuseInstructions(Function& function);

std::string Disassemble(const Code& code);
std::string DisassembleFunction(const Code& code, std::size_t function);

} // namespace evalx
