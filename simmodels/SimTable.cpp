#include "simmodels/SimTable.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace kd20sim {

namespace {

// find: position of the first occurrence at or after start, or -1.
int64_t Find(std::string_view text, char c, int64_t start) {
    if (start < 0)
        start = 0;
    if (start >= static_cast<int64_t>(text.size()))
        return -1;
    const auto at = text.find(c, static_cast<std::size_t>(start));
    return at == std::string_view::npos ? -1 : static_cast<int64_t>(at);
}

// substring: a negative start counts as 0, a negative count as 0, and the piece stops at the
// end of the text.
std::string Piece(std::string_view text, int64_t start, int64_t count) {
    if (start < 0)
        start = 0;
    if (count < 0)
        count = 0;
    const auto size = static_cast<int64_t>(text.size());
    if (start >= size)
        return {};
    if (count > size - start)
        count = size - start;
    return std::string(
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

locale_t CLocale() {
    // Created once and never changed; the C locale cannot fail to load, but fall back to the
    // global locale rather than pass a null locale on.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c ? c : LC_GLOBAL_LOCALE;
}

} // namespace

int TextToInt(std::string_view text) {
    const std::string piece(text);
    errno = 0;
    const long value = strtol_l(piece.c_str(), nullptr, 10, CLocale());
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double TextToDouble(std::string_view text) {
    const std::string piece(text);
    return strtod_l(piece.c_str(), nullptr, CLocale());
}

double SimTableLookup(int index, std::string_view table) {
    const int64_t p1 = Find(table, ';', 0);
    const int64_t p2 = Find(table, ';', p1 + 1);
    const int64_t p3 = Find(table, ';', p2 + 1);
    const int width = TextToInt(Piece(table, p3 + 1, 2));
    const int64_t comma = Find(table, ',', 0);
    const int64_t start = comma + 2 + static_cast<int64_t>(index) * width;
    return TextToDouble(Piece(table, start, width));
}

} // namespace kd20sim
