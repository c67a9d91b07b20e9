// EvalX lexer: program text to a token list.
//
// Tokens keep their line and column (1-based, columns in bytes) for error texts.
// Tokens and names point into the program text, which must outlive them; a string literal
// with escapes is decoded into the result's string list, one without is read in place.
// Every name is entered in the name table once, so the compiler compares numbers, not text.
#pragma once

#include "interpreter/EvalxCode.h"

#include <cstdint>
#include <cstring>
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
        std::int32_t ival; // IntLit value; Ident name number (NameTable); StringLit: see below
        double dval;       // DoubleLit value
    };
    std::string_view text() const { return {start, length}; }
};

// Distinct names, numbered from 0 in the order they are first added. The table holds views:
// the characters must outlive it. Look-ups hash once and compare only on equal hashes.
class NameTable {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    explicit NameTable(std::size_t initialSlots = kInitialSlots) : slots_(initialSlots, 0) {
        entries_.reserve(initialSlots / 2);
    }

    // FNV-1a, the hash the lexer computes while it reads a name.
    static std::uint32_t Hash(std::string_view text) {
        std::uint32_t h = kHashSeed;
        for (char c : text)
            h = (h ^ static_cast<unsigned char>(c)) * kHashPrime;
        return h;
    }
    static constexpr std::uint32_t kHashSeed = 2166136261u;
    static constexpr std::uint32_t kHashPrime = 16777619u;

    // The number of the name, adding it when it is new (*added tells which).
    std::uint32_t Add(std::string_view text, std::uint32_t hash, bool* added = nullptr) {
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            std::uint32_t slot = slots_[i];
            if (slot == 0)
                return Insert(i, text, hash, added);
            const Entry& e = entries_[slot - 1];
            if (e.hash == hash && e.text.size() == text.size() &&
                std::memcmp(e.text.data(), text.data(), text.size()) == 0) {
                if (added)
                    *added = false;
                return slot - 1;
            }
        }
    }
    std::uint32_t Add(std::string_view text, bool* added = nullptr) {
        return Add(text, Hash(text), added);
    }
    std::string_view Name(std::uint32_t id) const { return entries_[id].text; }
    // Points entry id at other characters of the same text (the caller guarantees equality).
    void Rekey(std::uint32_t id, std::string_view same) { entries_[id].text = same; }
    std::size_t Size() const { return entries_.size(); }

private:
    static constexpr std::size_t kInitialSlots = 256;
    struct Entry {
        std::string_view text;
        std::uint32_t hash;
    };
    std::uint32_t Insert(std::size_t slot, std::string_view text, std::uint32_t hash, bool* added);
    void Grow();
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_; // open addressing: entry number + 1, 0 when empty
};

// The result of splitting a program text. A StringLit token's value is the text between its
// quotes when its ival is -1 (no escapes), else strings[ival].
struct LexResult {
    std::vector<Token> tokens; // always ends with one End token
    std::vector<std::string> strings;
    NameTable names; // of the Ident tokens
    // Where a function definition may begin: the index of each type keyword at brace depth 0
    // that a name and "(" follow, in order.
    std::vector<std::uint32_t> definitions;
};

// Splits the text; on failure returns the status with the position of the bad token.
Status Lex(std::string_view text, LexResult& out);

// The value of a StringLit token.
inline std::string_view StringValue(const LexResult& lex, const Token& t) {
    if (t.ival < 0)
        return {t.start + 1, t.length - 2};
    return lex.strings[static_cast<std::size_t>(t.ival)];
}

const char* TokText(Tok kind);

} // namespace evalx
