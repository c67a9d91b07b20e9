#include "filtertool/XmlSerialize.h"
#include "foundation/testing/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>

TEST(XmlSerialize, ReadingConsumesElementsInOrder) {
    XmlSerialize x("<a>5</a>\n<a>9</a>\n");
    EXPECT_EQ(x.ReadInt("a", 7), 5);
    EXPECT_EQ(x.ReadInt("a", 7), 9);
    EXPECT_EQ(x.ReadInt("a", 7), 7);
    EXPECT_EQ(x.GetKeptText(), "\n\n");
}

TEST(XmlSerialize, EmptyMisorderedAndMisspelledElements) {
    XmlSerialize empty("<a></a>\n");
    EXPECT_EQ(empty.ReadDouble("a", 2.5), 2.5);
    EXPECT_EQ(empty.GetKeptText(), "\n");

    XmlSerialize misordered("</a><a>3</a>");
    EXPECT_EQ(misordered.GetElementText("a"), "");
    EXPECT_EQ(misordered.GetKeptText(), "</a><a>3</a>");

    XmlSerialize blank("<a >1</a >\n<A>2</A>\n");
    EXPECT_EQ(blank.ReadInt("a", -1), -1);
    EXPECT_EQ(blank.ReadInt("A", -1), 2);
}

TEST(XmlSerialize, FlagsAndNumbersReadLikeTheCLibrary) {
    EXPECT_EQ(XmlSerialize::FormatBoolElement("f", true), "<f>1</f>\n");
    XmlSerialize x("<f>2</f><f>yes</f><n> \n\t-12abc</n><d>\n 1.5e3x</d>");
    EXPECT_TRUE(x.ReadBool("f", false));
    EXPECT_FALSE(x.ReadBool("f", true)); // not a number: atoi gives 0, the content is there
    EXPECT_EQ(x.ReadInt("n", 0), -12);
    EXPECT_EQ(x.ReadDouble("d", 0), 1500.0);
    EXPECT_EQ(XmlSerialize::ParseInt("99999999999999999999"), 2147483647);
    EXPECT_EQ(XmlSerialize::ParseDouble("1e999"), HUGE_VAL);
}

TEST(XmlSerialize, DoublesReadBackExactlyInAnyLocale) {
    EXPECT_EQ(XmlSerialize::FormatDoubleElement("v", 1000), "<v>1000.000000</v>\n");
    EXPECT_EQ(XmlSerialize::FormatDoubleElement("v", -90), "<v>-90.000000</v>\n");
    EXPECT_EQ(XmlSerialize::FormatDouble(0.0000004), "0.0000004");
    EXPECT_EQ(XmlSerialize::FormatDouble(1e-7), "0.0000001");
    kvtest::DecimalCommaLocale comma;
    if (!comma.active)
        GTEST_SKIP() << "no locale with a decimal comma available";
    for (double v : {1e-7, 3.010029995662, 3.14159265358979, 1.0 / 3, 6.02e23, -2.5e-12, 1e300}) {
        std::string text = XmlSerialize::FormatDouble(v);
        EXPECT_EQ(text.find_first_of("eE,"), std::string::npos) << text; // plain "%f"-style text
        EXPECT_EQ(XmlSerialize::ParseDouble(text), v) << text;
    }
}

TEST(XmlSerialize, TextsAreEscapedSoTheyCannotBreakTheDocument) {
    std::string line = XmlSerialize::FormatStringElement("InstanceName", "a<b>&c</InstanceName>");
    EXPECT_EQ(line, "<InstanceName>a&lt;b&gt;&amp;c&lt;/InstanceName&gt;</InstanceName>\n");
    XmlSerialize x(line + "<Next>1</Next>\n");
    EXPECT_EQ(x.ReadString("InstanceName", ""), "a<b>&c</InstanceName>");
    EXPECT_EQ(x.ReadInt("Next", 0), 1);
    // Older files hold no entities and read unchanged; a literal '&' without entity stays.
    XmlSerialize old("<InstanceName>R&D filt</InstanceName>");
    EXPECT_EQ(old.ReadString("InstanceName", ""), "R&D filt");
    // The nested-content writer inserts its text unchanged.
    EXPECT_EQ(XmlSerialize::FormatTextElement("a", "<b>1</b>\n"), "<a><b>1</b>\n</a>\n");
}
