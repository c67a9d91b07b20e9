// EvalX lexer.
#include "interpreter/EvalxLexer.h"

#include "foundation/CFormat.h"
#include "interpreter/FormulexCodes.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace evalx {

// Turns program text into a flat token list in one forward pass, interning names and noting where
// function definitions may begin. Lex builds a Lexer, whose Run tells tokens apart by their first
// byte, reads names and punctuators itself, and hands numbers and strings to Number and String.
// Position passes between them through p_, line_ and lineStart_, which Run sets before the call;
// it reads p_ back afterwards. The first failure fills status_ and ends the run, leaving the list
// without its closing Tok::End. Tokens point into the program text, so that text must outlive
// them. TokText gives the wording of a token kind.
const char* TokText(Tok kind) {
    switch (kind) {
    case Tok::End:
        return "end of program";
    case Tok::Ident:
        return "name";
    case Tok::IntLit:
    case Tok::DoubleLit:
        return "number";
    case Tok::StringLit:
        return "string";
// The keyword and punctuator lists expand to one case per entry, so an entry added to either list
// gets its text here without further edits.
#define EVALX_TOK_CASE(name, text)                                                                 \
    case Tok::name:                                                                                \
        return text;
        EVALX_KEYWORDS(EVALX_TOK_CASE)
        EVALX_PUNCTUATORS(EVALX_TOK_CASE)
#undef EVALX_TOK_CASE
    }
    // Reached only by a value that matches no case above.
    return "?";
}

// The caller passes an empty slot that the probe for this hash ended at; nothing is searched for
// here, so a name already present would be entered twice. Slots hold id + 1, which leaves 0 to
// mean empty: the first name has id 0 and is stored as 1.
std::uint32_t NameTable::Insert(std::size_t slot, std::string_view text, std::uint32_t hash,
                                bool* added) {
    std::uint32_t id = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back({text, hash});
    slots_[slot] = id + 1;
    // Growing once more than half the slots are used keeps probe chains short and guarantees an
    // empty slot, without which a probe for an absent name would not end. With 16 slots, the ninth
    // name triggers it. The id stays valid because Grow moves slots, not entries.
    if (entries_.size() * 2 > slots_.size())
        Grow();
    if (added)
        *added = true;
    return id;
}

// Doubles the slot array and places every entry again from its stored hash, without reading the
// names. Ids do not change, so those already written into tokens still hold.
void NameTable::Grow() {
    std::vector<std::uint32_t> slots(slots_.size() * 2, 0);
    // The mask stands in for a modulo only while the slot count is a power of two; doubling
    // preserves that.
    std::size_t mask = slots.size() - 1;
    for (std::size_t id = 0; id < entries_.size(); ++id) {
        std::size_t i = entries_[id].hash & mask;
        // Linear probing, wrapping at the end of the array. No text is compared, since the entries
        // are already distinct.
        while (slots[i] != 0)
            i = (i + 1) & mask;
        slots[i] = static_cast<std::uint32_t>(id + 1);
    }
    slots_.swap(slots);
}

namespace {

// Character classes of the lexer, one table look-up per byte.
enum : std::uint8_t {
    kIdentStart = 1, // a-z A-Z _
    kDigit = 2,      // 0-9
    kHex = 4,        // 0-9 a-f A-F
    kBlank = 8,      // blank \t \r \f \v (not the line end)
};
// Is tests for an overlap of bits, so this mask accepts a letter, an underscore or a digit: the
// bytes that may continue a name.
constexpr std::uint8_t kIdent = kIdentStart | kDigit;

// Filled by a constexpr constructor, so kClasses is a compile-time constant and needs no set-up at
// run time. Bytes from 128 up keep class 0 and therefore cannot be part of a name.
struct CharClasses {
    std::uint8_t c[256] = {};
    constexpr CharClasses() {
        for (int i = 'a'; i <= 'z'; ++i)
            c[i] |= kIdentStart;
        for (int i = 'A'; i <= 'Z'; ++i)
            c[i] |= kIdentStart;
        c[static_cast<unsigned char>('_')] |= kIdentStart;
        for (int i = '0'; i <= '9'; ++i)
            c[i] |= kDigit | kHex;
        for (int i = 'a'; i <= 'f'; ++i)
            c[i] |= kHex;
        for (int i = 'A'; i <= 'F'; ++i)
            c[i] |= kHex;
        c[static_cast<unsigned char>(' ')] |= kBlank;
        c[static_cast<unsigned char>('\t')] |= kBlank;
        c[static_cast<unsigned char>('\r')] |= kBlank;
        c[static_cast<unsigned char>('\f')] |= kBlank;
        c[static_cast<unsigned char>('\v')] |= kBlank;
    }
};
constexpr CharClasses kClasses;

// The cast matters where char is signed: a byte such as 0xE9 would otherwise become a negative
// index.
inline bool Is(char ch, std::uint8_t cls) {
    return (kClasses.c[static_cast<unsigned char>(ch)] & cls) != 0;
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
// Returns -1 for a byte that is no hexadecimal digit, so callers loop while the result is >= 0.
int HexValue(unsigned char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The punctuator at s[p] (longest match), its length in *n; Tok::End when none.
inline Tok Punctuator(std::string_view s, std::size_t p, std::size_t* n) {
    char c = s[p];
    // At the end of the text the second character reads as NUL, which matches none of the
    // comparisons below, so a final "+" comes out as Tok::Plus.
    char c1 = p + 1 < s.size() ? s[p + 1] : '\0';
    *n = 1;
    // Sets the length as a side effect; the conditional expressions below evaluate it only in the
    // branch they take, so *n stays 1 for one-character tokens.
    auto two = [&](Tok t) {
        *n = 2;
        return t;
    };
    switch (c) {
    case '(':
        return Tok::LParen;
    case ')':
        return Tok::RParen;
    case '{':
        return Tok::LBrace;
    case '}':
        return Tok::RBrace;
    case ',':
        return Tok::Comma;
    case ';':
        return Tok::Semicolon;
    case '?':
        return Tok::Question;
    case ':':
        return Tok::Colon;
    case '~':
        return Tok::Tilde;
    case '=':
        return c1 == '=' ? two(Tok::EqEq) : Tok::Assign;
    case '!':
        return c1 == '=' ? two(Tok::NotEq) : Tok::Not;
    case '+':
        return c1 == '=' ? two(Tok::PlusAssign) : c1 == '+' ? two(Tok::PlusPlus) : Tok::Plus;
    case '-':
        return c1 == '=' ? two(Tok::MinusAssign) : c1 == '-' ? two(Tok::MinusMinus) : Tok::Minus;
    case '*':
        return c1 == '=' ? two(Tok::StarAssign) : Tok::Star;
    case '/':
        return c1 == '=' ? two(Tok::SlashAssign) : Tok::Slash;
    case '%':
        return c1 == '=' ? two(Tok::PercentAssign) : Tok::Percent;
    case '^':
        return c1 == '=' ? two(Tok::CaretAssign) : Tok::Caret;
    case '&':
        return c1 == '=' ? two(Tok::AmpAssign) : c1 == '&' ? two(Tok::AndAnd) : Tok::Amp;
    case '|':
        return c1 == '=' ? two(Tok::PipeAssign) : c1 == '|' ? two(Tok::OrOr) : Tok::Pipe;
    case '<':
        if (c1 == '<') {
            // The three-character form must be tried before the shorter one, or "<<=" would split
            // into "<<" and "=".
            if (p + 2 < s.size() && s[p + 2] == '=') {
                *n = 3;
                return Tok::ShlAssign;
            }
            return two(Tok::Shl);
        }
        return c1 == '=' ? two(Tok::LessEq) : Tok::Less;
    case '>':
        if (c1 == '>') {
            if (p + 2 < s.size() && s[p + 2] == '=') {
                *n = 3;
                return Tok::ShrAssign;
            }
            return two(Tok::Shr);
        }
        return c1 == '=' ? two(Tok::GreaterEq) : Tok::Greater;
    default:
        return Tok::End;
    }
}

// The keyword a name spells, or Tok::Ident: a switch on the length and the first letter,
// then one comparison.
inline Tok KeywordOf(const char* w, std::size_t n) {
    // Comparing n bytes is enough because each case of the switch has fixed n to the keyword's own
    // length. A name such as "fox" passes the length and first-letter tests and is turned down
    // here.
    auto is = [&](const char* kw, Tok t) { return std::memcmp(w, kw, n) == 0 ? t : Tok::Ident; };
    switch (n) {
    case 2:
        return w[0] == 'i' ? is("if", Tok::KwIf) : w[0] == 'd' ? is("do", Tok::KwDo) : Tok::Ident;
    case 3:
        return w[0] == 'i' ? is("int", Tok::KwInt) : w[0] == 'f' ? is("for", Tok::KwFor) : Tok::Ident;
    case 4:
        switch (w[0]) {
        case 'b':
            return is("bool", Tok::KwBool);
        case 'v':
            return is("void", Tok::KwVoid);
        case 'e':
            return is("else", Tok::KwElse);
        case 't':
            return is("true", Tok::KwTrue);
        default:
            return Tok::Ident;
        }
    case 5:
        switch (w[0]) {
        case 'w':
            return is("while", Tok::KwWhile);
        case 'b':
            return is("break", Tok::KwBreak);
        case 'f':
            return is("false", Tok::KwFalse);
        default:
            return Tok::Ident;
        }
    case 6:
        switch (w[0]) {
        case 'd':
            return is("double", Tok::KwDouble);
        case 's':
            return is("string", Tok::KwString);
        case 'r':
            return is("return", Tok::KwReturn);
        default:
            return Tok::Ident;
        }
    case 8:
        return w[0] == 'c' ? is("continue", Tok::KwContinue) : Tok::Ident;
    default:
        return Tok::Ident;
    }
}

// Writes straight into the caller's LexResult through references, so that object must outlive the
// Lexer. An object serves one Run, since Run does not reset status_.
class Lexer {
public:
    Lexer(std::string_view text, LexResult& out)
        : s_(text), tokens_(out.tokens), strings_(out.strings), names_(out.names),
          definitions_(out.definitions) {}

    // One loop over the text. The position, line and line start live in locals: members
    // would be stored on every byte, since the compiler cannot tell them apart from the
    // text's characters. They are written back before Number and String run.
    Status Run() {
        tokens_.clear();
        strings_.clear();
        definitions_.clear();
        // A guess of one token per three bytes, plus some room for short texts, to avoid most
        // reallocations: 300 bytes reserve 116 tokens. Denser text merely makes the vector grow.
        tokens_.reserve(s_.size() / 3 + 16);
        const char* s = s_.data();
        const std::size_t n = s_.size();
        std::size_t p = 0, lineStart = 0;
        std::uint32_t line = 1;
        unsigned depth = 0; // of braces, for the definitions list
        while (p < n) {
            char c = s[p];
            if (Is(c, kBlank)) {
                ++p;
                continue;
            }
            if (c == '\n') {
                ++p;
                ++line;
                // Set after stepping over the line end, so the first byte of the new line gets
                // column 1.
                lineStart = p;
                continue;
            }
            if (c == '/' && p + 1 < n && s[p + 1] == '/') {
                const void* nl = std::memchr(s + p, '\n', n - p);
                // Stops on the line end instead of behind it, so that the branch above counts the
                // line.
                p = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - s) : n;
                continue;
            }
            if (c == '/' && p + 1 < n && s[p + 1] == '*') {
                // The opening position is kept because the loop moves line and lineStart on; an
                // unclosed comment is reported where it starts, not at the end of the text.
                std::uint32_t startLine = line;
                auto col = static_cast<std::uint32_t>(p - lineStart + 1);
                p += 2;
                while (p < n && !(s[p] == '*' && p + 1 < n && s[p + 1] == '/')) {
                    if (s[p] == '\n') {
                        ++line;
                        lineStart = p + 1;
                    }
                    ++p;
                }
                if (p >= n) {
                    Fail(formulex::FMX_E_SYNTAX, startLine, col, "comment is not closed");
                    return status_;
                }
                p += 2;
                continue;
            }
            // A token.
            const std::size_t start = p;
            // Columns count bytes from 1: with the line starting at offset 10, a token at offset
            // 14 has column 5. A tab counts as one.
            const auto col = static_cast<std::uint32_t>(p - lineStart + 1);
            auto uc = static_cast<unsigned char>(c);
            // The reference stays valid for the rest of this turn because nothing called below
            // appends to tokens_. On an error this partly filled token remains last in the list.
            Token& t = tokens_.emplace_back();
            t.line = line;
            t.column = col;
            t.start = s + start;
            if (Is(c, kIdentStart)) {
                // The name's hash is made while it is read.
                std::uint32_t h = NameTable::kHashSeed;
                // The hash must depend on nothing but the name's bytes, so that every occurrence
                // of a name leads to the same id. Keywords are hashed too, but are not entered in
                // the table.
                while (p < n && Is(s[p], kIdent)) {
                    h = (h ^ static_cast<unsigned char>(s[p])) * NameTable::kHashPrime;
                    ++p;
                }
                t.kind = KeywordOf(s + start, p - start);
                if (t.kind == Tok::Ident)
                    t.ival = static_cast<std::int32_t>(names_.Add({s + start, p - start}, h));
            } else if (IsDigit(uc) ||
                       (c == '.' && p + 1 < n && IsDigit(static_cast<unsigned char>(s[p + 1])))) {
                p_ = p, line_ = line, lineStart_ = lineStart;
                if (!Number(t))
                    return status_;
                p = p_;
            } else if (c == '"') {
                p_ = p, line_ = line, lineStart_ = lineStart;
                if (!String(t))
                    return status_;
                p = p_;
            } else {
                // Numbers were tried before this, so a "." arrives here only without a digit
                // behind it, and is refused as no punctuator.
                std::size_t len = 0;
                t.kind = Punctuator(s_, p, &len);
                if (t.kind == Tok::End) {
                    char shown[16];
                    if (uc >= 32 && uc < 127)
                        std::snprintf(shown, sizeof shown, "'%c'", uc);
                    else
                        std::snprintf(shown, sizeof shown, "byte 0x%02X", uc);
                    Fail(formulex::FMX_E_SYNTAX, line, col,
                         std::string("unexpected character ") + shown);
                    return status_;
                }
                p += len;
                // Depth stops at 0 on a surplus closing brace; being unsigned, it would otherwise
                // wrap to a huge value and later definitions would go unnoticed. Brace errors are
                // not reported here.
                if (t.kind == Tok::LBrace)
                    ++depth;
                else if (t.kind == Tok::RBrace)
                    depth = depth > 0 ? depth - 1 : 0;
                else if (t.kind == Tok::LParen && depth == 0)
                    NoteDefinition();
            }
            // Set once for all kinds from the final position. For a string it includes both
            // quotes.
            t.length = static_cast<std::uint32_t>(p - start);
        }
        Token& end = tokens_.emplace_back();
        end.kind = Tok::End;
        end.line = line;
        end.column = static_cast<std::uint32_t>(p - lineStart + 1);
        end.start = s + n;
        return status_;
    }

private:
    // A "(" at brace depth 0 after a type keyword and a name may begin a function definition.
    void NoteDefinition() {
        // The "(" is already in the list, so the name is at k - 2 and the type at k - 3. For a
        // text beginning "int f(" k is 3 and index 0 is noted, the place of the type keyword.
        std::size_t k = tokens_.size();
        if (k >= 3 && tokens_[k - 2].kind == Tok::Ident) {
            Tok type = tokens_[k - 3].kind;
            if (type == Tok::KwInt || type == Tok::KwDouble || type == Tok::KwString ||
                type == Tok::KwBool || type == Tok::KwVoid)
                definitions_.push_back(static_cast<std::uint32_t>(k - 3));
        }
    }

    std::uint32_t Column() const { return static_cast<std::uint32_t>(p_ - lineStart_ + 1); }

    // Returns false so that Number and String can record an error and leave in a single statement.
    bool Fail(std::uint32_t code, std::uint32_t line, std::uint32_t column, std::string detail) {
        status_.code = code;
        status_.line = line;
        status_.column = column;
        status_.detail = std::move(detail);
        return false;
    }

    // number: digits [. digits] [e [+-] digits] | 0x hexdigits
    bool Number(Token& t) {
        std::size_t start = p_;
        std::uint32_t col = Column();
        bool isDouble = false;
        if (s_[p_] == '0' && p_ + 1 < s_.size() && (s_[p_ + 1] == 'x' || s_[p_ + 1] == 'X')) {
            p_ += 2;
            std::uint64_t v = 0;
            std::size_t digits = 0;
            while (p_ < s_.size() && HexValue(static_cast<unsigned char>(s_[p_])) >= 0) {
                v = (v << 4) |
                    static_cast<std::uint64_t>(HexValue(static_cast<unsigned char>(s_[p_])));
                ++p_;
                // Checked after each digit, so v never holds more than nine digits, or 36 bits,
                // and cannot overflow. Leading zeros count too: 0x000000001 is refused.
                if (++digits > 8)
                    return Fail(formulex::FMX_E_SYNTAX, line_, col,
                                "hexadecimal constant too long");
            }
            if (digits == 0)
                return Fail(formulex::FMX_E_SYNTAX, line_, col,
                            "hexadecimal constant without digits");
            // A constant must not run into a name: "0x1G" is an error rather than 0x1 followed by
            // G.
            if (p_ < s_.size() && Is(s_[p_], kIdent))
                return Fail(formulex::FMX_E_SYNTAX, line_, col, "malformed number");
            t.kind = Tok::IntLit;
            // The 32 bits are taken as they are, so 0xFFFFFFFF is -1 and, unlike large decimal
            // constants, does not become a double.
            t.ival = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
            return true;
        }
        // One pass over digits [. digits]: the mantissa of the first 15 significant digits
        // and the count of decimals, as FastDecimal makes them.
        const char* d = s_.data();
        const std::size_t n = s_.size();
        std::size_t p = p_;
        std::uint64_t mantissa = 0;
        int digits = 0, decimals = 0;
        while (p < n && IsDigit(static_cast<unsigned char>(d[p]))) {
            // Leading zeros are not significant and do not use up the 15 digits. Later digits are
            // still counted but not added, so the mantissa cannot overflow and digits > 15 tells
            // that it is incomplete.
            if (mantissa != 0 || d[p] != '0') {
                ++digits;
                if (digits <= 15)
                    mantissa = mantissa * 10 + static_cast<std::uint64_t>(d[p] - '0');
            }
            ++p;
        }
        if (p < n && d[p] == '.') {
            // The point alone makes a double, so "1." is a double constant with no decimals.
            isDouble = true;
            ++p;
            while (p < n && IsDigit(static_cast<unsigned char>(d[p]))) {
                if (mantissa != 0 || d[p] != '0') {
                    ++digits;
                    if (digits <= 15)
                        mantissa = mantissa * 10 + static_cast<std::uint64_t>(d[p] - '0');
                }
                // Counts zeros directly behind the point as well, since they scale the value: 0.05
                // gives mantissa 5 and decimals 2, hence 5 / 100.
                ++decimals;
                ++p;
            }
        }
        bool exponent = false;
        if (p < n && (d[p] == 'e' || d[p] == 'E')) {
            std::size_t q = p + 1;
            if (q < n && (d[q] == '+' || d[q] == '-'))
                ++q;
            // The exponent is accepted only if a digit follows. In "2e+" p stays on the "e", which
            // the check for a trailing name character then rejects as malformed.
            if (q < n && IsDigit(static_cast<unsigned char>(d[q]))) {
                isDouble = exponent = true;
                p = q;
                while (p < n && IsDigit(static_cast<unsigned char>(d[p])))
                    ++p;
            }
        }
        p_ = p;
        if (p_ < n && Is(d[p_], kIdent))
            return Fail(formulex::FMX_E_SYNTAX, line_, col, "malformed number");
        // At most 10 digits means the mantissa is complete, so the comparison is exact: 2147483647
        // is an int, 2147483648 falls through and becomes a double. A minus sign is a separate
        // token and plays no part here.
        if (!isDouble && digits <= 10 && mantissa <= 2147483647ull) {
            t.kind = Tok::IntLit;
            t.ival = static_cast<std::int32_t>(mantissa);
            return true;
        }
        // Too large for an int: the constant is a double, as "%0.0f" writes big values.
        t.kind = Tok::DoubleLit;
        // A mantissa below 10^15 and powers of ten up to 10^22 are both exact in a double, so the
        // single division rounds once and gives the nearest double. Raising either limit would
        // lose that: more digits are cut from the mantissa, and more decimals run past the table.
        if (!exponent && digits <= 15 && decimals <= 22) {
            static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
            t.dval = static_cast<double>(mantissa) / kPow10[decimals];
        } else {
            // The conversion needs a terminated string, which a view into the program text is not;
            // the copy also ends it at the token's last character.
            std::string text(s_.substr(start, p_ - start));
            t.dval = CStrtod(text.c_str(), nullptr);
        }
        return true;
    }

    // "..." with the escapes \n \t \r \a \b \f \v \\ \" \' \? and \xH or \xHH (not 0).
    // A literal without escapes is its own value in the program text (ival -1); one with
    // escapes is decoded into the string list.
    bool String(Token& t) {
        std::uint32_t line = line_, col = Column();
        const char* s = s_.data();
        std::size_t n = s_.size();
        std::size_t q = p_ + 1;
        // Looks ahead without moving p_. A backslash, line end, NUL or end of text sends the
        // literal to the slower loop below, which decodes it or reports the error.
        while (q < n && s[q] != '"' && s[q] != '\\' && s[q] != '\n' && s[q] != '\0')
            ++q;
        if (q < n && s[q] == '"') {
            p_ = q + 1;
            t.kind = Tok::StringLit;
            // The value is the token's text without its quotes: start + 1, length - 2.
            t.ival = -1;
            return true;
        }
        // The part already scanned holds no escapes and is taken over as it stands; decoding goes
        // on from the byte that stopped the scan.
        std::string value(s + p_ + 1, q - p_ - 1);
        p_ = q;
        while (true) {
            // Reported at the opening quote. Errors inside the literal are reported at the
            // offending byte or backslash instead.
            if (p_ >= n || s[p_] == '\n')
                return Fail(formulex::FMX_E_SYNTAX, line, col, "string is not closed on its line");
            char c = s[p_];
            if (c == '"') {
                ++p_;
                break;
            }
            if (c == '\0')
                return Fail(formulex::FMX_E_SYNTAX, line_, Column(), "NUL character in a string");
            if (c != '\\') {
                value += c;
                ++p_;
                continue;
            }
            // Taken before p_ moves past the escape, so the error points at the backslash.
            std::uint32_t ecol = Column();
            // Without this test the next line would read beyond the text when the backslash is its
            // last byte.
            if (p_ + 1 >= n)
                return Fail(formulex::FMX_E_ESCAPE, line_, ecol, "incomplete escape sequence");
            char e = s[p_ + 1];
            p_ += 2;
            switch (e) {
            case 'n':
                value += '\n';
                break;
            case 't':
                value += '\t';
                break;
            case 'r':
                value += '\r';
                break;
            case 'a':
                value += '\a';
                break;
            case 'b':
                value += '\b';
                break;
            case 'f':
                value += '\f';
                break;
            case 'v':
                value += '\v';
                break;
            case '\\':
                value += '\\';
                break;
            case '"':
                value += '"';
                break;
            case '\'':
                value += '\'';
                break;
            case '?':
                value += '?';
                break;
            case 'x': {
                int v = 0, k = 0;
                // Takes two digits at most, so "\x41B" is the byte 0x41 followed by the letter B.
                while (k < 2 && p_ < n && HexValue(static_cast<unsigned char>(s[p_])) >= 0) {
                    v = v * 16 + HexValue(static_cast<unsigned char>(s[p_]));
                    ++p_;
                    ++k;
                }
                // Refusing 0 matches the ban on NUL bytes in the literal itself, so no string
                // constant contains one.
                if (k == 0 || v == 0)
                    return Fail(formulex::FMX_E_ESCAPE, line_, ecol,
                                "\\x needs one or two hexadecimal digits, not 0");
                value += static_cast<char>(v);
                break;
            }
            default: {
                std::string shown =
                    e >= 32 && e < 127 ? std::string("\\") + e : "\\ followed by a control byte";
                return Fail(formulex::FMX_E_ESCAPE, line_, ecol,
                            "unsupported escape sequence " + shown);
            }
            }
        }
        t.kind = Tok::StringLit;
        // The index is taken before the push, so it names the entry about to be added. Equal
        // literals are not merged; each gets its own entry.
        t.ival = static_cast<std::int32_t>(strings_.size());
        strings_.push_back(std::move(value));
        return true;
    }

    std::string_view s_;
    std::vector<Token>& tokens_;
    std::vector<std::string>& strings_;
    NameTable& names_;
    std::vector<std::uint32_t>& definitions_;
    // While Run works in its own locals these three lag behind. They are current only inside
    // Number and String, and so is Column, which is computed from them.
    std::size_t p_ = 0;
    std::size_t lineStart_ = 0;
    std::uint32_t line_ = 1;
    Status status_;
};

} // namespace

// A new Lexer per call starts position and status afresh, while the vectors in out keep their
// capacity if the caller passes the same object again.
Status Lex(std::string_view text, LexResult& out) {
    return Lexer(text, out).Run();
}

} // namespace evalx
