/*
 * Tests three small helpers: a tag reader that consumes what it reads, the text form of
 * identifiers, and a table of timings kept per name. The timing table outlives a single test, so
 * its test clears it before the first timing and again at the end. The XML checks depend on their
 * order, since a successful read removes the element from the text.
 */
#include "foundation/DebugTimer.h"
#include "foundation/Guid.h"
#include "foundation/XmlHelper.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

TEST(XmlHelper, TakesElementsInOrderAndRemovesThem) {
    XmlHelper xml("<StateParamGroup><GroupName>G1</GroupName><ChipName>Chip1</ChipName>"
                  "<GroupSet><CamName>Gain1</CamName></GroupSet><GroupSet><CamName>Sum1</CamName>"
                  "</GroupSet></StateParamGroup>");
    XmlHelper group(xml.TakeElement("StateParamGroup"));
    EXPECT_EQ(xml.GetText(), "");
    EXPECT_EQ(group.GetText("GroupName", ""), "G1");
    EXPECT_EQ(group.GetText("GroupName", "none"), "none"); // taken already
    std::vector<std::string> cams;
    // An empty string means that no GroupSet is left and ends the loop.
    for (std::string set = group.TakeElement("GroupSet"); !set.empty();
         set = group.TakeElement("GroupSet"))
        cams.push_back(XmlHelper(set).GetText("CamName", ""));
    EXPECT_EQ(cams, (std::vector<std::string>{"Gain1", "Sum1"}));
    EXPECT_EQ(group.GetText(), "<ChipName>Chip1</ChipName>");
}

TEST(XmlHelper, MissingTagsAndNumbers) {
    // The stray closing tag in front must not be paired with the opening one behind it. It and the
    // unclosed Broken are still there when the remainder is compared.
    XmlHelper xml("</Min><Min>1.500000</Min><Max>2x</Max><N>-12</N><Broken>3");
    EXPECT_DOUBLE_EQ(xml.GetDouble("Min", 9.0), 1.5);
    EXPECT_EQ(xml.GetInt("Max", 9), 2);
    EXPECT_EQ(xml.GetInt("N", 9), -12);
    EXPECT_EQ(xml.GetInt("Broken", 9), 9); // no closing tag
    EXPECT_EQ(xml.GetText(), "</Min><Broken>3");
    EXPECT_EQ(XmlHelper("<A></A>").GetInt("A", 4), 4); // empty text gives the default
    // A number beyond int saturates; it does not fall back to the default.
    EXPECT_EQ(XmlHelper("<A>99999999999</A>").GetInt("A", 0), 2147483647);
}

TEST(Guid, TextForm) {
    Guid g;
    // The bytes 0xA0 to 0xAF make each position visible: the text shows them in array order, with
    // no group swapped.
    for (int i = 0; i < 16; ++i)
        g.bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    EXPECT_EQ(GuidToString(g), "A0A1A2A3-A4A5-A6A7-A8A9-AAABACADAEAF");
    // The fixed 4 and the digit from 8 to B are the version and variant marks of a random UUID.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string t = NewGuidText();
        EXPECT_TRUE(std::regex_match(t, form)) << t;
        seen.insert(t);
    }
    EXPECT_EQ(seen.size(), 20u);
}

TEST(DebugTimer, AccumulatesByNameAndWritesCsv) {
    ClearDebugTimerTable();
    { Kv_timer_Object t("PlaceObjects"); }
    { Kv_timer_Object t("PlaceObjects"); }
    { Kv_timer_Object t("Place, \"Wires\""); }
    // The argument is in seconds: 0.0015 appears as 1.500 ms in the row checked below.
    AddDebugTiming("Fixed", 0.0015);
    const auto table = GetDebugTimerTable();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].name, "PlaceObjects");
    EXPECT_EQ(table[0].calls, 2);
    const std::string csv = FormatDebugTimerTrace();
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "Timer,Calls,Total ms,Average ms,Min ms,Max ms");
    // A name with a comma or a quote is enclosed in quotes, and its own quotes are doubled.
    EXPECT_NE(csv.find("\n\"Place, \"\"Wires\"\"\",1,"), std::string::npos);
    EXPECT_NE(csv.find("\nFixed,1,1.500,1.500,1.500,1.500\n"), std::string::npos);

    // The process id keeps test runs that go on at the same time from sharing the file.
    const std::string path =
        ::testing::TempDir() + "kv_debug_timer_trace_" + std::to_string(::getpid()) + ".csv";
    ASSERT_TRUE(WriteDebugTimerTrace(path));
    std::ifstream in(path);
    std::stringstream back;
    back << in.rdbuf();
    EXPECT_EQ(back.str(), csv);
    std::remove(path.c_str());
    EXPECT_FALSE(WriteDebugTimerTrace("/nonexistent-folder/x.csv"));
    ClearDebugTimerTable();
}
