// The design-rule framework: one finding (DesignRuleIssue) and the abstract
// rule (DesignRules::DesignRule) that the eight rules of DesignRules.h derive
// from.
//
// An issue names the objects it concerns only by their object ids (the
// object-id registry, circuit/ObjectRegistry.h), so an issue about a deleted
// object reads its object as null and is dropped at the next run. Its status
// is 0 Active or 1 Ignored; an Ignored issue stays in the list but draws no
// marker and gives no tooltip line.
//
// The base offers the rules two services: the net walk CheckAllConnections,
// which hands every (driving contact, other contact) pair of every net whose
// driver belongs to a CAM or IO cell to CheckConnection, and the wire path
// test IsWireOnIssuePath.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "checks/CheckBitmaps.h"
#include "foundation/Geometry.h"

class CAMg;
class CompoundWire;
class Contact;
class Drawable;
class GrafUtil;
class chip;

namespace DesignRules {
class DesignRule;
}

// Issue statuses and their words ("Active", "Ignored").
enum DesignRuleStatus : int { kIssueActive = 0, kIssueIgnored = 1 };
// The word of a status; "" outside 0..1.
const char* GetIssueStatusText(int status);

class DesignRuleIssue {
public:
    // A new issue: status Active, no objects, no data.
    DesignRuleIssue(DesignRules::DesignRule* rule, const std::string& text);

    // Appends the object's id (a null object appends nothing).
    void AddObject(const Drawable* object);
    // Appends a raw id (a circuit file's issue list).
    void AddObjectId(int id) { m_objectIds.push_back(id); }
    // The live object under id n, null when the id is no longer registered or n
    // lies outside the list.
    Drawable* GetObject(int n) const;
    int GetObjectCount() const { return static_cast<int>(m_objectIds.size()); }
    const std::vector<int>& GetObjectIds() const { return m_objectIds; }
    std::vector<int>& ObjectIds() { return m_objectIds; }
    // True when one of the issue's ids is the object's.
    bool Concerns(const Drawable* object) const;

    void AddData(std::uint32_t word) { m_data.push_back(word); }
    const std::vector<std::uint32_t>& GetData() const { return m_data; }

    int GetStatus() const { return m_status; }
    void SetStatus(int status) { m_status = status; }
    bool IsIgnored() const { return m_status == kIssueIgnored; }
    DesignRules::DesignRule* GetRule() const { return m_rule; }
    std::string GetRuleName() const;
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }

    // Same rule object, the same number of ids with every id of this issue
    // among the other's (order ignored), the same data words in order. Text
    // and status are not compared.
    bool Matches(const DesignRuleIssue& other) const;

private:
    DesignRules::DesignRule* m_rule;
    std::string m_text;
    int m_status = kIssueActive;
    std::vector<int> m_objectIds;
    std::vector<std::uint32_t> m_data;
};

// The issue list a rule's Check appends to; it owns the issues it holds.
using IssueList = std::vector<DesignRuleIssue*>;

namespace DesignRules {

// The marker bitmap of the rules that mark CAMs and chips.
inline constexpr int kMarkerBitmap = CheckBitmap::kMarker;
// The pen style of a wire on an issue's path (dotted).
inline constexpr int kMarkedWireStyle = 2;

class DesignRule {
public:
    virtual ~DesignRule() = default;
    // The rule's display name.
    virtual std::string GetName() const = 0;
    // Examines the whole circuit and appends a new issue for each finding.
    virtual void Check(IssueList& issues) = 0;
    // One line describing the issue as seen from that object (tooltips); "" by default.
    virtual std::string GetDescription(const DesignRuleIssue& issue, const Drawable& object) {
        return {};
    }
    // True (with the pen style) when the issue marks the wire.
    virtual bool MarksWire(const DesignRuleIssue& issue, const CompoundWire& wire, int& style) {
        return false;
    }
    // Draws a marker for the contact (contact rectangle in sheet units) and
    // gives the marker's device rectangle.
    virtual bool MarksContact(const DesignRuleIssue& issue, const Contact& contact,
                              GrafUtil& layer, DRect contactRect, IRect& deviceRect) {
        return false;
    }
    // True with the bitmap of the CAM's marker.
    virtual bool MarksCam(const DesignRuleIssue& issue, const CAMg& cam, int& bitmap) {
        return false;
    }
    // A chip's marker: its bitmap and position in sheet units.
    virtual bool GetMarker(const DesignRuleIssue& issue, const Drawable& object, int& bitmap,
                           DPoint& position) {
        return false;
    }
    // Called by the net walk for each (driving contact, other contact) pair.
    virtual void CheckConnection(Contact& output, Contact& input, IssueList& issues) {}

    // Whether the wire lies on the path from the driving contact (which must
    // drive the wire's net) to the input contact.
    static bool IsWireOnIssuePath(const CompoundWire& wire, const Drawable* output,
                                  const Drawable* input);

protected:
    // The net walk: for every CAM and IO cell of the CAM registry (id order)
    // and each of its connected driving contacts, every other non-driving
    // contact of the driving contact's net goes to CheckConnection.
    void CheckAllConnections(IssueList& issues);
};

} // namespace DesignRules
