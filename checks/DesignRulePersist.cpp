/*
 * Writes the issue list into the circuit file and rebuilds it from there. Saving turns the list
 * into one named block of variables between two keyword lines; loading finds those lines, picks
 * out the block by its name and recreates an issue for each entry whose rule name is known. The
 * ids read belong to the file's numbering, so a load leaves a pending flag behind, and a hook on
 * the object registry maps the ids once the translation ends. The hook must therefore be installed
 * before a load finishes.
 */
#include "checks/DesignRulePersist.h"

#include <cstdint>

#include "checks/DesignRuleIssues.h"
#include "circuit/ObjectRegistry.h"
#include "document/CircuitBlocks.h"
#include "foundation/GenericVariable.h"
#include "foundation/Keywords.h"
#include "foundation/Singleton.h"
#include "foundation/ip_parse.h"

namespace {

// Numbers each issue's variables: issue 3 yields "DesignRule_Issue3_", to which names such as
// "Status" or "Object0" are added.
std::string Prefix(int i) {
    return "DesignRule_Issue" + std::to_string(i) + "_";
}

// The value starts at 0, which is what a missing variable leaves behind.
int IntOf(const GenericVariableList& variables, const std::string& name) {
    int value = 0;
    variables.GetInt(name, value);
    return value;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text cannot loop forever.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The index of the first line from `first` on whose first token is the keyword, or -1.
int FindKeywordLine(const LineArray& lines, int first, int keyword) {
    ip_parse parser;
    for (int i = std::max(first, 0); i < static_cast<int>(lines.size()); ++i)
        if (parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(i)]) == keyword)
            return i;
    return -1;
}

class DesignRuleBlock : public CircuitBlockPersist {
public:
    void SaveToLines(LineArray& lines) override {
        Singleton<DesignRulePersist>::Instance().Save(lines);
    }
    void LoadFromLines(const LineArray& lines, int& position) override {
        // A negative answer means no complete section; the position then stays put, so the
        // caller's place in the lines is not lost.
        const int after =
            Singleton<DesignRulePersist>::Instance().LoadFromCircuitFile(lines, position);
        if (after >= 0)
            position = after;
    }
    void Reset() override { Singleton<DesignRuleIssues>::Instance().DeleteAllIssues(); }
};

// Remembers the registry that already has the hook, since adding it again would run the step
// twice.
struct TranslationHookState {
    const ObjectRegistry* installedOn = nullptr;
};

} // namespace

void DesignRulePersist::Save(LineArray& lines) {
    lines.push_back("BEGIN_DESIGNRULE_SAVE:\n");
    WriteIssueList(lines);
    lines.push_back("END_DESIGNRULE_SAVE:\n");
    lines.push_back("\n" + std::string(56, '-') + "\n");
}

void DesignRulePersist::WriteIssueList(LineArray& lines) {
    DesignRuleIssues& issues = Singleton<DesignRuleIssues>::Instance();
    GenericVariableList variables;
    variables.SetInt("DesignRule_IssueCount", issues.GetIssueCount());
    for (int i = 0; i < issues.GetIssueCount(); ++i) {
        const DesignRuleIssue& issue = *issues.GetIssue(i);
        const std::string p = Prefix(i);
        // The text form of the line writes every blank as %20.
        variables.SetText(p + "RuleName", issue.GetRuleName());
        variables.SetInt(p + "Status", issue.GetStatus());
        variables.SetInt(p + "ObjectCount", issue.GetObjectCount());
        for (int j = 0; j < issue.GetObjectCount(); ++j)
            variables.SetInt(p + "Object" + std::to_string(j),
                             issue.GetObjectIds()[static_cast<std::size_t>(j)]);
        variables.SetInt(p + "DataCount", static_cast<int>(issue.GetData().size()));
        // Variables are signed, so a data word of 0xFFFFFFFF is written as -1; ReadIssueList casts
        // it back to the same 32 bits.
        for (std::size_t j = 0; j < issue.GetData().size(); ++j)
            variables.SetInt(p + "Data" + std::to_string(j),
                             static_cast<std::int32_t>(issue.GetData()[j]));
    }
    variables.Write(lines, kBlockName);
}

int DesignRulePersist::LoadFromCircuitFile(const LineArray& lines, int first) {
    // The list is emptied before the search, so a file without the section does not leave the
    // previous circuit's issues standing.
    Singleton<DesignRuleIssues>::Instance().DeleteAllIssues();
    const int begin = FindKeywordLine(lines, first, kw::BEGIN_DESIGNRULE_SAVE);
    if (begin < 0)
        return -1;
    // Without its end line the section is not read at all, as there would be no telling where it
    // stops.
    const int end = FindKeywordLine(lines, begin + 1, kw::END_DESIGNRULE_SAVE);
    if (end < 0)
        return -1;
    cStdioFileArray section;
    section.LoadFromLines(lines, begin + 1, end, kSourceName);
    ReadSection(section);
    // Read outside a load, the ids are the objects' own already.
    m_pendingTranslation = Singleton<ObjectRegistry>::Instance().IsTranslating();
    return end + 1;
}

void DesignRulePersist::ReadSection(const cStdioFileArray& section) {
    ip_parse parser;
    const LineArray& lines = section.GetLines();
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i < count; ++i) {
        const int keyword = parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(i)]);
        if (keyword == kw::END_DESIGNRULE_SAVE)
            return;
        if (keyword != kw::SAVED_VARIABLES)
            continue;
        // Looks for the block's closing line. If there is none, last equals count and the block
        // runs to the end of the section.
        int last = i + 1;
        while (last < count && parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(last)]) !=
                                   kw::ENDSAVED_VARIABLES)
            ++last;
        GenericVariableList variables;
        variables.Read(lines, i, std::min(last + 1, count));
        if (variables.GetBlockName() == kBlockName)
            ReadIssueList(variables);
        // Continues behind the block just read, so its variable lines are not scanned again.
        i = last;
    }
}

void DesignRulePersist::ReadIssueList(const GenericVariableList& variables) {
    DesignRuleIssues& issues = Singleton<DesignRuleIssues>::Instance();
    // A count is used only where it can be the block's own.
    CircuitBlocks& blocks = Singleton<CircuitBlocks>::Instance();
    const auto fits = [&](const std::string& name, int count) {
        return blocks.CountFits(variables, "Design-rule", name, count,
                                "The issues it counts were left out.");
    };
    const int count = IntOf(variables, "DesignRule_IssueCount");
    // A count that does not fit drops the whole list before any loop uses it.
    if (!fits("DesignRule_IssueCount", count))
        return;
    for (int i = 0; i < count; ++i) {
        const std::string p = Prefix(i);
        // Rule names are stored with blanks as %20, while FindRuleByName compares exactly, so the
        // blanks must be restored first.
        const std::string name = ReplaceAll(variables.GetText(p + "RuleName"), "%20", " ");
        DesignRules::DesignRule* rule = issues.FindRuleByName(name);
        // The index i still advances for a skipped entry, because the variable names carry the
        // entry's number in the file.
        if (!rule)
            continue;
        auto* issue = new DesignRuleIssue(rule, "");
        issue->SetStatus(IntOf(variables, p + "Status"));
        const int objects = IntOf(variables, p + "ObjectCount");
        const int data = IntOf(variables, p + "DataCount");
        // Both counts are tested before either loop runs; an issue that fails is not yet in the
        // list, so it is deleted here.
        if (!fits(p + "ObjectCount", objects) || !fits(p + "DataCount", data)) {
            delete issue;
            continue;
        }
        for (int j = 0; j < objects; ++j)
            issue->AddObjectId(IntOf(variables, p + "Object" + std::to_string(j)));
        for (int j = 0; j < data; ++j)
            issue->AddData(
                static_cast<std::uint32_t>(IntOf(variables, p + "Data" + std::to_string(j))));
        // From here the list owns the issue.
        issues.AddIssue(issue);
    }
}

bool DesignRulePersist::TakePendingTranslation() {
    // Reading clears the flag, so one load causes at most one translation of the list.
    const bool pending = m_pendingTranslation;
    m_pendingTranslation = false;
    return pending;
}

std::unique_ptr<CircuitBlockPersist> MakeDesignRuleBlock() {
    return std::make_unique<DesignRuleBlock>();
}

void InstallDesignRuleTranslation() {
    auto& registry = Singleton<ObjectRegistry>::Instance();
    auto& state = Singleton<TranslationHookState>::Instance();
    // Compares addresses, so repeated calls for the same registry add the hook only once.
    if (state.installedOn == &registry)
        return;
    state.installedOn = &registry;
    registry.AddTranslationEndHook([] {
        // Only the issues a load has just read take the translation; a
        // paste's translation (strict) would turn the ids of every existing
        // issue into those of the copies, or into 0, and lose their statuses.
        if (Singleton<DesignRulePersist>::Instance().TakePendingTranslation() &&
            !Singleton<ObjectRegistry>::Instance().IsPasteMode())
            Singleton<DesignRuleIssues>::Instance().TranslateObjectIds();
    });
}
