/*
 * Builds framed comment lines as plain strings. FormatCommentLine does the layout: it picks the
 * delimiters, derives the inner width from them and fills it by alignment. WriteComment and
 * WriteBanner only decide which lines to ask it for, and nothing is kept between calls.
 */
#include "foundation/CommentFormatter.h"

#include <sstream>

BannerStyle::BannerStyle(const std::string& three) {
    // The order is left, fill, right, unlike the field order. A shorter string leaves the
    // remaining parts empty, and characters after the third are ignored.
    if (three.size() > 0)
        left = three.substr(0, 1);
    if (three.size() > 1)
        fill = three.substr(1, 1);
    if (three.size() > 2)
        right = three.substr(2, 1);
}

namespace {

std::string Blanks(int n) {
    // Negative counts arise when a text is wider than its line; they must give no blanks, since
    // the cast would turn them into a huge size.
    return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : std::string();
}

int Length(const std::string& s) {
    return static_cast<int>(s.size());
}

} // namespace

std::string McuFileFormatter::FormatCommentLine(const std::string& text, BannerStyle style,
                                                int indent, int width, int alignment, int delimiter,
                                                int margin) {
    std::string left, right;
    int inner = 0;
    switch (delimiter) {
    case kTopCorner:
        left = "/*";
        right = "*\\";
        inner = width - 4;
        break;
    case kBottomCorner:
        left = "\\*";
        right = "*/";
        inner = width - 4;
        break;
    case kStyleBorders:
        left = style.left;
        right = style.right;
        inner = width - Length(left) - Length(right);
        break;
    default:
        break;
    }
    std::string body;
    switch (alignment) {
    case kLeft:
        body = Blanks(margin) + text + Blanks(inner - 2 - Length(text));
        break;
    case kCentre: {
        // An odd blank goes to the right: inner 19 with a text of 4 gives 7 before and 8 after.
        const int before = (inner - Length(text)) / 2;
        body = Blanks(before) + text;
        body += Blanks(inner - Length(body));
        break;
    }
    case kFill:
        if (!style.fill.empty())
            for (int i = 0, n = inner / Length(style.fill); i < n; ++i)
                body += style.fill;
        break;
    case kBlank:
        body = Blanks(inner);
        break;
    default:
        break;
    }
    return Blanks(indent) + left + body + right + "\n";
}

std::string McuFileFormatter::WriteComment(const std::string& text, BannerStyle style,
                                           int wrapLength, int indent, int width, int margin) {
    std::istringstream words(text);
    std::string word, line, out;
    auto emit = [&] {
        out += FormatCommentLine(line, style, indent, width, kLeft, kStyleBorders, margin);
    };
    while (words >> word) {
        // The line's trailing blank counts here: with wrapLength 10, "alpha " (6) still takes
        // "beta" (4), then "alpha beta " (11) is emitted before "gamma".
        if (Length(line) + Length(word) > wrapLength) {
            emit();
            line = word + " ";
        } else {
            line += word + " ";
        }
    }
    // The last line is still pending here; a text without words gives one empty framed line.
    emit();
    return out;
}

std::string McuFileFormatter::WriteBanner(const std::string& text, BannerStyle style, int indent,
                                          int width, int blankLines) {
    std::string out = FormatCommentLine("", style, indent, width, kFill, kTopCorner, 2);
    std::string blanks;
    for (int i = 0; i < blankLines; ++i)
        blanks += FormatCommentLine("", style, indent, width, kBlank, kStyleBorders, 2);
    out += blanks;
    out += FormatCommentLine(text, style, indent, width, kCentre, kStyleBorders, 2);
    out += blanks;
    out += FormatCommentLine("", style, indent, width, kFill, kBottomCorner, 2);
    return out;
}
