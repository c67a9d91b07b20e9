// Text services of the CAM's scripts: string literals of the script language
// and the text files (traffic dump, error reports) that the equation runs append to.
#pragma once

#include <string>
#include <string_view>

// The text as the body of a script string literal (docs/evalx.md): backslash,
// double quote, line ends and the other control characters written as
// escapes ("\\", "\"", "\n", "\r", "\xHH"); a tab and every other byte stay.
// A text without such characters comes back unchanged.
std::string EscapeScriptString(const std::string& text);
// The same, appended to out.
void AppendEscapedScriptString(std::string& out, std::string_view text);

// Inserts "\n" before a white-space character once more than column
// characters have passed since the last line break (the count restarts there).
std::string WrapTextAtColumn(const std::string& text, int column);

// Appends the value as printf's "%.<decimals>f" writes it in the C locale, and an int as
// "%d" does; the declarations of a simulation run are written with these.
void AppendFixedText(std::string& text, double value, int decimals);
void AppendIntText(std::string& text, int value);

// Appends the text, wrapped at column 80, to the file (created when missing);
// a file that cannot be opened is skipped silently. True when written.
bool AppendTextToFile(const std::string& path, const std::string& text);
