// The connectivity rules: contact sets -> allowed or the exact refusal.
#include "wiring/tests/WiringTestSupport.h"

namespace {

// The system's refusals, as the user reads them.
const char* const kM1 = "\"OUTPUT CONTACT\" cannot connect to \"COMP BUS INPUT CONTACT\"";
const char* const kM2 = "\"OUTPUT CONTACT\" cannot connect to \"DIGITAL BUS INPUT CONTACT\"";
const char* const kM3 = "Cannot connect more than one output contact to the same equipotential.";
const char* const kM4 = "\"IOCELL OUTPUT CONTACT\" cannot connect to \"COMP BUS INPUT CONTACT\"";
const char* const kM5 = "\"IOCELL OUTPUT CONTACT\" cannot connect to \"DIGITAL BUS INPUT CONTACT\"";
const char* const kM6 = "Cannot connect a DC voltage source to a \"COMP1 INPUT\" contact.";
const char* const kM7 = "Cannot connect a DC voltage source to an \"OUTPUT CELL INPUT\" contact.";
const char* const kM8 = "Cannot connect a DC voltage source to an \"INPUT CELL INPUT\" contact.";
const char* const kM9 = "DC voltage source cannot connect to \"SAR INPUT CONTACT\"";
const char* const kM10 = "DC voltage source cannot connect to \"COMP BUS INPUT CONTACT\"";
const char* const kM11 = "DC voltage source cannot connect to \"DIGITAL BUS INPUT CONTACT\"";
const char* const kM12 = "Cannot connect a \"SAR Output\" contact to a CAM \"INPUT\" contact.";
// The tests compare whole strings, so articles and capitals count: this text says "an "SAR
// Output"" where kM12 says "a "SAR Output"". Changing one word here or in the rules makes the
// matching rows fail.
const char* const kM13 = "Cannot connect an \"SAR Output\" contact to a \"COMP1 INPUT\" contact.";
// R3's wording for a second output cell input. Like kM16 to kM19 it is expected only when R3 is
// run by itself; in the whole check R9 either replaces it (kM20 here) or, for a single SAR input,
// allows the set.
const char* const kM14 =
    "Can only connect a single \"SAR Output\" contact to a single \"OUTPUT CELL INPUT\" contact.";
const char* const kM15 =
    "Cannot connect a \"SAR Output\" contact to a \"INPUT CELL INPUT\" contact.";
const char* const kM16 = "Cannot connect a \"SAR Output\" contact to a \"COMP2 INPUT\" contact.";
const char* const kM17 = "Cannot connect a \"SAR Output\" contact to a \"SAR INPUT\" contact.";
const char* const kM18 = "Cannot connect a \"SAR Output\" contact to a \"COMPBUS INPUT\" contact.";
const char* const kM19 =
    "Cannot connect a \"SAR Output\" contact to a \"DIGITAL BUS INPUT\" contact.";
const char* const kM20 =
    "Cannot connect a \"SAR Output\" contact to an \"OUTPUT CELL INPUT\" contact.";
const char* const kM21 = "Cannot connect a \"SAR Output\" contact to a \"COMP2\" contact.";
const char* const kM22 =
    "Cannot only connect a single \"SAR Output\" contact to an \"SAR Input\" contact.";
const char* const kM23 = "Cannot connect a \"SAR Output\" contact to a \"COMP BUS\" contact.";
const char* const kM24 = "Cannot connect a \"SAR Output\" contact to a \"DIGITAL BUS\" contact.";
const char* const kInvalid = "Invalid Connection.";
const char* const kAcross = "Cannot wire across chip boundaries.";
const char* const kOutside = "Cannot connect CAMs outside of chip boundaries.";
const char* const kAllowed = "";

// Where a contact sits.
enum Place {
    // A contact placed here is owned by the CAM, and the CAM by the chip. A pin (PinA) is owned by
    // the chip directly. The boundary check tells the two apart: OUTPUT at A with PIN_IN at PinA
    // gives kAcross although the chip is the same.
    A,       // a CAM on chip A
    B,       // a CAM on chip B
    PinA,    // a pin of chip A
    PinB,    // a pin of chip B
    // Differs from NoOwner: here the contact has an owner, and it is the CAM that has none. Two
    // Loose contacts give kOutside, while a NoOwner contact in first place switches the boundary
    // check off.
    Loose,   // a CAM on no chip
    NoOwner, // a contact of no object
};

struct Pin {
    int type;
    // The default puts every contact of a row on the same CAM, so a row that lists only types
    // passes the boundary check and tests the driver check and the rules.
    Place place = A;
};

struct Case {
    const char* what;
    std::vector<Pin> contacts;
    const char* expected;
};

// Contact types by name, as the rules are read.
enum : int {
    // Unscoped with int beneath, so a name can fill Pin::type inside braces and index typeLimit
    // and typeMessage without a cast. The values are the contact types themselves and must stay
    // equal to those the rules use.
    INPUT = 0,
    COMP1 = 1,
    OUTCELL_IN = 2,
    INCELL_IN = 3,
    COMP2 = 4,
    SAR_IN = 5,
    COMPBUS = 6,
    DIGBUS_IN = 7,
    SPARE_IN = 8,
    OUTPUT = 10,
    INCELL_OUT = 11,
    VDC = 12,
    SAR = 13,
    COMPARATOR = 14,
    COMPA = 15,
    DIGITAL_OUT = 16,
    SPARE_OUT = 17,
    PIN_IN = 20,
    PIN_NULL_IN = 21,
    PIN_SPARE_IN = 26,
    PIN_OUT = 27,
    PIN_INCELL_OUT = 28,
    PIN_SPARE_OUT = 32,
    NODE = 33,
    SPECIAL = 34,
    // One such contact turns the answer into kInvalid even where the rest of the set has a worded
    // refusal: OUTPUT with COMPBUS gives kM1, and adding this type gives kInvalid.
    UNKNOWN = 39,
};

// Holds two chips with a CAM on each, a CAM without a chip, and the contacts a row asks for. Tests
// describe contacts as Pin values; Make turns them into objects, and the answers come from
// WireConnectivity, either through the whole check or through one of its parts.
class ConnectivityTest : public WiringTest {
protected:
    void SetUp() override {
        WiringTest::SetUp();
        chipA = std::make_unique<chip>(0, 0.0, 0.0);
        chipB = std::make_unique<chip>(0, 100.0, 0.0);
        camA = std::make_unique<CAMg>("camA", nullptr);
        camB = std::make_unique<CAMg>("camB", nullptr);
        // Gets no SetOwner call below, and that is what makes it the Loose place.
        camLoose = std::make_unique<CAMg>("camLoose", nullptr);
        camA->SetOwner(chipA.get());
        camB->SetOwner(chipB.get());
    }

    // Maps a place to the object that is passed to the contact as its owner. The switch has no
    // default, so a compiler that reports unhandled enumerators can point out a new Place; the
    // return after it serves values outside the enumeration.
    Drawable* OwnerOf(Place p) {
        switch (p) {
        case A:
            return camA.get();
        case B:
            return camB.get();
        case PinA:
            return chipA.get();
        case PinB:
            return chipB.get();
        case Loose:
            return camLoose.get();
        case NoOwner:
            return nullptr;
        }
        return nullptr;
    }

    // The fixture keeps ownership in made and the caller gets plain pointers in the order of pins.
    // They stay valid while made grows, since only the unique_ptrs move, and end at made.clear(),
    // so a row must be checked before the next clear.
    std::vector<Contact*> Make(const std::vector<Pin>& pins) {
        std::vector<Contact*> out;
        for (const Pin& p : pins) {
            made.push_back(std::make_unique<Contact>("c", OwnerOf(p.place), p.type));
            out.push_back(made.back().get());
        }
        return out;
    }

    // The nets as they answer: an output contact drives its own net; other
    // contacts are driven as the test says.
    void InstallNets() {
        // The lambda captures the fixture and reads drivenBy at each call, so a test can change
        // the map between rows without installing again. It must not be called once the fixture is
        // gone.
        Singleton<ContactNetServices>::Instance().findDrivingContact =
            [this](const Contact& c) -> Contact* {
            // The map is asked first, so an entry overrides the default even for an output
            // contact.
            auto it = drivenBy.find(&c);
            if (it != drivenBy.end())
                return it->second;
            return c.IsOutputType() ? const_cast<Contact*>(&c) : nullptr;
        };
    }

    // Runs the whole check: the chip boundaries come before the single driver, as OUTPUT at A with
    // OUTPUT at B gives kAcross and not kM3, and the rules word what is left.
    std::string Check(const std::vector<Pin>& pins) {
        return Singleton<WireConnectivity>::Instance().CheckConnection(Make(pins));
    }

    // Members are destroyed in reverse order: first the map of plain pointers, then the contacts,
    // then the CAMs, then the chips. Each object thus goes before the owner it was given; keep
    // this order when adding members.
    std::unique_ptr<chip> chipA, chipB;
    std::unique_ptr<CAMg> camA, camB, camLoose;
    std::vector<std::unique_ptr<Contact>> made;
    std::map<const Contact*, Contact*> drivenBy;
};

// One rule that accepts a set is enough: SAR with SAR_IN is refused by R3 (kM17) but allowed by
// R9, so the answer is kAllowed. If both refuse, the later wording stands: SAR with COMP2 gets
// kM16 from R3, then kM21 from R9, and answers kM21.
const Case kCases[] = {
    // Nets without a driver and nets with one.
    {"empty list", {}, kAllowed},
    {"CAM inputs only (R0)", {{INPUT}, {INPUT}, {INPUT}}, kAllowed},
    {"one output, many inputs (R0)", {{OUTPUT}, {INPUT}, {INPUT}, {COMP1}, {COMP2}}, kAllowed},
    {"output with every in-chip input R0 allows",
     {{OUTPUT}, {OUTCELL_IN}, {INCELL_IN}, {SAR_IN}},
     kAllowed},
    {"second output: single driver", {{OUTPUT}, {INPUT}, {OUTPUT}}, kM3},
    {"output and DC source: single driver", {{OUTPUT}, {VDC}}, kM3},
    {"output and comparator: single driver", {{COMPARATOR}, {OUTPUT}}, kM3},
    {"two outside outputs: single driver", {{PIN_OUT, PinA}, {PIN_INCELL_OUT, PinA}}, kM3},
    // R0 and R1 wordings.
    {"output to comp bus (R0)", {{OUTPUT}, {COMPBUS}}, kM1},
    {"output to digital bus (R0)", {{OUTPUT}, {DIGBUS_IN}}, kM2},
    {"output to both buses: the higher type words it", {{OUTPUT}, {DIGBUS_IN}, {COMPBUS}}, kM2},
    {"in-cell output with inputs (R1)", {{INCELL_OUT}, {INPUT}, {COMP1}, {OUTCELL_IN}}, kAllowed},
    {"in-cell output to comp bus (R1)", {{INCELL_OUT}, {COMPBUS}}, kM4},
    {"in-cell output to digital bus (R1)", {{INCELL_OUT}, {DIGBUS_IN}}, kM5},
    // R2: the DC voltage source.
    {"DC source to CAM inputs and COMP2 (R2)", {{VDC}, {INPUT}, {COMP2}}, kAllowed},
    {"DC source to COMP1 (R2)", {{VDC}, {COMP1}}, kM6},
    {"DC source to output cell input (R2)", {{VDC}, {OUTCELL_IN}}, kM7},
    {"DC source to input cell input (R2)", {{VDC}, {INCELL_IN}}, kM8},
    {"DC source to SAR input (R2)", {{VDC}, {SAR_IN}}, kM9},
    {"DC source to comp bus (R2)", {{VDC}, {COMPBUS}}, kM10},
    {"DC source to digital bus (R2)", {{VDC}, {DIGBUS_IN}}, kM11},
    {"DC source to a spare input: no rule words it", {{VDC}, {SPARE_IN}}, kInvalid},
    // R3 and R9: the SAR output.
    {"SAR alone", {{SAR}}, kAllowed},
    {"SAR to one output cell input (R3)", {{SAR}, {OUTCELL_IN}}, kAllowed},
    {"SAR to two output cell inputs: R9's M20 after R3's M14",
     {{SAR}, {OUTCELL_IN}, {OUTCELL_IN}},
     kM20},
    {"SAR to one SAR input (R9)", {{SAR}, {SAR_IN}}, kAllowed},
    {"SAR to two SAR inputs (R9)", {{SAR}, {SAR_IN}, {SAR_IN}}, kM22},
    {"SAR to a CAM input (R3, R9)", {{SAR}, {INPUT}}, kM12},
    {"SAR to COMP1 (R3, R9)", {{SAR}, {COMP1}}, kM13},
    {"SAR to input cell input (R3, R9)", {{SAR}, {INCELL_IN}}, kM15},
    {"SAR to COMP2 (R9 after R3's M16)", {{SAR}, {COMP2}}, kM21},
    {"SAR to comp bus (R9 after R3's M18)", {{SAR}, {COMPBUS}}, kM23},
    {"SAR to digital bus (R9 after R3's M19)", {{SAR}, {DIGBUS_IN}}, kM24},
    {"SAR to output cell input and SAR input", {{SAR}, {OUTCELL_IN}, {SAR_IN}}, kM20},
    // R4 and R5: outside-chip outputs and the chip's input pins.
    {"output pin with every input pin (R4)",
     {{PIN_OUT, PinA}, {PIN_IN, PinA}, {PIN_NULL_IN, PinA}, {PIN_SPARE_IN, PinA}},
     kAllowed},
    {"input-cell output pin with input pins (R5)",
     {{PIN_INCELL_OUT, PinA}, {PIN_IN, PinB}, {PIN_IN, PinA}},
     kAllowed},
    {"input pins only (R4)", {{PIN_IN, PinA}, {PIN_IN, PinB}}, kAllowed},
    {"spare outside output alone", {{PIN_SPARE_OUT, PinA}}, kInvalid},
    // R6, R7, R8.
    {"comparator to inputs 1..7 (R6)",
     {{COMPARATOR}, {COMP1}, {OUTCELL_IN}, {INCELL_IN}, {COMP2}, {SAR_IN}, {COMPBUS}, {DIGBUS_IN}},
     kAllowed},
    {"comparator to a CAM input: no rule words it", {{COMPARATOR}, {INPUT}}, kInvalid},
    {"digital output to digital bus (R7)", {{DIGITAL_OUT}, {DIGBUS_IN}}, kAllowed},
    {"digital output to a CAM input", {{DIGITAL_OUT}, {INPUT}}, kInvalid},
    {"COMPA to inputs 0..7 (R8)",
     {{COMPA},
      {INPUT},
      {COMP1},
      {OUTCELL_IN},
      {INCELL_IN},
      {COMP2},
      {SAR_IN},
      {COMPBUS},
      {DIGBUS_IN}},
     kAllowed},
    {"COMPA to a spare input", {{COMPA}, {SPARE_IN}}, kInvalid},
    {"spare output alone", {{SPARE_OUT}}, kInvalid},
    // Types no rule allows.
    {"a wire node in the list", {{OUTPUT}, {NODE}}, kInvalid},
    {"a spare special contact", {{INPUT}, {SPECIAL}}, kInvalid},
    {"an unknown type (39)", {{INPUT}, {UNKNOWN}}, kInvalid},
    {"an unknown type with a worded refusal", {{OUTPUT}, {COMPBUS}, {UNKNOWN}}, kInvalid},
    // Chip boundaries.
    {"inputs on two chips", {{INPUT, A}, {INPUT, B}}, kAcross},
    {"output on chip A, input on chip B", {{OUTPUT, A}, {INPUT, B}}, kAcross},
    {"CAM contact and pin of the same chip", {{OUTPUT, A}, {PIN_IN, PinA}}, kAcross},
    {"pin first, CAM contact second", {{PIN_OUT, PinA}, {INPUT, A}}, kAcross},
    {"pins of two chips", {{PIN_OUT, PinA}, {PIN_IN, PinB}}, kAllowed},
    {"CAMs on no chip", {{OUTPUT, Loose}, {INPUT, Loose}}, kOutside},
    {"CAM on no chip and a pin", {{INPUT, Loose}, {PIN_IN, PinA}}, kOutside},
    {"CAM on no chip and a CAM on a chip", {{INPUT, A}, {INPUT, Loose}}, kAcross},
    {"first contact of no object: boundaries not checked",
     {{INPUT, NoOwner}, {INPUT, A}, {INPUT, B}},
     kAllowed},
    {"a later contact of no object takes no part", {{INPUT, A}, {INPUT, NoOwner}}, kAllowed},
    {"boundaries before the driver check", {{OUTPUT, A}, {OUTPUT, B}}, kAcross},
};

TEST_F(ConnectivityTest, ContactSetsGiveTheirAnswer) {
    // Needed for the single-driver rows: without a driver lookup, two OUTPUT contacts pass that
    // check and end in kInvalid instead of kM3.
    InstallNets();
    for (const Case& c : kCases) {
        made.clear();
        EXPECT_EQ(Check(c.contacts), c.expected) << c.what;
    }
}

// Without nets no contact has a driver: two outputs fail only the rules.
TEST_F(ConnectivityTest, WithoutNetsTheRulesAnswer) {
    // OUTPUT with VDC still gives kM3 because R0 sets a limit of 0 on VDC and words it so. Two
    // OUTPUTs exceed R0's limit of 1 on its own driver; the driver then counts as absent and the
    // generic refusal is left.
    const Case cases[] = {
        {"two outputs: no rule sees its driver", {{OUTPUT}, {OUTPUT}}, kInvalid},
        {"output and DC source: R0 words it", {{OUTPUT}, {VDC}}, kM3},
        {"one output and inputs", {{OUTPUT}, {INPUT}}, kAllowed},
    };
    for (const Case& c : cases) {
        made.clear();
        EXPECT_EQ(Check(c.contacts), c.expected) << c.what;
    }
}

TEST_F(ConnectivityTest, SingleDriverCountsSelfDriversAndGeneratorProbes) {
    InstallNets();
    Contact probe("probe", nullptr, PIN_IN);
    probe.SetObjectType(kObjectGeneratorProbe);
    Contact otherOutput("out", camA.get(), OUTPUT);
    struct Row {
        const char* what;
        // Needs one entry for each of the two pins, as the loop below indexes it by contact. A
        // null entry is not put in the map, so the lookup falls back to its default, which is no
        // driver for an input pin.
        std::vector<Contact*> drivers; // what drives each of two input pins
        const char* expected;
    };
    // The count goes by driven contacts, not by different drivers: the same probe behind both pins
    // counts twice and gives kM3. The OUTPUT behind both pins is neither a probe nor one of the
    // contacts checked, so it adds nothing.
    const Row rows[] = {
        {"two pins fed by generator probes", {&probe, &probe}, kM3},
        {"one pin fed by a probe", {&probe, nullptr}, kAllowed},
        {"both driven by another contact (not counted)", {&otherOutput, &otherOutput}, kAllowed},
    };
    for (const Row& row : rows) {
        made.clear();
        // The map is keyed by address, and a new contact may get the address of one just freed. An
        // entry left from the row before could then give it a driver the row did not ask for.
        drivenBy.clear();
        std::vector<Contact*> contacts = Make({{PIN_IN, PinA}, {PIN_IN, PinA}});
        for (std::size_t i = 0; i < contacts.size(); ++i)
            if (row.drivers[i])
                drivenBy[contacts[i]] = row.drivers[i];
        EXPECT_EQ(Singleton<WireConnectivity>::Instance().CheckSingleDriver(contacts), row.expected)
            << row.what;
    }
}

// One rule on its own: the wording of each rule, also where a later rule's
// wording wins in the whole check.
TEST_F(ConnectivityTest, EachRuleWordsItsRefusals) {
    // A row's rule number is the index into this set, so the order of the rules is part of what is
    // tested.
    const ConnectivityRuleSet& rules = Singleton<WireConnectivity>::Instance().GetCurrentRuleSet();
    struct Row {
        int rule;
        std::vector<Pin> contacts;
        const char* expected;
    };
    // R3 with SAR and two OUTCELL_IN has three contacts, above its maxContacts of 2, yet answers
    // kM14: a worded type refusal stands before the limit on all contacts. Pin types sit on camA
    // here by default, which has no effect because CheckRule runs without the boundary check.
    const Row rows[] = {
        {0, {{OUTPUT}, {INPUT}}, kAllowed},
        {0, {{OUTPUT}, {COMPBUS}}, kM1},
        {0, {{VDC}, {INPUT}}, kInvalid}, // R0's driver is absent
        {1, {{INCELL_OUT}, {COMPBUS}}, kM4},
        {2, {{VDC}, {COMP1}}, kM6},
        {3, {{SAR}, {OUTCELL_IN}}, kAllowed},
        {3, {{SAR}, {OUTCELL_IN}, {OUTCELL_IN}}, kM14},
        {3, {{SAR}, {COMP2}}, kM16},
        {3, {{SAR}, {SAR_IN}}, kM17},
        {3, {{SAR}, {COMPBUS}}, kM18},
        {3, {{SAR}, {DIGBUS_IN}}, kM19},
        {3, {{SAR}, {SAR}}, kInvalid}, // two drivers: the driver counts as absent
        {4, {{PIN_OUT}, {PIN_IN}}, kAllowed},
        {4, {{PIN_OUT}, {INPUT}}, kInvalid}, // limit 0 without a message
        {5, {{PIN_INCELL_OUT}, {PIN_OUT}}, kM3},
        {6, {{COMPARATOR}, {COMPBUS}}, kAllowed},
        {7, {{DIGITAL_OUT}, {COMPBUS}}, kInvalid},
        {8, {{COMPA}, {OUTPUT}}, kM3},
        {9, {{SAR}, {OUTCELL_IN}}, kM20},
        {9, {{SAR}, {SAR_IN}}, kAllowed},
        {9, {{SAR}, {COMP2}}, kM21},
    };
    for (const Row& row : rows) {
        made.clear();
        EXPECT_EQ(WireConnectivity::CheckRule(Make(row.contacts), rules[row.rule]), row.expected)
            << "R" << row.rule;
    }
}

// The limit on all contacts: it applies when the types pass or only the
// generic refusal stands, with the rule's message or the generic one.
TEST_F(ConnectivityTest, MaxContactsLimit) {
    ConnectivityRule open; // every type any number
    open.maxContacts = 2;
    // Each rule is a copy of the one before as it stands at that moment, so the order of these
    // lines matters: worded and typed both take the limit of 2, typed also takes "too many", and
    // open stays without a message.
    ConnectivityRule worded = open;
    worded.maxContactsMessage = "too many";
    ConnectivityRule typed = worded; // OUTPUT at most 1, worded
    typed.typeLimit[OUTPUT] = 1;
    typed.typeMessage[OUTPUT] = "one output";
    typed.typeLimit[INPUT] = 1;
    typed.typeMessage[INPUT] = "one input";
    struct Row {
        const char* what;
        const ConnectivityRule* rule;
        std::vector<Pin> contacts;
        const char* expected;
    };
    // For typed, two INPUTs and a COMP1 have no driver, so the exceeded INPUT limit gives only the
    // generic refusal, and 3 contacts over 2 replace it with "too many". With one OUTPUT the
    // driver is there, and "one input" stands although the count is again 3.
    const Row rows[] = {
        {"at the limit", &open, {{INPUT}, {INPUT}}, kAllowed},
        {"over it, no message", &open, {{INPUT}, {INPUT}, {INPUT}}, kInvalid},
        {"over it, worded", &worded, {{INPUT}, {INPUT}, {INPUT}}, "too many"},
        {"generic refusal replaced by the limit's",
         &typed,
         {{INPUT}, {INPUT}, {COMP1}},
         "too many"},
        {"no driver: the limit's message",
         &typed,
         {{OUTPUT}, {OUTPUT}, {INPUT}, {INPUT}},
         "too many"},
        {"a worded refusal with its driver stands",
         &typed,
         {{OUTPUT}, {INPUT}, {INPUT}},
         "one input"},
    };
    for (const Row& row : rows) {
        made.clear();
        EXPECT_EQ(WireConnectivity::CheckRule(Make(row.contacts), *row.rule), row.expected)
            << row.what;
    }
}

TEST_F(ConnectivityTest, BuiltInTableHasOneDriverPerRule) {
    const WireConnectivity& wc = Singleton<WireConnectivity>::Instance();
    // The size checks are ASSERTs because the code below calls front() and indexes ten rules;
    // going on after a wrong size could read past the end.
    ASSERT_EQ(wc.GetRuleSets().size(), 1u);
    const ConnectivityRuleSet& rules = wc.GetCurrentRuleSet();
    ASSERT_EQ(rules.size(), 10u);
    // Indexed by rule number. SAR stands at both 3 and 9, which is why a SAR set can get two
    // different wordings.
    const int drivers[10] = {OUTPUT,         INCELL_OUT, VDC,         SAR,   PIN_OUT,
                             PIN_INCELL_OUT, COMPARATOR, DIGITAL_OUT, COMPA, SAR};
    // A value of -1 sets no limit: R0 accepts one OUTPUT with four inputs. The 2 in R3 and R9
    // leaves room for the SAR output and one partner.
    const int maxContacts[10] = {-1, -1, -1, 2, -1, -1, -1, -1, -1, 2};
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(rules[r].maxContacts, maxContacts[r]) << "R" << r;
        EXPECT_EQ(rules[r].maxContactsMessage, nullptr) << "R" << r;
        for (int t = 0; t < kContactTypeCount; ++t) {
            if (IsOutputContactType(t)) {
                // The driver's own type carries kM3 too, but a rule run alone does not answer with
                // it when that type comes twice: SAR with SAR under R3 gives kInvalid.
                EXPECT_EQ(rules[r].typeLimit[t], t == drivers[r] ? 1 : 0) << "R" << r << " t" << t;
                EXPECT_STREQ(rules[r].typeMessage[t], kM3) << "R" << r << " t" << t;
            }
            // With a limit of 0 in all ten rules, a set that holds one of these types cannot be
            // allowed by the rules. Type 9 has no name in the enumeration above.
            if (t == NODE || t >= SPECIAL || t == SPARE_IN || t == 9) {
                EXPECT_EQ(rules[r].typeLimit[t], 0) << "R" << r << " t" << t;
            }
        }
    }
    // The current set is a copy of set 0.
    EXPECT_NE(&wc.GetCurrentRuleSet(), &wc.GetRuleSets().front());
    EXPECT_EQ(WireConnectivity::BuiltInRuleSet().size(), 10u);
}

} // namespace
