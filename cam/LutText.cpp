#include "cam/LutText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "foundation/CFormat.h"

namespace {

// Integer value of up to n digits at pos (atoi-like: stops at the first non-digit).
int DigitsAt(const std::string& text, std::size_t pos, std::size_t n) {
    if (pos >= text.size())
        return 0;
    return std::atoi(text.substr(pos, n).c_str());
}

std::size_t NthSemicolon(const std::string& text, int n) {
    std::size_t pos = std::string::npos;
    for (int k = 0; k < n; ++k) {
        pos = text.find(';', pos == std::string::npos ? 0 : pos + 1);
        if (pos == std::string::npos)
            return pos;
    }
    return pos;
}

// Position of the number field of entry i, npos when the text has no header.
std::size_t FieldStart(int i, const std::string& text, int width) {
    std::size_t comma = text.find(',');
    if (comma == std::string::npos || i < 0 || width <= 0)
        return std::string::npos;
    return comma + 2 + static_cast<std::size_t>(width) * static_cast<std::size_t>(i);
}

} // namespace

int LutTextGetSize(const std::string& text) {
    std::size_t first = text.find(';');
    if (first == std::string::npos)
        return 0;
    return DigitsAt(text, first + 1, 3);
}

int LutTextGetWidth(const std::string& text) {
    std::size_t third = NthSemicolon(text, 3);
    if (third == std::string::npos)
        return 0;
    return DigitsAt(text, third + 1, 2);
}

double LutTextGetValue(int i, const std::string& text) {
    int width = LutTextGetWidth(text);
    std::size_t start = FieldStart(i, text, width);
    if (start == std::string::npos || start >= text.size())
        return 0.0;
    return CAtof(text.substr(start, static_cast<std::size_t>(width)));
}

std::string LutFormatEntry(double value, int width) {
    if (width < 2 || !std::isfinite(value))
        return {}; // "nan" or "inf" is no number a table field can hold
    const std::size_t room = static_cast<std::size_t>(width - 1);
    std::string number = CFormat("%2.5f", value);
    for (int decimals = 4; number.size() > room && decimals >= 1; --decimals)
        number = CFormat("%2.*f", decimals, value);
    if (number.size() > room)
        return {}; // not even one decimal fits: refuse rather than cut the digits
    number.append(room - number.size(), '0');
    return number;
}

int LutTextSetValue(int i, std::string& text, double value) {
    int width = LutTextGetWidth(text);
    std::size_t start = FieldStart(i, text, width);
    if (start == std::string::npos)
        return 0;
    std::string number = LutFormatEntry(value, width);
    if (number.empty() || start + number.size() > text.size())
        return 0;
    text.replace(start, number.size(), number);
    return 1;
}

std::string FormatIndexList(int count, int width, double value) {
    std::string text = CFormat(";%03d;2;%02d;,", count, width);
    const std::size_t room = width > 1 ? static_cast<std::size_t>(width - 1) : 0;
    const int entries = count < 1 ? 1 : count;
    for (int k = 0; k < entries; ++k) {
        std::string number = CFormat("%2.10f", value == 11111 ? double(k + 1) : value);
        if (number.size() > room)
            number.resize(room);
        else
            number.append(room - number.size(), '0');
        text += ' ';
        text += number;
    }
    return text;
}

void ParseLimitsText(const std::string& rangeText, double& lower, double& upper) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : rangeText) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty())
        tokens.push_back(token);
    lower = tokens.size() > 0 ? CAtof(tokens[0]) : 0.0;
    upper = tokens.size() > 2 ? CAtof(tokens[2]) : 0.0;
}
