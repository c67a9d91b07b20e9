// The filter design report: its exact head, the parameter table by filter type,
// the CAM listing with realised values, the escaping of inserted texts, and the
// whole document read back by an XML parser (XHTML-clean structure).
#include "filtertool/FilterReport.h"
#include "filtertool/FilterDesigner.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

namespace {

// Moves on by one character after each hit, so overlapping matches count too: "aa" is found twice
// in "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

class FilterReportTest : public ::testing::Test {
protected:
    // The CAMs are derived from the transfer function, so the design has to succeed first. A fatal
    // failure here makes GoogleTest skip the test body, so no test runs on an undesigned filter.
    void SetUp() override {
        ASSERT_TRUE(filter.Design());
        cams.FromTransferFunction(filter.GetTransferFunction());
    }
    // GoogleTest builds a new fixture for each test, so a test may change the filter or add CAMs
    // without affecting the others.
    Filter filter;
    CamPtrArray cams;
};

TEST_F(FilterReportTest, HeadAndTailAreTheTemplates) {
    const FilterReport report(filter, cams);
    const std::string head = report.BuildHead("lowpass.fd2 - KorvaneFilter");
    // The 52 characters end inside the closing title tag: 14 for the two opening lines, 7 for the
    // title tag, 27 for the title and 4 for "</ti". A title of another length needs another count.
    EXPECT_EQ(head.substr(0, 52), "<html>\n<head>\n<title>lowpass.fd2 - KorvaneFilter</ti");
    EXPECT_NE(head.find("<style type=\"text/css\">\n  BODY { font-size: 12pt }\n  HR { height: 1 "
                        "}\n"),
              std::string::npos);
    EXPECT_NE(head.find("  TABLE.txfunc { display: inline; margin-bottom: 5px; margin-top: 5px "
                        "}\n</style>\n</head>\n"),
              std::string::npos);
    // Counts line breaks followed by two spaces, so the tags have to stay at column zero and the
    // style lines indented for the total to hold.
    EXPECT_EQ(Count(head, "\n  "), 14u); // the fourteen style lines
    EXPECT_EQ(report.BuildTail(), "</html>\n");
    // Texts are escaped where they are inserted.
    EXPECT_NE(report.BuildHead("a<b & \"c\"").find("<title>a&lt;b &amp; &quot;c&quot;</title>"),
              std::string::npos);
}

TEST_F(FilterReportTest, ParameterTableByFilterType) {
    // The ripple goes in as 0.5 and is shown as 500 mdB, the frequency as 1500 and is shown as 1.5
    // kHz: the table picks a prefix that suits the size of the value.
    filter.SetPassBandRipple(0.5);
    filter.SetCenterFreq(1500);
    const FilterReport report(filter, cams);
    const std::string table = report.BuildParameterTable();
    EXPECT_EQ(table.substr(0, 45), "<br /><hr /><br />\n<table width=\"100%\">\n<tbod");
    EXPECT_NE(table.find("<td width=\"30%\" class=\"side_label\">Passband Ripple</td>\n<td "
                         "width=\"20%\" class=\"side_value\">500 mdB</td>\n"),
              std::string::npos);
    // The search text starts at the end of the label's opening tag, so the attributes of that cell
    // do not matter here.
    EXPECT_NE(table.find(">Pass Band Frequency</td>\n<td width=\"20%\" class=\"side_value\">1.5 "
                         "kHz</td>"),
              std::string::npos);
    // A cell with nothing to show holds a non-breaking space rather than being left empty, unlike
    // the number cells of a hold CAM in the CAM listing.
    EXPECT_NE(table.find(">&nbsp;</td>"), std::string::npos);
    // The fourth argument, 500, is the one that comes back as the stop band width. The check spans
    // two neighbouring cells, so it also fixes their order in the row.
    ASSERT_TRUE(filter.SetBandStop(10000, 2000, 1, 500, 40));
    const std::string stop = FilterReport(filter, cams).BuildParameterTable();
    EXPECT_NE(stop.find(">Stop Band Width</td>\n<td width=\"20%\" class=\"side_value\">500 Hz</td>\n"
                        "<td width=\"30%\" class=\"side_label\">Pass Band Width</td>"),
              std::string::npos)
        << stop;
    // A custom transfer function has no design parameters to list, so the whole table disappears,
    // including its leading rule, while the name still has a text.
    filter.SetCustomTransferFunction(filter.GetTransferFunction());
    EXPECT_EQ(FilterReport(filter, cams).BuildParameterTable(), "");
    EXPECT_EQ(FilterReport(filter, cams).FilterName(), "Custom Filter");
}

TEST_F(FilterReportTest, CamListingWithRealisedValuesAndHoldRows) {
    // Guards GetAt(0) below, which needs at least one CAM.
    ASSERT_GT(cams.GetSize(), 0);
    BiquadCAM& first = cams.GetAt(0);
    first.realised["Fo"] = first.GetRequestedValue("Fo") * 1.01;
    // The Fo limits are in kHz: 0.1 is listed as 100 Hz and 100 as 100 kHz. Q has no unit, so its
    // limits appear as plain numbers, 0.5-50.
    first.lowerLimit["Fo"] = 0.1;
    first.upperLimit["Fo"] = 100;
    first.lowerLimit["Q"] = 0.5;
    first.upperLimit["Q"] = 50;
    // The realised Q equals the requested one, yet the listing must still print it as realized.
    first.realised["Q"] = first.GetRequestedValue("Q");
    auto hold = std::make_unique<BiquadCAM>();
    hold->SetHold();
    hold->options["filt"] = "<odd>";
    // The array takes ownership, so hold is null from here on and its option has to be set before
    // this.
    cams.Add(std::move(hold));
    const std::string listing = FilterReport(filter, cams).BuildCamListing();
    EXPECT_NE(listing.find("<td class=\"header_label\">High Frequency Gain</td>\n"),
              std::string::npos);
    EXPECT_NE(listing.find(" kHz realized) [100 Hz-100 kHz])</td>"), std::string::npos)
        << listing;
    EXPECT_NE(listing.find(" realized) [0.5-50])</td>"), std::string::npos);
    // The hold CAM: type, its escaped option and empty number cells.
    EXPECT_NE(listing.find("<td class=\"center_value\">Hold</td>\n<td "
                           "class=\"center_value\">&lt;odd&gt;</td>\n<td "
                           "class=\"center_value\"></td>\n"),
              std::string::npos)
        << listing;
    // One header row plus one row for each CAM, the added hold CAM included.
    EXPECT_EQ(Count(listing, "<tr>\n"), 1u + cams.GetSize());
}

TEST_F(FilterReportTest, TheDocumentIsWellFormedWithTheDesignsFigures) {
    const FilterReport report(filter, cams);
    const std::string html =
        report.BuildDocument("lowpass & co", "lowpass_bode.png", "lowpass_pole_zero.png");
    // Both closing lines are 8 characters long with their line breaks, which makes the 16.
    EXPECT_EQ(html.substr(html.size() - 16), "</body>\n</html>\n");
    EXPECT_EQ(Count(html, "<img src=\"lowpass_bode.png\" />"), 1u);
    EXPECT_EQ(Count(html, "<img src=\"lowpass_pole_zero.png\" />"), 1u);
    EXPECT_EQ(Count(html, "Low Pass Butterworth<br />"), 2u);
    EXPECT_NE(html.find("<p class=\"pagebreak\">&nbsp;</p>\n"), std::string::npos);
    EXPECT_NE(html.find("Filter Transfer Function (Pole/Zero Form)"), std::string::npos);
    EXPECT_NE(html.find("&#8729;"), std::string::npos); // the products of the factors
    // This covers the whole document, so an asterisk in the title or the style sheet would fail it
    // as well.
    EXPECT_EQ(html.find('*'), std::string::npos);
    // Every width reads with one percent sign.
    EXPECT_EQ(html.find("%%"), std::string::npos);

    // The structure of elements is sound: every tag the report opens is closed in
    // order (the report's own unquoted class attributes and the void <hr> of the
    // transfer-function tables quoted and closed for the parser; entities declared).
    std::string xml = html;
    // The quoted form no longer contains the search text, because a quote now follows the equals
    // sign. Searching again from the same position therefore moves on and the loop ends.
    for (const char* cls : {"txfunc", "numerator", "denominator", "multiply", "seperator"}) {
        const std::string from = std::string("class=") + cls;
        for (size_t p = xml.find(from); p != std::string::npos; p = xml.find(from, p))
            xml.replace(p, from.size(), std::string("class=\"") + cls + "\"");
    }
    // Has to run after the quoting above, since it looks for the quoted form. The 22 is the length
    // of that tag, and the closed replacement does not match again.
    for (size_t p = xml.find("<hr class=\"seperator\">"); p != std::string::npos;
         p = xml.find("<hr class=\"seperator\">", p))
        xml.replace(p, 22, "<hr class=\"seperator\"/>");
    // XML itself predefines only amp, lt, gt, quot and apos. Numeric references such as the
    // product dot need no declaration.
    xml = "<!DOCTYPE html [<!ENTITY nbsp \"&#160;\">]>" + xml;
    pugi::xml_document doc;
    // A closing tag that does not match the open element makes pugixml fail, which is what tests
    // the nesting. It does not validate against a document type.
    const pugi::xml_parse_result parsed = doc.load_string(xml.c_str(), pugi::parse_default |
                                                                           pugi::parse_doctype);
    ASSERT_TRUE(parsed) << parsed.description() << " at " << parsed.offset << ": "
                        << xml.substr(parsed.offset, 80);
    // The parser has decoded the entity, so the title reads exactly as it was passed to
    // BuildDocument.
    EXPECT_STREQ(doc.child("html").child("head").child_value("title"), "lowpass & co");
    const pugi::xml_node body = doc.child("html").child("body");
    ASSERT_TRUE(body);
    // Only direct children of the body are counted, so a nested div would not change the result.
    EXPECT_EQ(std::distance(body.children("div").begin(), body.children("div").end()), 2);
    // One CAM row per section, each with seven cells.
    const pugi::xpath_node_set rows = doc.select_nodes("//table[@border='2']/tbody/tr");
    ASSERT_EQ(int(rows.size()), 1 + cams.GetSize());
    for (const pugi::xpath_node& row : rows)
        EXPECT_EQ(std::distance(row.node().children("td").begin(), row.node().children("td").end()),
                  7);
    // The listing document has the CAM table and no body.
    const std::string listing = report.BuildListingDocument("t");
    EXPECT_EQ(listing.find("<body>"), std::string::npos);
    EXPECT_EQ(listing.substr(listing.size() - 8), "</html>\n");
}

TEST(TargetRules, PartNumbersNamesAndTypes) {
    // The index is stored in the entry apart from its position; for this family the last of 13
    // entries has index 12.
    EXPECT_EQ(PartNumbersOfFamily(3).size(), 13u);
    EXPECT_EQ(PartNumbersOfFamily(3).back().index, 12);
    EXPECT_EQ(PartNumbersOfFamily(1).size(), 2u);
    EXPECT_EQ(PartNumbersOfFamily(2).front().name, std::string("KV675R4"));
    EXPECT_EQ(DefaultPartIndex(1, 2), 9);
    // The result depends on both arguments: 11 gives 2 with a first argument of 0, but is returned
    // unchanged with 3.
    EXPECT_EQ(DefaultPartIndex(0, 11), 2);
    EXPECT_EQ(DefaultPartIndex(3, 11), 11);
    // Eleven different punctuation characters are dropped without a replacement, the last being a
    // single backslash, written doubled in the literal.
    EXPECT_EQ(StripInstanceNameCharacters("a.b:c/d\"e[f]g;h=i,j*k\\l"), "abcdefghijkl");
    Filter f;
    // The text needs no Design() call. Its word order is the reverse of the report's "Low Pass
    // Butterworth".
    EXPECT_EQ(InstanceTypeText(f), "Butterworth Low Pass");
    f.FilterType = kCustom;
    EXPECT_EQ(InstanceTypeText(f), "Custom Filter");
}

} // namespace
