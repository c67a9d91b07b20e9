// camtool as a user runs it: the built program on the test modules.
#include "tools/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tooltest::ToolRun;

// A data folder of this process, so that the Log folder of a run is its own.
const std::string& Scratch() {
    // The folder is made on the first call and kept until the process ends, so the tests here
    // share one folder and the returned reference stays valid.
    static const tooltest::ScratchFolder dir("camtool-tests");
    return dir.path;
}

// args goes to the shell unquoted so that it can hold several words; a caller must quote each path
// itself. 2>&1 puts error messages into the same output as results, which is how BadInput can find
// them with Has.
ToolRun Camtool(const std::string& args) {
    return tooltest::RunCommand("XDG_DATA_HOME=" + kvtest::ShellQuote(Scratch()) + " " +
                                kvtest::ShellQuote(std::string(KV_BINARY_DIR) + "/bin/camtool") +
                                " " + args + " 2>&1");
}

// The modules as words of a command.
const std::string kPlacedAmp =
    kvtest::ShellQuote(std::string(KV_SOURCE_DIR) + "/cam/tests/data/PlacedAmp.cam");
const std::string kSimStep =
    kvtest::ShellQuote(std::string(KV_SOURCE_DIR) + "/simulator/tests/data/TestSimStep.cam");
// Starts with a space so that it can be appended straight to other arguments.
const std::string kSimFolder = " --sim-folder " + kvtest::ShellQuote(SIM_TEST_LIBS_DIR);

// The match is exact, spaces included. A text with line breaks matches only when its lines follow
// each other directly in the output.
bool Has(const ToolRun& r, const std::string& text) {
    return r.out.find(text) != std::string::npos;
}

} // namespace

TEST(Camtool, ShoppingRouterTextPlacementAndRoutes) {
    const ToolRun r = Camtool(kPlacedAmp + " --netlist three --int clocka_chipClock_assignment=2");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Has(r, "CAM TestPlacedAmp 100 \"Placed amplifier\" on KV641R4 (Chip1), netlist "
                       "\"three\", 8 IO cells\n"))
        << r.out;
    EXPECT_TRUE(Has(r, "Shopping lists:\n  1: clock3 1 opamp 1\n  2: opamp 2\n  3: comp 1\n"));
    // "\\n" expects a backslash and the letter n, as the router text is printed with its line
    // breaks escaped; only the last \n is a real line break.
    EXPECT_TRUE(Has(r, "  sub-netlist 1:\n    [\\nINPUT:  Vbias 0 1 top 20 0 NOCLOCK ]\n"));
    EXPECT_TRUE(Has(r, "    [ opamp OA1 netA Vin clock2\\n]\n"));
    // The text stops before the position, so a moved contact does not fail the test.
    EXPECT_TRUE(Has(r, "  Vout OUTPUT_CONTACT (10) clock 5 bottom at"));
    // The CAM takes its clocks from the chip: chip clock 2 undivided, the 4 MHz master clock.
    EXPECT_TRUE(Has(r, "  CLOCKA: chip clock 2, divisor 1, 4e+06 Hz\n"));
    // One CAB for each shopping list: lists 2 and 3 share CAB 2. The wire lines below agree, with
    // "2 2 netA" and "2 3 netA" naming the CAB first and then the list.
    EXPECT_TRUE(Has(r, "Placement: placed, CABs 1 2 2\n"));
    EXPECT_TRUE(Has(r, "  CAB2 free: CABbus 2 SAR 1 cap 8 comp 0 opamp 0 swap 1\n"));
    EXPECT_TRUE(Has(r, "Wire-interconnection lines:\n  [ 2 2 netB ]\n"
                       "  [ 1 1 netA  2 2 netA  2 3 netA ]\n"));
}

TEST(Camtool, SectionsPartsAndTheBlock) {
    const std::string block = Scratch() + "/block.txt";
    // The same module reports KV641R4 in the test above, so KV672R4 here can only come from
    // --part. No --netlist is given, which leaves the run on netlist "one".
    const ToolRun r = Camtool("--part KV672R4 --shopping --block " + kvtest::ShellQuote(block) +
                              " " + kPlacedAmp);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Has(r, "on KV672R4 (Chip1), netlist \"one\", 8 IO cells"));
    EXPECT_TRUE(Has(r, "  1: clock1 1 opamp 2 cap 1\n"));
    EXPECT_FALSE(Has(r, "Router text:")) << "only the sections asked for";
    EXPECT_TRUE(Has(r, "read back: instance state same, variables same\n")) << r.out;
    EXPECT_TRUE(std::filesystem::exists(block));
}

TEST(Camtool, StepsInterpretedAndCompiled) {
    const std::string common = kSimStep + " --int clocka_systemClock_divisor=4 --contacts"
                                          " --steps 3 --input Vin=-0.25,-0.125,0";
    const ToolRun compiled = Camtool(common + kSimFolder);
    ASSERT_EQ(compiled.status, 0) << compiled.out;
    // Even with a compiled model at hand, step 1 is interpreted and the compiled code takes over
    // from step 2. The path value tells which way a step ran: 1 interpreted, 2 compiled.
    EXPECT_TRUE(Has(compiled, "  step 1 interpreted: Vout=-0.5 steps=1 path=1\n"
                              "  step 2 compiled: Vout=0 steps=2 path=2\n"
                              "  step 3 compiled: Vout=-0.125 steps=3 path=2\n"))
        << compiled.out;
    // The folder is still passed, so it is --interpreted alone that keeps step 3 on path 1. Vout
    // must equal the compiled run's -0.125.
    const ToolRun interpreted = Camtool(common + " --interpreted" + kSimFolder);
    EXPECT_TRUE(Has(interpreted, "  step 3 interpreted: Vout=-0.125 steps=3 path=1\n"))
        << interpreted.out;
    const ToolRun none = Camtool(common); // no compiled model in bin/
    EXPECT_TRUE(Has(none, "  step 2 interpreted: Vout=0 steps=2 path=1\n")) << none.out;
}

// A dialog value (--set) or choice (--int) reaches the dialog equations: the library's
// half-cycle gain (default 1, non-inverting) computes its capacitors from them, and the
// simulated output of an input of 0.25 V shows the gain and the netlist they chose.
TEST(Camtool, SetValuesAndChoicesReachTheDialogEquations) {
    const std::string module =
        std::string(KV_SOURCE_DIR) + "/Libraries/KorvaneZephan/GainHalfCycle.cam";
    // The non-inverting netlist gives its output in step 2, 0.25 * 4 = 1, and the inverting one in
    // step 1, 0.25 * -0.5 = -0.125; the other step gives 0.
    struct Row {
        const char* args;
        const char* netlist;
        const char* outputs;
    } rows[] = {
        {"", "noninverting", "step 1 interpreted: Out=0\n  step 2 compiled: Out=0.25\n"},
        {"--set Gain=4", "noninverting", "step 1 interpreted: Out=0\n  step 2 compiled: Out=1\n"},
        {"--int pol=1", "inverting", "step 1 interpreted: Out=-0.25\n  step 2 compiled: Out=0\n"},
        {"--int pol=1 --set Gain=0.5", "inverting",
         "step 1 interpreted: Out=-0.125\n  step 2 compiled: Out=0\n"},
        // Beyond its range the gain is realised at the limit.
        {"--set Gain=150 --input In=0.01", "noninverting", "step 2 compiled: Out=1\n"},
    };
    for (const Row& row : rows) {
        // row.args comes last so that the In=0.01 of the last row replaces In=0.25. Its output of
        // 1 means a gain of 100, where an unlimited 150 would give 1.5.
        const ToolRun r = Camtool(kvtest::ShellQuote(module) +
                                  " --contacts --steps 2 --input In=0.25 " + row.args);
        ASSERT_EQ(r.status, 0) << row.args << "\n" << r.out;
        EXPECT_TRUE(Has(r, std::string("netlist \"") + row.netlist + "\"")) << row.args << r.out;
        // Step 2 is compiled although no --sim-folder is passed, so the run has to find the
        // library module's compiled model by itself.
        EXPECT_TRUE(Has(r, row.outputs)) << row.args << "\n" << r.out;
    }
}

// Status 2 stands for a command line that is refused, such as a step count that is no number;
// status 1 for a file, netlist or contact that cannot be found.
TEST(Camtool, BadInput) {
    struct Row {
        // A std::string, since most rows join their text with kPlacedAmp and a pointer into that
        // temporary would dangle.
        std::string args;
        int status;
        const char* text;
    } rows[] = {
        {"", 2, "usage: camtool"},
        {"--steps x " + kPlacedAmp, 2, "usage: camtool"},
        {"--int a=1.5 " + kPlacedAmp, 2, "usage: camtool"},
        {"--part KV999 " + kPlacedAmp, 2, "unknown part number KV999"},
        {"/nowhere/x.cam", 1, "Can't open file /nowhere/x.cam"},
        {"--netlist none " + kPlacedAmp, 1, "the CAM has no netlist none"},
        {"--steps 1 --input Vx=1 " + kPlacedAmp, 1, "the CAM has no contact Vx"},
    };
    for (const Row& row : rows) {
        const ToolRun r = Camtool(row.args);
        // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
        EXPECT_EQ(r.status, row.status) << row.args << "\n" << r.out;
        EXPECT_TRUE(Has(r, row.text)) << row.args << "\n" << r.out;
    }
}
