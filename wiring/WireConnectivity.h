// WireConnectivity: whether a set of contacts may form one equipotential (one
// net), and if not, the message the user is shown.
//
// Three checks run in a fixed order: chip boundaries, a single driver, then the
// rule table keyed by contact type (WireConnectivity.cpp holds the one built-in
// table). Every answer is a text: empty when the connection is allowed,
// otherwise the system's message, which the caller shows (through MessageSink
// or its status text) and then makes no connection. Nothing is thrown.
//
// The wiring edit state asks before it makes a wire; the nets ask before they
// join two contacts. Singleton<WireConnectivity>.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "circuit/ContactTypes.h"

class Contact;

// The generic refusal of a rule that names no message of its own.
inline constexpr const char* kInvalidConnectionMessage = "Invalid Connection.";

// One connection rule: how many contacts of each type a net may hold.
struct ConnectivityRule {
    static constexpr int kAny = -1;

    int maxContacts = kAny;                       // all contacts of the net; -1 = no limit
    std::array<int, kContactTypeCount> typeLimit; // -1 any number, 0 forbidden, n at most n
    const char* maxContactsMessage = nullptr;     // null: "Invalid Connection."
    std::array<const char*, kContactTypeCount> typeMessage; // null: "Invalid Connection."

    ConnectivityRule() {
        typeLimit.fill(kAny);
        typeMessage.fill(nullptr);
    }
};

using ConnectivityRuleSet = std::vector<ConnectivityRule>;

class WireConnectivity {
public:
    // Builds rule set 0 from the built-in table and makes it current.
    WireConnectivity();

    // The three checks in order; "" when the contacts may form one net. The
    // list holds real contacts (a wire node, type 33, fails every rule); an
    // empty list is allowed. Null entries are a caller error (assertion).
    std::string CheckConnection(const std::vector<Contact*>& contacts) const;

    // The steps, each "" when passed.
    std::string CheckChipBoundaries(const std::vector<Contact*>& contacts) const;
    std::string CheckSingleDriver(const std::vector<Contact*>& contacts) const;
    static std::string CheckRule(const std::vector<Contact*>& contacts,
                                 const ConnectivityRule& rule);

    const std::vector<ConnectivityRuleSet>& GetRuleSets() const { return m_ruleSets; }
    const ConnectivityRuleSet& GetCurrentRuleSet() const { return m_current; }

    // The built-in rule set 0 as the table gives it (R0 to R9).
    static ConnectivityRuleSet BuiltInRuleSet();

private:
    std::vector<ConnectivityRuleSet> m_ruleSets;
    ConnectivityRuleSet m_current; // a copy of one of m_ruleSets
};
