/*
 * Fills lists of named, typed variables, turns them into lines of text and reads them back,
 * checking values, types, order, block name, checksum flag and diagnostics. Places in a list count
 * from 1, and 0 stands for "not there". RoundTrip and ExpectSame serve the write-and-read tests.
 * The table tests feed hand-written lines instead and build a matching sum with ComputeChecksum,
 * so that a failed Read points at the line rule under test. Several expected texts are literal, so
 * a change of the written form fails here even when writer and reader still agree with each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/GenericVariable.h"
#include "foundation/ip_parse.h"

namespace {
// The result of Read is dropped, so a caller that cares about the checksum asks the returned list
// for it. Block name and diagnostics are looked up there too.
GenericVariableList RoundTrip(const GenericVariableList& in, const std::string& name = "block") {
    LineArray lines;
    in.Write(lines, name);
    GenericVariableList out;
    out.Read(lines);
    return out;
}

// Compares place by place, so the same variables in another order do not count as the same.
// RoundTripOfEveryType sends a NaN through here, so the equality of two variables must hold for
// NaN against NaN, unlike == on plain doubles.
void ExpectSame(const GenericVariableList& a, const GenericVariableList& b) {
    // Has to be an ASSERT: with unequal counts the loop would ask b for a place it may not have,
    // and GetAt gives a null pointer there, which is dereferenced below. It ends this helper only;
    // the calling test goes on.
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (int i = 1; i <= a.GetCount(); ++i)
        EXPECT_EQ(*a.GetAt(i), *b.GetAt(i)) << a.GetAt(i)->GetName();
}
} // namespace

TEST(GenericVariableList, SetGetAndTypes) {
    GenericVariableList l;
    EXPECT_FALSE(l.HasVariables());
    l.SetInt("i", 5);
    // Needs more than 32 bits, so a long that passed through an int on its way would come back
    // changed.
    l.SetLong("l", 1234567890123L);
    l.SetDouble("d", 0.25);
    l.SetText("s", "abc");
    EXPECT_TRUE(l.HasVariables());
    EXPECT_EQ(l.GetCount(), 4);
    int i = -1;
    long lv = -1;
    double d = -1;
    // The start values differ from what is stored, so a getter that returned true without writing
    // its output would be noticed.
    std::string s = "untouched";
    EXPECT_TRUE(l.GetInt("i", i));
    EXPECT_EQ(i, 5);
    EXPECT_TRUE(l.GetLong("l", lv));
    EXPECT_EQ(lv, 1234567890123L);
    EXPECT_TRUE(l.GetDouble("d", d));
    EXPECT_EQ(d, 0.25);
    EXPECT_TRUE(l.GetText("s", s));
    EXPECT_EQ(s, "abc");
    // Missing name or other type: false, output untouched.
    i = 77;
    EXPECT_FALSE(l.GetInt("missing", i));
    // "d" exists but holds a double: the typed getters do not convert between numbers, they fail
    // as for a missing name.
    EXPECT_FALSE(l.GetInt("d", i));
    EXPECT_EQ(i, 77);
    s = "keep";
    EXPECT_FALSE(l.GetText("i", s));
    EXPECT_EQ(s, "keep");
    EXPECT_EQ(l.GetAt(1)->GetType(), GenericVariable::kInt);
    EXPECT_EQ(l.GetAt(2)->GetType(), GenericVariable::kLong);
    EXPECT_EQ(l.GetAt(3)->GetType(), GenericVariable::kDouble);
    EXPECT_EQ(l.GetAt(4)->GetType(), GenericVariable::kString);
    // The type codes are pinned as numbers, and they are not consecutive: 0, 1, 3 and 4.
    // Reordering the enumerators or closing the gap fails here.
    EXPECT_EQ(GenericVariable::kInt, 0);
    EXPECT_EQ(GenericVariable::kDouble, 1);
    EXPECT_EQ(GenericVariable::kLong, 3);
    EXPECT_EQ(GenericVariable::kString, 4);
}

// Setting a name that exists replaces value and type where the variable stands. "a" stays at place
// 1 ahead of "b" and the count stays 2; a removal followed by an append would put it at place 2.
TEST(GenericVariableList, OverwriteKeepsPlaceAndChangesType) {
    GenericVariableList l;
    l.SetInt("a", 1);
    l.SetInt("b", 2);
    l.SetText("a", "now text");
    EXPECT_EQ(l.IndexOf("a"), 1);
    EXPECT_EQ(l.GetAt(1)->GetType(), GenericVariable::kString);
    EXPECT_EQ(l.GetCount(), 2);
}

TEST(GenericVariableList, IndexIterationRemove) {
    GenericVariableList l;
    l.SetInt("a", 1);
    l.SetInt("b", 2);
    l.SetInt("c", 3);
    EXPECT_EQ(l.IndexOf("a"), 1);
    EXPECT_EQ(l.IndexOf("c"), 3);
    EXPECT_EQ(l.IndexOf("zz"), 0);
    // Three variables occupy places 1 to 3, so 0 and 4 are the nearest places outside on either
    // side.
    EXPECT_EQ(l.GetAt(0), nullptr);
    EXPECT_EQ(l.GetAt(4), nullptr);
    std::string order;
    // Starting from 0 gives the first place and a result of 0 ends the walk: 1, 2, 3, 0. On an
    // empty list the first call already gives 0, as checked at the end of this test.
    for (int i = l.GetNextIndex(0); i; i = l.GetNextIndex(i))
        order += l.GetAt(i)->GetName();
    EXPECT_EQ(order, "abc");
    EXPECT_TRUE(l.Remove("b"));
    EXPECT_FALSE(l.Remove("b"));
    // Removal closes the gap: "c" moves from place 3 to 2. A place remembered from before a Remove
    // may therefore name another variable afterwards.
    EXPECT_EQ(l.IndexOf("c"), 2);
    order.clear();
    for (const GenericVariable& v : l)
        order += v.GetName();
    EXPECT_EQ(order, "ac");
    l.RemoveAll();
    EXPECT_EQ(l.GetCount(), 0);
    EXPECT_EQ(l.GetNextIndex(0), 0);
}

// The name index grows as names come: every count around the sizes where it
// doubles (4, 8, 16, ... names) finds each name at its place, also after
// removals from the front, middle and end, a clear and a copy; names that
// differ only in their last character or length, and the empty name, are
// told apart.
TEST(GenericVariableList, EveryNameIsFoundAtItsPlaceAcrossTheIndexGrowth) {
    for (int count : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 129, 300}) {
        GenericVariableList l;
        std::vector<std::string> names;
        for (int k = 0; k < count; ++k) {
            // Mixes long names, which share 26 leading characters, with short ones. For count 5
            // they are the long names ending in 0 and 3, and "v1", "v2" and "v4".
            names.push_back(k % 3 == 0 ? "name_of_a_longer_variable_" + std::to_string(k)
                                       : "v" + std::to_string(k));
            l.SetInt(names.back(), k);
        }
        // The empty name goes in last, so it stands at place count + 1 and the list holds count +
        // 1 variables; the checks on the copy below rely on this.
        l.SetText("", "empty name");
        names.push_back("");
        // Looks up all names after the last insertion, not while inserting, so names placed before
        // a growth are checked after it.
        for (std::size_t k = 0; k < names.size(); ++k)
            ASSERT_EQ(l.IndexOf(names[k]), static_cast<int>(k + 1)) << count << " " << names[k];
        // Near misses: a bare prefix, and a number past the last one used, since k ends at count -
        // 1. A lookup that compared only hashes or leading characters could find these.
        EXPECT_EQ(l.IndexOf("v"), 0);
        EXPECT_EQ(l.IndexOf("v" + std::to_string(count + 1)), 0);
        EXPECT_EQ(l.IndexOf("name_of_a_longer_variable_"), 0);

        // Set again keeps the place.
        l.SetDouble(names[0], 2.5);
        EXPECT_EQ(l.IndexOf(names[0]), 1);
        EXPECT_EQ(l.GetCount(), static_cast<int>(names.size()));

        // Taken before the removals, so it must still have its full count and its last place when
        // the original has shrunk.
        GenericVariableList copy(l);
        for (std::size_t at : {std::size_t(0), names.size() / 2, names.size() - 1}) {
            if (at >= names.size())
                continue;
            ASSERT_TRUE(l.Remove(names[at]));
            names.erase(names.begin() + static_cast<long>(at));
            // All remaining names are looked up again, because a removal shifts the place of each
            // later variable and the index has to follow.
            for (std::size_t k = 0; k < names.size(); ++k)
                ASSERT_EQ(l.IndexOf(names[k]), static_cast<int>(k + 1))
                    << count << " after a removal: " << names[k];
        }
        EXPECT_EQ(copy.GetCount(), count + 1) << "the copy keeps its own index";
        EXPECT_EQ(copy.IndexOf(""), count + 1);

        l.RemoveAll();
        EXPECT_EQ(l.IndexOf(names.empty() ? "" : names[0]), 0);
        // The index must work again after a clear: the next name starts at place 1, with nothing
        // left of the earlier ones.
        l.SetInt("again", 1);
        EXPECT_EQ(l.IndexOf("again"), 1);
        EXPECT_EQ(l.GetCount(), 1);
    }
}

TEST(GenericVariableList, CopyFromAndCopyConstruction) {
    GenericVariableList a;
    a.SetInt("x", 1);
    a.SetText("t", "hello");
    GenericVariableList b;
    b.SetInt("old", 9);
    // b already holds "old", which must be gone afterwards: CopyFrom replaces the content and does
    // not merge into it.
    b.CopyFrom(a);
    ExpectSame(a, b);
    EXPECT_EQ(b.IndexOf("old"), 0);
    GenericVariableList c(a);
    ExpectSame(a, c);
    // Changed after c was made, so c still giving 1 shows that the two share no variable.
    a.SetInt("x", 2); // deep copy
    int v = 0;
    c.GetInt("x", v);
    EXPECT_EQ(v, 1);
    GenericVariableList d;
    d = a;
    ExpectSame(a, d);
}

TEST(GenericVariableList, WrittenBlockForm) {
    GenericVariableList l;
    l.SetInt("count", -3);
    l.SetLong("big", 5000000000L);
    l.SetDouble("half", 0.5);
    l.SetText("name", "Unsafe Chip ID");
    l.SetText("none", "");
    LineArray lines;
    // A line already in the array stays in front: Write appends, which lets a caller put several
    // blocks into one array.
    lines.push_back("before\n");
    l.Write(lines, "DesignRule_IssueList");
    // The line from before, the heading, five variables, the checksum line and the closing line
    // make 9.
    ASSERT_EQ(lines.size(), 1u + 1 + 5 + 1 + 1);
    EXPECT_EQ(lines[1], "SAVED_VARIABLES: \"DesignRule_IssueList\"\n");
    EXPECT_EQ(lines[2], "\"count\" INTEGER_VARIABLE: -3\n");
    EXPECT_EQ(lines[3], "\"big\" LONG_VARIABLE: 5000000000\n");
    EXPECT_EQ(lines[4], "\"half\" DOUBLE_VARIABLE: 0.5000000000\n");
    // Blanks are written as %20 so that the value remains a single token; the reader takes one
    // value token and passes over what follows it.
    EXPECT_EQ(lines[5], "\"name\" STRING_VARIABLE: Unsafe%20Chip%20ID\n");
    // An empty text gets a marker of its own, so the line still has a value token.
    EXPECT_EQ(lines[6], "\"none\" STRING_VARIABLE: EMPTY:\n");
    // A search backwards from position 0 can match only at the start, so a result of 0 means that
    // the line begins with this text.
    EXPECT_EQ(lines[7].rfind("\"checksum\" VARIABLES_CHECKSUM: ", 0), 0u);
    // The sum itself is 8 characters wide, and the last 1 is the line end.
    EXPECT_EQ(lines[7].size(), std::string("\"checksum\" VARIABLES_CHECKSUM: ").size() + 8 + 1);
    EXPECT_EQ(lines[8], "ENDSAVED_VARIABLES:\n");
    // The ids of the heading and closing keywords (the block readers rely on them).
    ip_parse p;
    EXPECT_EQ(p.GetKeywordIdOfString(lines[1]), kw::SAVED_VARIABLES);
    EXPECT_EQ(p.GetKeywordIdOfString(lines[8]), kw::ENDSAVED_VARIABLES);
    // No variable or checksum line starts with a keyword.
    for (std::size_t i = 2; i <= 7; ++i)
        EXPECT_EQ(p.GetKeywordIdOfString(lines[i]), -1) << lines[i];
}

TEST(GenericVariableList, RoundTripOfEveryType) {
    GenericVariableList l;
    l.SetInt("imin", std::numeric_limits<int>::min());
    l.SetInt("imax", std::numeric_limits<int>::max());
    l.SetInt("zero", 0);
    l.SetLong("lmin", std::numeric_limits<long>::min());
    l.SetLong("lmax", std::numeric_limits<long>::max());
    for (double d :
         {0.0, -0.0, 1.0, -1.5, 0.1, 1.0 / 3.0, 2.0 / 3.0, 1e-300, 4.9e-324, 1e300,
          123456789.123456789, -2.5e-11, 3.141592653589793, 1e15, 1e16, 1.7976931348623157e308,
          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        // The count serves as the number in the name. Five variables are in the list already, so
        // the 19 doubles are called d5 to d23, and the NaN, which comes last, is d23.
        l.SetDouble("d" + std::to_string(l.GetCount()), d);
    }
    l.SetText("empty", "");
    l.SetText("blank", " ");
    // A text that happens to equal the marker for "empty" must come back as itself. The writer can
    // tell the two apart by escaping: EMPTY%3A reads as the text, EMPTY: as nothing.
    l.SetText("literal_empty_marker", "EMPTY:");
    l.SetText("quotes", "say \"hi\" and \"\"");
    l.SetText("percent", "50% and %20 and %2 and %");
    l.SetText("tabs", "a\tb\t\tc");
    l.SetText("newlines", "line1\nline2\r\nline3\n");
    l.SetText("comment", "http://example.com // not a comment");
    l.SetText("keywordlike", "MODULE: ENDSAVED_VARIABLES:");
    // The literal is split because a hexadecimal escape takes as many hex digits as follow it:
    // unsplit, the letter e would be read as part of \x9F.
    l.SetText("utf8", "Gr\xC3\xBC\xC3\x9F"
                      "e \xE2\x82\xAC");
    // The length is given because the text contains a NUL byte, at which a plain literal would
    // end.
    l.SetText("control", std::string("\x01\x02\x7F\x00z", 5));
    l.SetText("with blanks in name", "v");
    l.SetText("ENDSAVED_VARIABLES:", "a variable named like a keyword");
    l.SetText("counter", "named like keyword 139");
    l.SetText("checksum", "named like the checksum line");
    l.SetText("", "empty name");
    std::string longText;
    // Runs through the characters 32 to 126 again and again, so blanks, quotes, percent signs and
    // slashes end up at many distances from the piece borders.
    for (int i = 0; i < 500; ++i)
        longText += static_cast<char>(i % 95 + 32);
    l.SetText("long", longText);
    // Each percent sign becomes the three characters %25, so 400 of them take 1200 characters in
    // the file although the text itself is much shorter.
    l.SetText("long_escapes", std::string(400, '%'));
    // 90 and 91 characters lie on either side of the longest value that fits one line.
    l.SetText("exactly90", std::string(90, 'x'));
    l.SetText("exactly91", std::string(91, 'y'));
    GenericVariableList back = RoundTrip(l);
    EXPECT_TRUE(back.IsChecksumValid()) << back.GetReadDiagnostics();
    EXPECT_EQ(back.GetChecksumFlag(), 1);
    EXPECT_EQ(back.GetBlockName(), "block");
    ExpectSame(l, back);
    double nan = 0;
    // The name d23 depends on how many variables were set before the doubles and on the NaN being
    // last among them; adding one ahead of it changes the number.
    EXPECT_TRUE(back.GetDouble("d23", nan));
    EXPECT_TRUE(std::isnan(nan));
}

// Ten decimals are used when they read back as the same double, as for 0.1. A third cut to ten
// decimals would come back as another value, so it gets as many digits as needed.
TEST(GenericVariableList, DoublesUseTenDecimalsWhenExact) {
    EXPECT_EQ(GenericVariableList::FormatDouble(0.5), "0.5000000000");
    EXPECT_EQ(GenericVariableList::FormatDouble(-2.0), "-2.0000000000");
    EXPECT_EQ(GenericVariableList::FormatDouble(1e-3), "0.0010000000");
    EXPECT_EQ(GenericVariableList::FormatDouble(0.1), "0.1000000000");
    EXPECT_EQ(GenericVariableList::FormatDouble(1.0 / 3.0),
              "0.3333333333333333"); // round-trip form
    // Plain decimals would need 301 digits before the point; the exponent form is expected here.
    EXPECT_EQ(GenericVariableList::FormatDouble(1e300), "1e+300");
}

TEST(GenericVariableList, LongTextsSplitIntoPiecesOfAtMost90) {
    GenericVariableList l;
    std::string text;
    // The 43 blanks take three characters each once encoded, so the 300 characters become 386 and
    // need at least five lines of 90.
    for (int i = 0; i < 300; ++i)
        text += (i % 7 == 0) ? ' ' : static_cast<char>('a' + i % 26);
    l.SetText("t", text);
    l.SetText("short", std::string(90, 'q'));
    LineArray lines;
    l.Write(lines, "b");
    ip_parse p;
    int multi = 0, cont = 0, single = 0;
    for (const std::string& line : lines) {
        auto t = p.Tokenize(line);
        // The heading has two tokens and the closing line one; skipping them keeps t[1] and t[2]
        // within range.
        if (t.size() < 3)
            continue;
        if (t[1] == "STRING_VARIABLE_MULTI:")
            ++multi;
        if (t[1] == "STRING_VARIABLE_MULTI_CONT:")
            ++cont;
        if (t[1] == "STRING_VARIABLE:")
            ++single;
        // One prefix covers the single, the first and the continued form. The limit applies to the
        // encoded token as it stands in the line, not to the decoded text.
        if (t[1].rfind("STRING_VARIABLE", 0) == 0) {
            EXPECT_LE(t[2].size(), 90u) << line;
        }
    }
    EXPECT_EQ(multi, 1);
    // Even the 300 unencoded characters would fill more than three lines of 90, so at least three
    // continuations follow the first piece.
    EXPECT_GE(cont, 3);
    // The text of exactly 90 characters stays whole on a single line.
    EXPECT_EQ(single, 1);
    GenericVariableList back;
    EXPECT_TRUE(back.Read(lines));
    EXPECT_EQ(back.GetText("t"), text);
}

TEST(GenericVariableList, EmptyMarkerReadsAsEmpty) {
    LineArray lines = {"SAVED_VARIABLES: \"b\"\n", "\"x\" STRING_VARIABLE: EMPTY:\n",
                       "ENDSAVED_VARIABLES:\n"};
    GenericVariableList l;
    l.Read(lines);
    std::string s = "was";
    EXPECT_TRUE(l.GetText("x", s));
    EXPECT_EQ(s, "");
    GenericVariableList m;
    m.SetText("y", "EMPTY:"); // a stored marker reads as empty as well
    // The lookup by name turns the marker into an empty text, while the variable itself, asked in
    // the next line, still gives what was stored.
    EXPECT_EQ(m.GetText("y"), "");
    EXPECT_EQ(m.GetAt(1)->GetText(), "EMPTY:");
}

// The checksum is taken over the lines without the blanks, tabs and line ends around them, so
// a block whose lines were padded or gained "\r" still checks.
TEST(GenericVariableList, ChecksumIgnoresWhiteSpaceAroundTheLines) {
    GenericVariableList l;
    l.SetInt("a", 1);
    l.SetText("c", "text");
    LineArray lines;
    l.Write(lines, "blk");
    for (const char* tail : {" ", "\t", " \t ", "\r"}) {
        LineArray padded;
        for (std::string line : lines) {
            // The line end comes off first, so that the padding lands before it, where a careless
            // edit or a change of line ends would leave it.
            line.pop_back(); // the "\n"
            padded.push_back(" \t" + line + tail + "\n");
        }
        GenericVariableList back;
        EXPECT_TRUE(back.Read(padded)) << back.GetReadDiagnostics();
        EXPECT_EQ(back.GetChecksumFlag(), 1);
        EXPECT_EQ(back.GetText("c"), "text");
    }
}

TEST(GenericVariableList, ChangedLineClearsChecksumButKeepsValues) {
    GenericVariableList l;
    l.SetInt("a", 1);
    l.SetDouble("b", 2.5);
    l.SetText("c", "text");
    LineArray lines;
    l.Write(lines, "blk");
    GenericVariableList ok;
    EXPECT_TRUE(ok.Read(lines));

    LineArray changed = lines;
    // Index 0 is the heading, 1 to 3 are the variables and 4 is the checksum line. The new line is
    // well formed, so only the sum can tell that it was changed.
    changed[2] = "\"b\" DOUBLE_VARIABLE: 3.5000000000\n";
    GenericVariableList bad;
    EXPECT_FALSE(bad.Read(changed));
    // The flag reports the mismatch and nothing is thrown away: the changed 3.5 and the untouched
    // 1 are both available to the caller.
    EXPECT_EQ(bad.GetChecksumFlag(), 0);
    EXPECT_FALSE(bad.GetReadDiagnostics().empty());
    double b = 0;
    EXPECT_TRUE(bad.GetDouble("b", b));
    EXPECT_EQ(b, 3.5);
    int a = 0;
    EXPECT_TRUE(bad.GetInt("a", a));
    EXPECT_EQ(a, 1);

    LineArray removed = lines;
    // Takes out the line of "c". The lines left are all readable, so the loss shows only in the
    // sum.
    removed.erase(removed.begin() + 3);
    GenericVariableList r;
    EXPECT_FALSE(r.Read(removed));

    LineArray noSum = lines;
    // Without its checksum line a block counts as not valid, but its three variables are still
    // read.
    noSum.erase(noSum.begin() + 4);
    GenericVariableList n;
    EXPECT_FALSE(n.Read(noSum));
    EXPECT_EQ(n.GetCount(), 3);

    LineArray badSum = lines;
    badSum[4] = "\"checksum\" VARIABLES_CHECKSUM: 00000000\n";
    GenericVariableList s;
    EXPECT_FALSE(s.Read(badSum));
    EXPECT_EQ(s.GetText("c"), "text");
}

TEST(GenericVariableList, ReadAcceptsTheCollectedFormsOfTheCallers) {
    GenericVariableList l;
    l.SetInt("Side1OfWire", 12);
    l.SetDouble("x_0", 1.25);
    LineArray lines;
    l.Write(lines, "KV20_compound_wire");
    // Without the heading and the closing line (collected "up to the next keyword line").
    LineArray inner(lines.begin() + 1, lines.end() - 1);
    GenericVariableList a;
    EXPECT_TRUE(a.Read(inner));
    ExpectSame(l, a);
    // Lines without their line ends, with CR LF, with blank and comment lines, inside a larger
    // array.
    LineArray messy = {"junk before\n"};
    for (std::string line : lines) {
        line.pop_back();
        messy.push_back(line + "\r\n");
        messy.push_back("   \n");
        messy.push_back("// comment\n");
    }
    messy.push_back("after the block\n");
    GenericVariableList b;
    // Starts at 1 to step over the junk line. The line after the block lies within the range, but
    // reading ends at the closing keyword.
    EXPECT_TRUE(b.Read(messy, 1, static_cast<int>(messy.size())));
    ExpectSame(l, b);
    EXPECT_EQ(b.GetBlockName(), "KV20_compound_wire");
    // From a line reader.
    cStdioFileArray f("memoryfile.mem", lines);
    GenericVariableList c;
    EXPECT_TRUE(c.Read(f));
    ExpectSame(l, c);
}

TEST(GenericVariableList, ReadReplacesContent) {
    GenericVariableList l;
    l.SetInt("stale", 1);
    GenericVariableList src;
    src.SetInt("fresh", 2);
    LineArray lines;
    src.Write(lines, "b");
    // The list is emptied before it is filled, so "fresh" takes place 1 and not 2.
    l.Read(lines);
    EXPECT_EQ(l.IndexOf("stale"), 0);
    EXPECT_EQ(l.IndexOf("fresh"), 1);
}

TEST(GenericVariableList, UnreadableLinesAreReportedNotFatal) {
    LineArray lines = {"SAVED_VARIABLES: \"b\"\n",     "\"a\" INTEGER_VARIABLE: 12x\n",
                       "\"q\" UNKNOWN: 1\n",           "\"d\" DOUBLE_VARIABLE: nonsense\n",
                       "\"ok\" INTEGER_VARIABLE: 3\n", "\"big\" INTEGER_VARIABLE: 4294967297\n",
                       "ENDSAVED_VARIABLES:\n"};
    GenericVariableList l;
    // False because the block has no checksum line. An unreadable line alone does not make Read
    // fail: the table test below has such lines under a matching sum, and there Read returns true.
    EXPECT_FALSE(l.Read(lines));
    int ok = 0;
    EXPECT_TRUE(l.GetInt("ok", ok));
    EXPECT_EQ(ok, 3);
    int big = 7; // beyond int: reported, never cut to 1
    // 4294967297 is 2^32 + 1, whose low 32 bits are 1. The variable is still created, with 0, so a
    // caller cannot tell a bad value from a stored 0 without the diagnostics.
    EXPECT_TRUE(l.GetInt("big", big));
    EXPECT_EQ(big, 0);
    EXPECT_NE(l.GetReadDiagnostics().find("Bad integer value in line: \"big\""), std::string::npos);
    // A line of unknown type gives no variable at all, unlike a known type with a bad value.
    EXPECT_EQ(l.IndexOf("q"), 0);
    EXPECT_NE(l.GetReadDiagnostics().find("Unreadable"), std::string::npos);
}

TEST(GenericVariableList, EncodeDecode) {
    EXPECT_EQ(GenericVariableList::EncodeText("a b"), "a%20b");
    EXPECT_EQ(GenericVariableList::EncodeText("100%"), "100%25");
    // Two slashes would start a comment and cut the line there. Escaping the first one is enough
    // to break the pair.
    EXPECT_EQ(GenericVariableList::EncodeText("a//b"), "a%2F/b");
    EXPECT_EQ(GenericVariableList::DecodeText("a%20b%2"),
              "a b%2"); // a broken escape stays as it is
    EXPECT_EQ(GenericVariableList::DecodeText("%zz"), "%zz");
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int t = 0; t < 200; ++t) {
        std::string s;
        std::size_t n = rng() % 50;
        // Up to 49 bytes of any value, including NUL, line ends and bytes that are not valid
        // UTF-8.
        for (std::size_t i = 0; i < n; ++i)
            s += static_cast<char>(rng() % 256);
        EXPECT_EQ(GenericVariableList::DecodeText(GenericVariableList::EncodeText(s)), s);
        GenericVariableList l;
        l.SetText("r", s);
        GenericVariableList back = RoundTrip(l);
        EXPECT_TRUE(back.IsChecksumValid());
        // Asks the variable itself, which gives the stored text without the special treatment of
        // the empty marker.
        EXPECT_EQ(back.GetAt(1)->GetText(), s);
    }
}

TEST(GenericVariableList, WriteOverloadWithNameFirst) {
    GenericVariableList l;
    l.SetInt("a", 1);
    LineArray x, y;
    l.Write(x, "n");
    // Both argument orders and ToLines must give identical lines, so callers may use whichever
    // suits them.
    l.Write("n", y);
    EXPECT_EQ(x, y);
    EXPECT_EQ(l.ToLines("n"), x);
}

TEST(GenericVariableList, DocumentedExampleOfFileFormats) {
    // docs/file-formats.md, "Saved-variable blocks": keep the example true.
    GenericVariableList l;
    l.SetInt("DesignRule_IssueCount", 1);
    // The text already contains %20. Its percent signs are escaped in turn, giving %2520, so that
    // decoding once returns the text as it was set and not one with blanks.
    l.SetText("DesignRule_Issue0_RuleName", "Unsafe%20Chip%20ID");
    l.SetDouble("gain", 0.5);
    l.SetText("notes", "");
    LineArray expected = {
        "SAVED_VARIABLES: \"DesignRule_IssueList\"\n",
        "\"DesignRule_IssueCount\" INTEGER_VARIABLE: 1\n",
        "\"DesignRule_Issue0_RuleName\" STRING_VARIABLE: Unsafe%2520Chip%2520ID\n",
        "\"gain\" DOUBLE_VARIABLE: 0.5000000000\n",
        "\"notes\" STRING_VARIABLE: EMPTY:\n",
        "\"checksum\" VARIABLES_CHECKSUM: EF8333A6\n",
        "ENDSAVED_VARIABLES:\n"};
    // The literal sum fixes the checksum method itself: with another method, a write followed by a
    // read would still agree, but blocks already saved would no longer check.
    EXPECT_EQ(l.ToLines("DesignRule_IssueList"), expected);
    GenericVariableList back;
    EXPECT_TRUE(back.Read(expected));
    EXPECT_EQ(back.GetText("DesignRule_Issue0_RuleName"), "Unsafe%20Chip%20ID");
}

TEST(GenericVariableList, NamesThatReadAsKeywordsAreEscaped) {
    GenericVariableList l;
    l.SetInt("counter", 3);
    l.SetInt("checksum", 4);
    LineArray lines = l.ToLines("b");
    // 63 is the hexadecimal code of the letter c. Escaping the first character alone is enough to
    // hide the keyword, and decoding the name restores it.
    EXPECT_EQ(lines[1], "\"%63ounter\" INTEGER_VARIABLE: 3\n");
    EXPECT_EQ(lines[2], "\"%63hecksum\" INTEGER_VARIABLE: 4\n");
    GenericVariableList back;
    EXPECT_TRUE(back.Read(lines));
    int v = 0;
    EXPECT_TRUE(back.GetInt("counter", v));
    EXPECT_EQ(v, 3);
    EXPECT_TRUE(back.GetInt("checksum", v));
    EXPECT_EQ(v, 4);
}

// Every form a saved-variable line may take, well formed or not: one line read as a block with
// its checksum line after it. The table pins what each line gives (the variable, its value and
// type), the exact report, and whether the line counts in the checksum.
namespace {
using namespace std::string_literals;

// One row of the table. For kind 'n' the test checks only that the list is empty, so name and
// value of such a row are not compared. The report is the whole of the diagnostics, including the
// offending line with its line end.
struct LineCase {
    std::string line;
    std::string name;  // the variable it gives ("" with kind 'none': none)
    char kind;         // 'i' int, 'l' long, 'd' double, 's' text, 'n' none
    std::string value; // as text: the number as written by std::to_string, or the text
    std::string report;
    bool counted = true; // taken into the checksum
};

std::string ValueOf(const GenericVariable& v) {
    switch (v.GetType()) {
    case GenericVariable::kInt:
        return std::to_string(v.GetInt());
    case GenericVariable::kLong:
        return std::to_string(v.GetLong());
    case GenericVariable::kDouble: {
        char buf[64];
        // 17 significant digits tell any two different doubles apart, which is why 0.1 appears in
        // the table as 0.10000000000000001. The sign of a negative zero is kept as "-0".
        std::snprintf(buf, sizeof(buf), "%.17g", v.GetDouble());
        return buf;
    }
    default:
        return v.GetText();
    }
}

// Any type other than the three numbers counts as text here, as in ValueOf.
char KindOf(const GenericVariable& v) {
    switch (v.GetType()) {
    case GenericVariable::kInt:
        return 'i';
    case GenericVariable::kLong:
        return 'l';
    case GenericVariable::kDouble:
        return 'd';
    default:
        return 's';
    }
}

// These openings are followed by the line exactly as it was given, so the rows build their report
// by adding the line to one of them.
const std::string kBad = "Bad integer value in line: ";
const std::string kBadLong = "Bad long value in line: ";
const std::string kBadDouble = "Bad double value in line: ";
const std::string kUnreadable = "Unreadable line in saved-variable block: ";
} // namespace

TEST(GenericVariableList, EveryFormOfAVariableLineReadsAsTheTableSays) {
    // Rows with a NUL byte need the s suffix, or the string would end there. In "%%41%zz" the
    // first percent sign has no two hex digits after it and stays, %41 becomes A, and %zz stays,
    // giving "%A%zz". Junk after a number is treated differently by type: 7x gives 0 as an int but
    // 7 as a long, both reported. A double too large for its type, 1e400, becomes infinity without
    // a report.
    const std::vector<LineCase> cases = {
        // Names: quoted, bare, with blanks and escapes, empty, keyword-like, with "//" inside.
        {"\"a\" INTEGER_VARIABLE: 5\n", "a", 'i', "5", ""},
        {"a INTEGER_VARIABLE: 5\n", "a", 'i', "5", ""},
        {"\"a b\" INTEGER_VARIABLE: 5\n", "a b", 'i', "5", ""},
        {"\"a%20b%2\" INTEGER_VARIABLE: 5\n", "a b%2", 'i', "5", ""},
        {"\"%%41%zz\" INTEGER_VARIABLE: 5\n", "%A%zz", 'i', "5", ""},
        {"\"\" INTEGER_VARIABLE: 5\n", "", 'i', "5", ""},
        {"\"a//b\" INTEGER_VARIABLE: 5\n", "a//b", 'i', "5", ""},
        {"INTEGER_VARIABLE: INTEGER_VARIABLE: 3\n", "INTEGER_VARIABLE:", 'i', "3", ""},
        {"\"x\"y INTEGER_VARIABLE: 4\n", "x", 'n', "", kUnreadable + "\"x\"y INTEGER_VARIABLE: 4\n"},
        // Blanks, tabs and line ends around and between the tokens; no line end at all.
        {" \t\"a\"\t \tINTEGER_VARIABLE:  5 \t\r\n", "a", 'i', "5", ""},
        {"\"a\" INTEGER_VARIABLE: 5", "a", 'i', "5", ""},
        {"\"a\" INTEGER_VARIABLE: 5\r", "a", 'i', "5", ""},
        // What ends a line early: a comment, "\r" or a NUL byte; extra tokens are passed over.
        {"\"a\" INTEGER_VARIABLE: 5//six\n", "a", 'i', "5", ""},
        {"\"a\" INTEGER_VARIABLE: 5 // six\n", "a", 'i', "5", ""},
        {"\"a\" INTEGER_VARIABLE: // 5\n", "a", 'i', "0", kBad + "\"a\" INTEGER_VARIABLE: // 5\n"},
        {"\"a\" INTEGER_VARIABLE: 5 6\n", "a", 'i', "5", ""},
        {"\"a\" INTEGER_VARIABLE:\r 5\n", "a", 'i', "0", kBad + "\"a\" INTEGER_VARIABLE:\r 5\n"},
        {"\"a\" INTEGER_VARIABLE: 5\0 6\n"s, "a", 'i', "5", ""},
        {"\"a\" INTEGER_\0VARIABLE: 5\n"s, "a", 'n', "",
         kUnreadable + "\"a\" INTEGER_\0VARIABLE: 5\n"s},
        {"\"a\0\" INTEGER_VARIABLE: 5\n"s, "a", 'n', "",
         kUnreadable + "\"a\0\" INTEGER_VARIABLE: 5\n"s},
        // A quote left open takes the rest of the line.
        {"\"a INTEGER_VARIABLE: 5\n", "a INTEGER_VARIABLE: 5", 'n', "",
         kUnreadable + "\"a INTEGER_VARIABLE: 5\n"},
        {"\"a\" STRING_VARIABLE: \"x y\n", "a", 's', "x y", ""},
        // Types: quoted, unknown, another keyword, missing.
        {"\"a\" \"INTEGER_VARIABLE:\" 5\n", "a", 'i', "5", ""},
        {"\"a\" INTEGER_VARIABLE 5\n", "", 'n', "", kUnreadable + "\"a\" INTEGER_VARIABLE 5\n"},
        {"\"a\" FLOAT_VARIABLE: 5\n", "", 'n', "", kUnreadable + "\"a\" FLOAT_VARIABLE: 5\n"},
        {"\"a\" MODULE_NAME: 5\n", "", 'n', "", kUnreadable + "\"a\" MODULE_NAME: 5\n"},
        {"\"a\" integer_variable: 5\n", "", 'n', "", kUnreadable + "\"a\" integer_variable: 5\n"},
        {"\"a\"\n", "", 'n', "", kUnreadable + "\"a\"\n"},
        // Integers at and beyond the limits of int, signs and junk.
        {"\"a\" INTEGER_VARIABLE: 2147483647\n", "a", 'i', "2147483647", ""},
        {"\"a\" INTEGER_VARIABLE: 2147483648\n", "a", 'i', "0",
         kBad + "\"a\" INTEGER_VARIABLE: 2147483648\n"},
        {"\"a\" INTEGER_VARIABLE: -2147483648\n", "a", 'i', "-2147483648", ""},
        {"\"a\" INTEGER_VARIABLE: -2147483649\n", "a", 'i', "0",
         kBad + "\"a\" INTEGER_VARIABLE: -2147483649\n"},
        {"\"a\" INTEGER_VARIABLE: +7\n", "a", 'i', "7", ""},
        {"\"a\" INTEGER_VARIABLE: ++7\n", "a", 'i', "0", kBad + "\"a\" INTEGER_VARIABLE: ++7\n"},
        {"\"a\" INTEGER_VARIABLE: 7x\n", "a", 'i', "0", kBad + "\"a\" INTEGER_VARIABLE: 7x\n"},
        {"\"a\" INTEGER_VARIABLE: 0x10\n", "a", 'i', "0", kBad + "\"a\" INTEGER_VARIABLE: 0x10\n"},
        {"\"a\" INTEGER_VARIABLE: \"12\"\n", "a", 'i', "12", ""},
        {"\"a\" INTEGER_VARIABLE: \"\"\n", "a", 'i', "0", kBad + "\"a\" INTEGER_VARIABLE: \"\"\n"},
        {"\"a\" INTEGER_VARIABLE:\n", "a", 'i', "0", kBad + "\"a\" INTEGER_VARIABLE:\n"},
        // Longs at and beyond their limits; a value cut by junk keeps what read.
        {"\"a\" LONG_VARIABLE: 9223372036854775807\n", "a", 'l', "9223372036854775807", ""},
        {"\"a\" LONG_VARIABLE: 9223372036854775808\n", "a", 'l', "0",
         kBadLong + "\"a\" LONG_VARIABLE: 9223372036854775808\n"},
        {"\"a\" LONG_VARIABLE: -9223372036854775808\n", "a", 'l', "-9223372036854775808", ""},
        {"\"a\" LONG_VARIABLE: 7x\n", "a", 'l', "7", kBadLong + "\"a\" LONG_VARIABLE: 7x\n"},
        {"\"a\" LONG_VARIABLE:\n", "a", 'l', "0", kBadLong + "\"a\" LONG_VARIABLE:\n"},
        // Doubles: both written forms, signs, the forms only strtod takes, junk.
        {"\"a\" DOUBLE_VARIABLE: 2.5000000000\n", "a", 'd', "2.5", ""},
        {"\"a\" DOUBLE_VARIABLE: 0.10000000000000001\n", "a", 'd', "0.10000000000000001", ""},
        {"\"a\" DOUBLE_VARIABLE: +2.5\n", "a", 'd', "2.5", ""},
        {"\"a\" DOUBLE_VARIABLE: -0\n", "a", 'd', "-0", ""},
        {"\"a\" DOUBLE_VARIABLE: 1e400\n", "a", 'd', "inf", ""},
        {"\"a\" DOUBLE_VARIABLE: 0x1p3\n", "a", 'd', "8", ""},
        {"\"a\" DOUBLE_VARIABLE: inf\n", "a", 'd', "inf", ""},
        {"\"a\" DOUBLE_VARIABLE: 1.#INF\n", "a", 'd', "0", kBadDouble + "\"a\" DOUBLE_VARIABLE: 1.#INF\n"},
        {"\"a\" DOUBLE_VARIABLE: 1,5\n", "a", 'd', "0", kBadDouble + "\"a\" DOUBLE_VARIABLE: 1,5\n"},
        {"\"a\" DOUBLE_VARIABLE:\n", "a", 'd', "0", kBadDouble + "\"a\" DOUBLE_VARIABLE:\n"},
        // Texts: encoded, empty, the marker itself, missing, quoted with a blank.
        {"\"a\" STRING_VARIABLE: x%20y%25%22%0A\n", "a", 's', "x y%\"\n", ""},
        {"\"a\" STRING_VARIABLE: EMPTY:\n", "a", 's', "", ""},
        {"\"a\" STRING_VARIABLE: EMPTY%3A\n", "a", 's', "EMPTY:", ""},
        {"\"a\" STRING_VARIABLE:\n", "a", 's', "", ""},
        {"\"a\" STRING_VARIABLE: \"x y\" z\n", "a", 's', "x y", ""},
        {"\"a\" STRING_VARIABLE_MULTI: abc\n", "a", 's', "abc", ""},
        {"\"a\" STRING_VARIABLE_MULTI_CONT: abc\n", "a", 's', "abc", ""},
        {"\"a\" STRING_VARIABLE_MULTI_CONT:\n", "a", 's', "", ""},
        // Lines that hold no token are passed over and not counted.
        {"\n", "", 'n', "", "", false},
        {" \t \r\n", "", 'n', "", "", false},
        {"// a \"b\" INTEGER_VARIABLE: 5\n", "", 'n', "", "", false},
        {"\0\"a\" INTEGER_VARIABLE: 5\n"s, "", 'n', "", "", false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The sum is made from the row's own line, or from no line where the row says it is not
        // counted. If the reader took the other view of what counts, the sums would differ and
        // Read would return false.
        const std::string sum = GenericVariableList::ComputeChecksum(
            c.counted ? std::vector<std::string>{c.line} : std::vector<std::string>{});
        const LineArray lines = {"SAVED_VARIABLES: \"blk\"\n", c.line,
                                 "\"checksum\" VARIABLES_CHECKSUM: " + sum + "\n",
                                 "ENDSAVED_VARIABLES:\n"};
        GenericVariableList l;
        // Read must empty the list even when the line gives nothing; otherwise this variable would
        // remain and the count of 0 below would fail.
        l.SetInt("stale", 1);
        // True for badly formed lines as well: the result speaks for the checksum, and faults
        // within a line show up in the diagnostics only.
        EXPECT_TRUE(l.Read(lines));
        EXPECT_EQ(l.GetReadDiagnostics(), c.report);
        EXPECT_EQ(l.GetBlockName(), "blk");
        if (c.kind == 'n') {
            EXPECT_EQ(l.GetCount(), 0);
            continue;
        }
        ASSERT_EQ(l.GetCount(), 1);
        EXPECT_EQ(l.GetAt(1)->GetName(), c.name);
        EXPECT_EQ(KindOf(*l.GetAt(1)), c.kind);
        EXPECT_EQ(ValueOf(*l.GetAt(1)), c.value);
        // The index has to know the variable by its decoded name, not by the name as written in
        // the line.
        EXPECT_EQ(l.IndexOf(c.name), 1);
    }
}

// The lines around the variables: the heading and its name, the checksum line in its forms, a
// second block, and a text in pieces joined in line order.
TEST(GenericVariableList, TheBlockLinesAroundTheVariablesReadAsTheTableSays) {
    const std::string a = "\"a\" INTEGER_VARIABLE: 1\n";
    // Shared by the rows below. Rows with different headings, or none, all match it, which shows
    // that the heading is left out of the sum.
    const std::string sumA = GenericVariableList::ComputeChecksum({a});
    // The field valid stands for both the result of Read and the checksum flag, which must agree.
    struct BlockCase {
        LineArray lines;
        bool valid;
        std::string blockName;
        int count;
        std::string report;
    };
    // The closing keyword ends the block, quoted or not, and so does a second heading: after "one"
    // the lines of "two" are not read, and the count is 0. A variable after the checksum line is
    // still taken, giving a count of 2, but makes the block invalid. Blanks at the ends of a line
    // do not matter to the sum, while a second blank inside it does.
    const std::vector<BlockCase> cases = {
        {{"SAVED_VARIABLES: \"b%20c\"\n", a, "x VARIABLES_CHECKSUM: " + sumA + "\n"}, true, "b c", 1,
         ""},
        {{"SAVED_VARIABLES: b c\n", a, "\"checksum\" VARIABLES_CHECKSUM: " + sumA}, true, "b", 1,
         ""},
        {{"SAVED_VARIABLES:\n", a, "\"checksum\" VARIABLES_CHECKSUM: \"" + sumA + "\"\n"}, true, "",
         1, ""},
        {{"\"SAVED_VARIABLES:\" \"q\"\n", a, "\"checksum\" VARIABLES_CHECKSUM: " + sumA + "\n"},
         true, "q", 1, ""},
        {{a, "\"checksum\" VARIABLES_CHECKSUM: " + sumA + " // sum\n"}, true, "", 1, ""},
        {{a, "\"checksum\" VARIABLES_CHECKSUM:\n"}, false, "", 1,
         "Checksum of saved-variable block \"\" does not match.\n"},
        {{a, "\"checksum\" VARIABLES_CHECKSUM: " + sumA + "\n", "\"c\" VARIABLES_CHECKSUM: 0\n"},
         false, "", 1,
         "Second checksum line in saved-variable block.\n"
         "Checksum of saved-variable block \"\" does not match.\n"},
        {{a, "\"checksum\" VARIABLES_CHECKSUM: " + sumA + "\n", "\"b\" INTEGER_VARIABLE: 2 \n"},
         false, "", 2,
         "Variable line after the checksum line: \"b\" INTEGER_VARIABLE: 2\n"
         "Checksum of saved-variable block \"\" does not match.\n"},
        {{a, "\"checksum\" VARIABLES_CHECKSUM: " + sumA + "\n", "ENDSAVED_VARIABLES: x\n",
          "\"b\" INTEGER_VARIABLE: 2\n"},
         true, "", 1, ""},
        {{a, "\"checksum\" VARIABLES_CHECKSUM: " + sumA + "\n", "\"ENDSAVED_VARIABLES:\"\n",
          "\"b\" INTEGER_VARIABLE: 2\n"},
         true, "", 1, ""},
        {{a, "SAVED_VARIABLES: \"next\"\n", "\"b\" INTEGER_VARIABLE: 2\n"}, false, "", 1,
         "Saved-variable block without checksum line.\n"},
        {{"SAVED_VARIABLES: \"one\"\n", "SAVED_VARIABLES: \"two\"\n", a}, false, "one", 0,
         "Saved-variable block without checksum line.\n"},
        {{"\"a\" INTEGER_VARIABLE: 1 \t\n", " \"checksum\" VARIABLES_CHECKSUM: " + sumA + "\r\n"},
         true, "", 1, ""},
        {{"\"a\" INTEGER_VARIABLE: 1\r\n", "\"checksum\" VARIABLES_CHECKSUM: " + sumA + "\n"}, true,
         "", 1, ""},
        {{"\"a\" INTEGER_VARIABLE:  1\n", "\"checksum\" VARIABLES_CHECKSUM: " + sumA + "\n"},
         false, "", 1, "Checksum of saved-variable block \"\" does not match.\n"},
        {{"\"a\" INTEGER_VARIABLE: 1\n", "\"checksum\" VARIABLES_CHECKSUM: " +
                                             std::string(sumA.begin(), sumA.end() - 1) + "\n"},
         false, "", 1, "Checksum of saved-variable block \"\" does not match.\n"},
    };
    for (const BlockCase& c : cases) {
        // Joins the lines for the failure message, since the rows have no name of their own.
        std::string all;
        for (const std::string& line : c.lines)
            all += line + "|";
        SCOPED_TRACE(all);
        GenericVariableList l;
        EXPECT_EQ(l.Read(c.lines), c.valid);
        EXPECT_EQ(l.GetChecksumFlag(), c.valid ? 1 : 0);
        EXPECT_EQ(l.GetBlockName(), c.blockName);
        EXPECT_EQ(l.GetCount(), c.count);
        EXPECT_EQ(l.GetReadDiagnostics(), c.report);
    }

    // A text in pieces: the pieces join in line order; a piece onto a number makes it a text;
    // a new first piece starts the text again where the variable stands.
    const LineArray pieces = {"\"t\" STRING_VARIABLE_MULTI: ab%2\n",
                              "\"n\" INTEGER_VARIABLE: 4\n",
                              "\"t\" STRING_VARIABLE_MULTI_CONT: 0c\n",
                              "\"n\" STRING_VARIABLE_MULTI_CONT: d%20\n",
                              "\"t\" STRING_VARIABLE_MULTI_CONT: \n",
                              "\"t\" STRING_VARIABLE_MULTI_CONT: e\n",
                              "\"n\" STRING_VARIABLE_MULTI: f\n"};
    GenericVariableList l;
    // The result is not checked because these lines carry no sum; the report at the end confirms
    // that this is the only complaint.
    l.Read(pieces);
    ASSERT_EQ(l.GetCount(), 2);
    EXPECT_EQ(l.GetAt(1)->GetName(), "t");
    // Pieces are decoded one by one and then joined. "ab%2" ends in a broken escape and stays as
    // it is, "0c" follows, and the %20 formed at the seam is not decoded again. An escape must
    // therefore not be divided between two pieces.
    EXPECT_EQ(l.GetAt(1)->GetText(), "ab%20ce");
    EXPECT_EQ(l.GetAt(2)->GetName(), "n");
    // "n" began as the number 4 and was then continued as a text. The new first piece drops all of
    // that and leaves "f", still at place 2.
    EXPECT_EQ(l.GetAt(2)->GetText(), "f");
    EXPECT_EQ(l.GetReadDiagnostics(), "Saved-variable block without checksum line.\n");
}

// The checksum of a block read is the one written, whatever the lengths of its lines (in steps
// of one byte across several words), and a change of one bit in any byte of a line is seen.
TEST(GenericVariableList, TheChecksumOfLinesOfEveryLengthIsThatOfTheWrittenBlock) {
    for (std::size_t length = 0; length <= 40; ++length) {
        std::string text;
        // Capital letters need no escape, so from length 1 on the line grows by exactly one byte
        // per step. Length 0 is written with the empty marker.
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>('A' + (i * 7) % 26);
        GenericVariableList l;
        l.SetText("t", text);
        l.SetInt("i", static_cast<int>(length));
        LineArray lines;
        l.Write(lines, "blk");
        GenericVariableList back;
        EXPECT_TRUE(back.Read(lines)) << length << back.GetReadDiagnostics();
        for (std::size_t at = 0; at + 1 < lines[1].size(); ++at) {
            LineArray changed = lines;
            // Flips a single bit: a letter changes its case, a blank becomes a NUL byte, and a
            // quote becomes a control character. Many of these lines can no longer be read as a
            // variable, but the sum has to fail for those that can as well.
            changed[1][at] = static_cast<char>(changed[1][at] ^ 0x20);
            GenericVariableList c;
            EXPECT_FALSE(c.Read(changed)) << length << " " << at;
        }
    }
}

// A double reads as a correctly rounded reading of its text does (std::strtod), in both written
// forms and in the plain decimals near the limits of exact whole numbers and decimals.
TEST(GenericVariableList, DoublesReadAsTheirCorrectlyRoundedValue) {
    // Includes values around 2^53, where doubles stop holding every whole number: 9007199254740993
    // lies halfway between two doubles and rounds to the even one, 9007199254740992. Others have
    // more digits than a 64-bit integer can hold, or carry leading and trailing zeros.
    std::vector<std::string> texts = {
        "0",   "-0",  "0.0000000000", "-0.0000000000", ".5", "5.", "-.5", "00012.5000",
        "9007199254740992", "9007199254740993", "9007199254740991.5", "900719925474099.3",
        "0.1", "0.30000000000000004", "123456789012345678901234", "1.0000000000000000000001",
        "0.0000000000000000000001", "0.00000000000000000000001", "1.00000000000000000000000",
        "4000000.0000000000", "16.0000000000", "-93.1250000000", "1e10", "1.5e-3", "+1.5",
    };
    std::mt19937_64 rng(7);
    for (int i = 0; i < 2000; ++i) {
        // The shift leaves 53 random bits, which a double holds exactly, and the scale runs from
        // 2^-60 to 2^19.
        const double v = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 80) - 60);
        texts.push_back(GenericVariableList::FormatDouble(i % 2 ? v : -v));
        char buf[64];
        // Up to 22 decimals. The largest value is below 2^72, which has 22 digits before the
        // point, so the text fits the buffer with room to spare.
        std::snprintf(buf, sizeof(buf), "%.*f", static_cast<int>(rng() % 23), v);
        texts.push_back(buf);
    }
    for (const std::string& text : texts) {
        // A lone variable line without heading or sum is enough, as the value is read regardless
        // of what Read returns.
        const LineArray lines = {"\"d\" DOUBLE_VARIABLE: " + text + "\n"};
        GenericVariableList l;
        l.Read(lines);
        double read = 1;
        ASSERT_TRUE(l.GetDouble("d", read)) << text;
        // Taken from the text and not from v, because a text with few decimals stands for a
        // rounded value.
        const double expected = std::strtod(text.c_str(), nullptr);
        // Compares the bytes, since == would let 0 pass for -0.
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text << " " << read;
    }
}
