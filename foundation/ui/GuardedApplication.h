// GuardedApplication: the QApplication of the suite's programs, with the C numeric
// locale set back to "C" once Qt has taken the user's locale, and the crash
// catch around every event handler. While catching is on (the programs switch
// it off with their "nocrashhandler" switch), an exception that escapes a
// handler is not let through Qt (which cannot unwind through its event loop):
// its description is kept and the event loop ends with kEscapedExceptionCode,
// so that the program's main loop reports it and ends.
//
// The description names the exception's type and its text ("KvError: ...").
// An object thrown by pointer (of any type) gives
// "Unknown C++ Exception Memory Dump:\n" followed by the first 511 bytes at
// the pointer, each zero byte shown as "_" (the dump ends early where the
// memory cannot be read); anything else gives "Unknown C++ Exception".
//
// Built with AddressSanitizer, it keeps the system's GL drivers loaded until
// the process ends (see the destructor).
#pragma once

#include <QApplication>

#include <optional>
#include <string>

class GuardedApplication : public QApplication {
public:
    static constexpr int kEscapedExceptionCode = 3;

    GuardedApplication(int& argc, char** argv);
    ~GuardedApplication() override;
    bool notify(QObject* receiver, QEvent* event) override;

    static void SetCatching(bool on);
    static bool IsCatching();
    // The description of the exception that ended the loop; cleared.
    static std::optional<std::string> TakeEscapedException();
    // The description of the exception being handled (call inside catch).
    static std::string DescribeCurrentException();
    // The description of an object thrown by that pointer.
    static std::string PointerExceptionText(const volatile void* pointer);
};
