/*
 * Checks that a netlist read from text turns into terminals, clocks, ratios, dependences and
 * cells, that bad text gives the right messages, and that the text can be written out and read
 * again. Read takes its lines from a reader already past the NETLIST: line and parses them; Parse
 * works again from the text the netlist keeps, with optional word substitutions. Parsing also sets
 * clock variables in the CamVariableStore given as owner, so the tests look at both objects. A new
 * parse replaces the items, while error messages add up.
 */
#include <functional>

#include <gtest/gtest.h>

#include "cam/Netlist.h"
#include "cam/tests/TestSupport.h"

namespace {

// Reads a netlist whose NETLIST: line is the first line of the text.
int ReadNet(Netlist& net, const std::string& body, cStdioFileArray* keep = nullptr) {
    cStdioFileArray reader = ReaderOver("NETLIST: \"n\"\n" + body);
    std::string line;
    // Read expects the reader to stand on the NETLIST: line, so that line is taken first and the
    // body begins with the next one.
    reader.NextLine(line);
    int result = net.Read(reader);
    if (keep)
        *keep = reader;
    return result;
}

} // namespace

TEST(Netlist, TerminalsClocksRatiosAndCells) {
    CamVariableStore cam;
    Netlist net("lp", &cam);
    EXPECT_EQ(IntVar(cam, "lp_available"), 1);
    ASSERT_EQ(ReadNet(net, "INPUT: Vin 1 0 left 0 2\nINPUT: Vref 1 0 left 0 4\n"
                           "OUTPUT: Vout 1 0 right 6 2\nCLOCKA: CLOCKA: CHOPFROMCLOCKB:\n"
                           "CLOCKRATIO: CLOCKA: CLOCKB: 2\nDEPENDENCE: CLOCKA power NONE\n"
                           "SUBNET:\n opamp OA1 nodeOut nodeIn\n SUBNETINPUT: nodeIn\n"
                           " SUBNETOUTPUT: nodeOut\nENDSUBNET:\nSUBNET:\nENDSUBNET:\n"
                           "CHOPFROMCLOCKD:\nENDNETLIST:\n"),
              0)
        << net.GetErrorText();
    ASSERT_EQ(net.inputs.size(), 2u);
    EXPECT_EQ(net.inputs[0].text, "Vref 1 0 left 0 4 ") << "last input in the text first";
    EXPECT_EQ(net.inputs[0].type, 38);
    EXPECT_EQ(net.outputs[0].text, "Vout 1 0 right 6 2 ");
    EXPECT_EQ(net.outputs[0].type, 40);
    // Clock keywords are stored as numbers, 116 for CLOCKA: and 117 for CLOCKB:, in the order of
    // the text. A repeated keyword is kept twice, and the clocks named in CLOCKRATIO: are not
    // added here.
    EXPECT_EQ(net.clocks, (std::vector<int>{116, 116}));
    EXPECT_EQ(IntVar(cam, "CLOCKA:"), 0);
    // CHOPFROMCLOCKB: came earlier in the text, but the later CHOPFROMCLOCKD: wins and gives 3. A
    // netlist with neither has 4, as the empty one below shows.
    EXPECT_EQ(net.chopperClock, 3);
    ASSERT_EQ(net.clockRatios.size(), 1u);
    EXPECT_EQ(net.clockRatios[0], (Netlist::ClockRatio{116, 117, 2.0}));
    EXPECT_EQ(net.dependences, (std::vector<Netlist::Dependence>{Netlist::CLOCKA, Netlist::NONE}));
    ASSERT_EQ(net.cells.size(), 2u);
    EXPECT_EQ(net.cells[0].text,
              " opamp OA1 nodeOut nodeIn\n SUBNETINPUT: nodeIn\n SUBNETOUTPUT: nodeOut\n");
    EXPECT_EQ(net.cells[1].text, "");
    std::vector<int> positions;
    EXPECT_EQ(net.FindCellsBySubnetOutput("nodeOut", positions), 1);
    EXPECT_EQ(positions, (std::vector<int>{0}));
    positions.clear();
    EXPECT_EQ(net.FindCellsContaining("OA1", positions), 1);
    // The search compares whole words: OA is just the start of OA1 and finds nothing.
    EXPECT_EQ(net.FindCellsContaining("OA", positions), 0);
    EXPECT_TRUE(net.HasTerminal("Vin"));
    EXPECT_TRUE(net.HasTerminal("Vout"));
    EXPECT_FALSE(net.HasTerminal("vin"));
}

TEST(Netlist, EmptyNetlistAndReaderPosition) {
    CamVariableStore cam;
    Netlist net("n", &cam);
    cStdioFileArray reader;
    ASSERT_EQ(ReadNet(net, "ENDNETLIST:\nENDCIRCUIT:\n", &reader), 0);
    EXPECT_TRUE(net.inputs.empty());
    EXPECT_EQ(net.chopperClock, 4);
    EXPECT_EQ(reader.GetRelativeLineNumber(), 2) << "left on the ENDNETLIST: line";
}

TEST(Netlist, Messages) {
    // The texts of item, blockEnd and first are close but not equal: blockEnd has "not a
    // correctly", and first names other keywords. What was read before the bad word decides
    // between them: a stray ENDSUBNET: gives first at the start, blockEnd after an INPUT: and item
    // after an OUTPUT:.
    const std::string item =
        "NETLIST: n  is not correctly formatted, expecting tokens ENDNETLIST:, SUBNET:, INPUT:, "
        "NULL_INPUT:, COMP1_INPUT:, COMP2_INPUT:,SAR_INPUT:, COMPBUS_INPUT:, CHIP_INPUT:, "
        "DIGITALBUS_INPUT:, DIGITAL_OUTPUT: or OUTPUT: at this point\n";
    const std::string blockEnd =
        "NETLIST: n  is not a correctly formatted, expecting tokens ENDNETLIST:, SUBNET:, INPUT:, "
        "NULL_INPUT:, COMP1_INPUT:, COMP2_INPUT:,SAR_INPUT:, COMPBUS_INPUT:, CHIP_INPUT:, "
        "DIGITALBUS_INPUT:, DIGITAL_OUTPUT: or OUTPUT: at this point\n";
    const std::string first =
        "NETLIST: n  is not correctly formatted, expecting tokens ENDNETLIST:, SUBNET:, INPUT:, "
        "IOCELL_INPUT:, OUTPUT:, CHIP_OUTPUT:, NULL_INPUT:, SAR_OUTPUT:, VDC_OUTPUT:,"
        "COMP_OUTPUT:, COMPA_OUTPUT:, COMP1_INPUT:, COMP2_INPUT: or SAR_INPUT: at this point\n";
    const std::string clock = "NETLIST: n  is not correctly formatted, expecting tokens CLOCKA:, "
                              "CLOCKB:, CLOCKC: or CLOCKD: at this point\n";
    const std::string ratio = "NETLIST: n  is not correctly formatted, Clock Ratio Must be  >= 1\n";
    const std::string subnet =
        "NETLIST: n  is not correctly formatted, expecting token  ENDSUBNET: at this point\n";
    struct Case {
        const char* body;
        std::string expected; // error text ends with this
    } cases[] = {
        {"CLOCKRATIO: CLOCKA: CLOCKB: 2\nENDNETLIST:", first},
        {"", first}, // an empty text: the premature end, then the first-item message
        {"ENDSUBNET:\nENDNETLIST:", first},
        {"INPUT: a 1\nENDSUBNET:\nENDNETLIST:", blockEnd},
        {"OUTPUT: a 1\nENDSUBNET:\nENDNETLIST:", item},
        {"CLOCKA: word ENDNETLIST:", item},
        {"CLOCKA: CLOCKRATIO: CLOCKA: word 2 ENDNETLIST:", clock},
        {"CLOCKA: CLOCKRATIO: CLOCKA: CLOCKB: 0.5 ENDNETLIST:", ratio},
        {"CLOCKA: CLOCKRATIO: CLOCKA: CLOCKB: many ENDNETLIST:", ratio},
        {"CLOCKA: SUBNET:\n opamp a b\n", subnet},
        {"CLOCKA:\n", "Premature end of file reached, line 1. \n"},
        // A comment holding the closing keyword cuts the text there.
        {"CLOCKA: // ENDNETLIST: here\nCLOCKB:\nENDNETLIST:\n", ""},
    };
    for (const Case& c : cases) {
        CamVariableStore cam;
        Netlist net("n", &cam);
        int result = ReadNet(net, c.body);
        const std::string& errors = net.GetErrorText();
        // An empty expected text marks a body that must read with 0. It has to skip the checks
        // below, since comparing an empty ending would pass with any errors.
        if (c.expected.empty()) {
            EXPECT_EQ(result, 0) << c.body << errors;
            continue;
        }
        EXPECT_EQ(result, -1) << c.body;
        // Other messages may stand before the expected one, so only the ending is compared. The
        // length is checked first because the unsigned difference would wrap for a shorter text
        // and substr would throw.
        ASSERT_GE(errors.size(), c.expected.size()) << c.body << errors;
        EXPECT_EQ(errors.substr(errors.size() - c.expected.size()), c.expected) << c.body;
    }
}

TEST(Netlist, LongBlockLinesStayWhole) {
    CamVariableStore cam;
    Netlist net("n", &cam);
    const std::string line = " opamp OA1 " + std::string(600, 'n') + " out\n";
    ASSERT_EQ(ReadNet(net, "SUBNET:\n" + line + " SUBNETOUTPUT: out\nENDSUBNET:\nENDNETLIST:\n"), 0)
        << net.GetErrorText();
    ASSERT_EQ(net.cells.size(), 1u);
    EXPECT_EQ(net.cells[0].text, line + " SUBNETOUTPUT: out\n");
    EXPECT_EQ(net.cells[0].subnetOutputs, (std::vector<std::string>{"out"}));
}

TEST(Netlist, CommentDoesNotEndTheText) {
    CamVariableStore cam;
    Netlist net("n", &cam);
    ASSERT_EQ(ReadNet(net, "CLOCKA: // ENDNETLIST: in a comment\n\nCLOCKB: ENDNETLIST: CLOCKC:\n"
                           "ENDCIRCUIT:\n"),
              0);
    // The first ENDNETLIST: stands after // and is passed over; the one on the third line ends the
    // text. CLOCKC: behind it on the same line is cut off, so clocks has just CLOCKA: and CLOCKB:.
    EXPECT_EQ(net.GetText(), "CLOCKA: // ENDNETLIST: in a comment\n\nCLOCKB: ENDNETLIST:\n");
    EXPECT_EQ(net.clocks, (std::vector<int>{116, 117}));
}

TEST(Netlist, SubstitutionsAndWriteBack) {
    CamVariableStore cam;
    Netlist net("n", &cam);
    ASSERT_EQ(ReadNet(net, "INPUT: Vin 1 0 left 0 2\nSUBNET:\n cap C1 GAIN a GAIN\nENDSUBNET:\n\n"
                           "ENDNETLIST:\n"),
              0);
    // Substitutions are pairs of a word and its replacement: GAIN becomes 2.5 at both places in
    // the cell, and the last string, having no partner, is ignored.
    ASSERT_EQ(net.Parse({"GAIN", "2.5", "unpaired"}), 0);
    EXPECT_EQ(net.cells[0].text, " cap C1 2.5 a 2.5\n");
    LineArray lines;
    // The kept text is written, not the parsed items: GAIN is back in the cell although the last
    // parse used 2.5. The empty line before ENDNETLIST: is dropped.
    net.WriteCircuitText(lines);
    EXPECT_EQ(Join(lines), "//----------------------------------------------------\n"
                           "\nCIRCUIT: \nNETLIST:  \"n\"\nINPUT: Vin 1 0 left 0 2\nSUBNET:\n"
                           " cap C1 GAIN a GAIN\nENDSUBNET:\nENDNETLIST:\n\nENDCIRCUIT: \n"
                           "//----------------------------------------------------\n");
    // A failing parse twice doubles the messages.
    Netlist bad("n", &cam);
    ReadNet(bad, "CLOCKRATIO: ENDNETLIST:\n");
    std::string once = bad.GetErrorText();
    bad.Parse();
    EXPECT_EQ(bad.GetErrorText(), once + once);
}

// The carriage returns that end a line go, however many; one inside a line stays. The written
// text splits again to itself, so a netlist read back from its saved text has the same cells.
TEST(Netlist, LineEndsOfTheWrittenTextReadBack) {
    struct Case {
        std::string text;
        LineArray lines;
    } cases[] = {
        {"a\r\nb\n", {"a\n", "b\n"}},
        {" a\r\r\n", {" a\n"}},
        {" \r\r\r\n\r\n\n", {" \n"}},
        {"\r\r\nb\r", {"b\n"}},
        {"a\rb\r\n", {"a\rb\n"}},
    };
    for (const Case& c : cases) {
        LineArray lines;
        // An empty line, or one with nothing but carriage returns, gives no entry, while a line
        // holding one blank stays. For "\r\r\nb\r" the first line goes, and b, which had no
        // newline, gets one.
        Netlist::SplitLines(c.text, lines);
        EXPECT_EQ(lines, c.lines) << c.text;
        LineArray again;
        Netlist::SplitLines(Join(lines), again);
        EXPECT_EQ(again, lines) << c.text;
    }

    CamVariableStore cam;
    Netlist net("n", &cam);
    ASSERT_EQ(ReadNet(net, "SUBNET:\n opamp OA1 a b\r\r\n \r\r\nENDSUBNET:\nENDNETLIST:\n"), 0)
        << net.GetErrorText();
    ASSERT_EQ(net.cells.size(), 1u);
    EXPECT_EQ(net.cells[0].text, " opamp OA1 a b\n \n");
    LineArray written;
    net.WriteCircuitText(written);
    const std::string text = Join(written);
    Netlist back("n", &cam);
    // The search string has four characters, the quoted name and its newline, so adding 4 skips
    // the written heading. ReadNet puts its own NETLIST: line in front.
    ASSERT_EQ(ReadNet(back, text.substr(text.find("\"n\"\n") + 4)), 0) << back.GetErrorText();
    EXPECT_EQ(back.cells, net.cells);
    EXPECT_EQ(back.GetText(), "SUBNET:\n opamp OA1 a b\n \nENDSUBNET:\nENDNETLIST:\n");
}

namespace {

// A copy of what a parse leaves behind, taken from both the netlist and its owner so that two
// parses can be compared with one ==. A further result of Parse needs a field here and a value in
// ItemsOf, or the comparison will not notice it.
struct Items {
    std::vector<int> clocks;
    std::vector<Netlist::Cell> cells;
    std::vector<Netlist::Input> inputs;
    std::vector<Netlist::Output> outputs;
    std::vector<Netlist::ClockRatio> clockRatios;
    std::vector<Netlist::Dependence> dependences;
    int chopperClock = 0;
    std::string errors;
    int clockA = 0;
    bool operator==(const Items&) const = default;
};

Items ItemsOf(const Netlist& net, const CamVariableStore& owner) {
    // The values are matched to the fields of Items by position, so both orders have to change
    // together; a swap of chopperClock and clockA would still compile.
    return {net.clocks,      net.cells,       net.inputs,         net.outputs,
            net.clockRatios, net.dependences, net.chopperClock,   net.GetErrorText(),
            IntVar(owner, "CLOCKA:")};
}

const char* const kEveryItem = "INPUT: Vin 1 0 left 0 GAIN\nOUTPUT: Vout 1 0 right 6 2\n"
                               "CLOCKA: CHOPFROMCLOCKB:\nCLOCKRATIO: CLOCKA: CLOCKB: 2\n"
                               "DEPENDENCE: CLOCKA power NONE\n"
                               "SUBNET:\n opamp OA1 out in GAIN\n SUBNETINPUT: in\n"
                               " SUBNETOUTPUT: out\nENDSUBNET:\nENDNETLIST:\n";

} // namespace

// Parsing again gives what a first parse of the same text and substitutions
// gives, whatever happened to the items or the clock variables in between.
TEST(Netlist, AParseAgainIsAFirstParse) {
    struct Row {
        const char* what;
        std::function<void(Netlist&, CamVariableStore&)> between;
        std::vector<std::string> substitutions;
    } rows[] = {
        {"nothing", [](Netlist&, CamVariableStore&) {}, {}},
        {"the items changed",
         [](Netlist& n, CamVariableStore&) {
             n.cells.front().text = "x\n";
             n.inputs.clear();
             n.clocks.push_back(3);
             n.chopperClock = 0;
         },
         {}},
        {"the items cleared", [](Netlist& n, CamVariableStore&) { n.Clear(); }, {}},
        {"the clock variable set", [](Netlist&, CamVariableStore& c) { c.SetIntVariable("CLOCKA:", 7); },
         {}},
        {"another substitution", [](Netlist&, CamVariableStore&) {}, {"GAIN", "2.5"}},
        {"a substitution without its pair", [](Netlist&, CamVariableStore&) {}, {"GAIN"}},
        {"another text",
         [](Netlist& n, CamVariableStore&) { n.SetText("SUBNET:\n comp C a b\nENDSUBNET:\nENDNETLIST:\n"); },
         {}},
        {"a text that does not read",
         [](Netlist& n, CamVariableStore&) { n.SetText("CLOCKRATIO: CLOCKA: CLOCKB: 0\nENDNETLIST:\n"); },
         {}},
    };
    // A netlist that never parsed before: its first parse of the text.
    auto firstParse = [](const std::string& text, const std::vector<std::string>& substitutions,
                         int& result) {
        CamVariableStore owner;
        Netlist net("n", &owner);
        net.SetText(text);
        result = net.Parse(substitutions);
        return ItemsOf(net, owner);
    };
    for (const Row& row : rows) {
        CamVariableStore cam;
        Netlist net("n", &cam);
        ASSERT_EQ(ReadNet(net, kEveryItem), 0) << net.GetErrorText();
        row.between(net, cam);
        // The second pass repeats the parse with nothing changed but the clock variable, which
        // shows that a parse leaves no trace in the next one except its messages.
        for (int pass = 0; pass < 2; ++pass) {
            // The clock variable changed before the parse again.
            cam.SetIntVariable("CLOCKA:", 9);
            // Messages add up in net but a fresh netlist starts with none, so the expected text is
            // what stood there before this parse plus what the fresh parse gave.
            const std::string before = net.GetErrorText();
            int expected = 0;
            Items first = firstParse(net.GetText(), row.substitutions, expected);
            first.errors = before + first.errors;
            // A text without CLOCKA:, such as the SUBNET: one, does not set the variable, so cam
            // still holds the 9 set at the start of this pass and the fresh result has to be
            // brought to 9 too.
            if (first.clockA == -12345)
                first.clockA = 9;
            EXPECT_EQ(net.Parse(row.substitutions), expected) << row.what << " " << pass;
            EXPECT_EQ(ItemsOf(net, cam), first) << row.what << " " << pass;
        }
    }
}

TEST(Netlist, ACopyParsesWithItsOwnOwner) {
    CamVariableStore cam, other;
    Netlist net("n", &cam);
    ASSERT_EQ(ReadNet(net, kEveryItem), 0);
    Netlist copy = net;
    // The new owner is given before the parse, as that is when CLOCKA: is written. The copy brings
    // its own text along and needs no reader to be parsed again.
    copy.SetOwner(&other);
    ASSERT_EQ(copy.Parse(), 0);
    EXPECT_EQ(IntVar(other, "CLOCKA:"), 0) << "the clock variables are set in the copy's owner";
    EXPECT_EQ(copy.cells, net.cells);
    ASSERT_EQ(copy.Parse({"GAIN", "3"}), 0);
    EXPECT_EQ(copy.cells.front().text, " opamp OA1 out in 3\n SUBNETINPUT: in\n SUBNETOUTPUT: out\n");
    EXPECT_EQ(net.cells.front().text, " opamp OA1 out in GAIN\n SUBNETINPUT: in\n SUBNETOUTPUT: out\n")
        << "the original keeps its own";
}
