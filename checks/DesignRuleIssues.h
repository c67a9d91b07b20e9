// DesignRuleIssues: the eight design rules and the current issue list
// (Singleton<DesignRuleIssues>).
//
// RunChecks re-runs every rule and rebuilds the list so that a finding that
// persists keeps its issue object, its place and its status (an Ignored issue
// stays Ignored), with its text refreshed; findings that are gone lose their
// issue; new findings follow in rule order; identical findings of one run
// collapse into one issue.
//
// The painters and tooltips of chips, contacts, compound wires and CAMs ask
// the marker queries and GetIssueText; they only scan the list and ask the
// rules, never run a rule. While a paste is being placed (the busy query,
// installed by the clipboard code), RunChecks does nothing, the markers
// answer false and the issue texts are empty.
//
// Object ids: the list refers to objects by id. After a circuit file's issue
// list was read, TranslateObjectIds maps the file's ids to the new ones;
// ResolveObjectIds follows the contacts that a CAM rebuilt.
//
// The list owns its issues; the rules are owned and created in this fixed
// order (the order of the Check calls): phase mismatch, sample clock
// mismatch, unconnected contact, clock ratio, chip clocks changed, chip power
// setting changed, clock frequency range, unsafe chip id.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checks/DesignRule.h"

class DesignRuleIssues {
public:
    DesignRuleIssues();
    ~DesignRuleIssues();
    DesignRuleIssues(const DesignRuleIssues&) = delete;
    DesignRuleIssues& operator=(const DesignRuleIssues&) = delete;

    // ---- the list ----------------------------------------------------------------
    void RunChecks();
    int GetIssueCount() const { return static_cast<int>(m_issues.size()); }
    // index must lie within the list.
    DesignRuleIssue* GetIssue(int index) const;
    // Appends (and owns) the issue; one without a rule is deleted instead.
    void AddIssue(DesignRuleIssue* issue);
    void DeleteAllIssues();
    // The first rule whose name equals the text exactly; null when none.
    DesignRules::DesignRule* FindRuleByName(const std::string& name) const;
    const std::vector<std::unique_ptr<DesignRules::DesignRule>>& GetRules() const {
        return m_rules;
    }
    // Sets the status of an issue of the list (nothing for one that is not in it).
    void SetIssueStatus(const DesignRuleIssue* issue, int status);

    // ---- queries of the painters and tooltips --------------------------------------
    // Draws a marker in place of the contact's shape (true, with its device rectangle).
    bool DrawContactMarker(const Contact& contact, GrafUtil& layer, const DRect& contactRect,
                           IRect& deviceRect);
    // The caller starts with style 0 and keeps the answer only when true.
    bool GetWireMarkStyle(const CompoundWire& wire, int& style);
    bool GetCamMarker(const CAMg& cam, int& bitmap);
    // An iterator over a chip's markers: start with index 0, draw each answer.
    bool NextChipMarker(const chip& c, int& bitmap, DPoint& position, int& index);
    // "Design rule issues:\n" and one indented line per active issue that
    // describes the object; "" when none does.
    std::string GetIssueText(const Drawable& object);

    // ---- object ids ----------------------------------------------------------------
    // Each id whose translation names a registered contact takes it.
    void ResolveObjectIds();
    // Every id replaced by its translation (the circuit file's read issues).
    void TranslateObjectIds();

    // ---- what the program installs -----------------------------------------------------
    // True while pasted objects are being placed.
    void SetBusyQuery(std::function<bool()> busy) { m_busy = std::move(busy); }
    bool IsBusy() const { return m_busy && m_busy(); }
    // Told after every run, so that the window repaints its markers.
    void SetChangedCallback(std::function<void()> changed) { m_changed = std::move(changed); }
    // Told whenever the issue list changes size or an issue its status (the check sheet).
    void NotifyChanged() const;

private:
    std::vector<DesignRuleIssue*> m_issues;
    std::vector<std::unique_ptr<DesignRules::DesignRule>> m_rules;
    std::function<bool()> m_busy;
    std::function<void()> m_changed;
};
