// EvalX compiler: parser and code emission.
#include "interpreter/EvalxCompiler.h"

#include "foundation/KvAssert.h"
#include "interpreter/EvalxBuiltins.h"
#include "interpreter/EvalxGrammar.h"
#include "interpreter/EvalxLexer.h"
#include "interpreter/FormulexCodes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace evalx {

namespace {

// Translates program text into code words in one pass over the tokens, without building a tree.
// Compile runs the lexer, then a Compiler: function headers are collected first, so that calls may
// come before definitions, and then statements are parsed and emitted as they are met. The
// expression methods leave a value on the operand stack and return its type, from which their
// callers choose conversions and operations. fs_ holds the state of the function being emitted and
// is set aside while a function definition in the global code is compiled. A failure at any depth
// is thrown as CompileFailure and becomes a Status in Compile; fusing follows after success.
constexpr std::size_t kMaxCode = 65535;  // words per function: jump targets are 16 bits
constexpr std::size_t kMaxIndex = 65535; // locals, globals, constants, functions
constexpr std::size_t kMaxParams = 64;

// A compile error, thrown inside the compiler and turned into a Status at its boundary.
struct CompileFailure {
    Status status;
};

// A name in scope. The list runs from the outermost scope to the innermost, and closing a scope
// removes the name but not the slot, which is not used again in the function.
struct Local {
    std::uint32_t name; // number in the name table
    Type type;
    bool byRef;
    std::uint16_t slot;
    // The value of FnState::scope at the declaration. A function's parameters have 0; locals of
    // the global code start at 1, because its scope 0 makes globals.
    int depth;
};

// An open loop. Jumps to places not emitted yet are kept as operand offsets and patched once the
// place is reached.
struct Loop {
    std::vector<std::size_t> breaks;
    std::vector<std::size_t> continues; // forward jumps to patch (do-while)
    std::size_t continueTarget = 0;
    // Set for while and for, whose continue target lies before the body. In a do-while the
    // condition comes after the body, so a continue there waits in continues.
    bool continueKnown = false;
    bool hadBreak = false;
};

// Per-function state while its body is compiled.
struct FnState {
    std::size_t index = 0;
    Function* fn = nullptr; // code_.functions[index]; the list does not move while bodies compile
    bool isMain = true;
    // Kept in step with the emitted code. Where two paths meet, both must arrive with the same
    // depth, so code with branches corrects it by hand.
    int depth = 0; // operand stack depth now
    int maxDepth = 0;
    int scope = 0; // 0: global scope of the global code, or a function's parameters
    std::vector<Local> locals;
    std::vector<Loop> loops;
    // SIZE_MAX after a label or a dropped constant: then nothing is known about the instruction
    // before.
    std::size_t lastOp = SIZE_MAX;    // offset of the last instruction, for peepholes
    // Not cleared by later instructions. It counts only while it equals lastOp, that is, while the
    // push is still the last instruction.
    std::size_t lastConst = SIZE_MAX; // offset of the last constant push
};

// Ref is a by-reference parameter: its slot holds a reference to the variable, so it needs the
// LOADR and STORER operations. Constant is a named constant, which has no storage.
enum class VarKind { Local, Global, Ref, Constant };
struct VarRef {
    VarKind kind;
    Type type;
    // The slot for Local and Ref, the global's index for Global, and 0 for Constant, which uses
    // the pointer below instead.
    std::uint16_t index;
    const NamedConstant* constant;
};

// Bool counts as a number: it is held as the int 0 or 1 and takes part in arithmetic.
bool IsNumeric(Type t) {
    return t == Type::Int || t == Type::Double || t == Type::Bool;
}

// Built once for all compiles (a thread-safe static): the first overload of each name.
const std::unordered_map<std::string_view, int>& BuiltinIndex() {
    static const std::unordered_map<std::string_view, int> index = [] {
        std::unordered_map<std::string_view, int> m;
        std::size_t n = 0;
        const Builtin* b = Builtins(&n);
        // Going backwards lets an earlier overload overwrite a later one: overloads at 5, 6 and 7
        // leave 5, the index from which ChooseBuiltin starts.
        for (std::size_t i = n; i-- > 0;)
            m[b[i].name] = static_cast<int>(i); // the first overload of each name
        return m;
    }();
    return index;
}

// What a name of the program stands for at global level, found once per distinct name.
struct NameInfo {
    std::int32_t global = -1;   // global variable index
    std::int32_t function = -1; // program function index
    std::int32_t builtin = -2;  // first overload; -1 none, -2 not looked up yet
    const NamedConstant* constant = nullptr;
    // Tells a name that was looked up and is no constant from one that was not looked up yet;
    // constant is null in both cases.
    bool constantKnown = false;
};

// Compiles one program into one Code. Names are handled by their number in the lexer's table, so
// scope checks compare integers, and names_ remembers per number what the name means outside the
// locals.
class Compiler {
public:
    // Keeps references to the tokens, the Code and the options, which must outlive the object. The
    // token list must end with its End token, since last_ is its index.
    Compiler(const LexResult& lex, Code& code, const CompileOptions& options)
        : lex_(lex), t_(lex.tokens), tok_(lex.tokens.data()), last_(lex.tokens.size() - 1),
          code_(code), options_(options), names_(lex.names.Size()), stringConsts_(64) {}

    // Function 0 is made first so that it is the global code. A function definition met between
    // global statements is compiled into its own code vector, so the global code runs on across
    // it.
    void CompileProgram() {
        code_.functions.clear();
        code_.functions.emplace_back(); // the global code
        code_.functions[0].defined = true;
        code_.functions[0].line = 1;
        code_.functions[0].code.reserve(std::min<std::size_t>(t_.size() * 2, kMaxCode));
        code_.functions[0].positions.reserve(t_.size() / 4);
        code_.constants.reserve(t_.size() / 4);
        code_.constantTypes.reserve(t_.size() / 4);
        code_.globals.reserve(t_.size() / 8);
        // Must finish before a pointer into code_.functions is taken: it appends to the list,
        // which can move the elements.
        ScanSignatures();
        fs_ = FnState{};
        fs_.fn = &code_.functions[0];
        bool any = false;
        while (Cur().kind != Tok::End) {
            any = true;
            // Three tokens decide: "int f(" starts a function, while "int(x)" has the parenthesis
            // second and is a conversion inside a statement. Anything else is a global statement,
            // and a lone semicolon counts as one too.
            if (IsTypeKeyword(Cur().kind) && Peek(1).kind == Tok::Ident &&
                Peek(2).kind == Tok::LParen)
                FunctionDefinition();
            else {
                ++globalStatements_;
                Statement();
            }
        }
        if (globalStatements_ == 0) {
            CompileFailure f; // no position: there is nothing to point at
            f.status.code = formulex::FMX_E_NOGLOBALCODE;
            f.status.detail = any ? "the program defines functions only" : "the program is empty";
            throw f;
        }
        // Ends a program that runs off its last statement, and gives jumps patched to the end of
        // the code an instruction to land on.
        Emit(Op::HALT);
        Finish(code_.functions[0]);
    }

private:
    // ------------------------------------------------------------ tokens and errors

    const Token& Cur() const { return tok_[p_]; }
    // Looking ahead past the end gives the End token, so callers may test several tokens without
    // checking the length.
    const Token& Peek(std::size_t k) const { return tok_[std::min(p_ + k, last_)]; }
    // Returns the token it steps over. At the End token it stays where it is, so the parser cannot
    // run past the list.
    const Token& Advance() { return tok_[p_ < last_ ? p_++ : p_]; }
    bool Accept(Tok k) {
        if (Cur().kind != k)
            return false;
        Advance();
        return true;
    }
    void Expect(Tok k, const char* context) {
        if (Cur().kind != k) [[unlikely]]
            ExpectFailed(k, context);
        Advance();
    }
    [[noreturn, gnu::noinline, gnu::cold]] void ExpectFailed(Tok k, const char* context) {
        Fail(formulex::FMX_E_SYNTAX, Cur(),
             std::string("'") + TokText(k) + "' expected " + context + ", found " + Shown(Cur()));
    }
    // At most 40 bytes of the token are quoted, which keeps a long string literal from filling the
    // message.
    static std::string Shown(const Token& t) {
        if (t.kind == Tok::End)
            return "the end of the program";
        std::string text(t.text().substr(0, 40));
        return "'" + text + "'";
    }
    // The way out for an error found in the text. The throw leaves the parsing methods at once, so
    // code after a call of Fail may rely on the tested condition.
    [[noreturn]] void Fail(std::uint32_t code, const Token& at, std::string detail) {
        CompileFailure f;
        f.status.code = code;
        f.status.line = at.line;
        f.status.column = at.column;
        f.status.detail = std::move(detail);
        throw f;
    }

    // Guards recursion into nested statements and expressions.
    struct Nest {
        Compiler& c;
        // Statement, Assignment and Unary each take one level. A pair of parentheses therefore
        // costs two, one for the Assignment inside it and one for its Unary. When the limit is
        // passed the destructor does not run and the count stays raised, which does not matter
        // because the failure ends the compile.
        Nest(Compiler& compiler, const Token& at) : c(compiler) {
            if (++c.nesting_ > c.options_.maxNesting) [[unlikely]]
                c.NestedTooDeeply(at);
        }
        ~Nest() { --c.nesting_; }
    };

    [[noreturn, gnu::noinline, gnu::cold]] void NestedTooDeeply(const Token& at) {
        Fail(formulex::FMX_E_STACK, at, "statements or expressions are nested too deeply");
    }
    [[noreturn, gnu::noinline, gnu::cold]] void TooLarge() {
        Fail(formulex::FMX_OUTOFMEMORY, Cur(),
             "the program is too large (a function has more than 65535 code words)");
    }

    // ------------------------------------------------------------ emission

    Function& Fn() { return *fs_.fn; }
    // The offset of the next word to be emitted. Jump targets, positions and peephole marks are
    // all offsets of this kind.
    std::size_t Here() const { return fs_.fn->code.size(); }

    // The encoder's assertions fail through here, out of the way of the hot path.
    [[noreturn, gnu::noinline, gnu::cold]] static void BrokenEncoding(const char* expr) {
        std::fprintf(stderr, "%s: assertion failed: %s\n", __FILE__, expr);
        std::abort();
    }
#define EVALX_ENCODER_ASSERT(expr)                                                                 \
    do {                                                                                           \
        if (!(expr)) [[unlikely]]                                                                  \
            BrokenEncoding(#expr);                                                                 \
    } while (0)

    // A negative pops means that the table does not know the effect. CallFunction and CallBuiltin
    // therefore correct the depth after their Emit, from the number of arguments.
    void Effect(const OpInfo& info) {
        if (info.pops >= 0) {
            fs_.depth -= info.pops;
            fs_.depth += info.pushes;
        }
        EVALX_ENCODER_ASSERT(fs_.depth >= 0);
        fs_.maxDepth = std::max(fs_.maxDepth, fs_.depth);
    }

    // For operations without an operand. lastOp is set to the offset of the new instruction, which
    // the peepholes go by.
    void Emit(Op op) {
        const OpInfo& info = Info(op);
        EVALX_ENCODER_ASSERT(info.layout == Layout::NONE);
        std::vector<std::uint16_t>& c = Fn().code;
        if (c.size() + 2 > kMaxCode) [[unlikely]]
            TooLarge();
        fs_.lastOp = c.size();
        c.push_back(static_cast<std::uint16_t>(op));
        Effect(info);
    }

    void Emit(Op op, long operand) {
        const OpInfo& info = Info(op);
        EVALX_ENCODER_ASSERT(info.layout != Layout::NONE);
        // The encoder's guard: every operand fits its 16-bit field.
        if (info.layout == Layout::IMM)
            EVALX_ENCODER_ASSERT(operand >= -32768 && operand <= 32767);
        else
            EVALX_ENCODER_ASSERT(operand >= 0 && operand <= 65535);
        std::vector<std::uint16_t>& c = Fn().code;
        // With 65533 words present, two more give 65535. An offset just past the last word then
        // still fits a 16-bit jump operand.
        if (c.size() + 2 > kMaxCode) [[unlikely]]
            TooLarge();
        fs_.lastOp = c.size();
        c.push_back(static_cast<std::uint16_t>(op));
        // A negative immediate is stored in two's complement: -3 becomes the word 65533, and
        // readers of an IMM operand turn it back.
        c.push_back(static_cast<std::uint16_t>(operand & 0xFFFF));
        Effect(info);
    }

    // A jump whose target is patched later; returns the operand's offset.
    std::size_t EmitJump(Op op) {
        // The 0 only holds the place. The returned offset has to reach PatchHere, or the jump
        // would go to the start of the function.
        Emit(op, 0);
        return Here() - 1;
    }
    // A position that jumps may reach: peepholes must not look across it.
    std::size_t Label() {
        // In "double x = c ? 1 : 2;" the code ends with the push of 2, but the other branch
        // arrives here as well. Folding that push into 2.0 would leave the 1 unconverted; with the
        // marks cleared, Convert emits an I2D that both paths run through.
        fs_.lastOp = fs_.lastConst = SIZE_MAX;
        return Here();
    }
    // operand is the offset returned by EmitJump. The target is the next instruction to be
    // emitted, so this is called just before the code that the jump should reach.
    void PatchHere(std::size_t operand) {
        std::size_t target = Label();
        KV_ASSERT(target <= 65535);
        Fn().code[operand] = static_cast<std::uint16_t>(target);
    }

    void MarkPos(const Token& at) {
        // A second mark at the same offset replaces the first, which has no code of its own: the
        // condition of "while (1)" is dropped, and the first statement of the body takes over its
        // offset. A mark that repeats the last line and column adds no entry.
        auto& pos = Fn().positions;
        std::uint32_t off = static_cast<std::uint32_t>(Here());
        if (!pos.empty() && pos.back().offset == off)
            pos.back() = {off, at.line, at.column};
        else if (pos.empty() || pos.back().line != at.line || pos.back().column != at.column)
            pos.push_back({off, at.line, at.column});
    }

    // ------------------------------------------------------------ constants

    std::size_t AddConstant(Slot v, Type type, const Token& at) {
        if (code_.constants.size() >= kMaxIndex)
            Fail(formulex::FMX_OUTOFMEMORY, at,
                 "the program is too large (more than 65535 constants)");
        // Values and types grow together: LastConstant and the disassembler read the type of a
        // constant at the index of its value.
        code_.constants.push_back(v);
        code_.constantTypes.push_back(type);
        return code_.constants.size() - 1;
    }

    // Values that fit 16 bits travel in the instruction; others go to the pool, once per distinct
    // value. 100 becomes PUSH_I 100, while 40000 takes a pool slot that each later 40000 uses
    // again.
    void PushInt(std::int32_t v, const Token& at) {
        if (v >= -32768 && v <= 32767) {
            std::size_t at0 = Here();
            Emit(Op::PUSH_I, v);
            // Emit has just set lastOp to the same offset, and that equality is what LastConstant
            // tests.
            fs_.lastConst = at0;
            return;
        }
        auto it = intConsts_.find(v);
        std::size_t k;
        if (it != intConsts_.end())
            k = it->second;
        else {
            Slot s;
            // Clears the whole slot first, because i covers only four of its eight bytes.
            s.d = 0;
            s.i = v;
            k = intConsts_[v] = AddConstant(s, Type::Int, at);
        }
        std::size_t at0 = Here();
        Emit(Op::PUSH_K, static_cast<long>(k));
        fs_.lastConst = at0;
    }

    // Doubles are not shared in the pool: a look-up costs more than the slot it saves.
    void PushDouble(double v, const Token& at) {
        Slot s;
        s.d = v;
        std::size_t k = AddConstant(s, Type::Double, at);
        std::size_t at0 = Here();
        Emit(Op::PUSH_K, static_cast<long>(k));
        fs_.lastConst = at0;
    }

    // Equal string constants share one slot; the table's keys are the constants' own bytes.
    void PushString(std::string_view v, const Token& at) {
        std::uint32_t hash = NameTable::Hash(v);
        bool added = false;
        // The hash is computed once and handed to the table. added tells a new text, which needs a
        // copy and a pool slot, from one already known.
        std::uint32_t id = stringConsts_.Add(v, hash, &added);
        if (added) {
            Slot s;
            s.s = code_.NewConstantString(v);
            // Point the entry at the copy: the text v may be a temporary.
            stringConsts_.Rekey(id, s.s->View());
            // One slot number is appended per new entry, so stringSlots_ can be indexed by the
            // table's id. This counts on the ids running 0, 1, 2 in the order of adding.
            stringSlots_.push_back(static_cast<std::uint32_t>(AddConstant(s, Type::String, at)));
        }
        // lastConst is not set, so a string push is not taken for a constant by the folding code.
        Emit(Op::PUSH_KS, static_cast<long>(stringSlots_[id]));
    }

    // The value of the constant push that ends the code, if the code ends with one.
    bool LastConstant(Type type, double* value) {
        // Both tests are needed: the first rules out a code position after a label, the second a
        // constant that other instructions already follow.
        if (fs_.lastConst == SIZE_MAX || fs_.lastConst != fs_.lastOp)
            return false;
        const auto& c = Fn().code;
        Op op = static_cast<Op>(c[fs_.lastConst]);
        std::uint16_t operand = c[fs_.lastConst + 1];
        // PUSH_I does not say whether it stands for an int or a bool, so the caller's type
        // decides. The word is read as signed, so that 65533 comes back as -3.
        if (op == Op::PUSH_I && (type == Type::Int || type == Type::Bool)) {
            *value = static_cast<std::int16_t>(operand);
            return true;
        }
        // Here the pool's type must match, since the wrong member of the slot would be read
        // otherwise. An int fits a double exactly, so returning it as one loses nothing.
        if (op == Op::PUSH_K && code_.constantTypes[operand] == type) {
            *value = type == Type::Double ? code_.constants[operand].d : code_.constants[operand].i;
            return true;
        }
        return false;
    }
    // Valid only right after LastConstant returned true. The pool entry of a PUSH_K stays behind,
    // and maxDepth keeps the depth that the push reached, which leaves maxStack at most too large.
    void DropLastConstant() {
        Fn().code.resize(fs_.lastConst);
        fs_.depth -= 1;
        fs_.lastOp = fs_.lastConst = SIZE_MAX;
    }

    // ------------------------------------------------------------ types and conversions

    // The value of a void call used where a value is needed: one error wherever it is used
    // (an operand, a condition, an initialiser, an assignment, an argument, a returned value).
    void RequireValue(Type t, const Token& at, std::string_view what) {
        if (t == Type::Void)
            Fail(formulex::FMX_E_EXPRESSION, at, std::string(what) + " has no value");
    }

    // Implicit conversion of the value on top from one type to another; fails with code.
    // what and name describe the place for the error text ("in the assignment to", "x").
    void Convert(Type from, Type to, std::uint32_t code, const Token& at, const char* what,
                 std::string_view name = {}, int argument = 0) {
        if (from == to)
            return;
        double v;
        // Strings and void convert to nothing. The void case goes first through RequireValue,
        // whose message is clearer than one about a conversion.
        if (from == Type::Void || to == Type::Void || from == Type::String || to == Type::String) {
            // Builds the end of the message from its parts: "for argument", 2 and "f" give "for
            // argument 2 of 'f'".
            std::string place = what;
            if (argument > 0)
                place += " " + std::to_string(argument) + " of";
            if (!name.empty())
                place += " '" + std::string(name) + "'";
            RequireValue(from, at, "the expression" + (place.empty() ? "" : " " + place));
            Fail(code, at,
                 std::string("cannot convert ") + TypeName(from) + " to " + TypeName(to) +
                     (place.empty() ? "" : " " + place));
        }
        if (to == Type::Double) { // from int or bool
            // "double x = 3;" drops the PUSH_I 3 and pushes 3.0 from the pool, so no conversion is
            // left for the run.
            if (LastConstant(from, &v)) {
                DropLastConstant();
                PushDouble(v, at);
            } else
                Emit(Op::I2D);
        } else if (to == Type::Int) {
            // A bool is already held as the int 0 or 1, so nothing is emitted.
            if (from == Type::Bool)
                return;
            if (LastConstant(Type::Double, &v)) { // the declaration "int n = 100.00000000;"
                DropLastConstant();
                PushInt(DoubleToInt(v), at);
            } else
                Emit(Op::D2I);
        } else { // to bool
            // Any nonzero constant becomes 1, so 2 and 0.5 both push 1. A bool slot must hold 0 or
            // 1, not just something nonzero.
            if (LastConstant(from, &v)) {
                DropLastConstant();
                PushInt(v != 0 ? 1 : 0, at);
            } else
                Emit(from == Type::Int ? Op::I2B : Op::D2B);
        }
    }

    // A condition for JMPF/JMPT: ints test as they are, doubles become bools.
    void ConditionForJump(Type t, const Token& at) {
        if (t == Type::Bool || t == Type::Int)
            return;
        if (t == Type::Double) {
            Emit(Op::D2B);
            return;
        }
        RequireValue(t, at, "the condition");
        Fail(formulex::FMX_E_TYPE, at, std::string("a condition cannot be of type ") + TypeName(t));
    }
    // Logical operands must become 0 or 1, since the value of one can be left as the result: "2 &&
    // 5" has to give 1, not 5. A string is refused here, so that the message speaks of a logical
    // operand and not of a conversion.
    void ToBoolValue(Type t, const Token& at) {
        RequireValue(t, at, "a logical operand");
        if (t == Type::String)
            Fail(formulex::FMX_E_TYPE, at,
                 std::string("a logical operand cannot be of type ") + TypeName(t));
        Convert(t, Type::Bool, formulex::FMX_E_TYPE, at, "");
    }

    // ------------------------------------------------------------ variables

    static std::uint32_t NameOf(const Token& t) { return static_cast<std::uint32_t>(t.ival); }

    // The first question about a name searches the table and the answer is kept, including -1 for
    // none, so later uses cost one array access.
    std::int32_t BuiltinOf(std::uint32_t name) {
        NameInfo& n = names_[name];
        if (n.builtin == -2) {
            auto b = BuiltinIndex().find(lex_.names.Name(name));
            n.builtin = b == BuiltinIndex().end() ? -1 : b->second;
        }
        return n.builtin;
    }

    // Looks among the locals from the newest back, then the globals, then the named constants, so
    // an inner name hides an outer one. A global is found only after its declaration has been
    // compiled: a function standing before it in the text does not see it. Functions are not
    // looked up here. Returns false without an error, which ExpressionStatement relies on.
    bool Resolve(const Token& name, VarRef& out) {
        std::uint32_t id = NameOf(name);
        for (std::size_t i = fs_.locals.size(); i-- > 0;) {
            const Local& l = fs_.locals[i];
            if (l.name == id) {
                out = {l.byRef ? VarKind::Ref : VarKind::Local, l.type, l.slot, nullptr};
                return true;
            }
        }
        NameInfo& n = names_[id];
        if (n.global >= 0) {
            auto g = static_cast<std::uint16_t>(n.global);
            out = {VarKind::Global, code_.globals[g].type, g, nullptr};
            return true;
        }
        if (!n.constantKnown) {
            n.constant = FindConstant(lex_.names.Name(id));
            n.constantKnown = true;
        }
        if (n.constant) {
            out = {VarKind::Constant, n.constant->type, 0, n.constant};
            return true;
        }
        return false;
    }

    VarRef MustResolve(const Token& name) {
        VarRef v;
        if (!Resolve(name, v))
            Fail(formulex::FMX_E_UNDECLARED, name, "'" + std::string(name.text()) + "'");
        return v;
    }

    // A constant can be hidden: after a global with the same name is declared, Resolve finds the
    // global first and the assignment is accepted.
    VarRef MustAssignable(const Token& name) {
        VarRef v = MustResolve(name);
        if (v.kind == VarKind::Constant)
            Fail(formulex::FMX_E_EXPRESSION, name,
                 "'" + std::string(name.text()) + "' is a constant");
        return v;
    }

    // Strings have operations of their own because their references are counted. A named constant
    // is pushed like a literal, so it can be folded into conversions and negation as well.
    void Load(const VarRef& v, const Token& at) {
        bool s = v.type == Type::String;
        switch (v.kind) {
        case VarKind::Local:
            Emit(s ? Op::LOADL_S : Op::LOADL, v.index);
            break;
        case VarKind::Global:
            Emit(s ? Op::LOADG_S : Op::LOADG, v.index);
            break;
        case VarKind::Ref:
            Emit(s ? Op::LOADR_S : Op::LOADR, v.index);
            break;
        case VarKind::Constant:
            if (v.type == Type::Double)
                PushDouble(v.constant->d, at);
            else
                PushInt(v.constant->i, at);
            break;
        }
    }

    // With keep the stored value stays on the stack as the value of the assignment; without it the
    // store takes the value away. v must not be a Constant, which would fall into the branch for
    // references; callers get v from MustAssignable.
    void Store(const VarRef& v, bool keep) {
        bool s = v.type == Type::String;
        Op op;
        switch (v.kind) {
        case VarKind::Local:
            op = s ? (keep ? Op::STOREL_SK : Op::STOREL_S) : (keep ? Op::STOREL_K : Op::STOREL);
            break;
        case VarKind::Global:
            op = s ? (keep ? Op::STOREG_SK : Op::STOREG_S) : (keep ? Op::STOREG_K : Op::STOREG);
            break;
        default:
            op = s ? (keep ? Op::STORER_SK : Op::STORER_S) : (keep ? Op::STORER_K : Op::STORER);
            break;
        }
        Emit(op, v.index);
    }

    // Slots are handed out in order and not reused. Parameters are added first and so take slots 0
    // to n-1. The name comes into scope here, and the slot starts out with whatever the caller
    // stores in it.
    std::uint16_t NewLocal(const Token& at, Type type, bool byRef) {
        Function& f = Fn();
        if (f.localCount >= kMaxIndex)
            Fail(formulex::FMX_OUTOFMEMORY, at,
                 "the program is too large (more than 65535 local variables)");
        std::uint16_t slot = f.localCount++;
        std::uint32_t name = NameOf(at);
        f.localNames.emplace_back(lex_.names.Name(name));
        // These slots are released when the function returns. A by-reference string is left out,
        // since its slot holds a reference and the string belongs to another variable.
        if (type == Type::String && !byRef)
            f.stringSlots.push_back(slot);
        fs_.locals.push_back({name, type, byRef, slot, fs_.scope});
        return slot;
    }

    void OpenScope() { ++fs_.scope; }
    // Removes the names of the innermost scope. Nothing is emitted for it: a string in such a slot
    // stays until it is overwritten or the function returns.
    void CloseScope() {
        while (!fs_.locals.empty() && fs_.locals.back().depth >= fs_.scope)
            fs_.locals.pop_back();
        --fs_.scope;
    }

    // ------------------------------------------------------------ signatures

    // type name ( [type [&] name {, type [&] name}] ) {   at brace depth 0
    // The lexer lists the places where the first three tokens fit.
    void ScanSignatures() {
        // i is at the return type, i + 1 at the name and i + 2 at the parenthesis, so the
        // parameters begin at i + 3. A header that does not fit is passed over in silence;
        // FunctionDefinition parses it again and reports the error where it belongs.
        for (std::uint32_t i : lex_.definitions) {
            Tok k = t_[i].kind;
            Function f;
            f.name = std::string(t_[i + 1].text());
            f.returnType = TypeOfKeyword(k);
            f.line = t_[i + 1].line;
            std::size_t j = i + 3;
            bool ok = true;
            // The walk cannot leave the token list: the End token is no type, identifier or comma,
            // so it stops the loop.
            if (t_[j].kind != Tok::RParen) {
                while (true) {
                    if (!IsTypeKeyword(t_[j].kind) || t_[j].kind == Tok::KwVoid) {
                        ok = false;
                        break;
                    }
                    Param p{"", TypeOfKeyword(t_[j].kind), false};
                    ++j;
                    if (t_[j].kind == Tok::Amp) {
                        p.byRef = true;
                        ++j;
                    }
                    if (t_[j].kind != Tok::Ident) {
                        ok = false;
                        break;
                    }
                    p.name = std::string(t_[j].text());
                    f.params.push_back(std::move(p));
                    ++j;
                    if (t_[j].kind == Tok::Comma) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            if (!ok || t_[j].kind != Tok::RParen ||
                t_[j + 1 < t_.size() ? j + 1 : j].kind != Tok::LBrace)
                continue;
            std::uint32_t id = NameOf(t_[i + 1]);
            // The first definition of a name keeps its entry, and the name of a built-in gets
            // none, so a call cannot mean two functions.
            if (names_[id].function >= 0 || BuiltinOf(id) >= 0)
                continue; // the definition pass reports the second definition
            if (code_.functions.size() >= kMaxIndex || f.params.size() > kMaxParams)
                continue; // reported by the definition pass
            // The number is the index the function gets in the next line. It is at least 1, since
            // 0 is the global code. defined stays false until the definition is reached.
            names_[id].function = static_cast<std::int32_t>(code_.functions.size());
            code_.functions.push_back(std::move(f));
        }
    }

    // ------------------------------------------------------------ functions

    // function := type name '(' [param {',' param}] ')' block
    void FunctionDefinition() {
        Type ret = TypeOfKeyword(Advance().kind);
        const Token& name = Advance();
        if (BuiltinOf(NameOf(name)) >= 0)
            Fail(formulex::FMX_E_FUNCDEFINED, name,
                 "'" + std::string(name.text()) + "' is a built-in function");
        // ScanSignatures has entered the first definition. When a second one arrives, defined is
        // already set by the first.
        std::int32_t known = names_[NameOf(name)].function;
        if (known >= 0 && code_.functions[static_cast<std::size_t>(known)].defined)
            Fail(formulex::FMX_E_FUNCDEFINED, name, "'" + std::string(name.text()) + "'");
        Expect(Tok::LParen, "after the function name");
        std::vector<Param> params;
        std::vector<const Token*> paramTokens;
        if (Cur().kind != Tok::RParen) {
            while (true) {
                if (!IsTypeKeyword(Cur().kind) || Cur().kind == Tok::KwVoid)
                    Fail(formulex::FMX_E_SYNTAX, Cur(),
                         "parameter type expected, found " + Shown(Cur()));
                Param p{"", TypeOfKeyword(Advance().kind), false};
                if (Accept(Tok::Amp))
                    p.byRef = true;
                if (Cur().kind != Tok::Ident)
                    Fail(formulex::FMX_E_SYNTAX, Cur(),
                         "parameter name expected, found " + Shown(Cur()));
                // Names are compared by number. The list is short, as more than 64 parameters are
                // refused below.
                for (const Token* other : paramTokens)
                    if (other->ival == Cur().ival)
                        Fail(formulex::FMX_E_REDECLARED, Cur(),
                             "parameter '" + std::string(Cur().text()) + "'");
                paramTokens.push_back(&Cur());
                p.name = std::string(Advance().text());
                params.push_back(std::move(p));
                if (params.size() > kMaxParams)
                    Fail(formulex::FMX_OUTOFMEMORY, Cur(), "more than 64 parameters");
                if (!Accept(Tok::Comma))
                    break;
            }
        }
        Expect(Tok::RParen, "after the parameters");
        if (Cur().kind != Tok::LBrace)
            Fail(formulex::FMX_E_SYNTAX, Cur(),
                 "'{' expected to begin the function body, found " + Shown(Cur()));
        // The header is well formed by now, and a built-in's name or too many parameters were
        // refused above, so a missing entry means that the function list was full.
        if (known < 0)
            Fail(formulex::FMX_OUTOFMEMORY, name, "the program is too large (too many functions)");
        std::size_t index = static_cast<std::size_t>(known);
        Function& f = code_.functions[index];
        f.defined = true;
        f.returnType = ret;
        f.params = params;

        // The global code is interrupted in the middle: its depth, locals and peephole marks are
        // set aside and come back after the body. The function starts with an empty state, so it
        // sees no local and no loop of the global code.
        FnState saved = std::move(fs_);
        fs_ = FnState{};
        fs_.index = index;
        fs_.fn = &code_.functions[index];
        fs_.isMain = false;
        // Done before the body opens its scope, so the parameters get depth 0, by which
        // CheckNewName knows them, and the slots 0, 1, 2 in order.
        for (std::size_t i = 0; i < params.size(); ++i)
            NewLocal(*paramTokens[i], params[i].type, params[i].byRef);
        const Token& open = Cur();
        bool returns = Block(true);
        // A path may reach the closing brace. A void function returns there by the added RETV; for
        // another type it is an error, reported at the opening brace.
        if (!returns) {
            if (ret != Type::Void)
                Fail(formulex::FMX_E_NORETURN, open, "function '" + std::string(name.text()) + "'");
            Emit(Op::RETV);
        }
        Finish(code_.functions[index]);
        fs_ = std::move(saved);
    }

    void Finish(Function& f) {
        f.maxStack = static_cast<std::uint16_t>(std::min(fs_.maxDepth, 65535));
    }

    // ------------------------------------------------------------ statements

    // Returns true when the statement always ends in a return.
    bool Statement() {
        // Counts one level for as long as the statement is being parsed, so that deeply nested
        // text ends in an error and not in an exhausted stack.
        Nest nest(*this, Cur());
        const Token& at = Cur();
        switch (at.kind) {
        case Tok::LBrace:
            return Block(false);
        case Tok::KwIf:
            return If();
        case Tok::KwWhile:
            return While();
        case Tok::KwDo:
            return DoWhile();
        case Tok::KwFor:
            return For();
        case Tok::KwBreak:
        case Tok::KwContinue:
            BreakContinue();
            return false;
        // The only simple statement that counts as returning. Blocks, branches and loops work out
        // their answer from the statements inside them.
        case Tok::KwReturn:
            Return();
            return true;
        case Tok::Semicolon:
            Advance();
            return false;
        default:
            break;
        }
        // "int(x);" begins with a type but is a conversion, so it goes on to ExpressionStatement.
        if (IsTypeKeyword(at.kind) && Peek(1).kind != Tok::LParen) {
            // CompileProgram and Block test for this before they call Statement, so it catches a
            // definition standing alone as the body of a branch or loop.
            if (Peek(1).kind == Tok::Ident && Peek(2).kind == Tok::LParen)
                Fail(formulex::FMX_E_SYNTAX, at, "a function can be defined at global scope only");
            Declaration();
            Expect(Tok::Semicolon, "after the declaration");
            return false;
        }
        ExpressionStatement();
        Expect(Tok::Semicolon, "after the statement");
        return false;
    }

    // block := '{' {statement} '}'
    bool Block(bool functionBody) {
        const Token& open = Cur();
        Expect(Tok::LBrace, "");
        OpenScope();
        bool returns = false;
        while (Cur().kind != Tok::RBrace) {
            // Reported at the opening brace, which says more than the end of the program would.
            if (Cur().kind == Tok::End)
                Fail(formulex::FMX_E_SYNTAX, open, "'{' is not closed");
            if (IsTypeKeyword(Cur().kind) && Peek(1).kind == Tok::Ident &&
                Peek(2).kind == Tok::LParen)
                Fail(formulex::FMX_E_SYNTAX, Cur(),
                     "a function can be defined at global scope only");
            // Statements after a return are still compiled and checked. One returning statement is
            // enough for the block to count as returning.
            returns |= Statement();
        }
        Advance();
        CloseScope();
        (void)functionBody;
        return returns;
    }

    // Gives a body without braces a scope of its own. In "if (a) int x = 1;" the x ends with the
    // statement, and in the global code it becomes a local, not a global.
    bool ScopedStatement() {
        OpenScope();
        bool r = Statement();
        CloseScope();
        return r;
    }

    // declaration := type name ['=' expression] {',' name ['=' expression]}
    void Declaration() {
        const Token& typeTok = Advance();
        Type type = TypeOfKeyword(typeTok.kind);
        if (type == Type::Void)
            Fail(formulex::FMX_E_SYNTAX, typeTok, "a variable cannot be void");
        while (true) {
            const Token& name = Cur();
            if (name.kind != Tok::Ident)
                Fail(formulex::FMX_E_SYNTAX, name, "variable name expected, found " + Shown(name));
            Advance();
            // Only a declaration outside all blocks of the global code makes a global. The
            // variable of a "for" there is a local, because For opens a scope first.
            bool global = fs_.isMain && fs_.scope == 0;
            CheckNewName(name, global);
            MarkPos(name);
            bool init = Accept(Tok::Assign);
            // The initialiser is compiled before the name is entered. In an inner block "int x =
            // x;" therefore reads the outer x.
            if (init) {
                Type t = Initialiser();
                Convert(t, type, formulex::FMX_E_TYPE, name, "in the declaration of", name.text());
            }
            if (global) {
                if (code_.globals.size() >= kMaxIndex)
                    Fail(formulex::FMX_OUTOFMEMORY, name,
                         "the program is too large (more than 65535 global variables)");
                std::uint16_t g = static_cast<std::uint16_t>(code_.globals.size());
                code_.globals.push_back({std::string(name.text()), type});
                names_[NameOf(name)].global = g;
                // A global without an initialiser emits no store, unlike a local.
                if (init)
                    Emit(type == Type::String ? Op::STOREG_S : Op::STOREG, g);
            } else {
                // A local is stored in either case, so a declaration in a loop body starts from
                // its default on each pass and not from the value of the last one.
                if (!init)
                    PushDefault(type, name);
                std::uint16_t slot = NewLocal(name, type, false);
                Emit(type == Type::String ? Op::STOREL_S : Op::STOREL, slot);
            }
            if (!Accept(Tok::Comma))
                break;
        }
    }

    // An initialiser that is one constant, as in the declarations the CAM code writes
    // ("= 0.750000;", "= -3;", "= \"text\";"), takes the short road to the code that
    // Expression() emits for it. Near the nesting limit the long road keeps its error.
    Type Initialiser() {
        std::size_t k = Cur().kind == Tok::Minus ? 1 : 0;
        Tok lit = Peek(k).kind;
        Tok after = Peek(k + 1).kind;
        // The long road goes through Assignment, Unary and, after a minus, a second Unary: three
        // levels. The token after the literal must end the initialiser, so "1 + 2" and "\"a\"
        // \"b\"" are left to Expression.
        if ((after == Tok::Semicolon || after == Tok::Comma) &&
            nesting_ + 3 <= options_.maxNesting) {
            if (lit == Tok::IntLit || lit == Tok::DoubleLit)
                return k == 0 ? Primary() : Unary();
            if (lit == Tok::StringLit && k == 0)
                return Primary();
        }
        return Expression();
    }

    // A global clashes only with another global. A local clashes with names of its own scope; one
    // from an outer scope is merely hidden.
    void CheckNewName(const Token& name, bool global) {
        std::uint32_t id = NameOf(name);
        if (global) {
            if (names_[id].global >= 0)
                Fail(formulex::FMX_E_REDECLARED, name, "'" + std::string(name.text()) + "'");
            return;
        }
        for (std::size_t i = fs_.locals.size(); i-- > 0;) {
            const Local& l = fs_.locals[i];
            // Depth does not decrease along the list, so the first local of an outer scope ends
            // the search.
            if (l.depth < fs_.scope)
                break;
            if (l.name == id)
                Fail(formulex::FMX_E_REDECLARED, name, "'" + std::string(name.text()) + "'");
        }
        // A function's outermost block may not hide one of its parameters.
        if (!fs_.isMain && fs_.scope == 1)
            for (const Local& l : fs_.locals)
                if (l.depth == 0 && l.name == id)
                    Fail(formulex::FMX_E_PARAMDECLARED, name, "'" + std::string(name.text()) + "'");
    }

    // Bool and int share the 0. The default goes through the same push as a literal, so the
    // following store finds one value of the declared type.
    void PushDefault(Type type, const Token& at) {
        if (type == Type::Double)
            PushDouble(0.0, at);
        else if (type == Type::String)
            PushString(std::string(), at);
        else
            PushInt(0, at);
    }

    // An expression whose value is dropped; end is the token that follows it.
    void ExpressionStatement(Tok end = Tok::Semicolon) {
        const Token& at = Cur();
        MarkPos(at);
        // i++; i--; ++i; --i; on an int local: one instruction.
        const Token* name = nullptr;
        Tok incdec = Tok::End;
        if (at.kind == Tok::Ident &&
            (Peek(1).kind == Tok::PlusPlus || Peek(1).kind == Tok::MinusMinus) &&
            Peek(2).kind == end) {
            name = &at;
            incdec = Peek(1).kind;
        } else if ((at.kind == Tok::PlusPlus || at.kind == Tok::MinusMinus) &&
                   Peek(1).kind == Tok::Ident && Peek(2).kind == end) {
            name = &Peek(1);
            incdec = at.kind;
        }
        if (name) {
            VarRef v;
            // Resolve is used instead of MustResolve because an unknown name, a global, a
            // reference or a double just takes the general way below, which also reports the
            // errors.
            if (Resolve(*name, v) && v.kind == VarKind::Local && v.type == Type::Int) {
                Advance();
                Advance();
                Emit(incdec == Tok::PlusPlus ? Op::INCL : Op::DECL, v.index);
                return;
            }
        }
        Type t = Expression();
        // A call of a void function left nothing on the stack, so there is nothing to drop.
        if (t == Type::Void)
            return;
        // An assignment used as a statement keeps nothing: turn its keeping store into a plain one.
        if (fs_.lastOp != SIZE_MAX) {
            auto& c = Fn().code;
            // For "x = 5;" with a local int the code ends in STOREL_K; it becomes STOREL, and no
            // POP is needed. After a label lastOp is unset, so a store in one branch of "?:" is
            // left alone.
            Op last = static_cast<Op>(c[fs_.lastOp]);
            Op plain = Op::NOP;
            switch (last) {
            case Op::STOREL_K:
                plain = Op::STOREL;
                break;
            case Op::STOREL_SK:
                plain = Op::STOREL_S;
                break;
            case Op::STOREG_K:
                plain = Op::STOREG;
                break;
            case Op::STOREG_SK:
                plain = Op::STOREG_S;
                break;
            case Op::STORER_K:
                plain = Op::STORER;
                break;
            case Op::STORER_SK:
                plain = Op::STORER_S;
                break;
            default:
                break;
            }
            if (plain != Op::NOP) {
                c[fs_.lastOp] = static_cast<std::uint16_t>(plain);
                // Effect counted the value that the keeping store leaves; the plain store leaves
                // none.
                fs_.depth -= 1;
                return;
            }
        }
        // Reached when the value does not come from a store, as in "f(1);", or is the old value
        // that "g++;" leaves. Strings take a pop of their own because they are counted.
        Emit(t == Type::String ? Op::POP_S : Op::POP);
    }

    // if := 'if' '(' expression ')' statement ['else' statement]
    // A chain "else if" is compiled in this loop, not by recursion, so a long chain of
    // cases does not count as nesting.
    bool If() {
        std::vector<std::size_t> ends;
        // Stays true only while each branch so far returns. It matters only when the chain ends in
        // a plain else.
        bool allReturn = true;
        while (true) {
            Advance(); // if
            Expect(Tok::LParen, "after 'if'");
            const Token& at = Cur();
            MarkPos(at);
            ConditionForJump(Expression(), at);
            Expect(Tok::RParen, "after the condition");
            std::size_t skip = EmitJump(Op::JMPF);
            allReturn &= ScopedStatement();
            // Without an else the condition may fail and control goes on, so the statement does
            // not count as returning, whatever its branches do.
            if (!Accept(Tok::KwElse)) {
                PatchHere(skip);
                for (std::size_t e : ends)
                    PatchHere(e);
                return false;
            }
            // The jump over the remaining branches must be emitted before skip is patched: a false
            // condition then lands after that jump, at the start of the next branch.
            ends.push_back(EmitJump(Op::JMP));
            PatchHere(skip);
            // Cur is still at the second "if", which the Advance at the top of the loop takes.
            if (Cur().kind == Tok::KwIf)
                continue;
            allReturn &= ScopedStatement();
            for (std::size_t e : ends)
                PatchHere(e);
            return allReturn;
        }
    }

    // while := 'while' '(' expression ')' statement
    bool While() {
        const Token& kw = Advance();
        Expect(Tok::LParen, "after 'while'");
        // The back jump and each continue land here, in front of the condition. Being a label, it
        // also keeps the condition from being folded with code before the loop.
        std::size_t head = Label();
        const Token& at = Cur();
        MarkPos(at);
        ConditionForJump(Expression(), at);
        Expect(Tok::RParen, "after the condition");
        bool forever = false;
        std::size_t exit = SIZE_MAX;
        double v;
        // The condition is exactly one constant push when the code grew by two words and ends in
        // one. "while (true)" passes as well, since a bool is pushed by PUSH_I too. "while (0)"
        // keeps its test.
        if (Here() == head + 2 && LastConstant(Type::Int, &v) && v != 0) {
            DropLastConstant(); // while (1): no test
            forever = true;
        } else
            exit = EmitJump(Op::JMPF);
        fs_.loops.push_back(Loop{});
        fs_.loops.back().continueTarget = head;
        fs_.loops.back().continueKnown = true;
        ScopedStatement();
        // Gives the back jump the position of the keyword; it would otherwise count as part of the
        // last statement of the body.
        MarkPos(kw);
        Emit(Op::LOOP, static_cast<long>(head));
        if (exit != SIZE_MAX)
            PatchHere(exit);
        // EndLoop must stand first: it patches the breaks and closes the loop, and && would skip
        // it for a loop with a test. An endless loop without a break counts as returning, because
        // control does not get past it.
        return EndLoop() == false && forever;
    }

    // Patches the breaks of the innermost loop; returns whether it had any.
    bool EndLoop() {
        // Breaks are patched to the current end of the code, so this has to follow the back jump.
        Loop loop = std::move(fs_.loops.back());
        fs_.loops.pop_back();
        for (std::size_t b : loop.breaks)
            PatchHere(b);
        return loop.hadBreak;
    }

    // do := 'do' statement 'while' '(' expression ')' ';'
    bool DoWhile() {
        const Token& kw = Advance();
        std::size_t head = Label();
        fs_.loops.push_back(Loop{});
        bool r = ScopedStatement();
        // A continue in the body goes to the condition, which starts here, so these are patched
        // before it is compiled.
        for (std::size_t c : fs_.loops.back().continues)
            PatchHere(c);
        Expect(Tok::KwWhile, "after the body of 'do'");
        Expect(Tok::LParen, "after 'while'");
        const Token& at = Cur();
        MarkPos(at);
        ConditionForJump(Expression(), at);
        Expect(Tok::RParen, "after the condition");
        Expect(Tok::Semicolon, "after 'do ... while (...)'");
        MarkPos(kw);
        // LOOPT takes the condition and goes back to the body when it is true; otherwise control
        // falls out of the loop.
        Emit(Op::LOOPT, static_cast<long>(head));
        bool hadBreak = EndLoop();
        // The body runs at least once, so its return counts, unless a break may leave before it.
        return r && !hadBreak;
    }

    // for := 'for' '(' [declaration | expression] ';' [expression] ';' [expression] ')' statement
    //
    // Laid out as: init; JMP cond; step: <step>; cond: <cond>; JMPF end; <body>; LOOP step; end:
    // so the step needs no moving although it comes before the body in the text.
    bool For() {
        const Token& kw = Advance();
        Expect(Tok::LParen, "after 'for'");
        // Holds the variable declared in the initialisation, which so ends with the loop. The body
        // opens another scope inside this one.
        OpenScope();
        if (!Accept(Tok::Semicolon)) {
            if (IsTypeKeyword(Cur().kind) && Peek(1).kind != Tok::LParen)
                Declaration();
            else
                ExpressionStatement();
            Expect(Tok::Semicolon, "after the initialisation of 'for'");
        }
        // The tokens of the condition and the step are only skipped at first, and their starts
        // remembered. Later p_ is set back to compile them in the order in which the code needs
        // them.
        std::size_t condStart = p_;
        while (Cur().kind != Tok::Semicolon && Cur().kind != Tok::End)
            Advance();
        Expect(Tok::Semicolon, "after the condition of 'for'");
        std::size_t stepStart = p_;
        // Counts parentheses, so that in "i = f(i)" the one closing the call is not taken for the
        // end of the step.
        int parens = 0;
        while (Cur().kind != Tok::End && !(Cur().kind == Tok::RParen && parens == 0)) {
            if (Cur().kind == Tok::LParen)
                ++parens;
            else if (Cur().kind == Tok::RParen)
                --parens;
            Advance();
        }
        Expect(Tok::RParen, "after the step of 'for'");
        std::size_t bodyStart = p_;

        bool hasStep = t_[stepStart].kind != Tok::RParen;
        // With local ints, "for (i = 0; i < 3; ++i) s += i;" gives the init at 0, JMP at 4, the
        // step at 6, the condition at 8 with its JMPF at 13, the body at 15 and LOOP at 22. JMP
        // goes to 8 on the first pass, LOOP to 6 on later ones, and JMPF to 24. Without a step the
        // first jump is not needed.
        std::size_t toCond = hasStep ? EmitJump(Op::JMP) : SIZE_MAX;
        std::size_t step = Label();
        if (hasStep) {
            p_ = stepStart;
            ExpressionStatement(Tok::RParen);
            // The step must end at the parenthesis found by the skipping above; tokens left over
            // are an error.
            if (Cur().kind != Tok::RParen)
                Fail(formulex::FMX_E_SYNTAX, Cur(),
                     "')' expected after the step of 'for', found " + Shown(Cur()));
            PatchHere(toCond);
        }
        p_ = condStart;
        std::size_t exit = SIZE_MAX;
        // Only an empty condition makes the loop endless here. "for (;1;)" keeps its test and does
        // not count as returning.
        bool forever = Cur().kind == Tok::Semicolon;
        if (!forever) {
            const Token& at = Cur();
            MarkPos(at);
            ConditionForJump(Expression(), at);
            if (Cur().kind != Tok::Semicolon)
                Fail(formulex::FMX_E_SYNTAX, Cur(),
                     "';' expected after the condition of 'for', found " + Shown(Cur()));
            exit = EmitJump(Op::JMPF);
        }
        // Both other parts are compiled, so parsing goes on with the body and, after it, with the
        // text behind the loop.
        p_ = bodyStart;
        fs_.loops.push_back(Loop{});
        // A continue runs the step and then the condition. Without a step this is the offset of
        // the condition itself, or of the body when there is none.
        fs_.loops.back().continueTarget = step;
        fs_.loops.back().continueKnown = true;
        ScopedStatement();
        MarkPos(kw);
        Emit(Op::LOOP, static_cast<long>(step));
        if (exit != SIZE_MAX)
            PatchHere(exit);
        bool hadBreak = EndLoop();
        CloseScope();
        return forever && !hadBreak;
    }

    // Acts on the innermost open loop. Leaving blocks this way needs no extra code, since closing
    // a scope emits nothing.
    void BreakContinue() {
        const Token& kw = Advance();
        if (fs_.loops.empty())
            Fail(formulex::FMX_E_SYNTAX, kw,
                 std::string("'") + TokText(kw.kind) + "' outside a loop");
        Loop& loop = fs_.loops.back();
        if (kw.kind == Tok::KwBreak) {
            loop.hadBreak = true;
            loop.breaks.push_back(EmitJump(Op::JMP));
        } else if (loop.continueKnown) {
            MarkPos(kw);
            // The target is behind, so the same back jump is used as at the end of the body. In a
            // do-while the condition is still ahead, and the plain jump below is patched by
            // DoWhile.
            Emit(Op::LOOP, static_cast<long>(loop.continueTarget));
        } else {
            loop.continues.push_back(EmitJump(Op::JMP));
        }
        Expect(Tok::Semicolon, ("after '" + std::string(TokText(kw.kind)) + "'").c_str());
    }

    // return := 'return' [expression] ';'
    void Return() {
        const Token& kw = Advance();
        MarkPos(kw);
        Function& f = Fn();
        if (fs_.isMain) {
            if (Accept(Tok::Semicolon)) {
                Emit(Op::HALT);
                return;
            }
            const Token& at = Cur();
            Type t = Expression();
            RequireValue(t, at, "the returned expression");
            // The global code has no declared return type, so the type of the value travels in the
            // instruction as its operand.
            Emit(Op::RETM, static_cast<long>(t));
        } else if (Cur().kind == Tok::Semicolon) {
            if (f.returnType != Type::Void)
                Fail(formulex::FMX_E_RETURNTYPE, kw,
                     std::string("the function must return a ") + TypeName(f.returnType));
            Emit(Op::RETV);
        } else {
            const Token& at = Cur();
            Type want = f.returnType;
            if (want == Type::Void)
                Fail(formulex::FMX_E_RETURNTYPE, at, "a void function returns no value");
            Type t = Expression();
            // A returned value is converted to the declared type, so callers may rely on the type
            // in the signature. A void expression fails in here.
            Convert(t, want, formulex::FMX_E_RETURNTYPE, at, "in the return");
            Emit(want == Type::String ? Op::RET_S : Op::RET);
        }
        Expect(Tok::Semicolon, "after the return");
    }

    // ------------------------------------------------------------ expressions

    Type Expression() { return Assignment(); }

    // assignment := name assign-op assignment | ternary
    Type Assignment() {
        Nest nest(*this, Cur());
        // One token of lookahead tells an assignment from an expression that begins with a name.
        // The target is a plain name, so its place need not be computed before the right side.
        if (Cur().kind == Tok::Ident && IsAssignment(Peek(1).kind)) {
            const Token& name = Advance();
            const Token& opTok = Advance();
            // Comes before the right side is parsed, so an unknown or constant target is reported
            // ahead of errors further on.
            VarRef v = MustAssignable(name);
            Tok op = CompoundOperator(opTok.kind);
            // Tok::End stands for the plain "=", which has no operation to carry out.
            if (op == Tok::End) {
                Type t = Assignment();
                Convert(t, v.type, formulex::FMX_E_TYPE, opTok, "in the assignment to",
                        name.text());
            } else {
                // The old value is loaded before the right side runs. With x at 1, "x += (x = 2)"
                // adds 2 to the loaded 1 and stores 3.
                Load(v, name);
                Type r = Assignment();
                Type t = Binary(op, v.type, r, opTok);
                // The operation runs in the wider type and the result is converted back: for an
                // int n, "n += 0.5" adds as doubles and then stores an int.
                Convert(t, v.type, formulex::FMX_E_TYPE, opTok, "in the assignment to",
                        name.text());
            }
            // Keeps the value for an enclosing expression, as in "a = b = 3". When nothing uses
            // it, ExpressionStatement turns the store into a plain one.
            Store(v, true);
            return v.type;
        }
        // Without this test "3 = x" would fail later with a message about a missing semicolon.
        if ((Cur().kind == Tok::IntLit || Cur().kind == Tok::StringLit ||
             Cur().kind == Tok::DoubleLit) &&
            IsAssignment(Peek(1).kind))
            Fail(formulex::FMX_E_EXPRESSION, Peek(1), "only a variable can be assigned to");
        return Ternary();
    }

    // ternary := binary ['?' expression ':' ternary]
    Type Ternary() {
        // Starts at the lowest precedence, as 0 means that the token is no binary operator.
        Type c = BinaryChain(1);
        if (Cur().kind != Tok::Question)
            return c;
        const Token& q = Advance();
        ConditionForJump(c, q);
        std::size_t toElse = EmitJump(Op::JMPF);
        const Token& atA = Cur();
        Type a = Expression();
        RequireValue(a, atA, "a branch of '?:'");
        // The type of the other branch is not known yet, so one word is reserved. In "c ? 1 : 2.5"
        // it becomes I2D and the 1 arrives as 1.0; in "c ? 1 : 2" it stays a NOP.
        std::size_t fixA = Here();
        Emit(Op::NOP); // becomes I2D when the other branch is a double
        std::size_t toEnd = EmitJump(Op::JMP);
        fs_.depth -= 1; // the else branch starts from the same depth
        PatchHere(toElse);
        Expect(Tok::Colon, "in '?:'");
        const Token& at = Cur();
        Type b = Ternary();
        RequireValue(b, at, "a branch of '?:'");
        Type result = a;
        if (a != b) {
            if (!IsNumeric(a) || !IsNumeric(b))
                Fail(formulex::FMX_E_TYPE, at,
                     std::string("the branches of '?:' are ") + TypeName(a) + " and " +
                         TypeName(b));
            // Both branches must leave the same type, since the code after them cannot tell which
            // one ran. The first is widened in the reserved word, the second right here at its
            // end.
            if (a == Type::Double || b == Type::Double) {
                result = Type::Double;
                if (a != Type::Double)
                    Fn().code[fixA] = static_cast<std::uint16_t>(Op::I2D);
                if (b != Type::Double)
                    Emit(Op::I2D);
            } else
                result = Type::Int; // int and bool
        }
        PatchHere(toEnd);
        return result;
    }

    // Precedence climbing: takes operators of at least minPrec and returns at a weaker one. In "a
    // + b * c" the call for the right side of "+" takes the "*" with it. The right side is parsed
    // with prec + 1, so equal operators group to the left: "10 - 4 - 3" is 3, not 9.
    Type BinaryChain(int minPrec) {
        Type left = Unary();
        while (true) {
            Tok op = Cur().kind;
            int prec = BinaryPrecedence(op);
            if (prec == 0 || prec < minPrec)
                return left;
            const Token& opTok = Advance();
            if (op == Tok::AndAnd || op == Tok::OrOr) {
                ToBoolValue(left, opTok);
                // When the left side of "&&" is false, the jump keeps that 0 as the result and
                // skips the right side; otherwise the value goes and the right side's takes its
                // place. Both ways arrive with one bool on the stack. "||" does the same with
                // true.
                std::size_t shortCut = EmitJump(op == Tok::AndAnd ? Op::JMPF_K : Op::JMPT_K);
                Type right = BinaryChain(prec + 1);
                ToBoolValue(right, opTok);
                PatchHere(shortCut);
                left = Type::Bool;
                continue;
            }
            Type right = BinaryChain(prec + 1);
            left = Binary(op, left, right, opTok);
        }
    }

    // Emits the operation for two operands already on the stack; returns the result type.
    Type Binary(Tok op, Type l, Type r, const Token& at) {
        // Does not return, as Fail throws. The calls below that seem to fall through therefore do
        // not.
        auto mismatch = [&]() {
            Fail(formulex::FMX_E_TYPE, at,
                 std::string("'") + TokText(op) + "' between " + TypeName(l) + " and " +
                     TypeName(r));
        };
        RequireValue(l, at, "an operand");
        RequireValue(r, at, "an operand");
        if (l == Type::String || r == Type::String) {
            // A string goes only with a string; a number beside one is not turned into text.
            if (l != r)
                mismatch();
            Op s = Op::NOP;
            switch (op) {
            case Tok::Plus:
                Emit(Op::CAT_S);
                return Type::String;
            case Tok::EqEq:
                s = Op::EQ_S;
                break;
            case Tok::NotEq:
                s = Op::NE_S;
                break;
            case Tok::Less:
                s = Op::LT_S;
                break;
            case Tok::LessEq:
                s = Op::LE_S;
                break;
            case Tok::Greater:
                s = Op::GT_S;
                break;
            case Tok::GreaterEq:
                s = Op::GE_S;
                break;
            default:
                mismatch();
            }
            Emit(s);
            return Type::Bool;
        }
        bool isDouble = l == Type::Double || r == Type::Double;
        switch (op) {
        case Tok::Amp:
        case Tok::Pipe:
        case Tok::Caret:
        case Tok::Shl:
        case Tok::Shr:
            // Bit operations take ints and bools. The result is an int even for two bools.
            if (isDouble)
                mismatch();
            Emit(op == Tok::Amp     ? Op::BAND
                 : op == Tok::Pipe  ? Op::BOR
                 : op == Tok::Caret ? Op::BXOR
                 : op == Tok::Shl   ? Op::SHL
                                    : Op::SHR);
            return Type::Int;
        default:
            break;
        }
        if (isDouble) {
            // The left operand lies below the right one, so it is converted in place, one slot
            // under the top. Only one of the two conversions can apply: if the left is no double,
            // the right is. "1 / 2.0" becomes a DIV_D of 1.0 and 2.0 and gives 0.5.
            if (l != Type::Double)
                Emit(Op::I2D_AT, 1);
            if (r != Type::Double)
                Convert(r, Type::Double, formulex::FMX_E_TYPE, at, "");
        }
        struct Pair {
            Tok tok;
            Op i, d;
            bool compare;
        };
        static const Pair kOps[] = {
            {Tok::Plus, Op::ADD_I, Op::ADD_D, false},    {Tok::Minus, Op::SUB_I, Op::SUB_D, false},
            {Tok::Star, Op::MUL_I, Op::MUL_D, false},    {Tok::Slash, Op::DIV_I, Op::DIV_D, false},
            {Tok::Percent, Op::MOD_I, Op::MOD_D, false}, {Tok::EqEq, Op::EQ_I, Op::EQ_D, true},
            {Tok::NotEq, Op::NE_I, Op::NE_D, true},      {Tok::Less, Op::LT_I, Op::LT_D, true},
            {Tok::LessEq, Op::LE_I, Op::LE_D, true},     {Tok::Greater, Op::GT_I, Op::GT_D, true},
            {Tok::GreaterEq, Op::GE_I, Op::GE_D, true},
        };
        // Operands are both double or both int or bool at this point, so one choice per operator
        // is enough. Comparisons give a bool whatever they compare.
        for (const Pair& p : kOps)
            if (p.tok == op) {
                if (!isDouble && (op == Tok::Slash || op == Tok::Percent))
                    MarkPos(at); // integer division by zero is reported here
                Emit(isDouble ? p.d : p.i);
                return p.compare ? Type::Bool : isDouble ? Type::Double : Type::Int;
            }
        mismatch();
        return Type::Void;
    }

    // unary := ('-' | '+' | '!' | '~' | '++' | '--') unary | '(' type ')' unary | postfix
    Type Unary() {
        Nest nest(*this, Cur());
        const Token& at = Cur();
        switch (at.kind) {
        case Tok::Minus: {
            Advance();
            Type t = Unary();
            RequireValue(t, at, "the operand of '-'");
            if (!IsNumeric(t))
                Fail(formulex::FMX_E_TYPE, at, std::string("'-' on ") + TypeName(t));
            // A bool is negated as the int 0 or 1, so "-true" is the int -1.
            if (t == Type::Bool)
                t = Type::Int;
            double v;
            if (LastConstant(t, &v)) {
                DropLastConstant();
                // Negating a constant here makes "-3" a single push. The int is negated as
                // unsigned, because -2147483648 has no positive counterpart: the subtraction wraps
                // and gives the same value back, without signed overflow.
                if (t == Type::Double)
                    PushDouble(-v, at);
                else
                    PushInt(static_cast<std::int32_t>(
                                0u - static_cast<std::uint32_t>(static_cast<std::int32_t>(v))),
                            at);
            } else
                Emit(t == Type::Double ? Op::NEG_D : Op::NEG_I);
            return t;
        }
        case Tok::Plus: {
            Advance();
            Type t = Unary();
            RequireValue(t, at, "the operand of '+'");
            if (!IsNumeric(t))
                Fail(formulex::FMX_E_TYPE, at, std::string("'+' on ") + TypeName(t));
            // Emits nothing. A bool merely counts as an int from here on.
            return t == Type::Bool ? Type::Int : t;
        }
        case Tok::Not: {
            Advance();
            Type t = Unary();
            // The operand becomes 0 or 1 first, so NOT has a proper bool to turn around.
            ToBoolValue(t, at);
            Emit(Op::NOT);
            return Type::Bool;
        }
        case Tok::Tilde: {
            Advance();
            Type t = Unary();
            RequireValue(t, at, "the operand of '~'");
            if (t != Type::Int && t != Type::Bool)
                Fail(formulex::FMX_E_TYPE, at, std::string("'~' on ") + TypeName(t));
            Emit(Op::BNOT);
            return Type::Int;
        }
        case Tok::PlusPlus:
        case Tok::MinusMinus: {
            Advance();
            // Only a bare name can follow, since the new value has to be stored somewhere; "++(x)"
            // is refused.
            if (Cur().kind != Tok::Ident)
                Fail(formulex::FMX_E_EXPRESSION, at,
                     std::string("'") + TokText(at.kind) + "' needs a variable");
            const Token& name = Advance();
            VarRef v = MustAssignable(name);
            IncDec(v, at, true);
            return v.type;
        }
        case Tok::LParen:
            // "(int) x" has the closing parenthesis third, while "(int(x))" does not and is an
            // ordinary parenthesised expression. The cast takes only the next unary operand:
            // "(int)x + 1" converts x and then adds.
            if (IsTypeKeyword(Peek(1).kind) && Peek(2).kind == Tok::RParen) {
                Advance();
                Type to = TypeOfKeyword(Advance().kind);
                Advance();
                Type t = Unary();
                Cast(t, to, at);
                return to;
            }
            break;
        default:
            break;
        }
        return Postfix();
    }

    void Cast(Type from, Type to, const Token& at) {
        RequireValue(from, at, "the cast operand");
        // Among strings and void only a string cast to string is accepted, and it needs no code.
        // What is left is numeric and goes through Convert, which folds constants as well.
        if (to == Type::Void || to == Type::String || from == Type::String || from == Type::Void) {
            if (from == to && to == Type::String)
                return;
            Fail(formulex::FMX_E_TYPE, at,
                 std::string("cannot cast ") + TypeName(from) + " to " + TypeName(to));
        }
        Convert(from, to, formulex::FMX_E_TYPE, at, "");
    }

    // ++ or -- on a numeric variable; prefix leaves the new value, postfix the old one.
    void IncDec(const VarRef& v, const Token& at, bool prefix) {
        // Bools are refused, as counting one up would leave the range 0 to 1.
        if (v.type != Type::Int && v.type != Type::Double)
            Fail(formulex::FMX_E_EXPRESSION, at,
                 std::string("'") + TokText(at.kind) + "' on a " + TypeName(v.type));
        bool inc = at.kind == Tok::PlusPlus;
        Load(v, at);
        // With x at 5, "x++" duplicates the 5, adds 1 to the copy and stores 6 without keeping it,
        // so the old 5 remains. "++x" has no copy and keeps the 6 instead. Either way one value is
        // left.
        if (!prefix)
            Emit(Op::DUP);
        if (v.type == Type::Int) {
            PushInt(1, at);
            Emit(inc ? Op::ADD_I : Op::SUB_I);
        } else {
            PushDouble(1.0, at);
            Emit(inc ? Op::ADD_D : Op::SUB_D);
        }
        Store(v, prefix);
    }

    // postfix := name ('++' | '--') | primary
    Type Postfix() {
        // The operator must follow the name directly and is applied once. Anything else, "(x)++"
        // included, goes to Primary, which does not take the operator.
        if (Cur().kind == Tok::Ident &&
            (Peek(1).kind == Tok::PlusPlus || Peek(1).kind == Tok::MinusMinus)) {
            const Token& name = Advance();
            const Token& op = Advance();
            VarRef v = MustAssignable(name);
            IncDec(v, op, false);
            return v.type;
        }
        return Primary();
    }

    // primary := number | string {string} | 'true' | 'false' | name | call
    //          | type '(' expression ')' | '(' expression ')'
    Type Primary() {
        const Token& at = Cur();
        switch (at.kind) {
        case Tok::IntLit:
            Advance();
            PushInt(at.ival, at);
            return Type::Int;
        case Tok::DoubleLit:
            Advance();
            PushDouble(at.dval, at);
            return Type::Double;
        case Tok::StringLit: {
            // A single literal is used straight from the lexer's result; only several in a row
            // need the joined copy below.
            std::string_view first = StringValue(lex_, Advance());
            if (Cur().kind != Tok::StringLit) {
                PushString(first, at);
                return Type::String;
            }
            std::string text(first);
            while (Cur().kind == Tok::StringLit) // "abc" "def" is one string, as in C
                text += StringValue(lex_, Advance());
            PushString(text, at);
            return Type::String;
        }
        case Tok::KwTrue:
        case Tok::KwFalse:
            Advance();
            // Pushed like an int. The type returned is what makes it a bool for the conversions
            // that follow.
            PushInt(at.kind == Tok::KwTrue ? 1 : 0, at);
            return Type::Bool;
        case Tok::Ident: {
            Advance();
            // The parenthesis decides: a function's name without one is looked up as a variable
            // and, if there is none, reported as undeclared.
            if (Cur().kind == Tok::LParen)
                return Call(at);
            VarRef v = MustResolve(at);
            Load(v, at);
            return v.type;
        }
        case Tok::LParen: {
            Advance();
            Type t = Expression();
            Expect(Tok::RParen, "to close '('");
            return t;
        }
        default:
            // The form "int(x)". The parentheses belong to the conversion, so a whole expression
            // may stand inside, unlike in "(int) x".
            if (IsTypeKeyword(at.kind) && Peek(1).kind == Tok::LParen) {
                Advance();
                Advance();
                Type t = Expression();
                Expect(Tok::RParen, "to close the conversion");
                Type to = TypeOfKeyword(at.kind);
                Cast(t, to, at);
                return to;
            }
            Fail(formulex::FMX_E_SYNTAX, at, "expression expected, found " + Shown(at));
        }
    }

    // call := name '(' [argument {',' argument}] ')'
    Type Call(const Token& name) {
        Advance(); // (
        // Variables are not consulted, so a variable named like a function does not hide the
        // function in a call.
        std::int32_t f = names_[NameOf(name)].function;
        if (f >= 0)
            return CallFunction(name, static_cast<std::size_t>(f));
        std::int32_t b = BuiltinOf(NameOf(name));
        if (b >= 0)
            return CallBuiltin(name, b);
        Fail(formulex::FMX_E_NOFUNCTION, name, "'" + std::string(name.text()) + "'");
    }

    // Arguments are left on the stack from left to right, each already in its parameter's type or
    // as a reference, so the callee finds what its signature says. Works for functions whose
    // bodies are not compiled yet, the calling one included.
    Type CallFunction(const Token& name, std::size_t index) {
        // The function list does not change while arguments compile (signatures are all known).
        const std::vector<Param>& params = code_.functions[index].params;
        Type ret = code_.functions[index].returnType;
        std::size_t n = 0;
        if (Cur().kind != Tok::RParen) {
            while (true) {
                // Must come before params[n] is read.
                if (n >= params.size())
                    Fail(formulex::FMX_E_ARGTYPE, Cur(),
                         "too many arguments for '" + std::string(name.text()) + "'");
                const Param& p = params[n];
                const Token& at = Cur();
                // The callee writes into the variable itself, so the argument must be a bare name
                // followed by a comma or the closing parenthesis; "x + 1" or "(x)" has no place to
                // write to.
                if (p.byRef) {
                    if (at.kind != Tok::Ident ||
                        (Peek(1).kind != Tok::Comma && Peek(1).kind != Tok::RParen))
                        Fail(formulex::FMX_E_BYREF, at,
                             "argument " + std::to_string(n + 1) + " of '" +
                                 std::string(name.text()) + "' must be a variable");
                    VarRef v = MustResolve(at);
                    if (v.kind == VarKind::Constant)
                        Fail(formulex::FMX_E_BYREF, at,
                             "'" + std::string(at.text()) + "' is a constant");
                    // The types must be equal, bool and int included. A converted value would be a
                    // copy, and the callee's stores would not reach the variable.
                    if (v.type != p.type)
                        Fail(formulex::FMX_E_ARGTYPE, at,
                             "argument " + std::to_string(n + 1) + " of '" +
                                 std::string(name.text()) + "' must be a " + TypeName(p.type) +
                                 " variable");
                    Advance();
                    if (v.kind == VarKind::Local)
                        Emit(Op::REFL, v.index);
                    else if (v.kind == VarKind::Global)
                        Emit(Op::REFG, v.index);
                    else
                        Emit(Op::LOADL, v.index); // a reference parameter passes its reference on
                } else {
                    Type t = Expression();
                    Convert(t, p.type, formulex::FMX_E_ARGTYPE, at, "for argument", name.text(),
                            static_cast<int>(n + 1));
                }
                ++n;
                if (!Accept(Tok::Comma))
                    break;
            }
        }
        if (n < params.size())
            Fail(formulex::FMX_E_ARGTYPE, Cur(),
                 "too few arguments for '" + std::string(name.text()) + "'");
        Expect(Tok::RParen, "after the arguments");
        // Set after the arguments, whose own marks would otherwise cover the call: a failure in it
        // is then reported at the name.
        MarkPos(name);
        Emit(Op::CALL, static_cast<long>(index));
        // The arguments are taken by the call and a non-void result takes their place.
        fs_.depth -= static_cast<int>(n);
        if (ret != Type::Void)
            fs_.depth += 1;
        fs_.maxDepth = std::max(fs_.maxDepth, fs_.depth);
        return ret;
    }

    // The overload can be chosen only when the argument types are known, so the arguments are
    // compiled first as they are and widened afterwards on the stack.
    Type CallBuiltin(const Token& name, int first) {
        Type args[4];
        std::size_t n = 0; // no built-in takes more than 3
        if (Cur().kind != Tok::RParen) {
            while (true) {
                const Token& at = Cur();
                Type t = Expression();
                RequireValue(t, at, "the argument");
                // Tested before the store, as args holds four. A fourth argument is let through,
                // so that ChooseBuiltin words the error; a fifth is refused here.
                if (n == 4)
                    Fail(formulex::FMX_E_ARGTYPE, at,
                         "too many arguments for '" + std::string(name.text()) + "'");
                args[n++] = t;
                if (!Accept(Tok::Comma))
                    break;
            }
        }
        Expect(Tok::RParen, "after the arguments");
        std::string why;
        int chosen = ChooseBuiltin(first, args, n, &why);
        if (chosen < 0)
            Fail(formulex::FMX_E_ARGTYPE, name, why);
        std::size_t count = 0;
        const Builtin* table = Builtins(&count);
        const Builtin& b = table[chosen];
        // The operand counts down from the top of the stack: of three arguments the first lies at
        // 2 and the last at 0. Only widening to double needs code, since a bool already is an int
        // in its slot.
        for (std::size_t k = 0; k < n; ++k)
            if (args[k] != b.params[k] && b.params[k] == Type::Double)
                Emit(Op::I2D_AT, static_cast<long>(n - 1 - k));
        MarkPos(name);
        Emit(Op::CALLB, chosen);
        fs_.depth -= static_cast<int>(n);
        fs_.depth += 1;
        // Matters for a call without arguments, where the result takes the stack one deeper than
        // before.
        fs_.maxDepth = std::max(fs_.maxDepth, fs_.depth);
        return b.result;
    }

    const LexResult& lex_;
    const std::vector<Token>& t_;
    const Token* tok_;  // the token list: t_.data()
    std::size_t last_;  // index of its End token
    Code& code_;
    const CompileOptions& options_;
    std::vector<NameInfo> names_; // by name number
    // Index of the current token. It moves forward except in For, which sets it back to compile
    // the parts of the header out of order.
    std::size_t p_ = 0;
    unsigned nesting_ = 0;
    // Counts statements of the global code, declarations included, so a program of functions alone
    // can be refused.
    int globalStatements_ = 0;
    FnState fs_;
    // Pool slot of each int that does not fit PUSH_I. The pool is one for the whole program, so
    // functions share these entries.
    std::unordered_map<std::int32_t, std::size_t> intConsts_;
    NameTable stringConsts_;                // string constants by their text
    std::vector<std::uint32_t> stringSlots_; // constant slot of each entry of stringConsts_
};

} // namespace

// Returns the outcome as a Status; CompileFailure does not leave this function. After a failure
// code may hold a part of the program, so test the Status before using it.
Status Compile(std::string_view text, Code& code, const CompileOptions& options) {
    if (text.size() > kMaxProgramBytes) {
        Status s; // the token list of such a text would take gigabytes
        s.code = formulex::FMX_OUTOFMEMORY;
        s.detail = "the program text is longer than 8 MB";
        return s;
    }
    LexResult lex;
    Status st = Lex(text, lex);
    if (!st.Ok())
        return st;
    try {
        Compiler(lex, code, options).CompileProgram();
        // Fusing waits until the whole program has compiled, because the peepholes and the
        // reserved word of "?:" work on plain operations.
        for (Function& f : code.functions)
            FuseInstructions(f);
    } catch (const CompileFailure& f) {
        return f.status;
    } catch (const std::bad_alloc&) {
        Status s;
        s.code = formulex::FMX_OUTOFMEMORY;
        s.detail = "out of memory while compiling";
        return s;
    }
    return st;
}

} // namespace evalx
