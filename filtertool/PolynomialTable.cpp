#include "filtertool/PolynomialTable.h"

#include <cmath>

PolynomialTable& PolynomialTable::Instance()
{
    static PolynomialTable table;
    return table;
}

const Polynomial& PolynomialTable::PolynomialLocked(int n)
{
    if (n < 0)
        n = 0;
    if (m_polynomials.empty()) {
        Polynomial one;
        one.CoefficientRef(0) = 1.0;
        m_polynomials.push_back(one);             // theta_0 = 1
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

Polynomial PolynomialTable::GetPolynomial(int n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return PolynomialLocked(n);
}

const std::vector<Complex>& PolynomialTable::RootsLocked(int n)
{
    auto it = m_roots.find(n);
    if (it == m_roots.end())
        it = m_roots.emplace(n, PolynomialLocked(n).Roots(1e-16, 100000)).first;
    return it->second;
}

const std::vector<Complex>& PolynomialTable::GetRoots(int n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return RootsLocked(n);
}

double PolynomialTable::FrequencyAtAttenuation(int n, double attenuationDb)
{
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
    Polynomial p = it->second;
    p.Scale(std::pow(10.0, -attenuationDb / 10.0));
    double theta0 = PolynomialLocked(n).Coefficient(0);
    p.AddConstant(-theta0 * theta0);
    double best = 1.0;
    double bestImag = 1000.0;
    for (const Complex& r : p.Roots(1e-15, 100000)) {
        if (r.real() > 0.0 && std::fabs(r.imag()) < bestImag) {
            bestImag = std::fabs(r.imag());
            best = r.real();
        }
    }
    // Newton steps on the real polynomial in long double remove what the root finder's
    // deflation left: the Bessel poles are scaled by this value.
    if (best != 1.0 || bestImag < 1000.0) {
        long double w = best;
        for (int i = 0; i < 8; ++i) {
            long double v = 0, d = 0;
            for (int k = p.GetOrder(); k >= 0; --k) {
                d = d * w + v;
                v = v * w + p.Coefficient(k);
            }
            if (d == 0)
                break;
            long double next = w - v / d;
            if (!(next > 0) || std::fabs(double(next - w)) > 1e-6 * double(w))
                break;
            w = next;
        }
        best = double(w);
    }
    if (m_frequencies.size() > 4096) // a long sweep over ripples must not grow without bound
        m_frequencies.clear();
    m_frequencies.emplace(std::make_pair(n, attenuationDb), best);
    return best;
}
