// CrashSignals: what a program does when a fatal signal (a segmentation fault,
// a division by zero, an illegal instruction, a bus error, an abort) ends it.
//
// InstallFatalSignalHandler sets, for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP
// and SIGABRT, a handler that runs on an alternate stack (so that a stack
// overflow can still be reported) and uses only async-signal-safe calls:
//   1. it writes the report: the header given at installation, then
//        Address:          0x<instruction address>
//        Exception Code:   0x<code> ( <name> )
//        Application:      <program file name>
//        Module:           <Unkown Module>
//
//        Application State:
//        <the return addresses of the stack, "%X " each>
//      where the code and name are those of the exception table the reports
//      of the system have always used (SIGFPE with FPE_INTDIV is 0xC0000094
//      "Integer Divide By Zero", SIGSEGV 0xC0000005 "Access Violation", ...);
//   2. it renames the last autosave of the open circuit to the recovery file,
//      which the next start offers (no circuit is written in the handler);
//   3. it starts the reporter program with the report's path as its one
//      argument (_Fork and execve, no shell), which shows the problem dialog;
//   4. it lets the signal end the process as it would have without handler.
// Everything the handler needs is prepared at installation.
#pragma once

#include <cstdint>
#include <string>

struct FatalSignalSetup {
    std::string reportPath;      // where the report is written
    std::string reportHeader;    // the text before the description
    std::string programName;     // the program's file name without folder
    std::string autosavePath;    // renamed to recoveryPath when it exists
    std::string recoveryPath;
    std::string reporterProgram; // started with the report path; "" starts none
};

// Installs (or replaces) the handlers; false when the alternate stack or a
// handler could not be set.
bool InstallFatalSignalHandler(const FatalSignalSetup& setup);
// Back to the default actions.
void RemoveFatalSignalHandler();

// The exception code and name that a signal and its si_code stand for (the
// name at most 63 characters; a signal without an entry gives its own name).
struct SignalException {
    uint32_t code;
    const char* name;
};
SignalException DescribeSignal(int signal, int signalCode);
