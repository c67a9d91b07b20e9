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

namespace {

// Where the entries of a table text lie: entry k is the `width` characters at base + k * width.
struct TableLayout {
    int64_t base;
    int width;
};

TableLayout LayoutOf(std::string_view table) {
    const int64_t p1 = Find(table, ';', 0);
    const int64_t p2 = Find(table, ';', p1 + 1);
    const int64_t p3 = Find(table, ';', p2 + 1);
    const int width = TextToInt(Piece(table, p3 + 1, 2));
    const int64_t comma = Find(table, ',', 0);
    return {comma + 2, width};
}

double EntryAt(const TableLayout& layout, int index, std::string_view table) {
    const int64_t start = layout.base + static_cast<int64_t>(index) * layout.width;
    return TextToDouble(Piece(table, start, layout.width));
}

// More positions than the largest table a CAM keeps (999 entries) and its surroundings.
constexpr int64_t kMostDecodedPositions = 4096;

} // namespace

double SimTableLookup(int index, std::string_view table) {
    return EntryAt(LayoutOf(table), index, table);
}

bool DecodeSimTable(std::string_view table, std::vector<double>& room, SimTableEntries& entries) {
    const TableLayout layout = LayoutOf(table);
    const auto size = static_cast<int64_t>(table.size());
    entries = {nullptr, 0, 0, 0.0};
    room.clear();
    // An entry of no width is the empty piece, 0 at every index.
    if (layout.width <= 0)
        return true;
    if (size > kMostDecodedPositions * 100)
        return false;
    // The first index whose piece starts in the text (base is at least 1: the first ',' is at
    // position -1 or later); the pieces of the indices below it start before the text, which
    // reads from its start.
    const int64_t first = -(layout.base / layout.width);
    const int64_t firstStart = layout.base + first * layout.width;
    const int64_t count = firstStart < size ? (size - 1 - firstStart) / layout.width + 1 : 0;
    if (count > kMostDecodedPositions)
        return false;
    room.resize(static_cast<std::size_t>(count));
    for (int64_t k = 0; k < count; ++k)
        room[static_cast<std::size_t>(k)] = EntryAt(layout, static_cast<int>(first + k), table);
    entries = {room.data(), first, count, EntryAt(layout, static_cast<int>(first - 1), table)};
    return true;
}

} // namespace kd20sim
