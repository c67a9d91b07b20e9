// The fixed layout of generated C files: comment lines, wrapped comments and
// boxed banners (McuFileFormatter), include guards (McuFileGuards) and the
// comment block at the top of every file (McuFileHeader). Also used by the
// state-driven C writer. The frame style and the line formatter themselves
// are in foundation/CommentFormatter.h.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "foundation/CommentFormatter.h"

// Appends "#ifndef G\n#define G\n\n" at construction and "#endif /* G */\n" at
// destruction, G the name + "_h" in upper case.
class McuFileGuards {
public:
    McuFileGuards(std::string& text, const std::string& name);
    ~McuFileGuards();
    McuFileGuards(const McuFileGuards&) = delete;
    McuFileGuards& operator=(const McuFileGuards&) = delete;
    const std::string& GetGuardName() const { return m_guard; }
    static std::string GuardName(const std::string& name);

private:
    std::string& m_text;
    std::string m_guard;
};

// What the file header takes from the program: the open circuit's title, the
// clock and the version text (Singleton<McuFileHeaderEnvironment>; empty
// functions: the system clock and GetAppVersionText).
struct McuFileHeaderEnvironment {
    std::string circuitTitle;
    std::function<std::time_t()> now;
    std::function<std::string()> versionText;
};

// Appends the header block, eleven lines of width 70 (indent 0, margin 2):
//   /*****...*\   title centred   *-----*   blank   "File:      " + file name
//   ["Circuit:   " + circuit title]   "Generated: " + "%B %d, %Y:  %I:%M %p"
//   "Version:   " + version text   blank   \*****...*/   and an empty line.
class McuFileHeader {
public:
    McuFileHeader(std::string& text, const std::string& fileName, const std::string& title,
                  bool showCircuit);
    // The "Generated: " text of a time (local time, C locale month names).
    static std::string FormatDate(std::time_t when);
};
