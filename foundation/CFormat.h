// The one formatting and number-reading helper of the system's texts: circuit files, KHF and
// record files, ini files, reports and CSV exports, automation replies, generated C code and
// EvalX program text. Every number in them is written and read in the C locale (a "." before
// the decimals, no grouping), whatever locale the process runs in: a program started on a
// desktop that writes 1,5 for 1.5 must write and read the same bytes as one started in "C".
//
// Numbers that a window shows to the user go through Qt (QString::number) and are not
// formatted here.
#pragma once

#include <locale.h>

#include <string>
#include <string_view>

// Switches the calling thread to the C locale for the life of the object, so that the printf,
// scanf and strtod families inside it write and read a "." before the decimals: a writer of
// many numbers holds one in place of a CFormat per number. Other threads keep their locale.
class CLocaleScope {
public:
    CLocaleScope();
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous;
};

// printf into a string of whatever length the result needs, in the C locale.
std::string CFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// CFormat appended to text.
void AppendCFormat(std::string& text, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// sscanf in the C locale: the number of fields converted, EOF for an empty input.
int CScan(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));

// strtod in the C locale: the longest numeric prefix after leading white space (decimal,
// exponent, hexadecimal, "inf", "nan" forms), 0 with *end at text when there is none.
double CStrtod(const char* text, char** end);

// atof in the C locale: CStrtod without the end.
double CAtof(std::string_view text);
