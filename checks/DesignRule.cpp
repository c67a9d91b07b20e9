/*
 * Provides the issue records of the design rules and two services for the rules themselves. One
 * walks the outputs of all CAMs and hands each output and input pair on a shared net to the rule's
 * CheckConnection. The other decides whether a wire lies between an output and an input, by two
 * depth-first searches over the wire nodes: first from the output to the wire, then from its far
 * side to the input. Issues refer to objects by id and look them up when asked.
 */
#include "checks/DesignRule.h"

#include <algorithm>
#include <set>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "foundation/Singleton.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNode.h"

namespace {

constexpr const char* kStatusWords[] = {"Active", "Ignored"};

// Both tests must hold: the type code leaves out classes derived from Contact that report another
// type, and the cast makes the later static_cast to Contact valid.
bool IsPlainContact(const Drawable* object) {
    return object && object->GetObjectType() == kObjectContact &&
           dynamic_cast<const Contact*>(object) != nullptr;
}

const wire* AsWire(const Drawable* object) {
    return dynamic_cast<const wire*>(object);
}

WireNode* AsNode(Drawable* object) {
    return dynamic_cast<WireNode*>(object);
}

// The end of the wire that is not `from` (by id); null when `from` is neither end.
Drawable* OtherEnd(const wire& w, const Drawable* from) {
    const int id = from ? from->GetObjectId() : 0;
    if (w.GetEndId(0) == id)
        return w.GetEndObject(1);
    if (w.GetEndId(1) == id)
        return w.GetEndObject(0);
    return nullptr;
}

// The wires attached to a node, live ones only.
std::vector<const wire*> WiresAt(const WireNode& node) {
    std::vector<const wire*> out;
    // A node stores wire ids, not pointers. An id that no longer resolves to a wire is passed
    // over.
    for (const WireInfo& info : node.GetWireInfos())
        if (const wire* w = AsWire(GetObjectById(info.wireId)))
            out.push_back(w);
    return out;
}

// Depth-first search from a node (reached over `via`) for the node at which
// `target` is attached. Branches that end on a contact are dead ends.
Drawable* FindNearEnd(WireNode& node, const wire* via, const wire& target,
                      std::set<int>& visited) {
    // Nets can contain loops. A node seen before ends the branch, otherwise the recursion would
    // run round the loop without end.
    if (!visited.insert(node.GetObjectId()).second)
        return nullptr;
    for (const wire* w : WiresAt(node)) {
        if (w == via)
            continue;
        // Tested before stepping further, so the search stops on the near side of the target and
        // never crosses it.
        if (w == &target)
            return &node;
        if (WireNode* next = AsNode(OtherEnd(*w, &node)))
            if (Drawable* found = FindNearEnd(*next, w, target, visited))
                return found;
    }
    return nullptr;
}

// Whether some wire of the node other than `via` leads to the contact.
bool LeadsTo(WireNode& node, const wire* via, const Drawable* target, std::set<int>& visited) {
    // Same guard against loops as in FindNearEnd, with a set of its own for each search.
    if (!visited.insert(node.GetObjectId()).second)
        return false;
    for (const wire* w : WiresAt(node)) {
        if (w == via)
            continue;
        Drawable* end = OtherEnd(*w, &node);
        if (WireNode* next = AsNode(end)) {
            if (LeadsTo(*next, w, target, visited))
                return true;
        } else if (end == target) {
            return true;
        }
    }
    return false;
}

} // namespace

const char* GetIssueStatusText(int status) {
    return status >= 0 && status < 2 ? kStatusWords[status] : "";
}

// ---- DesignRuleIssue --------------------------------------------------------------

DesignRuleIssue::DesignRuleIssue(DesignRules::DesignRule* rule, const std::string& text)
    : m_rule(rule), m_text(text) {}

// A null object is left out silently, so GetObjectCount can be lower than the number of calls.
void DesignRuleIssue::AddObject(const Drawable* object) {
    if (object)
        m_objectIds.push_back(object->GetObjectId());
}

Drawable* DesignRuleIssue::GetObject(int n) const {
    if (n < 0 || n >= GetObjectCount())
        return nullptr;
    return GetObjectById(m_objectIds[static_cast<std::size_t>(n)]);
}

bool DesignRuleIssue::Concerns(const Drawable* object) const {
    return object && std::find(m_objectIds.begin(), m_objectIds.end(), object->GetObjectId()) !=
                         m_objectIds.end();
}

std::string DesignRuleIssue::GetRuleName() const {
    return m_rule ? m_rule->GetName() : std::string();
}

// The order of the objects does not matter: ids {4, 9} match {9, 4}. The size test is needed
// because the loop looks one way only, and {4} would otherwise match {4, 9}.
bool DesignRuleIssue::Matches(const DesignRuleIssue& other) const {
    if (m_rule != other.m_rule || m_objectIds.size() != other.m_objectIds.size())
        return false;
    for (int id : m_objectIds)
        if (std::find(other.m_objectIds.begin(), other.m_objectIds.end(), id) ==
            other.m_objectIds.end())
            return false;
    return m_data == other.m_data;
}

// ---- DesignRule services ------------------------------------------------------------

namespace DesignRules {

void DesignRule::CheckAllConnections(IssueList& issues) {
    auto& nets = Singleton<WireMeshManager>::Instance();
    auto& registry = Singleton<CAMManager>::Instance();
    // A rule may not change the registry; a copy keeps the walk safe anyway.
    const std::vector<CAMg*> cams(registry.Begin(), registry.End());
    std::vector<Contact*> members;
    for (CAMg* cam : cams) {
        for (const auto& owned : cam->GetContacts()) {
            Contact* output = owned.get();
            if (!output->IsOutputType())
                continue;
            Drawable* connected = output->GetCachedConnection();
            // An output with no connection, or one whose connection belongs to no valid net, has
            // no partners to check.
            if (!connected || !nets.IsValidIndex(connected->GetMeshIndex()))
                continue;
            members.clear(); // the net appends its contacts
            nets.GetContactsOfMesh(connected->GetMeshIndex(), members);
            // Other outputs on the net are skipped along with this one. A net with one output and
            // three inputs leads to three CheckConnection calls.
            for (Contact* other : members)
                if (other != output && !other->IsOutputType())
                    CheckConnection(*output, *other, issues);
        }
    }
}

bool DesignRule::IsWireOnIssuePath(const CompoundWire& w, const Drawable* output,
                                   const Drawable* input) {
    if (!IsPlainContact(output) || !IsPlainContact(input))
        return false;
    const auto* source = static_cast<const Contact*>(output);
    if (!source->IsOutputType() || static_cast<const Contact*>(input)->IsOutputType())
        return false;
    auto& nets = Singleton<WireMeshManager>::Instance();
    const int mesh = w.GetMeshIndex();
    // The net must be the one driven by this very output; a wire of another net is ruled out
    // before any search.
    if (!nets.IsValidIndex(mesh) || nets.GetMeshDrawable(mesh) != output)
        return false;

    // The near end of the wire, searched from the driving contact.
    const wire* first = AsWire(source->GetCachedConnection());
    // The search needs a wire to start from, so an output connected to something other than a wire
    // has no path to mark.
    if (!first)
        return false;
    Drawable* nearEnd = nullptr;
    if (first == &w) {
        // The wire begins at the contact itself. The const_cast only fits the pointer type; the
        // object is compared by id and not changed.
        nearEnd = const_cast<Drawable*>(output);
    } else if (WireNode* node = AsNode(OtherEnd(*first, output))) {
        std::set<int> visited;
        nearEnd = FindNearEnd(*node, first, w, visited);
    }
    if (!nearEnd)
        return false;

    // From the near end along the wire to the input contact.
    Drawable* farEnd = OtherEnd(w, nearEnd);
    if (WireNode* node = AsNode(farEnd)) {
        // A new set is used because this search is independent of the first. Passing the wire as
        // via keeps it from going back across. With output, w1, N1, w2, N2, w3 and input in a row,
        // asking about w2 gives near end N1 and far end N2, and w3 then reaches the input.
        std::set<int> visited;
        return LeadsTo(*node, &w, input, visited);
    }
    // The wire ends on a contact, so it is on the path only if that contact is the input. A side
    // branch to another contact gives false.
    return farEnd == input;
}

} // namespace DesignRules
