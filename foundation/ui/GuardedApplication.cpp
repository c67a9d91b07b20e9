#include "foundation/ui/GuardedApplication.h"

#include "platform/ReadableMemory.h"

#include <cxxabi.h>

#include <clocale>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace {

bool g_catching = true;
std::optional<std::string> g_escaped;

std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                             std::free);
    return status == 0 && d ? std::string(d.get()) : std::string(name);
}

} // namespace

// QApplication takes the C library's locale from the environment. The numbers of the suite's
// files, C code and EvalX programs are written through foundation/CFormat.h, which ignores the
// locale; the C numeric locale is set back to "C" as well, so that no printf or strtod left
// anywhere writes or reads a decimal comma on a German or French desktop. The windows show their
// numbers with a point as before: Qt's own number texts do not follow the C library's locale.
GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
    std::setlocale(LC_NUMERIC, "C");
}

void GuardedApplication::SetCatching(bool on) {
    g_catching = on;
}

bool GuardedApplication::IsCatching() {
    return g_catching;
}

std::optional<std::string> GuardedApplication::TakeEscapedException() {
    std::optional<std::string> e = std::move(g_escaped);
    g_escaped.reset();
    return e;
}

std::string GuardedApplication::DescribeCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        return Demangle(typeid(e).name()) + ": " + e.what();
    } catch (const volatile void* pointer) {
        // Any object pointer converts to this type, so every throw by pointer lands here.
        return PointerExceptionText(pointer);
    } catch (...) {
        return "Unknown C++ Exception";
    }
}

std::string GuardedApplication::PointerExceptionText(const volatile void* pointer) {
    constexpr std::size_t kDumpBytes = 511;
    char buffer[kDumpBytes + 1] = {};
    const std::size_t readable =
        CopyReadableMemory(const_cast<const void*>(pointer), kDumpBytes, buffer);
    for (std::size_t i = 0; i < readable; ++i)
        if (buffer[i] == 0)
            buffer[i] = '_';
    return "Unknown C++ Exception Memory Dump:\n" + std::string(buffer, readable);
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    if (!g_catching)
        return QApplication::notify(receiver, event);
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (!g_escaped)
            g_escaped = DescribeCurrentException();
        exit(kEscapedExceptionCode);
        return true;
    }
}
