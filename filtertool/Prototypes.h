// The normalised low-pass prototypes of the five approximations, factored into StandardBiquad
// sections. At w = 1 rad/s lies: the pass-band edge (Butterworth, Chebyshev), the frequency
// attenuated by Ap (Bessel), the stop-band edge (inverse Chebyshev), the geometric mean of the
// pass-band and stop-band edges (elliptic). An order below 0 leaves the unity function; order 0
// gives no sections at all. Ap and As are in dB.
#pragma once

#include "filtertool/TransferFunction.h"

class ButterworthTransferFunction : public TransferFunction {
public:
    ButterworthTransferFunction(int n, double ap);
};

class ChebyshevTransferFunction : public TransferFunction {
public:
    ChebyshevTransferFunction(int n, double ap);
};

class InverseChebyshevTransferFunction : public TransferFunction {
public:
    InverseChebyshevTransferFunction(int n, double as);
};

class EllipticTransferFunction : public TransferFunction {
public:
    // Orders above EstimateEllipticOrder(ap, wp, as, ws) leave the unity function; `terms` is
    // the number of terms of the theta-function series.
    EllipticTransferFunction(int n, double ap, double as, double wp, double ws, int terms);
};

class BesselTransferFunction : public TransferFunction {
public:
    BesselTransferFunction(int n, bool unnormalised, double ap);
};

// Order estimates: the ceiling of the classic order formulas. A result that is not a finite
// number (ws = wp, As <= Ap, or 10^(As/10) beyond the range of doubles) comes back as -1.
// The elliptic one takes K' of the selectivity k1 = eps_p/eps_s from k1 itself: K of
// sqrt(1 - k1^2) loses every digit once 1 - k1^2 rounds to 1 (from about 125 dB on).
int EstimateButterworthOrder(double ap, double wp, double as, double ws);
int EstimateChebyshevOrder(double ap, double wp, double as, double ws);
int EstimateInverseChebyshevOrder(double ap, double wp, double as, double ws);
int EstimateEllipticOrder(double ap, double wp, double as, double ws);
// The smallest stop-band attenuation (dB) that the elliptic prototype of order n reaches:
// EstimateEllipticOrder of it gives n again. Infinite where it leaves the range of doubles.
double EllipticAttenuationOfOrder(int n, double ap, double wp, double ws);
// The first order up to `limit` whose attenuation at ws/wp exceeds As; -1 when none does.
int EstimateBesselOrder(double ap, double wp, double as, double ws, int limit);
// Complete elliptic integral of the first kind K(k) by the arithmetic-geometric mean, and
// K'(k) = K(sqrt(1 - k^2)) taken from k directly (no digit of a tiny k is lost). K(1) and
// K'(0) are infinite.
double EllipticIntegralK(double k);
double EllipticIntegralKComplement(double k);
