// The router's own line tokenizer and the small helpers on string arrays.
//
// Every netlist line and table row the router reads is split into a TokenArray.
// Tokens are counted from 0 everywhere in the router's code: token 0 is the
// type word of a component line, token 1 its instance id, token 2 its first node.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace router {

using TokenArray = std::vector<std::string>;

// One tokenized netlist: a token array per line, in line order. The netlist owns
// its token arrays; components and other readers keep plain pointers into it,
// which stay valid while lines are appended.
using TokenizedNetList = std::vector<std::unique_ptr<TokenArray>>;

// Splits `line` at the characters of `separator`. Rule: repeatedly trim white space
// from both ends of what is left, take the longest leading run of non-separator
// characters (trailing white space removed) as the next token, then drop it and
// the white space and separator characters after it. A line that starts with a
// separator gives an empty first token; with the separator " " runs of blanks never
// give empty tokens; an empty line gives no token, a line of blanks one empty token.
TokenArray SplitIntoTokens(std::string_view line, std::string_view separator);

// Tokenizes each line with the separator " ".
TokenizedNetList vtTokenizeSubNetList(const std::vector<std::string>& lines);

// A copy of every token array of `lines` (a router's own copy of a shared table).
TokenizedNetList CopyTokenizedNetList(const TokenizedNetList& lines);

// The platform's decimal text-to-integer reading: leading white space skipped, an
// optional sign, digits up to the first other character, 0 when there are none.
// Values beyond the range of int are clamped (the platform's behaviour there is
// undefined).
int TextToInt(std::string_view text);

// True when `text` is one of the clock words "clock0" to "clock5".
bool IsClockWord(std::string_view text);

// Shared operations on string arrays (exact, case-sensitive comparison).
bool FindStringInArray(const std::vector<std::string>& array, std::string_view text,
                       std::size_t start = 0);
int FindSubstringInArray(const std::vector<std::string>& array, std::string_view text);
bool ArrayContainsSubstring(const std::vector<std::string>& array, std::string_view text);
bool AddStringIfAbsent(std::vector<std::string>& array, std::string_view text);
std::size_t CopyStringArray(std::vector<std::string>& target,
                            const std::vector<std::string>& source);
std::string IntToText(int n);

// Token `index` of `tokens`, or an empty text when the line is shorter.
inline const std::string& TokenOrEmpty(const TokenArray& tokens, std::size_t index) {
    static const std::string empty;
    return index < tokens.size() ? tokens[index] : empty;
}

} // namespace router
