/*
 * Keeps an ordered list of named int, long, double and string values and turns it into a
 * checksummed text block and back. The values lie in m_vars in the order they were first set,
 * while m_slots is a hash index of positions in m_vars, so a change that adds or moves a variable
 * has to update both. ToLines escapes names and texts so that no blank, quote or comment mark in
 * them breaks a line; Read cuts the lines into tokens, decodes them and enters the values through
 * Slot, as the setters do. Both sides must take the CRC over the same trimmed bytes, or an intact
 * block would read as damaged.
 */
#include "foundation/GenericVariable.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/CFormat.h"
#include "foundation/Keywords.h"
#include "foundation/TextHelpers.h"

// ---------------------------------------------------------------- GenericVariable

GenericVariable::GenericVariable() = default;
// Int and long values share m_integer; m_type alone tells which of the two it is, and so which
// getter gives it out.
GenericVariable::GenericVariable(const std::string& name, int value)
    : m_name(name), m_type(kInt), m_integer(value) {}
GenericVariable::GenericVariable(const std::string& name, long value)
    : m_name(name), m_type(kLong), m_integer(value) {}
GenericVariable::GenericVariable(const std::string& name, double value)
    : m_name(name), m_type(kDouble), m_double(value) {}
GenericVariable::GenericVariable(const std::string& name, const std::string& text)
    : m_name(name), m_type(kString), m_text(text) {}

// The getters do not convert: a value of another type gives 0 or the empty text. A long 7 asked
// for with GetInt gives 0, so a caller who must tell that from a stored 0 has to look at the type.
int GenericVariable::GetInt() const {
    return m_type == kInt ? static_cast<int>(m_integer) : 0;
}
long GenericVariable::GetLong() const {
    return m_type == kLong ? m_integer : 0;
}
double GenericVariable::GetDouble() const {
    return m_type == kDouble ? m_double : 0.0;
}
const std::string& GenericVariable::GetText() const {
    // The text is returned by reference, so the empty one has to outlive the call.
    static const std::string empty;
    return m_type == kString ? m_text : empty;
}

// The setters replace the type together with the value and reset the members that the new type
// does not use, so nothing of an earlier value stays behind when a variable changes its type.
void GenericVariable::SetInt(int value) {
    m_type = kInt;
    m_integer = value;
    m_double = 0.0;
    m_text.clear();
}
void GenericVariable::SetLong(long value) {
    m_type = kLong;
    m_integer = value;
    m_double = 0.0;
    m_text.clear();
}
void GenericVariable::SetDouble(double value) {
    m_type = kDouble;
    m_integer = 0;
    m_double = value;
    m_text.clear();
}
void GenericVariable::SetText(const std::string& text) {
    m_type = kString;
    m_integer = 0;
    m_double = 0.0;
    m_text = text;
}

// Name, type and value must all agree: an int 5 and a long 5 under one name are different.
bool GenericVariable::operator==(const GenericVariable& o) const {
    if (m_name != o.m_name || m_type != o.m_type)
        return false;
    switch (m_type) {
    case kInt:
    case kLong:
        return m_integer == o.m_integer;
    case kDouble:
        // Unlike the == of doubles, two NaNs are equal here while 0.0 and -0.0 differ, so a
        // variable equals its own copy and a lost sign is noticed.
        if (std::isnan(m_double) && std::isnan(o.m_double))
            return true;
        return m_double == o.m_double && std::signbit(m_double) == std::signbit(o.m_double);
    default:
        return m_text == o.m_text;
    }
}

// ---------------------------------------------------------------- helpers

namespace {

const char* const kChecksumName = "checksum";

// Cuts blanks and tabs at both ends, and line ends at the back only: "  a b \r\n" gives "a b". The
// result is a view into the line and must not outlive it.
std::string_view TrimmedView(const std::string& line) {
    std::size_t b = 0, e = line.size();
    while (b < e && (line[b] == ' ' || line[b] == '\t'))
        ++b;
    while (e > b && (line[e - 1] == ' ' || line[e - 1] == '\t' || line[e - 1] == '\n' ||
                     line[e - 1] == '\r'))
        --e;
    return std::string_view(line).substr(b, e - b);
}

// Appends the text of an encoded one ("%XX" escapes replaced) to out.
void DecodeAppend(std::string_view enc, std::string& out) {
    // done marks the end of the input already copied. In "a%20b" the escape at 1 copies "a", adds
    // a blank and moves done to 4; the tail "b" follows after the loop.
    std::size_t done = 0;
    for (std::size_t i = enc.find('%'); i != std::string_view::npos && i + 2 < enc.size();
         i = enc.find('%', i)) {
        const int h = HexDigitValue(enc[i + 1]), l = HexDigitValue(enc[i + 2]);
        // A percent sign without two hexadecimal digits is not an error: it stays in the text as
        // it stands, as "%zz" does.
        if (h < 0 || l < 0) {
            ++i;
            continue;
        }
        out.append(enc.data() + done, i - done);
        out += static_cast<char>((h << 4) | l);
        // The search goes on behind the escape, so a decoded character is not decoded again:
        // "%2541" gives "%41".
        i += 3;
        done = i;
    }
    out.append(enc.data() + done, enc.size() - done);
}

// The text of an encoded one, into out.
void DecodeInto(std::string_view enc, std::string& out) {
    out.clear();
    DecodeAppend(enc, out);
}

// The CRC-32 of zlib's crc32 (the reflected polynomial 0xEDB88320), eight bytes at a step:
// a block's lines are short, where zlib's own steps pay for their set-up.
class LineCrc {
public:
    // Continues the CRC of the bytes before (as crc32 takes and gives it) over the bytes.
    static std::uint32_t Update(std::uint32_t crc, const char* bytes, std::size_t size) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes);
        // zlib passes the CRC in its inverted form, so it is inverted here and again on return.
        // That makes 0 the start value and lets calls be chained over pieces of a text.
        std::uint32_t c = ~crc;
        // The table indexes below take the first byte of a word from its lowest bits, which holds
        // on little-endian machines only. Elsewhere the byte loop does all the work and gives the
        // same result.
        if constexpr (std::endian::native == std::endian::little) {
            for (; size >= 8; p += 8, size -= 8) {
                std::uint32_t one, two;
                // memcpy, because the bytes of a line need not be aligned for a 32-bit read.
                std::memcpy(&one, p, 4);
                std::memcpy(&two, p + 4, 4);
                // The CRC is four bytes wide, so it mixes with the first word alone. The first
                // byte has seven bytes after it in the step and so takes kTables[7]; the last one
                // has none and takes kTables[0].
                one ^= c;
                c = kTables[7][one & 0xFF] ^ kTables[6][(one >> 8) & 0xFF] ^
                    kTables[5][(one >> 16) & 0xFF] ^ kTables[4][one >> 24] ^
                    kTables[3][two & 0xFF] ^ kTables[2][(two >> 8) & 0xFF] ^
                    kTables[1][(two >> 16) & 0xFF] ^ kTables[0][two >> 24];
            }
        }
        // The zero to seven bytes left over go one at a time.
        for (; size > 0; ++p, --size)
            c = kTables[0][(c ^ *p) & 0xFF] ^ (c >> 8);
        return ~c;
    }

private:
    using Table = std::array<std::uint32_t, 256>;
    // kTables[0] is the byte table; kTables[k] a byte followed by k zero bytes.
    static constexpr std::array<Table, 8> kTables = [] {
        std::array<Table, 8> tables{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // Divides one byte by the polynomial, lowest bit first. For 0x80 seven shifts leave 1,
            // and the eighth gives 0xEDB88320.
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            tables[0][i] = c;
        }
        // Each table follows from the one before by running one more zero byte through the byte
        // table, so the tables must be filled in rising order.
        for (std::size_t k = 1; k < 8; ++k)
            for (std::size_t i = 0; i < 256; ++i)
                tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
        return tables;
    }();
};

// The checksum as 8 upper-case hexadecimal digits ("%08lX" of its low 32 bits).
std::string ChecksumText(uLong crc) {
    static const char hex[] = "0123456789ABCDEF";
    std::string text(8, '0');
    // Filled from the last digit backwards, which keeps leading zeros: 0x1A gives "0000001A". Read
    // compares this text exactly, so the width and the upper case belong to the format.
    for (int i = 7; i >= 0; --i, crc >>= 4)
        text[static_cast<std::size_t>(i)] = hex[crc & 15];
    return text;
}

std::string Trimmed(const std::string& line) {
    return std::string(TrimmedView(line));
}

// Writes two digits for any byte, since the decoder expects exactly two: a blank becomes "%20" and
// a tab "%09".
void AppendEscape(std::string& out, unsigned char c) {
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
}

// The name token: encoded, and never equal to a keyword (its first character
// is escaped then), so that no variable line starts with a keyword.
std::string EncodeName(const std::string& name) {
    std::string enc = GenericVariableList::EncodeText(name);
    // Quotes around the name would not be enough, because the tokenizer drops them before the
    // token is compared with the keywords. Decoding undoes the escape, so the name itself does not
    // change: a first letter S is written as "%53".
    if (!enc.empty() && FindKeywordId(enc.c_str()) != kw::None) {
        std::string safe;
        AppendEscape(safe, static_cast<unsigned char>(enc[0]));
        enc = safe + enc.substr(1);
    }
    if (enc == kChecksumName)
        enc = "%63" + enc.substr(1); // keep "checksum" for the checksum line
    return enc;
}

// Splits an encoded text into pieces of at most n characters, never inside a
// "%XX" escape.
std::vector<std::string> SplitPieces(const std::string& enc, std::size_t n) {
    // With n = 3, "ab%20c" gives "ab", "%20" and "c". Read decodes the pieces one by one, so an
    // escape cut in two would stay in the text undecoded. n must be at least 3: with less, an
    // escape would not fit into a piece, its length would shrink to 0 and the loop would not end.
    std::vector<std::string> pieces;
    std::size_t pos = 0;
    while (pos < enc.size()) {
        std::size_t len = enc.size() - pos < n ? enc.size() - pos : n;
        // The last piece takes all that is left, so only an earlier one can cut an escape.
        if (pos + len < enc.size()) {
            // Do not end a piece inside an escape.
            if (len >= 1 && enc[pos + len - 1] == '%')
                len -= 1;
            else if (len >= 2 && enc[pos + len - 2] == '%')
                len -= 2;
        }
        pieces.push_back(enc.substr(pos, len));
        pos += len;
    }
    return pieces;
}

// The whole token has to be a number that fits a long: "12x", an empty token and an overflow give
// false. v may have changed even then, since from_chars stores the number in front of the rest.
bool ParseLong(std::string_view s, long& v) {
    const char* b = s.data();
    // from_chars does not take a leading plus sign, so it is skipped first.
    const char* e = b + s.size();
    if (b != e && *b == '+')
        ++b;
    auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e;
}

// The value of a plain decimal ("-"? digits, "." and digits, with a digit in either) whose
// digits without the fraction's trailing zeros make a whole number N of at most 2^53 and leave
// at most 22 decimals: N / 10^decimals, both exact doubles, which the division rounds as a
// correctly rounded reading of the text does. False for any other text.
bool ParsePlainDecimal(const char* b, const char* e, double& v) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
    const bool negative = b != e && *b == '-';
    if (negative)
        ++b;
    const char* dot = b;
    while (dot != e && *dot >= '0' && *dot <= '9')
        ++dot;
    const char* last = e; // the fraction's digits up to its last non-zero one
    // The fraction is checked to its end before its zeros are dropped, so "1.5e3" is refused here
    // and left to from_chars. In "1.0500000000" last stops behind the 5, which leaves two
    // decimals.
    if (dot != e) {
        if (*dot != '.')
            return false;
        for (const char* p = dot + 1; p != e; ++p)
            if (*p < '0' || *p > '9')
                return false;
        while (last != dot + 1 && last[-1] == '0')
            --last;
    }
    // Refuses the empty text, a lone "-" and a lone ".", but lets "5." and ".5" through.
    if (dot == b && (dot == e || dot + 1 == e))
        return false; // no digit
    std::uint64_t n = 0;
    auto take = [&](const char* from, const char* to) {
        for (const char* p = from; p != to; ++p) {
            // Asked before the multiplication, so that n * 10 + 9 cannot pass 2^53, up to which a
            // double holds every whole number exactly.
            if (n > (kExactLimit - 9) / 10)
                return false;
            n = n * 10 + static_cast<std::uint64_t>(*p - '0');
        }
        return true;
    };
    const char* fraction = dot == e ? e : dot + 1;
    const std::size_t decimals = dot == e ? 0 : static_cast<std::size_t>(last - fraction);
    // The size check stands first, as decimals is the index into kPowers below.
    if (decimals >= std::size(kPowers) || !take(b, dot) || !take(fraction, fraction + decimals))
        return false;
    // "1.0500000000" arrives as 105 / 100. Both operands are exact, so the division rounds once,
    // and a second rounding is what would spoil the last bit.
    const double value = static_cast<double>(n) / kPowers[decimals];
    // The sign is applied to the double and not to n, so "-0.0" keeps its sign.
    v = negative ? -value : value;
    return true;
}

bool ParseDouble(std::string_view s, double& v) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+')
        ++b;
    // Tries the plain form first, then from_chars, then strtod; the plain form covers what
    // FormatDouble writes for ordinary values.
    if (ParsePlainDecimal(b, e, v))
        return true;
    auto r = std::from_chars(b, e, v);
    if (r.ec == std::errc() && r.ptr == e)
        return true;
    // Fallback for forms from_chars does not take (e.g. "1.#INF"): strtod in the C locale.
    const std::string text(s);
    char* end = nullptr;
    v = CStrtod(text.c_str(), &end);
    // At least one character must be read and nothing may be left over. On false v may hold a
    // partial result, which the caller has to discard.
    return end && *end == '\0' && end != text.c_str();
}

// The tokens of a saved-variable line, cut as the keyword tokenizer of the text formats cuts
// them with blank and tab between tokens (foundation/ip_parse.h): a line end ("\n", "\r" or
// a NUL byte) ends the line, "//" outside quotes starts a comment, and a token that begins
// with a double quote runs to the next one (or the line end) without its quotes. The tokens
// are views into the line.
class LineTokens {
public:
    explicit LineTokens(const std::string& line)
        : m_at(line.data()), m_end(line.data() + line.size()) {}

    // The next token; false at the line end or a comment (and from then on).
    bool Next(std::string_view& token) {
        const char* p = m_at;
        const char* const end = m_end;
        while (p != end && ClassOf(*p) == kBlank)
            ++p;
        // Stored before the checks for a line end and a comment, so that a further call stops at
        // the same place and is false again. token is left untouched then.
        m_at = p;
        if (p == end || (ClassOf(*p) & kLineEnd) != 0)
            return false;
        if (*p == '/' && p + 1 != end && p[1] == '/')
            return false; // a comment
        // An empty pair of quotes is a token too, with an empty view; that is how an empty name or
        // block name comes back.
        if (*p == '"') {
            const char* const start = ++p;
            while (p != end && (ClassOf(*p) & (kLineEnd | kQuote)) == 0)
                ++p;
            token = std::string_view(start, static_cast<std::size_t>(p - start));
            // Steps over the closing quote; if the line ended first, there is none.
            if (p != end && *p == '"')
                ++p;
            m_at = p;
            return true;
        }
        const char* const start = p;
        for (; p != end; ++p) {
            const unsigned char c = ClassOf(*p);
            if ((c & (kBlank | kLineEnd)) != 0)
                break;
            // A single slash belongs to the token: "a/b" is one token, while "a//b" gives "a" and
            // then the end. A quote inside such a token has no special meaning either.
            if (c == kSlash && p + 1 != end && p[1] == '/')
                break; // a comment ends the token
        }
        token = std::string_view(start, static_cast<std::size_t>(p - start));
        m_at = p;
        return true;
    }

private:
    // What a character means to the cut (0 for the rest).
    enum : unsigned char { kBlank = 1, kLineEnd = 2, kQuote = 4, kSlash = 8 };
    // One table lookup per character replaces a chain of comparisons. The values are separate
    // bits, so one test can ask for several classes.
    static constexpr std::array<unsigned char, 256> kClasses = [] {
        std::array<unsigned char, 256> classes{};
        classes[static_cast<unsigned char>(' ')] = kBlank;
        classes[static_cast<unsigned char>('\t')] = kBlank;
        classes[static_cast<unsigned char>('\n')] = kLineEnd;
        classes[static_cast<unsigned char>('\r')] = kLineEnd;
        classes[0] = kLineEnd;
        classes[static_cast<unsigned char>('"')] = kQuote;
        classes[static_cast<unsigned char>('/')] = kSlash;
        return classes;
    }();
    static unsigned char ClassOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

    const char* m_at;
    const char* m_end;
};

// The keywords that a saved-variable line's first or second token may be: the keyword's id,
// kw::None for any other token.
int SavedLineKeywordId(std::string_view token) {
    struct Entry {
        std::string_view text;
        int id;
    };
    static constexpr Entry kEntries[] = {
        {"INTEGER_VARIABLE:", kw::INTEGER_VARIABLE},
        {"DOUBLE_VARIABLE:", kw::DOUBLE_VARIABLE},
        {"STRING_VARIABLE:", kw::STRING_VARIABLE},
        {"LONG_VARIABLE:", kw::LONG_VARIABLE},
        {"STRING_VARIABLE_MULTI:", kw::STRING_VARIABLE_MULTI},
        {"STRING_VARIABLE_MULTI_CONT:", kw::STRING_VARIABLE_MULTI_CONT},
        {"VARIABLES_CHECKSUM:", kw::VARIABLES_CHECKSUM},
        {"SAVED_VARIABLES:", kw::SAVED_VARIABLES},
        {"ENDSAVED_VARIABLES:", kw::ENDSAVED_VARIABLES},
    };
    // The listed keywords end in a colon, so most names and values are turned away without a
    // search. A keyword added without one would not be found.
    if (token.empty() || token.back() != ':')
        return kw::None; // a name or a value
    for (const Entry& e : kEntries)
        if (e.text == token)
            return e.id;
    return kw::None;
}

} // namespace

// ---------------------------------------------------------------- encoding

std::string GenericVariableList::EncodeText(const std::string& text) {
    if (text.empty())
        return std::string();
    // Read takes a raw kEmptyMarker token for the empty text. A text that looks like the marker is
    // written with an escape in it, so that the two can be told apart on the line.
    if (text == kEmptyMarker)
        return "EMPTY%3A";
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Escapes what would cut or change a token: the escape sign itself, blanks, quotes,
        // control characters and the first slash of a pair. "50% a//b" becomes "50%25%20a%2F/b".
        // Bytes above 0x7F pass unchanged.
        if (c == '%' || c == ' ' || c == '"' || c < 0x20 || c == 0x7F ||
            (c == '/' && i + 1 < text.size() && text[i + 1] == '/'))
            AppendEscape(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string GenericVariableList::DecodeText(const std::string& enc) {
    std::string out;
    DecodeInto(enc, out);
    return out;
}

std::string GenericVariableList::FormatDouble(double value) {
    char buf[512];
    // Ten decimals are used only if they read back as the same double, sign included. 0.1 gives
    // "0.1000000000"; 1e-12 would give only zeros and so becomes "1e-12". The limit of 1e15 keeps
    // the fixed form short, and infinities and NaN go straight to the shortest form.
    if (std::isfinite(value) && std::fabs(value) < 1e15) {
        auto r = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed, 10);
        if (r.ec == std::errc()) {
            std::string s(buf, r.ptr);
            double back = 0;
            if (ParseDouble(s, back) && back == value && std::signbit(back) == std::signbit(value))
                return s;
        }
    }
    auto r = std::to_chars(buf, buf + sizeof(buf), value); // shortest form that reads back equal
    return std::string(buf, r.ptr);
}

// Each line counts without the blanks around it and with one "\n", so indentation and the kind of
// line end do not change the checksum. Read computes the same over its lines with LineCrc; a
// change to the trimming or the line end has to be made in both.
std::string GenericVariableList::ComputeChecksum(const std::vector<std::string>& variableLines) {
    uLong crc = crc32(0L, Z_NULL, 0);
    for (const std::string& line : variableLines) {
        std::string t = Trimmed(line);
        if (t.empty())
            continue;
        t += '\n';
        crc = crc32(crc, reinterpret_cast<const Bytef*>(t.data()), static_cast<uInt>(t.size()));
    }
    return ChecksumText(crc);
}

// ---------------------------------------------------------------- list

GenericVariableList::GenericVariableList(const GenericVariableList& other) {
    CopyFrom(other);
}

GenericVariableList& GenericVariableList::operator=(const GenericVariableList& other) {
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void GenericVariableList::CopyFrom(const GenericVariableList& other) {
    if (this == &other)
        return;
    // The index can be copied as it is, because it holds positions and not pointers, and the
    // positions are the same in the copy.
    m_vars = other.m_vars;
    m_slots = other.m_slots;
    m_checksumValid = other.m_checksumValid;
    m_blockName = other.m_blockName;
    m_diagnostics = other.m_diagnostics;
}

namespace {

std::size_t NameHash(std::string_view name) {
    return std::hash<std::string_view>()(name);
}

} // namespace

// Looks a name up in an open hash table. A slot holds 0 when it is free and otherwise the position
// in m_vars plus one. The table size is a power of two, so the mask replaces a division and wraps
// the probe from the last slot to the first.
int GenericVariableList::PositionOf(std::string_view name) const {
    if (m_slots.empty())
        return -1;
    const std::size_t mask = m_slots.size() - 1;
    // The loop needs no count: ReserveIndex keeps at least half of the slots free, so a missing
    // name runs into a 0.
    for (std::size_t i = NameHash(name) & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = m_slots[i];
        if (slot == 0)
            return -1;
        if (m_vars[slot - 1].m_name == name)
            return static_cast<int>(slot - 1);
    }
}

void GenericVariableList::ReserveIndex(std::size_t names) {
    // Starts at 8 and doubles until the names fill at most half: 4 names fit into 8 slots, 5 need
    // 16.
    std::size_t size = m_slots.empty() ? 8 : m_slots.size();
    while (size < 2 * names)
        size *= 2;
    if (size != m_slots.size()) {
        // Another size means another mask, so the old slots are of no use and every name is
        // entered anew.
        m_slots.assign(size, 0);
        RebuildIndex();
    }
}

// Enters the variables anew by position. It does not compare names, which works because Slot lets
// a name into m_vars once only.
void GenericVariableList::RebuildIndex() {
    std::fill(m_slots.begin(), m_slots.end(), 0u);
    if (m_slots.empty())
        return;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t n = 0; n < m_vars.size(); ++n) {
        std::size_t i = NameHash(m_vars[n].m_name) & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = static_cast<std::uint32_t>(n + 1);
    }
}

const GenericVariable* GenericVariableList::Find(const std::string& name) const {
    const int at = PositionOf(name);
    return at < 0 ? nullptr : &m_vars[static_cast<std::size_t>(at)];
}

// Finds the variable of this name or appends a new one. The reference holds until the next
// variable is added or removed, since m_vars may then move its elements.
GenericVariable& GenericVariableList::Slot(const std::string& name) {
    // Room for one more name first, so that the name is looked for and entered in one probe.
    ReserveIndex(m_vars.size() + 1);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = NameHash(name) & mask;
    for (; m_slots[i] != 0; i = (i + 1) & mask) {
        GenericVariable& v = m_vars[m_slots[i] - 1];
        if (v.m_name == name)
            return v;
    }
    m_vars.emplace_back();
    m_vars.back().m_name = name;
    // i is the free slot where the probe ended. The size plus one was reserved before the probe,
    // so the table has not been rebuilt since and i still fits.
    m_slots[i] = static_cast<std::uint32_t>(m_vars.size());
    return m_vars.back();
}

void GenericVariableList::SetInt(const std::string& name, int value) {
    Slot(name).SetInt(value);
}
void GenericVariableList::SetLong(const std::string& name, long value) {
    Slot(name).SetLong(value);
}
void GenericVariableList::SetDouble(const std::string& name, double value) {
    Slot(name).SetDouble(value);
}
void GenericVariableList::SetText(const std::string& name, const std::string& text) {
    Slot(name).SetText(text);
}

// False for a missing name and for another type, with value left as it was, so a caller can fill
// in a default beforehand. An int is not given out as a long or the other way round.
bool GenericVariableList::GetInt(const std::string& name, int& value) const {
    const GenericVariable* v = Find(name);
    if (!v || v->m_type != GenericVariable::kInt)
        return false;
    value = static_cast<int>(v->m_integer);
    return true;
}

bool GenericVariableList::GetLong(const std::string& name, long& value) const {
    const GenericVariable* v = Find(name);
    if (!v || v->m_type != GenericVariable::kLong)
        return false;
    value = v->m_integer;
    return true;
}

bool GenericVariableList::GetDouble(const std::string& name, double& value) const {
    const GenericVariable* v = Find(name);
    if (!v || v->m_type != GenericVariable::kDouble)
        return false;
    value = v->m_double;
    return true;
}

bool GenericVariableList::GetText(const std::string& name, std::string& text) const {
    const GenericVariable* v = Find(name);
    if (!v || v->m_type != GenericVariable::kString)
        return false;
    // A stored text equal to the marker is given out as empty here as well.
    text = v->m_text == kEmptyMarker ? std::string() : v->m_text;
    return true;
}

// Gives the empty text for a missing name or another type; the overload with a result tells these
// from a text that is really empty.
std::string GenericVariableList::GetText(const std::string& name) const {
    std::string text;
    GetText(name, text);
    return text;
}

// Indexes given to callers count from 1, so the -1 of a missing name turns into 0.
int GenericVariableList::IndexOf(const std::string& name) const {
    return PositionOf(name) + 1;
}

const GenericVariable* GenericVariableList::GetAt(int index) const {
    if (index < 1 || index > GetCount())
        return nullptr;
    return &m_vars[static_cast<std::size_t>(index - 1)];
}

GenericVariable* GenericVariableList::GetAt(int index) {
    if (index < 1 || index > GetCount())
        return nullptr;
    return &m_vars[static_cast<std::size_t>(index - 1)];
}

// Steps through the list: begin with 0 and stop when 0 comes back. With three variables the
// results are 1, 2, 3 and 0.
int GenericVariableList::GetNextIndex(int index) const {
    if (index < 0)
        index = 0;
    return index + 1 <= GetCount() ? index + 1 : 0;
}

bool GenericVariableList::Remove(const std::string& name) {
    const int at = PositionOf(name);
    if (at < 0)
        return false;
    m_vars.erase(m_vars.begin() + at);
    // Clearing the one slot would not do even for the last variable: a free slot in the middle of
    // a probe chain would hide the names entered behind it.
    RebuildIndex(); // those after it move up one
    return true;
}

void GenericVariableList::RemoveAll() {
    m_vars.clear();
    // The slots are emptied but keep their number, so a list that is filled again need not grow
    // its index again.
    std::fill(m_slots.begin(), m_slots.end(), 0u);
}

// ---------------------------------------------------------------- write

LineArray GenericVariableList::ToLines(const std::string& blockName) const {
    LineArray out;
    out.push_back("SAVED_VARIABLES: \"" + EncodeText(blockName) + "\"\n");
    // Collects the variable lines without line ends, because they alone go into the checksum; the
    // heading, the checksum line and the end line stay out of it.
    std::vector<std::string> body;
    for (const GenericVariable& v : m_vars) {
        // A finished line reads "count" INTEGER_VARIABLE: 5, with the name in quotes and the value
        // without.
        std::string head = "\"" + EncodeName(v.m_name) + "\" ";
        switch (v.m_type) {
        case GenericVariable::kInt:
            body.push_back(head +
                           "INTEGER_VARIABLE: " + std::to_string(static_cast<int>(v.m_integer)));
            break;
        case GenericVariable::kLong:
            body.push_back(head + "LONG_VARIABLE: " + std::to_string(v.m_integer));
            break;
        case GenericVariable::kDouble:
            body.push_back(head + "DOUBLE_VARIABLE: " + FormatDouble(v.m_double));
            break;
        default: {
            std::string enc = EncodeText(v.m_text);
            // An empty value would leave no token behind the keyword, so the marker stands in its
            // place.
            if (enc.empty()) {
                body.push_back(head + "STRING_VARIABLE: " + kEmptyMarker);
            } else if (enc.size() <= static_cast<std::size_t>(kMaxPieceLength)) {
                body.push_back(head + "STRING_VARIABLE: " + enc);
            } else {
                std::vector<std::string> pieces =
                    SplitPieces(enc, static_cast<std::size_t>(kMaxPieceLength));
                // The first line starts the text and the others append to it, so their order
                // matters. Each one repeats the name, by which Read finds the variable again.
                body.push_back(head + "STRING_VARIABLE_MULTI: " + pieces[0]);
                for (std::size_t i = 1; i < pieces.size(); ++i)
                    body.push_back(head + "STRING_VARIABLE_MULTI_CONT: " + pieces[i]);
            }
        }
        }
    }
    for (const std::string& line : body)
        out.push_back(line + "\n");
    out.push_back(std::string("\"") + kChecksumName +
                  "\" VARIABLES_CHECKSUM: " + ComputeChecksum(body) + "\n");
    out.push_back("ENDSAVED_VARIABLES:\n");
    return out;
}

void GenericVariableList::Write(LineArray& lines, const std::string& blockName) const {
    LineArray block = ToLines(blockName);
    lines.insert(lines.end(), block.begin(), block.end());
}

// ---------------------------------------------------------------- read

bool GenericVariableList::Read(const LineArray& lines) {
    return Read(lines, 0, static_cast<int>(lines.size()));
}

bool GenericVariableList::Read(const cStdioFileArray& reader) {
    return Read(reader.GetLines());
}

// Reads one block from the lines firstIndex up to but not including endIndex. The old content goes
// first, and what can be read stays in the list even when the result is false, so the caller has
// to decide whether to use it. m_diagnostics tells what was wrong.
bool GenericVariableList::Read(const LineArray& lines, int firstIndex, int endIndex) {
    RemoveAll();
    m_blockName.clear();
    m_diagnostics.clear();
    if (firstIndex < 0)
        firstIndex = 0;
    if (endIndex > static_cast<int>(lines.size()))
        endIndex = static_cast<int>(lines.size());
    // Room for a block of the lines (a range that runs on past the block is not taken whole).
    constexpr int kReservedAtMost = 64;
    // Negative when the range is empty or reversed; nothing is reserved then and the loop does not
    // run.
    const int room = std::min(endIndex - firstIndex, kReservedAtMost);
    if (room > 0) {
        m_vars.reserve(static_cast<std::size_t>(room));
        ReserveIndex(static_cast<std::size_t>(room));
    }

    // The checksum of the lines it covers (ComputeChecksum), taken as they are read.
    std::uint32_t crc = 0; // the CRC of no bytes
    std::size_t covered = 0;
    std::string storedChecksum;
    bool haveChecksum = false, extraAfterChecksum = false, sawHeading = false;
    std::string name; // kept from line to line
    std::string_view first, typeToken, value;

    for (int i = firstIndex; i < endIndex; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        LineTokens tokens(line);
        if (!tokens.Next(first))
            continue; // blank or comment line
        // Quotes are already gone from the token here, which is why EncodeName keeps names apart
        // from the keywords.
        const int firstId = SavedLineKeywordId(first);
        if (firstId == kw::ENDSAVED_VARIABLES)
            break;
        if (firstId == kw::SAVED_VARIABLES) {
            // The heading is optional, but once a heading, a variable line or a checksum has been
            // seen, a further heading belongs to another block and is not read.
            if (sawHeading || covered > 0 || haveChecksum)
                break; // the next block
            sawHeading = true;
            std::string_view blockName;
            if (tokens.Next(blockName))
                DecodeInto(blockName, m_blockName);
            continue;
        }
        const bool hasType = tokens.Next(typeToken);
        const bool hasValue = hasType && tokens.Next(value);
        // value lives on from line to line and Next leaves it alone on failure, so without this a
        // line with no value would take that of the line before. typeToken is guarded by hasType
        // for the same reason.
        if (!hasValue)
            value = std::string_view();
        const int typeId = hasType ? SavedLineKeywordId(typeToken) : kw::None;
        // The keyword decides, not the name in front of it. A second checksum line replaces the
        // first.
        if (typeId == kw::VARIABLES_CHECKSUM) {
            if (haveChecksum)
                m_diagnostics += "Second checksum line in saved-variable block.\n";
            haveChecksum = true;
            storedChecksum.assign(value);
            continue;
        }
        if (haveChecksum) {
            // The variable is still stored below, but the block can no longer be valid, since the
            // checksum does not cover this line.
            m_diagnostics += "Variable line after the checksum line: " + Trimmed(line) + "\n";
            extraAfterChecksum = true;
        } else {
            // The line without the blanks around it, and a line end: in one piece where the
            // line holds a "\n" right after its text.
            const std::string_view t = TrimmedView(line); // never empty: it holds a token
            // The index right behind the trimmed text: with two blanks in front and 10 characters
            // of text it is 12. Only a "\n" at that place can be taken along in one step; with
            // "\r\n" or a trailing blank the line end is added separately, for the same CRC.
            const std::size_t after = static_cast<std::size_t>(t.data() - line.data()) + t.size();
            if (after < line.size() && line[after] == '\n') {
                crc = LineCrc::Update(crc, t.data(), t.size() + 1);
            } else {
                crc = LineCrc::Update(crc, t.data(), t.size());
                crc = LineCrc::Update(crc, "\n", 1);
            }
            ++covered;
        }
        DecodeInto(first, name);
        switch (typeId) {
        case kw::INTEGER_VARIABLE: {
            long v = 0;
            // A long can be wider than an int, so the range is checked before the cast. A bad
            // value is stored as 0, so the variable exists all the same.
            if (!hasValue || !ParseLong(value, v) || v < INT_MIN || v > INT_MAX) {
                m_diagnostics += "Bad integer value in line: " + Trimmed(line) + "\n";
                v = 0; // never a value cut to int
            }
            Slot(name).SetInt(static_cast<int>(v));
            break;
        }
        case kw::LONG_VARIABLE: {
            long v = 0;
            if (!hasValue || !ParseLong(value, v))
                m_diagnostics += "Bad long value in line: " + Trimmed(line) + "\n";
            Slot(name).SetLong(v);
            break;
        }
        case kw::DOUBLE_VARIABLE: {
            double v = 0;
            if (!hasValue || !ParseDouble(value, v)) {
                m_diagnostics += "Bad double value in line: " + Trimmed(line) + "\n";
                // ParseDouble may leave a partial number behind.
                v = 0;
            }
            Slot(name).SetDouble(v);
            break;
        }
        case kw::STRING_VARIABLE:
        case kw::STRING_VARIABLE_MULTI: {
            // A name that comes twice keeps its first position and takes the later value.
            GenericVariable& v = Slot(name);
            v.SetText(std::string());
            // Compared before decoding, so that an escaped marker is read as ordinary text.
            if (value != kEmptyMarker)
                DecodeAppend(value, v.m_text);
            break;
        }
        case kw::STRING_VARIABLE_MULTI_CONT: {
            GenericVariable& v = Slot(name);
            // A continuation with no string before it starts from an empty text; otherwise its
            // piece goes behind what is there.
            if (v.m_type != GenericVariable::kString)
                v.SetText(std::string());
            DecodeAppend(value, v.m_text);
            break;
        }
        default:
            // Such a line is in the CRC like the others, so the block can still be valid although
            // the line put nothing into the list.
            m_diagnostics += "Unreadable line in saved-variable block: " + Trimmed(line) + "\n";
            break;
        }
    }
    // The stored text must match digit for digit. A block without variables has the CRC 0 and so
    // needs "00000000".
    bool valid = haveChecksum && !extraAfterChecksum && storedChecksum == ChecksumText(crc);
    if (!haveChecksum)
        m_diagnostics += "Saved-variable block without checksum line.\n";
    else if (!valid)
        m_diagnostics +=
            "Checksum of saved-variable block \"" + m_blockName + "\" does not match.\n";
    m_checksumValid = valid;
    return valid;
}
