// EvalX lexer.
#include "interpreter/EvalxLexer.h"

#include "interpreter/FormulexCodes.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace evalx {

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
#define EVALX_TOK_CASE(name, text)                                                                 \
    case Tok::name:                                                                                \
        return text;
        EVALX_KEYWORDS(EVALX_TOK_CASE)
        EVALX_PUNCTUATORS(EVALX_TOK_CASE)
#undef EVALX_TOK_CASE
    }
    return "?";
}

namespace {

bool IsIdentStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool IsIdentChar(unsigned char c) {
    return IsIdentStart(c) || IsDigit(c);
}
int HexValue(unsigned char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct Keyword {
    const char* text;
    Tok kind;
};
constexpr Keyword kKeywords[] = {
#define EVALX_KW_ENTRY(name, text) {text, Tok::name},
    EVALX_KEYWORDS(EVALX_KW_ENTRY)
#undef EVALX_KW_ENTRY
};

// The punctuator at s[p] (longest match), its length in *n; Tok::End when none.
Tok Punctuator(std::string_view s, std::size_t p, std::size_t* n) {
    char c = s[p];
    char c1 = p + 1 < s.size() ? s[p + 1] : '\0';
    char c2 = p + 2 < s.size() ? s[p + 2] : '\0';
    *n = 1;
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
            if (c2 == '=') {
                *n = 3;
                return Tok::ShlAssign;
            }
            return two(Tok::Shl);
        }
        return c1 == '=' ? two(Tok::LessEq) : Tok::Less;
    case '>':
        if (c1 == '>') {
            if (c2 == '=') {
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

Tok KeywordOf(std::string_view word) {
    // Keywords are lower case and 2 to 8 letters long; most names are not, so test cheaply first.
    if (word.size() < 2 || word.size() > 8 || word[0] < 'b' || word[0] > 'w')
        return Tok::Ident;
    for (const Keyword& k : kKeywords)
        if (k.text[0] == word[0] && word == k.text)
            return k.kind;
    return Tok::Ident;
}

// digits [. digits] with at most 15 significant digits and 22 decimals: the mantissa and
// the power of ten are exact doubles, so one correctly rounded division gives the same
// value as strtod. Most constants of the declarations the CAM code writes are like that.
bool FastDecimal(std::string_view text, double* value) {
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.') {
            if (point)
                return false;
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false; // an exponent: leave it to strtod
        if (mantissa == 0 && c == '0') {
            if (point)
                ++decimals;
            continue; // leading zeros are not significant
        }
        if (++digits > 15)
            return false;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        if (point)
            ++decimals;
    }
    if (decimals > 22)
        return false;
    *value = static_cast<double>(mantissa) / kPow10[decimals];
    return true;
}

class Lexer {
public:
    Lexer(std::string_view text, std::vector<Token>& tokens, std::vector<std::string>& strings)
        : s_(text), tokens_(tokens), strings_(strings) {}

    Status Run() {
        tokens_.clear();
        tokens_.reserve(s_.size() / 3 + 16);
        while (true) {
            if (!SkipSpaceAndComments())
                return status_;
            if (p_ >= s_.size())
                break;
            if (!Next())
                return status_;
        }
        Token end{};
        end.kind = Tok::End;
        end.line = line_;
        end.column = Column();
        end.start = s_.data() + s_.size();
        tokens_.push_back(end);
        return status_;
    }

private:
    std::uint32_t Column() const { return static_cast<std::uint32_t>(p_ - lineStart_ + 1); }

    bool Fail(std::uint32_t code, std::uint32_t line, std::uint32_t column, std::string detail) {
        status_.code = code;
        status_.line = line;
        status_.column = column;
        status_.detail = std::move(detail);
        return false;
    }

    bool SkipSpaceAndComments() {
        while (p_ < s_.size()) {
            char c = s_[p_];
            if (c == '\n') {
                ++p_;
                ++line_;
                lineStart_ = p_;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++p_;
            } else if (c == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '/') {
                while (p_ < s_.size() && s_[p_] != '\n')
                    ++p_;
            } else if (c == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '*') {
                std::uint32_t line = line_, col = Column();
                p_ += 2;
                while (p_ < s_.size() &&
                       !(s_[p_] == '*' && p_ + 1 < s_.size() && s_[p_ + 1] == '/')) {
                    if (s_[p_] == '\n') {
                        ++line_;
                        lineStart_ = p_ + 1;
                    }
                    ++p_;
                }
                if (p_ >= s_.size())
                    return Fail(formulex::FMX_E_SYNTAX, line, col, "comment is not closed");
                p_ += 2;
            } else {
                break;
            }
        }
        return true;
    }

    bool Next() {
        std::size_t start = p_;
        std::uint32_t col = Column();
        unsigned char c = static_cast<unsigned char>(s_[p_]);
        Token t{};
        t.kind = Tok::End;
        t.line = line_;
        t.column = col;
        if (IsIdentStart(c)) {
            while (p_ < s_.size() && IsIdentChar(static_cast<unsigned char>(s_[p_])))
                ++p_;
            t.kind = KeywordOf(s_.substr(start, p_ - start));
        } else if (IsDigit(c) || (c == '.' && p_ + 1 < s_.size() &&
                                  IsDigit(static_cast<unsigned char>(s_[p_ + 1])))) {
            if (!Number(t))
                return false;
        } else if (c == '"') {
            if (!String(t))
                return false;
        } else {
            std::size_t n = 0;
            t.kind = Punctuator(s_, p_, &n);
            p_ += n;
            if (t.kind == Tok::End) {
                p_ -= n;
                char shown[16];
                if (c >= 32 && c < 127)
                    std::snprintf(shown, sizeof shown, "'%c'", c);
                else
                    std::snprintf(shown, sizeof shown, "byte 0x%02X", c);
                return Fail(formulex::FMX_E_SYNTAX, line_, col,
                            std::string("unexpected character ") + shown);
            }
        }
        t.start = s_.data() + start;
        t.length = static_cast<std::uint32_t>(p_ - start);
        tokens_.push_back(t);
        return true;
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
                if (++digits > 8)
                    return Fail(formulex::FMX_E_SYNTAX, line_, col,
                                "hexadecimal constant too long");
            }
            if (digits == 0)
                return Fail(formulex::FMX_E_SYNTAX, line_, col,
                            "hexadecimal constant without digits");
            if (p_ < s_.size() && IsIdentChar(static_cast<unsigned char>(s_[p_])))
                return Fail(formulex::FMX_E_SYNTAX, line_, col, "malformed number");
            t.kind = Tok::IntLit;
            t.ival = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
            return true;
        }
        while (p_ < s_.size() && IsDigit(static_cast<unsigned char>(s_[p_])))
            ++p_;
        if (p_ < s_.size() && s_[p_] == '.') {
            isDouble = true;
            ++p_;
            while (p_ < s_.size() && IsDigit(static_cast<unsigned char>(s_[p_])))
                ++p_;
        }
        if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
            std::size_t q = p_ + 1;
            if (q < s_.size() && (s_[q] == '+' || s_[q] == '-'))
                ++q;
            if (q < s_.size() && IsDigit(static_cast<unsigned char>(s_[q]))) {
                isDouble = true;
                p_ = q;
                while (p_ < s_.size() && IsDigit(static_cast<unsigned char>(s_[p_])))
                    ++p_;
            }
        }
        if (p_ < s_.size() && IsIdentChar(static_cast<unsigned char>(s_[p_])))
            return Fail(formulex::FMX_E_SYNTAX, line_, col, "malformed number");
        if (!isDouble) {
            std::uint64_t v = 0;
            bool fits = true;
            for (std::size_t i = start; i < p_ && fits; ++i) {
                v = v * 10 + static_cast<std::uint64_t>(s_[i] - '0');
                fits = v <= 2147483647ull;
            }
            if (fits) {
                t.kind = Tok::IntLit;
                t.ival = static_cast<std::int32_t>(v);
                return true;
            }
            // Too large for an int: the constant is a double, as "%0.0f" writes big values.
        }
        t.kind = Tok::DoubleLit;
        if (!FastDecimal(s_.substr(start, p_ - start), &t.dval)) {
            std::string digits(s_.substr(start, p_ - start));
            t.dval = std::strtod(digits.c_str(), nullptr);
        }
        return true;
    }

    // "..." with the escapes \n \t \r \a \b \f \v \\ \" \' \? and \xH or \xHH (not 0).
    bool String(Token& t) {
        std::uint32_t line = line_, col = Column();
        ++p_;
        std::string value;
        while (true) {
            if (p_ >= s_.size() || s_[p_] == '\n')
                return Fail(formulex::FMX_E_SYNTAX, line, col, "string is not closed on its line");
            char c = s_[p_];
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
            std::uint32_t ecol = Column();
            if (p_ + 1 >= s_.size())
                return Fail(formulex::FMX_E_ESCAPE, line_, ecol, "incomplete escape sequence");
            char e = s_[p_ + 1];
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
                int v = 0, n = 0;
                while (n < 2 && p_ < s_.size() &&
                       HexValue(static_cast<unsigned char>(s_[p_])) >= 0) {
                    v = v * 16 + HexValue(static_cast<unsigned char>(s_[p_]));
                    ++p_;
                    ++n;
                }
                if (n == 0 || v == 0)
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
        t.ival = static_cast<std::int32_t>(strings_.size());
        strings_.push_back(std::move(value));
        return true;
    }

    std::string_view s_;
    std::vector<Token>& tokens_;
    std::vector<std::string>& strings_;
    std::size_t p_ = 0;
    std::size_t lineStart_ = 0;
    std::uint32_t line_ = 1;
    Status status_;
};

} // namespace

Status Lex(std::string_view text, std::vector<Token>& tokens, std::vector<std::string>& strings) {
    return Lexer(text, tokens, strings).Run();
}

} // namespace evalx
