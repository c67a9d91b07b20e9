/*
 * Converts text to numbers and back, escapes text for rich text and markup, and settles object
 * names, independent of the process locale. The range checks scan for permitted characters and
 * then read only the leading number, whereas StringToInt and StringToReal demand that the number
 * fill the trimmed text. Name making reduces a name to a stem, joins counters to it and lets the
 * caller's test decide. The CAM checks compare entries of a list passed in. The functions keep no
 * state between calls; callers supply the lists, tests and message sink.
 */
#include "foundation/TextHelpers.h"

#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"
#include "foundation/Version.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// atoi: leading white space, an optional sign, then digits; stops at the first
// other character. Saturates instead of overflowing.
long long LeadingInteger(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && IsBlank(t[i]))
        ++i;
    bool negative = false;
    // At most one sign is taken. In "--5" the second sign stops the digit loop at once, so the
    // result is 0.
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    long long v = 0;
    for (; i < t.size() && IsDigit(t[i]); ++i) {
        // Tested before multiplying: up to this bound v * 10 + 9 still fits, whatever the digit.
        // The bound is rounded down, so the last few values below LLONG_MAX saturate too.
        if (v > (LLONG_MAX - 9) / 10) {
            v = LLONG_MAX;
            break;
        }
        v = v * 10 + (t[i] - '0');
    }
    // Saturation stops at LLONG_MAX, so the lowest result is -LLONG_MAX and the negation cannot
    // overflow.
    return negative ? -v : v;
}

// atof over the characters that the range check allows: optional sign,
// digits, at most one point. Locale-independent.
double LeadingReal(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && IsBlank(t[i]))
        ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    std::size_t end = i;
    bool point = false;
    // The second point ends the number: "1.2.3" is read as 1.2.
    while (end < t.size() && (IsDigit(t[end]) || (t[end] == '.' && !point))) {
        point = point || t[end] == '.';
        ++end;
    }
    double v = 0.0;
    if (end > i && !(end == i + 1 && t[i] == '.'))
        std::from_chars(t.data() + i, t.data() + end, v, std::chars_format::fixed);
    return negative ? -v : v;
}

// Strips spaces and tabs only, a narrower set than IsBlank, so a line end left on the text makes
// StringToInt and StringToReal fail.
std::string_view TrimBlanks(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    return t;
}

std::string FixedText(double value, int decimals) {
    // The largest double has 309 digits before the point; with a sign, the point and the 12
    // decimals that callers ask for at most, the text stays well below 400 characters.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return std::string();
    std::string s(buf, r.ptr);
    // "%2.nf": a minimum field width of 2, padded with blanks on the left.
    if (s.size() < 2)
        s.insert(0, 2 - s.size(), ' ');
    return s;
}

} // namespace

int IsIntegerInRange(std::string_view text, long minimum, long maximum) {
    if (text.empty())
        return 0;
    bool digit = false;
    // The scan checks which characters occur, not their order. "12 34" passes and is then judged
    // by its leading 12 alone.
    for (char c : text) {
        if (!(c == '+' || c == '-' || IsBlank(c) || IsDigit(c)))
            return 0;
        digit = digit || IsDigit(c);
    }
    // A text without a digit ("-", " ") has no value to be in range.
    if (!digit)
        return 0;
    // A digit row too long for long long saturates, so it still lies above any maximum smaller
    // than LLONG_MAX.
    const long long v = LeadingInteger(text);
    return (v >= minimum && v <= maximum) ? 1 : 0;
}

int IsRealInRange(std::string_view text, double minimum, double maximum, bool singlePrecision) {
    if (text.empty())
        return 0;
    bool digit = false;
    for (char c : text) {
        if (!(c == '+' || c == '-' || c == '.' || IsBlank(c) || IsDigit(c)))
            return 0;
        digit = digit || IsDigit(c);
    }
    if (!digit)
        return 0;
    double v = LeadingReal(text);
    // Only the typed value is rounded, not the limits: 0.1 becomes about 0.1000000015, which is
    // above a maximum given as the double 0.1.
    if (singlePrecision)
        v = static_cast<float>(v);
    return (v >= minimum && v <= maximum) ? 1 : 0;
}

std::string FormatRealToFit(double value, int n) {
    const bool known = (n >= 1 && n <= 4) || (n >= 6 && n <= 12);
    return FixedText(value, known ? n : 5);
}

std::string FormatRealToFitWidth(double value, int width) {
    // Fewer decimals are tried until the text fits. With a width of 10, 3.14159 needs 14
    // characters at 12 decimals and is returned at 8 as "3.14159000".
    for (int decimals = 12; decimals >= 1; --decimals) {
        std::string s = FixedText(value, decimals);
        if (static_cast<int>(s.size()) <= width)
            return s;
    }
    // Reached when the integer part is too long; the result is then wider than asked for, because
    // cutting digits would change the value.
    return FixedText(value, 1);
}

int FindInString(std::string_view text, std::string_view pattern, int start) {
    // A start equal to the size is allowed: an empty pattern is found there, any other gives -1.
    if (start < 0 || static_cast<std::size_t>(start) > text.size())
        return -1;
    const std::size_t pos = text.find(pattern, static_cast<std::size_t>(start));
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

std::string MidString(std::string_view text, int start, int count) {
    if (start < 0)
        start = 0;
    if (count < 0)
        count = 0;
    // substr throws when start lies past the end, so this return must come first. A count that is
    // too large needs no check, as substr clips it.
    if (static_cast<std::size_t>(start) >= text.size())
        return std::string();
    return std::string(
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

bool StringToInt(std::string_view text, int& value) {
    std::string_view t = TrimBlanks(text);
    // from_chars accepts a minus but no plus, so the plus is removed by hand. The second sign is
    // then refused here, or "+-5" would be read as -5.
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        if (!t.empty() && (t.front() == '-' || t.front() == '+'))
            return false;
    }
    // Parsed into a local, so that the caller's value changes only on success.
    int v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The end pointer must reach the end of the text, which refuses "12a"; a number beyond int is
    // refused through r.ec.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
        return false;
    value = v;
    return true;
}

bool StringToReal(std::string_view text, double& value) {
    std::string_view t = TrimBlanks(text);
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        if (!t.empty() && (t.front() == '-' || t.front() == '+'))
            return false;
    }
    // Only decimal forms: from_chars would also take "inf" and "nan".
    for (char c : t)
        if (!(IsDigit(c) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    double v = 0.0;
    // Exponents are read too, as in "1.5e3". An incomplete "1e" stops before the "e" and fails the
    // end test below, and "1e999" fails as out of range.
    auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
        return false;
    value = v;
    return true;
}

std::string BytesToHexText(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2 + 1);
    for (std::uint8_t b : bytes) {
        // The high half comes first, the order HexTextToBytes reads: 0x3F gives "3F".
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    out.push_back('\n');
    return out;
}

// Rule: line := { hexdigit hexdigit } [ blank { blank } [ "\\" "\\" ... ] ]
int HexTextToBytes(std::string_view text, std::span<std::uint8_t> buffer, std::size_t& count) {
    // count is the caller's running index, so calls for successive lines can fill one buffer. On
    // an error the bytes already stored stay there and remain counted.
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // A blank may end the digits but not separate pairs: "41 42" stores 0x41 and then returns
        // kHexBadCharacter.
        if (IsBlank(c)) {
            while (i < text.size() && IsBlank(text[i]))
                ++i;
            if (i == text.size())
                return kHexLineEnd;
            // Both backslashes must be present; whatever follows them is not examined.
            if (i + 1 < text.size() && text[i] == '\\' && text[i + 1] == '\\')
                return kHexLineEnd;
            return kHexBadCharacter;
        }
        const int hi = HexDigitValue(c);
        if (hi < 0)
            return kHexBadCharacter;
        const int lo = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
        // Covers a last digit standing alone as well as a digit followed by something else, as in
        // "4G".
        if (lo < 0)
            return kHexOddDigit;
        // Tested only after a full pair has been read, so a malformed pair is reported as such
        // even when the buffer is full.
        if (count >= buffer.size())
            return kHexNoCapacity;
        buffer[count++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return kHexLineEnd;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int LeadingInt(std::string_view text) {
    // Clamped before narrowing, so "3000000000" gives 2147483647 and does not wrap to a negative
    // number.
    return static_cast<int>(std::clamp<long long>(LeadingInteger(text), INT_MIN, INT_MAX));
}

std::string EscapeRtfText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == '{' || c == '}') {
            out.push_back('\\');
            out.push_back(c);
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue; // the "\n" that follows makes the paragraph mark
        } else if (c == '\n') {
            // The line end also closes the control word; without it a letter that follows would be
            // read as part of its name.
            out += "\\par\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    // The length is chosen by size alone, so c must be a valid code point and no surrogate for the
    // output to be valid UTF-8.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // U+00E9 becomes C3 A9: its upper bits, 3, go into the lead byte and its low six bits,
        // 0x29, into the second.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string EscapeMarkup(std::string_view text, MarkupQuotes quotes) {
    std::string out;
    out.reserve(text.size());
    // Each input byte is looked at once, so inserted references are not escaped again. Text that
    // is already escaped, however, gets its & escaped a second time, so call this once per text.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            if (quotes == MarkupQuotes::kNone)
                out.push_back(c);
            else
                out += "&quot;";
            break;
        case '\'':
            if (quotes == MarkupQuotes::kBoth)
                out += "&#39;";
            else
                out.push_back(c);
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

std::uint32_t Gcd(std::uint32_t a, std::uint32_t b) {
    // When a is the smaller, the first round only swaps the two: (12, 18), (18, 12), (12, 6), (6,
    // 0) gives 6.
    while (b != 0) {
        const std::uint32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// name[length] is the first byte dropped. If a two-byte character fills bytes 254 and 255 and the
// limit is 255, the cut moves back to 254 and the whole character goes.
std::string CutObjectName(std::string_view name, std::size_t length) {
    if (name.size() <= length)
        return std::string(name);
    // A byte 10xxxxxx continues a character: the cut goes before its first byte.
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    return std::string(name.substr(0, length));
}

std::string MakeUniqueObjectName(std::string_view name, int objectId, const ObjectNameTest& test) {
    std::string_view base = name;
    while (!base.empty() && IsBlank(base.front()))
        base.remove_prefix(1);
    while (!base.empty() && IsBlank(base.back()))
        base.remove_suffix(1);
    // Ends as the index of the first trailing digit: "R12" splits into the stem "R" and the
    // counter 12. Leading zeros are lost, so "R007" continues as "R7".
    std::size_t digits = base.size();
    while (digits > 0 && IsDigit(base[digits - 1]))
        --digits;
    long long counter = 1;
    if (digits < base.size()) {
        counter = LeadingInteger(base.substr(digits));
        if (counter > INT_MAX)
            counter = INT_MAX;
    }
    const std::string stem(base.substr(0, digits));
    // Up from the name's own number; past the largest number the count goes
    // on from 1 (there are fewer objects than numbers, so one is free).
    const long long start = counter;
    // The bound on n ends the search when the count began at 0, a value it never meets again
    // because it wraps to 1.
    for (long long n = 0; n < INT_MAX; ++n) {
        const std::string number = std::to_string(counter);
        // The stem is cut anew for each candidate because the counter grows: 99 leaves it 253
        // bytes, 100 only 252.
        std::string candidate = CutObjectName(stem, kMaxObjectNameLength - number.size()) + number;
        // The name's own number is tried first, so "R12" may come back unchanged, whereas "R"
        // always gains a number.
        if (test(candidate, objectId))
            return candidate;
        counter = counter < INT_MAX ? counter + 1 : 1;
        if (counter == start)
            break;
    }
    throw KvError("No free name found for " + stem);
}

bool HasValidObjectNameCharacters(std::string_view name) {
    // IsLetter knows only A to Z in either case, so a name starting with an accented letter is
    // refused.
    if (name.empty() || !IsLetter(name.front()))
        return false;
    return name.find_first_of(kForbiddenNameCharacters) == std::string_view::npos;
}

std::string ForbiddenCharactersMessage() {
    std::string list;
    // Built from the same constant that the checks search, so the message and the rule cannot
    // drift apart.
    for (char c : kForbiddenNameCharacters) {
        list.push_back(' ');
        list.push_back(c);
    }
    return "A name must begin with a letter and may not contain any of these characters:" + list;
}

bool ValidateObjectName(const std::string& name, int excludedId, const NameTakenTest& nameTaken,
                        MessageSink* sink) {
    // Tested apart from HasValidObjectNameCharacters because only this failure shows a box; an
    // empty name or a wrong first character is refused silently.
    if (name.find_first_of(kForbiddenNameCharacters) != std::string::npos) {
        if (sink) {
            MessageRequest request;
            request.text = ForbiddenCharactersMessage();
            request.isRichText = false;
            request.caption = GetAppProductName();
            request.type = kMbIconInformation;
            sink->Show(request);
        }
        return false;
    }
    if (!HasValidObjectNameCharacters(name))
        return false;
    // Asked last, for names that meet the character rule; an empty nameTaken counts as not taken.
    return !(nameTaken && nameTaken(name, excludedId));
}

std::string GetObjectNameOrNull(const std::string* name) {
    return name ? *name : std::string("NULL");
}

namespace {

// Gives CAMs without a chip a common qualifier, so that they clash with each other. A chip
// actually named "NULL" falls into the same group.
std::string ChipOrNull(const std::string& chip) {
    return chip.empty() ? std::string("NULL") : chip;
}

} // namespace

bool IsCamInstanceNameFree(const std::string& name, int objectId,
                           const std::optional<std::string>& candidateChip,
                           const std::vector<CamNameEntry>& cams) {
    for (const CamNameEntry& cam : cams) {
        if (cam.objectId == objectId || cam.instanceName != name)
            continue;
        // Without a candidate chip, an equal instance name in any chip is a clash. A candidate
        // that is present but empty clashes only within the "NULL" group.
        if (!candidateChip || ChipOrNull(*candidateChip) == ChipOrNull(cam.chipName))
            return false;
    }
    return true;
}

bool IsCamNameUnique(const std::string& name, int objectId, const std::vector<CamNameEntry>& cams) {
    // The object's own chip must be known before any comparison, hence two passes over the list;
    // the first entry with the id decides.
    std::string ownChip = "NULL";
    for (const CamNameEntry& cam : cams)
        if (cam.objectId == objectId) {
            ownChip = ChipOrNull(cam.chipName);
            break;
        }
    for (const CamNameEntry& cam : cams)
        if (cam.objectId != objectId && cam.instanceName == name &&
            ChipOrNull(cam.chipName) == ownChip)
            return false;
    return true;
}
