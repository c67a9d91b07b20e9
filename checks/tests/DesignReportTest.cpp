// The HTML design report: valid HTML with one PNG picture per chip and per
// module, each showing what the sheet's painter draws; escaped texts and safe
// picture names; the clock tables of both families; the report made even
// when its pictures cannot be saved.
#include "checks/tests/ChecksFixture.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "checks/DesignReport.h"
#include "checks/ImageGrafTarget.h"
#include "checks/ReportPictures.h"
#include "checks/tests/ReportChecks.h"
#include "document/SheetPainter.h"
#include "foundation/ModuleApproval.h"

namespace {

// Binary mode keeps PNG bytes and line ends unchanged. A file that cannot be opened yields an
// empty string instead of an exception, so a missing picture shows up as a PNG error in the
// caller's check.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Adds a picture drawer to the design-check fixture. The objects form a chain: the painter is
// built from the display preferences, the hooks from the painter, and the drawer from the sheet
// and the hooks. Tests that need no pictures pass a null drawer to the report instead.
class DesignReportTest : public ChecksTest {
protected:
    void SetUp() override {
        ChecksTest::SetUp();
        painter = std::make_unique<SheetPainter>(display);
        hooks = MakeSheetPainterHooks(*painter);
        drawer = std::make_unique<SheetPictureDrawer>(*sheet, *hooks, true);
    }
    // Releases the chain in the reverse order of its making, and before the base fixture clears
    // the circuit of the sheet that the drawer was given.
    void TearDown() override {
        drawer.reset();
        hooks.reset();
        painter.reset();
        ChecksTest::TearDown();
    }
    // A first-family chip with a hostile name and two CAMs, and a second-family
    // chip without CAMs.
    void BuildCircuit() {
        chip* first = FirstFamilyChip(0, 0);
        // The name mixes characters that HTML must escape (<, >, &, ") with ones that matter in a
        // path (the two dots and the single backslash that the doubled one stands for).
        first->SetName("A<b>&\"..\\x");
        CAMg* amp = RuleCam(*first, kCaseAmp, 8, 5, "Amp<1>");
        Assign(*amp, 'a', 0);
        amp->SetDoubleVariable("CAMa_ClockA", 1e6);
        AddCamFromFile(*sheet, *first, kTestModules + "GainStage.cam", 20, 5, "Gain1");
        chip* second = SecondFamilyChip(70, 0);
        second->SetName("Nimb");
        sheet->Paint();
    }
    // Creates the folder with any missing parents; one that already exists is no error. A test
    // that wants a folder that cannot be written to must use the Scratch path directly.
    std::string Folder(const std::string& name) {
        const std::string folder = Scratch(name);
        std::filesystem::create_directories(folder);
        return folder;
    }
    // Takes the number from the singleton manager, so it spans the modules of both chips, IO cells
    // included. Expected picture counts thus follow the circuit and are not fixed numbers; read it
    // while the circuit still stands.
    static int ModuleCount() {
        return static_cast<int>(Singleton<CAMManager>::Instance().GetCount());
    }

    // Declared before the objects built from it, since members are destroyed in reverse order: the
    // preferences outlive the painter even if TearDown did not reset it.
    DisplayPagePrefs display;
    std::unique_ptr<SheetPainter> painter;
    std::unique_ptr<PaintHooks> hooks;
    std::unique_ptr<SheetPictureDrawer> drawer;
};

TEST_F(DesignReportTest, TheReportIsValidHtmlWithAValidPicturePerChipAndModule) {
    BuildCircuit();
    const std::string folder = Folder("report");
    DesignReport report(folder, drawer.get());
    const std::string html = report.Generate("Design <report> of A&B");
    const reportcheck::HtmlResult parsed = reportcheck::ParseHtml(html);
    // Stops the test here on a parse error, because the image list compared below comes from the
    // same parse; the whole HTML is printed to find the fault.
    ASSERT_EQ(parsed.error, "") << html;
    EXPECT_EQ(report.GetMissingPicturesText(), "");

    // One picture per chip and per CAM or IO cell, each referred to by its bare name.
    ASSERT_EQ(parsed.imageSources.size(), static_cast<std::size_t>(2 + ModuleCount()));
    // The set drops duplicates, so equal sizes mean that no two images share a source.
    std::set<std::string> names(parsed.imageSources.begin(), parsed.imageSources.end());
    EXPECT_EQ(names.size(), parsed.imageSources.size()) << "every picture has its own name";
    // Counting the files on disk finds pictures that were written but not referred to; the loop
    // below covers the opposite case by opening the file behind each reference.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.path().extension() == ".png" ? 1 : 0;
    EXPECT_EQ(files, parsed.imageSources.size());
    for (const std::string& src : parsed.imageSources) {
        EXPECT_EQ(src.find('/'), std::string::npos) << src;
        const reportcheck::PngInfo png = reportcheck::ReadPng(ReadFile(folder + "/" + src));
        ASSERT_EQ(png.error, "") << src;
        EXPECT_GT(png.width, 10u) << src;
        EXPECT_GT(png.height, 10u) << src;
        // A picture left at its background would hold a single colour, so two colours are the
        // least that proves some drawing took place.
        EXPECT_GE(reportcheck::ColourCount(png), 2u) << src << " shows something drawn";
    }
    EXPECT_NE(html.find("<title>Design &lt;report&gt; of A&amp;B</title>"), std::string::npos);
}

TEST_F(DesignReportTest, ChipAndInstanceNamesAreEscapedAndPictureNamesMadeSafe) {
    BuildCircuit();
    const std::string folder = Folder("names");
    DesignReport report(folder, drawer.get());
    const std::string html = report.Generate("t");
    // Only the markup characters change: < > & and the quote become entities, while the dots and
    // the backslash stay as they are, being harmless in HTML text.
    const std::string escaped = "A&lt;b&gt;&amp;&quot;..\\x";
    EXPECT_NE(html.find("<h1>Chip: " + escaped + "</h1>"), std::string::npos);
    EXPECT_NE(html.find("<h1>I/O Cells: " + escaped + "</h1>"), std::string::npos);
    EXPECT_NE(html.find("<b>Amp&lt;1&gt;<br />(TestRuleModule v100)</b>"), std::string::npos);
    // Searches the whole document, so an unescaped name is also caught in places the checks above
    // do not look at, such as attributes.
    EXPECT_EQ(html.find("A<b>"), std::string::npos);
    EXPECT_NE(html.find("src=\"A_b______x.png\""), std::string::npos);
    // A module's picture is named from the chip's safe name, an underscore and the instance's safe
    // name: "Amp<1>" becomes "Amp_1_".
    EXPECT_NE(html.find("src=\"A_b______x_Amp_1_.png\""), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder + "/A_b______x.png"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/A_b______x_Amp_1_.png"));
    // Nothing was written outside the folder.
    for (const auto& entry : std::filesystem::directory_iterator(Scratch("")))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

TEST_F(DesignReportTest, PictureNamesThatWouldCollideGetSuffixes) {
    // Replacement is one underscore per character, so the length stays the same: the six
    // characters between "b" and "x" give six underscores.
    EXPECT_EQ(DesignReport::SafePictureName("A<b>&\"..\\x"), "A_b______x");
    // The leading "../../" turns into six underscores and the later slash into one, which leaves
    // no separator that could lead out of the folder.
    EXPECT_EQ(DesignReport::SafePictureName("../../etc/passwd"), "______etc_passwd");
    // An empty name would leave a bare extension, so a fixed word takes its place.
    EXPECT_EQ(DesignReport::SafePictureName(""), "picture");
    EXPECT_EQ(DesignReport::SafePictureName("Gain-1_ok"), "Gain-1_ok");
    chip* a = FirstFamilyChip(0, 0);
    chip* b = FirstFamilyChip(60, 0);
    // The two names differ, yet both reduce to "x_y", which is what forces the suffix.
    a->SetName("x<y");
    b->SetName("x>y");
    const std::string folder = Folder("collide");
    DesignReport report(folder, drawer.get());
    EXPECT_EQ(report.SaveChipPicture(*a), "x_y.png");
    // The same report object must save both pictures, as the suffix depends on the names it has
    // already given out: the first keeps "x_y" and the next gets "_2".
    EXPECT_EQ(report.SaveChipPicture(*b), "x_y_2.png");
}

TEST_F(DesignReportTest, PicturesThatCannotBeSavedLeaveTheReportAndAWarning) {
    BuildCircuit();
    // The path goes in without Folder(), so nothing creates the directory and saving the pictures
    // fails.
    DesignReport report(Scratch("no/such/folder"), drawer.get());
    const std::string html = report.Generate("t");
    EXPECT_EQ(reportcheck::ParseHtml(html).error, "");
    EXPECT_EQ(report.GetPictureFiles().size(), 0u);
    EXPECT_EQ(report.GetMissingPictures().size(), static_cast<std::size_t>(2 + ModuleCount()));
    const std::string warning = report.GetMissingPicturesText();
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with"; the
    // names of the pictures follow this sentence.
    EXPECT_EQ(warning.rfind("The report was written, but these pictures could not be saved:\n", 0),
              0u);
    EXPECT_NE(warning.find("A_b______x.png"), std::string::npos);
}

TEST_F(DesignReportTest, WithoutAFolderThePicturesAreTemporaryFiles) {
    FirstFamilyChip();
    sheet->Paint();
    DesignReport report("", drawer.get());
    const std::string html = report.Generate("t");
    // An assertion, because with an empty list the loop below would pass without checking
    // anything.
    ASSERT_FALSE(report.GetPictureFiles().empty());
    for (const std::string& path : report.GetPictureFiles()) {
        const std::string name = std::filesystem::path(path).filename().string();
        // Twelve characters are eight capital letters plus ".png". Asserting the length first also
        // keeps the indexing in the loop within the name.
        ASSERT_EQ(name.size(), 12u) << name;
        for (int k = 0; k < 8; ++k)
            EXPECT_TRUE(name[k] >= 'A' && name[k] <= 'Z') << name;
        EXPECT_EQ(name.substr(8), ".png");
        // Here the source is the full path of the file, unlike the bare names used when a folder
        // is given.
        EXPECT_NE(html.find("src=\"" + path + "\""), std::string::npos);
        EXPECT_EQ(reportcheck::ReadPng(ReadFile(path)).error, "");
    }
}

TEST_F(DesignReportTest, FirstFamilyClockRowsExactly) {
    chip* c = FirstFamilyChip(); // 4 MHz, system divisor 1, chopper 4, clocks 1, 2, 4, 8
    // Clock 0 keeps divisor 1. With the 4 MHz system clock, divisor 16 gives 250 kHz, so the rows
    // cover the change of unit from MHz to kHz as well.
    c->SetZephanClockDivisor(1, 2);
    c->SetZephanClockDivisor(2, 4);
    c->SetZephanClockDivisor(3, 16);
    DesignReport report("", nullptr);
    // Builds one table row of two label and value pairs. An unused second pair is passed as empty
    // strings and still yields its two cells. The parameter c hides the chip pointer of the same
    // name inside the lambda.
    auto row = [](const std::string& a, const std::string& b, const std::string& c,
                  const std::string& d) {
        return "\t<tr>\n     <td class=\"side_label\">" + a +
               "</td>\n     <td class=\"side_value\">" + b +
               "</td>\n     <td class=\"side_label\">" + c +
               "</td>\n     <td class=\"side_value\">" + d + "</td>\n\t</tr>\n";
    };
    EXPECT_EQ(report.BuildClockRows(*c),
              row("Master Clock - DCLK (fc)", "4 MHz", "Chopper Clock (fc / 4)", "1 MHz") +
                  row("System Clock (sys = fc / 1)", "4 MHz", "", "") +
                  "<tr><td colspan=\"4\"><hr></td></tr>\n" +
                  row("Clock 0 (sys / 1)", "4 MHz", "Clock 1 (sys / 2)", "2 MHz") +
                  row("Clock 2 (sys / 4)", "1 MHz", "Clock 3 (sys / 16)", "250 kHz"));
    // Changing the programming mode swaps the master clock's label from DCLK to ACLK.
    c->ProgrammingMode = 1;
    EXPECT_NE(report.BuildClockRows(*c).find("Master Clock - ACLK (fc)"), std::string::npos);

    chip* noChopper = sheet->NewChipAt(5, 60, 0); // part-number index 5
    const std::string rows = report.BuildClockRows(*noChopper);
    EXPECT_EQ(rows.find("Chopper"), std::string::npos);
    // Without a chopper the first row keeps its four cells, the second pair being blank, so the
    // table's columns stay aligned.
    EXPECT_EQ(rows.rfind(row("Master Clock - DCLK (fc)", "4 MHz", "", ""), 0), 0u);
}

TEST_F(DesignReportTest, SecondFamilyClockRowsHaveThreePairsAndTwoSystemClocks) {
    chip* c = SecondFamilyChip();
    c->SetNimbSys2Divisor(4);
    // Base 0 puts clock 5 on system clock 2, as the "sys2" label expected below shows. Clock 4 is
    // left alone and stays on system clock 1. With sys2 = 4 MHz / 4, clock 5 at divisor 1 runs at
    // 1 MHz.
    c->SetNimbClockSystemBase(5, 0);
    const std::string rows = DesignReport("", nullptr).BuildClockRows(*c);
    EXPECT_EQ(rows.find("Chopper"), std::string::npos);
    EXPECT_NE(rows.find("Master Clock - ACLK (fc)"), std::string::npos);
    EXPECT_NE(rows.find("System Clock 1 (sys1 = fc / 1)"), std::string::npos);
    EXPECT_NE(rows.find("System Clock 2 (sys2 = fc / 4)</td>\n     <td "
                        "class=\"side_value\">1 MHz"),
              std::string::npos);
    EXPECT_NE(rows.find("Clock 4 (sys1 / 1)"), std::string::npos);
    EXPECT_NE(rows.find("Clock 5 (sys2 / 1)</td>\n     <td class=\"side_value\">1 MHz"),
              std::string::npos);
}

TEST_F(DesignReportTest, AChipWithoutCamsSaysSoAndKeepsItsIOCellTable) {
    SecondFamilyChip()->SetName("Lone");
    const std::string html = DesignReport("", nullptr).Generate("t");
    EXPECT_NE(html.find("<h1>Configurable Analog Modules: Lone</h1><table border=\"1\" "
                        "width=\"100%\" style=\"border-collapse: collapse\">\n"),
              std::string::npos);
    EXPECT_NE(html.find("<tr><td colspan=4><p align=center><i>No Configurable Analog Modules (CAMs) "
                        "Found</i></p></td></tr>\n"),
              std::string::npos);
    // The IO cells come with the chip, so their table has rows even when no CAM was placed.
    EXPECT_NE(html.find("<b>IOCell1<br />(KVx7x_IOCELL v101)</b>"), std::string::npos);
    EXPECT_EQ(html.find("nonstandard"), std::string::npos);
    EXPECT_EQ(reportcheck::ParseHtml(html).error, "");
}

TEST_F(DesignReportTest, ModuleRowsCarryOptionsParametersAndClocks) {
    chip* c = FirstFamilyChip();
    CAMg* amp = RuleCam(*c, kCaseAmp, 8, 5, "Amp1");
    Assign(*amp, 'a', 0);
    Assign(*amp, 'b', 2);
    amp->SetDoubleVariable("CAMa_ClockA", 4e6);
    // Chip clock 2 is at divisor 4 by default, which would be 1 MHz. The different value set here
    // shows that the row prints the frequency held by the CAM, with the assignment supplying just
    // the clock number.
    amp->SetDoubleVariable("CAMa_ClockB", 250000);
    const std::string row = DesignReport("", nullptr).BuildModuleRow(*amp);
    // The label width tells the three kinds of row apart: 50 percent for options, 75 for
    // parameters and 25 for clocks.
    auto inner = [](int width, const std::string& label, const std::string& value) {
        return "\t\t\t<tr>\n\t\t\t\t<td class=\"side_label\" width=\"" + std::to_string(width) +
               "%\">" + label + "</td>\n\t\t\t\t<td class=\"side_value\">" + value +
               "</td>\n\t\t\t</tr>\n";
    };
    EXPECT_NE(row.find("\t\t<i>Unknown (Not Approved)</i>\n"), std::string::npos) << row;
    EXPECT_NE(row.find(inner(50, "Finding to set up", "amp")), std::string::npos);
    EXPECT_NE(row.find(inner(75, "Gain (V/V)", "2")), std::string::npos);
    // Joining both rows into one search string also checks that ClockB follows ClockA directly.
    EXPECT_NE(row.find(inner(25, "ClockA", "4 MHz (Chip Clock 0)") +
                       inner(25, "ClockB", "250 kHz (Chip Clock 2)")),
              std::string::npos);
    EXPECT_EQ(ReportFrequency(4000000), "4 MHz");
    EXPECT_EQ(ReportFrequency(250000), "250 kHz");
}

TEST_F(DesignReportTest, TheNonstandardNoteFollowsOnlyTheChipWithAnApprovedStarModule) {
    // The rule module with the approval mark of the grade with nonstandard features.
    std::string text = ReadFile(kRuleModule);
    // The mark is computed from the text before the approval line is inserted, so the order of
    // these steps matters.
    const std::string mark = ComputeModuleApprovalMark(text, 2);
    ASSERT_FALSE(mark.empty());
    // The 8 is the length of "MODULE:\n", which is put back with the approval line after it. If
    // the module file lacked that line, find would return npos and replace would throw.
    text.replace(text.find("MODULE:\n"), 8, "MODULE:\nMODULE_APPROVAL: " + mark + "\n");
    const std::string path = Scratch("Approved.cam");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the module is loaded from it.
    std::ofstream(path, std::ios::binary) << text;
    chip* plain = FirstFamilyChip(0, 0);
    plain->SetName("Plain");
    RuleCam(*plain, kCaseAmp, 8, 5, "P1");
    chip* special = FirstFamilyChip(60, 0);
    special->SetName("Special");
    AddCamFromFile(*sheet, *special, path, 68, 5, "S1");
    const std::string html = DesignReport("", nullptr).Generate("t");
    const std::string note = "<i class=\"small\">*Although this is an approved CAM, it contains "
                             "some nonstandard features.  See CAM documentation for details.</i><br />";
    const std::size_t first = html.find(note);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(html.find(note, first + 1), std::string::npos) << "one note only";
    // The plain chip was placed first, so a note behind the heading of "Special" does not belong
    // to it. A missing heading gives npos, the largest value, and fails this check too.
    EXPECT_GT(first, html.find("<h1>Chip: Special</h1>"));
    EXPECT_NE(html.find("(Approved*)"), std::string::npos);
    EXPECT_NE(html.find("Unknown (Not Approved)"), std::string::npos);
}

TEST_F(DesignReportTest, TheHeadTemplateByteForByte) {
    const std::string html = DesignReport("", nullptr).Generate("T");
    // With no chip on the sheet the output is just the fixed frame, so the comparison can be
    // exact; even a changed space in the style block fails it.
    EXPECT_EQ(html, "<html>\n<head>\n<title>T</title>\n<style type=\"text/css\">\n"
                    "  BODY { font-size: 12pt }\n  H1 { font-size: 14pt }\n  HR { height: 1 }\n"
                    "  TH { font-size: 12pt }\n  TD { font-size: 10pt }\n"
                    "  TD.side_label{ font-weight: bold; text-align: right }\n"
                    "  TD.side_value { font-style: italic; padding-left: 10; text-align: left  }\n"
                    "  P.pagebreak { page-break-after: always }\n  I.small { font-size: 8pt }\n"
                    "</style>\n</head>\n<body><div align=center>\n</div></body>\n</html>\n")
        << "a circuit without chips has a body without sections";
}

TEST_F(DesignReportTest, TheParserOfTheTestRejectsWhatItShould) {
    using reportcheck::ParseHtml;
    // The paragraph is left open on purpose: HTML lets its end tag be omitted, and the parser has
    // to accept that.
    const std::string ok = "<html><head><title>x</title></head><body><p>a<table></table></body></html>";
    EXPECT_EQ(ParseHtml(ok).error, "");
    // Each of the following samples breaks one thing: a mismatched end tag, a bare "<", a bare
    // "&", a quote inside an attribute value, and a missing head with its title.
    EXPECT_NE(ParseHtml("<html><head><title>x</title></head><body><b>a</i></body></html>").error, "");
    EXPECT_NE(ParseHtml("<html><head><title>x</title></head><body>A<b</body></html>").error, "");
    EXPECT_NE(ParseHtml("<html><head><title>x</title></head><body>A & B</body></html>").error, "");
    EXPECT_NE(ParseHtml("<html><head><title>x</title></head><body><img src=\"a\"b\"></body></html>")
                  .error,
              "");
    EXPECT_NE(ParseHtml("<html><body></body></html>").error, "");
}

TEST_F(DesignReportTest, TheImageTargetDrawsAndThePngReadsBack) {
    ImageGrafTarget target(20, 10, kColourWhite);
    // Colours hold red in the lowest byte, so 0x0000FF is red here and not blue.
    target.SetPen(PenSpec{0x0000FF, 1, kPenSolid});
    target.MoveTo(IPoint{0, 5});
    target.LineTo(IPoint{20, 5});
    target.SetBrush(BrushSpec{0x00FF00, false});
    target.Rectangle(IRect{2, 0, 5, 3}, false, true);
    EXPECT_EQ(target.PixelAt(10, 5), 0x0000FFu);
    // The point lies inside the rectangle, which spans x from 2 to 5 and y from 0 to 3, clear of
    // the red line at y = 5.
    EXPECT_EQ(target.PixelAt(3, 1), 0x00FF00u);
    EXPECT_EQ(target.PixelAt(10, 8), kColourWhite);
    FontSpec font;
    font.height = 8;
    const ISize e = target.MeasureText("AB", font);
    // Two characters at 6 pixels each for a font height of 8.
    EXPECT_EQ(e.cx, 12);
    const reportcheck::PngInfo png = reportcheck::ReadPng(EncodePng(target.Image()));
    ASSERT_EQ(png.error, "");
    EXPECT_EQ(png.width, 20u);
    EXPECT_EQ(png.height, 10u);
    // Offset of pixel (10, 5) in rows of 20 pixels with three bytes each: (100 + 10) * 3 = 330.
    // The bytes run red, green, blue, the reverse of how the colour constant is written.
    const std::size_t at = (5 * 20 + 10) * 3;
    EXPECT_EQ(png.rgb[at], 0xFF); // red
    EXPECT_EQ(png.rgb[at + 1], 0x00);
    EXPECT_EQ(png.rgb[at + 2], 0x00);
}

} // namespace
