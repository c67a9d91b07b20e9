/*
 * Formats and reads numbers through the C library while the calling thread is in the C locale.
 * Each variadic function holds a CLocaleScope for its whole body, and both formatters go through
 * AppendFormatted, which measures the result before writing it. CStrtod hands the locale to
 * strtod_l directly, so the thread need not be switched.
 */
#include "foundation/CFormat.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// The C locale, made once; null only when the C library cannot make it at all.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

void AppendFormatted(std::string& text, const char* format, va_list args) {
    // Measuring uses up a va_list, so the first pass runs on a copy and args stays fresh for the
    // second.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return;
    const std::size_t start = text.size();
    // The extra byte takes the terminating null and is cut off again below: "1.5" needs 4 bytes
    // and leaves 3.
    text.resize(start + static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data() + start, static_cast<std::size_t>(length) + 1, format, args);
    text.resize(start + static_cast<std::size_t>(length));
}

} // namespace

CLocaleScope::CLocaleScope()
    : previous(CLocale() ? uselocale(CLocale()) : static_cast<locale_t>(nullptr)) {}

CLocaleScope::~CLocaleScope() {
    // Null means no switch took place, so there is nothing to restore.
    if (previous)
        uselocale(previous);
}

std::string CFormat(const char* format, ...) {
    const CLocaleScope inC;
    std::string text;
    va_list args;
    va_start(args, format);
    AppendFormatted(text, format, args);
    va_end(args);
    return text;
}

void AppendCFormat(std::string& text, const char* format, ...) {
    const CLocaleScope inC;
    va_list args;
    va_start(args, format);
    AppendFormatted(text, format, args);
    va_end(args);
}

int CScan(const char* text, const char* format, ...) {
    const CLocaleScope inC;
    va_list args;
    va_start(args, format);
    const int fields = std::vsscanf(text, format, args);
    va_end(args);
    return fields;
}

double CStrtod(const char* text, char** end) {
    if (CLocale())
        return strtod_l(text, end, CLocale());
    const CLocaleScope inC;
    return std::strtod(text, end);
}

double CAtof(std::string_view text) {
    // A string_view need not end in a null, which strtod relies on.
    const std::string copy(text);
    return CStrtod(copy.c_str(), nullptr);
}
