// The issue list: statuses kept from run to run, texts refreshed, findings
// merged, the busy guard of a paste, the queries of the painters and
// tooltips, and the issue list in the circuit file (exact lines, save and
// reopen, paste).
#include "checks/tests/ChecksFixture.h"

#include <fstream>

#include "document/CircuitBlocks.h"

#include "foundation/GenericVariable.h"

namespace {

// Puts an unsafe chip or a CAM on the fixture's sheet, changes its settings, calls RunChecks and
// reads the resulting list back through Issues(). That list is shared state: a status set on an
// issue stays there for the next run, which keeps, refreshes or drops the issue, so a test has to
// run the checks again before it can see the effect of a changed setting. Only() looks an issue up
// afresh by rule name, since a run may have dropped the earlier object. The file tests either save
// and reopen the whole circuit or hand lines built in the test straight to LoadFromCircuitFile.
class DesignRuleIssuesTest : public ChecksTest {
protected:
    // A chip with an unsafe Addr1 and one finding about it.
    chip* UnsafeChip(double x = 0, int id = 213) {
        // The default id of 213 is enough to make the Unsafe Chip ID rule fire; a test passes
        // another id or calls SetID1 later to change that.
        chip* c = FirstFamilyChip(x, 0);
        c->SetID1(id);
        return c;
    }
    // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. With
    // several matches the failure is recorded and the first is returned; with none the result is
    // null, so a caller in doubt asserts on it before using it.
    DesignRuleIssue* Only(const std::string& rule) {
        std::vector<DesignRuleIssue*> found = IssuesOf(rule);
        EXPECT_EQ(found.size(), 1u) << rule;
        return found.empty() ? nullptr : found[0];
    }
    // Returns the circuit's lines from the design-rule header to the end of the circuit, not just
    // to the section's end line.
    static LineArray SectionOf(const LineArray& circuit) {
        // The pieces are joined and split again so that one element of the result is exactly one
        // text line, however the writers cut their output.
        LineArray text = cStdioFileArray::SplitIntoLines([&] {
            std::string all;
            for (const std::string& l : circuit)
                all += l;
            return all;
        }());
        LineArray out;
        bool in = false;
        // Once set, the flag stays set. That is why the blank line and the dashed separator behind
        // the end line also appear in the result.
        for (const std::string& line : text) {
            in = in || line.rfind("BEGIN_DESIGNRULE_SAVE:", 0) == 0;
            if (in)
                out.push_back(line);
        }
        return out;
    }
};

// Follows one issue through three changes: a run with nothing changed, a run where only the text
// differs, and a run where the cause is gone.
TEST_F(DesignRuleIssuesTest, StatusesSurviveRunsAndFixedCausesLoseThem) {
    chip* c = UnsafeChip();
    Issues().RunChecks();
    DesignRuleIssue* issue = Only("Unsafe Chip ID");
    ASSERT_NE(issue, nullptr);
    EXPECT_EQ(issue->GetStatus(), kIssueActive);
    issue->SetStatus(kIssueIgnored);
    Issues().RunChecks();
    // Compares pointers: a finding that matches a listed issue must leave that object in place, or
    // pointers held across a run would dangle.
    EXPECT_EQ(Only("Unsafe Chip ID"), issue) << "the same issue object";
    EXPECT_EQ(issue->GetStatus(), kIssueIgnored);

    // The finding's text changes with the chip's name: status kept, text refreshed.
    c->SetName("Renamed");
    Issues().RunChecks();
    EXPECT_EQ(Only("Unsafe Chip ID"), issue);
    EXPECT_EQ(issue->GetStatus(), kIssueIgnored);
    EXPECT_EQ(issue->GetText(), "Renamed\\Addr1 is 213, which may cause reconfiguration problems.");

    // Fixing the cause drops the issue; the same problem again is a new, Active one.
    c->SetID1(7);
    Issues().RunChecks();
    EXPECT_TRUE(IssuesOf("Unsafe Chip ID").empty());
    // The id is the same as before, but the ignored issue was dropped by the run at id 7, so there
    // is no status left to inherit.
    c->SetID1(213);
    Issues().RunChecks();
    ASSERT_NE(Only("Unsafe Chip ID"), nullptr);
    EXPECT_EQ(Only("Unsafe Chip ID")->GetStatus(), kIssueActive);
}

// Pins the list order, on which the issue numbers in the circuit file also depend.
TEST_F(DesignRuleIssuesTest, KeptIssuesComeFirstThenNewOnesInRuleOrder) {
    chip* c = UnsafeChip();
    Issues().RunChecks();
    ASSERT_EQ(Issues().GetIssueCount(), 1);
    // A clock issue (an earlier rule) found later goes behind the kept issue.
    c->SetZephanClockDivisor(0, 1e6);
    ConfirmIOCellClocks(*c);
    CAMg* cam = RuleCam(*c, kCaseAmp, 10, 6, "Amp1");
    Issues().RunChecks();
    // One kept issue, two open contacts of the new CAM and one clock: at 4000 kHz divided by 1e6,
    // clock 0 runs at 0.004 kHz. Unsafe Chip ID is the last rule, yet it stands first here because
    // it was already listed.
    ASSERT_EQ(Issues().GetIssueCount(), 4);
    EXPECT_EQ(Issues().GetIssue(0)->GetRuleName(), "Unsafe Chip ID");
    EXPECT_EQ(Issues().GetIssue(1)->GetRuleName(), "Unconnected Contact");
    EXPECT_EQ(Issues().GetIssue(2)->GetRuleName(), "Unconnected Contact");
    EXPECT_EQ(Issues().GetIssue(3)->GetRuleName(), "Clock Frequency Range");
    // Within one rule the findings keep the order in which the rule made them, here the input
    // contact before the output contact.
    EXPECT_EQ(Issues().GetIssue(1)->GetObject(0), PinOf(*cam, "Vin"));
}

TEST_F(DesignRuleIssuesTest, IdenticalFindingsOfOneRunAreOneIssue) {
    chip* c = FirstFamilyChip();
    CAMg* cam = RuleCam(*c, kCaseRatio, 10, 6, "R1");
    // Two failing ratio entries give two equal findings.
    cam->GetCurrentNetlist()->clockRatios.push_back(cam->GetCurrentNetlist()->clockRatios[0]);
    // Calling the rule directly bypasses the list, so the two equal findings arrive unmerged. This
    // shows that the merging is done by the run and not by the rule.
    IssueList found;
    Issues().FindRuleByName("CAM Clock Ratio")->Check(found);
    EXPECT_EQ(found.size(), 2u);
    // The findings never reach the issue list here, so the test owns them and has to delete them.
    for (DesignRuleIssue* issue : found)
        delete issue;
    EXPECT_EQ(Run("CAM Clock Ratio").size(), 1u);
}

// Matches decides whether a finding is an issue already listed. It compares the rule, the object
// ids and the data words.
TEST_F(DesignRuleIssuesTest, MatchingIgnoresIdOrderButNotDataOrRule) {
    auto* unsafe = Issues().FindRuleByName("Unsafe Chip ID");
    auto* range = Issues().FindRuleByName("Clock Frequency Range");
    ASSERT_TRUE(unsafe && range);
    // The two texts differ on purpose, as a renamed object changes the text but not the problem.
    DesignRuleIssue a(unsafe, "a"), b(unsafe, "b");
    a.AddObjectId(5);
    a.AddObjectId(9);
    b.AddObjectId(9);
    b.AddObjectId(5);
    EXPECT_TRUE(a.Matches(b));
    b.SetStatus(kIssueIgnored);
    EXPECT_TRUE(a.Matches(b)) << "status and text are not compared";
    // Same text and same ids as the first issue, so the rule is the only thing that can tell them
    // apart.
    DesignRuleIssue c(range, "a");
    c.AddObjectId(5);
    c.AddObjectId(9);
    EXPECT_FALSE(a.Matches(c));
    // One side now has a data word and the other has none, which is enough to part them until the
    // same word is added to both.
    a.AddData(1);
    EXPECT_FALSE(a.Matches(b));
    b.AddData(1);
    EXPECT_TRUE(a.Matches(b));
    DesignRuleIssue d(unsafe, "d");
    d.AddObjectId(5);
    // This issue shares id 5 but lacks both id 9 and the data word 1, so a partial overlap does
    // not count as a match.
    EXPECT_FALSE(d.Matches(a));
}

TEST_F(DesignRuleIssuesTest, RuleOrderNamesAndStatusWords) {
    std::vector<std::string> names;
    for (const auto& rule : Issues().GetRules())
        names.push_back(rule->GetName());
    // The order matters beyond this test: new findings join the list in rule order, and the names
    // are what the circuit file stores to find a rule again.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "CAM Phase Mismatch", "CAM Sample Clock Mismatch", "Unconnected Contact",
                         "CAM Clock Ratio", "Chip Clocks Changed", "Chip Power Setting Changed",
                         "Clock Frequency Range", "Unsafe Chip ID"}));
    EXPECT_EQ(Issues().FindRuleByName("unsafe chip id"), nullptr) << "case-sensitive";
    EXPECT_STREQ(GetIssueStatusText(0), "Active");
    EXPECT_STREQ(GetIssueStatusText(1), "Ignored");
    // A status outside the known ones gives an empty string rather than a null pointer.
    EXPECT_STREQ(GetIssueStatusText(2), "");
}

TEST_F(DesignRuleIssuesTest, WhilePastedObjectsArePlacedNothingRunsOrMarks) {
    chip* c = UnsafeChip();
    Issues().RunChecks();
    bool busy = true;
    // The lambda holds the flag by reference, so clearing the flag later ends the busy state
    // without setting a new query.
    Issues().SetBusyQuery([&busy] { return busy; });
    // The id changes while the list is busy, so a text still saying 213 proves that the next run
    // did nothing.
    c->SetID1(255);
    Issues().RunChecks();
    ASSERT_NE(Only("Unsafe Chip ID"), nullptr);
    EXPECT_NE(Only("Unsafe Chip ID")->GetText().find("is 213"), std::string::npos) << "no run";
    int bitmap = 0, index = 0;
    DPoint at;
    // The list still holds an active issue for this chip. The painter and tooltip queries hide it
    // because of the busy state, not because the list is empty.
    EXPECT_FALSE(Issues().NextChipMarker(*c, bitmap, at, index));
    EXPECT_EQ(Issues().GetIssueText(*c), "");
    busy = false;
    Issues().RunChecks();
    EXPECT_NE(Only("Unsafe Chip ID")->GetText().find("is 255"), std::string::npos);
    EXPECT_TRUE(Issues().NextChipMarker(*c, bitmap, at, index));
}

TEST_F(DesignRuleIssuesTest, IgnoredIssuesDrawNoMarkerAndGiveNoTooltipLine) {
    chip* c = UnsafeChip();
    c->SetZephanClockDivisor(1, 1e6);
    Issues().RunChecks();
    ASSERT_EQ(Issues().GetIssueCount(), 2);
    // Two findings of one chip give one heading and two indented lines. The clock line comes first
    // because its rule precedes Unsafe Chip ID. Clock 1 runs at 4000 kHz / 1e6 = 0.004 kHz, below
    // the 1.00 kHz minimum.
    EXPECT_EQ(Issues().GetIssueText(*c),
              "Design rule issues:\n   The frequency of " + c->GetName() +
                  "\\Clock1 is less than the recommended minimum of 1.00 kHz.\n   " +
                  c->GetName() + "\\Addr1 is 213, which may cause reconfiguration problems.");
    Only("Clock Frequency Range")->SetStatus(kIssueIgnored);
    int bitmap = 0, index = 0, markers = 0;
    DPoint at;
    // The index is a cursor that the call moves forward, so it starts at 0 and is left alone
    // inside the loop; resetting it there would find the same marker endlessly.
    while (Issues().NextChipMarker(*c, bitmap, at, index))
        ++markers;
    EXPECT_EQ(markers, 1);
    EXPECT_EQ(Issues().GetIssueText(*c),
              "Design rule issues:\n   " + c->GetName() +
                  "\\Addr1 is 213, which may cause reconfiguration problems.");
}

// ---- the circuit file ----------------------------------------------------------------------

TEST_F(DesignRuleIssuesTest, TheSectionOfOneIgnoredIssueLineByLine) {
    chip* c = UnsafeChip();
    Issues().RunChecks();
    Only("Unsafe Chip ID")->SetStatus(kIssueIgnored);
    const LineArray section = SectionOf(BuildCircuitLines(*sheet));
    const std::string id = std::to_string(c->GetObjectId());
    // The variables are kept without line ends because the checksum below is computed over them in
    // that form. Spaces in the rule name are written as %20, and status 1 is the ignored one.
    const std::vector<std::string> variables = {
        "\"DesignRule_IssueCount\" INTEGER_VARIABLE: 1",
        "\"DesignRule_Issue0_RuleName\" STRING_VARIABLE: Unsafe%20Chip%20ID",
        "\"DesignRule_Issue0_Status\" INTEGER_VARIABLE: 1",
        "\"DesignRule_Issue0_ObjectCount\" INTEGER_VARIABLE: 1",
        "\"DesignRule_Issue0_Object0\" INTEGER_VARIABLE: " + id,
        "\"DesignRule_Issue0_DataCount\" INTEGER_VARIABLE: 0",
    };
    LineArray expected = {"BEGIN_DESIGNRULE_SAVE:\n",
                          "SAVED_VARIABLES: \"DesignRule_IssueList\"\n"};
    for (const std::string& v : variables)
        expected.push_back(v + "\n");
    expected.push_back("\"checksum\" VARIABLES_CHECKSUM: " +
                       GenericVariableList::ComputeChecksum(variables) + "\n");
    expected.push_back("ENDSAVED_VARIABLES:\n");
    expected.push_back("END_DESIGNRULE_SAVE:\n");
    // The blank line and the dashes come after the section's end line. They are expected here
    // because SectionOf reads on to the end of the circuit.
    expected.push_back("\n");
    expected.push_back(std::string(56, '-') + "\n");
    EXPECT_EQ(section, expected);
}

TEST_F(DesignRuleIssuesTest, AnEmptyListStillWritesItsSection) {
    const LineArray section = SectionOf(BuildCircuitLines(*sheet));
    // Guards the index below: the first two lines are the section header and the block header, so
    // the count is the third.
    ASSERT_GE(section.size(), 3u);
    EXPECT_EQ(section[2], "\"DesignRule_IssueCount\" INTEGER_VARIABLE: 0\n");
}

TEST_F(DesignRuleIssuesTest, IgnoredIssuesSurviveSaveAndReopen) {
    chip* c = UnsafeChip();
    // With a system divisor of 2 the chip clocks run at 8000.25 kHz, well inside the 16000 kHz
    // limit. Only the chopper exceeds it, which leaves exactly one clock issue to follow through
    // the file.
    c->SetZephanMasterClockFrequency(16000.5);
    c->SetZephanSystemDivisor(2);
    c->SetZephanSystemClockFrequency(8000.25);
    c->SetZephanChopperDivisor(1); // the chopper at 16000.5 kHz
    c->SetZephanChopperClockFrequency(16000.5);
    ConfirmIOCellClocks(*c);
    CAMg* amp = RuleCam(*c, kCaseAmp, 10, 6, "Amp1");
    Issues().RunChecks();
    Only("Unsafe Chip ID")->SetStatus(kIssueIgnored);
    Only("Clock Frequency Range")->SetStatus(kIssueIgnored);
    // Only the output contact is ignored while the input stays active, so a status that landed on
    // the wrong contact after reopening would show.
    for (DesignRuleIssue* issue : IssuesOf("Unconnected Contact"))
        if (issue->GetObject(0) == PinOf(*amp, "Vout"))
            issue->SetStatus(kIssueIgnored);
    const std::string path = Scratch("ignored.kd2");
    ASSERT_TRUE(SaveCircuit(*sheet, path));
    std::string text;
    for (const std::string& l : BuildCircuitLines(*sheet))
        text += l;
    // In a first run the issues stand in rule order: the two contacts are 0 and 1, the chopper is
    // 2 and the chip id is 3. The data word 0xFFFFFFFF is written as a signed integer, hence -1.
    EXPECT_NE(text.find("\"DesignRule_Issue2_Data0\" INTEGER_VARIABLE: -1\n"), std::string::npos)
        << "the chopper's data word";

    OpenResult opened = OpenCircuit(*sheet, path);
    ASSERT_TRUE(opened.Ok()) << opened.report;
    // Read, translated to the new ids, and with empty texts until the first run.
    ASSERT_EQ(Issues().GetIssueCount(), 4);
    EXPECT_EQ(Issues().GetIssue(0)->GetText(), "");
    // Opening rebuilds the circuit's objects, so the chip and the CAM are looked up again instead
    // of using the pointers from before.
    chip* reopened = Singleton<ChipManager>::Instance().GetChips().at(0);
    CAMg* amp2 = nullptr;
    for (CAMg* cam : std::vector<CAMg*>(Singleton<CAMManager>::Instance().Begin(),
                                        Singleton<CAMManager>::Instance().End()))
        if (cam->GetUserVisibleInstanceName() == "Amp1")
            amp2 = cam;
    ASSERT_NE(amp2, nullptr);
    // The loaded issues have to match the new findings by rule, translated ids and data. If one
    // did not, it would be dropped and replaced by an active one, and the statuses below would
    // fail.
    Issues().RunChecks();
    ASSERT_EQ(Issues().GetIssueCount(), 4);
    EXPECT_EQ(Only("Unsafe Chip ID")->GetStatus(), kIssueIgnored);
    EXPECT_EQ(Only("Unsafe Chip ID")->GetObject(0), reopened);
    EXPECT_EQ(Only("Clock Frequency Range")->GetStatus(), kIssueIgnored);
    EXPECT_NE(Only("Unsafe Chip ID")->GetText(), "");
    for (DesignRuleIssue* issue : IssuesOf("Unconnected Contact")) {
        const bool output = issue->GetObject(0) == PinOf(*amp2, "Vout");
        EXPECT_EQ(issue->GetStatus(), output ? kIssueIgnored : kIssueActive);
    }
}

TEST_F(DesignRuleIssuesTest, ACircuitWithoutTheSectionOpensWithAnEmptyList) {
    UnsafeChip();
    Issues().RunChecks();
    UninstallDesignChecks(); // the file is written without the section
    const std::string path = Scratch("none.kd2");
    ASSERT_TRUE(SaveCircuit(*sheet, path));
    // The checks have to be installed again before opening, so that the section's absence from the
    // file, not that of its reader, is what gets tested.
    InstallDesignChecks();
    ASSERT_TRUE(OpenCircuit(*sheet, path).Ok());
    EXPECT_EQ(Issues().GetIssueCount(), 0);
    Issues().RunChecks();
    ASSERT_NE(Only("Unsafe Chip ID"), nullptr);
    EXPECT_EQ(Only("Unsafe Chip ID")->GetStatus(), kIssueActive);
}

TEST_F(DesignRuleIssuesTest, UnknownRulesAndOpenSectionsAreSkipped) {
    GenericVariableList v;
    v.SetInt("DesignRule_IssueCount", 3);
    v.SetText("DesignRule_Issue0_RuleName", "No%20Such%20Rule");
    v.SetInt("DesignRule_Issue0_Status", 1);
    v.SetText("DesignRule_Issue1_RuleName", "Unsafe%20Chip%20ID");
    v.SetInt("DesignRule_Issue1_Status", 1);
    v.SetInt("DesignRule_Issue1_ObjectCount", 1);
    v.SetInt("DesignRule_Issue1_Object0", 42);
    // The name is given with plain spaces here and is still recognised, so the reader accepts both
    // spellings.
    v.SetText("DesignRule_Issue2_RuleName", "Clock Frequency Range");
    v.SetInt("DesignRule_Issue2_DataCount", 1);
    v.SetInt("DesignRule_Issue2_Data0", -1);
    LineArray lines = {"BEGIN_DESIGNRULE_SAVE:\n"};
    // The same variables under another block name come first. A reader that ignored the block name
    // would list their issues as well.
    v.Write(lines, "Other_Block");
    v.Write(lines, "DesignRule_IssueList");
    lines.push_back("END_DESIGNRULE_SAVE:\n");
    auto& persist = Singleton<DesignRulePersist>::Instance();
    // The return value is the number of lines consumed, here the whole section including its end
    // line.
    EXPECT_EQ(persist.LoadFromCircuitFile(lines), static_cast<int>(lines.size()));
    ASSERT_EQ(Issues().GetIssueCount(), 2) << "the unknown rule is skipped, the other block too";
    EXPECT_EQ(Issues().GetIssue(0)->GetRuleName(), "Unsafe Chip ID");
    // No translation is recorded for id 42, and it comes through unchanged.
    EXPECT_EQ(Issues().GetIssue(0)->GetObjectIds(), std::vector<int>{42});
    EXPECT_EQ(Issues().GetIssue(0)->GetStatus(), kIssueIgnored);
    EXPECT_EQ(Issues().GetIssue(1)->GetData(), std::vector<std::uint32_t>{0xFFFFFFFFu});

    lines.pop_back(); // no end line: nothing is read, and the list is emptied
    EXPECT_EQ(persist.LoadFromCircuitFile(lines), -1);
    EXPECT_EQ(Issues().GetIssueCount(), 0);
}

TEST_F(DesignRuleIssuesTest, CountsBeyondTheBlockAreDamageNotLoops) {
    // A block of seven variables: its counts may be 0 to 7. A larger or
    // negative one reads nothing it counts (a count of 2147483647 once kept
    // the reader busy for minutes) and is named in the load notice.
    struct Case {
        const char* name;
        int count;
        int issuesRead;
    };
    // The seven variables are the issue count and, for issue 0, its rule name, status, object
    // count, one object, data count and one data word. A count equal to 7 passes although most of
    // the entries it promises are absent; 8 is rejected.
    const Case cases[] = {
        {"DesignRule_IssueCount", 7, 1}, // the block's size: read (one issue is named)
        {"DesignRule_IssueCount", 8, 0},
        {"DesignRule_IssueCount", 2147483647, 0},
        {"DesignRule_IssueCount", -1, 0},
        {"DesignRule_Issue0_ObjectCount", 7, 1},
        {"DesignRule_Issue0_ObjectCount", 8, 0},
        {"DesignRule_Issue0_DataCount", 2147483647, 0},
        {"DesignRule_Issue0_DataCount", -5, 0},
    };
    auto& blocks = Singleton<CircuitBlocks>::Instance();
    for (const Case& c : cases) {
        GenericVariableList v;
        v.SetInt("DesignRule_IssueCount", 1);
        v.SetText("DesignRule_Issue0_RuleName", "Unsafe%20Chip%20ID");
        v.SetInt("DesignRule_Issue0_Status", 1);
        v.SetInt("DesignRule_Issue0_ObjectCount", 1);
        v.SetInt("DesignRule_Issue0_Object0", 42);
        v.SetInt("DesignRule_Issue0_DataCount", 1);
        v.SetInt("DesignRule_Issue0_Data0", 3);
        // Replaces the value set above under the same name, so the block still has seven
        // variables.
        v.SetInt(c.name, c.count);
        LineArray lines = {"BEGIN_DESIGNRULE_SAVE:\n"};
        v.Write(lines, "DesignRule_IssueList");
        lines.push_back("END_DESIGNRULE_SAVE:\n");
        // Empties the report first, so that the text read after the load comes from this case
        // alone.
        blocks.TakeDamageReport();
        Singleton<DesignRulePersist>::Instance().LoadFromCircuitFile(lines);
        EXPECT_EQ(Issues().GetIssueCount(), c.issuesRead) << c.name << " " << c.count;
        const std::string damage = blocks.TakeDamageReport();
        // A rejected object or data count costs its whole issue, not just the ids or words it
        // counts, and the notice names the variable with the value found.
        if (c.issuesRead == 1)
            EXPECT_EQ(damage, "") << c.name << " " << c.count;
        else
            EXPECT_EQ(damage, "Design-rule block with an invalid " + std::string(c.name) + " (" +
                                  std::to_string(c.count) +
                                  "). The issues it counts were left out.\n")
                << c.name << " " << c.count;
    }
}

TEST_F(DesignRuleIssuesTest, APasteLeavesTheExistingIssuesAndTheirStatuses) {
    chip* original = UnsafeChip();
    Issues().RunChecks();
    Only("Unsafe Chip ID")->SetStatus(kIssueIgnored);

    // A paste: the pasted chip is a copy of the original, read under the
    // paste's strict translation, which maps the original's stored id to the copy.
    bool placing = true;
    Issues().SetBusyQuery([&placing] { return placing; });
    BeginPasteIdTranslation();
    chip* copy = FirstFamilyChip(60, 0);
    copy->SetID1(213);
    // Had the paste also translated the ids of the listed issues, the original's ignored issue
    // would have moved to the copy. The checks at the end would then see the objects exchanged.
    Singleton<ObjectRegistry>::Instance().RecordTranslation(original->GetObjectId(),
                                                            copy->GetObjectId());
    EndPasteIdTranslation();
    Issues().RunChecks(); // still being placed: nothing happens
    ASSERT_EQ(Issues().GetIssueCount(), 1);
    placing = false;
    Issues().RunChecks(); // the paste was placed

    // The kept issue of the original comes first and the new one of the copy second, so the
    // indices below are fixed.
    std::vector<DesignRuleIssue*> unsafe = IssuesOf("Unsafe Chip ID");
    ASSERT_EQ(unsafe.size(), 2u);
    EXPECT_EQ(unsafe[0]->GetObject(0), original);
    EXPECT_EQ(unsafe[0]->GetStatus(), kIssueIgnored);
    EXPECT_EQ(unsafe[1]->GetObject(0), copy);
    EXPECT_EQ(unsafe[1]->GetStatus(), kIssueActive);
}

} // namespace
