/*
 * Writes the circuit's report as one HTML string and saves the pictures it refers to along the
 * way. Generate walks the chips; each chip section builds its module rows first, then the chip
 * picture and clock table, and nests the results into the templates from the inside out. The
 * object carries state between these steps: the note flag of the current chip, the picture names
 * already given out, and the lists of saved and failed pictures. Those names and lists are not
 * cleared by Generate, so a second report from the same object continues them.
 */
#include "checks/DesignReport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "checks/ImageGrafTarget.h"
#include "checks/ReportPictures.h"
#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "foundation/CFormat.h"
#include "foundation/Keywords.h"
#include "foundation/NumberFormat.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"
#include "platform/AtomicFile.h"

namespace {

// ---- the templates --------------------------------------------------------------------

constexpr const char* kHead = "<html>\n"
                              "<head>\n"
                              "<title>%s</title>\n"
                              "<style type=\"text/css\">\n"
                              "  BODY { font-size: 12pt }\n"
                              "  H1 { font-size: 14pt }\n"
                              "  HR { height: 1 }\n"
                              "  TH { font-size: 12pt }\n"
                              "  TD { font-size: 10pt }\n"
                              "  TD.side_label{ font-weight: bold; text-align: right }\n"
                              "  TD.side_value { font-style: italic; padding-left: 10; "
                              "text-align: left  }\n"
                              "  P.pagebreak { page-break-after: always }\n"
                              "  I.small { font-size: 8pt }\n"
                              "</style>\n"
                              "</head>\n";
constexpr const char* kEnd = "</html>\n";
constexpr const char* kBody = "<body><div align=center>\n"
                              "%s"
                              "</div></body>\n";
// Six slots, filled by BuildChipSection: the chip name before each of three parts, then the chip
// block, the IO-cell table and the CAM table. IO cells come ahead of CAMs.
constexpr const char* kChipSection = "<h1>Chip: %s</h1>%s"
                                     "<p class=pagebreak>"
                                     "<h1>I/O Cells: %s</h1>"
                                     "%s"
                                     "<p class=pagebreak>"
                                     "<h1>Configurable Analog Modules: %s</h1>"
                                     "%s";
constexpr const char* kChipBlock = "<img border=\"0\" src=\"%s\" /><br />\n"
                                   "<h1>Clocks: %s</h1>\n"
                                   "<hr>\n"
                                   "<table border=\"0\" width=\"100%%\">\n"
                                   "%s"
                                   "</table>\n"
                                   "<hr>\n";
// Two label and value pairs side by side. Rows elsewhere in the clock table that span it use a
// colspan of 4 to match.
constexpr const char* kClockRow = "\t<tr>\n"
                                  "     <td class=\"side_label\">%s</td>\n"
                                  "     <td class=\"side_value\">%s</td>\n"
                                  "     <td class=\"side_label\">%s</td>\n"
                                  "     <td class=\"side_value\">%s</td>\n"
                                  "\t</tr>\n";
constexpr const char* kModuleTable =
    "<table border=\"1\" width=\"100%%\" style=\"border-collapse: collapse\">\n"
    "\t<tr>\n"
    "\t\t<th>Name</th>\n"
    "\t\t<th>Options</th>\n"
    "\t\t<th>Parameters</th>\n"
    "\t\t<th>Clocks</th>\n"
    "\t</tr>\n"
    "   %s\n"
    "</table>\n";
// The slots take, in order, the name cell, the picture reference, the source with its approval
// mark, and the three inner tables for options, parameters and clocks.
constexpr const char* kModuleRow = "\t<tr>\n"
                                   "\t\t<td valign=\"top\"><b>%s</b><br />\n"
                                   "\t\t<img border=\"0\" src=\"%s\" /><br />\n"
                                   "\t\t<i>%s</i>\n"
                                   "      </td>\n"
                                   "\t\t<td valign=\"top\">\n"
                                   "      %s\n"
                                   "\t\t</td>\n"
                                   "\t\t<td valign=\"top\">\n"
                                   "      %s\n"
                                   "\t\t</td>\n"
                                   "\t\t<td valign=\"top\">\n"
                                   "      %s\n"
                                   "\t\t</td>\n"
                                   "   </tr>\n";
constexpr const char* kInnerTable = "      <table border=\"0\" width=\"100%%\">\n"
                                    "      %s\n"
                                    "\t\t </table>\n";
constexpr const char* kInnerRow = "\t\t\t<tr>\n"
                                  "\t\t\t\t<td class=\"side_label\" width=\"%d%%\">%s</td>\n"
                                  "\t\t\t\t<td class=\"side_value\">%s</td>\n"
                                  "\t\t\t</tr>\n";
// Stands in for the rows of kModuleTable, so its colspan must equal the number of headings there.
constexpr const char* kNoCams = "<tr><td colspan=4><p align=center><i>No Configurable Analog "
                                "Modules (CAMs) Found</i></p></td></tr>\n";
// Explains the asterisk of "(Approved*)", which ApprovalMark writes for state 2.
constexpr const char* kNonstandardNote =
    "<i class=\"small\">*Although this is an approved CAM, it contains some nonstandard "
    "features.  See CAM documentation for details.</i><br />";
constexpr const char* kPageBreak = "<p class=pagebreak>\n";

// Fills a template: each "%s" and "%d" takes the next argument (already
// text), "%%" is a percent sign.
std::string Fill(const char* pattern, std::initializer_list<std::string> args) {
    std::string out;
    auto next = args.begin();
    for (const char* p = pattern; *p; ++p) {
        // Looking at p[1] stays inside the string, because at the last character it is the
        // terminating zero.
        if (*p == '%' && (p[1] == 's' || p[1] == 'd')) {
            // Arguments are copied as they are and not scanned again. This is what allows finished
            // HTML to be nested in another template, and a chip named "50%s" to appear literally.
            // A slot without an argument becomes empty.
            if (next != args.end())
                out += *next++;
            ++p;
        } else if (*p == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// Writes divisors without decimals by cutting toward zero: 16.0 gives "16" and 2.5 gives "2".
std::string IntText(double value) {
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

std::string ClockRow(const std::string& l1, const std::string& v1, const std::string& l2 = "",
                     const std::string& v2 = "") {
    return Fill(kClockRow, {l1, v1, l2, v2});
}

std::string InnerRow(int width, const std::string& label, const std::string& value) {
    // Label and value are escaped here, so callers pass raw text; text escaped beforehand would
    // show its entities on the page.
    return Fill(kInnerRow, {std::to_string(width), EscapeHtmlText(label), EscapeHtmlText(value)});
}

const char* ApprovalMark(int state) {
    switch (state) {
    case 1:
        return "(Approved)";
    case 2:
        return "(Approved*)";
    default:
        return "(Not Approved)";
    }
}

} // namespace

std::string ReportFrequency(double hertz) {
    return FormatWithUnitPrefix(hertz, 3, kUnitPrefixForm) + "Hz";
}

// ---- DesignReport -------------------------------------------------------------------------

DesignReport::DesignReport(const std::string& pictureFolder, ReportPictureDrawer* drawer)
    : m_folder(pictureFolder), m_drawer(drawer) {
    // File names are appended directly to the folder later. An empty folder must stay empty,
    // because that is what selects temporary files in SavePicture.
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder += '/';
}

std::string DesignReport::Generate(const std::string& title) {
    std::string sections;
    bool first = true;
    for (chip* c : Singleton<ChipManager>::Instance().GetChips()) {
        // The break goes between chips only, so the report neither starts nor ends with one added
        // here. Without chips the body is simply empty.
        if (!first)
            sections += kPageBreak;
        sections += BuildChipSection(*c);
        first = false;
    }
    return Fill(kHead, {EscapeHtmlText(title)}) + Fill(kBody, {sections}) + kEnd;
}

std::string DesignReport::BuildChipSection(chip& c) {
    // Cleared for each chip, then raised by BuildModuleRow when a module has approval state 2. It
    // therefore has a meaning only after the row loop below.
    m_nonstandard = false;
    const std::string name = EscapeHtmlText(c.GetName());
    CAMSetFromChip set(&c);
    Singleton<CAMManager>::Instance().FindCam(set);
    std::string camRows, cellRows;
    // One pass divides the modules into two tables and keeps their order within each. Building a
    // row also saves its picture, so module pictures claim their file names before the chip's own
    // picture does.
    for (CAMg* cam : set.Begin()) {
        const std::string row = BuildModuleRow(*cam);
        (cam->GetObjectType() == kObjectIOCell ? cellRows : camRows) += row;
    }
    // Only the CAM table gets a placeholder line; a chip without IO cells shows a table with
    // headings alone.
    if (camRows.empty())
        camRows = kNoCams;
    std::string camTable = Fill(kModuleTable, {camRows});
    const std::string cellTable = Fill(kModuleTable, {cellRows});
    // Appended after the table has been filled, so that the note stands below it and not among its
    // rows.
    if (m_nonstandard)
        camTable += kNonstandardNote;
    const std::string block =
        Fill(kChipBlock, {EscapeHtmlText(SaveChipPicture(c)), name, BuildClockRows(c)});
    return Fill(kChipSection, {name, block, name, cellTable, name, camTable});
}

std::string DesignReport::BuildClockRows(chip& c) const {
    std::string rows;
    const ChipClocks& clocks = c.Clocks();
    // The factor turns the stored master frequency into the hertz that ReportFrequency expects:
    // 4000 becomes 4000000 and prints as "4 MHz".
    const double fc = clocks.MasterFrequency() * 1000.0;
    const std::string masterLabel =
        std::string("Master Clock - ") + clocks.MasterClockPin() + " (fc)";
    // The chopper clock of a family whose user sets it, but for the parts KVx43 and KVx48
    // (types 5 to 8).
    const int type = c.GetChipType();
    if (clocks.Constants().userChopperClock && (type < 5 || type > 8)) {
        const double div = clocks.ChopperDivisor();
        // With fc at 4 MHz and a divisor of 16 the right half reads "Chopper Clock (fc / 16)" and
        // "250 kHz".
        rows += ClockRow(masterLabel, ReportFrequency(fc),
                         "Chopper Clock (fc / " + IntText(div) + ")", ReportFrequency(fc / div));
    } else {
        rows += ClockRow(masterLabel, ReportFrequency(fc));
    }

    // The system clocks from the master clock: "System Clock" alone, else numbered.
    const int systems = clocks.SystemClockCount();
    // System clocks are numbered from 1, so one extra element lets them be used as indexes
    // directly; element 0 stays unused.
    std::vector<double> sys(static_cast<std::size_t>(systems) + 1, 0.0);
    std::vector<std::string> cells;
    for (int s = 1; s <= systems; ++s) {
        const double div = clocks.SystemDivisor(s);
        sys[static_cast<std::size_t>(s)] = fc / div;
        const std::string title =
            systems == 1 ? "System Clock" : "System Clock " + std::to_string(s);
        cells.push_back(title + " (" + clocks.SystemClockName(s) + " = fc / " + IntText(div) +
                        ")");
        cells.push_back(ReportFrequency(sys[static_cast<std::size_t>(s)]));
    }
    // The row always takes four cells. A single system clock fills two and leaves the right half
    // blank, and the row has room for two system clocks at most.
    cells.resize(4);
    rows += ClockRow(cells[0], cells[1], cells[2], cells[3]);
    rows += "<tr><td colspan=\"4\"><hr></td></tr>\n";

    // Derives a chip clock from its system clock, so the loop above must have filled sys first.
    // For example, fc of 16 MHz with a system divisor of 4 gives 4 MHz, and a clock divisor of 16
    // then gives "250 kHz".
    auto cell = [&](int k, std::string& label, std::string& value) {
        const int s = clocks.SystemClockOf(k);
        const double div = clocks.ClockDivisor(k);
        label = "Clock " + std::to_string(k) + " (" + clocks.SystemClockName(s) + " / " +
                IntText(div) + ")";
        value = ReportFrequency(sys[static_cast<std::size_t>(s)] / div);
    };
    // Two chip clocks share each row, and the second is read without a test, so the loop relies on
    // an even clock count.
    for (int k = 0; k < clocks.ClockCount(); k += 2) {
        std::string l1, v1, l2, v2;
        cell(k, l1, v1);
        cell(k + 1, l2, v2);
        rows += ClockRow(l1, v1, l2, v2);
    }
    return rows;
}

std::string DesignReport::BuildModuleRow(CAMg& cam) {
    const std::string picture = SaveCamPicture(cam);
    const std::string nameCell = EscapeHtmlText(cam.GetUserVisibleInstanceName()) + "<br />(" +
                                 EscapeHtmlText(cam.GetModuleId()) + " v" +
                                 EscapeHtmlText(cam.GetModuleVersion()) + ")";
    const CamType type = cam.GetCamType();
    const int approval = type.IsApproved();
    // The flag outlives this row: BuildChipSection reads it once all rows are done. Call this
    // method after the flag was cleared, or the note ends up with the wrong chip.
    if (approval == 2)
        m_nonstandard = true;
    const std::string source =
        EscapeHtmlText(type.GetModuleSource()) + " " + ApprovalMark(approval);

    DialogItemList& items = cam.GetCurrentDialogItemList();
    std::string options;
    for (const Dialog_Radio& radio : items.radios) {
        // The index may be negative or past the choices. The sign is tested before the cast, which
        // would otherwise turn -1 into a huge number; the option then keeps its label with an
        // empty value.
        const std::string choice =
            radio.selectedIndex >= 0 &&
                    static_cast<std::size_t>(radio.selectedIndex) < radio.choices.size()
                ? radio.choices[static_cast<std::size_t>(radio.selectedIndex)].text
                : std::string();
        options += InnerRow(50, radio.description, choice);
    }
    std::string parameters;
    for (int k = 0; k < static_cast<int>(items.values.size()); ++k) {
        std::string name, realized;
        items.GetValueItem(k, name, realized);
        const Dialog_Value& item = items.values[static_cast<std::size_t>(k)];
        // The realized text is preferred. Where there is none, the stored number is written with
        // up to six significant digits, so 0.5 shows as "0.5".
        if (realized.empty())
            realized = CFormat("%g", item.value);
        parameters += InnerRow(75, item.description, realized);
    }
    std::string clocks;
    // A module without a current netlist gets an empty clock table instead of failing.
    if (const Netlist* net = cam.GetCurrentNetlist())
        for (int k = 0; k < 6; ++k) {
            // Relies on six consecutive keywords starting at CLOCKA. The same k makes the letters:
            // k = 1 tests CLOCKB, reads "CAMa_ClockB" and asks for the assignment of "b". Clocks
            // that the netlist does not list get no row.
            const int keyword = kw::CLOCKA + k;
            if (std::find(net->clocks.begin(), net->clocks.end(), keyword) == net->clocks.end())
                continue;
            const std::string letter(1, static_cast<char>('A' + k));
            double hertz = 0.0;
            cam.GetDoubleVariable("CAMa_Clock" + letter, hertz);
            const int assigned =
                cam.GetChipClockAssignment(std::string(1, static_cast<char>('a' + k)));
            clocks += InnerRow(25, "Clock" + letter,
                               ReportFrequency(hertz) + " (Chip Clock " +
                                   std::to_string(assigned) + ")");
        }
    return Fill(kModuleRow,
                {nameCell, EscapeHtmlText(picture), source, Fill(kInnerTable, {options}),
                 Fill(kInnerTable, {parameters}), Fill(kInnerTable, {clocks})});
}

// ---- pictures ---------------------------------------------------------------------------

std::string DesignReport::SafePictureName(const std::string& text) {
    std::string out;
    // The loop takes bytes, not characters, and rejects those from 0x80 up whatever the locale
    // says. "Gain 1.5" becomes "Gain_1_5", and a character of two UTF-8 bytes becomes two
    // underscores.
    for (unsigned char c : text)
        out += (c < 0x80 && std::isalnum(c)) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
    return out.empty() ? std::string("picture") : out;
}

std::string DesignReport::UniqueName(const std::string& base) {
    std::string name = base;
    // Each candidate is checked against all names given out so far, so a suffixed name cannot hit
    // an object really called that. A second "Chip1" becomes "Chip1_2", a third "Chip1_3".
    for (int n = 2; std::find(m_usedNames.begin(), m_usedNames.end(), name) != m_usedNames.end();
         ++n)
        name = base + "_" + std::to_string(n);
    m_usedNames.push_back(name);
    return name;
}

std::string DesignReport::SaveChipPicture(chip& c) {
    return SavePicture(c, c.GetName(), 1.5);
}

std::string DesignReport::SaveCamPicture(CAMg& cam) {
    std::string base = cam.GetUserVisibleInstanceName();
    // The chip name is put in front because instances on different chips may share a name; without
    // a chip as owner the instance name is used alone.
    if (auto* owner = dynamic_cast<chip*>(cam.GetOwner()))
        base = owner->GetName() + "_" + base;
    return SavePicture(cam, base, 1.0);
}

std::string DesignReport::SavePicture(Drawable& object, const std::string& baseName, double zoom) {
    std::string path, reference;
    if (!m_folder.empty()) {
        // Cleaning must come before the uniqueness test, since different texts can become equal:
        // "a b" and "a.b" both turn into "a_b".
        reference = UniqueName(SafePictureName(baseName)) + ".png";
        path = m_folder + reference;
    } else {
        TempFile temp = CreateTempFile(".png");
        // Only the name of the temporary file is needed; its handle is closed before the PNG is
        // written through the path.
        if (temp.file)
            std::fclose(temp.file);
        path = reference = temp.path;
    }
    RgbImage image;
    // Without a drawer the image stays empty and the picture is counted as missing when the write
    // fails.
    if (m_drawer)
        image = m_drawer->DrawPicture(object, zoom);
    // The path is empty when no temporary file could be made. A name built from the object is
    // recorded then, so that the warning still has something to show.
    if (path.empty() || !WritePngFile(path, image))
        m_missing.push_back(path.empty() ? SafePictureName(baseName) + ".png" : path);
    else
        m_written.push_back(path);
    return reference;
}

std::string DesignReport::GetMissingPicturesText() const {
    if (m_missing.empty())
        return {};
    std::string text = "The report was written, but these pictures could not be saved:\n";
    for (const std::string& path : m_missing)
        text += "    " + path + "\n";
    return text;
}
