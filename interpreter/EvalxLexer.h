// EvalX lexer: program text to a token list.
//
// Tokens keep their line and column (1-based, columns in bytes) for error texts.
// Identifiers point into the program text, which must outlive the tokens; decoded string
// literals live in the lexer's string list.
#pragma once

#include "interpreter/EvalxCode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace evalx {

#define EVALX_KEYWORDS(X)                                                                          \
    X(KwInt, "int")                                                                                \
    X(KwDouble, "double")                                                                          \
    X(KwString, "string")                                                                          \
    X(KwBool, "bool")                                                                              \
    X(KwVoid, "void")                                                                              \
    X(KwIf, "if")                                                                                  \
    X(KwElse, "else")                                                                              \
    X(KwWhile, "while")                                                                            \
    X(KwFor, "for")                                                                                \
    X(KwDo, "do")                                                                                  \
    X(KwBreak, "break")                                                                            \
    X(KwContinue, "continue")                                                                      \
    X(KwReturn, "return")                                                                          \
    X(KwTrue, "true")                                                                              \
    X(KwFalse, "false")

#define EVALX_PUNCTUATORS(X)                                                                       \
    X(LParen, "(")                                                                                 \
    X(RParen, ")")                                                                                 \
    X(LBrace, "{")                                                                                 \
    X(RBrace, "}")                                                                                 \
    X(Comma, ",")                                                                                  \
    X(Semicolon, ";")                                                                              \
    X(Question, "?")                                                                               \
    X(Colon, ":")                                                                                  \
    X(Assign, "=")                                                                                 \
    X(PlusAssign, "+=")                                                                            \
    X(MinusAssign, "-=")                                                                           \
    X(StarAssign, "*=")                                                                            \
    X(SlashAssign, "/=")                                                                           \
    X(PercentAssign, "%=")                                                                         \
    X(AmpAssign, "&=")                                                                             \
    X(PipeAssign, "|=")                                                                            \
    X(CaretAssign, "^=")                                                                           \
    X(ShlAssign, "<<=")                                                                            \
    X(ShrAssign, ">>=")                                                                            \
    X(OrOr, "||")                                                                                  \
    X(AndAnd, "&&")                                                                                \
    X(Pipe, "|")                                                                                   \
    X(Caret, "^")                                                                                  \
    X(Amp, "&")                                                                                    \
    X(EqEq, "==")                                                                                  \
    X(NotEq, "!=")                                                                                 \
    X(Less, "<")                                                                                   \
    X(LessEq, "<=")                                                                                \
    X(Greater, ">")                                                                                \
    X(GreaterEq, ">=")                                                                             \
    X(Shl, "<<")                                                                                   \
    X(Shr, ">>")                                                                                   \
    X(Plus, "+")                                                                                   \
    X(Minus, "-")                                                                                  \
    X(Star, "*")                                                                                   \
    X(Slash, "/")                                                                                  \
    X(Percent, "%")                                                                                \
    X(Not, "!")                                                                                    \
    X(Tilde, "~")                                                                                  \
    X(PlusPlus, "++")                                                                              \
    X(MinusMinus, "--")

enum class Tok : std::uint8_t {
    End,
    Ident,
    IntLit,
    DoubleLit,
    StringLit,
#define EVALX_TOK_ENUM(name, text) name,
    EVALX_KEYWORDS(EVALX_TOK_ENUM) EVALX_PUNCTUATORS(EVALX_TOK_ENUM)
#undef EVALX_TOK_ENUM
};

struct Token {
    Tok kind;
    std::uint32_t line;
    std::uint32_t column;
    std::uint32_t length; // of the token's characters in the program text
    const char* start;
    union {
        std::int32_t ival; // IntLit value; StringLit index into the string list
        double dval;       // DoubleLit value
    };
    std::string_view text() const { return {start, length}; }
};

// Splits the text; on failure returns the status with the position of the bad token.
// The token list always ends with one End token.
Status Lex(std::string_view text, std::vector<Token>& tokens, std::vector<std::string>& strings);

const char* TokText(Tok kind);

} // namespace evalx
