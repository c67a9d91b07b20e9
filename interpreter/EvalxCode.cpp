// EvalX code objects, string heap, status texts and the disassembler.
#include "interpreter/EvalxCode.h"

#include "foundation/CFormat.h"
#include "interpreter/EvalxBuiltins.h"
#include "interpreter/FormulexCodes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace evalx {

// Keeps the strings of a compiled program and of a run, words failures for people, and rewrites
// and prints finished code. Constant strings and run strings share the StrObj layout but live
// apart: a constant has refs -1 and lasts as long as its Code, while a run's string is counted and
// goes back through Release, Free or FreeAll. FuseInstructions works on a function once its code
// is complete, replacing opcode words in place, so jump targets and the position table stay valid.
// The disassembler reads the same words back and looks operands up in the tables of the Code.
Code::~Code() {
    for (void* b : blocks_)
        std::free(b);
}

// The size covers header, text and a closing zero, rounded up to the header's alignment. With a
// 24-byte header aligned to 8, a 5-byte text needs 24 + 5 + 1 = 30 bytes and takes 32. Throws
// std::bad_alloc instead of returning null.
StrObj* Code::NewConstantString(std::string_view text) {
    // Whole StrObj units keep every string aligned as its header needs.
    std::size_t need = (sizeof(StrObj) + text.size() + 1 + alignof(StrObj) - 1) /
                       alignof(StrObj) * alignof(StrObj);
    char* at;
    if (blocks_.size() == blocks_.capacity()) // room first, so that a new block is never lost
        blocks_.reserve(blocks_.size() * 2 + 4);
    // A text needing more than 1024 bytes gets its own block and leaves next_ and left_ alone, so
    // the partly filled shared block goes on serving short strings.
    if (need > kBlockBytes / 4) {
        at = static_cast<char*>(std::malloc(need));
        if (!at)
            throw std::bad_alloc();
        blocks_.push_back(at);
    } else {
        if (need > left_) {
            next_ = static_cast<char*>(std::malloc(kBlockBytes));
            // next_ is null here, so left_ must drop to 0 as well: a later call would otherwise
            // carve a string out of a null block.
            if (!next_) {
                left_ = 0;
                throw std::bad_alloc();
            }
            blocks_.push_back(next_);
            left_ = kBlockBytes;
        }
        at = next_;
        next_ += need;
        left_ -= need;
    }
    auto* s = reinterpret_cast<StrObj*>(at);
    s->refs = -1; // constant: never freed by a run
    s->len = static_cast<std::uint32_t>(text.size());
    s->prev = s->next = nullptr;
    if (!text.empty())
        std::memcpy(s->Data(), text.data(), text.size());
    s->Data()[text.size()] = '\0';
    return s;
}

SourcePos Code::PositionOf(std::size_t function, std::size_t offset) const {
    SourcePos none{0, 0, 0};
    if (function >= functions.size())
        return none;
    const auto& pos = functions[function].positions;
    auto it = std::upper_bound(pos.begin(), pos.end(), offset,
                               [](std::size_t off, const SourcePos& p) { return off < p.offset; });
    if (it == pos.begin())
        return none;
    return *(it - 1);
}

// The new string has one reference, held by the caller, and a closing zero; its text is still
// unset and must be filled in. live_ counts text bytes without headers, so the limit is on text,
// and reaching it exactly is still allowed.
StrObj* StrHeap::New(std::size_t len) {
    if (len > 0xFFFFFFF0u || live_ + len > limit_)
        return nullptr;
    constexpr std::size_t kAlign = alignof(StrObj);
    const std::size_t bytes = (sizeof(StrObj) + len + 1 + kAlign - 1) / kAlign * kAlign;
    StrObj* s;
    // bytes is a multiple of the alignment, so blockUsed_ stays aligned for the next header. A
    // string too long for the rest of the block goes to malloc without closing the block; a
    // shorter one may still fit later.
    if (bytes <= sizeof block_ - blockUsed_) {
        s = reinterpret_cast<StrObj*>(block_ + blockUsed_);
        blockUsed_ += bytes;
        s->next = s->prev = nullptr; // not in the list: the block goes with the heap
    } else {
        s = static_cast<StrObj*>(std::malloc(sizeof(StrObj) + len + 1));
        if (!s)
            return nullptr;
        // head_ is a sentinel in a ring, so linking in behind it needs no test for an empty list.
        s->next = head_.next;
        s->prev = &head_;
        head_.next->prev = s;
        head_.next = s;
    }
    s->refs = 1;
    s->len = static_cast<std::uint32_t>(len);
    s->Data()[len] = '\0';
    live_ += len;
    return s;
}

StrObj* StrHeap::Make(std::string_view text) {
    StrObj* s = New(text.size());
    if (s && !text.empty())
        std::memcpy(s->Data(), text.data(), text.size());
    return s;
}

// A string in the block has null links, so the return must come before the unlinking. Its bytes
// still leave live_, which gives the run that much of its limit back.
void StrHeap::Free(StrObj* s) {
    live_ -= s->len;
    if (InBlock(s))
        return;
    s->prev->next = s->next;
    s->next->prev = s->prev;
    std::free(s);
}

// Reference counts are ignored here, so no StrObj pointer of this heap may be used afterwards.
// Strings in the block are not on the list; resetting blockUsed_ gives up their room.
void StrHeap::FreeAll() {
    StrObj* s = head_.next;
    while (s != &head_) {
        StrObj* next = s->next;
        std::free(s);
        s = next;
    }
    head_.next = head_.prev = &head_;
    live_ = 0;
    blockUsed_ = 0;
}

std::string Status::Description() const {
    const char* message = formulex::CodeMessage(code);
    std::string text = message ? message : "Unknown error";
    if (line > 0)
        text += " at line " + std::to_string(line) + ", column " + std::to_string(column);
    if (!detail.empty())
        text += ": " + detail;
    return text;
}

namespace {

// Cuts the text after 32 bytes and escapes line breaks, so that a constant keeps to one line of
// the listing. Escapes are added after the cut and do not count towards the 32.
std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s.substr(0, 32)) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (static_cast<unsigned char>(c) < 32)
            out += '?';
        else
            out += c;
    }
    if (s.size() > 32)
        out += "...";
    return out + "\"";
}

std::string Signature(const Function& f) {
    if (f.name.empty())
        return "global code";
    std::string s = std::string(TypeName(f.returnType)) + " " + f.name + "(";
    for (std::size_t i = 0; i < f.params.size(); ++i)
        s += std::string(i ? ", " : "") + TypeName(f.params[i].type) +
             (f.params[i].byRef ? "& " : " ") + f.params[i].name;
    return s + ")";
}

} // namespace

namespace {

// The back jump to a loop's INCL, and to the test after it when the code at `test` is
// LOADL, PUSH_I, an int comparison and JMPF (test follows the INCL, so it starts an
// instruction).
Op LoopStep(const std::vector<std::uint16_t>& c, std::size_t test) {
    static constexpr std::pair<Op, Op> kTests[] = {
        {Op::EQ_I, Op::F_LOOP_INCL_LOADL_PUSH_I_EQ_I_JMPF},
        {Op::NE_I, Op::F_LOOP_INCL_LOADL_PUSH_I_NE_I_JMPF},
        {Op::LT_I, Op::F_LOOP_INCL_LOADL_PUSH_I_LT_I_JMPF},
        {Op::LE_I, Op::F_LOOP_INCL_LOADL_PUSH_I_LE_I_JMPF},
        {Op::GT_I, Op::F_LOOP_INCL_LOADL_PUSH_I_GT_I_JMPF},
        {Op::GE_I, Op::F_LOOP_INCL_LOADL_PUSH_I_GE_I_JMPF},
    };
    // The pass runs from the end back, so the words of the test may already be fused; UnfusedOp
    // gives the plain operation to compare. The test takes seven words: LOADL at 0, PUSH_I at 2,
    // the comparison at 4, JMPF at 5 and its target at 6.
    auto at = [&](std::size_t k) { return UnfusedOp(static_cast<Op>(c[test + k])); };
    if (test + 6 < c.size() && at(0) == Op::LOADL && at(2) == Op::PUSH_I && at(5) == Op::JMPF)
        for (const auto& [cmp, fused] : kTests)
            if (at(4) == cmp)
                return fused;
    return Op::F_LOOP_INCL;
}

} // namespace

// Only the first word of a sequence changes. The instructions after it keep their words and
// offsets, so a jump into the middle of a fused sequence still finds an instruction to run there,
// and jump targets need no check.
void FuseInstructions(Function& function) {
    struct Pair {
        Op first, second, fused;
    };
    static constexpr Pair kPairs[] = {
#define EVALX_FUSED_PAIR(name, first, second) {Op::first, Op::second, Op::F_##name},
        EVALX_FUSED_OPCODES(EVALX_FUSED_PAIR)
#undef EVALX_FUSED_PAIR
    };
    constexpr std::size_t kFirsts = static_cast<std::size_t>(Op::Count);
    // The second of a pair may itself be a fused operation, which is how sequences longer than two
    // are built; the first is a plain one.
    constexpr std::size_t kSeconds = static_cast<std::size_t>(Op::FusedEnd);
    // The fused operation of each (first, second); Count where there is none. The calls of
    // a built-in are told by the built-in, not by a following instruction.
    static const std::vector<Op> kTable = [] {
        std::vector<Op> table(kFirsts * kSeconds, Op::Count);
        for (const Pair& p : kPairs)
            if (p.first != Op::CALLB && p.first != Op::LOOP)
                table[static_cast<std::size_t>(p.first) * kSeconds +
                      static_cast<std::size_t>(p.second)] = p.fused;
        return table;
    }();
    // The two built-ins are found by name and parameter, not by fixed index, so the table may be
    // reordered. A missing one stays -1, which no 16-bit operand equals.
    static const std::pair<int, int> kCalls = [] {
        std::size_t n = 0;
        const Builtin* b = Builtins(&n);
        int iround = -1, fabs = -1;
        for (std::size_t k = 0; k < n; ++k) {
            const bool oneDouble = b[k].paramCount == 1 && b[k].params[0] == Type::Double;
            if (oneDouble && std::strcmp(b[k].name, "iround") == 0)
                iround = static_cast<int>(k);
            if (oneDouble && std::strcmp(b[k].name, "fabs") == 0)
                fabs = static_cast<int>(k);
        }
        return std::pair<int, int>(iround, fabs);
    }();

    std::vector<std::uint16_t>& c = function.code;
    std::vector<std::uint32_t> starts; // every instruction's offset
    for (std::size_t pc = 0; pc < c.size();
         pc += static_cast<std::size_t>(Width(static_cast<Op>(c[pc]))))
        starts.push_back(static_cast<std::uint32_t>(pc));
    if (!starts.empty() && starts.back() + Width(static_cast<Op>(c[starts.back()])) > c.size())
        starts.pop_back(); // a cut last instruction (never made by the compiler) stays as it is
    // From the end back, so that the instruction after each one is already in its final form.
    for (std::size_t k = starts.size(); k-- > 0;) {
        const std::size_t pc = starts[k];
        const Op op = static_cast<Op>(c[pc]);
        if (op == Op::CALLB) {
            // The operand is inside the code, because a cut last instruction was dropped from
            // starts.
            const int b = c[pc + 1];
            if (b == kCalls.first)
                c[pc] = static_cast<std::uint16_t>(
                    k + 1 < starts.size() &&
                            UnfusedOp(static_cast<Op>(c[starts[k + 1]])) == Op::STOREL
                        ? Op::F_CALLB_IROUND_STOREL
                        : Op::F_CALLB_IROUND);
            else if (b == kCalls.second)
                c[pc] = static_cast<std::uint16_t>(Op::F_CALLB_FABS);
            continue;
        }
        if (op == Op::LOOP) {
            const std::size_t target = c[pc + 1];
            // An operand word may happen to have the value of INCL, so the target must also be the
            // start of an instruction.
            if (target + 1 < c.size() && UnfusedOp(static_cast<Op>(c[target])) == Op::INCL &&
                std::binary_search(starts.begin(), starts.end(),
                                   static_cast<std::uint32_t>(target)))
                c[pc] = static_cast<std::uint16_t>(LoopStep(c, target + 2));
            continue;
        }
        if (k + 1 >= starts.size() || static_cast<std::size_t>(op) >= kFirsts)
            continue;
        const std::size_t following = c[starts[k + 1]];
        if (following >= kSeconds)
            continue;
        // A pair with the following fused instruction, else with its first instruction.
        Op fused = kTable[static_cast<std::size_t>(op) * kSeconds + following];
        // The follower may be fused in a way that no pair knows; its first plain instruction is
        // still a valid partner, since its operand lies where it did.
        if (fused == Op::Count)
            fused = kTable[static_cast<std::size_t>(op) * kSeconds +
                           static_cast<std::size_t>(UnfusedOp(static_cast<Op>(following)))];
        if (fused != Op::Count)
            c[pc] = static_cast<std::uint16_t>(fused);
    }
}

// index must be in range. Operands are checked against their tables, and one out of range is
// printed without a note.
std::string DisassembleFunction(const Code& code, std::size_t index) {
    const Function& f = code.functions[index];
    std::size_t nb = 0;
    const Builtin* builtins = Builtins(&nb);
    std::string out = Signature(f) + "  [locals " + std::to_string(f.localCount) + ", stack " +
                      std::to_string(f.maxStack) + "]\n";
    for (std::size_t pc = 0; pc < f.code.size();) {
        Op op = static_cast<Op>(f.code[pc]);
        const OpInfo& info = Info(op);
        char line[160];
        std::string note;
        if (info.layout == Layout::NONE) {
            std::snprintf(line, sizeof line, "  %04zu  %s", pc, info.name);
            ++pc;
        } else {
            std::uint16_t v = pc + 1 < f.code.size() ? f.code[pc + 1] : 0;
            // Immediates are signed: the word 65533 is shown as -3, while as a slot or a target it
            // stays 65533.
            long shown = info.layout == Layout::IMM ? static_cast<std::int16_t>(v) : v;
            std::snprintf(line, sizeof line, "  %04zu  %-10s %ld", pc, info.name, shown);
            switch (info.layout) {
            case Layout::CONST:
                if (v < code.constants.size()) {
                    Type t = code.constantTypes[v];
                    if (t == Type::String)
                        note = Quote(code.constants[v].s->View());
                    else if (t == Type::Double)
                        note = CFormat("%.17g", code.constants[v].d);
                    else
                        note = std::to_string(code.constants[v].i);
                }
                break;
            case Layout::LOCAL:
                if (v < f.localNames.size())
                    note = f.localNames[v];
                break;
            case Layout::GLOBAL:
                if (v < code.globals.size())
                    note = code.globals[v].name;
                break;
            case Layout::FUNC:
                if (v < code.functions.size())
                    note = code.functions[v].name;
                break;
            case Layout::BUILTIN:
                if (v < nb) {
                    note = std::string(builtins[v].name) + "(";
                    for (int k = 0; k < builtins[v].paramCount; ++k)
                        note += std::string(k ? ", " : "") + TypeName(builtins[v].params[k]);
                    note += ")";
                }
                break;
            case Layout::TYPE:
                note = TypeName(static_cast<Type>(v));
                break;
            default:
                break;
            }
            pc += 2;
        }
        out += line;
        if (!note.empty()) {
            // Notes start at column 30. A line of 20 characters gets 10 spaces, and one of 30 or
            // more gets a single space.
            std::size_t used = std::strlen(line);
            out += std::string(used < 30 ? 30 - used : 1, ' ') + "; " + note;
        }
        out += "\n";
    }
    return out;
}

std::string Disassemble(const Code& code) {
    std::string out;
    for (std::size_t i = 0; i < code.functions.size(); ++i) {
        if (i)
            out += "\n";
        out += DisassembleFunction(code, i);
    }
    return out;
}

} // namespace evalx
