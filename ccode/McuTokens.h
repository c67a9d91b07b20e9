// Rewriting of the marked tokens of template and CAM code ("DataType::Byte",
// "EnumType::CAMClock", "SwitchState::Open", "ApiData::apiChipCount",
// "ApiCall::SetCapValue"): a token followed by a name of letters, digits and
// "_".
//
// Whole identifiers only: a token counts where it does not continue an
// identifier (so "ClockDivisor::" inside "NimbClockDivisor::" is not one),
// and an occurrence stands for exactly the name that follows it (so the
// token of a shorter name never rewrites the front of a longer one).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// True for the characters of a name: letters, digits, "_".
bool IsNameChar(char c);

// The name after position p (the end of a token): the run of name characters.
std::string NameAt(const std::string& text, std::size_t p);

// Finds the next occurrence of token at or after from that does not continue
// an identifier; npos when none.
std::size_t FindToken(const std::string& text, const std::string& token, std::size_t from = 0);

// Replaces every occurrence of token + name, left to right, by
// replace(name); when replace gives no value the occurrence stays as it is.
// Scanning continues after the replacement text.
void ReplaceTokens(
    std::string& text, const std::string& token,
    const std::function<std::optional<std::string>(const std::string& name)>& replace);

// The lines of a code text: every line that ends with a line feed (text after
// the last one is not taken), without it, each tab of its leading white space
// widened to three blanks; then the smallest indentation (of the first line,
// or a smaller one of a later non-blank line) is taken from the front of every
// line, never more than all but one character of a line.
std::vector<std::string> SplitCodeLines(const std::string& text);

// The template token prefixes that the browser's method and description texts
// remove ("DataType::", "EnumType::", "ApiData::", "ApiCall::",
// "InternalCall::", "Component::"): every occurrence of each, in that order,
// so that "DataType::Byte" shows as "Byte".
std::string McuStripTokenPrefixes(std::string text);
