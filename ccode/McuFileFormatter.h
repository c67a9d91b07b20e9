// The fixed layout of generated C files: comment lines, wrapped comments and
// boxed banners (McuFileFormatter), include guards (McuFileGuards) and the
// comment block at the top of every file (McuFileHeader). Also used by the
// state-driven C writer.
//
// A comment line is: indent blanks, a left delimiter, a body, a right
// delimiter, "\n". By delimiter kind:
//   0 top corner     "/*" .. "*\"          inner width = width - 4
//   1 bottom corner  "\*" .. "*/"          inner width = width - 4
//   2 style borders  left .. right         inner width = width - both borders
//   other            no delimiters         inner width 0
// By alignment:
//   0 left    margin blanks, the text padded with blanks to inner - 2 (never cut)
//   1 centre  (inner - text) / 2 blanks (toward zero), the text, blanks to inner
//   2 fill    the style's fill repeated inner / its length times
//   3 blank   inner blanks
// Over-long texts widen their line; nothing is cut.
//
//   /*#################*\     a banner (style "###", width 21, no blank lines):
//   #      Title      #       fill line (top corner), centred title,
//   \*#################*/     fill line (bottom corner)
#pragma once

#include <ctime>
#include <functional>
#include <string>

// The three strings of a comment frame: left border, right border, fill.
struct BannerStyle {
    std::string left;
    std::string right;
    std::string fill;

    BannerStyle() = default;
    // From three characters: left border, fill, right border ("|-|").
    explicit BannerStyle(const std::string& three);
    BannerStyle(const char* three) : BannerStyle(std::string(three)) {}
    // From left border, fill, right border.
    BannerStyle(std::string l, std::string f, std::string r)
        : left(std::move(l)), right(std::move(r)), fill(std::move(f)) {}
    bool operator==(const BannerStyle&) const = default;
};

class McuFileFormatter {
public:
    enum Alignment { kLeft = 0, kCentre = 1, kFill = 2, kBlank = 3 };
    enum Delimiter { kTopCorner = 0, kBottomCorner = 1, kStyleBorders = 2 };

    static std::string FormatCommentLine(const std::string& text, BannerStyle style, int indent,
                                         int width, int alignment, int delimiter, int margin);
    // The text's words refilled into lines no longer than wrapLength (a line is
    // emitted before a word that would make it longer, even when it is empty;
    // every word is followed by one blank), each a left-aligned style-bordered line.
    static std::string WriteComment(const std::string& text, BannerStyle style, int wrapLength,
                                    int indent, int width, int margin);
    // Fill line (top corner), blank lines, the centred text, blank lines, fill
    // line (bottom corner); margin 2.
    static std::string WriteBanner(const std::string& text, BannerStyle style, int indent,
                                   int width, int blankLines);
};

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
