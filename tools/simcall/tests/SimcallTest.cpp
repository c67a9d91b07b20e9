// simcall as a user runs it: the built program on the built KD20.sim.
#include "tools/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

using Run = tooltest::ToolRun;

Run Simcall(const std::string& args) {
    return tooltest::RunCommand(kvtest::ShellQuote(std::string(KV_BINARY_DIR) + "/bin/simcall") +
                                " " + args + " 2>/dev/null");
}

// A scratch folder of this process, removed when the tests end.
const std::string& ScratchDir() {
    static const tooltest::ScratchFolder dir("simcall-tests");
    static const std::string path = dir.path + "/";
    return path;
}

// Writes the file; its path as a word of a command.
std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = ScratchDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return kvtest::ShellQuote(path);
}

} // namespace

TEST(Simcall, ExecPrintsTheResultBetweenBrackets) {
    EXPECT_EQ(Simcall("exec 51 In_CLOCKA_0=1 Cin=2 Cout=1").out, "[Out -2.0000000000]\n");
    EXPECT_EQ(Simcall("exec 51 In_CLOCKA_0=1 Cin=2 Cout=1 In_CLOCKA_0=0.5").out,
              "[Out -1.0000000000]\n");
    EXPECT_EQ(Simcall("exec 0 use=3 In_CLOCKA_0=0.1").out, "[OUTCLK 5]\n");
    EXPECT_EQ(
        Simcall(
            "exec 20 CLOCKAPHASE1=1 CA1=1 CB1=1 C1=1 C2=1 C3=1 C4=1 Cp=1 Cpp=1 A1out_CLOCKA_1=0.5 "
            "In_CLOCKA_0=1 In_CLOCKA_1=0.5 In_CLOCKA_2=0.25 Out_CLOCKA_1=0.25 text:netlist=hq")
            .out,
        "[A1out 0.0000000000 Out -0.2500000000]\n");
    EXPECT_EQ(Simcall("exec 152").out, "[]\n");
    EXPECT_EQ(Simcall("exec 51 Cin").status, 2);
    EXPECT_EQ(Simcall("exec 51 Cin=abc").status, 2);
    EXPECT_EQ(Simcall("exec x").status, 2);
}

TEST(Simcall, FindHashesTheWholeFile) {
    // "x", then bytes at positions 1 .. n whose byte x position sum is 49027, the hash of id 151.
    std::string text;
    for (long n = 1; text.empty(); ++n) {
        const long positions = n * (n + 1) / 2;
        if (49027 < 32 * positions || 49027 > 126 * positions)
            continue;
        std::string t(static_cast<std::size_t>(n + 1), ' ');
        t[0] = 'x';
        long rest = 49027 - 32 * positions;
        for (long i = n; i >= 1; --i) {
            const long extra = std::min(94L, rest / i);
            t[static_cast<std::size_t>(i)] = static_cast<char>(32 + extra);
            rest -= extra * i;
        }
        if (rest == 0)
            text = t;
    }
    EXPECT_EQ(Simcall("find " + WriteFile("id151.simeq", text)).out, "151\n");
    EXPECT_EQ(
        Simcall("find " + WriteFile("id151nul.simeq", text + std::string(1, '\0') + "tail")).out,
        "151\n");
    EXPECT_EQ(Simcall("find " + WriteFile("changed.simeq", text + " ")).out, "-1\n");
    EXPECT_EQ(Simcall("find " + WriteFile("empty.simeq", "")).out, "-1\n");
    EXPECT_EQ(Simcall("find " + WriteFile("a.simeq", "xA")).out, "-1\n"); // hash 65
    EXPECT_EQ(Simcall("find /nonexistent/file").status, 1);
}

TEST(Simcall, RunFeedsTheOutputsBack) {
    const std::string script = WriteFile("lowpass.txt", "# first-order low-pass on a step input\n"
                                                        "set filt=1 isp=1 Cin=1 Cout=0.5 Cint=4\n"
                                                        "node In=-2\n"
                                                        "step CLOCKAPHASE1=1\n"
                                                        "step CLOCKAPHASE1=0\n"
                                                        "step CLOCKAPHASE1=1\n");
    EXPECT_EQ(Simcall("run 45 " + script).out,
              "[Out 0.4444444444]\n[Out 0.4444444444]\n[Out 0.8395061728]\n");

    // Node histories: the two-instants-back input of the peak detector.
    const std::string peak =
        WriteFile("peak.txt",
                  "set isp=1 pol=1 Cin1=1 Cint=4\n"
                  "node In=1\n"
                  "step CLOCKAPHASE1=1\n" // In[2] still 0: no charge step
                  "step CLOCKAPHASE1=0\n"
                  "step CLOCKAPHASE1=1\n"); // In[2] = 1 > Out[2] = 0: charges by 0.5
    EXPECT_EQ(Simcall("run 12 " + peak).out,
              "[Out 0.0000000000]\n[Out 0.0000000000]\n[Out 0.5000000000]\n");

    // Clock B histories, TZERO on the first step and an initial output history.
    const std::string resonator =
        WriteFile("res.txt", "set CA1=1 CA2=1 CB1=1 CB2=1 C1=1 C2=1 C3=1 A=2\n"
                             "init Out=0.5\n"
                             "step CLOCKAPHASE1=1\n"
                             "step CLOCKAPHASE1=0\n");
    EXPECT_EQ(Simcall("run 57 " + resonator).out,
              "[A1out 2.7500000000 Out 1.5000000000]\n[A1out 2.7500000000 Out 1.5000000000]\n");

    // Output histories two steps back: the resonator's drive turns with the sign of A1out
    // two steps before, so the step after A1out turns positive jumps the other way.
    std::string turning = "set CA1=1 CA2=1 CB1=1 CB2=1 C1=1 C2=1 C3=1 A=-1\n"
                          "init Out=0 A1out=-1\n";
    for (int k = 0; k < 12; ++k)
        turning += "step CLOCKAPHASE1=1\n";
    const std::string steps = Simcall("run 57 " + WriteFile("turning.txt", turning)).out;
    EXPECT_NE(steps.find("[A1out 0.1093750000 Out -4.0000000000]\n"
                         "[A1out 0.5820312500 Out -3.9453125000]\n"
                         "[A1out 3.9091796875 Out -3.6542968750]\n"
                         "[A1out 4.0000000000 Out -1.6997070312]\n"),
              std::string::npos)
        << steps;

    EXPECT_EQ(Simcall("run 45 " + WriteFile("bad.txt", "step x=1\nwhat\n")).status, 2);
    EXPECT_EQ(Simcall("run 45 " + WriteFile("bad2.txt", "node text:n=1\n")).status, 2);
}
