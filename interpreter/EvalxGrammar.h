// EvalX grammar facts that the parser reads: which tokens name types, the precedence of
// the binary operators, and the operator of each compound assignment.
#pragma once

#include "interpreter/EvalxCode.h"
#include "interpreter/EvalxLexer.h"

namespace evalx {

inline bool IsTypeKeyword(Tok t) {
    return t == Tok::KwInt || t == Tok::KwDouble || t == Tok::KwString || t == Tok::KwBool ||
           t == Tok::KwVoid;
}

inline Type TypeOfKeyword(Tok t) {
    switch (t) {
    case Tok::KwInt:
        return Type::Int;
    case Tok::KwDouble:
        return Type::Double;
    case Tok::KwString:
        return Type::String;
    case Tok::KwBool:
        return Type::Bool;
    default:
        return Type::Void;
    }
}

inline int BinaryPrecedence(Tok t) { // 0: not a binary operator; higher binds tighter
    switch (t) {
    case Tok::OrOr:
        return 1;
    case Tok::AndAnd:
        return 2;
    case Tok::Pipe:
        return 3;
    case Tok::Caret:
        return 4;
    case Tok::Amp:
        return 5;
    case Tok::EqEq:
    case Tok::NotEq:
        return 6;
    case Tok::Less:
    case Tok::LessEq:
    case Tok::Greater:
    case Tok::GreaterEq:
        return 7;
    case Tok::Shl:
    case Tok::Shr:
        return 8;
    case Tok::Plus:
    case Tok::Minus:
        return 9;
    case Tok::Star:
    case Tok::Slash:
    case Tok::Percent:
        return 10;
    default:
        return 0;
    }
}

// The binary operator of a compound assignment; Tok::End for other tokens.
inline Tok CompoundOperator(Tok t) {
    switch (t) {
    case Tok::PlusAssign:
        return Tok::Plus;
    case Tok::MinusAssign:
        return Tok::Minus;
    case Tok::StarAssign:
        return Tok::Star;
    case Tok::SlashAssign:
        return Tok::Slash;
    case Tok::PercentAssign:
        return Tok::Percent;
    case Tok::AmpAssign:
        return Tok::Amp;
    case Tok::PipeAssign:
        return Tok::Pipe;
    case Tok::CaretAssign:
        return Tok::Caret;
    case Tok::ShlAssign:
        return Tok::Shl;
    case Tok::ShrAssign:
        return Tok::Shr;
    default:
        return Tok::End;
    }
}

inline bool IsAssignment(Tok t) {
    return t == Tok::Assign || CompoundOperator(t) != Tok::End;
}

} // namespace evalx
