// What loads must save, and the saved file must load to an equal CAM: the module's own
// MODULE: and ENDMODULE: lines and its header are found by structure (a script holding such
// lines stays a script), the header record reads the header as the reader does, a name or
// text holding a double quote (which the format cannot write) is refused where it enters, and
// so is a line holding a NUL byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "cam/CAMg.h"
#include "cam/CamBlock.h"
#include "cam/CamText.h"
#include "cam/tests/TestSupport.h"
#include "foundation/KvError.h"
#include "foundation/ModuleApproval.h"

namespace {

std::string TempPath(const std::string& name) {
    return TestTempPath("cam_round_trip_test", name);
}

std::string WriteText(const std::string& text) {
    static int counter = 0;
    const std::string path = TempPath("module" + std::to_string(++counter) + ".cam");
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

const char* kHeader = "KDVERSION: 2.0.0\nMODULE:\nMODULE_NAME: T\nMODULE_ID: T\n";

// The module loads, saves without a refusal, and loads again to an equal CAM.
void ExpectRoundTrip(const std::string& text, CAMg& original, CAMg& reloaded) {
    ASSERT_EQ(original.LoadCAMFromFile(WriteText(text)), 0) << original.GetMessageText();
    const std::string saved = TempPath("saved.cam");
    try {
        original.WriteCamFile(saved);
    } catch (const KvError& e) {
        FAIL() << "the save refused the CAM: " << e.what();
    }
    ASSERT_EQ(reloaded.LoadCAMFromFile(saved), 0) << reloaded.GetMessageText();
    std::string why;
    EXPECT_TRUE(original.SameDefinition(reloaded, &why)) << why;
}

} // namespace

// Scripts and notes are raw text: lines in them that look like the module's framing, its
// header or its approval mark belong to the text, are saved with it and read back unchanged.
TEST(CamRoundTrip, ScriptLinesThatLookLikeTheFramingStayScript) {
    // The 81 bytes a fuzzer found: loaded cleanly, and the save found a second MODULE:.
    const std::string found = "KDVERSION: 2.0.0\nMODULE:\nDIALOGEQUATIONS:\nMODULE:\n"
                              "ENDDIALOGEQUATIONS:\nENDMODULE:\n";
    ASSERT_EQ(found.size(), 81u);
    {
        CAMg original("o", nullptr), reloaded("r", nullptr);
        ExpectRoundTrip(found, original, reloaded);
        EXPECT_EQ(reloaded.GetDialogEquationsText(), "MODULE:\n");
    }
    const char* scripts[] = {
        "MODULE:\n",
        "ENDMODULE:\nreturn 1;\n",
        "MODULE:\nENDMODULE:\nMODULE:\n",
        "MODULE_APPROVAL: 0123\nIPCHECKSUM: 4567\n",
        "MODULE_SOURCE: Script\nMODULE_ID: Script\n",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        for (const char* section : {"DIALOGEQUATIONS:", "SIMEQUATIONS:", "NOTES:"}) {
            SCOPED_TRACE(section);
            const std::string name = section;
            std::string body;
            if (name == "NOTES:")
                body = "NOTES:\nNOTETEXT: \"usage\"\n" + std::string(script) +
                       "ENDNOTETEXT:\nENDNOTES:\n";
            else
                body = name + "\n" + script + "END" + name + "\n";
            // Plain and approved: the grade and the text survive the save.
            LineArray lines = cStdioFileArray::SplitIntoLines(
                std::string(kHeader) + "MODULE_SOURCE: Author\n" + body + "ENDMODULE:\n");
            for (bool approve : {false, true}) {
                LineArray module = lines;
                GenerateModuleApproval(module, 0, approve);
                CAMg original("o", nullptr), reloaded("r", nullptr);
                ExpectRoundTrip(Join(module), original, reloaded);
                EXPECT_EQ(reloaded.GetCamType().IsApproved(), approve ? 1 : 0);
                EXPECT_EQ(reloaded.GetCamType().GetModuleSource(), approve ? "Korvane" : "Unknown");
                EXPECT_EQ(reloaded.GetModuleId(), "T") << "the header's, not the script's";
                if (name == "DIALOGEQUATIONS:") {
                    EXPECT_EQ(reloaded.GetDialogEquationsText(), script);
                }
                if (name == "NOTES:") {
                    ASSERT_EQ(reloaded.GetNotes().size(), 1u);
                    EXPECT_EQ(Join(reloaded.GetNotes()[0].lines), script);
                }
            }
        }
    }
}

// The version scan of the reader looks at the file's start and the module header only: the
// lines of a sub-netlist, kept as written, may hold a KDVERSION: word of their own, and the
// saved file has them within its first 499 characters.
TEST(CamRoundTrip, VersionWordsInsideASectionAreNotTheFilesVersion) {
    const std::string text = std::string(kHeader) +
                             "CIRCUIT:\nNETLIST: \"n\"\nINPUT: Vin 1 0 left 0 20\nSUBNET:\n"
                             " opamp OA1 Vin Vout\nKDVERSION: 2.CLOCKA:0.0\nENDSUBNET:\n"
                             "ENDNETLIST:\nENDCIRCUIT:\nENDMODULE:\n";
    CAMg original("o", nullptr), reloaded("r", nullptr);
    ExpectRoundTrip(text, original, reloaded);
    // In the header a second version must still agree.
    CAMg header("h", nullptr);
    EXPECT_EQ(header.LoadCAMFromFile(WriteText("KDVERSION: 2.0.0\nMODULE:\nKDVERSION: 2.0.1\n"
                                               "MODULE_NAME: T\nENDMODULE:\n")),
              -1);
}

// The header record (the library index reads it too) and the CAM reader read one header:
// what the reader passes over, the record does not take, and the save writes what reads back.
TEST(CamRoundTrip, HeaderRecordReadsTheHeaderAsTheReaderDoes) {
    struct Row {
        const char* header; // lines after MODULE:
        bool loads;
        const char* id;     // the record's module id
        const char* source; // the record's source as written
    } rows[] = {
        {"MODULE_ID:e :\n", true, "", ""}, // an unknown word to the reader
        {"MODULE_ID: e :\n", false, "e :", ""},
        {"MODULE_ID: \"two words\"\n", true, "\"two words\"", ""},
        {"MODULE_ID: Id // a comment\n", true, "Id // a comment", ""},
        {"// MODULE_ID: Commented\nMODULE_ID: Real\n", true, "Real", ""},
        {"MODULE_ID: First\nMODULE_ID: Second\n", true, "First", ""},
        {"MODULE_ID: Id\nMODULE_SOURCE:  Author  \n", true, "Id", "Author"},
        // A section ends the header: a header word after it is not the record's.
        {"MODULE_ID: Id\nSIMSTEP: MINSTEP:\nMODULE_SOURCE: Late\n", false, "Id", ""},
        {"MODULE_ID: Id\nDIALOGEQUATIONS:\nMODULE_SOURCE: Script\nENDDIALOGEQUATIONS:\n", true,
         "Id", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.header);
        const std::string text = std::string("KDVERSION: 2.0.0\nMODULE:\nMODULE_NAME: T\n") +
                                 row.header + "ENDMODULE:\n";
        CamType record;
        ASSERT_TRUE(record.ReadHeader(text));
        EXPECT_EQ(record.GetModuleId(), row.id);
        EXPECT_EQ(record.GetModuleSourceAsWritten(), row.source);
        CAMg original("o", nullptr);
        if (!row.loads) {
            EXPECT_EQ(original.LoadCAMFromFile(WriteText(text)), -1);
            continue;
        }
        CAMg reloaded("r", nullptr);
        ExpectRoundTrip(text, original, reloaded);
        EXPECT_EQ(reloaded.GetModuleId(), row.id);
        EXPECT_EQ(reloaded.GetCamType().GetModuleSourceAsWritten(), row.source);
    }
}

// The format has no escape for a double quote inside a quoted text: every name and text the
// writer quotes is refused with the token when it holds one, at its line.
TEST(CamRoundTrip, NamesAndTextsHoldingAQuoteAreRefused) {
    const std::string items = "DIALOGITEMS:\nDIALOGITEMLIST: \"default\"\n";
    const std::string itemsEnd = "ENDDIALOGITEMLIST:\nENDDIALOGITEMS:\n";
    struct Row {
        std::string sections;
        const char* token;
    } rows[] = {
        {items + "RADIO: \"H\" \"d\" None default\";10 \"20 mV\"\n" + itemsEnd, "default\";10"},
        {items + "RADIO: Na\"me \"d\" A B\n" + itemsEnd, "Na\"me"},
        {items + "RADIO: \"M\" de\"sc A B\n" + itemsEnd, "de\"sc"},
        {items + "VALUE: Ga\"in \"d\" 1 \"0 to 2\"\n" + itemsEnd, "Ga\"in"},
        {items + "VALUE: \"G\" \"d\" 1 0\"to\"2\n" + itemsEnd, "0\"to\"2"},
        {items + "VALUE: \"G\" \"d\" 1 \"0 to 2\"\nLUT: \"T\" \"d\" \"0 to 1\" 4 1 Ta\"b\n" +
             itemsEnd,
         "Ta\"b"},
        {items + "VALUE: \"G\" \"d\" 1 \"0 to 2\"\nLUT: Ta\"ble \"d\" \"0 to 1\" 4 1\n" + itemsEnd,
         "Ta\"ble"},
        {"DIALOGITEMS:\nDIALOGITEMLIST: li\"st\nVALUE: G d 1 x\n" + itemsEnd, "li\"st"},
        {"CIRCUIT:\nNETLIST: net\"1\nENDNETLIST:\nENDCIRCUIT:\n", "net\"1"},
        {"SYMBOL:\nLINEDRAWING: dr\"aw\nENDLINEDRAWING:\nENDSYMBOL:\n", "dr\"aw"},
        {"SYMBOL:\nLINEDRAWING: \"d\"\nTEXT: RED 0 0 1.0 te\"xt\nENDLINEDRAWING:\nENDSYMBOL:\n",
         "te\"xt"},
        {"NOTES:\nNOTETEXT: no\"te\nENDNOTETEXT:\nENDNOTES:\n", "no\"te"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sections);
        const std::string path = WriteText(kHeader + row.sections + "ENDMODULE:\n");
        CAMg cam("cam", nullptr);
        EXPECT_EQ(cam.LoadCAMFromFile(path), -1);
        const std::string message = QuotedTextMessage(path, row.token);
        EXPECT_NE(cam.GetMessageText().find(message), std::string::npos) << cam.GetMessageText();
        ASSERT_FALSE(cam.GetReader().GetErrors().empty());
        EXPECT_EQ(cam.GetReader().GetErrors().back().text, message);
    }
    EXPECT_EQ(QuotedTextMessage("f.cam", "a\"b"),
              "File f.cam Token a\"b is illegal, a name or text of a CAM holds no double quote\n");

    // The setter of the dialog equations' limits keeps the old text.
    DialogItemList list(nullptr, "default");
    cStdioFileArray reader = ReaderOver("VALUE: \"G\" \"d\" 1 \"0 to 2\"\nENDDIALOGITEMLIST:\n");
    ASSERT_EQ(list.ReadItems(reader), 0);
    EXPECT_EQ(list.SetLimitsText("G", "0 To 2\""), -1);
    EXPECT_EQ(list.values[0].limitsText, "0 to 2");
    EXPECT_EQ(list.SetLimitsText("G", "0 To 3"), 0);
    EXPECT_EQ(list.values[0].limitsText, "0 To 3");
}

// A NUL byte would end its line for the tokenizer and let an open quote take the next line's
// tokens: a line holding one is an error with its number, in a file and in circuit text.
TEST(CamRoundTrip, NulByteIsAnErrorWithItsLine) {
    std::string text = std::string(kHeader) +
                       "DIALOGITEMS:\nDIALOGITEMLIST: \"default\"\n"
                       "RADIO: \"H\" \"Hyst" +
                       std::string(1, '\0') +
                       "eresis\" \"None\"\nVALUE: \"G\" \"d\" 1 \"0 to 2\"\n"
                       "ENDDIALOGITEMLIST:\nENDDIALOGITEMS:\nENDMODULE:\n";
    const std::string path = WriteText(text);
    CAMg file("f", nullptr);
    EXPECT_EQ(file.LoadCAMFromFile(path), -1);
    EXPECT_NE(file.GetMessageText().find("File " + path + " holds a NUL byte in line 7.\n"),
              std::string::npos)
        << file.GetMessageText();

    LineArray lines = cStdioFileArray::SplitIntoLines("BEGIN_KD20_CHIPSAVE:\n" + text);
    int line = 0;
    std::unique_ptr<CAMg> block(GetNextCAMaFromStringArray(lines, line, nullptr));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetLoadStatus(), -1);
    EXPECT_NE(block->GetMessageText().find("holds a NUL byte in line 8\n"), std::string::npos)
        << block->GetMessageText();
    EXPECT_EQ(line, 0) << "the caller's position stays";
}

// The module type is the one token after its keyword; one that is no plain word (a quoted
// type with a blank or a comment mark, an empty one) is written quoted, so it reads back.
TEST(CamRoundTrip, ATypeThatIsNoPlainWordIsWrittenQuoted) {
    struct Row {
        const char* written; // after "MODULE_TYPE: " in the loaded file
        const char* type;
        const char* saved; // the saved file's type line
    } rows[] = {
        {"CUSTOM", "CUSTOM", "MODULE_TYPE: CUSTOM\n"},
        {"\"IOCELL\"", "IOCELL", "MODULE_TYPE: IOCELL\n"},
        {"a\"b", "a\"b", "MODULE_TYPE: a\"b\n"},
        {"\"A B\"", "A B", "MODULE_TYPE: \"A B\"\n"},
        {"\"x//y\"", "x//y", "MODULE_TYPE: \"x//y\"\n"},
        {"\"", "", "MODULE_TYPE: \"\"\n"},
        {"\"\"", "", "MODULE_TYPE: \"\"\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.written);
        CAMg original("o", nullptr), reloaded("r", nullptr);
        ExpectRoundTrip(std::string(kHeader) + "MODULE_TYPE: " + row.written + "\nENDMODULE:\n",
                        original, reloaded);
        EXPECT_EQ(original.GetModuleTypeText(), row.type);
        EXPECT_EQ(reloaded.GetModuleTypeText(), row.type);
        int typeLines = 0;
        for (const std::string& line : original.BuildCamFileLines())
            if (line.rfind("MODULE_TYPE:", 0) == 0) {
                EXPECT_EQ(line, row.saved);
                ++typeLines;
            }
        EXPECT_EQ(typeLines, 1);
    }
}

// So is the required version, in a file's first line and in the header (its words after the
// three numbers are the version's too); a block of a circuit keeps it through its save.
TEST(CamRoundTrip, AVersionThatIsNoPlainWordIsWrittenQuoted) {
    struct Row {
        const char* written; // after the file's first "KDVERSION: "
        const char* version;
        const char* saved; // the saved file's version lines
    } rows[] = {
        {"2.0.0", "2.0.0", "KDVERSION: 2.0.0\n"},
        {"\"2.0.0\"", "2.0.0", "KDVERSION: 2.0.0\n"},
        {"\"2.0.0 beta\"", "2.0.0 beta", "KDVERSION: \"2.0.0 beta\"\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.written);
        CAMg original("o", nullptr), reloaded("r", nullptr);
        ExpectRoundTrip(std::string("KDVERSION: ") + row.written +
                            "\nMODULE:\nMODULE_NAME: T\nMODULE_ID: T\nENDMODULE:\n",
                        original, reloaded);
        EXPECT_EQ(original.GetRequiredProgramVersion(), row.version);
        EXPECT_EQ(reloaded.GetRequiredProgramVersion(), row.version);
        int versionLines = 0;
        for (const std::string& line : original.BuildCamFileLines())
            if (line.rfind("KDVERSION:", 0) == 0) {
                EXPECT_EQ(line, row.saved);
                ++versionLines;
            }
        EXPECT_EQ(versionLines, 2) << "the first line and the header's";

        const LineArray lines = cStdioFileArray::SplitIntoLines(
            std::string("BEGIN_KD20_CHIPSAVE:\nMODULE:\nMODULE_NAME: T\nMODULE_ID: T\n"
                        "KDVERSION: ") +
            row.written + "\nENDMODULE:\n");
        int line = 0;
        std::unique_ptr<CAMg> block(GetNextCAMaFromStringArray(lines, line, nullptr));
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(block->GetLoadStatus(), 0) << block->GetMessageText();
        LineArray saved{"BEGIN_KD20_CHIPSAVE:\n"};
        block->saveCircuitVariables(saved);
        line = 0;
        std::unique_ptr<CAMg> again(GetNextCAMaFromStringArray(saved, line, nullptr));
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(again->GetLoadStatus(), 0) << again->GetMessageText();
        EXPECT_EQ(again->GetRequiredProgramVersion(), row.version);
    }
}

// And so are the names of the simulation variables (the saved form of a section the reader
// takes as a stream of tokens, so an unquoted blank or an empty name would end the section).
TEST(CamRoundTrip, ASimulationVariableNameThatIsNoPlainWordIsWrittenQuoted) {
    struct Row {
        const char* written; // the section's line
        const char* name;
        const char* saved;
    } rows[] = {
        {"DOUBLENAME: Vout", "Vout", "DOUBLENAME: Vout\n"},
        {"DOUBLENAME: \"V out\"", "V out", "DOUBLENAME: \"V out\"\n"},
        {"INTNAME: \"\"", "", "INTNAME: \"\"\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.written);
        CAMg original("o", nullptr), reloaded("r", nullptr);
        ExpectRoundTrip(std::string(kHeader) + "SIMVARIABLES:\n" + row.written +
                            "\nENDSIMVARIABLES:\nENDMODULE:\n",
                        original, reloaded);
        for (const CAMg* cam : {&original, &reloaded}) {
            ASSERT_NE(cam->GetSimVariables().GetAt(1), nullptr);
            EXPECT_EQ(cam->GetSimVariables().GetAt(1)->GetName(), row.name);
        }
        const LineArray lines = original.BuildCamFileLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), row.saved), lines.end());
    }
}
