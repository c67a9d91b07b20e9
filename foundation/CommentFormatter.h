// Comment frames of generated text files: the frame style (BannerStyle) and
// the formatter of framed comment lines, wrapped comments and boxed banners
// (McuFileFormatter). The C code generator and the state-driven output of the
// configuration data write their comment boxes with it.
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
