/*
 * Exercises a tokenizer at three levels: cutting one line into tokens, looking the first token up
 * in a keyword table, and pulling tokens across the lines of a cStdioFileArray. The cursor calls
 * keep their place in the caller's pos, so repeated calls must pass the same text and the same
 * variable. The stream calls take no cursor: the unread rest of a line is remembered between
 * calls, and the string and buffer overloads continue from the same place. Expected values also
 * fix the quoting, comment and truncation rules that the lookups rely on.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <utility>

#include "foundation/Keywords.h"
#include "foundation/cStdioFileArray.h"
#include "foundation/ip_parse.h"

TEST(IpParse, BlankAndTabSeparateTokens) {
    ip_parse p;
    std::string line = "  MODULE_NAME:\tGain   Stage\n";
    int pos = 0;
    EXPECT_EQ(p.GetTokenString(line, pos), "MODULE_NAME:");
    EXPECT_EQ(p.GetTokenString(line, pos), "Gain");
    EXPECT_EQ(p.GetTokenString(line, pos), "Stage");
    EXPECT_EQ(p.GetTokenString(line, pos), "");
    EXPECT_EQ(p.GetTokenString(line, pos), ""); // stays exhausted
    EXPECT_EQ(p.CountTokens(line), 3);
}

TEST(IpParse, QuotedTokensLoseTheirQuotesAndKeepBlanks) {
    ip_parse p;
    std::string line = "VALUE: \"Gain\" \"Gain (V/V)\" 2 \"0.5 to 10\" // a comment \"x\"";
    auto t = p.Tokenize(line);
    ASSERT_EQ(t.size(), 5u);
    // Index 0 is VALUE: and index 3 is 2. The quoted "x" behind the slashes adds nothing, so the
    // size is five.
    EXPECT_EQ(t[1], "Gain");
    EXPECT_EQ(t[2], "Gain (V/V)");
    EXPECT_EQ(t[4], "0.5 to 10");
    EXPECT_EQ(p.CountTokens(line), 5);
}

TEST(IpParse, NoEscapeInsideQuotes) {
    ip_parse p;
    std::string line =
        "\"a\\\" b\""; // "a\" b"  -> the backslash is plain, the quote ends the token
    auto t = p.Tokenize(line);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], "a\\");
    EXPECT_EQ(t[1], "b\""); // the rest is a second token; a quote inside it is plain
}

TEST(IpParse, CommentsEndTheLineOutsideQuotes) {
    ip_parse p;
    EXPECT_EQ(p.CountTokens("// only a comment"), 0);
    EXPECT_EQ(p.CountTokens("   \t  \n"), 0);
    EXPECT_EQ(p.CountTokens(""), 0);
    // No blank is needed before the slashes: b ends where the comment starts.
    EXPECT_EQ(p.CountTokens("a b//c d"), 2);
    EXPECT_EQ(p.CountTokens("\"a // b\" c"), 2);
    int pos = 0;
    EXPECT_EQ(p.GetTokenString("// x", pos), ""); // a comment line yields an empty first token
    EXPECT_EQ(p.GetFirstToken("\"http://x\" y"), "http://x");
}

TEST(IpParse, UnterminatedQuoteRunsToLineEnd) {
    ip_parse p;
    std::string text = "\"abc def\nnext";
    int pos = 0;
    // The newline ends the token in place of the closing quote. The cursor does not step over it,
    // so the next call returns "" and never reaches "next".
    EXPECT_EQ(p.GetTokenString(text, pos), "abc def");
    EXPECT_EQ(p.GetTokenString(text, pos), ""); // line end
}

TEST(IpParse, EmptyQuotedTokenCountsButIsEmpty) {
    ip_parse p;
    EXPECT_EQ(p.CountTokens("\"\" x"), 2);
    std::string tok;
    int pos = 0;
    // An empty quoted token and an exhausted line both leave tok empty. Only the return value
    // tells them apart, so loops must test it and not the text.
    EXPECT_TRUE(p.NextToken("\"\"", pos, tok));
    EXPECT_EQ(tok, "");
    EXPECT_FALSE(p.NextToken("\"\"", pos, tok));
}

TEST(IpParse, BoundedTokenIsCut) {
    ip_parse p;
    char buf[5];
    int pos = 0;
    // Five bytes hold four characters and the terminator. The result is the number stored, 4, not
    // the token's length of 8.
    EXPECT_EQ(p.GetToken("abcdefgh ij", pos, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(pos, 8); // advanced past the whole token
    // The cursor stands at 8, the blank after the cut token, so the next token is ij. Had it
    // stopped at the cut, at 4, this call would return efgh.
    EXPECT_EQ(p.GetToken(std::string("abcdefgh ij"), pos, buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "ij");
    EXPECT_EQ(p.GetToken("abcdefgh ij", pos, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    // A buffer of one character holds the terminator only; a size of 0 writes nothing.
    pos = 0;
    EXPECT_EQ(p.GetToken("abc", pos, buf, 1), 0);
    EXPECT_STREQ(buf, "");
    std::memcpy(buf, "keep", 5);
    pos = 0;
    EXPECT_EQ(p.GetToken("abc", pos, buf, 0), 0);
    EXPECT_STREQ(buf, "keep");
    cStdioFileArray f("memoryfile.mem", {"first line\n", "second\n"});
    std::string err;
    // The file still has text here, yet the result is 0 for sizes 0 and 1. A zero count alone
    // therefore does not mean end of file.
    EXPECT_EQ(p.GetNextNonBlankLine(buf, 0, f, err), 0);
    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(p.GetNextNonBlankLine(buf, 1, f, err), 0);
    EXPECT_STREQ(buf, "");
}

TEST(IpParse, DelimitersCanBeReplaced) {
    ip_parse p;
    p.SetDelimiters(" \t.");
    auto t = p.Tokenize("2.5.1");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[2], "1");
    p.SetDelimiters(std::string(200, ','));
    // The delimiter set is capped at 79 characters. With only commas left, "a,b,,c d" gives a, b
    // and "c d": neighbouring commas do not produce an empty token.
    EXPECT_EQ(p.GetDelimiters().size(), 79u);
    EXPECT_EQ(p.CountTokens("a,b,,c d"), 3); // blank is no delimiter now
}

TEST(IpParse, ContainsTokenAndKeywordLookUp) {
    ip_parse p;
    EXPECT_TRUE(p.ContainsToken("R1 C2 \"Cin\" OUT", "Cin"));
    EXPECT_FALSE(p.ContainsToken("R1 C2 // Cin", "Cin"));
    // The match is on whole tokens, and R1C2 is one token.
    EXPECT_FALSE(p.ContainsToken("R1C2", "R1"));
    EXPECT_EQ(p.GetKeywordId("MODULE:"), 1);
    EXPECT_EQ(p.GetKeywordId("module:"), -1); // case-sensitive
    EXPECT_EQ(p.GetKeywordId("MODULE"), -1);
    EXPECT_EQ(p.GetKeywordId(""), -1);
    EXPECT_EQ(p.GetKeywordIdOfString("  SAVED_VARIABLES: \"x\"\n"), kw::SAVED_VARIABLES);
    EXPECT_EQ(p.GetKeywordIdOfString("// MODULE:"), -1);
    EXPECT_EQ(p.GetKeywordIdOfString("\"MODULE:\""), kw::MODULE); // quotes are dropped first
    // The first token as the tokenizer gives it, short or long, cut by a comment, a line
    // end or an unclosed quote; none in an empty, blank or empty-quoted line.
    const std::pair<const char*, int> firstTokens[] = {
        {"START_KV20_COMPOUND_WIRES:\n", kw::START_KV20_COMPOUND_WIRES},
        {"\tEND_KV20_WIRE_MESH:\r\n", kw::END_KV20_WIRE_MESH},
        {"MODULE:// a comment", kw::MODULE},
        {"\"MODULE:", kw::MODULE},
        {"\"MODULE:\n\"", kw::MODULE},
        {"MODULE:x", -1},
        {"", -1},
        {"   \n", -1},
        {"\"\" MODULE:", -1},
    };
    // "MODULE:x" fails because the whole token must equal a spelling; a prefix is not enough. An
    // empty quoted token counts as the first token, so the MODULE: behind it is not tried.
    for (const auto& [line, id] : firstTokens)
        EXPECT_EQ(p.GetKeywordIdOfString(line), id) << line;
}

TEST(IpParse, CallerSuppliedTable) {
    // ALPHA and A share id 1, so a lookup by id returns the earlier spelling, ALPHA. The record
    // with id 9999 closes the table and is left out of its size of 3.
    static const KeywordRecord table[] = {{"ALPHA", 1, 2, "ALPHA needs two"},
                                          {"A", 1, 2, "ALPHA needs two"},
                                          {"BETA", 7, 0, ""},
                                          {"", 9999, 0, ""}};
    ip_parse p(table);
    EXPECT_EQ(p.GetKeywordId("A"), 1);
    EXPECT_EQ(p.GetKeywordText(1), "ALPHA");
    EXPECT_EQ(p.GetKeywordParamCount(7), 0);
    EXPECT_EQ(p.GetKeywordUsage(1), "ALPHA needs two");
    EXPECT_EQ(p.GetKeywordId("MODULE:"), -1);
    EXPECT_EQ(p.GetKeywordId(""), -1); // the end record is not a keyword
    EXPECT_EQ(KeywordTableSize(table), 3u);
}

TEST(IpParse, StreamAcrossLines) {
    cStdioFileArray f("memoryfile.mem",
                      {"CCODE:\n", "\n", "// comment\n", "  CODEGROUP: g1 // x\n", "\"a b\"\n"});
    ip_parse p;
    std::string err, tok;
    EXPECT_EQ(p.GetNextNonBlankLine(tok, f, err), 6);
    EXPECT_EQ(tok, "CCODE:");
    EXPECT_EQ(f.GetCurrentLineNumber(), 1);
    EXPECT_EQ(p.GetNextNonBlankLine(tok, f, err), 10);
    EXPECT_EQ(tok, "CODEGROUP:");
    EXPECT_EQ(f.GetCurrentLineNumber(), 4);
    char buf[64];
    EXPECT_EQ(p.GetNextNonBlankLine(buf, sizeof buf, f, err), 2);
    EXPECT_STREQ(buf, "g1");
    EXPECT_EQ(p.GetLastToken(), "g1");
    EXPECT_EQ(p.GetNextNonBlankLine(tok, f, err), 3);
    EXPECT_EQ(tok, "a b");
    EXPECT_TRUE(err.empty());
    // The end is reported in three ways: a result of 0, a message in err and an entry in the
    // file's error list. Both texts name the last line read, 5.
    EXPECT_EQ(p.GetNextNonBlankLine(tok, f, err), 0);
    EXPECT_EQ(tok, "");
    EXPECT_EQ(err, "Premature end of file reached, line 5. \n");
    ASSERT_EQ(f.GetErrors().size(), 1u);
    EXPECT_EQ(f.GetErrors()[0].line, 5);
    EXPECT_EQ(f.GetErrors()[0].text, "Premature end of file reached, line 5. \n");
    EXPECT_EQ(p.GetLastToken(buf, sizeof buf), 3); // unchanged at the end
    EXPECT_STREQ(buf, "a b");
}

TEST(IpParse, StreamRestartDropsRestOfLine) {
    cStdioFileArray f("memoryfile.mem", {"A B C\n", "D\n"});
    ip_parse p;
    std::string err, tok;
    p.GetNextNonBlankLine(tok, f, err);
    EXPECT_EQ(tok, "A");
    // The final true discards the unread "B C" and starts with a fresh line.
    p.GetNextNonBlankLine(tok, f, err, true);
    EXPECT_EQ(tok, "D");
}

TEST(IpParse, ReserveIsHarmless) {
    ip_parse p;
    p.Reserve(100000);
    EXPECT_EQ(p.CountTokens(std::string(5000, 'x') + " y"), 2);
}
