// The fatal-signal layer: a child process that divides by zero (or touches no memory)
// leaves its report, turns its autosave into the recovery file, starts the reporter with
// the report's path and still ends by its signal.
#include "platform/CrashSignals.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WaitFor(const std::string& path) {
    for (int i = 0; i < 500 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(path);
}

class CrashSignals : public ::testing::Test {
protected:
    void SetUp() override {
        // In the test's temporary folder, in the build tree: the reporter script runs from it,
        // which a /tmp mounted without exec would refuse.
        std::string pattern = ::testing::TempDir() + "kv_crash_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern + "/";
        reporter = dir + "reporter.sh";
        std::ofstream script(reporter);
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << dir << "reporter.part'\nmv '" << dir
               << "reporter.part' '" << dir << "reporter.txt'\n";
        script.close();
        chmod(reporter.c_str(), 0755);
        std::ofstream(dir + "Autosave.kd2") << "circuit";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs `crash` in a child with the handler installed; the child's wait status.
    template <class F> int RunChild(F crash) {
        const pid_t child = fork();
        if (child == 0) {
            const rlimit noCore{0, 0}; // the signal leaves no core file behind
            setrlimit(RLIMIT_CORE, &noCore);
            FatalSignalSetup setup;
            setup.reportPath = dir + "Crash.txt";
            setup.reportHeader = "KorvaneDesigner2\nVersion: 2.0.0 - test\n\n";
            setup.programName = "KD20";
            setup.autosavePath = dir + "Autosave.kd2";
            setup.recoveryPath = dir + "Recover.kd2";
            setup.reporterProgram = reporter;
            if (!InstallFatalSignalHandler(setup))
                _exit(3);
            crash();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    std::string dir, reporter;
};

// The faults a child makes on purpose, left to the processor: a sanitized build's checks of
// undefined behaviour would end the child before the signal under test.
__attribute__((no_sanitize("undefined"))) void DivideByZero() {
    volatile int zero = 0;
    volatile int one = 1;
    volatile int result = one / zero;
    (void)result;
}

__attribute__((no_sanitize("undefined"))) void WriteThroughNull() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

} // namespace

TEST(SignalNames, TheExceptionTableOfEachSignal) {
    struct Case {
        int signal, code;
        uint32_t exception;
        std::string name;
    } cases[] = {
        {SIGFPE, FPE_INTDIV, 0xC0000094u, "Integer Divide By Zero"},
        {SIGFPE, FPE_INTOVF, 0xC0000095u, "Integer Overflow"},
        {SIGFPE, FPE_FLTDIV, 0xC000008Eu, "Float Divide By Zero"},
        {SIGFPE, FPE_FLTOVF, 0xC0000091u, "Float Overflow"},
        {SIGFPE, FPE_FLTUND, 0xC0000093u, "Float Underflow"},
        {SIGFPE, FPE_FLTRES, 0xC000008Fu, "Float Inexact Result"},
        {SIGFPE, FPE_FLTINV, 0xC0000090u, "Float Invalid Operation"},
        {SIGFPE, FPE_FLTSUB, 0xC000008Cu, "Array Bounds Exeeded"},
        {SIGSEGV, SEGV_MAPERR, 0xC0000005u, "Access Violation"},
        {SIGSEGV, SEGV_ACCERR, 0xC0000005u, "Access Violation"},
        {SIGILL, ILL_ILLOPC, 0xC000001Du, "Illegal Instruction"},
        {SIGILL, ILL_PRVOPC, 0xC0000096u, "Privileged Instruction"},
        {SIGBUS, BUS_ADRALN, 0x80000002u, "Datatype Misalignment"},
        {SIGBUS, BUS_ADRERR, 0xC0000006u, "In Page Error"},
        {SIGTRAP, TRAP_BRKPT, 0x80000003u, "Breakpoint"},
        {SIGTRAP, TRAP_TRACE, 0x80000004u, "Single Step"},
        {SIGABRT, SI_TKILL, 6u, "Abort"},
    };
    for (const Case& c : cases) {
        const SignalException e = DescribeSignal(c.signal, c.code);
        EXPECT_EQ(e.code, c.exception) << c.name;
        EXPECT_EQ(std::string(e.name), c.name);
    }
}

TEST_F(CrashSignals, AnIntegerDivisionByZeroLeavesItsReportAndRecovery) {
    const int status = RunChild(DivideByZero);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGFPE);
    const std::string report = Read(dir + "Crash.txt");
    EXPECT_EQ(report.rfind("KorvaneDesigner2\nVersion: 2.0.0 - test\n\nAddress:          0x", 0),
              0u)
        << report;
    EXPECT_NE(report.find("\nException Code:   0xC0000094 ( Integer Divide By Zero )\n"
                          "Application:      KD20\n"
                          "Module:           <Unkown Module>\n\n"
                          "Application State:\n"),
              std::string::npos)
        << report;
    EXPECT_FALSE(fs::exists(dir + "Autosave.kd2"));
    EXPECT_EQ(Read(dir + "Recover.kd2"), "circuit");
    ASSERT_TRUE(WaitFor(dir + "reporter.txt"));
    EXPECT_EQ(Read(dir + "reporter.txt"), dir + "Crash.txt");
}

TEST_F(CrashSignals, ANullPointerAndAnAbortEndTheProcessWithTheirSignal) {
    int status = RunChild(WriteThroughNull);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_NE(Read(dir + "Crash.txt").find("0xC0000005 ( Access Violation )"), std::string::npos);
    fs::remove(dir + "reporter.txt");
    status = RunChild([] { abort(); });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_NE(Read(dir + "Crash.txt").find("0x00000006 ( Abort )"), std::string::npos);
    EXPECT_TRUE(WaitFor(dir + "reporter.txt"));
}

#if defined(__x86_64__)
// A breakpoint trap returns after its instruction: the handler must still end the process.
TEST_F(CrashSignals, ABreakpointTrapEndsTheProcessToo) {
    const int status = RunChild([] { asm volatile("int3"); });
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ran on after its report: " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTRAP);
    EXPECT_NE(Read(dir + "Crash.txt").find("0x80000003 ( Breakpoint )"), std::string::npos);
    EXPECT_TRUE(WaitFor(dir + "reporter.txt"));
}
#endif
