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
#define EVALX_TOK_CASE(name, text)                                                             \
    case Tok::name:                                                                            \
        return text;
        EVALX_KEYWORDS(EVALX_TOK_CASE)
        EVALX_PUNCTUATORS(EVALX_TOK_CASE)
#undef EVALX_TOK_CASE
    }
    return "?";
}

namespace {

bool IsIdentStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || IsDigit(c); }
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

// Punctuators, longest first so that "<<=" wins over "<<" and "<".
struct Punct {
    const char* text;
    Tok kind;
};
constexpr Punct kPuncts[] = {
    {"<<=", Tok::ShlAssign}, {">>=", Tok::ShrAssign}, {"+=", Tok::PlusAssign},
    {"-=", Tok::MinusAssign}, {"*=", Tok::StarAssign}, {"/=", Tok::SlashAssign},
    {"%=", Tok::PercentAssign}, {"&=", Tok::AmpAssign}, {"|=", Tok::PipeAssign},
    {"^=", Tok::CaretAssign}, {"||", Tok::OrOr}, {"&&", Tok::AndAnd}, {"==", Tok::EqEq},
    {"!=", Tok::NotEq}, {"<=", Tok::LessEq}, {">=", Tok::GreaterEq}, {"<<", Tok::Shl},
    {">>", Tok::Shr}, {"++", Tok::PlusPlus}, {"--", Tok::MinusMinus}, {"(", Tok::LParen},
    {")", Tok::RParen}, {"{", Tok::LBrace}, {"}", Tok::RBrace}, {",", Tok::Comma},
    {";", Tok::Semicolon}, {"?", Tok::Question}, {":", Tok::Colon}, {"=", Tok::Assign},
    {"|", Tok::Pipe}, {"^", Tok::Caret}, {"&", Tok::Amp}, {"<", Tok::Less},
    {">", Tok::Greater}, {"+", Tok::Plus}, {"-", Tok::Minus}, {"*", Tok::Star},
    {"/", Tok::Slash}, {"%", Tok::Percent}, {"!", Tok::Not}, {"~", Tok::Tilde},
};

class Lexer {
public:
    Lexer(std::string_view text, std::vector<Token>& tokens, std::vector<std::string>& strings)
        : s_(text), tokens_(tokens), strings_(strings) {}

    Status Run() {
        tokens_.clear();
        tokens_.reserve(s_.size() / 4 + 8);
        while (true) {
            if (!SkipSpaceAndComments())
                return status_;
            if (p_ >= s_.size())
                break;
            if (!Next())
                return status_;
        }
        Token end{Tok::End, line_, Column(), s_.substr(s_.size()), 0, 0};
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
                while (p_ < s_.size() && !(s_[p_] == '*' && p_ + 1 < s_.size() && s_[p_ + 1] == '/')) {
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
        Token t{Tok::End, line_, col, {}, 0, 0};
        if (IsIdentStart(c)) {
            while (p_ < s_.size() && IsIdentChar(static_cast<unsigned char>(s_[p_])))
                ++p_;
            t.text = s_.substr(start, p_ - start);
            t.kind = Tok::Ident;
            for (const Keyword& k : kKeywords)
                if (t.text == k.text) {
                    t.kind = k.kind;
                    break;
                }
        } else if (IsDigit(c) || (c == '.' && p_ + 1 < s_.size() && IsDigit(static_cast<unsigned char>(s_[p_ + 1])))) {
            if (!Number(t))
                return false;
        } else if (c == '"') {
            if (!String(t))
                return false;
        } else {
            for (const Punct& pu : kPuncts) {
                std::size_t n = std::strlen(pu.text);
                if (s_.compare(p_, n, pu.text) == 0) {
                    t.kind = pu.kind;
                    p_ += n;
                    break;
                }
            }
            if (t.kind == Tok::End) {
                char shown[16];
                if (c >= 32 && c < 127)
                    std::snprintf(shown, sizeof shown, "'%c'", c);
                else
                    std::snprintf(shown, sizeof shown, "byte 0x%02X", c);
                return Fail(formulex::FMX_E_SYNTAX, line_, col, std::string("unexpected character ") + shown);
            }
        }
        t.text = s_.substr(start, p_ - start);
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
                v = (v << 4) | static_cast<std::uint64_t>(HexValue(static_cast<unsigned char>(s_[p_])));
                ++p_;
                if (++digits > 8)
                    return Fail(formulex::FMX_E_SYNTAX, line_, col, "hexadecimal constant too long");
            }
            if (digits == 0)
                return Fail(formulex::FMX_E_SYNTAX, line_, col, "hexadecimal constant without digits");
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
        std::string digits(s_.substr(start, p_ - start));
        if (!isDouble) {
            errno = 0;
            unsigned long long v = std::strtoull(digits.c_str(), nullptr, 10);
            if (errno == 0 && v <= 2147483647ull) {
                t.kind = Tok::IntLit;
                t.ival = static_cast<std::int32_t>(v);
                return true;
            }
            // Too large for an int: the constant is a double, as "%0.0f" writes big values.
        }
        t.kind = Tok::DoubleLit;
        t.dval = std::strtod(digits.c_str(), nullptr);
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
            case 'n': value += '\n'; break;
            case 't': value += '\t'; break;
            case 'r': value += '\r'; break;
            case 'a': value += '\a'; break;
            case 'b': value += '\b'; break;
            case 'f': value += '\f'; break;
            case 'v': value += '\v'; break;
            case '\\': value += '\\'; break;
            case '"': value += '"'; break;
            case '\'': value += '\''; break;
            case '?': value += '?'; break;
            case 'x': {
                int v = 0, n = 0;
                while (n < 2 && p_ < s_.size() && HexValue(static_cast<unsigned char>(s_[p_])) >= 0) {
                    v = v * 16 + HexValue(static_cast<unsigned char>(s_[p_]));
                    ++p_;
                    ++n;
                }
                if (n == 0 || v == 0)
                    return Fail(formulex::FMX_E_ESCAPE, line_, ecol, "\\x needs one or two hexadecimal digits, not 0");
                value += static_cast<char>(v);
                break;
            }
            default: {
                std::string shown = e >= 32 && e < 127 ? std::string("\\") + e : "\\ followed by a control byte";
                return Fail(formulex::FMX_E_ESCAPE, line_, ecol, "unsupported escape sequence " + shown);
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
