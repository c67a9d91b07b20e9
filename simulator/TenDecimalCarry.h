// The 10-decimal carry of a compiled CAM's results, two at a time: each result becomes the
// value its "%.10f" text reads back as (CamTenDecimalValue), to the bit, with both values kept
// in one register for the places they go to.
//
// For a value v whose product p = v x 10^10 is below 2^51 in magnitude and not halfway between
// two whole numbers, the carried value is RN(r / 10^10), r the whole number nearest p (the
// rounding of CamTenDecimalValue); any other lane (past 2^51, not finite, a tie) takes
// CamTenDecimalValue itself for both. The quotient is taken one of two ways, the same bits:
//
// - plain (SSE2): r rounded as |p| + 1.5 x 2^52 - 1.5 x 2^52 with p's sign put back, then
//   divided by 10^10;
// - fused (SSE4.1 and FMA, where the machine has them): r = roundpd(p) (ties to even, the sign
//   kept, -0 for a negative p that rounds to 0) and q = fma(r, h, RN(s x l)) in place of the
//   division, with h the double next below 1e-10 and l = RN(1e-10 - h), which is positive, and
//   s = p where no lane of the pair has 0 < |p| < 2^25, else s = r (so that the small product
//   is formed beside the rounding, not after it, in the common case). Both products take r's
//   sign, so a zero keeps its own.
//
// Why the fused quotient is RN(r / 10^10) for every whole r up to 2^51 in magnitude: let
// x = r / 10^10 (0 gives +-0 both ways: s is then +-0 too; by symmetry take r > 0), and x in
// [2^k, 2^(k+1)) (k <= 17, as x <= 2^51 / 10^10). |1e-10 - h - l| < 2^-141 and l < 2^-86.47,
// so with s = r, |RN(r x l) - r x l| <= 2^-53 r l and the fma rounds once the value x + e with
// |e| < r 2^-139 <= x 2^-105.7 < 2^(k-104.7) (r = x 10^10 <= x 2^33.22). With s = p,
// |p - r| <= 1/2 adds at most l / 2 < 2^-87.4, and p >= 2^25 means r >= 2^25, x > 2^-9, k >= -9:
// |e| < 2^(k-78.3) + 2^(k-104.7) < 2^(k-78.2). A halfway point between two doubles in x's
// binade is m = (2j + 1) 2^(k-53), and m x 10^10 = (2j + 1) 5^10 / 2^(43-k) is an odd number
// over a power of two, so it lies at least 2^(k-43) away from the whole number r:
// |x - m| >= 2^(k-43) / 10^10 >= 2^(k-76.3), the same for the halfway point just below 2^k.
// |e| is smaller either way: no halfway point lies between x and x + e, and RN(x + e) = RN(x),
// which the division gives. (So x is never a tie, and no power of two, subnormal or zero needs
// a way of its own here.)
#pragma once

namespace ten_decimal {

// Whether this machine runs the fused form (asked once: the processor has SSE4.1 and FMA, and
// the system keeps the registers they use).
bool FusedAvailable();

// Both values the one-value way (out of line: the pairs' loop keeps its registers).
void CarryEach(const double* from, double* to);

// The constants, two of each, read from memory (so that a step does not build them in
// registers first): -0, 10^10, 1.5 x 2^52, 2^51, 0.5, h, l and 2^25.
alignas(16) inline constexpr double kConstants[16] = {
    -0.0, -0.0, 1e10, 1e10, 6755399441055744.0, 6755399441055744.0,
    2251799813685248.0, 2251799813685248.0, 0.5, 0.5,
    9.999999999999999e-11, 9.999999999999999e-11, 9.281477339591283e-27, 9.281477339591283e-27,
    33554432.0, 33554432.0};

} // namespace ten_decimal

#if defined(__SSE2__)
#include <emmintrin.h>
#else
#include "cam/CamText.h"
#endif

namespace ten_decimal {

struct Carried {
    double first, second;
};

#if defined(__SSE2__)
// The carried pair of the two values in x, in one register; `fast` is set when both took the
// rounding (both are finite then). `k` is kConstants or a copy of it.
template <bool kFused>
[[gnu::always_inline]] inline __m128d CarryPair(__m128d x, const double* k, bool& fast) {
    const __m128d sign = _mm_load_pd(k);
    const __m128d p = _mm_mul_pd(x, _mm_load_pd(k + 2));
    const __m128d a = _mm_andnot_pd(sign, p);
    __m128d r;
    if constexpr (kFused) {
        // roundpd, nearest: the same whole number and sign as the plain form below 2^51.
        __asm__("roundpd $0, %1, %0" : "=x"(r) : "x"(p));
    } else {
        const __m128d round = _mm_load_pd(k + 4);
        r = _mm_or_pd(_mm_sub_pd(_mm_add_pd(a, round), round), _mm_and_pd(p, sign));
    }
    const __m128d d = _mm_andnot_pd(sign, _mm_sub_pd(p, r));
    const __m128d other =
        _mm_or_pd(_mm_cmpnlt_pd(a, _mm_load_pd(k + 6)), _mm_cmpeq_pd(d, _mm_load_pd(k + 8)));
    fast = _mm_movemask_pd(other) == 0;
    if (fast) [[likely]] {
        if constexpr (kFused) {
            // The rest from p, beside the rounding, where no lane lies between 0 and 2^25.
            const __m128d near = _mm_and_pd(_mm_cmplt_pd(_mm_setzero_pd(), a),
                                            _mm_cmplt_pd(a, _mm_load_pd(k + 14)));
            __m128d q;
            if (_mm_movemask_pd(near) == 0) [[likely]]
                q = _mm_mul_pd(p, _mm_load_pd(k + 12));
            else
                q = _mm_mul_pd(r, _mm_load_pd(k + 12));
            // q = r x h + q, rounded once.
            __asm__("vfmadd231pd %2, %1, %0" : "+x"(q) : "x"(r), "x"(_mm_load_pd(k + 10)));
            return q;
        } else {
            return _mm_div_pd(r, _mm_load_pd(k + 2));
        }
    }
    alignas(16) double values[2], to[2];
    _mm_store_pd(values, x);
    CarryEach(values, to);
    return _mm_load_pd(to);
}

// The same of from[0] and from[1]. kAlone: from[0] alone, read by itself (from[1] is not read
// and the second value is +0), so that a result stored by itself is read back from that one
// store.
template <bool kFused, bool kAlone = false>
[[gnu::always_inline]] inline __m128d CarryPair(const double* from, const double* k, bool& fast) {
    return CarryPair<kFused>(kAlone ? _mm_load_sd(from) : _mm_loadu_pd(from), k, fast);
}
#endif

// The same as two values (kept in registers where the caller writes them out at once).
template <bool kFused, bool kAlone = false>
[[gnu::always_inline]] inline Carried Carry(const double* from, const double* k, bool& fast) {
#if defined(__SSE2__)
    const __m128d pair = CarryPair<kFused, kAlone>(from, k, fast);
    return {_mm_cvtsd_f64(pair), _mm_cvtsd_f64(_mm_unpackhi_pd(pair, pair))};
#else
    (void)k;
    fast = false;
    return {CamTenDecimalValue(from[0]), kAlone ? 0.0 : CamTenDecimalValue(from[1])};
#endif
}

// The same of two values that the caller holds in registers (kAlone: the first alone, the
// second value +0).
template <bool kFused, bool kAlone = false>
[[gnu::always_inline]] inline Carried CarryValues(double first, double second, const double* k,
                                                  bool& fast) {
#if defined(__SSE2__)
    // Joined in registers: a compiler may otherwise join two values that came back from a call
    // as two 8-byte stores read back as one 16-byte load, which waits for both to reach memory.
    __asm__("" : "+x"(first));
    if constexpr (!kAlone)
        __asm__("" : "+x"(second));
    const __m128d x = kAlone ? _mm_set_sd(first) : _mm_set_pd(second, first);
    const __m128d pair = CarryPair<kFused>(x, k, fast);
    return {_mm_cvtsd_f64(pair), _mm_cvtsd_f64(_mm_unpackhi_pd(pair, pair))};
#else
    (void)k;
    fast = false;
    return {CamTenDecimalValue(first), kAlone ? 0.0 : CamTenDecimalValue(second)};
#endif
}

} // namespace ten_decimal
