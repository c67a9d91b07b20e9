#include "filtertool/PolynomialTable.h"

#include "foundation/Singleton.h"

#include <cmath>

PolynomialTable& PolynomialTable::Instance() {
    return Singleton<PolynomialTable>::Instance();
}

const Polynomial& PolynomialTable::PolynomialLocked(int n) {
    if (n < 0)
        n = 0;
    if (m_polynomials.empty()) {
        Polynomial one;
        one.CoefficientRef(0) = 1.0;
        m_polynomials.push_back(one);                  // theta_0 = 1
        m_polynomials.push_back(Polynomial(1.0, 1.0)); // theta_1 = s + 1
    }
    while (int(m_polynomials.size()) <= n) {
        int i = int(m_polynomials.size());
        Polynomial next = m_polynomials[i - 1];
        next.Scale(double(2 * i - 1));
        Polynomial shifted = m_polynomials[i - 2];
        shifted.Multiply(Polynomial(1.0, 0.0, 0.0)); // s^2
        next.Add(shifted);
        m_polynomials.push_back(next);
    }
    return m_polynomials[n];
}

Polynomial PolynomialTable::GetPolynomial(int n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return PolynomialLocked(n);
}

const std::vector<Complex>& PolynomialTable::RootsLocked(int n) {
    auto it = m_roots.find(n);
    if (it == m_roots.end())
        it = m_roots.emplace(n, PolynomialLocked(n).Roots(1e-16, 100000)).first;
    return it->second;
}

const std::vector<Complex>& PolynomialTable::GetRoots(int n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return RootsLocked(n);
}

double PolynomialTable::FrequencyAtAttenuation(int n, double attenuationDb) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto cached = m_frequencies.find({n, attenuationDb});
    if (cached != m_frequencies.end())
        return cached->second;
    auto it = m_squaredMagnitude.find(n);
    if (it == m_squaredMagnitude.end()) {
        // |theta(jw)|^2 = Re^2 + Im^2 straight from the coefficients: the same polynomial as
        // the product over the roots of (w^2 + 2 Im(p) w + |p|^2), without their rounding.
        const Polynomial& theta = PolynomialLocked(n);
        Polynomial re, im;
        for (int k = 0; k <= theta.GetOrder(); ++k) {
            double sign = ((k / 2) % 2 == 0) ? 1.0 : -1.0; // j^k = (+-1) or (+-j)
            (k % 2 == 0 ? re : im).CoefficientRef(k) = sign * theta.Coefficient(k);
        }
        Polynomial m = re;
        m.Multiply(re);
        Polynomial im2 = im;
        im2.Multiply(im);
        m.Add(im2);
        it = m_squaredMagnitude.emplace(n, m).first;
    }
    // P(w) = |theta(jw)|^2 10^(-A/10) - theta(0)^2 has exactly one positive root: the
    // coefficients of |theta(jw)|^2 in w^2 are all positive, so P rises monotonically from
    // P(0) < 0. Bracketing it in long double finds it to the last bit for every order and
    // attenuation, where a general root search of the degree-2n polynomial can pick a wrong
    // root for large attenuations.
    const Polynomial& m = it->second;
    const long double scale = std::pow(10.0L, -(long double)attenuationDb / 10.0L);
    const long double theta0 = PolynomialLocked(n).Coefficient(0);
    auto value = [&](long double w) {
        long double v = 0;
        for (int k = m.GetOrder(); k >= 0; --k)
            v = v * w + (long double)m.Coefficient(k);
        return v * scale - theta0 * theta0;
    };
    double best = 1.0; // no positive root (attenuation not above 0 dB)
    if (value(0) < 0) {
        long double lo = 0, hi = 1;
        for (int i = 0; i < 4000 && value(hi) < 0; ++i)
            hi *= 2;
        for (int i = 0; i < 200 && hi - lo > 0; ++i) {
            long double mid = (lo + hi) / 2;
            if (mid <= lo || mid >= hi)
                break;
            (value(mid) < 0 ? lo : hi) = mid;
        }
        best = double((lo + hi) / 2);
    }
    if (m_frequencies.size() > 4096) // a long sweep over ripples must not grow without bound
        m_frequencies.clear();
    m_frequencies.emplace(std::make_pair(n, attenuationDb), best);
    return best;
}
