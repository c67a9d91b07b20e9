/*
 * Keeps the list of design findings in step with the circuit and answers drawing and tooltip
 * questions from it. A run lets the rules fill a separate list, then merges that with the previous
 * issues through DesignRuleIssue::Matches, so a status set by the user survives. The queries walk
 * the merged list in order, skip ignored issues and pass the question to the issue's own rule;
 * marker queries stop at the first yes, the text query gathers a line from each. Issues that drop
 * out are deleted, so a pointer from GetIssue may not outlive the next run.
 */
#include "checks/DesignRuleIssues.h"

#include <algorithm>

#include "checks/DesignRules.h"
#include "circuit/Drawable.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"

DesignRuleIssues::DesignRuleIssues() {
    using namespace DesignRules;
    m_rules.push_back(std::make_unique<CamPhaseMismatchRule>());
    m_rules.push_back(std::make_unique<CamSampleClockMismatchRule>());
    m_rules.push_back(std::make_unique<UnconnectedContactRule>());
    m_rules.push_back(std::make_unique<CamClockRatioRule>());
    m_rules.push_back(std::make_unique<CheckCamClockSettingsRule>());
    m_rules.push_back(std::make_unique<CheckCamPowerSettingsRule>());
    m_rules.push_back(std::make_unique<ClockFrequencyRule>());
    m_rules.push_back(std::make_unique<UnsafeChipIDRule>());
}

DesignRuleIssues::~DesignRuleIssues() {
    // Issues hold plain pointers to the rules, so they go before the rules do.
    DeleteAllIssues();
    m_rules.clear();
}

void DesignRuleIssues::RunChecks() {
    if (IsBusy())
        return;
    // The old issues are moved aside and m_issues starts empty, so the list can be rebuilt in its
    // old order.
    std::vector<DesignRuleIssue*> old;
    old.swap(m_issues);
    IssueList found;
    for (const auto& rule : m_rules)
        rule->Check(found);

    // Old issues that are found again keep their place and status.
    for (DesignRuleIssue* o : old) {
        // Found again means the same rule, objects and data words; a changed text alone does not
        // make a new issue.
        const bool again = std::any_of(found.begin(), found.end(),
                                       [o](const DesignRuleIssue* n) { return o->Matches(*n); });
        if (again)
            m_issues.push_back(o);
        else
            delete o;
    }
    // New findings join at the end; one that an issue already stands for
    // only refreshes that issue's text.
    for (DesignRuleIssue* n : found) {
        // The search also covers findings added earlier in this loop, so two equal findings of one
        // run end as one issue carrying the later text.
        auto kept = std::find_if(m_issues.begin(), m_issues.end(),
                                 [n](const DesignRuleIssue* m) { return n->Matches(*m); });
        if (kept == m_issues.end()) {
            m_issues.push_back(n);
        } else {
            (*kept)->SetText(n->GetText());
            delete n;
        }
    }
    NotifyChanged();
}

DesignRuleIssue* DesignRuleIssues::GetIssue(int index) const {
    // at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and
    // throws too.
    return m_issues.at(static_cast<std::size_t>(index));
}

void DesignRuleIssues::AddIssue(DesignRuleIssue* issue) {
    if (!issue)
        return;
    // The queries call through GetRule() without testing it, so an issue without a rule must never
    // enter the list.
    if (!issue->GetRule()) {
        delete issue;
        return;
    }
    m_issues.push_back(issue);
}

void DesignRuleIssues::DeleteAllIssues() {
    for (DesignRuleIssue* issue : m_issues)
        delete issue;
    m_issues.clear();
}

DesignRules::DesignRule* DesignRuleIssues::FindRuleByName(const std::string& name) const {
    for (const auto& rule : m_rules)
        if (rule->GetName() == name)
            return rule.get();
    return nullptr;
}

void DesignRuleIssues::SetIssueStatus(const DesignRuleIssue* issue, int status) {
    // The caller's const pointer serves only as a search key; the status is changed through the
    // list's own pointer.
    auto it = std::find(m_issues.begin(), m_issues.end(), issue);
    if (it != m_issues.end())
        (*it)->SetStatus(status);
}

void DesignRuleIssues::NotifyChanged() const {
    if (m_changed)
        m_changed();
}

// ---- queries ----------------------------------------------------------------------------

bool DesignRuleIssues::DrawContactMarker(const Contact& contact, GrafUtil& layer,
                                         const DRect& contactRect, IRect& deviceRect) {
    if (IsBusy())
        return false;
    for (DesignRuleIssue* issue : m_issues)
        if (!issue->IsIgnored() &&
            issue->GetRule()->MarksContact(*issue, contact, layer, contactRect, deviceRect))
            return true;
    return false;
}

bool DesignRuleIssues::GetWireMarkStyle(const CompoundWire& wire, int& style) {
    if (IsBusy())
        return false;
    for (DesignRuleIssue* issue : m_issues)
        if (!issue->IsIgnored() && issue->GetRule()->MarksWire(*issue, wire, style))
            return true;
    return false;
}

bool DesignRuleIssues::GetCamMarker(const CAMg& cam, int& bitmap) {
    if (IsBusy())
        return false;
    for (DesignRuleIssue* issue : m_issues)
        if (!issue->IsIgnored() && issue->GetRule()->MarksCam(*issue, cam, bitmap))
            return true;
    return false;
}

bool DesignRuleIssues::NextChipMarker(const chip& c, int& bitmap, DPoint& position, int& index) {
    if (IsBusy())
        return false;
    const Drawable& object = c;
    while (index >= 0 && index < GetIssueCount()) {
        // The index moves on before the test, so the next call resumes behind a hit: with a hit at
        // issue 2 the caller gets index 3 back.
        DesignRuleIssue* issue = m_issues[static_cast<std::size_t>(index++)];
        if (!issue->IsIgnored() && issue->GetRule()->GetMarker(*issue, object, bitmap, position))
            return true;
    }
    return false;
}

std::string DesignRuleIssues::GetIssueText(const Drawable& object) {
    if (IsBusy())
        return {};
    std::string text;
    for (DesignRuleIssue* issue : m_issues) {
        if (issue->IsIgnored())
            continue;
        const std::string line = issue->GetRule()->GetDescription(*issue, object);
        if (line.empty())
            continue;
        if (!text.empty())
            text += "\n";
        text += "   " + line;
    }
    return text.empty() ? text : "Design rule issues:\n" + text;
}

// ---- object ids ---------------------------------------------------------------------------

void DesignRuleIssues::ResolveObjectIds() {
    for (DesignRuleIssue* issue : m_issues)
        for (int& id : issue->ObjectIds()) {
            // An id whose translation names no contact stays as it was, so ids of CAMs and chips
            // are left alone here.
            const int translated = TranslateObjectId(id);
            Drawable* object = GetObjectById(translated);
            if (object && object->GetObjectType() == kObjectContact)
                id = translated;
        }
}

// Unlike ResolveObjectIds this takes each translation untested, so it must run just once per load:
// a second pass would treat new ids as file ids.
void DesignRuleIssues::TranslateObjectIds() {
    for (DesignRuleIssue* issue : m_issues)
        for (int& id : issue->ObjectIds())
            id = TranslateObjectId(id);
}
