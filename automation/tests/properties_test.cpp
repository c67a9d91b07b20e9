// The text form of custom properties and the clock divisor rule, without a bus.
#include "automation/CustomProperties.h"
#include "automation/Objects.h"
#include "foundation/testing/DecimalCommaLocale.h"

#include <gtest/gtest.h>

using namespace automation;

// Calls the conversion functions directly with literal values and compares the results, with no
// server or host. A custom property is stored as a text and a type code: PropertyValueText and
// PropertyTypeCode split a value into the two, and PropertyValueFromText needs both to rebuild it.
// The remaining tests cover the values refused as properties, the whole-number clock divisor,
// error names and the conversion to int32.
TEST(PropertyText, EscapesEveryCharacterThatTheLineFormatUses) {
    EXPECT_EQ(EscapePropertyText("a b"), "a%20b");
    EXPECT_EQ(EscapePropertyText("50%\n\t\r\x7F"), "50%25%0A%09%0D%7F");
    EXPECT_EQ(EscapePropertyText("KorvaneFilter_Guid"), "KorvaneFilter_Guid");
    // The percent sign has to be escaped itself: "%20" becomes "%2520" and reads back as "%20",
    // where it would otherwise turn into a blank.
    for (const std::string text : {"a b", "50% x\ny", "%20", "", "%", "%4", "%zz"})
        EXPECT_EQ(UnescapePropertyText(EscapePropertyText(text)), text) << text;
    // Texts written with blanks only escaped read back as before.
    EXPECT_EQ(UnescapePropertyText("a%20b"), "a b");
}

TEST(PropertyText, ValuesAreWrittenInTheCLocaleWithTheirTypeCodes) {
    struct Row {
        Value value;
        std::string text;
        int code;
    };
    const Row rows[] = {
        {Value(), "", 0},
        {Value(std::int16_t(-2)), "-2", 2},
        {Value(std::int32_t(-7)), "-7", 3},
        {Value(0.1), "0.1", 5},
        {Value(1e-7), "1e-07", 5},
        {Value(std::string("x")), "x", 8},
        {Value(true), "-1", 11},
        {Value(false), "0", 11},
        {Value(std::uint8_t(200)), "200", 17},
        {Value(std::uint16_t(65535)), "65535", 18},
        {Value(std::uint32_t(4000000000u)), "4000000000", 19},
        {Value(std::int64_t(-5000000000)), "-5000000000", 20},
        {Value(std::uint64_t(18000000000000000000ull)), "18000000000000000000", 21},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PropertyValueText(row.value), row.text);
        EXPECT_EQ(PropertyTypeCode(row.value), row.code) << row.text;
        // The code decides the type: "-1" with code 11 is true, while with code 3 it would be a
        // number.
        EXPECT_EQ(PropertyValueFromText(row.text, row.code), row.value) << row.text;
    }
    // A text that does not convert to its type stays a text.
    EXPECT_EQ(PropertyValueFromText("abc", 5), Value(std::string("abc")));
    // The word is accepted on reading, although writing gives "-1".
    EXPECT_EQ(PropertyValueFromText("True", 11), Value(true));
}

TEST(PropertyText, NumbersAreTheSameInALocaleWithADecimalComma) {
    kvtest::DecimalCommaLocale comma;
    if (!comma.active)
        GTEST_SKIP() << "no locale with a decimal comma available";
    // 1.0 / 3 has no finite decimal form, so the exact comparison below holds only if enough
    // digits are written.
    for (double v : {0.1, -2.5e-12, 1.0 / 3, 6.02e23}) {
        const std::string text = PropertyValueText(Value(v));
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        EXPECT_EQ(PropertyValueFromText(text, 5), Value(v)) << text;
    }
    EXPECT_EQ(PropertyValueText(Value(0.5)), "0.5");
    // A text written in the user's locale by an older program stays a text.
    EXPECT_EQ(PropertyValueFromText("0,5", 5), Value(std::string("0,5")));
}

TEST(PropertyText, RefusesReferencesAndArrays) {
    EXPECT_THROW(CheckPropertyValue(Value(ObjectPath{"/Application"})), AutomationError);
    EXPECT_THROW(CheckPropertyValue(Value(ArrayValue{2})), AutomationError);
    EXPECT_NO_THROW(CheckPropertyValue(Value(std::string("a"))));
}

TEST(ClockDivisor, AcceptsWithinOnePartInABillionAndRounds) {
    EXPECT_EQ(WholeDivisor(4000, 1000), 4);
    // The quotient is about 3.9999999964, off by 0.9e-9 of its value, and is rounded to 4. At 2e-9
    // the answer is -1, the result for no usable divisor.
    EXPECT_EQ(WholeDivisor(4000, 1000 * (1 + 0.9e-9)), 4);
    EXPECT_EQ(WholeDivisor(4000, 1000 * (1 - 0.9e-9)), 4);
    EXPECT_EQ(WholeDivisor(4000, 1000 * (1 + 2e-9)), -1);
    EXPECT_EQ(WholeDivisor(4000, 1600), -1); // 2.5
    EXPECT_EQ(WholeDivisor(4000, 8000), -1); // 0.5: no divisor below 1
    EXPECT_EQ(WholeDivisor(4000, 4000), 1);
}

TEST(Errors, NamesCarryTheResultInEightHexadecimalDigits) {
    // The result is written as an unsigned number after the letter E, so 0x80020009 ends the name
    // as E80020009.
    EXPECT_EQ(ErrorName(DISP_E_EXCEPTION), "com.korvane.KorvaneDesigner2.Error.E80020009");
    EXPECT_EQ(ErrorName(DISP_E_TYPEMISMATCH), "com.korvane.KorvaneDesigner2.Error.E80020005");
    // Blanks around the number are ignored, but a text that is no number throws.
    EXPECT_EQ(ToInt32(Value(std::string(" 3 "))), 3);
    EXPECT_THROW(ToInt32(Value(std::string("three"))), AutomationError);
    EXPECT_EQ(ToInt32(Value(2.5)), 2); // half to even
    // True converts to -1, the same number that its property text holds.
    EXPECT_EQ(ToInt32(Value(true)), -1);
}
