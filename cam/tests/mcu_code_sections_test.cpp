// The CAM's C code sections: the CCODE: description (McuProgrammable), the
// enable states (McuMethodState) and their place in the CAM text.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "cam/CAMg.h"
#include "cam/McuMethodState.h"
#include "cam/McuProgrammable.h"
#include "foundation/ip_parse.h"

namespace {

struct Read {
    bool ok = false;
    McuProgrammable code;
    std::string errors;
    int nextLine = 0; // the reader's current line after the read
};

// Reads a section from the text that follows a "CCODE:" line.
Read ReadSection(const std::string& afterKeyword) {
    cStdioFileArray reader = ReaderOver("CCODE:\n" + afterKeyword, "t.cam");
    reader.ReadNextLine(); // the CCODE: line
    ip_parse parser;
    Read r;
    r.ok = r.code.ReadCCode(reader, parser);
    r.errors = r.code.GetErrorText();
    r.nextLine = reader.GetRelativeLineNumber();
    return r;
}

} // namespace

TEST(McuProgrammable, GrammarAsRead) {
    // Empty section.
    Read empty = ReadSection("ENDCCODE:\n");
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.code.GetCodeGroupCount(), 0);
    EXPECT_EQ(empty.code.GetFunctionCount(), 0);

    // A group name on the line after CODEGROUP:, two sets, groups and function
    // lists in any order, a set name trimmed, code on the BODY: line left out.
    Read r = ReadSection("CODEGROUP:\n  Basic  \n"
                         "FUNCTIONSET:   Gain control \t\nSetGain\n// a note\nSetOffset\n"
                         "ENDFUNCTIONSET:\n"
                         "FUNCTIONSET: Empty ENDFUNCTIONSET:\n"
                         "ENDCODEGROUP:\n"
                         "FUNCTIONS:\n"
                         "FUNCTION: SetGain(DataType::Byte gain) : void;\n"
                         "DESCRIPTION:\nSets the gain.\nENDDESCRIPTION:\n"
                         "BODY: not part of it\n   ApiCall::SetCapValue(Component::C1, gain);\n"
                         "ENDBODY:\n"
                         "DESCRIPTION:\nSecond part.\nENDDESCRIPTION:\n"
                         "ENDFUNCTION:\n"
                         "FUNCTION: Bare() : void\nENDFUNCTION:\n"
                         "ENDFUNCTIONS:\n"
                         "CODEGROUP: Other\nENDCODEGROUP:\n"
                         "ENDCCODE:\nafter\n");
    ASSERT_TRUE(r.ok) << r.errors;
    EXPECT_EQ(r.nextLine, 28); // the ENDCCODE: line
    ASSERT_EQ(r.code.GetCodeGroupCount(), 2);
    EXPECT_EQ(r.code.GetCodeGroupName(0), "Basic");
    EXPECT_EQ(r.code.GetCodeGroupName(1), "Other");
    const auto& sets = r.code.GetCodeGroups()[0].sets;
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].name, "Gain control");
    EXPECT_EQ(sets[0].text, "SetGain\n// a note\nSetOffset\n");
    EXPECT_EQ(sets[1].name, "Empty ENDFUNCTIONSET:");
    EXPECT_EQ(sets[1].text, "");
    ASSERT_EQ(r.code.GetFunctionCount(), 2);
    McuProgrammable::Function f = r.code.GetFunction(0);
    EXPECT_EQ(f.signature, "SetGain(DataType::Byte gain) : void;");
    EXPECT_EQ(f.description, "Sets the gain.\nSecond part.\n");
    EXPECT_EQ(f.body, "   ApiCall::SetCapValue(Component::C1, gain);\n");
    EXPECT_EQ(r.code.GetFunction(1).description, "");
    EXPECT_EQ(r.code.GetFunction(1).body, "");
    EXPECT_THROW(r.code.GetFunction(2), std::out_of_range);
    EXPECT_THROW(r.code.GetCodeGroupName(-1), std::out_of_range);

    // A FUNCTION: line without a signature takes the next line's first word.
    Read bare = ReadSection("FUNCTIONS:\nFUNCTION:\nword ENDFUNCTION:\nENDFUNCTIONS:\nENDCCODE:\n");
    ASSERT_TRUE(bare.ok) << bare.errors;
    EXPECT_EQ(bare.code.GetFunction(0).signature, "");

    // Six words before ENDFUNCTION: are accepted.
    Read six = ReadSection("FUNCTIONS:\nFUNCTION: a b c d e f\nENDFUNCTION:\nENDFUNCTIONS:\n"
                           "ENDCCODE:\n");
    EXPECT_TRUE(six.ok) << six.errors;
}

TEST(McuProgrammable, LongLinesStayWhole) {
    const std::string longLine = "   /* " + std::string(600, 'x') + " */\n";
    const std::string signature = "Set(" + std::string(1500, 'a') + " v) : void";
    Read r = ReadSection("FUNCTIONS:\nFUNCTION: " + signature + "\nBODY:\n" + longLine +
                         "ENDBODY:\nENDFUNCTION:\nENDFUNCTIONS:\nENDCCODE:\n");
    ASSERT_TRUE(r.ok) << r.errors;
    EXPECT_EQ(r.code.GetFunction(0).signature, signature);
    EXPECT_EQ(r.code.GetFunction(0).body, longLine);
}

TEST(McuProgrammable, Errors) {
    const std::string e1 = "CCODE: is not correctly formatted, expecting tokens ENDCCODE:, "
                           "CODEGROUP:, or FUNCTIONS: at this point.\n";
    const std::string e4 = "CCODE: is not correctly formatted, expecting tokens DESCRIPTION:, "
                           "BODY:, or ENDFUNCTION: at this point.\n";
    const std::string premature = "Premature end of file reached, line ";
    struct Case {
        const char* text;
        std::string errors; // the whole error text
    } cases[] = {
        {"UTLFUNCTIONS:\nENDUTLFUNCTIONS:\nENDCCODE:\n", e1},
        {"stray\nENDCCODE:\n", e1},
        {"CODEGROUP: two words\nENDCODEGROUP:\nENDCCODE:\n",
         "File t.cam:  Expected token FUNCTIONSET: or ENDCODEGROUP:."},
        {"FUNCTIONS:\nstray\nENDFUNCTIONS:\nENDCCODE:\n",
         "File t.cam:  Expected token FUNCTION: or ENDFUNCTIONS:."},
        {"FUNCTIONS:\nFUNCTION: a b c d e f g\nENDFUNCTION:\nENDFUNCTIONS:\nENDCCODE:\n", e4},
        {"FUNCTIONS:\nFUNCTION: f() : void\nBODY:\nx;\n",
         premature + "5. \nFile t.cam:  Expected token ENDBODY:."},
        {"CODEGROUP: g\nFUNCTIONSET: s\nf\n", premature + "4. \nFile t.cam:  Expected token "
                                                          "ENDFUNCTIONSET:."},
        {"FUNCTIONS:\nFUNCTION: f() : void\n", premature + "3. \n" + e4},
        {"", premature + "1. \n" + e1},
    };
    for (const Case& c : cases) {
        Read r = ReadSection(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.errors, c.errors) << c.text;
    }

    // The messages go to the reader's error list too, at the current line.
    cStdioFileArray reader = ReaderOver("CCODE:\nCODEGROUP: g\nbad\n", "t.cam");
    reader.ReadNextLine();
    ip_parse parser;
    McuProgrammable code;
    EXPECT_FALSE(code.ReadCCode(reader, parser));
    ASSERT_EQ(reader.GetErrors().size(), 1u);
    EXPECT_EQ(reader.GetErrors()[0].line, 3);
    EXPECT_EQ(code.GetCodeGroupCount(), 0); // the failed group is discarded
}

TEST(McuProgrammable, WrittenTextReadsBackEqual) {
    Read r = ReadSection("CODEGROUP: G\nFUNCTIONSET: A set\nf\ng\nENDFUNCTIONSET:\nENDCODEGROUP:\n"
                         "FUNCTIONS:\nFUNCTION: f(DataType::Byte v) : void\nDESCRIPTION:\nD.\n"
                         "ENDDESCRIPTION:\nBODY:\n  x = v;\nENDBODY:\nENDFUNCTION:\nENDFUNCTIONS:\n"
                         "ENDCCODE:\n");
    ASSERT_TRUE(r.ok) << r.errors;
    const std::string separator = "//" + std::string(45, '-') + "\n";
    const std::string written = r.code.GetCCodeText();
    EXPECT_EQ(written, separator +
                           "CCODE:\nCODEGROUP: G\nFUNCTIONSET: A set\nf\ng\nENDFUNCTIONSET:\n"
                           "ENDCODEGROUP:\nFUNCTIONS:\nFUNCTION: f(DataType::Byte v) : void\n"
                           "DESCRIPTION:\nD.\nENDDESCRIPTION:\nBODY:\n  x = v;\nENDBODY:\n"
                           "ENDFUNCTION:\nENDFUNCTIONS:\nENDCCODE:\n" +
                           separator);
    cStdioFileArray reader = ReaderOver(written);
    reader.ReadNextLine();
    reader.ReadNextLine(); // separator, CCODE:
    ip_parse parser;
    McuProgrammable back;
    ASSERT_TRUE(back.ReadCCode(reader, parser)) << back.GetErrorText();
    EXPECT_TRUE(back == r.code);

    EXPECT_EQ(McuProgrammable().GetCCodeText(),
              separator + "CCODE:\nFUNCTIONS:\nENDFUNCTIONS:\nENDCCODE:\n" + separator);
}

// A code group's name is the one token after its keyword: one that is no plain word (a quoted
// name with a blank, an empty one) is written quoted, so the group reads back with its sets.
TEST(McuProgrammable, AGroupNameThatIsNoPlainWordIsWrittenQuoted) {
    struct Row {
        const char* written;
        const char* name;
        const char* saved;
    } rows[] = {
        {"G", "G", "CODEGROUP: G\n"},
        {"\"a b\"", "a b", "CODEGROUP: \"a b\"\n"},
        {"\"\"", "", "CODEGROUP: \"\"\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.written);
        Read r = ReadSection(std::string("CODEGROUP: ") + row.written +
                             "\nFUNCTIONSET: S\nf\nENDFUNCTIONSET:\nENDCODEGROUP:\nENDCCODE:\n");
        ASSERT_TRUE(r.ok) << r.errors;
        ASSERT_EQ(r.code.GetCodeGroupCount(), 1);
        EXPECT_EQ(r.code.GetCodeGroups()[0].name, row.name);
        const std::string written = r.code.GetCCodeText();
        EXPECT_NE(written.find(std::string("\nCCODE:\n") + row.saved), std::string::npos)
            << written;
        cStdioFileArray reader = ReaderOver(written);
        reader.ReadNextLine();
        reader.ReadNextLine(); // separator, CCODE:
        ip_parse parser;
        McuProgrammable back;
        ASSERT_TRUE(back.ReadCCode(reader, parser)) << back.GetErrorText();
        EXPECT_TRUE(back == r.code);
    }
}

// A function set's name is its line's text after the keyword up to a carriage return, which
// ends the line for the tokenizer: the set reads back from its save with the same lines.
TEST(McuProgrammable, ASetNameEndsAtACarriageReturn) {
    struct Row {
        const char* line;
        const char* name;
    } rows[] = {
        {"FUNCTIONSET: A set", "A set"},
        {"FUNCTIONSET: A set\r junk", "A set"},
        {"FUNCTIONSET:\rENDFUNCTIONSET: x", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        Read r = ReadSection(std::string("CODEGROUP: G\n") + row.line +
                             "\nf\nENDFUNCTIONSET:\nENDCODEGROUP:\nENDCCODE:\n");
        ASSERT_TRUE(r.ok) << r.errors;
        ASSERT_EQ(r.code.GetCodeGroupCount(), 1);
        ASSERT_EQ(r.code.GetCodeGroups()[0].sets.size(), 1u);
        EXPECT_EQ(r.code.GetCodeGroups()[0].sets[0].name, row.name);
        EXPECT_EQ(r.code.GetCodeGroups()[0].sets[0].text, "f\n");
        cStdioFileArray reader = ReaderOver(r.code.GetCCodeText());
        reader.ReadNextLine();
        reader.ReadNextLine(); // separator, CCODE:
        ip_parse parser;
        McuProgrammable back;
        ASSERT_TRUE(back.ReadCCode(reader, parser)) << back.GetErrorText();
        EXPECT_TRUE(back == r.code) << r.code.GetCCodeText();
    }
}

// A block keyword on the signature's line opens its block there (its text starts on the next
// line) and is no part of the signature, which the save writes on a line of its own; nor is
// what follows a carriage return inside the line, which the tokenizer never reads.
TEST(McuProgrammable, ASignatureEndsAtABlockOnItsLine) {
    struct Row {
        const char* line;
        const char* signature;
    } rows[] = {
        {"FUNCTION: int f(void) DESCRIPTION: d", "int f(void)"},
        {"FUNCTION: f(DataType::Byte v) : void DESCRIPTION:", "f(DataType::Byte v) : void"},
        {"FUNCTION: g // BODY: in a comment", "g // BODY: in a comment"},
        {"FUNCTION:\rd v : w o s D", ""},
        {"FUNCTION: int f\r(void) a b c d e f DESCRIPTION: d", "int f"},
        {"FUNCTION: f(DataType::Byte v) : void\r", "f(DataType::Byte v) : void"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        Read r = ReadSection(std::string("FUNCTIONS:\n") + row.line +
                             "\nD.\nENDDESCRIPTION:\nENDFUNCTION:\nENDFUNCTIONS:\nENDCCODE:\n");
        ASSERT_TRUE(r.ok) << r.errors;
        ASSERT_EQ(r.code.GetFunctionCount(), 1);
        EXPECT_EQ(r.code.GetFunctions()[0].signature, row.signature);
        cStdioFileArray reader = ReaderOver(r.code.GetCCodeText());
        reader.ReadNextLine();
        reader.ReadNextLine(); // separator, CCODE:
        ip_parse parser;
        McuProgrammable back;
        ASSERT_TRUE(back.ReadCCode(reader, parser)) << back.GetErrorText();
        EXPECT_TRUE(back == r.code) << r.code.GetCCodeText();
    }
}

TEST(McuProgrammable, FunctionSetCursor) {
    Read r =
        ReadSection("CODEGROUP: G\nFUNCTIONSET: one\nENDFUNCTIONSET:\nFUNCTIONSET: two\n"
                    "ENDFUNCTIONSET:\nENDCODEGROUP:\nCODEGROUP: G\nENDCODEGROUP:\nENDCCODE:\n");
    ASSERT_TRUE(r.ok);
    McuProgrammable::FunctionSet set;
    EXPECT_FALSE(r.code.GetNextFunctionSet(set)); // nothing selected
    r.code.SelectCodeGroup("g");
    EXPECT_FALSE(r.code.GetNextFunctionSet(set)); // exact comparison
    r.code.SelectCodeGroup("G");                  // the first of the two
    ASSERT_TRUE(r.code.GetNextFunctionSet(set));
    EXPECT_EQ(set.name, "one");
    ASSERT_TRUE(r.code.GetNextFunctionSet(set));
    EXPECT_EQ(set.name, "two");
    EXPECT_FALSE(r.code.GetNextFunctionSet(set));
    r.code.SelectCodeGroup("G");
    EXPECT_TRUE(r.code.GetNextFunctionSet(set));
}

TEST(McuMethodState, CombinedStates) {
    struct Case {
        std::vector<int> values;
        int state;
    } cases[] = {{{}, -1}, {{1, 1}, 1}, {{0}, 0}, {{1, 1, 0}, 2}, {{0, 1, 1}, 2}};
    for (const Case& c : cases) {
        McuMethodState s;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            s.SetFunctionState("v", "f" + std::to_string(i), c.values[i]);
        EXPECT_EQ(s.GetState(), c.state) << c.values.size();
    }

    McuMethodState a, b, c;
    a.SetFunctionState("v", "f", 1);
    a.SetFunctionState("v", "g", -1);
    b.SetFunctionState("v", "f", 0);
    b.SetFunctionState("v", "g", 0);
    b.SetFunctionState("w", "only", 1);
    a.Merge(b);
    EXPECT_EQ(a.GetFunctionState("v", "f"), 2);
    EXPECT_EQ(a.GetFunctionState("v", "g"), 0);
    EXPECT_EQ(a.GetFunctionState("w", "only"), -1); // keys only in other are ignored
    c.SetFunctionState("v", "f", 2);
    c.SetFunctionState("v", "g", 1);
    a.Apply(c);
    EXPECT_EQ(a.GetFunctionState("v", "f"), 2); // a 2 leaves the target as it is
    EXPECT_EQ(a.GetFunctionState("v", "g"), 1);
    a.SetAll(2);
    EXPECT_EQ(a.GetFunctionState("v", "g"), 1);
    a.SetAll(0);
    EXPECT_EQ(a.GetState(), 0);
}

TEST(McuMethodState, TextForm) {
    McuMethodState s;
    s.SetFunctionState("Gain control", "Set Gain", 1);
    s.SetFunctionState("Offset", "SetOffset", 0);
    const std::string text = s.Save();
    EXPECT_NE(text.find("Gain%20control Set%20Gain 1\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(0, 2), "2\n");
    McuMethodState back;
    back.SetFunctionState("Untouched", "f", 1);
    back.Load(text);
    EXPECT_EQ(back.GetFunctionState("Gain control", "Set Gain"), 1);
    EXPECT_EQ(back.GetFunctionState("Offset", "SetOffset"), 0);
    EXPECT_EQ(back.GetFunctionState("Untouched", "f"), 1); // entries not named stay

    // The saved order is the copy's hash order (17 buckets), so equal maps save
    // equal texts whatever the order the entries came in.
    McuMethodState reversed;
    reversed.SetFunctionState("Offset", "SetOffset", 0);
    reversed.SetFunctionState("Gain control", "Set Gain", 1);
    EXPECT_EQ(McuMethodState(reversed).Save(), McuMethodState(s).Save());

    struct Case {
        const char* text;
        std::size_t entries;
    } cases[] = {{"", 0}, {"x a b 1", 0}, {"5\na b 1\nc d", 1}, {"1 a b c", 1}, {"0 a b 1", 0}};
    for (const Case& c : cases) {
        McuMethodState t;
        t.Load(c.text);
        EXPECT_EQ(t.GetCount(), c.entries) << c.text;
    }
    McuMethodState t;
    t.Load("1 a b c");
    EXPECT_EQ(t.GetFunctionState("a", "b"), 0); // a non-numeric value reads as 0
}

TEST(McuCodeSections, CamTextKeepsBothSections) {
    const std::string text = "KDVERSION: 2.0.0\nMODULE:\nMODULE_NAME: T\nMODULE_ID: T\n"
                             "MODULE_VERSION: 100\nCHIPVERSION: KVx41\n"
                             "CCODE:\nCODEGROUP: G\nFUNCTIONSET: Two words\nf\nENDFUNCTIONSET:\n"
                             "ENDCODEGROUP:\nFUNCTIONS:\nFUNCTION: f() : void\nBODY:\n  x();\n"
                             "ENDBODY:\nENDFUNCTION:\nENDFUNCTIONS:\nENDCCODE:\n"
                             "MCUSTATE:\n1\nTwo%20words f 0\nENDMCUSTATE:\nENDMODULE:\n";
    LineArray lines = cStdioFileArray::SplitIntoLines(text);
    int line = 2;
    CAMg first("a", nullptr);
    ASSERT_EQ(first.loadCAMfromCStringArray(lines, line, int(lines.size()) + 1), 0)
        << first.GetMessageText();
    EXPECT_EQ(first.GetMcuCode().GetMethodState(false).GetFunctionState("Two words", "f"), 0);
    EXPECT_EQ(first.GetMcuProgrammable().GetFunction(0).body, "  x();\n");

    LineArray written = first.BuildCamFileLines();
    const std::string again = Join(written);
    EXPECT_NE(again.find("MCUSTATE:\n1\nTwo%20words f 0\nENDMCUSTATE:\n"), std::string::npos)
        << again;
    int start = 2;
    CAMg second("b", nullptr);
    ASSERT_EQ(second.loadCAMfromCStringArray(written, start, int(written.size()) + 1), 0)
        << second.GetMessageText();
    std::string difference;
    EXPECT_TRUE(first.SameDefinition(second, &difference)) << difference;

    // An empty block applies an empty state; a CAM without C code writes the
    // empty section.
    CAMg plain("c", nullptr);
    LineArray empty = plain.BuildCamFileLines();
    EXPECT_NE(Join(empty).find("CCODE:\nFUNCTIONS:\nENDFUNCTIONS:\nENDCCODE:\n"),
              std::string::npos);
    EXPECT_EQ(Join(empty).find("MCUSTATE:"), std::string::npos);
}

TEST(McuCodeSections, TypeKeyOfTheFunctionBank) {
    CAMg cam("a", nullptr);
    cam.SetLibrary("KorvaneZephan");
    EXPECT_EQ(cam.GetModuleFolderPath('_'), "KorvaneZephan_");
}
