/*
 * Reads tagged values by cutting each found element out of the held text, so a second read of the
 * same name gives its next occurrence or the default.
 */
#include "foundation/XmlHelper.h"

#include "foundation/TextHelpers.h"

#include <charconv>
#include <climits>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The longest prefix (after white space) that reads as a decimal real.
double LeadingDouble(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && IsSpace(t[i]))
        ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    // from_chars takes a minus itself but no plus, so the sign is read by hand. Without this test
    // "+-5" would give -5 instead of 0.
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        return 0.0;
    double v = 0.0;
    auto r = std::from_chars(t.data() + i, t.data() + t.size(), v, std::chars_format::general);
    // A value out of range counts as no number. Text after the number is ignored, so " -2.5mm"
    // gives -2.5.
    if (r.ec != std::errc())
        return 0.0;
    return negative ? -v : v;
}

} // namespace

std::string XmlHelper::TakeElement(std::string_view name) {
    const std::string open = "<" + std::string(name) + ">";
    const std::string close = "</" + std::string(name) + ">";
    const std::size_t start = m_text.find(open);
    if (start == std::string::npos)
        return std::string();
    const std::size_t inner = start + open.size();
    const std::size_t end = m_text.find(close, inner);
    if (end == std::string::npos)
        return std::string();
    std::string value = m_text.substr(inner, end - inner);
    // Taking Min from "<Min>1.0</Min>" has start 0, inner 5 and end 8, so 14 characters go.
    m_text.erase(start, end + close.size() - start);
    return value;
}

std::string XmlHelper::GetText(std::string_view name, const std::string& defaultValue) {
    std::string t = TakeElement(name);
    // An element with empty text also gives the default, but it has been removed all the same.
    return t.empty() ? defaultValue : t;
}

int XmlHelper::GetInt(std::string_view name, int defaultValue) {
    std::string t = TakeElement(name);
    return t.empty() ? defaultValue : LeadingInt(t);
}

double XmlHelper::GetDouble(std::string_view name, double defaultValue) {
    std::string t = TakeElement(name);
    return t.empty() ? defaultValue : LeadingDouble(t);
}
