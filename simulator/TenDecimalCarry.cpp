/*
 * Answers whether the fused carry can run here, and carries a pair value by value.
 */
#include "simulator/TenDecimalCarry.h"

#include "cam/CamText.h"

namespace ten_decimal {

bool FusedAvailable() {
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("fma");
    }();
    return available;
#else
    return false;
#endif
}

// to may equal from, but not from + 1: to[0] is written before from[1] is read.
[[gnu::noinline]] void CarryEach(const double* from, double* to) {
    to[0] = CamTenDecimalValue(from[0]);
    to[1] = CamTenDecimalValue(from[1]);
}

} // namespace ten_decimal
