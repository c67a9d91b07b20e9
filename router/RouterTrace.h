// The router's trace sink. Every router operation passes its trace name
// ("Router:vtRoute") at entry and exit; the sink keeps nothing and prints nothing.
// It stays so that a developer can hook a debugger breakpoint or a temporary print
// into one place.
#pragma once

#include <string_view>

namespace router {

inline void RouterTrace(std::string_view) {}

class RouterTraceScope {
public:
    explicit RouterTraceScope(std::string_view name) : name_(name) { RouterTrace(name_); }
    ~RouterTraceScope() { RouterTrace(name_); }

private:
    std::string_view name_;
};

} // namespace router
