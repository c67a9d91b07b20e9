// Output names and the layout of generated C text.
#include <gtest/gtest.h>

#include "McuTestSupport.h"

namespace {

using F = McuFileFormatter;

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

TEST(BannerStyle, BothConstructorsAgree) {
    EXPECT_EQ(BannerStyle("|-|"), BannerStyle("|", "-", "|"));
    BannerStyle s(" *", "*", "* ");
    EXPECT_EQ(s.left, " *");
    EXPECT_EQ(s.fill, "*");
    EXPECT_EQ(s.right, "* ");
    BannerStyle three("a-b");
    EXPECT_EQ(three.left, "a");
    EXPECT_EQ(three.fill, "-");
    EXPECT_EQ(three.right, "b");
}

TEST(McuFileFormatter, CommentLines) {
    struct Case {
        std::string text;
        BannerStyle style;
        int indent, width, alignment, delimiter, margin;
        std::string line;
    } cases[] = {
        // Top and bottom corners, whatever the style's borders.
        {"", "---", 0, 70, F::kFill, F::kTopCorner, 2, "/*" + std::string(66, '-') + "*\\\n"},
        {"", "***", 0, 70, F::kFill, F::kBottomCorner, 2, "\\*" + std::string(66, '*') + "*/\n"},
        // Style borders: left text padded to inner - 2 after the margin.
        {"Description", "| |", 2, 66, F::kLeft, F::kStyleBorders, 2,
         "  |  " + Padded("Description", 62) + "|\n"},
        {"x", BannerStyle("", " ", " "), 0, 70, F::kLeft, F::kStyleBorders, 0,
         "x" + std::string(66, ' ') + " \n"},
        // Centred: (inner - text) / 2 blanks before, rounded toward zero.
        {"ab", "| |", 0, 9, F::kCentre, F::kStyleBorders, 2, "|  ab   |\n"},
        {"much too long", "| |", 0, 9, F::kCentre, F::kStyleBorders, 2, "|much too long|\n"},
        // A fill of two characters falls short of an odd inner width.
        {"", BannerStyle(" ", "~ ", " "), 2, 66, F::kFill, F::kBottomCorner, 2,
         "  \\*" + Repeat("~ ", 31) + "*/\n"},
        {"", BannerStyle("|", "", "|"), 0, 10, F::kFill, F::kStyleBorders, 2, "||\n"},
        {"", "|-|", 0, 2, F::kFill, F::kStyleBorders, 2, "||\n"},
        {"", "| |", 1, 6, F::kBlank, F::kStyleBorders, 2, " |    |\n"},
        {"t", "| |", 0, 6, 7, F::kStyleBorders, 2, "||\n"}, // no such alignment
        {"t", "| |", 0, 6, F::kLeft, 9, 0, "t\n"},          // no delimiters, inner 0
        // Over-long left text widens its line; nothing is cut.
        {std::string(70, 'w'), "| |", 0, 20, F::kLeft, F::kStyleBorders, 2,
         "|  " + std::string(70, 'w') + "|\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(F::FormatCommentLine(c.text, c.style, c.indent, c.width, c.alignment, c.delimiter,
                                       c.margin),
                  c.line)
            << c.text << " " << c.alignment << " " << c.delimiter;
}

TEST(McuFileFormatter, WrappedComments) {
    const BannerStyle style("| |");
    // An empty text: one line of borders and padding.
    EXPECT_EQ(F::WriteComment("", style, 61, 2, 66, 2), "  |" + std::string(64, ' ') + "|\n");
    // Words refilled; a line is emitted before a word that would pass the wrap length.
    EXPECT_EQ(F::WriteComment("one two\tthree\nfour", BannerStyle("", " ", " "), 9, 0, 20, 0),
              Padded("one two ", 17) + " \n" + Padded("three ", 17) + " \n" + Padded("four ", 17) +
                  " \n");
    // A first word longer than the wrap length gives an empty line before it.
    EXPECT_EQ(F::WriteComment("abcdefghijk x", BannerStyle("", " ", " "), 5, 0, 12, 0),
              std::string(9, ' ') + " \n" + "abcdefghijk  \n" + Padded("x ", 9) + " \n");
}

TEST(McuFileFormatter, Banners) {
    EXPECT_EQ(F::WriteBanner("Title", BannerStyle("###"), 0, 21, 0),
              "/*#################*\\\n#       Title       #\n\\*#################*/\n");
    const std::string blank = "#" + std::string(19, ' ') + "#\n";
    EXPECT_EQ(F::WriteBanner("Title", BannerStyle("###"), 1, 21, 1),
              " /*#################*\\\n #" + std::string(19, ' ') +
                  "#\n #       Title       #\n #" + std::string(19, ' ') +
                  "#\n \\*#################*/\n");
}

TEST(McuFileFormatter, GuardsAndHeader) {
    std::string text;
    {
        McuFileGuards guard(text, "ApiCode");
        EXPECT_EQ(text, "#ifndef APICODE_H\n#define APICODE_H\n\n");
        text += "body\n";
    }
    EXPECT_EQ(text, "#ifndef APICODE_H\n#define APICODE_H\n\nbody\n#endif /* APICODE_H */\n");
    EXPECT_EQ(McuFileGuards::GuardName("StateDrivenCode"), "STATEDRIVENCODE_H");

    auto& env = Singleton<McuFileHeaderEnvironment>::Instance();
    env.circuitTitle = "Example.kd2";
    env.now = [] { return FixedGenerationTime(); };
    env.versionText = [] { return std::string("2.0.0 test build"); };
    std::string header;
    McuFileHeader(header, "ApiCode.h", "KorvaneDesigner2 C Code", true);
    const std::string expected =
        "/*" + std::string(66, '*') + "*\\\n" +
        "*                      KorvaneDesigner2 C Code                       *\n" + "*" +
        std::string(68, '-') + "*\n" + "*" + std::string(68, ' ') + "*\n" + "*  " +
        Padded("File:      ApiCode.h", 66) + "*\n" + "*  " + Padded("Circuit:   Example.kd2", 66) +
        "*\n" + "*  " + Padded("Generated: March 02, 2021:  02:05 PM", 66) + "*\n" + "*  " +
        Padded("Version:   2.0.0 test build", 66) + "*\n" + "*" + std::string(68, ' ') + "*\n" +
        "\\*" + std::string(66, '*') + "*/\n\n";
    EXPECT_EQ(header, expected);
    int lines = 0;
    for (std::size_t start = 0, nl; (nl = header.find('\n', start)) != std::string::npos;
         start = nl + 1, ++lines) {
        if (nl > start) {
            EXPECT_EQ(nl - start, 70u) << lines;
        }
    }
    EXPECT_EQ(lines, 11);

    std::string noCircuit;
    McuFileHeader(noCircuit, "CAMCode.c", "T", false);
    EXPECT_EQ(noCircuit.find("Circuit:"), std::string::npos);
    Singleton<McuFileHeaderEnvironment>::Reset();
}

TEST(McuNameChecker, OutputNames) {
    McuNameChecker names;
    names.Reset("kv_", -1);
    EXPECT_EQ(names.MakeOutputName("Chip", 1, true), "kv_Chip");
    EXPECT_EQ(names.MakeOutputName("Chip", 3, true), "kv_Chip_1"); // unique across kinds
    EXPECT_EQ(names.GetName("Chip", 1), "kv_Chip");
    EXPECT_EQ(names.GetName("Chip", 3), "kv_Chip_1");
    // A second registration of one key hands out a new name and keeps it.
    EXPECT_EQ(names.MakeOutputName("Chip", 1, true), "kv_Chip_2");
    EXPECT_EQ(names.GetName("Chip", 1), "kv_Chip_2");
    EXPECT_EQ(names.GetName("X", 1), "<Not Found: X>");
    EXPECT_EQ(names.GetName("Chip", 0), "<Not Found: Chip>");

    struct Case {
        std::string name;
        std::string output;
    } cases[] = {
        {"two words", "kv_two_words"},
        {"a!b@c$d*e+f\\g", "kv_albacSdxetf_g"},
        {"a-b.c(d)", "kv_abcd"},
        {"caf\xC3\xA9", "kv_caf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names.MakeOutputName(c.name, 2, true), c.output) << c.name;
    EXPECT_EQ(names.MakeOutputName("a b", 2, false), "kv_a b"); // not made valid

    // A leading digit, and a name of which nothing is left.
    McuNameChecker bare;
    bare.Reset("", -1);
    EXPECT_EQ(bare.MakeOutputName("1Swap2", 1, true), "_1Swap2");
    EXPECT_EQ(bare.MakeOutputName("-1x", 1, true), "_1x"); // tested after the removal
    EXPECT_EQ(bare.MakeOutputName("%%", 1, true), "Name_1");
    EXPECT_EQ(bare.MakeOutputName("--", 1, true), "Name_2");
    bare.Reset("", -1);
    EXPECT_EQ(bare.MakeOutputName("%%", 1, true), "Name_1"); // counted again per generation

    // The identifier form shares the registry's count.
    McuNameChecker registry("", -1);
    EXPECT_EQ(registry.MakeIdentifier("My Chip 1!"), "My_Chip_1l");
    EXPECT_EQ(registry.MakeIdentifier("+5V"), "t5V");
    EXPECT_EQ(registry.MakeIdentifier("%%%"), "Name_1");
    EXPECT_EQ(registry.MakeIdentifier("%"), "Name_2");
    registry.Reset("", -1);
    EXPECT_EQ(registry.MakeIdentifier("%"), "Name_1");

    // A prefix with a character that make-valid drops: the key keeps it.
    McuNameChecker hyphen;
    hyphen.Reset("kv-", -1);
    EXPECT_EQ(hyphen.MakeOutputName("Chip", 1, true), "kvChip");
    EXPECT_EQ(hyphen.GetName("Chip", 1), "kvChip");
}

TEST(McuNameChecker, Truncation) {
    McuNameChecker names;
    names.Reset("kv_", 8);
    EXPECT_EQ(names.MakeOutputName("apiReconfigData", 1, true), "kv_apiRe");
    EXPECT_EQ(names.MakeOutputName("apiReconfigInfo", 1, true), "kv_api_1");
    EXPECT_EQ(names.MakeOutputName("apiRest", 1, true), "kv_api_2");
    EXPECT_EQ(names.MakeOutputName("abc", 1, true), "kv_abc");
    EXPECT_EQ(names.MakeOutputName("abc", 2, true), "kv_abc_1"); // short: nothing to delete
    // Limits at, below and above the length.
    names.Reset("", 3);
    EXPECT_EQ(names.MakeOutputName("abc", 1, true), "abc");
    EXPECT_EQ(names.MakeOutputName("ab", 1, true), "ab");
    EXPECT_EQ(names.MakeOutputName("abcd", 1, true), "a_1");
    names.Reset("", 1);
    EXPECT_EQ(names.MakeOutputName("xy", 1, true), "x");
    EXPECT_EQ(names.MakeOutputName("xz", 1, true), "_1"); // the suffix replaces all there is

    // Truncation off: no name is cut, whatever the length setting.
    Singleton<McuFileCodeOptions>::Reset();
    Singleton<McuFileCodeOptions>::Instance().SetTruncateCount(4);
    {
        McuGeneration off(Singleton<McuFileCodeOptions>::Instance());
        EXPECT_EQ(off.names.GetTruncationLength(), -1);
        EXPECT_EQ(off.names.MakeOutputName("LongName", 1, true), "kv_LongName");
    }
    Singleton<McuFileCodeOptions>::Instance().SetTruncate(true);
    McuGeneration on(Singleton<McuFileCodeOptions>::Instance());
    EXPECT_EQ(on.names.GetTruncationLength(), 4);
    EXPECT_EQ(on.names.MakeOutputName("LongName", 1, true), "kv_L");
    Singleton<McuFileCodeOptions>::Reset();
}
