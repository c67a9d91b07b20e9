// The EvalX operation codes: the one table that the compiler (operand layout and stack
// effect), the machine's dispatch, the disassembler and the language reference read.
//
// An instruction is one 16-bit word holding the operation code, followed by its operand
// word when the layout is not NONE:
//
//   +-----------+-----------+
//   |  opcode   |  operand  |     operand: 16 bits, present unless the layout is NONE
//   +-----------+-----------+
//
// Operand layouts:
//   NONE    no operand
//   IMM     signed 16-bit immediate value
//   CONST   index into the program's constant pool
//   LOCAL   slot of the current frame (parameters first, then locals)
//   GLOBAL  index of a global variable
//   JUMP    absolute target within the current function's code
//   FUNC    index of a program function
//   BUILTIN index of a built-in function overload
//   TYPE    result type of the global code (1 int, 2 double, 3 string, 4 bool)
//   DEPTH   how many slots below the top the operation acts on
//
// Stack effect: values popped and pushed; -1 means "given by the operand" (calls).
// Operations with the suffix _S handle strings (they keep the reference counts);
// _K stores keep the stored value on the stack (an assignment used as a value).
#pragma once

#include <cstdint>

// X(name, layout, pops, pushes, description)
#define EVALX_OPCODES(X)                                                                           \
    X(NOP, NONE, 0, 0, "does nothing")                                                             \
    X(PUSH_I, IMM, 0, 1, "push the immediate as an int")                                           \
    X(PUSH_K, CONST, 0, 1, "push a numeric constant")                                              \
    X(PUSH_KS, CONST, 0, 1, "push a string constant")                                              \
    X(POP, NONE, 1, 0, "drop a number")                                                            \
    X(POP_S, NONE, 1, 0, "drop a string")                                                          \
    X(DUP, NONE, 1, 2, "duplicate a number")                                                       \
    X(LOADL, LOCAL, 0, 1, "push a numeric local")                                                  \
    X(LOADL_S, LOCAL, 0, 1, "push a string local")                                                 \
    X(STOREL, LOCAL, 1, 0, "pop into a numeric local")                                             \
    X(STOREL_S, LOCAL, 1, 0, "pop into a string local")                                            \
    X(STOREL_K, LOCAL, 1, 1, "store into a numeric local, keep the value")                         \
    X(STOREL_SK, LOCAL, 1, 1, "store into a string local, keep the value")                         \
    X(LOADG, GLOBAL, 0, 1, "push a numeric global")                                                \
    X(LOADG_S, GLOBAL, 0, 1, "push a string global")                                               \
    X(STOREG, GLOBAL, 1, 0, "pop into a numeric global")                                           \
    X(STOREG_S, GLOBAL, 1, 0, "pop into a string global")                                          \
    X(STOREG_K, GLOBAL, 1, 1, "store into a numeric global, keep the value")                       \
    X(STOREG_SK, GLOBAL, 1, 1, "store into a string global, keep the value")                       \
    X(LOADR, LOCAL, 0, 1, "push the number that a reference parameter names")                      \
    X(LOADR_S, LOCAL, 0, 1, "push the string that a reference parameter names")                    \
    X(STORER, LOCAL, 1, 0, "pop into the number that a reference parameter names")                 \
    X(STORER_S, LOCAL, 1, 0, "pop into the string that a reference parameter names")               \
    X(STORER_K, LOCAL, 1, 1, "store through a numeric reference, keep the value")                  \
    X(STORER_SK, LOCAL, 1, 1, "store through a string reference, keep the value")                  \
    X(REFL, LOCAL, 0, 1, "push a reference to a local")                                            \
    X(REFG, GLOBAL, 0, 1, "push a reference to a global")                                          \
    X(INCL, LOCAL, 0, 0, "add 1 to an int local (the statement i++)")                              \
    X(DECL, LOCAL, 0, 0, "subtract 1 from an int local (the statement i--)")                       \
    X(ADD_I, NONE, 2, 1, "int addition (wraps)")                                                   \
    X(SUB_I, NONE, 2, 1, "int subtraction (wraps)")                                                \
    X(MUL_I, NONE, 2, 1, "int multiplication (wraps)")                                             \
    X(DIV_I, NONE, 2, 1, "int division, toward zero; fails on division by zero")                   \
    X(MOD_I, NONE, 2, 1, "int remainder; fails on division by zero")                               \
    X(NEG_I, NONE, 1, 1, "int negation")                                                           \
    X(ADD_D, NONE, 2, 1, "double addition")                                                        \
    X(SUB_D, NONE, 2, 1, "double subtraction")                                                     \
    X(MUL_D, NONE, 2, 1, "double multiplication")                                                  \
    X(DIV_D, NONE, 2, 1, "double division (IEEE: x/0 is infinite)")                                \
    X(MOD_D, NONE, 2, 1, "double remainder (fmod)")                                                \
    X(NEG_D, NONE, 1, 1, "double negation")                                                        \
    X(BAND, NONE, 2, 1, "bitwise and")                                                             \
    X(BOR, NONE, 2, 1, "bitwise or")                                                               \
    X(BXOR, NONE, 2, 1, "bitwise exclusive or")                                                    \
    X(SHL, NONE, 2, 1, "shift left (count taken modulo 32)")                                       \
    X(SHR, NONE, 2, 1, "arithmetic shift right (count taken modulo 32)")                           \
    X(BNOT, NONE, 1, 1, "bitwise complement")                                                      \
    X(CAT_S, NONE, 2, 1, "string concatenation")                                                   \
    X(EQ_I, NONE, 2, 1, "int (or bool) equal")                                                     \
    X(NE_I, NONE, 2, 1, "int (or bool) not equal")                                                 \
    X(LT_I, NONE, 2, 1, "int less")                                                                \
    X(LE_I, NONE, 2, 1, "int less or equal")                                                       \
    X(GT_I, NONE, 2, 1, "int greater")                                                             \
    X(GE_I, NONE, 2, 1, "int greater or equal")                                                    \
    X(EQ_D, NONE, 2, 1, "double equal")                                                            \
    X(NE_D, NONE, 2, 1, "double not equal")                                                        \
    X(LT_D, NONE, 2, 1, "double less")                                                             \
    X(LE_D, NONE, 2, 1, "double less or equal")                                                    \
    X(GT_D, NONE, 2, 1, "double greater")                                                          \
    X(GE_D, NONE, 2, 1, "double greater or equal")                                                 \
    X(EQ_S, NONE, 2, 1, "string equal")                                                            \
    X(NE_S, NONE, 2, 1, "string not equal")                                                        \
    X(LT_S, NONE, 2, 1, "string less (byte order)")                                                \
    X(LE_S, NONE, 2, 1, "string less or equal")                                                    \
    X(GT_S, NONE, 2, 1, "string greater")                                                          \
    X(GE_S, NONE, 2, 1, "string greater or equal")                                                 \
    X(NOT, NONE, 1, 1, "logical not of a bool")                                                    \
    X(I2D, NONE, 1, 1, "int (or bool) to double")                                                  \
    X(I2D_AT, DEPTH, 0, 0, "int (or bool) to double, in the slot the operand names below the top") \
    X(D2I, NONE, 1, 1, "double to int, toward zero; NaN gives 0, out of range saturates")          \
    X(I2B, NONE, 1, 1, "int to bool (non-zero is true)")                                           \
    X(D2B, NONE, 1, 1, "double to bool (non-zero is true)")                                        \
    X(JMP, JUMP, 0, 0, "jump forward")                                                             \
    X(JMPF, JUMP, 1, 0, "pop a bool, jump when false")                                             \
    X(JMPT, JUMP, 1, 0, "pop a bool, jump when true")                                              \
    X(JMPF_K, JUMP, 1, 1, "jump when the bool on top is false (keeping it), else pop it")          \
    X(JMPT_K, JUMP, 1, 1, "jump when the bool on top is true (keeping it), else pop it")           \
    X(LOOP, JUMP, 0, 0, "jump back to a loop head; counts one step")                               \
    X(LOOPT, JUMP, 1, 0, "pop a bool, jump back when true; counts one step")                       \
    X(CALL, FUNC, -1, -1, "call a program function; counts one step")                              \
    X(CALLB, BUILTIN, -1, -1, "call a built-in function")                                          \
    X(RET, NONE, 1, 0, "return a number from a function")                                          \
    X(RET_S, NONE, 1, 0, "return a string from a function")                                        \
    X(RETV, NONE, 0, 0, "return from a void function")                                             \
    X(RETM, TYPE, 1, 0, "end the global code with a result of the operand's type")                 \
    X(HALT, NONE, 0, 0, "end the global code without a result")

// Fused instructions: the machine's own, never emitted by the compiler's code generator nor
// shown by the disassembler. Once a program is compiled, FuseInstructions rewrites the opcode
// word of the first instruction of a common sequence into one of these and leaves every other
// word as it was: code lengths, offsets, jump targets, positions and step charges stay the
// same, a jump into the middle of a sequence runs its instructions one by one, and the
// disassembler shows the first instruction's own name.
//
// X(name, first, second): the fused one runs the instruction `first` and then `second`, which
// is an instruction or itself a fused one (the pass goes from the end of the code back).
// The built-ins iround(double) (also with the store of its result into a local) and
// fabs(double) have a call of their own, and a loop's back jump to an INCL (a for loop's
// step) runs that INCL too, and the test of a local against an immediate after it (the
// loop's condition).
#define EVALX_CMP_I_FUSED(X, cmp)                                                                  \
    X(cmp##_JMPF, cmp, JMPF)                                                                       \
    X(PUSH_I_##cmp##_JMPF, PUSH_I, F_##cmp##_JMPF)                                                 \
    X(LOADL_PUSH_I_##cmp##_JMPF, LOADL, F_PUSH_I_##cmp##_JMPF)                                     \
    X(cmp##_JMPT_K, cmp, JMPT_K)                                                                   \
    X(PUSH_I_##cmp##_JMPT_K, PUSH_I, F_##cmp##_JMPT_K)                                             \
    X(LOADL_PUSH_I_##cmp##_JMPT_K, LOADL, F_PUSH_I_##cmp##_JMPT_K)                                 \
    X(LOOP_INCL_LOADL_PUSH_I_##cmp##_JMPF, LOOP, F_LOADL_PUSH_I_##cmp##_JMPF)
#define EVALX_FUSED_OPCODES(X)                                                                     \
    EVALX_CMP_I_FUSED(X, EQ_I)                                                                     \
    EVALX_CMP_I_FUSED(X, NE_I)                                                                     \
    EVALX_CMP_I_FUSED(X, LT_I)                                                                     \
    EVALX_CMP_I_FUSED(X, LE_I)                                                                     \
    EVALX_CMP_I_FUSED(X, GT_I)                                                                     \
    EVALX_CMP_I_FUSED(X, GE_I)                                                                     \
    X(LOOP_INCL, LOOP, INCL)                                                                       \
    X(CALLB_IROUND, CALLB, CALLB)                                                                  \
    X(CALLB_FABS, CALLB, CALLB)                                                                    \
    X(I2D_AT_DIV_D, I2D_AT, DIV_D)                                                                 \
    X(I2D_I2D_AT_DIV_D, I2D, F_I2D_AT_DIV_D)                                                       \
    X(LOADL_I2D_I2D_AT_DIV_D, LOADL, F_I2D_I2D_AT_DIV_D)                                           \
    X(LOADL_LOADL_I2D_I2D_AT_DIV_D, LOADL, F_LOADL_I2D_I2D_AT_DIV_D)                               \
    X(LOADL_I2D_MUL_D, LOADL, F_I2D_MUL_D)                                                         \
    X(LOADL_LOADL_I2D_MUL_D, LOADL, F_LOADL_I2D_MUL_D)                                             \
    X(LOADL_LT_D_JMPF, LOADL, F_LT_D_JMPF)                                                         \
    X(CALLB_IROUND_STOREL, CALLB, STOREL)                                                          \
    X(LOADL_LOADL, LOADL, LOADL)                                                                   \
    X(LOADL_PUSH_I, LOADL, PUSH_I)                                                                 \
    X(LOADL_I2D, LOADL, I2D)                                                                       \
    X(LOADL_ADD_D, LOADL, ADD_D)                                                                   \
    X(LOADL_SUB_D, LOADL, SUB_D)                                                                   \
    X(LOADL_MUL_D, LOADL, MUL_D)                                                                   \
    X(LOADL_DIV_D, LOADL, DIV_D)                                                                   \
    X(LOADL_LT_D, LOADL, LT_D)                                                                     \
    X(STOREL_LOADL, STOREL, LOADL)                                                                 \
    X(INCL_LOADL, INCL, LOADL)                                                                     \
    X(LOADG_LOADG, LOADG, LOADG)                                                                   \
    X(LOADG_ADD_D, LOADG, ADD_D)                                                                   \
    X(LOADG_SUB_D, LOADG, SUB_D)                                                                   \
    X(LOADG_MUL_D, LOADG, MUL_D)                                                                   \
    X(LOADG_DIV_D, LOADG, DIV_D)                                                                   \
    X(PUSH_K_STOREG, PUSH_K, STOREG)                                                               \
    X(PUSH_K_MUL_D, PUSH_K, MUL_D)                                                                 \
    X(PUSH_K_DIV_D, PUSH_K, DIV_D)                                                                 \
    X(PUSH_I_STOREG, PUSH_I, STOREG)                                                               \
    X(I2D_MUL_D, I2D, MUL_D)                                                                       \
    X(I2D_DIV_D, I2D, DIV_D)                                                                       \
    X(EQ_D_JMPF, EQ_D, JMPF)                                                                       \
    X(NE_D_JMPF, NE_D, JMPF)                                                                       \
    X(LT_D_JMPF, LT_D, JMPF)                                                                       \
    X(LE_D_JMPF, LE_D, JMPF)                                                                       \
    X(GT_D_JMPF, GT_D, JMPF)                                                                       \
    X(GE_D_JMPF, GE_D, JMPF)

namespace evalx {

enum class Op : std::uint16_t {
#define EVALX_OP_ENUM(name, layout, pops, pushes, doc) name,
    EVALX_OPCODES(EVALX_OP_ENUM)
#undef EVALX_OP_ENUM
        Count,
#define EVALX_FUSED_ENUM(name, first, second) F_##name,
    EVALX_FUSED_OPCODES(EVALX_FUSED_ENUM)
#undef EVALX_FUSED_ENUM
        FusedEnd
};

// The first instruction of a fused one (any other operation is its own).
inline constexpr Op kFusedFirst[] = {
#define EVALX_FUSED_FIRST(name, first, second) Op::first,
    EVALX_FUSED_OPCODES(EVALX_FUSED_FIRST)
#undef EVALX_FUSED_FIRST
};
inline Op UnfusedOp(Op op) {
    return op > Op::Count && op < Op::FusedEnd ? kFusedFirst[static_cast<std::uint16_t>(op) -
                                         static_cast<std::uint16_t>(Op::Count) - 1]
                           : op;
}

enum class Layout : std::uint8_t {
    NONE,
    IMM,
    CONST,
    LOCAL,
    GLOBAL,
    JUMP,
    FUNC,
    BUILTIN,
    TYPE,
    DEPTH
};

struct OpInfo {
    const char* name;
    Layout layout;
    std::int8_t pops;
    std::int8_t pushes;
    const char* doc;
};

inline constexpr OpInfo kOpInfo[] = {
#define EVALX_OP_INFO(name, layout, pops, pushes, doc) {#name, Layout::layout, pops, pushes, doc},
    EVALX_OPCODES(EVALX_OP_INFO)
#undef EVALX_OP_INFO
};

// A fused operation answers for the first instruction it runs.
inline const OpInfo& Info(Op op) {
    return kOpInfo[static_cast<std::uint16_t>(UnfusedOp(op))];
}
inline int Width(Op op) {
    return Info(op).layout == Layout::NONE ? 1 : 2;
}

} // namespace evalx
