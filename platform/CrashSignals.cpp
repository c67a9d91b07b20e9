/*
 * Turns a fatal signal into a report file and then lets the process die of that same signal.
 * InstallFatalSignalHandler copies the paths and texts into the static g_prepared and sets up an
 * alternate stack before it registers the handler. When a signal arrives, OnFatalSignal writes the
 * report, moves an existing autosave file to its recovery path, starts the reporter and raises the
 * signal again. Code added to the handler's path must not allocate or take locks, since the
 * interrupted code may hold them.
 */
#include "platform/CrashSignals.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>
#include <vector>

extern char** environ;

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr std::size_t kPathMax = 4096;
constexpr std::size_t kHeaderMax = 4096;
constexpr int kFrameMax = 64;

// What the handler reads: filled at installation, never allocated in the handler.
struct Prepared {
    char reportPath[kPathMax];
    char header[kHeaderMax];
    char programName[64];
    // An empty autosavePath or reporter switches its step off in the handler.
    char autosavePath[kPathMax];
    char recoveryPath[kPathMax];
    char reporter[kPathMax];
    char* reporterArgs[3];
};
Prepared g_prepared;
// The kernel keeps using this buffer after sigaltstack, so it must not be resized or freed while
// registered.
std::vector<char> g_alternateStack;
// A different fatal signal raised during the handler's work finds this set and goes straight to
// the default action.
volatile sig_atomic_t g_handling = 0;

// Cuts text that does not fit: the 64-byte programName takes 63 characters and the terminator.
// size must be at least 1, or size - 1 wraps around.
void Copy(char* target, std::size_t size, const std::string& text) {
    const std::size_t n = std::min(size - 1, text.size());
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

// ---- async-signal-safe writing ------------------------------------------------------

void Write(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(fd, text, left);
        // A failed write drops the rest of this text; the report carries on with the next piece.
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Upper-case hexadecimal without prefix, at least `digits` digits.
void WriteHex(int fd, uint64_t value, int digits) {
    // Sixteen digits hold any 64-bit value, filled in from the end. 0x1A2B with digits 8 gives
    // 00001A2B; 0 with digits 1 gives 0, because the body runs at least once.
    char buffer[17];
    int at = 16;
    buffer[at] = '\0';
    do {
        buffer[--at] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
        --digits;
    } while ((value != 0 || digits > 0) && at > 0);
    Write(fd, buffer + at);
}

// Prefers the program counter saved in the context. The fallback, faultAddress, is for a memory
// fault the address accessed, not that of the instruction.
uint64_t InstructionAddress(void* context, void* faultAddress) {
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    if (uc)
        return static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (uc)
        return static_cast<uint64_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
#endif
    return reinterpret_cast<uint64_t>(faultAddress);
}

void WriteReport(int signal, const siginfo_t* info, void* context) {
    const int fd = open(g_prepared.reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const SignalException e = DescribeSignal(signal, info ? info->si_code : 0);
    Write(fd, g_prepared.header);
    Write(fd, "Address:          0x");
    WriteHex(fd, InstructionAddress(context, info ? info->si_addr : nullptr), 8);
    Write(fd, "\nException Code:   0x");
    WriteHex(fd, e.code, 8);
    Write(fd, " ( ");
    Write(fd, e.name);
    Write(fd, " )\nApplication:      ");
    Write(fd, g_prepared.programName);
    Write(fd, "\nModule:           <Unkown Module>\n\nApplication State:\n");
    void* frames[kFrameMax];
    // Raw addresses only: backtrace_symbols would allocate memory.
    const int count = backtrace(frames, kFrameMax);
    for (int i = 0; i < count; ++i) {
        WriteHex(fd, reinterpret_cast<uint64_t>(frames[i]), 1);
        Write(fd, " ");
    }
    Write(fd, "\n\n");
    close(fd);
}

void StartReporter() {
    if (g_prepared.reporter[0] == '\0')
        return;
    // _Fork, not fork: fork runs the atfork handlers, which take the locks of malloc and
    // stdio that the failing code may hold.
    const pid_t child = _Fork();
    if (child == 0) {
        // The reporter outlives us in a session of its own, without our output
        // channels (which a caller may be waiting to see closed).
        setsid();
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        execve(g_prepared.reporter, g_prepared.reporterArgs, environ);
        // Reached only when execve fails; _exit skips the exit handlers and stdio buffers
        // inherited from the parent.
        _exit(127);
    }
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
    if (g_handling == 0) {
        g_handling = 1;
        // The report comes first because the reporter is given its path as an argument and may
        // read it at once.
        WriteReport(signal, info, context);
        if (g_prepared.autosavePath[0] != '\0' && access(g_prepared.autosavePath, F_OK) == 0)
            rename(g_prepared.autosavePath, g_prepared.recoveryPath);
        StartReporter();
    }
    // Back to the default action, and the signal raised again: it waits until this returns
    // and then ends the process, also where the faulting instruction would not repeat (a
    // breakpoint trap returns after it).
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signal, &dfl, nullptr);
    raise(signal);
}

} // namespace

// Runs inside the handler, so it returns only numbers and literals. SIGABRT and unlisted signals
// use their own number as the code: SIGABRT, 6 on Linux, is printed as 00000006.
SignalException DescribeSignal(int signal, int signalCode) {
    switch (signal) {
    case SIGSEGV:
        return {0xC0000005u, "Access Violation"};
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV:
            return {0xC0000094u, "Integer Divide By Zero"};
        case FPE_INTOVF:
            return {0xC0000095u, "Integer Overflow"};
        case FPE_FLTDIV:
            return {0xC000008Eu, "Float Divide By Zero"};
        case FPE_FLTOVF:
            return {0xC0000091u, "Float Overflow"};
        case FPE_FLTUND:
            return {0xC0000093u, "Float Underflow"};
        case FPE_FLTRES:
            return {0xC000008Fu, "Float Inexact Result"};
        case FPE_FLTSUB:
            return {0xC000008Cu, "Array Bounds Exeeded"};
        // Also reached with code 0, which WriteReport passes when there is no siginfo.
        default:
            return {0xC0000090u, "Float Invalid Operation"};
        }
    case SIGILL:
        if (signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG)
            return {0xC0000096u, "Privileged Instruction"};
        return {0xC000001Du, "Illegal Instruction"};
    case SIGBUS:
        if (signalCode == BUS_ADRALN)
            return {0x80000002u, "Datatype Misalignment"};
        return {0xC0000006u, "In Page Error"};
    case SIGTRAP:
        if (signalCode == TRAP_TRACE)
            return {0x80000004u, "Single Step"};
        return {0x80000003u, "Breakpoint"};
    case SIGABRT:
        return {static_cast<uint32_t>(SIGABRT), "Abort"};
    default:
        return {static_cast<uint32_t>(signal), "Signal"};
    }
}

bool InstallFatalSignalHandler(const FatalSignalSetup& setup) {
    Copy(g_prepared.reportPath, kPathMax, setup.reportPath);
    Copy(g_prepared.header, kHeaderMax, setup.reportHeader);
    Copy(g_prepared.programName, sizeof g_prepared.programName, setup.programName);
    Copy(g_prepared.autosavePath, kPathMax, setup.autosavePath);
    Copy(g_prepared.recoveryPath, kPathMax, setup.recoveryPath);
    Copy(g_prepared.reporter, kPathMax, setup.reporterProgram);
    // The arguments point into g_prepared itself, so they stay valid in the handler; execve needs
    // the closing null.
    g_prepared.reporterArgs[0] = g_prepared.reporter;
    g_prepared.reporterArgs[1] = g_prepared.reportPath;
    g_prepared.reporterArgs[2] = nullptr;
    g_handling = 0;
    // backtrace loads its unwinder on first use: load it now, not in the handler.
    void* frame[1];
    backtrace(frame, 1);

    // A handler needs a stack of its own to run after a stack overflow. Installing again reuses
    // the buffer; a failure clears it so that a later call can retry.
    if (g_alternateStack.empty()) {
        g_alternateStack.resize(std::max<std::size_t>(SIGSTKSZ, 64 * 1024));
        stack_t stack{};
        stack.ss_sp = g_alternateStack.data();
        stack.ss_size = g_alternateStack.size();
        if (sigaltstack(&stack, nullptr) != 0) {
            g_alternateStack.clear();
            return false;
        }
    }
    bool ok = true;
    for (int s : kSignals) {
        struct sigaction action {};
        action.sa_sigaction = OnFatalSignal;
        // SA_RESETHAND restores the default action on entry, so the same fault inside the handler
        // ends the process instead of re-entering it.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        // sigaction stands before ok so that one failure does not stop the remaining signals from
        // being registered.
        ok = sigaction(s, &action, nullptr) == 0 && ok;
    }
    return ok;
}

// Sets the default actions, not the handlers in force before installation. The alternate stack
// stays registered for a later install.
void RemoveFatalSignalHandler() {
    for (int s : kSignals) {
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(s, &dfl, nullptr);
    }
}
