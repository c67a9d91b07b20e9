/*
 * Finds and rewrites marked tokens in code text, and splits such text into lines without their
 * common indentation. ReplaceTokens walks the text with FindToken, reads the name behind each hit
 * with NameAt and lets a callback choose the replacement; IsNameChar sets the borders of a name
 * for both helpers. SplitCodeLines and McuStripTokenPrefixes work independently of that path, and
 * nothing here keeps state between calls.
 */
#include "ccode/McuTokens.h"

#include <algorithm>
#include <cctype>

bool IsNameChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x80 && (std::isalnum(u) || c == '_');
}

// p may equal the text's size, which gives an empty name; a larger p makes substr throw.
std::string NameAt(const std::string& text, std::size_t p) {
    std::size_t e = p;
    while (e < text.size() && IsNameChar(text[e]))
        ++e;
    return text.substr(p, e - p);
}

std::size_t FindToken(const std::string& text, const std::string& token, std::size_t from) {
    for (std::size_t at = text.find(token, from); at != std::string::npos;
         at = text.find(token, at + 1))
        if (at == 0 || !IsNameChar(text[at - 1]))
            return at;
    return std::string::npos;
}

void ReplaceTokens(std::string& text, const std::string& token,
                   const std::function<std::optional<std::string>(const std::string&)>& replace) {
    std::size_t from = 0;
    for (std::size_t at = FindToken(text, token, from); at != std::string::npos;
         at = FindToken(text, token, from)) {
        const std::string name = NameAt(text, at + token.size());
        std::optional<std::string> with = replace(name);
        if (!with) {
            // Moving past the token is what lets the loop end: from the old position FindToken
            // would return the same hit again.
            from = at + token.size();
            continue;
        }
        text.replace(at, token.size() + name.size(), *with);
        // A replacement that itself contains the token is not rewritten a second time.
        from = at + with->size();
    }
}

namespace {

std::size_t LeadingWhite(const std::string& line) {
    std::size_t n = 0;
    while (n < line.size() && (line[n] == ' ' || line[n] == '\t'))
        ++n;
    return n;
}

bool IsBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

} // namespace

std::vector<std::string> SplitCodeLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
        std::string line = text.substr(start, nl - start);
        start = nl + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back(); // generated texts have bare line feeds
        // Tabs are widened before the indentation is measured, so two tabs and six blanks count
        // the same.
        const std::size_t lead = LeadingWhite(line);
        std::string widened;
        for (std::size_t i = 0; i < lead; ++i)
            widened += line[i] == '\t' ? std::string("   ") : std::string(1, line[i]);
        lines.push_back(widened + line.substr(lead));
    }
    if (lines.empty())
        return lines;
    // The first line counts even when it is blank: an empty one gives 0, and no line is shortened.
    std::size_t indent = LeadingWhite(lines[0]);
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (!IsBlankLine(lines[i]))
            indent = std::min(indent, LeadingWhite(lines[i]));
    for (std::string& line : lines) {
        // The test for an empty line keeps size() - 1 from wrapping round to a huge value.
        const std::size_t cap = line.empty() ? 0 : line.size() - 1;
        line.erase(0, std::min(indent, cap));
    }
    return lines;
}

std::string McuStripTokenPrefixes(std::string text) {
    for (const char* prefix :
         {"DataType::", "EnumType::", "ApiData::", "ApiCall::", "InternalCall::", "Component::"}) {
        const std::string p = prefix;
        // The search resumes where the text was erased, so "DataType::DataType::Byte" loses both
        // prefixes.
        for (std::size_t at = text.find(p); at != std::string::npos; at = text.find(p, at))
            text.erase(at, p.size());
    }
    return text;
}
