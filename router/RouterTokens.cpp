/*
 * Cuts netlist lines into owned string tokens and offers the comparisons and searches the router
 * runs on them. SplitIntoTokens does the cutting through views on the caller's line and copies a
 * token only when it is stored; the netlist tokenizer runs it on each line with a blank as
 * separator. The array helpers scan linearly and keep no state, so the calls need no order.
 */
#include "router/RouterTokens.h"

#include "foundation/TextHelpers.h"

#include <algorithm>
#include <climits>

namespace router {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void TrimLeft(std::string_view& s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
}

void TrimRight(std::string_view& s) {
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
}

} // namespace

// With the separator "," the line " a b , c,," gives "a b" and "c": inner blanks stay in a token,
// and separators in a row count as one. Each round drops a token or a separator, so the loop ends.
TokenArray SplitIntoTokens(std::string_view line, std::string_view separator) {
    TokenArray tokens;
    std::string_view rest = line;
    while (!rest.empty()) {
        TrimLeft(rest);
        TrimRight(rest);
        std::size_t end = rest.find_first_of(separator);
        std::string_view token = rest.substr(0, end == std::string_view::npos ? rest.size() : end);
        TrimRight(token);
        // Drops the leading characters that occur in the token; as the token is a run
        // of non-separator characters followed by a separator or the end, this removes
        // exactly the token.
        while (!rest.empty() && token.find(rest.front()) != std::string_view::npos)
            rest.remove_prefix(1);
        TrimLeft(rest);
        while (!rest.empty() && separator.find(rest.front()) != std::string_view::npos)
            rest.remove_prefix(1);
        // The token still views the caller's line, so shortening the rest has not changed it; the
        // copy is made here.
        tokens.emplace_back(token);
    }
    return tokens;
}

TokenizedNetList vtTokenizeSubNetList(const std::vector<std::string>& lines) {
    TokenizedNetList result;
    result.reserve(lines.size());
    for (const std::string& line : lines)
        result.push_back(std::make_unique<TokenArray>(SplitIntoTokens(line, " ")));
    return result;
}

// Each line gets its own new array, so pointers into the source netlist do not refer to the copy.
// The entries must not be null.
TokenizedNetList CopyTokenizedNetList(const TokenizedNetList& lines) {
    TokenizedNetList result;
    result.reserve(lines.size());
    for (const auto& line : lines)
        result.push_back(std::make_unique<TokenArray>(*line));
    return result;
}

int TextToInt(std::string_view text) {
    return LeadingInt(text);
}

bool IsClockWord(std::string_view text) {
    return text.size() == 6 && text.substr(0, 5) == "clock" && text[5] >= '0' && text[5] <= '5';
}

bool FindStringInArray(const std::vector<std::string>& array, std::string_view text,
                       std::size_t start) {
    for (std::size_t i = start; i < array.size(); ++i)
        if (array[i] == text)
            return true;
    return false;
}

// The first hit wins, and -1 means none. An empty text matches the first element.
int FindSubstringInArray(const std::vector<std::string>& array, std::string_view text) {
    for (std::size_t i = 0; i < array.size(); ++i)
        if (array[i].find(text) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

bool ArrayContainsSubstring(const std::vector<std::string>& array, std::string_view text) {
    return FindSubstringInArray(array, text) >= 0;
}

bool AddStringIfAbsent(std::vector<std::string>& array, std::string_view text) {
    if (FindStringInArray(array, text, 0))
        return false;
    array.emplace_back(text);
    return true;
}

std::size_t CopyStringArray(std::vector<std::string>& target,
                            const std::vector<std::string>& source) {
    target = source;
    return target.size();
}

std::string IntToText(int n) {
    return std::to_string(n);
}

} // namespace router
