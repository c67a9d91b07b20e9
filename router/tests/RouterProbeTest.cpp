// The router through its test driver, router-probe: golden runs of the cases in
// probe/, the failures of bad input, the diagnostics folder and the tables.
#include "TestSupport.h"
#include "router/RouterFailureTags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <unistd.h>

using namespace router::test;
namespace fs = std::filesystem;

namespace {

// ProbeCases reads this folder while the parameterized tests are being registered, before any test
// body runs, so a missing folder stops the whole program and not just one test.
const std::string kProbeDir = std::string(KV_TEST_DATA_DIR) + "/probe";

// A scratch folder of the running test alone: ctest runs the tests of this file in
// parallel processes, and other test programs share the temporary folder too.
std::string ScratchFolder() {
    // gtest returns null here when no test is running, so this function has to be called from a
    // test body and not from ProbeCases or a namespace-scope initializer.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("router-") + info->test_suite_name() + "-" + info->name() + "-" +
                       std::to_string(::getpid());
    // Names of parameterized tests contain '/', which would turn the one folder name into nested
    // folders.
    std::replace(name.begin(), name.end(), '/', '_');
    fs::path folder = fs::path(testing::TempDir()) / name;
    // An existing folder is accepted and keeps its contents. A process id can come round again, so
    // tests that check for the absence of a file clear their folder first.
    fs::create_directories(folder);
    return folder.string();
}

// Lists the cases by stem, "dumps" for dumps.in, so adding a pair of .in and .out files adds a
// test without a change here.
std::vector<std::string> ProbeCases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kProbeDir))
        if (entry.path().extension() == ".in")
            names.push_back(entry.path().stem().string());
    // directory_iterator gives its entries in no specified order; sorting keeps the order of the
    // tests the same on every machine.
    std::sort(names.begin(), names.end());
    return names;
}

class ProbeGolden : public ::testing::TestWithParam<std::string> {};

// Each case's first line is "# args: <options>"; its output must equal the reviewed
// <case>.out beside it.
TEST_P(ProbeGolden, OutputMatchesReviewedRun) {
    std::string input = kProbeDir + "/" + GetParam() + ".in";
    // An empty case file makes at(0) throw, which gtest reports as a failure of that one case.
    std::string first = Lines(ReadFile(input)).at(0);
    // rfind with position 0 can match only at the start of the line, so this is a "starts with"
    // test.
    ASSERT_EQ(first.rfind("# args:", 0), 0u) << input;
    // "# args:" is 7 characters long, so the options are what follows the colon. The line stays in
    // the file handed to the probe, which therefore has to accept it as input.
    ProbeRun run = RunProbeOnFile(first.substr(7), input);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, ReadFile(kProbeDir + "/" + GetParam() + ".out"));
}

// The file stem becomes the test's name as it stands. gtest takes only letters, digits and
// underscores there and wants no duplicates, so a case file called "two-cabs.in" would break the
// registration.
INSTANTIATE_TEST_SUITE_P(Cases, ProbeGolden, ::testing::ValuesIn(ProbeCases()),
                         [](const auto& info) { return info.param; });

// One bad input and the tag it must fail with; the name serves the assertion messages alone.
struct FailureCase {
    const char* name;
    const char* input; // directives after the part line
    const char* tag;
};

// A short or out-of-range input line is a routing failure with its own tag: one
// message, result -1 and an all-zero image (the look-up values set bits before).
TEST(ProbeFailures, BadInputLinesFailTheRoutingWithTheirTag) {
    // Several values sit just past the edge of their range: bank 24 follows the last bank, 23, and
    // address 256 follows the last address, 255. The negative rows cover the lower end, which a
    // check against the maximum alone would let through.
    const FailureCase cases[] = {
        {"bit bank", "cam c\nsubnetlist 1\nbit b 24 3 1\nend\n", router::tags::kBitBank},
        {"bit negative bank", "cam c\nsubnetlist 1\nbit b -1 3 1\nend\n", router::tags::kBitBank},
        {"bit address", "cam c\nsubnetlist 1\nbit b UPPER 256 1\nend\n", router::tags::kBitAddress},
        {"bit short", "cam c\nsubnetlist 1\nbit b LOWER 3\nend\n", router::tags::kBitShort},
        {"sar short", "cam c\nsubnetlist 1\nSAR s out in\nend\n", router::tags::kSarShort},
        {"comp short", "cam c\nsubnetlist 1\ncomp k out\nend\n", router::tags::kCompShort},
        {"component short", "cam c\nsubnetlist 1\ndynswitch3 s m p\nend\n",
         router::tags::kComponentShort},
        {"sub-netlist cab", "cam c\nsubnetlist 5\ncap c a b\nend\n", router::tags::kSubNetListCab},
        {"sub-netlist negative cab", "cam c\nsubnetlist -2\ncap c a b\nend\n",
         router::tags::kSubNetListCab},
        {"wire short", "wire 1 1\n", router::tags::kWireShort},
        {"wire source cab", "wire 7 1 out 1 1 in\n", router::tags::kWireCab},
        {"wire receiving cab", "wire 1 1 out 9 1 in\n", router::tags::kWireCab},
        {"wire incomplete receiving cab", "wire 1 1 out 2 2 in 9\n", router::tags::kWireCab},
        {"cab location", "cab 2 locked 0 hwloc 7\n", router::tags::kCabHwLoc},
        {"locked cab location", "cab 2 locked 1 hwloc 5\n", router::tags::kCabHwLoc},
        {"locked cabs at one location", "cab 1 locked 1 hwloc 3\ncab 2 locked 1 hwloc 3\n",
         router::tags::kCabLockTaken},
        {"third look-up capacitor", "cam c\nsubnetlist 1\nLUT l a b c1 c2 c3\nend\n",
         router::tags::kLutSlot3Cap},
        {"third look-up address", "cam c\nsubnetlist 1\nLUT l a b c1 c2 ADDRESS 1 2\nend\n",
         router::tags::kLutSlot3Addr},
    };
    std::string folder = ScratchFolder();
    // The input checks are the same for the second family's router, which takes all
    // four look-up-table addresses and has no placement of its own yet.
    std::vector<std::pair<std::string, FailureCase>> runs;
    for (const FailureCase& c : cases) {
        // All 18 cases run on the first family and 15 of them on the second as well, 33 probe runs
        // in all.
        runs.push_back({"KV641R4", c});
        // As a std::string the tag is compared by its text; comparing two const char* values would
        // compare addresses.
        std::string tag = c.tag;
        bool firstFamilyOnly = tag == router::tags::kLutSlot3Cap ||
                               tag == router::tags::kLutSlot3Addr ||
                               tag == router::tags::kCabLockTaken;
        if (!firstFamilyOnly)
            runs.push_back({"KV672R4", c});
    }
    for (const auto& [part, c] : runs) {
        // The common lines put a look-up table on CAB 4, away from the CABs 1 and 2 that most
        // cases use, and give it the values 255 255. Without these bits an all-zero image would
        // prove nothing, since it could have been empty from the start.
        std::string input = "part " + part +
                            "\ncam lut\nsubnetlist 4\nLUT l a b\nend\n"
                            "lut 255 255\niocell OutputCell1 x\n" +
                            c.input;
        ProbeRun run = RunProbe("", input, folder);
        // A routing that fails is still a successful run of the driver, so the exit code is 0 and
        // the failure shows in the result line. Input the driver cannot read ends with 2 instead.
        EXPECT_EQ(run.exitCode, 0) << part << " " << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find("result -1 failed\n"), std::string::npos)
            << part << " " << c.name;
        // The router's message has a real line break after "will". The probe prints it as a
        // backslash and an n, hence the doubled backslash, so that a message stays on one output
        // line.
        std::string message =
            "message error: KorvaneDesigner2 is unable to route this circuit. A null "
            "configuration bitstream will\\n be generated. (" +
            std::string(c.tag) + ")\n";
        EXPECT_NE(run.output.find(message), std::string::npos) << part << " " << c.name << "\n"
                                                               << run.output;
        auto lines = Lines(run.output);
        auto image = std::find(lines.begin(), lines.end(), "image");
        // The heading and 24 rows, one for each bank from 0 to 23, must be the last 25 lines of
        // the output. If the heading is missing, the difference is 0 and the assertion stops the
        // test before the loop steps past the end.
        ASSERT_EQ(lines.end() - image, 25) << part << " " << c.name;
        // The first three characters of a row are its prefix; the 64 digits after them are the
        // bank's contents.
        for (auto it = image + 1; it != lines.end(); ++it)
            EXPECT_EQ(it->substr(3), std::string(64, '0')) << part << " " << c.name;
    }
}

TEST(ProbeDiagnostics, SwitchWritesDumpsBesideTheCircuitAndOnlyThen) {
    fs::path root = fs::path(ScratchFolder()) / "router-diagnostics";
    // A dump left by an earlier process with the same id would fail the "off" half, or let the
    // "on" half pass without anything having been written.
    fs::remove_all(root);
    fs::create_directories(root / "off");
    fs::create_directories(root / "on");
    // The circuit file itself is not created by this test. Its path matters for the folder it
    // names, which is where the dumps are expected.
    auto input = [](const fs::path& circuit) {
        return "part KV641R4\ncircuit " + circuit.string() +
               "\ncam c\nsubnetlist 1\nLUT l a b\nend\nlut 5\niocell OutputCell1 x\n";
    };

    ProbeRun off = RunProbe("", input(root / "off" / "circuit.kd2"), (root / "off").string());
    EXPECT_EQ(off.exitCode, 0);
    EXPECT_FALSE(fs::exists(root / "off" / "RouterDiagnostics"));

    ProbeRun on =
        RunProbe("--diagnostics", input(root / "on" / "circuit.kd2"), (root / "on").string());
    EXPECT_EQ(on.exitCode, 0) << on.output;
    fs::path folder = root / "on" / "RouterDiagnostics";
    ASSERT_TRUE(fs::is_directory(folder));
    auto bits = Lines(ReadFile((folder / "AllRamBits.txt").string()));
    // Two heading lines, then one line per bit: 24 banks of 256 bits make 6144.
    ASSERT_EQ(bits.size(), 2u + 6144u);
    EXPECT_EQ(bits[0], " Bank  ABP   Value  Description");
    EXPECT_EQ(bits[1], "");
    // The first row is bank 0 at address 255 and the last is bank 23 at address 0, so banks count
    // up while addresses count down.
    EXPECT_EQ(bits[2], "    0  255       0  ");
    EXPECT_EQ(bits.back(), "   23    0       0  ");
    // Look-up value 5 sets bank 16 bits 0 and 2.
    EXPECT_NE(std::find(bits.begin(), bits.end(), "   16    2       1  "), bits.end());
    auto routes = Lines(ReadFile((folder / "IndexedRoutes.txt").string()));
    // Guards the fixed indexes below, which reach routes[4].
    ASSERT_GE(routes.size(), 5u);
    EXPECT_EQ(routes[0], "");
    EXPECT_EQ(routes[1], "Step 2 Routes ");
    EXPECT_EQ(routes[3], "3,2,:,GI-H1,RGIM-Out,OA1In,:,RGIM_GI-H1,SS2,SS10,");
    EXPECT_EQ(routes[4], "");
}

// The second family's router writes its own route index; its first rows match the
// first family's.
TEST(ProbeDiagnostics, SecondFamilyWritesItsIndexedRoutes) {
    fs::path root = fs::path(ScratchFolder()) / "router-nimb-diagnostics";
    fs::remove_all(root);
    fs::create_directories(root);
    ProbeRun run = RunProbe("--diagnostics",
                            "part KV672R4\ncircuit " + (root / "circuit.kd2").string() +
                                "\niocell IOCell1 x\n",
                            root.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    auto routes = Lines(ReadFile((root / "RouterDiagnostics" / "IndexedRoutes.txt").string()));
    // Three lines open the file (blank, heading, blank), 143 routes take two lines each with their
    // blank line, four lines surround the second heading, and 64 routes take two lines each: 3 +
    // 286 + 4 + 128 = 421. The counts 143 and 64 are also in the table test below, so a route
    // added to this family changes both tests.
    ASSERT_EQ(routes.size(), 3u + 2u * 143u + 4u + 2u * 64u);
    EXPECT_EQ(routes[1], "Step 2 Routes ");
    EXPECT_EQ(routes[3], "3,2,:,GI-H1,RGIM-Out,OA1In,:,RGIM_GI-H1,SS2,SS10,");
    EXPECT_EQ(routes[4], "");
    // The first part ends at index 288 and two blank lines follow, which puts the second heading
    // at 3 + 286 + 2 = 291.
    EXPECT_EQ(routes[3 + 2 * 143 + 2], "Step 3 Routes ");
    EXPECT_EQ(routes.back(), "");
    // The last line is the blank one after the last route, so the route itself is one before it.
    EXPECT_EQ(routes[routes.size() - 2], "2,0,:,CompOut,GlobalOutH2,:,SSGoutC2,");
    auto bits = Lines(ReadFile((root / "RouterDiagnostics" / "AllRamBits.txt").string()));
    EXPECT_EQ(bits.size(), 2u + 6144u);
}

TEST(ProbeDiagnostics, UnsavedCircuitDumpsIntoTheCurrentFolder) {
    fs::path folder = fs::path(ScratchFolder()) / "router-unsaved";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // There is no circuit line here, which is how the probe input describes a circuit that was not
    // saved.
    WriteFile((folder / "in.txt").string(), "part KV641R4\niocell OutputCell1 x\n");
    ProbeRun run = RunProbeOnFile("--diagnostics", (folder / "in.txt").string(), folder.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::exists(folder / "AllRamBits.txt"));
    EXPECT_TRUE(fs::exists(folder / "IndexedRoutes.txt"));
    // With no circuit folder to sit beside, the dumps go straight into the run's folder without a
    // subfolder of their own.
    EXPECT_FALSE(fs::exists(folder / "RouterDiagnostics"));
}

// The KV642R2's router differs from KV20 only in CAB placement: on a circuit that
// both place alike, only the CAMs' locations differ, which the KV642R2 does not
// write back.
TEST(ProbeFamilies, Kv642r2RoutesLikeKv20) {
    std::string input = ReadFile(kProbeDir + "/dumps.in");
    std::string kv642r2 = input;
    // "part KV641R4" is 12 characters long. If dumps.in stopped naming that part, find would
    // return npos and replace would throw, so the test cannot quietly compare a run with itself.
    kv642r2.replace(kv642r2.find("part KV641R4"), 12, "part KV642R2");
    std::string folder = ScratchFolder();
    ProbeRun a = RunProbe("--dumps --inputs --placement", input, folder);
    ProbeRun b = RunProbe("--dumps --inputs --placement", kv642r2, folder);
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_EQ(b.exitCode, 0);
    auto cam = [](const std::string& location) {
        return "cam Inverter CAMCabNum 2 CamHWLocation " + location + "\n";
    };
    auto record = [](const std::string& location) {
        return "chip cab 2 locked 0 hwloc " + location + "\n";
    };
    // These four checks pin the expected difference, location 2 against 0, before the lines that
    // carry it are filtered out below. They look at CAB 2 alone; differences in the other CABs'
    // records are dropped unchecked.
    ASSERT_NE(a.output.find(cam("2")), std::string::npos) << a.output;
    ASSERT_NE(b.output.find(cam("0")), std::string::npos) << b.output;
    ASSERT_NE(a.output.find(record("2")), std::string::npos) << a.output;
    ASSERT_NE(b.output.find(record("0")), std::string::npos) << b.output;
    // Without the write-backs, the runs are equal.
    auto same = [&](const std::string& text) {
        std::string kept;
        // The first line of the output is left out as well. In a text without a line break npos +
        // 1 wraps to 0 and the whole text is kept.
        for (const std::string& line : Lines(text.substr(text.find('\n') + 1)))
            if (line.rfind("chip cab ", 0) != 0 && line.rfind("cam Inverter ", 0) != 0)
                kept += line + "\n";
        return kept;
    };
    EXPECT_EQ(same(a.output), same(b.output));
}

// The title holds the row count the probe prints, while size is compared with the rows actually
// found, so a heading that disagrees with its table is caught.
struct TableSection {
    const char* title;
    std::size_t size;
    const char* first;
    const char* last;
};

// step2 and step3 repeat the sizes of the two route tables, for counting the blank lines of
// IndexedRoutes.txt.
struct FamilyTables {
    const char* probeFile; // a case of probe/ whose part number is of the family
    std::vector<TableSection> sections;
    std::size_t step2, step3;
};

// With a probe file, --tables prints the tables of the part's family and the
// router's IndexedRoutes.txt.
TEST(ProbeTables, PrintsEveryTableOfThePartsFamilyWithItsSize) {
    const FamilyTables families[] = {
        {"packing.in",
         {{"ChipNodeNetList 630", 630, "OA1In C8_TP C8_USB_StaticOn_OA1In",
           "LGIM-Out C1_LSB_secondaryNode C1_LSB_secondaryNode_LGIM-Out"},
          {"CabMemoryMap 426", 426, "1 255 Select core clock 3 as Selclk1", "0 0 C8"},
          {"AuxMemoryMap 240", 240, "1 255 InputCell2 Routeout_SW", "0 96 ChopClkDivder<0>"},
          {"Step2Routes 192", 192, "3 2 : GI-H1  RGIM-Out OA1In : RGIM_GI-H1 SS2 SS10",
           "2 3 : NegRef  CompIn2 : SS7aux"},
          {"Step3Routes 76", 76, "2 0 : GI-H1  GI-V1 : RGIM_GI-H1 RGIM_GI-V1",
           "2 0 : CompOut  GlobalOutH2 : SS31"}},
         192,
         76},
        {"nimb_no_iocells.in",
         {{"ChipNodeNetList 438", 438, "OA1In C8_TP C8_USB_StaticOn_OA1In",
           "LGIM-Out C1_LSB_secondaryNode C1_LSB_secondaryNode_LGIM-Out"},
          {"Step2Routes 143", 143, "3 2 : GI-H1  RGIM-Out OA1In : RGIM_GI-H1 SS2 SS10",
           "2 3 : NegRef  CompIn2 : SS7aux"},
          {"Step3Routes 64", 64, "2 0 : GI-H1  GI-V1 : RGIM_GI-H1 RGIM_GI-V1",
           "2 0 : CompOut  GlobalOutH2 : SSGoutC2"},
          {"RoutingMatrixConnections 112", 112, "2 44 990001 IOCell1-LeftLocalIn1-LI_A",
           "2 16 990111 IOCellChopper-GHW6"},
          {"CabMemoryMap 107", 107, "1 240 C8_USB", "0 0 C1"},
          {"AuxMemoryMap 53", 53, "0 132 OscStart", "2 64 IOCell4"},
          {"CabIndexCandidates 304", 304, "CL01 CL11 OPAMP1 LI-0 none UNASSIGNED 0 0 UNASSIGNED",
           "CL10 UNASSIGNED NEGREF NegRef none UNASSIGNED 0 0 UNASSIGNED"},
          {"IOCellIndexCandidates 490", 490,
           "IOCell1 CL01 OPAMP1 IOCell1-LeftLocalOut1 none   UNASSIGNED 0 0 UNASSIGNED",
           "IOCell7 IOCellChopper UNASSIGNED IOCell7-RightLocalIn4-LI_B "
           "IOCellChopper-RightLocalIn4-LI_B   UNASSIGNED 0 0 UNASSIGNED"}},
         143,
         64},
    };
    for (const FamilyTables& family : families) {
        ProbeRun run = RunProbeOnFile("--tables", kProbeDir + "/" + family.probeFile);
        ASSERT_EQ(run.exitCode, 0) << family.probeFile;
        auto lines = Lines(run.output);
        // Gives the rows between a heading and the next "=== end". For an absent heading both
        // iterators are at the end and the result is empty, so the size assertion fails before
        // front() and back() are reached.
        auto section = [&](const std::string& title) {
            auto start = std::find(lines.begin(), lines.end(), "=== " + title);
            auto end = std::find(start, lines.end(), "=== end");
            return std::vector<std::string>(start == lines.end() ? start : start + 1, end);
        };
        // Counts the headings without their end marks; the one extra is IndexedRoutes.txt. The
        // first family must show 5 + 1 = 6, so a table that is printed but not listed above fails
        // here.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) {
                                    return l.rfind("=== ", 0) == 0 && l != "=== end";
                                }),
                  static_cast<long>(family.sections.size() + 1))
            << family.probeFile;
        for (const TableSection& t : family.sections) {
            auto rows = section(t.title);
            ASSERT_EQ(rows.size(), t.size) << t.title;
            EXPECT_EQ(rows.front(), t.first);
            EXPECT_EQ(rows.back(), t.last);
        }
        // The blank lines add up to 1 + 1 + 192 + 2 + 1 + 76 = 273 for the first family and 1 + 1
        // + 143 + 2 + 1 + 64 = 212 for the second.
        auto indexed = section("IndexedRoutes.txt");
        // A blank line before and after each heading (two before the second) and after
        // every route.
        EXPECT_EQ(std::count(indexed.begin(), indexed.end(), std::string()),
                  static_cast<long>(1 + 1 + family.step2 + 2 + 1 + family.step3))
            << family.probeFile;
        EXPECT_EQ(std::count(indexed.begin(), indexed.end(), "Step 3 Routes "), 1);
        ASSERT_GE(indexed.size(), 4u);
        EXPECT_EQ(indexed[3], "3,2,:,GI-H1,RGIM-Out,OA1In,:,RGIM_GI-H1,SS2,SS10,");
    }
}

// Without a probe file, --tables prints both families' tables.
TEST(ProbeTables, WithoutAFilePrintsBothFamilies) {
    ProbeRun run = RunProbeOnFile("--tables", "");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto lines = Lines(run.output);
    // Gives the index of a line, or the number of lines when it is absent.
    auto at = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    EXPECT_LT(at("=== ChipNodeNetList 630"), at("family Nimb"));
    EXPECT_LT(at("family Nimb"), at("=== ChipNodeNetList 438"));
    EXPECT_LT(at("=== ChipNodeNetList 438"), at("=== RoutingMatrixConnections 112"));
    // This last bound shows that the final heading exists. Since the checks above form a chain of
    // smaller indexes, it also shows that the earlier ones were found.
    EXPECT_LT(at("=== RoutingMatrixConnections 112"), static_cast<long>(lines.size()));
}

// A circuit file: every chip routed through chip::RouteChip, with the wire lines its
// nets handed in, its placement, wire interconnections, image and stream (the circuit
// of the end-to-end tests of router/chiprouters/).
TEST(ProbeCircuit, RoutesEveryChipOfACircuitFile) {
    ProbeRun run = RunProbeOnFile("--placement --wires --circuit",
                                  std::string(KV_SOURCE_DIR) +
                                      "/router/chiprouters/tests/data/FirstFamily.kd2");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The whole output is compared, so a change in placement, wires, image or stream needs a new
    // golden file.
    EXPECT_EQ(run.output, Golden("circuit_first_family.txt"));
    ProbeRun missing = RunProbeOnFile("--circuit", "/nonexistent/circuit.kd2");
    EXPECT_EQ(missing.exitCode, 2) << missing.output;
    EXPECT_NE(missing.output.find("cannot open the circuit"), std::string::npos);
}

// The driver names the first problem of the file, with the file and its line, and stops
// (every problem of the form: tools/router-probe/tests/ProbeInputTest.cpp).
TEST(ProbeInputErrors, BadProbeFilesAreRejectedWithTheirLine) {
    std::string folder = ScratchFolder();
    // RunProbe stores its input under this name in the given folder, and the driver's messages
    // quote the full path, so the two must agree.
    const std::string file = folder + "/probe-input.txt";
    const std::pair<const char*, std::string> cases[] = {
        {"part KV999\n", ":1: unknown part number \"KV999\""},
        {"part KV641R4\nsubnetlist 1\nend\nflip\n", ":2: subnetlist before any cam"},
        {"part KV641R4\ncam c\nsubnetlist 1\ncap c a b\n", ":4: subnetlist without \"end\""},
        {"part KV641R4\nsetbit 24 0\n", ":2: expected \"setbit <bank 0-23> <bit 0-255>\""},
        {"cab 1 locked 0 hwloc 0\n", ": no part line"},
    };
    for (const auto& [input, text] : cases) {
        ProbeRun run = RunProbe("", input, folder);
        EXPECT_EQ(run.exitCode, 2) << input;
        // Comparing the complete output, not searching in it, is what proves that nothing follows
        // the first problem.
        EXPECT_EQ(run.output, "router-probe: " + file + text + "\n");
    }
    EXPECT_EQ(RunProbeOnFile("", folder + "/none.txt").output,
              "router-probe: cannot open " + folder + "/none.txt\n");
}

} // namespace
