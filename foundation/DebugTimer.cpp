/*
 * Adds up elapsed times per name in one process-wide table and renders that table as CSV. A
 * Kv_timer_Object reads the steady clock when it is built and passes the difference to
 * AddDebugTiming when it is destroyed. Adding, copying and clearing lock the table's mutex, so
 * timers may end on several threads at once. The trace is formatted from a copy of the entries, so
 * the lock is not held while text is built or the file is written.
 */
#include "foundation/DebugTimer.h"

#include "foundation/Singleton.h"

#include <charconv>
#include <cstdio>
#include <mutex>
#include <system_error>

namespace {

struct DebugTimerTable {
    std::mutex mutex;
    std::vector<DebugTimerEntry> entries;
};

DebugTimerTable& Table() {
    return Singleton<DebugTimerTable>::Instance();
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    std::string out = "\"";
    // Inner quotes are doubled and the whole is wrapped in quotes: a"b becomes "a""b".
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// "%.3f" of the milliseconds, independent of the process locale.
std::string Millis(double seconds) {
    char buf[64];
    // 0.0123456 seconds gives 12.346. A value too long for the buffer makes to_chars fail and is
    // shown as 0.000.
    auto r = std::to_chars(buf, buf + sizeof buf, seconds * 1e3, std::chars_format::fixed, 3);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.000");
}

} // namespace

Kv_timer_Object::Kv_timer_Object(std::string name)
    : m_name(std::move(name)), m_start(std::chrono::steady_clock::now()) {}

Kv_timer_Object::~Kv_timer_Object() {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_start;
    try {
        AddDebugTiming(m_name, elapsed.count());
    } catch (...) {
        // a timer must never end the timed code, not even out of memory
    }
}

void AddDebugTiming(const std::string& name, double seconds) {
    DebugTimerTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // A linear search keeps the entries in the order of their first timing; its cost grows with
    // the number of distinct names.
    for (DebugTimerEntry& e : t.entries)
        if (e.name == name) {
            ++e.calls;
            e.totalSeconds += seconds;
            if (seconds < e.minSeconds)
                e.minSeconds = seconds;
            if (seconds > e.maxSeconds)
                e.maxSeconds = seconds;
            return;
        }
    t.entries.push_back(DebugTimerEntry{name, 1, seconds, seconds, seconds});
}

std::vector<DebugTimerEntry> GetDebugTimerTable() {
    DebugTimerTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.entries;
}

void ClearDebugTimerTable() {
    DebugTimerTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.entries.clear();
}

std::string FormatDebugTimerTrace() {
    std::string text = "Timer,Calls,Total ms,Average ms,Min ms,Max ms\n";
    for (const DebugTimerEntry& e : GetDebugTimerTable()) {
        const double average = e.calls ? e.totalSeconds / static_cast<double>(e.calls) : 0.0;
        text += CsvField(e.name) + "," + std::to_string(e.calls) + "," + Millis(e.totalSeconds) +
                "," + Millis(average) + "," + Millis(e.minSeconds) + "," + Millis(e.maxSeconds) +
                "\n";
    }
    return text;
}

bool WriteDebugTimerTrace(const std::string& path) {
    const std::string text = FormatDebugTimerTrace();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // The size comparison catches a short write.
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that the file is closed even after a short write; it also flushes
    // buffered bytes, so a full disk may show only here.
    return std::fclose(f) == 0 && ok;
}
