/*
 * Feeds short RTF messages to the converters and compares the HTML or plain text that comes back
 * character by character. Most inputs are only a body, which Message sets between the standard
 * header and closing, so the expected colours, fonts and default size rest on that header. The
 * remaining tests cover the page frame, a report of several paragraphs, the round trip from plain
 * text, and malformed input, which goes in without the header.
 */
#include "foundation/ui/RtfToHtml.h"

#include "foundation/RtfMessage.h"

#include <gtest/gtest.h>

namespace {

// A message as the system composes it: the standard header, a body, the
// closing "\n\\par }".
std::string Message(const std::string& body) {
    // The body follows the header directly, and the closing supplies the last paragraph end, so a
    // body without \par gives exactly one HTML paragraph.
    return RtfHeader() + body + std::string(kRtfClosing);
}

// These repeat the converter's paragraph markup exactly, including the line break after each
// closing tag; a change of that markup has to be made here too.
const std::string P = "<p style=\"margin:0;\">";
const std::string PC = "<p style=\"margin:0;text-align:center;\">";
const std::string E = "</p>\n";

struct Row {
    const char* name;
    std::string body;
    std::string html;
};

std::vector<Row> Rows() {
    // One space after a control word only ends the word and is dropped: "\\i0 x" gives "x", while
    // the two spaces in "\\b0  b" leave one. Font sizes count half points, so \fs17 becomes 8.5pt,
    // and \fs16 equals the default and gets no span.
    return {
        {"plain", "Hello", P + "Hello" + E},
        {"bold", "a \\b bold\\b0  b", P + "a <span style=\"font-weight:bold;\">bold</span> b" + E},
        {"italic", "\\i it\\i0 x", P + "<span style=\"font-style:italic;\">it</span>x" + E},
        {"underline", "\\ul u\\ulnone v",
         P + "<span style=\"text-decoration:underline;\">u</span>v" + E},
        {"red", "\\cf10 Error\\cf1  ok", P + "<span style=\"color:#ff0000;\">Error</span> ok" + E},
        {"dark green", "\\cf3 g", P + "<span style=\"color:#008000;\">g</span>" + E},
        {"navy", "\\cf5 n", P + "<span style=\"color:#000080;\">n</span>" + E},
        {"auto colour", "\\cf0 a", P + "a" + E},
        {"colour beyond the table", "\\cf40 a", P + "a" + E},
        {"size 10 pt", "\\fs20 big", P + "<span style=\"font-size:10pt;\">big</span>" + E},
        {"size default", "\\fs16 same", P + "same" + E},
        {"odd half points", "\\fs17 x", P + "<span style=\"font-size:8.5pt;\">x</span>" + E},
        {"second font", "\\f1 code\\f0  text",
         P + "<span style=\"font-family:'Courier New';\">code</span> text" + E},
        {"bold red together", "\\cf10\\b X",
         P + "<span style=\"color:#ff0000;font-weight:bold;\">X</span>" + E},
        {"group restores", "{\\b bold} plain",
         P + "<span style=\"font-weight:bold;\">bold</span> plain" + E},
        {"paragraphs", "one\\par\ntwo", P + "one" + E + P + "two" + E},
        {"empty paragraph", "one\\par\n\\par\ntwo",
         P + "one" + E + P + "&nbsp;" + E + P + "two" + E},
        {"centred then reset", "\\qc Title\\par\n\\pard left", PC + "Title" + E + P + "left" + E},
        {"escaped specials", "\\\\ \\{ \\}", P + "\\ { }" + E},
        {"html specials", "a<b & \"c\">", P + "a&lt;b &amp; &quot;c&quot;&gt;" + E},
        {"hex byte", "\\'e9t\\'e9", P + "\xC3\xA9t\xC3\xA9" + E},
        {"trademark byte", "Tonalith\\'99", P + "Tonalith\xE2\x84\xA2" + E},
        {"unicode with skip", "\\u8482?x", P + "\xE2\x84\xA2x" + E},
        {"tab and line", "a\\tab b\\line c", P + "a&emsp;b<br>c" + E},
        {"unknown words ignored", "\\nowidctlpar\\sb100 x", P + "x" + E},
        {"starred destination skipped", "{\\*\\generator Foo;}x", P + "x" + E},
        {"plain resets", "\\b\\cf10 a\\plain b",
         P + "<span style=\"color:#ff0000;font-weight:bold;\">a</span>b" + E},
    };
}

} // namespace

TEST(RtfToHtml, TableOfTheSystemsRichText) {
    // The row name is printed on a mismatch, and the loop goes on to the remaining rows.
    for (const Row& r : Rows())
        EXPECT_EQ(RtfToHtmlBody(Message(r.body)), r.html) << r.name;
}

TEST(RtfToHtml, PageFrameNamesTheFirstFontAndSize) {
    const std::string html = RtfToHtml(Message("x"));
    EXPECT_EQ(html, "<html><body style=\"font-family:'Arial';font-size:8pt;\">\n" + P + "x" + E +
                        "</body></html>");
}

TEST(RtfToHtml, LoadReportShape) {
    // The integrity reports: a bold red heading, then lines of text.
    const std::string rtf = Message("\\cf10\\b Circuit file problems\\b0\\cf1\\par\n"
                                    "CAM 'Gain1' dropped\\par\nWire w3 removed");
    // The raw line break after \par adds no text, and colour comes before weight in the style.
    EXPECT_EQ(RtfToHtmlBody(rtf),
              P + "<span style=\"color:#ff0000;font-weight:bold;\">Circuit file problems</span>" +
                  E + P + "CAM 'Gain1' dropped" + E + P + "Wire w3 removed" + E);
}

TEST(RtfToPlainText, WrappedPlainTextComesBack) {
    // The extra line break comes from the paragraph end that wrapping adds. Braces and backslashes
    // have to survive being escaped and read back.
    for (const std::string text : {"a", "a\nb", "x {y} \\z", "tab\there"})
        EXPECT_EQ(RtfToPlainText(WrapPlainTextAsRtf(text)), text + "\n") << text;
}

TEST(RtfToHtml, UnbalancedAndTruncatedInputDoesNotThrow) {
    // Each input breaks off or goes wrong at another point: in an open group, at surplus closing
    // braces, within an escape, and in the font table.
    for (const std::string bad :
         {"{\\rtf1 abc", "}}}x", "\\", "\\'", "\\'4", "{\\fonttbl{\\f0 A"}) {
        EXPECT_NO_THROW(RtfToHtmlBody(bad)) << bad;
        EXPECT_NO_THROW(RtfToPlainText(bad)) << bad;
    }
    // Surplus closing braces are skipped and the text after them is kept. No line break follows,
    // as the input has no \par.
    EXPECT_EQ(RtfToPlainText("}}}x"), "x");
}
