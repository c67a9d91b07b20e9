// Look-up-table text: the fixed-width text in which a CAM keeps the entries of
// a look-up table in one string variable.
//
//     ;064;2;10;, 0.0000000 0.0000000 ...
//     |   | |  | |^ number field of entry 0 (width-1 characters)
//     |   | |  | ` the blank in front of each entry
//     |   | |  ` first ","
//     |   | ` entry width, two digits (always 10 in texts the system makes)
//     |   ` constant field "2"
//     ` entry count, three digits: a table holds at most 999 entries
//
// Entry i occupies `width` characters: a blank, then its number field, which
// starts at (position of the first ",") + 2 + width * i.
//
// The functions never read or write outside the text: positions past its end
// read as 0 and are never written.
#pragma once

#include <string>

// Largest table the three-digit count can state.
constexpr int kLutMaxEntries = 999;
// Entry width of every table text the system makes.
constexpr int kLutEntryWidth = 10;

// The entry count: the integer value of the three characters after the first ";"
// (0 when the text has no such header).
int LutTextGetSize(const std::string& text);

// The entry width: the integer value of the two characters after the third ";"
// (0 when missing).
int LutTextGetWidth(const std::string& text);

// The real value (longest numeric prefix, 0 when none) of the `width`
// characters that begin at the number field of entry i; 0 past the end.
double LutTextGetValue(int i, const std::string& text);

// The number as it would be written into a field of `width` characters:
// "%2.5f", else the most decimals from four down to one that fit width-1
// characters, padded on the right with "0". Empty when no form fits (and
// for a value that is not finite).
std::string LutFormatEntry(double value, int width);

// Writes the number into the number field of entry i (the whole field is
// replaced, the blank before it and the other entries stay). Returns 1; 0 and
// the text unchanged when the entry lies outside the text or the value does
// not fit the field even with one decimal.
int LutTextSetValue(int i, std::string& text, double value);

// A table text of `count` entries of width `width`, every entry holding the
// value formatted "%2.10f" cut or padded with "0" to width-1 characters; when
// the value is 11111 the entries hold their 1-based position instead. A count
// below 1 still yields one entry.
std::string FormatIndexList(int count, int width, double value);

// The first and the third blank- or tab-separated token of a range text such
// as "-2 to 2", each read as a number (0 when not one).
void ParseLimitsText(const std::string& rangeText, double& lower, double& upper);
