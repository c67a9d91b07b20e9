/*
 * Covers contacts, the per-clock value histories behind them, and the wires that join them. Values
 * reach a contact from its own output, a probe, a linked object or a driving contact, and the
 * tests switch these on one at a time. Finding a driver is left to a function in the
 * ContactNetServices singleton, which tests install and must reset themselves. Wires and contacts
 * are also tested when one of them disappears first and when ids change during a paste.
 */
#include <cmath>
#include <set>
#include <tuple>

#include "CircuitTestSupport.h"
#include "circuit/ClockedVariableSet.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "circuit/wire.h"
#include "foundation/GenericVariable.h"
#include "foundation/testing/DecimalCommaLocale.h"

namespace {

using ContactTest = CircuitTest;

TEST_F(ContactTest, TypeNamesAndClasses) {
    struct Row {
        int type;
        const char* name;
        bool input, output, pin;
    };
    // The rows sit at the edges of the type ranges. Spare types do not all behave alike: 8 belongs
    // to no class and 26 is a pin but not an input, while 19 and 32 still count as outputs.
    const Row rows[] = {
        {0, "INPUT_CONTACT", true, false, false},
        {7, "IOCELL_INCHIP_DIGITALBUS_INPUT_CONTACT", true, false, false},
        {8, "SPARE_INPUT_CONTACT_1", false, false, false},
        {10, "OUTPUT_CONTACT", false, true, false},
        {15, "COMPA_OUTPUT", false, true, false},
        {19, "SPARE_OUTPUT_CONTACT_3", false, true, false},
        {20, "INPUT_IOCELL_OUTSIDECHIP_INPUT_CONTACT", true, false, true},
        {21, "NULL_INPUT_IOCELL_OUTSIDECHIP_INPUT_CONTACT", true, false, true},
        {26, "SPARE_OUTSIDECHIP_INPUT_CONTACT_5", false, false, true},
        {27, "OUTPUT_IOCELL_OUTSIDECHIP_OUTPUT_CONTACT", false, true, true},
        {32, "SPARE_OUTSIDECHIP_OUTPUT_CONTACT_4", false, true, true},
        {33, "NODE_CONTACT_TYPE", false, false, false},
        {38, "SPARE_SPECIAL_CONTACT_5", false, false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ContactTypeName(r.type), r.name);
        EXPECT_EQ(ContactTypeFromName(r.name), r.type);
        EXPECT_EQ(IsInputContactType(r.type), r.input) << r.type;
        EXPECT_EQ(IsOutputContactType(r.type), r.output) << r.type;
        EXPECT_EQ(IsChipPinContactType(r.type), r.pin) << r.type;
    }
    std::set<std::string> names;
    for (int t = 0; t < kContactTypeCount; ++t)
        names.insert(ContactTypeName(t));
    EXPECT_EQ(names.size(), 39u); // no duplicates, none empty
    EXPECT_EQ(names.count(""), 0u);
    EXPECT_EQ(ContactTypeName(39), "");
    EXPECT_EQ(ContactTypeName(-1), "");
    EXPECT_EQ(ContactTypeFromName("input_contact"), kUnknownContactType);
    EXPECT_TRUE(IsType20Or21(20));
    EXPECT_FALSE(IsType20Or21(22));
}

TEST_F(ContactTest, DeclarationTexts) {
    // One flag per clock, CLOCKA to CLOCKF; only flagged clocks are written out.
    const int clocksAC[6] = {1, 0, 1, 0, 0, 0};
    ClockedVariableSet out("Out", 0.5);
    // Clock values are set by ids 116 to 121, one for each of CLOCKA to CLOCKF, so 118 is the
    // third clock.
    out.SetClockValue(118, -1.25); // CLOCKC index 0
    std::string text = "// decl\n";
    // Text is appended, so the first line survives. The index range excludes its end: two clocks
    // with indexes 0 to 2 give 6 lines.
    EXPECT_EQ(out.WriteDeclarations(text, clocksAC, 0, 3), 6);
    EXPECT_EQ(text, "// decl\n"
                    "double Out_CLOCKA_0 = 0.500000;\n"
                    "double Out_CLOCKA_1 = 0.500000;\n"
                    "double Out_CLOCKA_2 = 0.500000;\n"
                    "double Out_CLOCKC_0 = -1.250000;\n"
                    "double Out_CLOCKC_1 = 0.500000;\n"
                    "double Out_CLOCKC_2 = 0.500000;\n");
    const int clockF[6] = {0, 0, 0, 0, 0, 1};
    // An int initial value makes an int set: numbers are written without decimals, though the
    // declared type in the text is still double.
    ClockedVariableSet count("count", 3);
    count.SetClockValue(121, 7);
    // The tick on clock 5 moves the 7 to index 1, the 8 then takes index 0, and index 2 still has
    // the initial 3.
    count.Tick(5);
    count.SetClockValue(121, 8);
    std::string ints;
    EXPECT_EQ(count.WriteDeclarations(ints, clockF, 0, 3), 3);
    EXPECT_EQ(ints, "double count_CLOCKF_0 = 8;\n"
                    "double count_CLOCKF_1 = 7;\n"
                    "double count_CLOCKF_2 = 3;\n");
    std::string none;
    EXPECT_EQ(count.WriteDeclarations(none, clockF, 1, 1), 0);
    EXPECT_EQ(count.WriteDeclarations(none, clockF, -4, 99), 3); // clamped to 0..2
    EXPECT_FALSE(count.SetClockValue(115, 1));
    EXPECT_FALSE(count.SetClockValue(122, 1));
    // An int set keeps what an int can hold; a name of any length is written whole.
    const int clockA[6] = {1, 0, 0, 0, 0, 0};
    std::string longName(600, 'n');
    ClockedVariableSet big(longName, 0);
    struct Row {
        double value;
        const char* written;
    };
    // Values are limited to the int range and cut toward zero, so -7.9 becomes -7, and NaN becomes
    // 0. Converting such values directly would be undefined behaviour in C++.
    for (Row r : {Row{1e300, "2147483647"}, Row{-1e300, "-2147483648"}, Row{-7.9, "-7"},
                  Row{std::nan(""), "0"}}) {
        ASSERT_TRUE(big.SetClockValue(116, r.value));
        std::string line;
        EXPECT_EQ(big.WriteDeclarations(line, clockA, 0, 1), 1);
        EXPECT_EQ(line, "double " + longName + "_CLOCKA_0 = " + r.written + ";\n");
    }
}

// The declarations are EvalX program text: a decimal comma in the process locale (a German
// desktop) must not turn "0.5" into "0,5", which the program would read as two numbers.
TEST_F(ContactTest, DeclarationTextsIgnoreADecimalCommaLocale) {
    const int clockB[6] = {0, 1, 0, 0, 0, 0};
    ClockedVariableSet out("Out", 0.5);
    out.SetClockValue(117, -1.25); // CLOCKB index 0
    std::string text;
    {
        // The locale applies only inside this block, so the text is written under it and compared
        // after it has ended.
        kvtest::DecimalCommaLocale comma;
        if (!comma.active)
            GTEST_SKIP() << "no decimal-comma locale on this machine";
        out.WriteDeclarations(text, clockB, 0, 2);
    }
    EXPECT_EQ(text, "double Out_CLOCKB_0 = -1.250000;\n"
                    "double Out_CLOCKB_1 = 0.500000;\n");
}

// Each tick of a clock moves its values one index back: after two ticks index 2 holds the
// value two ticks back. Other clocks keep theirs; Reset brings back the initial value.
TEST_F(ContactTest, TicksMoveValuesBackPerClock) {
    ClockedVariableSet v("Out", 0.5);
    ASSERT_TRUE(v.SetClockValue(116, 1.0)); // CLOCKA
    v.Tick(0);
    ASSERT_TRUE(v.SetClockValue(116, 2.0));
    v.Tick(0);
    ASSERT_TRUE(v.SetClockValue(116, 3.0));
    ASSERT_TRUE(v.SetClockValue(121, -1.0)); // CLOCKF, never ticked
    // Clock 0 took 1, 2 and 3 with a tick between them, so it reads 3, 2, 1 from the newest back.
    // Clocks that were not set read the initial 0.5, whereas a clock or index out of range reads
    // 0.0.
    static const struct {
        int clock, index;
        double value;
    } rows[] = {{0, 0, 3.0}, {0, 1, 2.0}, {0, 2, 1.0}, {5, 0, -1.0}, {5, 1, 0.5}, {5, 2, 0.5},
                {1, 0, 0.5}, {0, 3, 0.0}, {0, -1, 0.0}, {6, 0, 0.0}, {-1, 0, 0.0}};
    for (const auto& r : rows)
        EXPECT_EQ(v.GetValue(r.clock, r.index), r.value) << r.clock << " " << r.index;
    v.Tick(6);  // no such clock: nothing moves
    v.Tick(-1);
    EXPECT_EQ(v.GetValue(0, 2), 1.0);
    // A tick copies index 0 instead of clearing it: 3, 2, 1 becomes 3, 3, 2.
    v.Tick(0); // the oldest value is dropped
    EXPECT_EQ(v.GetValue(0, 2), 2.0);
    EXPECT_EQ(v.GetValue(0, 1), 3.0);
    EXPECT_EQ(v.GetValue(0, 0), 3.0);
    v.Reset();
    for (int clock = 0; clock < 6; ++clock)
        for (int index = 0; index < 3; ++index)
            EXPECT_EQ(v.GetValue(clock, index), 0.5);
}

TEST_F(ContactTest, StoreValuesNamesByClockAndIndex) {
    const int clocksB[6] = {0, 1, 0, 0, 0, 0};
    ClockedVariableSet in("In", 2.0);
    GenericVariableList list;
    EXPECT_EQ(in.StoreValues("", list, clocksB, 0, 2), 2);
    // A given name replaces the set's own in the stored variable, so this one is Input1_CLOCKB_2
    // and not In_CLOCKB_2.
    EXPECT_EQ(in.StoreValues("Input1", list, clocksB, 2, 3), 1);
    double v = 0;
    EXPECT_TRUE(list.GetDouble("In_CLOCKB_0", v));
    EXPECT_TRUE(list.GetDouble("In_CLOCKB_1", v));
    EXPECT_TRUE(list.GetDouble("Input1_CLOCKB_2", v));
    EXPECT_DOUBLE_EQ(v, 2.0);
    EXPECT_EQ(list.GetCount(), 3);
    ClockedVariableSet n("n", 4);
    EXPECT_EQ(n.StoreValues("", list, clocksB, 0, 1), 1);
    int i = 0;
    // An int set stores int variables, which is why this reads with GetInt.
    EXPECT_TRUE(list.GetInt("n_CLOCKB_0", i));
    EXPECT_EQ(i, 4);
}

TEST_F(ContactTest, ContactBasics) {
    chip c(0, 0, 0);
    Contact pin("In", &c, 20);
    EXPECT_EQ(pin.GetObjectType(), kObjectContact);
    EXPECT_EQ(pin.GetOwnerObject(), &c);
    EXPECT_EQ(pin.GetOwnerChip(), &c);
    EXPECT_TRUE(pin.IsInputType());
    EXPECT_TRUE(pin.IsType20Or21());
    double w = 0, h = 0;
    pin.GetExtent(w, h); // sheet units
    EXPECT_DOUBLE_EQ(w, 0.45);
    EXPECT_DOUBLE_EQ(h, 0.45);
    pin.GetSize(w, h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(Contact("Big", &c, 0, 0.9).GetRect(), DRect(0, 0, 0.9, 0.9));
    // Hits are tested on the device rectangle the drawing code keeps.
    EXPECT_EQ(pin.ContainsPoint(0, 0), 0);
    pin.SetDeviceRect(10, 20, 15, 25);
    // Left and top edges are inside, right and bottom outside: x hits from 10 to 14 and y from 20
    // to 24.
    for (auto [x, y, in] :
         {std::tuple{10, 20, 1}, {14, 24, 1}, {15, 22, 0}, {12, 25, 0}, {9, 22, 0}})
        EXPECT_EQ(pin.ContainsPoint(x, y), in) << x << "," << y;
    EXPECT_EQ(pin.GetSampleClock(), 4);
    EXPECT_TRUE(pin.SetOrientation("top", 3));
    // A refused orientation leaves the earlier one, "top", in place.
    EXPECT_FALSE(pin.SetOrientation("up", 1));
    EXPECT_EQ(pin.GetOrientation(), "top");
    pin.SetHighlight(true);
    EXPECT_TRUE(pin.IsHighlighted());
    // Nothing drives an input without nets; a driving contact gives its own value.
    EXPECT_EQ(pin.FindDrivingContact(), nullptr);
    EXPECT_EQ(pin.ResolveLinkedContact(), nullptr);
    std::string line;
    EXPECT_FALSE(pin.getEquiPotentialContactConnectionsForRouter(line));
    Contact out("Out", &c, 10);
    EXPECT_EQ(out.PrepareSimulation(), 1);
    out.SetSimulatedValue(1.5);
    EXPECT_DOUBLE_EQ(out.GetValueAt(0.1), 1.5);
    EXPECT_DOUBLE_EQ(pin.GetValueAt(0.1), 0.0);

    // Answers by contact name, so the 5.0 below, 10 * 0.5, also proves that the contact passes its
    // own name.
    struct Source : ContactValueSource {
        double GetValueAt(double t, const std::string& name) override {
            return name == "In" ? 10 * t : -1;
        }
    } generator;
    pin.SetSourceProbe(&generator);
    EXPECT_DOUBLE_EQ(pin.GetValueAt(0.5), 5.0);
    // The probe is cleared so that the value read further down can come only from the driver.
    pin.SetSourceProbe(nullptr);

    // With the nets' services, the driver feeds the input.
    Singleton<ContactNetServices>::Instance().findDrivingContact = [&](const Contact& x) {
        return &x == &pin ? &out : nullptr;
    };
    EXPECT_EQ(pin.FindDrivingContact(), &out);
    EXPECT_EQ(pin.ResolveLinkedContact(), out.GetOutputSet());
    EXPECT_DOUBLE_EQ(pin.GetValueAt(0.2), 1.5);
    // The installed function refers to local contacts, so it has to be removed before they are
    // destroyed.
    Singleton<ContactNetServices>::Reset();
}

TEST_F(ContactTest, CheckConnectionsAndLinkedObject) {
    chip mine(0, 0, 0), other(9, 0, 0);
    other.SetName("Far");
    Contact in("In", &mine, 0), pin("Pin", &mine, 21), out("Out", &other, 10);
    // Captured by reference below, so that assigning it for each row changes what the installed
    // function returns.
    Contact* driver = nullptr;
    Singleton<ContactNetServices>::Instance().findDrivingContact = [&](const Contact& x) {
        return &x == &out ? nullptr : driver;
    };
    struct Row {
        Contact* contact;
        const chip* against;
        Contact* driver;
        int ready;
        const char* text;
    };
    // The driver's chip is compared with the chip passed in, not with the contact's owner: "In"
    // belongs to Chip1 yet passes against the other chip when its driver is there. An input
    // without a driver also passes, but a null chip is refused.
    const Row rows[] = {
        {&in, &mine, nullptr, 1, "\n\n"},
        {&in, nullptr, nullptr, 0, "\n\nThe contact \"In\" of \"Chip1\" is on no chip."},
        {&in, &mine, &out, 0,
         "\n\nThe contact \"In\" of \"Chip1\" is driven from the chip \"Far\"; a signal "
         "reaches another chip only through its IO cells."},
        {&in, &other, &out, 1, "\n\n"},
        {&pin, &mine, &out, 1, "\n\n"}, // a chip pin is wired to other chips
    };
    for (const Row& r : rows) {
        driver = r.driver;
        EXPECT_EQ(r.contact->CheckConnections(r.against), r.ready) << r.text;
        EXPECT_EQ(r.contact->GetCheckText(), r.text);
    }
    Singleton<ContactNetServices>::Reset();

    // Both a drawable object, so it can be linked, and a value source, so the contact can ask it
    // for a value.
    struct Source : Drawable, ContactValueSource {
        double GetValueAt(double t, const std::string& name) override {
            return name == "Pin" ? 2 * t : -1;
        }
    };
    EXPECT_EQ(pin.GetLinkedObject(), nullptr);
    {
        Source source;
        pin.SetLinkedObject(&source);
        EXPECT_EQ(pin.GetLinkedObject(), &source);
        EXPECT_DOUBLE_EQ(pin.GetValueAt(3), 6.0);
    }
    // Destroying the source ended the link without any call on the contact, which then falls back
    // to 0.0 and does not follow a dead pointer.
    EXPECT_EQ(pin.GetLinkedObject(), nullptr); // gone with its object
    EXPECT_DOUBLE_EQ(pin.GetValueAt(3), 0.0);
}

TEST_F(ContactTest, PlainWireEnds) {
    chip c(0, 0, 0);
    // On the heap, so it can be destroyed while the wire still refers to it.
    auto a = std::make_unique<Contact>("A", &c, 10);
    Contact b("B", &c, 0);
    wire w(nullptr, "w1");
    EXPECT_EQ(w.GetObjectType(), kObjectWire);
    EXPECT_EQ(w.GetColor(), 0x00FF00u);
    EXPECT_EQ(w.GetConnectionCount(), 0);
    EXPECT_EQ(w.CheckEnds(), 0);
    w.ConnectEnd(a.get(), 0);
    w.ConnectEnd(&b, 1);
    // Ends are numbered 0 and 1; another number is ignored and the count stays at 2.
    w.ConnectEnd(&b, 2); // no such end
    EXPECT_EQ(w.GetConnectionCount(), 2);
    EXPECT_EQ(w.CheckEnds(), 1);
    EXPECT_EQ(w.GetEndContact(1), &b);
    EXPECT_EQ(w.GetEndOwner(0), &c);
    EXPECT_EQ(w.GetEndObject(2), nullptr);
    w.AttachToEndContacts();
    EXPECT_EQ(a->GetCachedConnection(), &w);
    wire other(nullptr, "w2");
    // Its one place is taken by w since the attach above, so a second wire is refused, and
    // CanAttachWire gives the same answer in advance.
    EXPECT_FALSE(a->AttachWire(&other, -1)); // a plain contact holds one wire
    EXPECT_FALSE(a->CanAttachWire(&other));
    a.reset();
    // The wire notices that its contact is gone and reports the end as unconnected.
    EXPECT_EQ(w.CheckEnds(), 0);
    // The result is the number of wires removed: 0 for one that was not attached, 1 for w.
    EXPECT_EQ(b.DetachWire(&other), 0);
    EXPECT_EQ(b.DetachWire(&w), 1);
}

TEST_F(ContactTest, PastedWireMapsItsEndsThroughThePaste) {
    chip c(0, 0, 0);
    // Ids are translated only between Begin and End. The contacts first register which old ids
    // they replace, then the wire is marked as pasted and given its ends by old id: 300 becomes
    // the new id of a, and 999, which nobody registered, becomes 0.
    BeginPasteIdTranslation();
    Contact a("A", &c, 10), b("B", &c, 0);
    a.MapOldIdToThis(300);
    b.MapOldIdToThis(301);
    wire w(nullptr, "w");
    w.SetPasted(true);
    w.SetEndId(0, 300);
    w.SetEndId(1, 999); // not part of the paste: no object
    EndPasteIdTranslation();
    EXPECT_EQ(w.GetEndId(0), a.GetObjectId());
    EXPECT_EQ(w.GetEndId(1), 0);
    EXPECT_EQ(w.CheckEnds(), 0);
}

} // namespace
