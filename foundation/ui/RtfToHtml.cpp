/*
 * Converts RTF in one forward pass, either to HTML paragraphs or to plain UTF-8 text. Run hands
 * braces, backslashes and other bytes to their handlers, and a stack with one CharFormat per open
 * group lets a closing brace restore the formatting before it. Text goes from Byte, which filters
 * by destination and decodes the code page, to Char. In HTML mode characters gather in a run, runs
 * in a paragraph and paragraphs in the output; in plain mode Char writes to the output directly. A
 * Converter is good for one Run, and its font table is complete only afterwards.
 */
#include "foundation/ui/RtfToHtml.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "foundation/TextHelpers.h"

namespace {

// Windows-1252 code points of the bytes 0x80..0x9F (0 where the code page has
// no character; those bytes are dropped).
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t FromCp1252(unsigned char b) {
    // Outside this range the byte equals its code point: 0xE9 is U+00E9, while 0x93 looks up index
    // 19 and gives U+201C.
    if (b >= 0x80 && b <= 0x9F)
        return kCp1252High[b - 0x80];
    return b;
}

// The state of one open group: its character formatting and, in destination, where its text goes.
// Run copies it at an opening brace, so an inner group inherits both.
struct CharFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colour = 0;     // index into the colour table; 0 = auto
    int font = 0;       // index into the font table
    int halfPoints = 0; // 0 = the default size
    int skip = 0;       // a destination being skipped (fonttbl, colortbl, \*)
    int destination = 0;
    bool operator==(const CharFormat& o) const {
        return bold == o.bold && italic == o.italic && underline == o.underline &&
               colour == o.colour && font == o.font && halfPoints == o.halfPoints;
    }
};

enum Destination { kText = 0, kFontTable = 1, kColourTable = 2, kSkipped = 3 };

struct ColourEntry {
    int r = -1, g = -1, b = -1; // -1: the "auto" entry
};

class Converter {
public:
    Converter(std::string_view rtf, const RtfHtmlOptions& options, bool plain)
        : m_in(rtf), m_options(options), m_plain(plain) {}

    std::string Run() {
        // The bottom entry serves text outside any group. EndGroup never pops it, so Fmt() has an
        // entry even when the input holds too many closing braces.
        m_state.push_back(CharFormat{});
        while (m_pos < m_in.size()) {
            char c = m_in[m_pos];
            if (c == '{') {
                ++m_pos;
                m_state.push_back(m_state.back());
            } else if (c == '}') {
                ++m_pos;
                EndGroup();
            } else if (c == '\\') {
                ++m_pos;
                ControlSymbolOrWord();
            } else if (c == '\r' || c == '\n') {
                ++m_pos; // line ends in RTF source are not text
            } else {
                ++m_pos;
                Byte(static_cast<unsigned char>(c));
            }
        }
        // Text after the last \par still needs its paragraph written. In plain mode the text is
        // already in the output and this adds nothing.
        if (m_paragraphOpen || !m_run.empty())
            EndParagraph(false);
        return m_out;
    }

    std::string DefaultFontFamily() const {
        // Font 0 stands for the document's default, the same one for which SpanStyle writes no
        // family.
        auto it = m_fonts.find(0);
        return it == m_fonts.end() ? std::string("Arial") : it->second;
    }

private:
    CharFormat& Fmt() { return m_state.back(); }

    void EndGroup() {
        int dest = Fmt().destination;
        // The last font name may lack its semicolon, so it is stored here, before the group's
        // state is popped.
        if (dest == kFontTable && !m_fontName.empty()) {
            StoreFontName();
        }
        if (m_state.size() > 1)
            m_state.pop_back();
    }

    // Runs at a semicolon, at the next \f and at the end of the group, whichever comes first. A
    // name of only blanks and semicolons is dropped, and a repeated font index takes the newer
    // name.
    void StoreFontName() {
        std::string name = m_fontName;
        while (!name.empty() && (name.back() == ';' || name.back() == ' '))
            name.pop_back();
        size_t start = name.find_first_not_of(' ');
        if (start != std::string::npos)
            m_fonts[m_fontIndex] = name.substr(start);
        m_fontName.clear();
    }

    // On entry m_pos is just past the backslash. A backslash that ends the input is ignored.
    void ControlSymbolOrWord() {
        if (m_pos >= m_in.size())
            return;
        char c = m_in[m_pos];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_pos;
            switch (c) {
            case '\\':
            case '{':
            case '}':
                Byte(static_cast<unsigned char>(c));
                break;
            case '\'':
                HexByte();
                break;
            case '~':
                Char(0x00A0);
                break;
            case '_':
                Char('-');
                break;
            case '*':
                // Marks the current group and, by inheritance, those opened inside it; its closing
                // brace brings the previous destination back.
                Fmt().destination = kSkipped;
                break;
            case '\n':
            case '\r':
                // A backslash before a line end means \par. With CR LF the CR is taken here, and
                // Run then ignores the LF, so only one paragraph ends.
                ControlWord("par", false, 0);
                break;
            default:
                break; // \- and other symbols: nothing shown
            }
            return;
        }
        std::string word;
        while (m_pos < m_in.size() && std::isalpha(static_cast<unsigned char>(m_in[m_pos])))
            word.push_back(m_in[m_pos++]);
        bool hasParam = false;
        int param = 0;
        size_t numStart = m_pos;
        // The parameter is an optional minus sign and digits. In \b0 text, the word is b, the
        // parameter is 0, one blank is swallowed and the text starts at the t. A minus sign alone
        // does not count as a parameter.
        if (m_pos < m_in.size() &&
            (m_in[m_pos] == '-' || std::isdigit((unsigned char)m_in[m_pos]))) {
            ++m_pos;
            while (m_pos < m_in.size() && std::isdigit(static_cast<unsigned char>(m_in[m_pos])))
                ++m_pos;
            std::string num(m_in.substr(numStart, m_pos - numStart));
            if (num != "-") {
                hasParam = true;
                param = std::atoi(num.c_str());
            }
        }
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos; // the delimiting blank belongs to the control word
        ControlWord(word, hasParam, param);
    }

    void HexByte() {
        int value = 0;
        int digits = 0;
        while (digits < 2 && m_pos < m_in.size() && std::isxdigit((unsigned char)m_in[m_pos])) {
            char h = m_in[m_pos++];
            // For \'e9 this is 14 * 16 + 9 = 233, which Byte then decodes like any other input
            // byte. Without a hex digit nothing is added.
            value = value * 16 +
                    (std::isdigit((unsigned char)h) ? h - '0' : (std::tolower(h) - 'a' + 10));
            ++digits;
        }
        if (digits > 0)
            Byte(static_cast<unsigned char>(value));
    }

    // The order of the branches matters. Words that open a destination come first, then those with
    // a meaning inside a font or colour table, and formatting last. That is why \f picks the entry
    // to define inside the font table, but selects a font in text.
    void ControlWord(const std::string& w, bool hasParam, int param) {
        CharFormat& f = Fmt();
        if (w == "fonttbl") {
            f.destination = kFontTable;
        } else if (w == "colortbl") {
            f.destination = kColourTable;
            m_colours.clear();
            m_colourPending = ColourEntry{};
        } else if (w == "stylesheet" || w == "info" || w == "pict" || w == "header" ||
                   w == "footer" || w == "object") {
            f.destination = kSkipped;
        } else if (f.destination == kFontTable) {
            if (w == "f" && hasParam) {
                if (!m_fontName.empty())
                    StoreFontName();
                m_fontIndex = param;
            }
        } else if (f.destination == kColourTable) {
            // The parts gather in the pending entry until Byte meets the semicolon that ends it.
            if (w == "red")
                m_colourPending.r = param;
            else if (w == "green")
                m_colourPending.g = param;
            else if (w == "blue")
                m_colourPending.b = param;
        } else if (f.destination == kSkipped) {
            // nothing
        } else if (w == "par") {
            EndParagraph(true);
        } else if (w == "pard") {
            // Alignment belongs to the converter and not to the group stack, so a closing brace
            // does not restore it; only another alignment word or \pard changes it.
            m_alignment = 0;
        } else if (w == "ql" || w == "qj") {
            // Justified text is shown left-aligned.
            m_alignment = 0;
        } else if (w == "qc") {
            m_alignment = 1;
        } else if (w == "qr") {
            m_alignment = 2;
        } else if (w == "line") {
            LineBreak();
        } else if (w == "tab") {
            Char('\t');
        } else if (w == "b") {
            // Without a parameter the word switches the attribute on, with 0 off: \b starts bold
            // and \b0 ends it.
            f.bold = !hasParam || param != 0;
        } else if (w == "i") {
            f.italic = !hasParam || param != 0;
        } else if (w == "ul" || w == "ulw" || w == "uld") {
            f.underline = !hasParam || param != 0;
        } else if (w == "ulnone") {
            f.underline = false;
        } else if (w == "cf") {
            f.colour = hasParam ? param : 0;
        } else if (w == "f") {
            f.font = hasParam ? param : 0;
        } else if (w == "fs") {
            f.halfPoints = hasParam ? param : 0;
        } else if (w == "plain") {
            f.bold = f.italic = f.underline = false;
            f.colour = 0;
            f.font = 0;
            f.halfPoints = 0;
        } else if (w == "uc") {
            m_unicodeSkip = hasParam ? param : 1;
        } else if (w == "u" && hasParam) {
            // The parameter is a signed 16-bit number, so codes above 32767 arrive negative: -3913
            // becomes 61623, which is U+F0B7.
            int code = param < 0 ? param + 65536 : param;
            Char(static_cast<char32_t>(code));
            m_skipBytes = m_unicodeSkip;
        } else if (w == "bullet") {
            Char(0x2022);
        } else if (w == "emdash") {
            Char(0x2014);
        } else if (w == "endash") {
            Char(0x2013);
        } else if (w == "lquote") {
            Char(0x2018);
        } else if (w == "rquote") {
            Char(0x2019);
        } else if (w == "ldblquote") {
            Char(0x201C);
        } else if (w == "rdblquote") {
            Char(0x201D);
        }
    }

    void Byte(unsigned char b) {
        CharFormat& f = Fmt();
        if (f.destination == kFontTable) {
            if (b == ';') {
                StoreFontName();
            } else {
                m_fontName.push_back(static_cast<char>(b));
            }
            return;
        }
        if (f.destination == kColourTable) {
            if (b == ';') {
                // A semicolon adds an entry even when no colour part came before it. A table that
                // begins with one thus gets an entry 0 with all parts at -1, and the colours after
                // it count from 1.
                m_colours.push_back(m_colourPending);
                m_colourPending = ColourEntry{};
            }
            return;
        }
        if (f.destination == kSkipped)
            return;
        // Reached only for shown text, so bytes in tables and skipped groups do not use up the
        // count.
        if (m_skipBytes > 0) {
            --m_skipBytes;
            return;
        }
        char32_t c = FromCp1252(b);
        if (c == 0)
            return;
        Char(c);
    }

    std::string SpanStyle(const CharFormat& f) const {
        std::string s;
        // Only what differs from the body's style is written, so text in the default font and size
        // without attributes gives an empty string and needs no span.
        if (f.font != 0) {
            auto it = m_fonts.find(f.font);
            if (it != m_fonts.end())
                s += "font-family:'" + it->second + "';";
        }
        if (f.halfPoints != 0 && f.halfPoints != m_options.defaultPointSize * 2) {
            char buf[32];
            // Sizes are in half points: 24 gives 12pt and 21 gives 10.5pt.
            if (f.halfPoints % 2 == 0)
                std::snprintf(buf, sizeof buf, "font-size:%dpt;", f.halfPoints / 2);
            else
                std::snprintf(buf, sizeof buf, "font-size:%d.5pt;", f.halfPoints / 2);
            s += buf;
        }
        if (f.colour > 1 && f.colour < static_cast<int>(m_colours.size())) {
            const ColourEntry& c = m_colours[f.colour];
            if (c.r >= 0) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "color:#%02x%02x%02x;", c.r & 0xFF, c.g & 0xFF,
                              c.b & 0xFF);
                s += buf;
            }
        }
        if (f.bold)
            s += "font-weight:bold;";
        if (f.italic)
            s += "font-style:italic;";
        if (f.underline)
            s += "text-decoration:underline;";
        return s;
    }

    void Char(char32_t c) {
        if (m_plain) {
            AppendUtf8(m_out, c);
            return;
        }
        std::string style = SpanStyle(Fmt());
        // The style strings are compared, not the format states, so control words that change
        // nothing visible do not split a run.
        if (!m_runOpen || style != m_runStyle) {
            // The old run has to be closed before m_runStyle changes, because CloseRun writes that
            // style into its span.
            CloseRun();
            m_runStyle = style;
            m_runOpen = true;
        }
        switch (c) {
        case '&':
            m_run += "&amp;";
            break;
        case '<':
            m_run += "&lt;";
            break;
        case '>':
            m_run += "&gt;";
            break;
        case '"':
            m_run += "&quot;";
            break;
        case '\t':
            // HTML would collapse a tab to an ordinary blank, so a wide space takes its place.
            m_run += "&emsp;";
            break;
        default:
            AppendUtf8(m_run, c);
        }
        m_paragraphHasText = true;
    }

    void LineBreak() {
        if (m_plain) {
            m_out += "\n";
            return;
        }
        // Closing the run first puts the break after the text that came before it.
        CloseRun();
        OpenParagraph();
        m_paragraph += "<br>";
        // The break counts as content; otherwise EndParagraph would replace a paragraph holding
        // only breaks with a single blank.
        m_paragraphHasText = true;
    }

    void CloseRun() {
        if (!m_runOpen)
            return;
        // Must come before text is added, as it fixes the paragraph's alignment.
        OpenParagraph();
        if (m_runStyle.empty())
            m_paragraph += m_run;
        else
            m_paragraph += "<span style=\"" + m_runStyle + "\">" + m_run + "</span>";
        m_run.clear();
        m_runOpen = false;
    }

    void OpenParagraph() {
        if (m_paragraphOpen)
            return;
        m_paragraphOpen = true;
        // The alignment is taken when the first run closes, or at a line break or the paragraph's
        // end if that comes earlier. A later change applies from the next paragraph on.
        m_paragraphAlignment = m_alignment;
    }

    void EndParagraph(bool explicitEnd) {
        if (m_plain) {
            if (explicitEnd)
                m_out += "\n";
            return;
        }
        CloseRun();
        OpenParagraph();
        static const char* const kAlign[] = {"", "text-align:center;", "text-align:right;"};
        m_out += "<p style=\"margin:0;";
        // The index is 0, 1 or 2, the only values that ControlWord gives to the alignment.
        m_out += kAlign[m_paragraphAlignment];
        m_out += "\">";
        // A browser gives an empty paragraph no height, so a no-break space keeps the blank line
        // visible.
        m_out += m_paragraphHasText ? m_paragraph : std::string("&nbsp;");
        m_out += "</p>\n";
        m_paragraph.clear();
        m_paragraphOpen = false;
        m_paragraphHasText = false;
    }

    // A view, not a copy: the caller's text must stay alive until Run returns.
    std::string_view m_in;
    RtfHtmlOptions m_options;
    bool m_plain;
    size_t m_pos = 0;
    std::vector<CharFormat> m_state;
    std::map<int, std::string> m_fonts;
    int m_fontIndex = 0;
    std::string m_fontName;
    std::vector<ColourEntry> m_colours;
    ColourEntry m_colourPending;
    int m_unicodeSkip = 1;
    int m_skipBytes = 0;
    int m_alignment = 0;
    int m_paragraphAlignment = 0;
    std::string m_out;
    std::string m_paragraph;
    bool m_paragraphOpen = false;
    bool m_paragraphHasText = false;
    std::string m_run;
    std::string m_runStyle;
    bool m_runOpen = false;
};

} // namespace

std::string RtfToHtmlBody(std::string_view rtf, const RtfHtmlOptions& options) {
    return Converter(rtf, options, false).Run();
}

std::string RtfToHtml(std::string_view rtf, const RtfHtmlOptions& options) {
    Converter c(rtf, options, false);
    // Run has to come before DefaultFontFamily, which would otherwise find no fonts and answer
    // Arial.
    std::string body = c.Run();
    return "<html><body style=\"font-family:'" + c.DefaultFontFamily() +
           "';font-size:" + std::to_string(options.defaultPointSize) + "pt;\">\n" + body +
           "</body></html>";
}

std::string RtfToPlainText(std::string_view rtf) {
    // The options do not matter here, since plain mode never builds a span style.
    return Converter(rtf, RtfHtmlOptions{}, true).Run();
}
