/*
 * Builds the HTML of a filter design report by filling fixed text templates with formatted values.
 * BuildDocument joins head, body and tail; BuildBody inserts the finished parameter table, CAM
 * listing and transfer function into the page layout, and BuildListingDocument reuses head,
 * listing and tail for the short form. Fill matches arguments to places purely by position, so a
 * template and the call that fills it have to change together. Finished fragments are passed on as
 * arguments, not as patterns, so a '%' inside them comes out unchanged.
 */
#include "filtertool/FilterReport.h"

#include "filtertool/BodeRules.h"
#include "filtertool/CamListing.h"
#include "foundation/NumberFormat.h"
#include "foundation/TextHelpers.h"

#include <initializer_list>

namespace {

// Replaces the "%s" places of a template in order and every "%%" by "%".
std::string Fill(const std::string& pattern, std::initializer_list<std::string> args) {
    std::string out;
    auto arg = args.begin();
    // The scan covers the pattern alone, so inserted text may itself hold '%'. For example, "at
    // 30%%: %s" with the argument "5%s" gives "at 30%: 5%s".
    for (size_t i = 0; i < pattern.size(); ++i) {
        // The length test sends a '%' at the very end of the pattern to the plain copy below
        // instead of looking past the text.
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (pattern[i + 1] == 's') {
                // A place with no argument left becomes empty text; arguments beyond the last
                // place are ignored.
                if (arg != args.end())
                    out += *arg++;
                ++i;
                continue;
            }
        }
        // Also reached by a '%' followed by some other character, which is kept as written.
        out += pattern[i];
    }
    return out;
}

std::string Concat(std::initializer_list<const char*> pieces) {
    std::string s;
    for (const char* p : pieces)
        s += p;
    return s;
}

// The templates, built once.
const std::string& HeadTemplate() {
    // The table templates below refer to these style classes by name (side_label, side_value,
    // header_label, center_value), so renaming one here silently drops its formatting there.
    static const std::string t = Concat(
        {"<html>\n", "<head>\n", "<title>%s</title>\n", "<style type=\"text/css\">\n",
         "  BODY { font-size: 12pt }\n", "  HR { height: 1 }\n", "  HR.seperator { height: 1 }\n",
         "  TH { font-size: 12pt }\n", "  TD { font-size: 10pt }\n",
         "  TD.header_label{ font-weight: bold; text-align: center}\n",
         "  TD.center_value { font-style: italic; text-align: center }\n",
         "  TD.side_label{ font-weight: bold; text-align: right }\n",
         "  TD.side_value { font-style: italic; padding-left: 10; text-align: left  }\n",
         "  TD.numerator { font-size: 8pt; text-align: center}\n",
         "  TD.denominator { font-size: 8pt; text-align: center }\n",
         "  TD.multiply { font-size: 10pt; text-align: center }\n",
         "  P.pagebreak { page-break-after: always }\n",
         "  TABLE.txfunc { display: inline; margin-bottom: 5px; margin-top: 5px }\n", "</style>\n",
         "</head>\n"});
    return t;
}

const std::string& BodyTemplate() {
    // Has seven places, in this order: name, response image, parameter table, CAM listing, name
    // again, pole-zero image, transfer function. BuildBody passes its arguments in the same order.
    static const std::string t =
        Concat({"<body>\n", "<div id=\"freq_response\" style=\"text-align: center\">\n",
                "%s<br />\n", "<img src=\"%s\" /><br />\n", "%s\n", "%s\n", "</div>\n",
                "<p class=\"pagebreak\">&nbsp;</p>\n",
                "<div id=\"pole_zero\" style=\"text-align: center\">\n", "%s<br />\n",
                "<img src=\"%s\" />\n", "%s\n", "</div>\n", "</body>\n"});
    return t;
}

const std::string& ParameterTableTemplate() {
    // The single place takes all the rows as one string. The heading spans four columns because
    // ParameterRowTemplate makes four cells.
    static const std::string t =
        Concat({"<br /><hr /><br />\n", "<table width=\"100%%\">\n", "<tbody>\n", "<tr>\n",
                "<th colspan=\"4\">Filter Parameters</th>\n", "</tr>\n", "%s\n", "</tbody>\n",
                "</table>\n"});
    return t;
}

const std::string& ParameterRowTemplate() {
    // One row carries two label and value pairs; the widths 30 + 20 + 30 + 20 fill the full 100
    // percent.
    static const std::string t = Concat({"<tr>\n", "<td width=\"30%%\" class=\"side_label\">%s</td>\n",
                                         "<td width=\"20%%\" class=\"side_value\">%s</td>\n",
                                         "<td width=\"30%%\" class=\"side_label\">%s</td>\n",
                                         "<td width=\"20%%\" class=\"side_value\">%s</td>\n",
                                         "</tr>\n"});
    return t;
}

const std::string& CamListingTemplate() {
    // The seven heading cells must keep the number and order of the cells that CamRowTemplate
    // makes and BuildCamListing fills.
    static const std::string t = Concat(
        {"<br /><hr /><br />\n", "<table width=\"100%%\">\n", "<tbody>\n",
         "<tr><th>Configurable Analog Module (CAM) Listing</th></tr>\n", "</tbody>\n",
         "</table>\n",
         "<table width=\"100%%\" border=\"2\" bordercolorlight=\"#C0C0C0\" "
         "bordercolordark=\"#808080\" bordercolor=\"#505050\" style=\"border-collapse: "
         "collapse\">\n",
         "<tbody>\n", "<tr>\n", "<td class=\"header_label\">Module</td>\n",
         "<td class=\"header_label\">Filter Type</td>\n",
         "<td class=\"header_label\">Corner Frequency</td>\n",
         "<td class=\"header_label\">Gain</td>\n", "<td class=\"header_label\">DC Gain</td>\n",
         "<td class=\"header_label\">High Frequency Gain</td>\n",
         "<td class=\"header_label\">Quality Factor</td>\n", "</tr>\n", "%s\n", "</tbody>\n",
         "</table>\n"});
    return t;
}

const std::string& CamRowTemplate() {
    static const std::string t = [] {
        std::string s = "<tr>\n";
        // One cell for each of the seven headings in CamListingTemplate; the result has seven
        // places for Fill.
        for (int i = 0; i < 7; ++i)
            s += "<td class=\"center_value\">%s</td>\n";
        return s + "</tr>\n";
    }();
    return t;
}

const std::string& TransferFunctionTemplate() {
    // The place comes after the closing table tag, so the expression stands below the heading
    // rather than in a table cell.
    static const std::string t = Concat(
        {"<br /><hr /><br />\n", "<table width=\"100%%\">\n", "<tbody>\n",
         "<tr><th>Filter Transfer Function (Pole/Zero Form)</th></tr>\n", "</tbody>\n",
         "</table>\n", "%s\n"});
    return t;
}

std::string Prefixed(double value, const char* unit) {
    // The unit directly follows the formatted number; a space between them would have to come from
    // the formatter.
    return FormatWithUnitPrefix(value, 3, kUnitPrefixForm) + unit;
}

std::string Row(const std::string& a, const std::string& b, const std::string& c,
                const std::string& d) {
    // Cells are inserted without escaping, which lets callers pass "&nbsp;" to keep an unused pair
    // of cells non-empty.
    return Fill(ParameterRowTemplate(), {a, b, c, d});
}

} // namespace

std::string EscapeHtml(const std::string& text) {
    // Double quotes have to be covered because the image references end up inside src="..."
    // attributes, where a bare quote would end the value early.
    return EscapeMarkup(text, MarkupQuotes::kDouble);
}

std::string FilterReport::BuildHead(const std::string& title) const {
    return Fill(HeadTemplate(), {EscapeHtml(title)});
}

std::string FilterReport::BuildTail() const {
    return "</html>\n";
}

std::string FilterReport::BuildParameterTable() const {
    const Filter& f = m_filter;
    // BuildBody still inserts this empty result, so a custom filter leaves just a blank line where
    // the table would be.
    if (f.FilterType == kCustom)
        return std::string();
    std::string rows;
    // The ripple and gain row is the same for the four standard shapes, so both cases below start
    // from it.
    const std::string first = Row("Passband Ripple", Prefixed(f.PassBandRipple, "dB"),
                                  "Passband Gain", Prefixed(f.PassBandGain, "dB"));
    const std::string atten = Prefixed(f.StopBandAttenuation, "dB");
    switch (f.FilterType) {
    case kLowPass:
    case kHighPass:
        rows = first + Row("Stop Band Attenuation", atten, "&nbsp;", "&nbsp;") +
               Row("Pass Band Frequency", Prefixed(f.CenterFreq, "Hz"), "Stop Band Frequency",
                   Prefixed(f.GetStopBandFreq(), "Hz"));
        break;
    case kBandPass:
    case kBandStop: {
        // The inner bandwidth is the pass band of a band pass but the stop band of a band stop.
        // The values keep their order, inner then outer, and the labels trade places.
        const bool pass = f.FilterType == kBandPass;
        rows = first +
               Row("Stop Band Attenuation", atten, "Center Frequency",
                   Prefixed(f.CenterFreq, "Hz")) +
               Row(pass ? "Pass Band Width" : "Stop Band Width",
                   Prefixed(f.GetInnerBandwidth(), "Hz"),
                   pass ? "Stop Band Width" : "Pass Band Width",
                   Prefixed(f.GetOuterBandwidth(), "Hz"));
        break;
    }
    // Any other type leaves rows empty, and the table then shows its heading alone.
    default:
        break;
    }
    return Fill(ParameterTableTemplate(), {rows});
}

std::string FilterReport::BuildCamListing() const {
    std::string rows;
    for (int i = 0; i < m_cams.GetSize(); ++i) {
        // Cells 0 and 1 are text and get escaped; cells 2 to 6 go in as delivered. With an empty
        // CAM list the loop adds nothing and the table keeps just its column headings.
        const std::array<std::string, kCamListingColumns> c = CamListingCells(m_cams.GetAt(i));
        rows += Fill(CamRowTemplate(),
                     {EscapeHtml(c[0]), EscapeHtml(c[1]), c[2], c[3], c[4], c[5], c[6]});
    }
    return Fill(CamListingTemplate(), {rows});
}

std::string FilterReport::BuildTransferFunction() const {
    const TransferFunction copy(m_filter.GetTransferFunction());
    return Fill(TransferFunctionTemplate(), {copy.ToString(false, true, false, {}, true)});
}

std::string FilterReport::FilterName() const {
    // A custom filter has no approximation in its name, so this test comes before the two name
    // lookups.
    if (m_filter.FilterType == kCustom)
        return "Custom Filter";
    return FilterTypeName(m_filter.FilterType) + " " +
           ApproximationName(m_filter.FilterApproximationType);
}

std::string FilterReport::BuildBody(const std::string& responseImage,
                                    const std::string& poleZeroImage) const {
    // Escaped once and used twice, as the caption above the response image and above the pole-zero
    // image.
    const std::string name = EscapeHtml(FilterName());
    return Fill(BodyTemplate(), {name, EscapeHtml(responseImage), BuildParameterTable(),
                                 BuildCamListing(), name, EscapeHtml(poleZeroImage),
                                 BuildTransferFunction()});
}

std::string FilterReport::BuildDocument(const std::string& title, const std::string& responseImage,
                                        const std::string& poleZeroImage) const {
    // The head opens the html element and the tail closes it, so neither part is complete markup
    // by itself.
    return BuildHead(title) + BuildBody(responseImage, poleZeroImage) + BuildTail();
}

std::string FilterReport::BuildListingDocument(const std::string& title) const {
    return BuildHead(title) + BuildCamListing() + BuildTail();
}
