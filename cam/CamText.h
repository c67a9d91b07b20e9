// Small text services of the CAM code: formatting of the system's messages,
// splitting of multi-line elements before a CAM text is written, trimming.
//
// Numbers in CAM texts are always written and read in the C locale (a "."
// before the decimals) through foundation/CFormat.h, whatever locale the
// process runs in: a text written under a decimal-comma locale must read back
// the same everywhere.
#pragma once

#include <string>
#include <string_view>

#include "foundation/CFormat.h"
#include "foundation/cStdioFileArray.h"

// A real as a CAM text writes it: "%f" (six decimals) when that reads back
// to the same value, else the shortest "%g" form that does, so that a value
// such as 1e-9 or 0.1234567 survives a save and a load.
std::string CamRealText(double value);

// The value that "%.10f" of v reads back as (CAtof of it): what a compiled
// model's result text carries for an output, worked out without the text.
//
// Below 2^53 / 10^10 in magnitude the exact product v x 10^10 is p + e, p the
// rounded product and e its error (Dekker's product: 10^10 has 24 significant
// bits, so the halves of v times it are exact); p's nearest whole number is
// the product's unless p lies halfway, or is whole with e at a half, where e
// decides (ties to even, as printf rounds). That number divided by 10^10 is
// what strtod makes of the decimal text. Other values take the long way.
double CamTenDecimalValueExact(double value);
// The same below 2^53 / 10^10 in magnitude, the way described above for any product.
double CamTenDecimalValueNear(double value);
inline double CamTenDecimalValue(double v) {
    constexpr double kScale = 1e10;
    const double p = v * kScale;
    const double a = __builtin_fabs(p);
    // Below 2^51 adding and taking away 1.5 x 2^52 rounds |p| to the nearest whole number, ties
    // to even (as it rounds p: the rounding is the same either side of 0); only a product
    // halfway between two needs its error to decide.
    if (!(a < 2251799813685248.0)) // 2^51
        return CamTenDecimalValueNear(v);
    constexpr double kRound = 6755399441055744.0; // 1.5 x 2^52
    double r = __builtin_copysign((a + kRound) - kRound, p);
    const double d = p - r;
    if (__builtin_fabs(d) == 0.5) {
        const double split = 134217729.0 * v; // 2^27 + 1
        const double high = split - (split - v);
        const double low = v - high;
        const double e = (high * kScale - p) + low * kScale;
        if (e != 0 && (d > 0) == (e > 0))
            r += d + d;
    }
    return r / kScale;
}

// From the first index to the end of the array, cuts every element after
// each line break into separate elements (each keeps its line break; a last
// fragment without one stays as it is). Returns the number of elements gained.
int SplitLinesAtBreaks(LineArray& lines, int firstIndex);

// Removes the trailing run of blanks, tabs and line ends and puts back one
// "\n" when the character next to the kept text was a line end. A text of
// white space only becomes empty.
void TrimTrailingWhitespace(std::string& text);

// Removes blanks, tabs and line ends at both ends.
std::string TrimBlanks(const std::string& text);

// The line without its line end ("\n", "\r\n").
std::string WithoutLineEnd(const std::string& line);

// A name or text that a CAM text writes between double quotes (list, item, choice, table
// tab, netlist, drawing, bitmap and note names, descriptions, limits and drawing texts)
// cannot hold a double quote itself: the format has no escape. Readers refuse such a token
// with QuotedTextMessage (the file, the token), setters leave the old text.
bool HoldsQuote(const std::string& text);
std::string QuotedTextMessage(const std::string& source, const std::string& token);

// A value that is the one token after its keyword (a module type, a required version, the
// name of a simulation variable or of a code group): as it is when it reads back so, else
// quoted (a value with a blank, an empty one), as a quoted token holds no quote.
std::string OneToken(const char* keyword, const std::string& value);

// Whether the first token of a line may be the keyword: the line, past its leading blanks and
// tabs and a double quote that opens a quoted token, begins with it. Lines for which this is
// false are passed over by a reader that looks for the keyword as a line's first token.
inline bool FirstTokenMayBe(std::string_view line, std::string_view keyword) {
    std::size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    if (at < line.size() && line[at] == '"')
        ++at;
    // Most lines differ from the keyword in their first character.
    return keyword.empty() || (at < line.size() && line[at] == keyword[0] &&
                               line.substr(at).starts_with(keyword));
}
