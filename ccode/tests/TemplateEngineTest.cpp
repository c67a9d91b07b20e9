// The C code library template and its engine.
#include <gtest/gtest.h>

#include "McuTestSupport.h"
#include "ccode/McuTokens.h"

namespace {

// Every line gets its own line end, the last one too, so an empty list gives an empty string and a
// trailing empty line stays visible in a comparison.
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return text;
}

} // namespace

// Every function of the shipped template with its group, output conditions,
// property and dependencies.
TEST_F(McuTest, ShippedTemplate) {
    // Conditions and dependencies are kept as flat strings so that one comparison checks content,
    // order and number together. The dependency string has one digit per kind, which works only
    // while the kinds stay below 10.
    struct Row {
        const char* group;
        const char* name;
        const char* conditions;   // in order, "+" between
        bool camInstance;         // CAMInstanceFunction
        const char* dependencies; // kinds, in order
    };
    const char* PC = "PrimaryConfigEnabled";
    const char* RC = "ReconfigEnabled";
    const char* CF = "ClockFunctionsEnabled";
    const char* RB = "RequiredByCAM";
    // The rows are matched by position, not looked up by name. They have to follow the order of
    // the template, and a function added in the middle of the template needs its row at the same
    // place.
    const Row rows[] = {
        {"Primary Configuration", "GetPrimaryConfigData", PC, false, ""},
        {"Primary Configuration", "GetResetData", PC, false, ""},
        {"Power Management", "GetZephanSleepData", PC, false, ""},
        {"Power Management", "GetNimbSleepData", PC, false, ""},
        {"Reconfiguration", "InitializeZephanReconfigData", RC, false, ""},
        {"Reconfiguration", "InitializeNimbReconfigData", RC, false, ""},
        {"Reconfiguration", "ClearZephanReconfigData", RC, false, ""},
        {"Reconfiguration", "ClearNimbReconfigData", RC, false, ""},
        {"Reconfiguration", "ShutdownZephanReconfigData", RC, false, ""},
        {"Reconfiguration", "ShutdownNimbReconfigData", RC, false, ""},
        {"Reconfiguration", "GetZephanReconfigData", RC, false, ""},
        {"Reconfiguration", "GetNimbReconfigData", RC, false, ""},
        {"Reconfiguration", "SetZephanReconfigControlFlags", RC, false, ""},
        {"Reconfiguration", "SetNimbReconfigControlFlags", RC, false, ""},
        {"Reconfiguration", "GetZephanReconfigControlFlags", RC, false, ""},
        {"Reconfiguration", "GetNimbReconfigControlFlags", RC, false, ""},
        {"Clock Functions", "GetClockDivisor", CF, false, ""},
        {"Clock Functions", "GetNimbClockDivisor", CF, false, ""},
        {"Clock Functions", "GetMasterClock", CF, false, ""},
        {"Clock Functions", "SetClockDivisor", CF, false, ""},
        {"Clock Functions", "SetNimbClockDivisor", CF, false, ""},
        {"Clock Functions", "IncrementClockDivisor", CF, false, ""},
        {"Clock Functions", "IncrementNimbClockDivisor", CF, false, ""},
        {"Clock Functions", "DecrementClockDivisor", CF, false, ""},
        {"Clock Functions", "DecrementNimbClockDivisor", CF, false, ""},
        {"Clock Functions", "ClockUpdatesFinished", CF, false, ""},
        {"CAM Functions", "GetClockFrequency", RB, true, "0"},
        {"CAM Functions", "GetNimbClockFrequency", RB, true, "0"},
        {"CAM Functions", "SetCapValue", RB, true, ""},
        {"CAM Functions", "SetComparator", RB, true, ""},
        {"CAM Functions", "SetNimbComparator", RB, true, ""},
        {"CAM Functions", "SetSwitchState", RB, true, ""},
        {"CAM Functions", "SetRamByte", RB, true, ""},
        {"CAM Functions", "SetCabByte", RB, true, "2"},
        {"CAM Functions", "SetCabChipClock", RB, true, "230"},
        {"CAM Functions", "SetNimbCabChipClock", RB, true, "230"},
        {"CAM Functions", "SetActiveIOMuxPad", RB, true, "1"},
        {"CAM Functions", "SetIOFilterFrequency", RB, true, ""},
        {"CAM Functions", "SetInputGain", RB, true, ""},
        {"CAM Functions", "SetInputCellState", RB, true, ""},
        {"CAM Functions", "SetOutputCellState", RB, true, ""},
        {"CAM Functions", "ChooseCapRatio", RB, false, ""},
        {"CAM Functions", "AdjustCap", RB, false, ""},
        {"CAM Functions", "FixedChooseCapRatio", RB, false, ""},
        {"CAM Functions", "FixedAdjustCap", RB, false, ""},
        {"CAM Functions", "LoadLUT", RB, true, ""},
        {"CAM Functions", "SetCounterRollOver", RB, true, ""},
        {"CAM Functions", "SetNimbCounterRollOver", RB, true, ""},
        {"Fixed-Point Math", "FloatToFixed", RB, false, ""},
        {"Fixed-Point Math", "IntToFixed", RB, false, ""},
        {"Fixed-Point Math", "FixedToInt", RB, false, ""},
        {"Fixed-Point Math", "FixedToFloat", RB, false, ""},
        {"Fixed-Point Math", "FixedAbs", RB, false, ""},
        {"Fixed-Point Math", "FixedMultiply", RB, false, ""},
        {"Fixed-Point Math", "FixedDivide", RB, false, ""},
        {"Internal API", "BuildReconfigDataBlock", RC, false, ""},
        {"Internal API", "GrowReconfigData", "AutoGrowEnabled+ReconfigEnabled", false, ""},
        {"Internal API", "CalculateCRC16", "CRC16Enabled", false, ""},
        {"Internal API", "SwapSwitchChannels_USB", RB, false, ""},
        {"Internal API", "SwapSwitchChannels_LSB", RB, false, ""},
        {"Internal API", "SwapSwitchChannels_FB", RB, false, ""},
        {"Internal API", "SetUpdateClocks", CF, false, ""},
    };
    // Indexed by the type of a condition, so the order must be that of the condition values.
    // RequiredByCAM is not in the list because it is recognized by its mode, 1, and not by its
    // type.
    static const char* const kConditionNames[] = {"AutoGrowEnabled",  "PrimaryConfigEnabled",
                                                  "ReconfigEnabled",  "CRC16Enabled",
                                                  "FastCRC16Enabled", "ClockFunctionsEnabled"};
    std::vector<std::string> groups;
    std::size_t index = 0;
    for (const auto& group : Api().GetGroups()) {
        groups.push_back(group->GetName());
        for (const auto& call : group->GetCalls()) {
            // Stops the test before a template with more functions than rows would read past the
            // end of the table.
            ASSERT_LT(index, std::size(rows));
            const Row& row = rows[index++];
            // The loop body is shared by all rows, so a failure message needs the name to tell
            // which function it belongs to.
            SCOPED_TRACE(row.name);
            EXPECT_EQ(group->GetName(), row.group);
            EXPECT_EQ(call->GetName(), row.name);
            std::string conditions;
            // The plus sign goes in only when something precedes it: GrowReconfigData gives
            // AutoGrowEnabled first and then +ReconfigEnabled, while a single condition stays
            // bare.
            for (const auto& c : call->GetOutputConditions())
                conditions += std::string(conditions.empty() ? "" : "+") +
                              (c->GetMode() == 1 ? "RequiredByCAM" : kConditionNames[c->GetType()]);
            EXPECT_EQ(conditions, row.conditions);
            EXPECT_EQ(call->GetProperties().Has(McuApiProperties::kCAMInstanceFunction),
                      row.camInstance);
            std::string dependencies;
            // SetCabChipClock, for example, depends on kinds 2, 3 and 0 in that order, which gives
            // 230.
            for (const McuApiDependency& d : call->GetDependencies())
                dependencies += std::to_string(d.kind);
            EXPECT_EQ(dependencies, row.dependencies);
            EXPECT_FALSE(call->GetComment().empty());
            // The declaration has to end at the closing parenthesis, with no semicolon, brace or
            // blank after it.
            EXPECT_EQ(call->GetDeclaration().back(), ')');
            // The parser puts ApiCall:: in front of the name. The qualified form is what Rewrite
            // later turns into the prefixed name, so the declaration and the calls in bodies go
            // through the same replacement.
            EXPECT_NE(call->GetDeclaration().find("ApiCall::" + call->GetName() + "("),
                      std::string::npos);
        }
    }
    // The assertion in the loop catches extra functions in the template; this one catches rows
    // that were never reached.
    EXPECT_EQ(index, std::size(rows)); // 62 functions
    EXPECT_EQ(groups, (std::vector<std::string>{
                          "Primary Configuration", "Power Management", "Reconfiguration",
                          "Clock Functions", "CAM Functions", "Fixed-Point Math", "Internal API"}));
    // The second family's clock frequency keeps the line comment that names
    // the prescaler in its declaration.
    const McuApiCall* nimb = Api().FindCall("GetNimbClockFrequency").call;
    EXPECT_EQ(nimb->GetDeclaration().rfind("// Note:", 0), 0u) << nimb->GetDeclaration();
    EXPECT_EQ(Api().FindCall("SetCapValue").group, "CAM Functions");
    // An unknown name is answered with a null call, so callers that are not sure of a name have to
    // test the pointer.
    EXPECT_EQ(Api().FindCall("Nothing").call, nullptr);
}

TEST_F(McuTest, ParsingACall) {
    // The text mixes both kinds of line end, has banners outside the group, and uses a property
    // and a dependency that are not known, so that each is seen to leave the rest of the parse
    // intact.
    Api().ParseLibrary(
        "banner text\r\n//BEGINGROUP <Tools>\r\n//BEGINFUNCTION\r\n"
        "//ApiOutputCondition[!AutoGrowEnabled]\n//ApiProperty[CAMInstanceFunction]\n"
        "//ApiProperty[Unknown]\n//ApiDependency[CabFromCAM]\n//ApiDependency[Other]\n"
        "/*  Does a thing.  */\n// a line comment\nDataType::Byte* Tool(int a)\n"
        "{\n      first();\n\n   //ApiBeginCondition[CRC16Enabled]\n"
        "   second();\n//ApiEndCondition\n}\n//ENDFUNCTION\n//ENDGROUP\nmore banner");
    // Only Tools is left: parsing a library replaces the groups held before and does not add to
    // them.
    ASSERT_EQ(Api().GetGroups().size(), 1u);
    const McuApiCallGroup& g = *Api().GetGroups()[0];
    EXPECT_EQ(g.GetName(), "Tools");
    ASSERT_EQ(g.GetCalls().size(), 1u);
    const McuApiCall& call = *g.GetCalls()[0];
    EXPECT_EQ(call.GetName(), "Tool");
    EXPECT_EQ(call.GetComment(), "Does a thing.");
    // The qualifier goes directly before the name, after the return type and its asterisk, and the
    // line comment above the declaration stays part of it.
    EXPECT_EQ(call.GetDeclaration(), "// a line comment\nDataType::Byte* ApiCall::Tool(int a)");
    // The body is the text between the lines of the outer braces, with indentation, empty lines
    // and condition markers untouched. Markers are resolved only when the body is rewritten, since
    // their outcome depends on the options at that time.
    EXPECT_EQ(call.GetBody(), "      first();\n\n   //ApiBeginCondition[CRC16Enabled]\n   "
                              "second();\n//ApiEndCondition\n");
    EXPECT_TRUE(call.GetOutputConditions()[0]->IsNegated());
    EXPECT_TRUE(call.GetProperties().Has(McuApiProperties::kCAMInstanceFunction));
    // The unknown property is dropped, whereas the unknown dependency below keeps its place in the
    // list as kUnknownDependency.
    EXPECT_EQ(call.GetProperties().kinds.size(), 1u);
    ASSERT_EQ(call.GetDependencies().size(), 2u);
    EXPECT_EQ(call.GetDependencies()[0].kind, kCabFromCAM);
    EXPECT_EQ(call.GetDependencies()[1].kind, kUnknownDependency);
}

TEST_F(McuTest, ConditionalBlocks) {
    Api().ParseLibrary("//BEGINGROUP <G>\n//BEGINFUNCTION\n/* c */\nvoid Self(void)\n{\nx\n}\n"
                       "//ENDFUNCTION\n//ENDGROUP\n");
    // Names have to be registered before anything is rewritten, because Rewrite resolves ApiCall::
    // through them; a name that was not registered comes out as a Not Found marker.
    Generation().names.Reset("kv_", -1);
    Api().RegisterCallNames();
    const McuApiCall& call = *Api().FindCall("Self").call;
    auto rewrite = [&](const std::string& text) { return call.Rewrite(text); };
    // The two blocks have opposite conditions, so exactly one of them survives whatever the option
    // is. The marker lines themselves never reach the output.
    const std::string pair = "a\n//ApiBeginCondition[AutoGrowEnabled]\ngrow\n//ApiEndCondition\n"
                             "//ApiBeginCondition[!AutoGrowEnabled]\nfixed\n//ApiEndCondition\nb\n";
    chip* c = AddChip(0, "A", 1);
    EXPECT_EQ(rewrite(pair), "a\nfixed\nb\n");
    // Auto-grow is set per chip, and the first value switches it on. The same text now gives the
    // other branch, which shows that conditions are evaluated at each rewrite and not stored.
    Options().SetReconfigSettings(*c, {true, 64, 64});
    EXPECT_EQ(rewrite(pair), "a\ngrow\nb\n");

    // Nesting: an inner block of a kept block holds only when its condition does.
    const std::string nested = "//ApiBeginCondition[AutoGrowEnabled]\nouter\n"
                               "//ApiBeginCondition[CRC16Enabled]\ninner\n//ApiEndCondition\n"
                               "after\n//ApiEndCondition\nend\n";
    // CRC16 is still off, so the inner block goes. The line after it stays, because the inner end
    // marker closes only the inner block and not the outer one.
    EXPECT_EQ(rewrite(nested), "outer\nafter\nend\n");
    Options().SetCrc16Mode(kCrc16SizeOptimized);
    EXPECT_EQ(rewrite(nested), "outer\ninner\nafter\nend\n");
    // The size-optimized mode counts as CRC16 but not as the fast variant, so the two conditions
    // are not alternatives for the same thing.
    EXPECT_TRUE(EvaluateMcuCondition(Generation(), kCRC16Enabled));
    EXPECT_FALSE(EvaluateMcuCondition(Generation(), kFastCRC16Enabled));
    // With auto-grow off the inner block disappears as well, although its own condition still
    // holds: a dropped block takes everything inside it along.
    Options().SetReconfigSettings(*c, {false, 64, 64});
    EXPECT_EQ(rewrite(nested), "end\n");
    // An unknown condition is false, its negation true.
    EXPECT_EQ(rewrite("//ApiBeginCondition[Whatever]\nx\n//ApiEndCondition\n"
                      "//ApiBeginCondition[!Whatever]\ny\n//ApiEndCondition\n"),
              "y\n");
    // A call naming itself does not require itself; other names are required.
    EXPECT_EQ(rewrite("ApiCall::Self(); ApiCall::Other(); ApiData::apiNothing"),
              "kv_Self(); <Not Found: Other>(); <Not Found: apiNothing>");
    // These answers are a side effect of the rewrite just above, so they must be asked after it.
    // Other is recorded as required even though the library has no such call.
    EXPECT_FALSE(Api().IsRequiredByCam("Self"));
    EXPECT_TRUE(Api().IsRequiredByCam("Other"));
}

TEST_F(McuTest, InclusionAndPullingIn) {
    // The last call is required by a CAM; it pulls in the middle one, which pulls
    // in the first: all are expanded whatever their order in the template.
    Api().ParseLibrary(
        "//BEGINGROUP <G>\n"
        "//BEGINFUNCTION\n//ApiOutputCondition[RequiredByCAM]\n/* a */\n"
        "void A(void)\n{\n   leaf();\n}\n//ENDFUNCTION\n"
        "//BEGINFUNCTION\n//ApiOutputCondition[RequiredByCAM]\n/* b */\n"
        "void B(void)\n{\n   ApiCall::A();\n}\n//ENDFUNCTION\n"
        "//BEGINFUNCTION\n//ApiOutputCondition[RequiredByCAM]\n//ApiDependency[IOMuxPadAPI]\n"
        "/* c */\nvoid C(void)\n{\n   ApiCall::B();\n}\n//ENDFUNCTION\n"
        "//BEGINFUNCTION\n//ApiOutputCondition[RequiredByCAM]\n//"
        "ApiOutputCondition[ReconfigEnabled]\n"
        "/* d */\nvoid D(void)\n{\n}\n//ENDFUNCTION\n//ENDGROUP\n");
    Generation().names.Reset("kv_", -1);
    Api().RegisterCallNames();
    // Only C and D are requested by hand; B and A can become included only through the bodies that
    // call them.
    Api().RequireCall("C");
    Api().RequireCall("D");
    // C stands after B and B after A, so one pass in template order would reach only C. Expanding
    // has to continue until no newly required call is left: C requires B, and B then requires A.
    Api().ExpandCalls();
    for (const char* name : {"A", "B", "C"})
        EXPECT_TRUE(Api().FindCall(name).call->IsIncluded()) << name;
    // D was requested, but no chip has reconfiguration enabled, so its second condition fails.
    // Being required does not override the other conditions.
    EXPECT_FALSE(Api().FindCall("D").call->IsIncluded()); // both conditions must hold
    // The three blanks before leaf() in the template are gone, as body lines lose their common
    // indentation.
    EXPECT_EQ(Join(Api().FindCall("A").call->GetBodyLines()), "leaf();\n");
    EXPECT_EQ(Join(Api().FindCall("C").call->GetBodyLines()), "kv_B();\n");
    EXPECT_TRUE(Api().FindCall("D").call->GetBodyLines().empty());
    // Dependencies are collected after the expansion because only then is it settled which calls
    // are included. C is, and it declares the pad dependency; nothing here asks for the core
    // clock.
    Api().CollectDependencies();
    EXPECT_TRUE(Generation().dependencies.Contains(kIOMuxPadAPI));
    EXPECT_FALSE(Generation().dependencies.Contains(kCoreClockAPI));
}

TEST(SplitCodeLines, IndentationAndTabs) {
    // Four columns are removed from the code lines: six blanks before a become two, and the four
    // before c vanish. The tab counts as three columns, so b ends up with 3 + 3 - 4 = 2. The empty
    // line stays in the list, and the text after the last line end is dropped.
    EXPECT_EQ(SplitCodeLines("      a;\n\t   b;\r\n\n  \n    c;\nlost"),
              (std::vector<std::string>{"  a;", "  b;", "", " ", "c;"}));
    // An empty first line leaves the indentation of the next line as it is, unlike the empty line
    // in the middle of the text above.
    EXPECT_EQ(SplitCodeLines("\n   x;\n"), (std::vector<std::string>{"", "   x;"}));
    // A line counts only once its line end is seen, so text without one gives no lines at all.
    // Whoever builds a body must finish its last line.
    EXPECT_TRUE(SplitCodeLines("no line end").empty());
}
