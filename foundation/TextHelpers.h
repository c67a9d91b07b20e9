// Small text helpers shared by the dialogs, the CAM code and the file readers:
// range checks of typed-in numbers, fixed-point formatting, substring helpers,
// hexadecimal text of byte buffers, rich-text and HTML escaping and the object-name
// rules (unique names, forbidden characters, CAM instance names).
//
// All number conversions here use the C locale whatever the process locale is.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class MessageSink;

// 1 when the text is not empty, holds only sign characters, white space and
// digits, and its integer value (read as atoi reads it) lies in
// [minimum, maximum]; else 0. A text without any digit ("-", "+", blanks) has
// no integer value and gives 0.
int IsIntegerInRange(std::string_view text, long minimum, long maximum);

// 1 when the text is not empty, holds only "+", "-", ".", white space and
// digits, and its value (as atof reads it) lies in [minimum, maximum]; else 0.
// A text without any digit (".", "-") gives 0.
// With singlePrecision the value is first rounded to a float.
int IsRealInRange(std::string_view text, double minimum, double maximum, bool singlePrecision);

// The value in fixed-point form with "%2.<n>f" for n in 1..4 and 6..12, any
// other n giving "%2.5f" (5 is the default precision of the dialogs).
std::string FormatRealToFit(double value, int n);

// The value in fixed-point form with the most decimals, from 12 down to 1,
// whose text is at most width characters; the 1-decimal text when none fits.
// (The look-up-table value lists use this form with a width of 10.)
std::string FormatRealToFitWidth(double value, int width);

// The position of pattern at or after start; -1 when it is absent or when
// start is negative or past the end of the text.
int FindInString(std::string_view text, std::string_view pattern, int start);

// The substring of count characters from start, clipped to the text (a
// negative start or count counts as 0).
std::string MidString(std::string_view text, int start, int count);

// Whole-text conversions: blanks and tabs around the number are allowed,
// anything else makes the conversion fail and leaves the output untouched.
bool StringToInt(std::string_view text, int& value);
bool StringToReal(std::string_view text, double& value);

// Two upper-case hexadecimal digits per byte, then "\n".
std::string BytesToHexText(std::span<const std::uint8_t> bytes);

// Result codes of HexTextToBytes.
enum HexTextResult : int {
    kHexNoCapacity = 9,   // a pair was read but the buffer is full
    kHexOddDigit = 10,    // a hexadecimal digit without its partner
    kHexLineEnd = 11,     // the text ended: success
    kHexBadCharacter = 12 // any other character
};

// Converts pairs of hexadecimal digits (either case) of one line into bytes,
// stored into buffer from index count on; count is advanced per byte. White
// space ends the digits; after it only white space or two backslashes may
// follow. The capacity is the buffer's size.
int HexTextToBytes(std::string_view text, std::span<std::uint8_t> buffer, std::size_t& count);

// A to Z as a to z; every other byte unchanged (no locale).
char AsciiLower(char c);
// The texts are equal but for the case of A to Z (no locale, UTF-8 bytes compared as they are).
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The value 0 .. 15 of a hexadecimal digit (either case); -1 for any other character.
int HexDigitValue(char c);

// The leading decimal integer of a text as atoi reads it in the C locale: white space, an
// optional sign, then digits up to the first other character; 0 without digits. Saturates
// at INT_MIN and INT_MAX instead of overflowing.
int LeadingInt(std::string_view text);

// Backslash and braces escaped, every line end turned into "\par" and a line
// end, for text placed inside rich text.
std::string EscapeRtfText(std::string_view text);

// Which quotes EscapeMarkup writes as references besides &, < and >. Each
// format keeps its own set, so that what it writes stays byte for byte the
// same.
enum class MarkupQuotes {
    kNone,   // XML element text: "&amp;", "&lt;", "&gt;"
    kDouble, // also " as "&quot;": text and "..." quoted attribute values
    kBoth,   // also ' as "&#39;": HTML content, attributes quoted either way
};

// The text with &, < and > (and the quotes chosen) written as character
// references; every other byte, UTF-8 included, passes unchanged.
std::string EscapeMarkup(std::string_view text, MarkupQuotes quotes);

// The text with &, <, >, " and ' written as HTML character references
// ("&amp;", "&lt;", "&gt;", "&quot;", "&#39;"), for text placed in HTML
// content or in an attribute value quoted either way.
inline std::string EscapeHtmlText(std::string_view text) {
    return EscapeMarkup(text, MarkupQuotes::kBoth);
}

// Appends the UTF-8 bytes (one to four) of the code point c.
void AppendUtf8(std::string& out, char32_t c);

// Greatest common divisor by Euclid's rule; Gcd(a, 0) = a.
std::uint32_t Gcd(std::uint32_t a, std::uint32_t b);

// The longest name of a chip or CAM, in bytes: a name goes into file names, C
// identifiers and every view, so a longer one from a client is refused and one
// read from a file is cut.
inline constexpr std::size_t kMaxObjectNameLength = 255;

// The first bytes of the name, at most `length` of them, not ending within a
// UTF-8 character.
std::string CutObjectName(std::string_view name, std::size_t length = kMaxObjectNameLength);

// The test of MakeUniqueObjectName: true when candidate is acceptable for the
// object with that id.
using ObjectNameTest = std::function<bool(const std::string& candidate, int objectId)>;

// The name without blanks at either end and without its trailing digits,
// followed by a counter ("%s%d") that starts at the value of those digits (1
// when there were none) and counts up until the test accepts the candidate;
// past INT_MAX the count goes on from 1 up to where it started. A candidate
// has at most kMaxObjectNameLength bytes (the name is cut before its counter).
// Throws KvError only when the test accepts no counter at all.
std::string MakeUniqueObjectName(std::string_view name, int objectId, const ObjectNameTest& test);

// The characters that an object name may not hold.
inline constexpr std::string_view kForbiddenNameCharacters = ".\"/\\[]:;=,*";

// The character rule of object names: not empty, the first character a letter
// (so not a blank), none of kForbiddenNameCharacters.
bool HasValidObjectNameCharacters(std::string_view name);

// True when another object has this name (the object with the given id is
// left out by the callee).
using NameTakenTest = std::function<bool(const std::string& name, int excludedId)>;

// The full name rule: the character rule and !nameTaken(name, excludedId).
// When the name holds forbidden characters, an information box listing them
// is shown through the sink (when one is given).
bool ValidateObjectName(const std::string& name, int excludedId, const NameTakenTest& nameTaken,
                        MessageSink* sink);

// The text of the information box about forbidden characters.
std::string ForbiddenCharactersMessage();

// The object's name, or "NULL" for no object.
std::string GetObjectNameOrNull(const std::string* name);

// One placed CAM as the name rules see it. chipName is empty for a CAM that
// lies in no chip (it is then qualified by "NULL").
struct CamNameEntry {
    int objectId = 0;
    std::string chipName;
    std::string instanceName;
};

// False when another CAM of the list (the one with objectId left out) has the
// same instance name in the same chip. candidateChip is the chip of the object
// with objectId (its owner chip, else the chip it is meant for; empty for
// none); std::nullopt when no object has that id, and then the plain instance
// names are compared. Exact, case-sensitive comparisons.
bool IsCamInstanceNameFree(const std::string& name, int objectId,
                           const std::optional<std::string>& candidateChip,
                           const std::vector<CamNameEntry>& cams);

// True when no other CAM of the list has the same (chip name, instance name)
// key; the chip of the CAM with objectId is looked up in the list ("NULL"
// when it is not there or lies in no chip).
bool IsCamNameUnique(const std::string& name, int objectId, const std::vector<CamNameEntry>& cams);
