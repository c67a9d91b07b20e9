// Named debug timers: a Kv_timer_Object adds the time from its construction to
// its destruction to the entry of its name in the process-wide table, which
// WriteDebugTimerTrace writes as debug_timer_trace.csv. Timing never changes
// what the timed code does.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct DebugTimerEntry {
    std::string name;
    long long calls = 0;
    double totalSeconds = 0.0;
    double minSeconds = 0.0;
    double maxSeconds = 0.0;
};

class Kv_timer_Object {
public:
    explicit Kv_timer_Object(std::string name);
    ~Kv_timer_Object();
    Kv_timer_Object(const Kv_timer_Object&) = delete;
    Kv_timer_Object& operator=(const Kv_timer_Object&) = delete;

private:
    std::string m_name;
    std::chrono::steady_clock::time_point m_start;
};

// Adds one timing to the named entry (what the destructor does).
void AddDebugTiming(const std::string& name, double seconds);
// The entries in the order of their first timing.
std::vector<DebugTimerEntry> GetDebugTimerTable();
void ClearDebugTimerTable();

// The file name of the trace.
inline constexpr const char* kDebugTimerTraceFile = "debug_timer_trace.csv";

// The CSV text: the heading "Timer,Calls,Total ms,Average ms,Min ms,Max ms" and
// one line per entry ("%.3f" milliseconds; a name holding a comma or a double
// quote is quoted with its quotes doubled).
std::string FormatDebugTimerTrace();
// Writes FormatDebugTimerTrace() to the path (replacing the file as a whole).
// False when the file cannot be written.
bool WriteDebugTimerTrace(const std::string& path);
