#include "wiring/WireConnectivity.h"

#include "circuit/Contact.h"
#include "foundation/KvAssert.h"

namespace {

// ---- The built-in rule table -------------------------------------------------
//
// One column per rule, one row per contact type (or run of types), as the rules
// are read: R0 allows one OUTPUT_CONTACT as driver, R1 one
// INPUT_IOCELL_INCHIP_OUTPUT_CONTACT, R2 one VDC_OUTPUT_CONTACT, R3 and R9 one
// SAR_OUTPUT_CONTACT (two variants, at most two contacts), R4 one
// OUTPUT_IOCELL_OUTSIDECHIP_OUTPUT_CONTACT, R5 one
// INPUT_IOCELL_OUTSIDECHIP_OUTPUT_CONTACT, R6 one COMPARATOR_OUTPUT_CONTACT,
// R7 one IOCELL_INCHIP_DIGITAL_OUTPUT_CONTACT, R8 one COMPA_OUTPUT.

constexpr int kRuleCount = 10;

// clang-format off
// Message keys: 0 names none ("Invalid Connection."), 1..24 the texts below.
constexpr const char* kMessages[] = {
    nullptr,
    "\"OUTPUT CONTACT\" cannot connect to \"COMP BUS INPUT CONTACT\"",                       // M1
    "\"OUTPUT CONTACT\" cannot connect to \"DIGITAL BUS INPUT CONTACT\"",                    // M2
    "Cannot connect more than one output contact to the same equipotential.",               // M3
    "\"IOCELL OUTPUT CONTACT\" cannot connect to \"COMP BUS INPUT CONTACT\"",                // M4
    "\"IOCELL OUTPUT CONTACT\" cannot connect to \"DIGITAL BUS INPUT CONTACT\"",             // M5
    "Cannot connect a DC voltage source to a \"COMP1 INPUT\" contact.",                     // M6
    "Cannot connect a DC voltage source to an \"OUTPUT CELL INPUT\" contact.",              // M7
    "Cannot connect a DC voltage source to an \"INPUT CELL INPUT\" contact.",               // M8
    "DC voltage source cannot connect to \"SAR INPUT CONTACT\"",                            // M9
    "DC voltage source cannot connect to \"COMP BUS INPUT CONTACT\"",                       // M10
    "DC voltage source cannot connect to \"DIGITAL BUS INPUT CONTACT\"",                    // M11
    "Cannot connect a \"SAR Output\" contact to a CAM \"INPUT\" contact.",                  // M12
    "Cannot connect an \"SAR Output\" contact to a \"COMP1 INPUT\" contact.",               // M13
    "Can only connect a single \"SAR Output\" contact to a single \"OUTPUT CELL INPUT\" "
    "contact.",                                                                             // M14
    "Cannot connect a \"SAR Output\" contact to a \"INPUT CELL INPUT\" contact.",           // M15
    "Cannot connect a \"SAR Output\" contact to a \"COMP2 INPUT\" contact.",                // M16
    "Cannot connect a \"SAR Output\" contact to a \"SAR INPUT\" contact.",                  // M17
    "Cannot connect a \"SAR Output\" contact to a \"COMPBUS INPUT\" contact.",              // M18
    "Cannot connect a \"SAR Output\" contact to a \"DIGITAL BUS INPUT\" contact.",          // M19
    "Cannot connect a \"SAR Output\" contact to an \"OUTPUT CELL INPUT\" contact.",         // M20
    "Cannot connect a \"SAR Output\" contact to a \"COMP2\" contact.",                      // M21
    "Cannot only connect a single \"SAR Output\" contact to an \"SAR Input\" contact.",     // M22
    "Cannot connect a \"SAR Output\" contact to a \"COMP BUS\" contact.",                   // M23
    "Cannot connect a \"SAR Output\" contact to a \"DIGITAL BUS\" contact.",                // M24
};
constexpr int kMessageCount = sizeof kMessages / sizeof kMessages[0];

struct Cell {
    int limit;
    int message; // key into kMessages
};

constexpr Cell any{ConnectivityRule::kAny, 0};
constexpr Cell no{0, 0};
constexpr Cell no_(int message) { return {0, message}; }
constexpr Cell one_(int message) { return {1, message}; }
// Driver rows: every rule forbids the type with M3, except the rule it drives.
constexpr Cell D{0, 3};
constexpr Cell O{1, 3};

struct RuleRow {
    int firstType;
    int lastType;
    Cell cells[kRuleCount];
};

// maxContacts, the first row of the rules.
constexpr int kMaxContacts[kRuleCount] = {-1, -1, -1, 2, -1, -1, -1, -1, -1, 2};

constexpr RuleRow kRuleRows[] = {
    //          R0       R1       R2        R3        R4   R5   R6   R7   R8   R9
    {0, 0,   {any,     any,     any,      no_(12),  no,  no,  no,  no,  any, no_(12)}},
    {1, 1,   {any,     any,     no_(6),   no_(13),  no,  no,  any, no,  any, no_(13)}},
    {2, 2,   {any,     any,     no_(7),   one_(14), no,  no,  any, no,  any, no_(20)}},
    {3, 3,   {any,     any,     no_(8),   no_(15),  no,  no,  any, no,  any, no_(15)}},
    {4, 4,   {any,     any,     any,      no_(16),  no,  no,  any, no,  any, no_(21)}},
    {5, 5,   {any,     any,     no_(9),   no_(17),  no,  no,  any, no,  any, one_(22)}},
    {6, 6,   {no_(1),  no_(4),  no_(10),  no_(18),  no,  no,  any, no,  any, no_(23)}},
    {7, 7,   {no_(2),  no_(5),  no_(11),  no_(19),  no,  no,  any, any, any, no_(24)}},
    {8, 9,   {no,      no,      no,       no,       no,  no,  no,  no,  no,  no}},
    {10, 10, {O,       D,       D,        D,        D,   D,   D,   D,   D,   D}},
    {11, 11, {D,       O,       D,        D,        D,   D,   D,   D,   D,   D}},
    {12, 12, {D,       D,       O,        D,        D,   D,   D,   D,   D,   D}},
    {13, 13, {D,       D,       D,        O,        D,   D,   D,   D,   D,   O}},
    {14, 14, {D,       D,       D,        D,        D,   D,   O,   D,   D,   D}},
    {15, 15, {D,       D,       D,        D,        D,   D,   D,   D,   O,   D}},
    {16, 16, {D,       D,       D,        D,        D,   D,   D,   O,   D,   D}},
    {17, 19, {D,       D,       D,        D,        D,   D,   D,   D,   D,   D}},
    {20, 26, {no,      no,      no,       no,       any, any, no,  no,  no,  no}},
    {27, 27, {D,       D,       D,        D,        O,   D,   D,   D,   D,   D}},
    {28, 28, {D,       D,       D,        D,        D,   O,   D,   D,   D,   D}},
    {29, 32, {D,       D,       D,        D,        D,   D,   D,   D,   D,   D}},
    {33, 33, {no,      no,      no,       no,       no,  no,  no,  no,  no,  no}},
    {34, 38, {no,      no,      no,       no,       no,  no,  no,  no,  no,  no}},
};

// clang-format on

// The rows cover the types 0..38 once each, in order, and name only known messages.
constexpr bool TableIsComplete() {
    int next = 0;
    for (const RuleRow& row : kRuleRows) {
        if (row.firstType != next || row.lastType < row.firstType)
            return false;
        for (const Cell& cell : row.cells)
            if (cell.message < 0 || cell.message >= kMessageCount || cell.limit < -1)
                return false;
        next = row.lastType + 1;
    }
    return next == kContactTypeCount;
}
static_assert(TableIsComplete(), "the rule table must list every contact type 0..38 once");

const char* MessageOrGeneric(const char* message) {
    return message ? message : kInvalidConnectionMessage;
}

} // namespace

ConnectivityRuleSet WireConnectivity::BuiltInRuleSet() {
    ConnectivityRuleSet rules(kRuleCount);
    for (int r = 0; r < kRuleCount; ++r) {
        rules[r].maxContacts = kMaxContacts[r];
        rules[r].maxContactsMessage = nullptr;
        for (const RuleRow& row : kRuleRows)
            for (int t = row.firstType; t <= row.lastType; ++t) {
                rules[r].typeLimit[t] = row.cells[r].limit;
                rules[r].typeMessage[t] = kMessages[row.cells[r].message];
            }
    }
    return rules;
}

WireConnectivity::WireConnectivity() {
    m_ruleSets.push_back(BuiltInRuleSet());
    m_current = m_ruleSets.front();
}

std::string WireConnectivity::CheckConnection(const std::vector<Contact*>& contacts) const {
    for (const Contact* c : contacts)
        KV_ASSERT(c != nullptr);
    std::string m = CheckChipBoundaries(contacts);
    if (!m.empty())
        return m;
    m = CheckSingleDriver(contacts);
    if (!m.empty())
        return m;
    // The first rule that passes allows the net. Otherwise the answer is the
    // last specific message a rule gave, else the generic one.
    std::string result;
    for (const ConnectivityRule& rule : m_current) {
        std::string r = CheckRule(contacts, rule);
        if (r.empty())
            return {};
        if (r != kInvalidConnectionMessage || result.empty())
            result = r;
    }
    return result;
}

// A contact is outside when it is a chip pin or its owner (CAM, IO cell) lies
// on no chip. Contacts without an owner object take no part.
std::string WireConnectivity::CheckChipBoundaries(const std::vector<Contact*>& contacts) const {
    if (contacts.empty() || !contacts.front()->GetOwnerObject())
        return {};
    const Drawable* chip0 = contacts.front()->GetOwnerObject()->GetOwner();
    bool sameChip = true, allOutside = true, allInside = true, allPins = true;
    for (const Contact* c : contacts) {
        const Drawable* owner = c->GetOwnerObject();
        if (!owner)
            continue;
        const Drawable* ownerChip = owner->GetOwner();
        bool pin = IsChipPinContactType(c->GetContactType());
        bool outside = pin || !ownerChip;
        sameChip = sameChip && ownerChip == chip0;
        allOutside = allOutside && outside;
        allInside = allInside && !outside;
        allPins = allPins && pin;
    }
    if (!allInside && !allOutside)
        return "Cannot wire across chip boundaries.";
    if (allInside && sameChip)
        return {};
    if (allOutside)
        return allPins ? std::string() : "Cannot connect CAMs outside of chip boundaries.";
    return "Cannot wire across chip boundaries.";
}

std::string WireConnectivity::CheckSingleDriver(const std::vector<Contact*>& contacts) const {
    int drivers = 0;
    for (const Contact* c : contacts) {
        const Contact* driver = c->FindDrivingContact();
        if (driver && (driver == c || driver->GetObjectType() == kObjectGeneratorProbe))
            ++drivers;
    }
    if (drivers > 1)
        return "Cannot connect more than one output contact to the same equipotential.";
    return {};
}

std::string WireConnectivity::CheckRule(const std::vector<Contact*>& contacts,
                                        const ConnectivityRule& rule) {
    std::array<int, kContactTypeCount> count{};
    int unknown = 0; // types outside 0..38 (an unknown name in a file): no rule allows them
    for (const Contact* c : contacts) {
        int t = c->GetContactType();
        if (t >= 0 && t < kContactTypeCount)
            ++count[t];
        else
            ++unknown;
    }
    // The highest exceeded type decides the wording; a rule speaks with its own
    // wording only when its driver is on the net.
    const char* m = nullptr;
    bool driverPresent = false;
    for (int t = 0; t < kContactTypeCount; ++t) {
        int limit = rule.typeLimit[t];
        if (limit == ConnectivityRule::kAny)
            continue;
        if (count[t] > limit)
            m = MessageOrGeneric(rule.typeMessage[t]);
        else if (count[t] > 0 && IsOutputContactType(t))
            driverPresent = true;
    }
    if (unknown > 0)
        m = kInvalidConnectionMessage;
    std::string result = m ? m : "";
    if (!driverPresent && !result.empty())
        result = kInvalidConnectionMessage;
    if ((result.empty() || result == kInvalidConnectionMessage) &&
        rule.maxContacts != ConnectivityRule::kAny &&
        static_cast<int>(contacts.size()) > rule.maxContacts)
        result = MessageOrGeneric(rule.maxContactsMessage);
    return result;
}
