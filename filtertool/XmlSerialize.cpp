/*
 * Turns values into single element lines and reads them back from the text kept in m_elementText.
 * The Format functions are static and touch no state, while each Read function goes through
 * GetElementText, which cuts the element it finds out of the kept text. A read is therefore
 * destructive, and a second read of the same name yields the next sibling or the default.
 * FormatDouble relies on ParseDouble to check its own output, so a change to either must keep that
 * round trip.
 */
#include "filtertool/XmlSerialize.h"

#include "foundation/TextHelpers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

std::string XmlSerialize::Save(const std::string&, bool) const {
    return {};
}

// Replaces whatever was still unread. LoadRepeated counts a false result as a failed item.
bool XmlSerialize::Load(const std::string& text, bool) {
    m_elementText = text;
    return !text.empty();
}

std::string XmlSerialize::FormatIntElement(const std::string& name, int value) {
    return "<" + name + ">" + std::to_string(value) + "</" + name + ">\n";
}

std::string XmlSerialize::FormatBoolElement(const std::string& name, bool value) {
    return FormatIntElement(name, value ? 1 : 0);
}

std::string XmlSerialize::FormatDouble(double value) {
    // "%f" keeps the familiar six decimals wherever they are exact; to_chars never looks at
    // the locale, so a German desktop cannot turn the point into a comma.
    char buf[400];
    auto fixed6 = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    std::string text(buf, fixed6.ptr);
    // 0.1 gives "0.100000", which reads back equal and is kept; 1e-7 gives "0.000000", which reads
    // as 0, so the code goes on to "0.0000001". Infinities and NaN leave here first, since NaN
    // never equals itself.
    if (!std::isfinite(value) || ParseDouble(text) == value)
        return text;
    // Shortest fixed-point text that reads back to the same double: no exponent, so any
    // reader of "%f" output takes it as well.
    auto shortest = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, shortest.ptr);
}

std::string XmlSerialize::FormatDoubleElement(const std::string& name, double value) {
    return "<" + name + ">" + FormatDouble(value) + "</" + name + ">\n";
}

std::string XmlSerialize::FormatTextElement(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">\n";
}

std::string XmlSerialize::FormatStringElement(const std::string& name, const std::string& text) {
    return FormatTextElement(name, EscapeText(text));
}

std::string XmlSerialize::EscapeText(const std::string& text) {
    return EscapeMarkup(text, MarkupQuotes::kNone);
}

// One pass from left to right, so decoded output is never decoded again: "&amp;lt;" becomes "&lt;"
// and not "<".
std::string XmlSerialize::UnescapeText(const std::string& text) {
    if (text.find('&') == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (text.compare(i, 5, "&amp;") == 0) {
                out += '&';
                // Four here and one from the loop's ++i step over the five characters of the
                // entity.
                i += 4;
                continue;
            }
            if (text.compare(i, 4, "&lt;") == 0) {
                out += '<';
                i += 3;
                continue;
            }
            if (text.compare(i, 4, "&gt;") == 0) {
                out += '>';
                i += 3;
                continue;
            }
        }
        // An '&' that starts none of the three entities is kept as it stands.
        out += text[i];
    }
    return out;
}

namespace {
// Leading blanks as the C library's isspace in the C locale, then an optional sign.
size_t SkipBlanks(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    return i;
}
} // namespace

int XmlSerialize::ParseInt(const std::string& text) {
    return LeadingInt(text);
}

double XmlSerialize::ParseDouble(const std::string& text) {
    // from_chars accepts neither leading blanks nor a '+', so both are passed over by hand.
    size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // from_chars takes a '-' of its own, so without this test "+-5" would read as -5.
    if (i < text.size() && text[i] == '-')
        return 0.0; // "--1" is not a number for atof either
    double value = 0.0;
    auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // atof gives +-HUGE_VAL for overflow and 0 for underflow; from_chars leaves value alone.
        value = 0.0;
        size_t j = i;
        while (j < text.size() &&
               (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.'))
            ++j;
        // For "1e400" the scan stops at 'e' and the next character is not '-', giving HUGE_VAL;
        // "1e-400" gives 0.
        bool bigExponent = j < text.size() && (text[j] == 'e' || text[j] == 'E') &&
                           j + 1 < text.size() && text[j + 1] != '-';
        value = bigExponent ? HUGE_VAL : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

std::string XmlSerialize::GetElementText(const std::string& name) {
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    size_t start = m_elementText.find(open);
    size_t end = m_elementText.find(close);
    // A missing tag, or a closing tag ahead of the opening one, leaves the kept text unchanged.
    if (start == std::string::npos || end == std::string::npos || end <= start)
        return {};
    size_t contentStart = start + open.size();
    if (end < contentStart) // "<a></a>" overlapping itself cannot happen, but "<a>" + "</a" can
        return {};
    std::string result = m_elementText.substr(contentStart, end - contentStart);
    // With "<n>5</n><n>7</n>" the first call returns "5" and leaves "<n>7</n>". The search ignores
    // nesting, so take out an enclosing element before reading a name that also occurs inside it.
    m_elementText.erase(start, end + close.size() - start);
    return result;
}

int XmlSerialize::ReadInt(const std::string& name, int defaultValue) {
    std::string text = GetElementText(name);
    // A missing element and an empty one both give the default, here and in the other Read
    // functions.
    return text.empty() ? defaultValue : ParseInt(text);
}

bool XmlSerialize::ReadBool(const std::string& name, bool defaultValue) {
    std::string text = GetElementText(name);
    return text.empty() ? defaultValue : ParseInt(text) != 0;
}

double XmlSerialize::ReadDouble(const std::string& name, double defaultValue) {
    std::string text = GetElementText(name);
    return text.empty() ? defaultValue : ParseDouble(text);
}

std::string XmlSerialize::ReadString(const std::string& name, const std::string& defaultValue) {
    std::string text = GetElementText(name);
    return text.empty() ? defaultValue : UnescapeText(text);
}
