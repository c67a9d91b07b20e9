#include "foundation/ui/GuardedApplication.h"

#include "platform/ReadableMemory.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>

#include <clocale>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

bool g_catching = true;
std::optional<std::string> g_escaped;

std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                             std::free);
    return status == 0 && d ? std::string(d.get()) : std::string(name);
}

#ifdef KV_ADDRESS_SANITIZER
// Mesa's DRI drivers (.../dri/swrast_dri.so and the like) and the GL dispatch library they
// bring (libglapi) keep what they allocate (the names of the GL functions a driver adds, the
// screen's tables) in their own data until they are unloaded, which libGL does when Qt closes
// its X connection. LeakSanitizer, looking at exit, then finds that memory referenced by
// nobody, in a module it can no longer name, so no suppression can single it out. One more
// reference to each loaded driver, never given back, keeps the driver and its data until the
// process ends, and the memory stays referenced.
void KeepGlDriversLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string_view::npos && name.ends_with("_dri.so"))
                static_cast<std::vector<std::string>*>(found)->emplace_back(name);
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD);
}
#endif

} // namespace

// QApplication takes the C library's locale from the environment. The numbers of the suite's
// files, C code and EvalX programs are written through foundation/CFormat.h, which ignores the
// locale; the C numeric locale is set back to "C" as well, so that no printf or strtod left
// anywhere writes or reads a decimal comma on a German or French desktop. The windows show their
// numbers with a point as before: Qt's own number texts do not follow the C library's locale.
GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
    std::setlocale(LC_NUMERIC, "C");
}

// Runs before QApplication's destructor closes the X connection and with it the GL drivers.
GuardedApplication::~GuardedApplication() {
#ifdef KV_ADDRESS_SANITIZER
    KeepGlDriversLoaded();
#endif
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
