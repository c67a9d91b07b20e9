// The C code options, and the API's data types and enumerations.
#include <gtest/gtest.h>

#include "McuTestSupport.h"
#include "platform/Folders.h"

TEST_F(McuTest, OptionDefaults) {
    McuFileCodeOptions& o = Options();
    EXPECT_EQ(o.GetPrefix(), "kv_");
    // The count has a value even while truncation is off, so switching truncation on needs no
    // second setting.
    EXPECT_EQ(o.GetTruncateCount(), 31);
    EXPECT_FALSE(o.GetTruncate());
    EXPECT_EQ(o.GetCrc16Mode(), kCrc16None);
    EXPECT_FALSE(o.GetForceChipClocksOn());
    const McuOutputFiles files = o.GetOutputFiles();
    EXPECT_TRUE(files.useCircuitDir);
    EXPECT_EQ(files.specified, Folders::CircuitsFolder());
    EXPECT_EQ(files.directory, Folders::CircuitsFolder());
    EXPECT_EQ(files.apiH, "ApiCode");
    EXPECT_EQ(files.apiC, "ApiCode");
    EXPECT_EQ(files.modH, "CAMCode");
    EXPECT_EQ(files.modC, "CAMCode");
}

// The maps are keyed by the chip's object id, not by the chip itself, which is why removing a chip
// has to remove its entries as well.
TEST_F(McuTest, PerChipOptions) {
    chip* a = AddChip(0, "A", 1);
    chip* b = AddChip(9, "B", 2);
    McuFileCodeOptions& o = Options();
    // Has to come before the first look-up, because reading a missing entry inserts the default.
    EXPECT_TRUE(o.GetPrimaryMap().empty());
    EXPECT_TRUE(o.GetPrimaryOn(*a)); // a first look-up creates the entry
    EXPECT_FALSE(o.GetClocksOn(*a));
    EXPECT_EQ(o.GetReconfigSettings(*a), (McuReconfigSettings{false, 64, 64}));
    EXPECT_EQ(o.GetPrimaryMap().size(), 1u);
    o.SetPrimaryOn(*b, false);
    o.SetClocksOn(*b, true);
    // The order is dynamic growth, initial size, growth size: here on, 16 and 8.
    o.SetReconfigSettings(*b, {true, 16, 8});
    EXPECT_FALSE(o.GetPrimaryOn(*b));
    EXPECT_TRUE(o.GetClocksOn(*b));

    // Reset keeps the flag maps and empties the reconfiguration map.
    o.SetPrefix("my_");
    o.Reset();
    EXPECT_EQ(o.GetPrefix(), "kv_");
    EXPECT_FALSE(o.GetPrimaryOn(*b));
    EXPECT_TRUE(o.GetClocksOn(*b));
    // b had {true, 16, 8} before the reset. The defaults show that this entry is gone, while the
    // two flags checked above still stand.
    EXPECT_EQ(o.GetReconfigSettings(*b), (McuReconfigSettings{false, 64, 64}));

    // A deleted chip's entries leave the maps; its id taken by a new chip
    // starts from the defaults.
    const int id = b->GetObjectId();
    // The id was read beforehand because b must not be used after this call.
    Singleton<ChipManager>::Instance().RemoveChip(b);
    EXPECT_EQ(o.GetPrimaryMap().count(id), 0u);
    EXPECT_EQ(o.GetClocksMap().count(id), 0u);
    EXPECT_EQ(o.GetReconfigMap().count(id), 0u);
    EXPECT_EQ(o.GetPrimaryMap().size(), 1u);
}

TEST_F(McuTest, TypedefBlock) {
    // With -1 the names keep their full length; the truncation test further down passes 20.
    Generation().names.Reset("kv_", -1);
    McuApiDataTypes& types = Generation().dataTypes;
    types.RegisterNames();
    std::string out;
    types.WriteTypedefs(out);
    EXPECT_EQ(out, ""); // nothing required
    std::string text = "DataType::Bool flag; DataType::Nothing n;";
    // Expanding also records what the text uses. Bool becomes kv_Bool and pulls in Byte, on which
    // its typedef is built, so Byte has to be written first. An unknown type leaves a visible
    // marker in the text instead of stopping.
    types.ExpandTokens(text);
    EXPECT_EQ(text, "kv_Bool flag; <Not Found: Nothing> n;");
    types.WriteTypedefs(out);
    EXPECT_EQ(out, "/* All basic data types required by the C code. */\n"
                   "#ifndef kv_Byte_DEFINED\n#define kv_Byte_DEFINED\n"
                   "typedef unsigned char        kv_Byte;\n#endif\n"
                   "typedef kv_Byte              kv_Bool;\n\n");
    // A new object over the same names starts with nothing required, so Byte can only come from
    // marking Chip.
    McuApiDataTypes fresh(Generation().names);
    fresh.MarkRequired("Chip");
    EXPECT_TRUE(fresh.IsRequired("Byte"));
    EXPECT_FALSE(fresh.IsRequired("Fixed"));
}

TEST_F(McuTest, EnumerationBlocks) {
    Generation().names.Reset("kv_", -1);
    McuApiEnumerations& e = Generation().enumerations;
    e.RegisterNames();
    EXPECT_EQ(McuApiEnumerations::Table().size(), 15u);
    std::string out;
    // This enumeration carries values and the next one, CabBankType, does not. The last member has
    // no comma, since C90 does not allow one before the closing brace.
    e.WriteEnumeration(*McuApiEnumerations::Find("IOMuxPad"), out);
    EXPECT_EQ(out, "/* Enumerated type representing IOMuxPad */\n"
                   "typedef enum kv_IOMuxPad\n{\n"
                   "   kv_IOMuxPad_InputA               = 0x01, /* InputA          */\n"
                   "   kv_IOMuxPad_InputB               = 0x02, /* InputB          */\n"
                   "   kv_IOMuxPad_InputC               = 0x04, /* InputC          */\n"
                   "   kv_IOMuxPad_InputD               = 0x08  /* InputD          */\n"
                   "} kv_IOMuxPad;\n\n");
    out.clear();
    e.WriteEnumeration(*McuApiEnumerations::Find("CabBankType"), out);
    EXPECT_EQ(out, "/* Enumerated type representing CabBankType */\n"
                   "typedef enum kv_CabBankType\n{\n"
                   "   kv_CabBankType_Upper,                    /* Upper           */\n"
                   "   kv_CabBankType_Lower                     /* Lower           */\n"
                   "} kv_CabBankType;\n\n");
    out.clear();
    e.WriteEnumeration(*McuApiEnumerations::Find("ComparatorMask"), out);
    EXPECT_NE(out.find("   kv_ComparatorMask_Hysteresis     = 0x0300, /* Hysteresis      */\n"),
              std::string::npos);
    EXPECT_NE(out.find("   kv_ComparatorMask_NimbPolarity   = 0x000018  /* NimbPolarity    */\n"),
              std::string::npos);

    // Tokens: enumeration names, members of an enumeration never named, the
    // second family's divisors before the first family's, members beginning
    // with a digit, the two ClockSelect members.
    std::string text = "EnumType::CAMClock c = CAMClock::ClockB; "
                       "x = SwitchStateMask::NoClock | SwitchDataMask::ClockSelect | "
                       "SwitchStateMask::ClockSelect; d = NimbClockDivisor::Clock0 + "
                       "ClockDivisor::PreScale; s = SwitchState::1Swap2; u = CAMClock::ClockZ;";
    // ClockDivisor:: is also the tail of NimbClockDivisor::, so replacing the short name first
    // would damage the long one. ClockZ is no member of CAMClock and becomes a marker holding the
    // whole name.
    e.ExpandTokens(text);
    EXPECT_EQ(text, "kv_CAMClock c = kv_CAMClock_ClockB; x = kv_SwitchStateMask_NoClock | "
                    "kv_SwitchDataMask_ClockSelect | kv_SwitchStateMask_ClockSelect; d = "
                    "kv_NimbClockDivisor_Clock0 + kv_ClockDivisor_PreScale; s = "
                    "kv_SwitchState_1Swap2; u = <Not Found: CAMClock_ClockZ>;");
    for (const char* name : {"CAMClock", "SwitchStateMask", "SwitchDataMask", "NimbClockDivisor",
                             "ClockDivisor", "SwitchState"})
        EXPECT_TRUE(e.IsRequired(name)) << name;
    // IOMuxPad was written above by a direct call. Writing does not mark an enumeration as
    // required; a token in a text does.
    EXPECT_FALSE(e.IsRequired("IOMuxPad"));
}

// A shorter member's token before a longer one that begins with it: each
// stands for its own member, also when truncation makes the names differ.
TEST_F(McuTest, MemberTokensAreWholeNames) {
    // kv_SwitchState_ClosedSwap1 has 26 characters, so a limit of 20 forces it to be shortened.
    // Replacing the token for Closed inside the longer token would leave Swap1 hanging on the
    // other member's name.
    Generation().names.Reset("kv_", 20);
    McuApiEnumerations& e = Generation().enumerations;
    e.RegisterNames();
    const std::string closed = Generation().names.GetName("SwitchState_Closed", 1),
                      swap = Generation().names.GetName("SwitchState_ClosedSwap1", 1);
    // Stops here when the names agree, because the comparison of the text could then not tell the
    // two members apart.
    ASSERT_NE(closed, swap);
    std::string text = "a = SwitchState::Closed; b = SwitchState::ClosedSwap1;";
    e.ExpandTokens(text);
    EXPECT_EQ(text, "a = " + closed + "; b = " + swap + ";");
}
