// EvalX machine: the dispatch loop.
#include "interpreter/EvalxMachine.h"

#include "interpreter/EvalxBuiltins.h"
#include "interpreter/FormulexCodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace evalx {

namespace {

// Runs compiled EvalX code on a stack of untyped slots. Run builds a Machine for a single run; its
// Execute prepares the globals and the stack, then goes through 16-bit code words, each opcode
// followed by its operands, until RETM, HALT or a failure. Frames record where a call came from,
// and a callee's arguments become its first locals in place. Slots carry no type, so the compiled
// code must pick the string form of an instruction wherever a counted text is moved. The stack can
// move when it grows, so whatever outlasts a call is kept as an index, not a pointer.
struct Frame {
    // Number of the calling function, not of the one being called; the return instructions put it
    // back into fn to find the caller's code again.
    std::uint32_t function;
    std::uint32_t returnOffset; // in the caller's code
    std::uint32_t base;         // the caller's frame base (stack index)
};

// Int arithmetic is done on unsigned values and turned back here, since signed overflow is
// undefined in C++ while unsigned wraps: 2147483647 + 1 becomes 0x80000000, which reads as
// -2147483648.
inline std::int32_t Wrap(std::uint32_t v) {
    return static_cast<std::int32_t>(v);
}

// Orders by unsigned byte value over the common length, then by length, so a prefix comes first:
// "ab" against "abc" compares 2 equal bytes and gives -1. Lengths are explicit, so a zero byte
// inside a text counts like any other. Only the sign of the result has meaning.
int Compare(StrObj* a, StrObj* b) {
    std::size_t n = a->len < b->len ? a->len : b->len;
    int c = n ? std::memcmp(a->Data(), b->Data(), n) : 0;
    if (c != 0)
        return c;
    return a->len < b->len ? -1 : a->len > b->len ? 1 : 0;
}

// Copies a slot out into a value that no longer depends on the machine's string heap. The type
// must come from the compiled code, as the slot itself can't tell which of its members is in use.
Value ToValue(Type type, const Slot& s) {
    Value v;
    v.type = type;
    switch (type) {
    case Type::Int:
    case Type::Bool:
        v.i = s.i;
        break;
    case Type::Double:
        v.d = s.d;
        break;
    case Type::String:
        // A null text gives the empty string, which v.s already is.
        if (s.s)
            v.s.assign(s.s->Data(), s.s->len);
        break;
    case Type::Void:
        break;
    }
    return v;
}

// A vector whose first N elements live in the object itself, so that a short run allocates
// nothing for them. New elements of resize are value-initialised (a Slot is zero); the
// object must stay where it was made.
template <class T, std::size_t N>
class SmallVector {
public:
    // data_ points into the object itself while the elements are local, so a copy would point into
    // its source; copying is therefore ruled out.
    SmallVector() = default;
    SmallVector(const SmallVector&) = delete;
    SmallVector& operator=(const SmallVector&) = delete;

    std::size_t size() const { return size_; }
    T* data() { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }
    void pop_back() { --size_; }
    // Growing may move the elements, which makes earlier pointers from data() stale.
    void push_back(const T& v) {
        if (size_ == Capacity())
            Reserve(size_ * 2);
        data_[size_++] = v;
    }
    // Shrinking only lowers the size and keeps the storage. Growing again clears the elements that
    // come back into use, so old contents don't reappear.
    void resize(std::size_t n) {
        Reserve(n);
        for (std::size_t i = size_; i < n; ++i)
            data_[i] = T{};
        size_ = n;
    }
    void assign(std::size_t n, const T& v) {
        // With the size at 0, Reserve has no old elements to copy; they are about to be
        // overwritten anyway.
        size_ = 0;
        Reserve(n);
        std::fill(data_, data_ + n, v);
        size_ = n;
    }

private:
    // An empty heap_ means that the local array is still in use. Once heap_ is filled its size is
    // the capacity, while size_ alone counts the live elements.
    std::size_t Capacity() const { return heap_.empty() ? N : heap_.size(); }
    void Reserve(std::size_t n) {
        if (n <= Capacity())
            return;
        // At least doubling keeps repeated push_back cheap: with 64 slots, asking for 65 gives
        // 128, and asking for 300 gives 300.
        std::vector<T> grown(std::max(n, Capacity() * 2));
        std::copy(data_, data_ + size_, grown.data());
        // The old heap block ends up in grown and is freed on return, after its elements were
        // copied; data_ must then be pointed at the new block.
        heap_.swap(grown);
        data_ = heap_.data();
    }
    alignas(T) unsigned char local_[N * sizeof(T)];
    std::vector<T> heap_;
    T* data_ = reinterpret_cast<T*>(local_);
    std::size_t size_ = 0;
};

// The slot a reference parameter names: a global, or a slot of the stack.
inline Slot* Deref(Slot* globals, Slot* stack, std::uint32_t r) {
    // A reference is an index with a flag for globals, not an address, so it stays good when a
    // nested call makes the stack move.
    return (r & kGlobalRef) ? globals + (r & ~kGlobalRef) : stack + r;
}

class Machine {
public:
    // Code and options are held by reference and the start values by pointer, so all of them must
    // outlive the machine. The string heap gets its byte limit from the options.
    Machine(const Code& code, const RunOptions& options, const std::vector<Value>* initial)
        : code_(code), options_(options), heap_(options.stringBytes), initial_(initial) {}

    Status Execute(Value* result, std::vector<Value>* globalsOut);

private:
    // Makes room for need slots above index used; false when the limit is reached.
    bool Grow(std::size_t need) {
        // Here need is a total slot count from the bottom of the stack, not an amount to add.
        if (need <= stack_.size())
            return true;
        if (need > options_.stackLimit)
            return false;
        // Doubles until the need fits, then cuts back to the limit: 64 slots with a need of 300 go
        // to 128, 256 and 512, and a limit of 400 makes that 400. The cut can't go below need,
        // which was checked against the limit first.
        std::size_t size = stack_.size() * 2;
        while (size < need)
            size *= 2;
        if (size > options_.stackLimit)
            size = options_.stackLimit;
        // This may move the slots, so the caller must work out its stack pointers again after a
        // successful call.
        stack_.resize(size);
        return true;
    }

    const Code& code_;
    const RunOptions& options_;
    StrHeap heap_;
    const std::vector<Value>* initial_;
    SmallVector<Slot, 64> stack_;
    SmallVector<Slot, 64> globals_;
    SmallVector<Frame, 16> frames_;
};

Status Machine::Execute(Value* result, std::vector<Value>* globalsOut) {
    Status status;
    const Function* fns = code_.functions.data();
    std::size_t nBuiltins = 0;
    const Builtin* builtins = Builtins(&nBuiltins);
    const Slot* K = code_.constants.data();

    // Globals start as 0, 0.0, false and the empty string.
    globals_.resize(code_.globals.size());
    // The empty text of every string global: a constant (never counted, never freed).
    static struct {
        StrObj text{-1, 0, nullptr, nullptr};
        char nul[8] = {};
    } emptyText;
    StrObj* empty = &emptyText.text;
    for (std::size_t g = 0; g < globals_.size(); ++g) {
        globals_[g].d = 0;
        // A string global must never be null: CAT_S and Compare read the length of a text without
        // testing the pointer.
        if (code_.globals[g].type == Type::String)
            globals_[g].s = empty;
    }
    // The start values the caller gives.
    if (initial_) {
        // Start values match globals by position. Surplus values are ignored, and globals without
        // one keep their zero or empty start.
        const std::size_t n = std::min(initial_->size(), globals_.size());
        for (std::size_t g = 0; g < n; ++g) {
            const Value& v = (*initial_)[g];
            // A value of another type is skipped without an error and without conversion: an Int 5
            // given for a Double global leaves it at 0.0.
            if (v.type == Type::Void || v.type != code_.globals[g].type)
                continue;
            switch (v.type) {
            case Type::Int:
            case Type::Bool:
                globals_[g].i = v.i;
                break;
            case Type::Double:
                globals_[g].d = v.d;
                break;
            case Type::String:
                // The heap makes its own copy of the text, and the global takes over the
                // reference. This replaces only the shared empty constant, so nothing has to be
                // released.
                if (StrObj* made = heap_.Make(v.s)) {
                    globals_[g].s = made;
                } else {
                    status.code = formulex::FMX_OUTOFMEMORY;
                    return status;
                }
                break;
            case Type::Void:
                break;
            }
        }
    }
    // Can be kept for the whole run, because globals_ is not resized after this point, unlike the
    // stack.
    Slot* G = globals_.data();

    // Function 0 is the global code. It runs without a frame, so it has to end in RETM or HALT;
    // the other returns would take a frame that isn't there.
    const Function& main = fns[0];
    // The global code gets at least 256 slots under the limit; the stack starts smaller and
    // grows when a call needs more (within those 256 slots it always can).
    const std::size_t mainNeed = std::size_t(main.localCount) + main.maxStack + 8;
    // With 10 locals and a maximum stack of 20, mainNeed is 38: the limit must still be 256 or
    // more, but the stack starts with just 64 slots.
    if (std::max<std::size_t>(256, mainNeed) > options_.stackLimit) {
        status.code = formulex::FMX_E_STACK;
        status.detail = "the global code needs too much stack";
        return status;
    }
    stack_.assign(std::max<std::size_t>(64, mainNeed), Slot{});
    Slot* st = stack_.data();
    Slot* bp = st;
    // sp points at the next free slot, so sp[-1] is the top. The locals lie from bp up to
    // localCount, and operands are pushed above them.
    Slot* sp = bp + main.localCount;
    // Must stay in step with codeBase: error positions and the string slots to release on return
    // are looked up by this number.
    std::uint32_t fn = 0;
    const std::uint16_t* codeBase = main.code.data();
    const std::uint16_t* ip = codeBase;
    // Used up only by calls and taken back jumps. Straight code and forward jumps cost nothing, as
    // they can't repeat by themselves.
    std::uint64_t steps = options_.stepLimit;
    BuiltinContext ctx{heap_, 0, {}};

    // Helpers take the stack pointer and give it back (a lambda holding it by reference would
    // keep it in memory instead of a register in every instruction).
    //
    // A string slot owns one reference to its text, wherever it lies (local, global, behind a
    // reference). Loading pushes a new reference; a store gives the old text's back and takes
    // over the popped one, or, keeping the value on the stack, adds one first, so that storing
    // a text into the slot that already holds it never frees it.
#define EVALX_LOAD_STRING(from)                                                                    \
    do {                                                                                           \
        const Slot& from_ = (from);                                                                \
        StrHeap::Retain(from_.s);                                                                  \
        (sp++)->s = from_.s;                                                                       \
    } while (0)
// The target is bound to a reference once, because callers pass expressions such as bp[*ip++] that
// move ip and must be evaluated a single time.
#define EVALX_STORE_STRING(to)                                                                     \
    do {                                                                                           \
        Slot& to_ = (to);                                                                          \
        heap_.Release(to_.s);                                                                      \
        to_.s = (--sp)->s;                                                                         \
    } while (0)
#define EVALX_STORE_STRING_KEEP(to)                                                                \
    do {                                                                                           \
        Slot& to_ = (to);                                                                          \
        StrHeap::Retain(sp[-1].s);                                                                 \
        heap_.Release(to_.s);                                                                      \
        to_.s = sp[-1].s;                                                                          \
    } while (0)

// Before this is used ip must be past the failing opcode, and codeBase and fn must still belong to
// the function it lies in; the code at failed works out the position from them.
#define FMX_FAIL(codeValue, text)                                                                  \
    do {                                                                                           \
        status.code = (codeValue);                                                                 \
        status.detail = (text);                                                                    \
        goto failed;                                                                               \
    } while (0)

#if defined(__GNUC__)
    // Indexed directly by the opcode word with no range check, so the order must follow Op: plain
    // operations, Count, then the fused ones.
    static void* const kLabels[] = {
#define EVALX_OP_LABEL(name, layout, pops, pushes, doc) &&L_##name,
        EVALX_OPCODES(EVALX_OP_LABEL)
#undef EVALX_OP_LABEL
        &&L_Count,
#define EVALX_FUSED_LABEL(name, first, second) &&L_F_##name,
        EVALX_FUSED_OPCODES(EVALX_FUSED_LABEL)
#undef EVALX_FUSED_LABEL
    };
    // Catches a missing or surplus entry, but not two entries that changed places.
    static_assert(std::size(kLabels) == static_cast<std::size_t>(Op::FusedEnd));
// Steps over the opcode while jumping, so a handler starts with ip at the word after it. Each
// handler ends in its own indirect jump, which helps branch prediction compared with one shared
// jump.
#define DISPATCH() goto* kLabels[*ip++]
#define CASE(name) L_##name:
    DISPATCH();
#else
// Here continue restarts the outer loop, so a handler must not use DISPATCH inside a loop of its
// own.
#define DISPATCH() continue
#define CASE(name) case Op::name:
    for (;;)
        switch (static_cast<Op>(*ip++)) {
#endif

    // ---- fused instructions: ip is at the first instruction's operand (or at the second
    // instruction when the first has none); each runs both and goes past the second.
    CASE(F_LOADL_LOADL) {
        // The second opcode still takes up a word, here ip[1], so the second operand is ip[2].
        // With the pair at word 10, ip comes in at 11, the operands are words 11 and 13, and ip
        // leaves at 14, as after the two single instructions.
        sp[0] = bp[ip[0]];
        sp[1] = bp[ip[2]];
        sp += 2;
        ip += 3;
        DISPATCH();
    }
    CASE(F_LOADL_PUSH_I) {
        sp[0] = bp[ip[0]];
        // Clearing the double first leaves no bits of an earlier value beside the int. The
        // immediate is a signed 16-bit word, so 0xFFFF pushes -1.
        sp[1].d = 0;
        sp[1].i = static_cast<std::int16_t>(ip[2]);
        sp += 2;
        ip += 3;
        DISPATCH();
    }
    CASE(F_LOADL_I2D_MUL_D) {
        // The local is the right operand and the result replaces the left one on top, so nothing
        // is pushed. I2D and MUL_D have no operands: ip passes the local's number and two opcodes,
        // 3 words.
        sp[-1].d *= static_cast<double>(bp[ip[0]].i);
        ip += 3;
        DISPATCH();
    }
    CASE(F_LOADL_LOADL_I2D_MUL_D) {
        sp->d = bp[ip[0]].d * static_cast<double>(bp[ip[2]].i);
        ++sp;
        ip += 5;
        DISPATCH();
    }
    // Pushes, the conversions of the top and of the slot the depth names, the division.
    CASE(F_LOADL_I2D_I2D_AT_DIV_D) {
        sp->d = static_cast<double>(bp[ip[0]].i);
        ++sp;
        // The depth counts down from the top as it is after the push, so sp must be raised first.
        // With int 7 on the stack, a local of 2 and depth 1, 2.0 is pushed, the 7 becomes 7.0, and
        // the quotient is 3.5.
        Slot& v = sp[-1 - static_cast<int>(ip[3])];
        v.d = static_cast<double>(v.i);
        --sp;
        sp[-1].d /= sp[0].d;
        ip += 5;
        DISPATCH();
    }
    CASE(F_LOADL_LOADL_I2D_I2D_AT_DIV_D) {
        sp[0] = bp[ip[0]];
        sp[1].d = static_cast<double>(bp[ip[2]].i);
        sp += 2;
        // Depth 1 names the first local's copy on the stack, so the conversion leaves the local
        // itself an int.
        Slot& v = sp[-1 - static_cast<int>(ip[5])];
        v.d = static_cast<double>(v.i);
        --sp;
        sp[-1].d /= sp[0].d;
        ip += 7;
        DISPATCH();
    }
    CASE(F_LOADL_I2D) {
        sp->d = static_cast<double>(bp[ip[0]].i);
        ++sp;
        ip += 2;
        DISPATCH();
    }
#define EVALX_FUSED_ARITH(name, from, opr)                                                         \
    CASE(name) {                                                                                   \
        sp[-1].d opr from[ip[0]].d;                                                                \
        ip += 2;                                                                                   \
        DISPATCH();                                                                                \
    }
    // The stack top is the left operand and the loaded slot the right one, which matters for the
    // subtractions and divisions. The same body serves locals, globals and constants, because each
    // is an array indexed by ip[0].
    EVALX_FUSED_ARITH(F_LOADL_ADD_D, bp, +=)
    EVALX_FUSED_ARITH(F_LOADL_SUB_D, bp, -=)
    EVALX_FUSED_ARITH(F_LOADL_MUL_D, bp, *=)
    EVALX_FUSED_ARITH(F_LOADL_DIV_D, bp, /=)
    EVALX_FUSED_ARITH(F_LOADG_ADD_D, G, +=)
    EVALX_FUSED_ARITH(F_LOADG_SUB_D, G, -=)
    EVALX_FUSED_ARITH(F_LOADG_MUL_D, G, *=)
    EVALX_FUSED_ARITH(F_LOADG_DIV_D, G, /=)
    EVALX_FUSED_ARITH(F_PUSH_K_MUL_D, K, *=)
    EVALX_FUSED_ARITH(F_PUSH_K_DIV_D, K, /=)
#undef EVALX_FUSED_ARITH
    CASE(F_LOADL_LT_D) {
        // The result is taken before the slot is cleared, as it goes into the slot that held the
        // left operand.
        bool r = sp[-1].d < bp[ip[0]].d;
        sp[-1].d = 0;
        sp[-1].i = r;
        ip += 2;
        DISPATCH();
    }
    CASE(F_STOREL_LOADL) {
        // The store pops and the load pushes, so sp stays put. The store must come first: when
        // both name the same local, the load has to see the new value.
        bp[ip[0]] = sp[-1];
        sp[-1] = bp[ip[2]];
        ip += 3;
        DISPATCH();
    }
    CASE(F_INCL_LOADL) {
        // The increment is done before the load, so loading the same local gives the raised value,
        // as the two separate instructions would.
        Slot& v = bp[ip[0]];
        v.i = Wrap(static_cast<std::uint32_t>(v.i) + 1u);
        *sp++ = bp[ip[2]];
        ip += 3;
        DISPATCH();
    }
    CASE(F_LOADG_LOADG) {
        sp[0] = G[ip[0]];
        sp[1] = G[ip[2]];
        sp += 2;
        ip += 3;
        DISPATCH();
    }
    CASE(F_PUSH_K_STOREG) {
        // The constant goes straight to the global and the stack isn't touched. No text is
        // released or counted here, so this pair is for globals that aren't strings.
        G[ip[2]] = K[ip[0]];
        ip += 3;
        DISPATCH();
    }
    CASE(F_PUSH_I_STOREG) {
        Slot& g = G[ip[2]];
        g.d = 0;
        g.i = static_cast<std::int16_t>(ip[0]);
        ip += 3;
        DISPATCH();
    }
    CASE(F_I2D_MUL_D) {
        // I2D has no operand, so ip is already at the MUL_D opcode and a single step passes it.
        --sp;
        sp[-1].d *= static_cast<double>(sp[0].i);
        ++ip;
        DISPATCH();
    }
    CASE(F_I2D_DIV_D) {
        --sp;
        sp[-1].d /= static_cast<double>(sp[0].i);
        ++ip;
        DISPATCH();
    }
    // A comparison and the jump on its result: the bool is never stored, as JMPF pops it.
#define EVALX_FUSED_CMP_JMPF(name, field, opr)                                                     \
    CASE(name) {                                                                                   \
        sp -= 2;                                                                                   \
        if (!(sp[0].field opr sp[1].field))                                                        \
            ip = codeBase + ip[1];                                                                 \
        else                                                                                       \
            ip += 2;                                                                               \
        DISPATCH();                                                                                \
    }
    // The test is written as a negated comparison, not as the opposite one, because of NaN: NaN <
    // 1.0 is false, so the jump is taken, while a test for NaN >= 1.0 would also be false and
    // wouldn't jump.
    EVALX_FUSED_CMP_JMPF(F_EQ_D_JMPF, d, ==)
    EVALX_FUSED_CMP_JMPF(F_NE_D_JMPF, d, !=)
    EVALX_FUSED_CMP_JMPF(F_LT_D_JMPF, d, <)
    EVALX_FUSED_CMP_JMPF(F_LE_D_JMPF, d, <=)
    EVALX_FUSED_CMP_JMPF(F_GT_D_JMPF, d, >)
    EVALX_FUSED_CMP_JMPF(F_GE_D_JMPF, d, >=)
    // An int comparison and the jump on it, with the right side an immediate and the left
    // side a local: the jump on a false result pops the bool; the one that keeps a true
    // result (the left side of ||) leaves it on the stack.
#define EVALX_FUSED_CMP_I(cmp, opr)                                                                \
    EVALX_FUSED_CMP_JMPF(F_##cmp##_JMPF, i, opr)                                                   \
    CASE(F_PUSH_I_##cmp##_JMPF) {                                                                  \
        --sp;                                                                                      \
        if (!(sp[0].i opr static_cast<std::int16_t>(ip[0])))                                       \
            ip = codeBase + ip[3];                                                                 \
        else                                                                                       \
            ip += 4;                                                                               \
        DISPATCH();                                                                                \
    }                                                                                              \
    CASE(F_LOADL_PUSH_I_##cmp##_JMPF) {                                                            \
        if (!(bp[ip[0]].i opr static_cast<std::int16_t>(ip[2])))                                   \
            ip = codeBase + ip[5];                                                                 \
        else                                                                                       \
            ip += 6;                                                                               \
        DISPATCH();                                                                                \
    }                                                                                              \
    CASE(F_##cmp##_JMPT_K) {                                                                       \
        --sp;                                                                                      \
        if (sp[-1].i opr sp[0].i) {                                                                \
            sp[-1].d = 0;                                                                          \
            sp[-1].i = 1;                                                                          \
            ip = codeBase + ip[1];                                                                 \
        } else {                                                                                   \
            --sp;                                                                                  \
            ip += 2;                                                                               \
        }                                                                                          \
        DISPATCH();                                                                                \
    }                                                                                              \
    CASE(F_PUSH_I_##cmp##_JMPT_K) {                                                                \
        if (sp[-1].i opr static_cast<std::int16_t>(ip[0])) {                                       \
            sp[-1].d = 0;                                                                          \
            sp[-1].i = 1;                                                                          \
            ip = codeBase + ip[3];                                                                 \
        } else {                                                                                   \
            --sp;                                                                                  \
            ip += 4;                                                                               \
        }                                                                                          \
        DISPATCH();                                                                                \
    }                                                                                              \
    CASE(F_LOADL_PUSH_I_##cmp##_JMPT_K) {                                                          \
        if (bp[ip[0]].i opr static_cast<std::int16_t>(ip[2])) {                                    \
            sp->d = 0;                                                                             \
            sp->i = 1;                                                                             \
            ++sp;                                                                                  \
            ip = codeBase + ip[5];                                                                 \
        } else {                                                                                   \
            ip += 6;                                                                               \
        }                                                                                          \
        DISPATCH();                                                                                \
    }
    // LOOP charged as LOOP, then the INCL at its target and the loop's test after it.
#define EVALX_FUSED_LOOP_TEST(cmp, opr)                                                            \
    CASE(F_LOOP_INCL_LOADL_PUSH_I_##cmp##_JMPF) {                                                  \
        std::uint64_t cost = static_cast<std::uint64_t>(ip - codeBase) + 1 - *ip;                  \
        if (steps <= cost) {                                                                       \
            ++ip;                                                                                  \
            FMX_FAIL(formulex::FMX_ABORT, "the program ran longer than its step limit");           \
        }                                                                                          \
        steps -= cost;                                                                             \
        ip = codeBase + *ip;                                                                       \
        Slot& v = bp[ip[1]];                                                                       \
        v.i = Wrap(static_cast<std::uint32_t>(v.i) + 1u);                                          \
        if (!(bp[ip[3]].i opr static_cast<std::int16_t>(ip[5])))                                   \
            ip = codeBase + ip[8];                                                                 \
        else                                                                                       \
            ip += 9;                                                                               \
        DISPATCH();                                                                                \
    }
    EVALX_FUSED_LOOP_TEST(EQ_I, ==)
    EVALX_FUSED_LOOP_TEST(NE_I, !=)
    EVALX_FUSED_LOOP_TEST(LT_I, <)
    EVALX_FUSED_LOOP_TEST(LE_I, <=)
    EVALX_FUSED_LOOP_TEST(GT_I, >)
    EVALX_FUSED_LOOP_TEST(GE_I, >=)
#undef EVALX_FUSED_LOOP_TEST
    EVALX_FUSED_CMP_I(EQ_I, ==)
    EVALX_FUSED_CMP_I(NE_I, !=)
    EVALX_FUSED_CMP_I(LT_I, <)
    EVALX_FUSED_CMP_I(LE_I, <=)
    EVALX_FUSED_CMP_I(GT_I, >)
    EVALX_FUSED_CMP_I(GE_I, >=)
#undef EVALX_FUSED_CMP_I
#undef EVALX_FUSED_CMP_JMPF
    // LOOP charged as LOOP, then the INCL at its target.
    CASE(F_LOOP_INCL) {
        // ip is at the LOOP's operand, just as in the plain LOOP, so fusing doesn't change what a
        // pass costs.
        std::uint64_t cost = static_cast<std::uint64_t>(ip - codeBase) + 1 - *ip;
        if (steps <= cost) {
            ++ip;
            FMX_FAIL(formulex::FMX_ABORT, "the program ran longer than its step limit");
        }
        steps -= cost;
        ip = codeBase + *ip;
        // After the jump ip is at the INCL opcode, so its operand is ip[1]. The opcode isn't
        // checked: the target must really be an INCL.
        Slot& v = bp[ip[1]];
        v.i = Wrap(static_cast<std::uint32_t>(v.i) + 1u);
        ip += 2;
        DISPATCH();
    }
    CASE(F_CALLB_IROUND) {
        // The word at ip is the built-in's number. It isn't needed, as the fused opcode already
        // names the function, and is only stepped over.
        sp[-1].i = RoundToInt(sp[-1].d);
        ++ip;
        DISPATCH();
    }
    CASE(F_CALLB_IROUND_STOREL) {
        // Works on a copy and pops the argument, so the rounded value goes to the local without a
        // push. The local's number is ip[2], after the built-in's number and the STOREL opcode.
        Slot v = sp[-1];
        v.i = RoundToInt(v.d);
        bp[ip[2]] = v;
        --sp;
        ip += 3;
        DISPATCH();
    }
    CASE(F_I2D_I2D_AT_DIV_D) {
        sp[-1].d = static_cast<double>(sp[-1].i);
        // The top is converted first, then the slot the depth names. The depth is ip[1] here
        // because I2D has no operand and ip starts at the I2D_AT opcode.
        Slot& v = sp[-1 - static_cast<int>(ip[1])];
        v.d = static_cast<double>(v.i);
        --sp;
        sp[-1].d /= sp[0].d;
        ip += 3;
        DISPATCH();
    }
    CASE(F_LOADL_LT_D_JMPF) {
        --sp;
        // Words from ip on are the local, LT_D, JMPF and the target, hence ip[3] and a step of 4.
        // As in the other fused jumps, a NaN on either side takes the jump.
        if (!(sp[0].d < bp[ip[0]].d))
            ip = codeBase + ip[3];
        else
            ip += 4;
        DISPATCH();
    }
    CASE(F_CALLB_FABS) {
        sp[-1].d = std::fabs(sp[-1].d);
        ++ip;
        DISPATCH();
    }
    CASE(F_I2D_AT_DIV_D) {
        Slot& v = sp[-1 - static_cast<int>(ip[0])];
        v.d = static_cast<double>(v.i);
        --sp;
        sp[-1].d /= sp[0].d;
        ip += 2;
        DISPATCH();
    }
    CASE(Count) {
        // Count is a place in the opcode numbering, not an instruction, so code that holds it ends
        // the run with an error.
        FMX_FAIL(formulex::FMX_E_INTERNALTYPE, "unknown operation");
    }

    CASE(NOP) {
        DISPATCH();
    }
    CASE(PUSH_I) {
        sp->d = 0;
        sp->i = static_cast<std::int16_t>(*ip++);
        ++sp;
        DISPATCH();
    }
    CASE(PUSH_K) {
        *sp++ = K[*ip++];
        DISPATCH();
    }
    CASE(PUSH_KS) {
        *sp++ = K[*ip++]; // constants are never counted
        DISPATCH();
    }
    CASE(POP) {
        --sp;
        DISPATCH();
    }
    CASE(POP_S) {
        // The popped slot owned a reference, which POP would drop without giving it back; the text
        // would then stay in the heap until the run ends.
        heap_.Release((--sp)->s);
        DISPATCH();
    }
    CASE(DUP) {
        // The copy adds no reference, so this must not be used on a counted text: two slots would
        // each release the single reference they share.
        sp[0] = sp[-1];
        ++sp;
        DISPATCH();
    }
    CASE(LOADL) {
        *sp++ = bp[*ip++];
        DISPATCH();
    }
    CASE(LOADL_S) {
        EVALX_LOAD_STRING(bp[*ip++]);
        DISPATCH();
    }
    CASE(STOREL) {
        bp[*ip++] = *--sp;
        DISPATCH();
    }
    CASE(STOREL_S) {
        EVALX_STORE_STRING(bp[*ip++]);
        DISPATCH();
    }
    CASE(STOREL_K) {
        // The value stays on the stack, which suits an assignment whose result is used further.
        // STOREL_SK does the same for strings with the extra reference they need.
        bp[*ip++] = sp[-1];
        DISPATCH();
    }
    CASE(STOREL_SK) {
        EVALX_STORE_STRING_KEEP(bp[*ip++]);
        DISPATCH();
    }
    CASE(LOADG) {
        *sp++ = G[*ip++];
        DISPATCH();
    }
    CASE(LOADG_S) {
        EVALX_LOAD_STRING(G[*ip++]);
        DISPATCH();
    }
    CASE(STOREG) {
        G[*ip++] = *--sp;
        DISPATCH();
    }
    CASE(STOREG_S) {
        EVALX_STORE_STRING(G[*ip++]);
        DISPATCH();
    }
    CASE(STOREG_K) {
        G[*ip++] = sp[-1];
        DISPATCH();
    }
    CASE(STOREG_SK) {
        EVALX_STORE_STRING_KEEP(G[*ip++]);
        DISPATCH();
    }
    // The local holds a reference made by REFL or REFG, not the value. The number is looked up in
    // the current stack on each access, so a stack that has moved since the call does no harm.
    CASE(LOADR) {
        *sp++ = *Deref(G, st, bp[*ip++].ref);
        DISPATCH();
    }
    CASE(LOADR_S) {
        EVALX_LOAD_STRING(*Deref(G, st, bp[*ip++].ref));
        DISPATCH();
    }
    CASE(STORER) {
        *Deref(G, st, bp[*ip++].ref) = *--sp;
        DISPATCH();
    }
    CASE(STORER_S) {
        EVALX_STORE_STRING(*Deref(G, st, bp[*ip++].ref));
        DISPATCH();
    }
    CASE(STORER_K) {
        *Deref(G, st, bp[*ip++].ref) = sp[-1];
        DISPATCH();
    }
    CASE(STORER_SK) {
        EVALX_STORE_STRING_KEEP(*Deref(G, st, bp[*ip++].ref));
        DISPATCH();
    }
    // Counts from the bottom of the stack rather than from this frame, because the callee that
    // uses it has another bp: local 3 of a frame at slot 70 gives 73.
    CASE(REFL) {
        (sp++)->ref = static_cast<std::uint32_t>((bp - st) + *ip++);
        DISPATCH();
    }
    // The flag is what lets Deref tell global 3 from stack slot 3.
    CASE(REFG) {
        (sp++)->ref = kGlobalRef | *ip++;
        DISPATCH();
    }
    CASE(INCL) {
        Slot& v = bp[*ip++];
        v.i = Wrap(static_cast<std::uint32_t>(v.i) + 1u);
        DISPATCH();
    }
    CASE(DECL) {
        Slot& v = bp[*ip++];
        v.i = Wrap(static_cast<std::uint32_t>(v.i) - 1u);
        DISPATCH();
    }
    CASE(ADD_I) {
        --sp;
        sp[-1].i = Wrap(static_cast<std::uint32_t>(sp[-1].i) + static_cast<std::uint32_t>(sp[0].i));
        DISPATCH();
    }
    CASE(SUB_I) {
        --sp;
        sp[-1].i = Wrap(static_cast<std::uint32_t>(sp[-1].i) - static_cast<std::uint32_t>(sp[0].i));
        DISPATCH();
    }
    CASE(MUL_I) {
        --sp;
        sp[-1].i = Wrap(static_cast<std::uint32_t>(sp[-1].i) * static_cast<std::uint32_t>(sp[0].i));
        DISPATCH();
    }
    CASE(DIV_I) {
        --sp;
        std::int32_t b = sp[0].i, a = sp[-1].i;
        if (b == 0)
            FMX_FAIL(formulex::FMX_E_EXPRESSION, "integer division by zero");
        // Division by -1 is done as a wrapping negation, because -2147483648 / -1 doesn't fit an
        // int and can trap in hardware; here it gives -2147483648 again. Other quotients are cut
        // toward zero: -7 / 2 is -3.
        sp[-1].i = (b == -1) ? Wrap(0u - static_cast<std::uint32_t>(a)) : a / b;
        DISPATCH();
    }
    CASE(MOD_I) {
        --sp;
        std::int32_t b = sp[0].i, a = sp[-1].i;
        if (b == 0)
            FMX_FAIL(formulex::FMX_E_EXPRESSION, "integer remainder of a division by zero");
        // The remainder by -1 is 0 for any int, and the shortcut avoids the same overflow as in
        // DIV_I. Otherwise the sign follows the left side: -7 % 2 is -1.
        sp[-1].i = (b == -1) ? 0 : a % b;
        DISPATCH();
    }
    CASE(NEG_I) {
        sp[-1].i = Wrap(0u - static_cast<std::uint32_t>(sp[-1].i));
        DISPATCH();
    }
    CASE(ADD_D) {
        --sp;
        sp[-1].d += sp[0].d;
        DISPATCH();
    }
    CASE(SUB_D) {
        --sp;
        sp[-1].d -= sp[0].d;
        DISPATCH();
    }
    CASE(MUL_D) {
        --sp;
        sp[-1].d *= sp[0].d;
        DISPATCH();
    }
    CASE(DIV_D) {
        --sp;
        // No test for zero, unlike DIV_I: with IEEE doubles 1.0 / 0.0 is infinity and 0.0 / 0.0 is
        // NaN, and the run goes on.
        sp[-1].d /= sp[0].d;
        DISPATCH();
    }
    CASE(MOD_D) {
        --sp;
        // The result has the sign of the left side, and a zero divisor gives NaN instead of an
        // error.
        sp[-1].d = std::fmod(sp[-1].d, sp[0].d);
        DISPATCH();
    }
    CASE(NEG_D) {
        sp[-1].d = -sp[-1].d;
        DISPATCH();
    }
    CASE(BAND) {
        --sp;
        sp[-1].i &= sp[0].i;
        DISPATCH();
    }
    CASE(BOR) {
        --sp;
        sp[-1].i |= sp[0].i;
        DISPATCH();
    }
    CASE(BXOR) {
        --sp;
        sp[-1].i ^= sp[0].i;
        DISPATCH();
    }
    CASE(SHL) {
        --sp;
        // Only the low 5 bits of the count are used, since a C++ shift by 32 or more is undefined:
        // a count of 33 shifts by 1, and -1 shifts by 31.
        sp[-1].i = Wrap(static_cast<std::uint32_t>(sp[-1].i) << (sp[0].i & 31));
        DISPATCH();
    }
    CASE(SHR) {
        --sp;
        // Shifts the signed value, so the sign is kept: -8 >> 1 is -4. The count is masked as in
        // SHL.
        sp[-1].i = sp[-1].i >> (sp[0].i & 31);
        DISPATCH();
    }
    CASE(BNOT) {
        sp[-1].i = ~sp[-1].i;
        DISPATCH();
    }
    CASE(CAT_S) {
        --sp;
        StrObj* a = sp[-1].s;
        StrObj* b = sp[0].s;
        // When one side is empty the other becomes the result with the reference it already has,
        // so nothing is allocated or copied. With b empty, a is already in the right slot.
        if (b->len == 0) {
            heap_.Release(b);
        } else if (a->len == 0) {
            heap_.Release(a);
            sp[-1].s = b;
        } else {
            // The sum is made in size_t so that two long texts can't wrap a 32-bit length.
            StrObj* r = heap_.New(std::size_t(a->len) + b->len);
            if (!r) {
                ++sp; // both operands stay on the stack; the heap frees them
                FMX_FAIL(formulex::FMX_OUTOFMEMORY, "strings exceed the interpreter's limit");
            }
            std::memcpy(r->Data(), a->Data(), a->len);
            std::memcpy(r->Data() + a->len, b->Data(), b->len);
            // Released only after both were copied, as this may free them. If both sides are the
            // same text, each slot still owns its own reference, so two releases are right.
            heap_.Release(a);
            heap_.Release(b);
            sp[-1].s = r;
        }
        DISPATCH();
    }
#define EVALX_CMP(name, field, opr)                                                                \
    CASE(name) {                                                                                   \
        --sp;                                                                                      \
        bool r = sp[-1].field opr sp[0].field;                                                     \
        sp[-1].d = 0;                                                                              \
        sp[-1].i = r;                                                                              \
        DISPATCH();                                                                                \
    }
    EVALX_CMP(EQ_I, i, ==)
    EVALX_CMP(NE_I, i, !=)
    EVALX_CMP(LT_I, i, <)
    EVALX_CMP(LE_I, i, <=)
    EVALX_CMP(GT_I, i, >)
    EVALX_CMP(GE_I, i, >=)
    EVALX_CMP(EQ_D, d, ==)
    EVALX_CMP(NE_D, d, !=)
    EVALX_CMP(LT_D, d, <)
    EVALX_CMP(LE_D, d, <=)
    EVALX_CMP(GT_D, d, >)
    EVALX_CMP(GE_D, d, >=)
#undef EVALX_CMP
#define EVALX_SCMP(name, opr)                                                                      \
    CASE(name) {                                                                                   \
        --sp;                                                                                      \
        StrObj* a = sp[-1].s;                                                                      \
        StrObj* b = sp[0].s;                                                                       \
        bool r = Compare(a, b) opr 0;                                                              \
        heap_.Release(a);                                                                          \
        heap_.Release(b);                                                                          \
        sp[-1].d = 0;                                                                              \
        sp[-1].i = r;                                                                              \
        DISPATCH();                                                                                \
    }
    EVALX_SCMP(EQ_S, ==)
    EVALX_SCMP(NE_S, !=)
    EVALX_SCMP(LT_S, <)
    EVALX_SCMP(LE_S, <=)
    EVALX_SCMP(GT_S, >)
    EVALX_SCMP(GE_S, >=)
#undef EVALX_SCMP
    CASE(NOT) {
        sp[-1].i = !sp[-1].i;
        DISPATCH();
    }
    CASE(I2D) {
        sp[-1].d = static_cast<double>(sp[-1].i);
        DISPATCH();
    }
    CASE(I2D_AT) {
        // Depth 0 is the top. This converts a left operand after the right one was pushed: for int
        // + double the left side lies at depth 1 when the need for a double becomes known.
        Slot& v = sp[-1 - static_cast<int>(*ip++)];
        v.d = static_cast<double>(v.i);
        DISPATCH();
    }
    CASE(D2I) {
        // The int is held aside because the slot it came from is cleared before it is written.
        std::int32_t v = DoubleToInt(sp[-1].d);
        sp[-1].d = 0;
        sp[-1].i = v;
        DISPATCH();
    }
    CASE(I2B) {
        // Brings any nonzero int to exactly 1, so that two true values are also equal under EQ_I.
        sp[-1].i = sp[-1].i != 0;
        DISPATCH();
    }
    CASE(D2B) {
        // NaN differs from 0 and so becomes true; -0.0 equals 0 and becomes false.
        bool v = sp[-1].d != 0;
        sp[-1].d = 0;
        sp[-1].i = v;
        DISPATCH();
    }
    CASE(JMP) {
        // Jump targets are word offsets from the start of the function, not distances from the
        // jump. JMP takes no steps, so jumps back must use LOOP or LOOPT for the step limit to
        // hold.
        ip = codeBase + *ip;
        DISPATCH();
    }
    CASE(JMPF) {
        if ((--sp)->i == 0)
            ip = codeBase + *ip;
        else
            ++ip;
        DISPATCH();
    }
    CASE(JMPT) {
        if ((--sp)->i != 0)
            ip = codeBase + *ip;
        else
            ++ip;
        DISPATCH();
    }
    CASE(JMPF_K) {
        // The left side of &&: if it is false it stays as the result and the right side is
        // skipped. Otherwise it is popped, so that the right side's value takes its place and both
        // paths arrive with one value on the stack.
        if (sp[-1].i == 0)
            ip = codeBase + *ip;
        else {
            --sp;
            ++ip;
        }
        DISPATCH();
    }
    CASE(JMPT_K) {
        // The mirror case for ||: a true left side stays as the result, a false one is popped
        // before the right side is evaluated.
        if (sp[-1].i != 0)
            ip = codeBase + *ip;
        else {
            --sp;
            ++ip;
        }
        DISPATCH();
    }
    // A back jump charges the length of the code it repeats, so the step limit bounds the
    // work of a run whatever the size of the loop body.
    CASE(LOOP) {
        // Counts the words from the target through this operand. A LOOP at word 40 with target 10
        // has ip at 41, so the cost is 41 + 1 - 10 = 32, the words 10 to 41.
        std::uint64_t cost = static_cast<std::uint64_t>(ip - codeBase) + 1 - *ip;
        // Tested before subtracting, as steps is unsigned and would wrap to a huge budget. An
        // equal cost fails too: with 32 steps left, a pass of 32 is refused.
        if (steps <= cost) {
            // Passes the operand first, so that ip stands behind the whole instruction when the
            // position is worked out.
            ++ip;
            FMX_FAIL(formulex::FMX_ABORT, "the program ran longer than its step limit");
        }
        steps -= cost;
        ip = codeBase + *ip;
        DISPATCH();
    }
    CASE(LOOPT) {
        // The condition is popped on both paths, but only a jump that is taken is charged; leaving
        // the loop is free.
        if ((--sp)->i != 0) {
            std::uint64_t cost = static_cast<std::uint64_t>(ip - codeBase) + 1 - *ip;
            if (steps <= cost) {
                ++ip;
                FMX_FAIL(formulex::FMX_ABORT, "the program ran longer than its step limit");
            }
            steps -= cost;
            ip = codeBase + *ip;
        } else
            ++ip;
        DISPATCH();
    }
    CASE(CALL) {
        // ip is moved past the operand here, so it is already the return address, and a failure
        // below is still reported at the call because fn and codeBase change last.
        std::uint32_t target = *ip++;
        const Function& callee = fns[target];
        // A call charges the length of the callee's code.
        if (steps <= callee.code.size() + 1)
            FMX_FAIL(formulex::FMX_ABORT, "the program ran longer than its step limit");
        // The added 1 is for the call itself. The whole callee is charged whichever path it takes,
        // while its loops pay for their repeats on their own.
        steps -= callee.code.size() + 1;
        // frames_ holds one entry for each call in progress and none for the global code, so a
        // limit of 3 allows three nested calls and refuses the fourth.
        if (frames_.size() >= options_.callDepthLimit)
            FMX_FAIL(formulex::FMX_E_STACK, "calls are nested too deeply (unbounded recursion?)");
        // The arguments are already on the stack and become the first locals without being copied.
        // With sp at index 20, 2 parameters and 5 locals, base is 18, the arguments are 18 and 19,
        // and sp moves to 23.
        std::size_t base = static_cast<std::size_t>(sp - st) - callee.params.size();
        // The callee's full need is checked once here, which is why no push in a handler tests for
        // room.
        std::size_t need = base + callee.localCount + callee.maxStack + 4;
        if (need > stack_.size()) {
            // Taken as indices before Grow, because the old pointers can't be used once the slots
            // have moved.
            std::size_t spIndex = static_cast<std::size_t>(sp - st),
                        bpIndex = static_cast<std::size_t>(bp - st);
            if (!Grow(need))
                FMX_FAIL(formulex::FMX_E_STACK, "the value stack is full (unbounded recursion?)");
            st = stack_.data();
            sp = st + spIndex;
            bp = st + bpIndex;
        }
        // Stores offsets for the same reason: deeper calls may move the stack before this frame is
        // popped.
        frames_.push_back(
            {fn, static_cast<std::uint32_t>(ip - codeBase), static_cast<std::uint32_t>(bp - st)});
        bp = st + base;
        std::size_t params = callee.params.size();
        // Clears the locals after the parameters, which may hold leftovers of earlier calls. A
        // return releases the function's string slots, so an old text pointer there would be given
        // back a second time.
        if (callee.localCount > params)
            std::memset(static_cast<void*>(bp + params), 0,
                        (callee.localCount - params) * sizeof(Slot));
        sp = bp + callee.localCount;
        fn = target;
        codeBase = callee.code.data();
        ip = codeBase;
        DISPATCH();
    }
    CASE(CALLB) {
        const Builtin& b = builtins[*ip++];
        // The arguments lie in order from args, and the result is expected in args[0]. With no
        // parameters args equals sp, and the result takes a new slot.
        Slot* args = sp - b.paramCount;
        if (!b.fn(args, ctx)) {
            sp = args; // the built-in released its string arguments
            FMX_FAIL(ctx.error, std::string(b.name) + ": " + ctx.detail);
        }
        // The arguments shrink to one value, whatever their number: each built-in leaves exactly
        // one slot behind.
        sp = args + 1;
        DISPATCH();
    }
    CASE(RET) {
        // Saved first because the result goes to bp[0], which may be a parameter or a local that
        // is still to be released.
        Slot v = *--sp;
        const Frame f = frames_.back();
        frames_.pop_back();
        // Must come before fn and bp are set back to the caller, as both still have to name the
        // finished function and its slots.
        for (std::uint16_t k : fns[fn].stringSlots)
            heap_.Release(bp[k].s);
        // bp[0] is where the first argument was pushed, so the caller finds its arguments replaced
        // by the result.
        bp[0] = v;
        sp = bp + 1;
        fn = f.function;
        codeBase = fns[fn].code.data();
        ip = codeBase + f.returnOffset;
        bp = st + f.base;
        DISPATCH();
    }
    CASE(RET_S) {
        // The popped text has a reference of its own, so releasing the locals can't free it, even
        // when the function returns one of its string variables.
        Slot v = *--sp;
        const Frame f = frames_.back();
        frames_.pop_back();
        for (std::uint16_t k : fns[fn].stringSlots)
            heap_.Release(bp[k].s);
        bp[0] = v;
        sp = bp + 1;
        fn = f.function;
        codeBase = fns[fn].code.data();
        ip = codeBase + f.returnOffset;
        bp = st + f.base;
        DISPATCH();
    }
    CASE(RETV) {
        const Frame f = frames_.back();
        frames_.pop_back();
        for (std::uint16_t k : fns[fn].stringSlots)
            heap_.Release(bp[k].s);
        // Drops the arguments and locals and leaves no value, so the caller's stack is as it was
        // before the arguments were pushed.
        sp = bp;
        fn = f.function;
        codeBase = fns[fn].code.data();
        ip = codeBase + f.returnOffset;
        bp = st + f.base;
        DISPATCH();
    }
    CASE(RETM) {
        Type type = static_cast<Type>(*ip++);
        // The operand gives the type of the program's result. The text is copied out here, since
        // the string heap goes away with the machine.
        Value v = ToValue(type, sp[-1]);
        // The final globals are gathered only on a normal end, here or in HALT. A failed run
        // leaves through failed and doesn't fill them in.
        if (globalsOut) {
            globalsOut->clear();
            for (std::size_t g = 0; g < globals_.size(); ++g)
                globalsOut->push_back(ToValue(code_.globals[g].type, globals_[g]));
        }
        *result = std::move(v);
        return status;
    }
    CASE(HALT) {
        // Reached when the program ends without a result value; the globals are still handed out,
        // and the result is a default Value.
        if (globalsOut) {
            globalsOut->clear();
            for (std::size_t g = 0; g < globals_.size(); ++g)
                globalsOut->push_back(ToValue(code_.globals[g].type, globals_[g]));
        }
        *result = Value{};
        return status;
    }
#if !defined(__GNUC__)
// Catches opcode words that match no case. It exists only in the switch form, as the label table
// has no such fallback.
default:
    FMX_FAIL(formulex::FMX_E_INTERNALTYPE, "unknown operation");
}
#endif

failed : {
    // ip is past the failing instruction; its first word is one or two words back.
    std::size_t offset = static_cast<std::size_t>(ip - codeBase);
    // One word back is still inside the instruction: a DIV_I at word 10 fails with ip at 11 and
    // gives 10, and a LOOP at 10 fails with ip at 12 and gives 11, its operand. The look-up thus
    // has to accept operand words too.
    SourcePos pos = code_.PositionOf(fn, offset ? offset - 1 : 0);
    status.line = pos.line;
    status.column = pos.column;
    return status;
}
#undef DISPATCH
#undef CASE
#undef FMX_FAIL
#undef EVALX_LOAD_STRING
#undef EVALX_STORE_STRING
#undef EVALX_STORE_STRING_KEEP
}

} // namespace

// Fills result and globals only when the run succeeds; after a failure both are as the caller left
// them. result must not be null, while globals and initial may be. The same vector can serve as
// both, since the start values are read before the run and the output is moved in after it.
Status Run(const Code& code, const RunOptions& options, Value* result,
           std::vector<Value>* globals, const std::vector<Value>* initial) {
    // Growing the stack, the frames or the result strings can throw; this turns it into a status,
    // so running out of memory reaches the caller in the same way as the string limit does.
    try {
        Value v;
        std::vector<Value> g;
        Machine machine(code, options, initial);
        Status st = machine.Execute(&v, globals ? &g : nullptr);
        if (st.Ok()) {
            *result = std::move(v);
            if (globals)
                *globals = std::move(g);
        }
        return st;
    } catch (const std::bad_alloc&) {
        Status st;
        st.code = formulex::FMX_OUTOFMEMORY;
        st.detail = "out of memory while running";
        return st;
    }
}

} // namespace evalx
