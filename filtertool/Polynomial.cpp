#include "filtertool/Polynomial.h"
#include "foundation/CFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

std::string FormatG(double value) {
    return CFormat("%g", value);
}

// ---------------------------------------------------------------- Polynomial

Polynomial::Polynomial(const double* coefficients, int n) {
    if (n < 1 || !coefficients)
        m_coefficients.assign(1, 0.0);
    else
        m_coefficients.assign(coefficients, coefficients + n);
}

Polynomial::Polynomial(const ComplexPolynomial& p) {
    m_coefficients.resize(size_t(p.GetOrder()) + 1);
    for (int k = 0; k <= p.GetOrder(); ++k)
        m_coefficients[k] = p.Coefficient(k).real();
}

double Polynomial::Coefficient(int k) const {
    return (k < 0 || k > GetOrder()) ? 0.0 : m_coefficients[k];
}

double& Polynomial::CoefficientRef(int k) {
    if (k < 0)
        k = 0;
    if (k > GetOrder())
        m_coefficients.resize(size_t(k) + 1, 0.0);
    return m_coefficients[k];
}

void Polynomial::Scale(double x) {
    for (double& c : m_coefficients)
        c *= x;
}

void Polynomial::Add(const Polynomial& p) {
    if (p.m_coefficients.size() > m_coefficients.size())
        m_coefficients.resize(p.m_coefficients.size(), 0.0);
    for (size_t k = 0; k < p.m_coefficients.size(); ++k)
        m_coefficients[k] += p.m_coefficients[k];
}

void Polynomial::Multiply(const Polynomial& p) {
    std::vector<double> product(m_coefficients.size() + p.m_coefficients.size() - 1, 0.0);
    for (size_t i = 0; i < m_coefficients.size(); ++i)
        for (size_t j = 0; j < p.m_coefficients.size(); ++j)
            product[i + j] += m_coefficients[i] * p.m_coefficients[j];
    m_coefficients = std::move(product);
}

double Polynomial::MakeMonic() {
    int top = GetOrder();
    while (top >= 0 && m_coefficients[top] == 0.0)
        --top;
    if (top < 0)
        return 1.0;
    double lead = m_coefficients[top];
    for (int k = 0; k < top; ++k)
        m_coefficients[k] /= lead;
    m_coefficients[top] = 1.0;
    return lead;
}

bool Polynomial::Equals(const Polynomial& p) const {
    return m_coefficients == p.m_coefficients;
}

double Polynomial::Evaluate(double x) const {
    double value = 0.0;
    for (int k = GetOrder(); k >= 0; --k)
        value = value * x + m_coefficients[k];
    return value;
}

std::vector<Complex> Polynomial::Roots(double tolerance, int maxIterations) const {
    return ComplexPolynomial(*this).FindRoots(tolerance, maxIterations);
}

std::string Polynomial::ToString(const std::string& v, bool showZeroTerms) const {
    std::string text;
    for (int k = GetOrder(); k >= 0; --k) {
        double c = m_coefficients[k];
        if (c == 0.0 && !showZeroTerms)
            continue;
        std::string term;
        bool number = k == 0 || std::fabs(c) != 1.0;
        if (number)
            term = FormatG(std::fabs(c));
        if (k > 0) {
            if (number)
                term += "*";
            term += v;
        }
        if (k > 1)
            term += "^" + std::to_string(k);
        if (text.empty())
            text = (c < 0 ? "-" : "") + term;
        else
            text += (c < 0 ? " - " : " + ") + term;
    }
    return text.empty() ? "0" : text;
}

std::string Polynomial::Save(const std::string& name, bool) const {
    std::string text = "<" + name + ">\n" + FormatIntElement("PolyOrder", GetOrder());
    for (int k = 0; k <= GetOrder(); ++k) {
        if (m_coefficients[k] == 0.0)
            continue;
        text += "<Coefficient>\n" + FormatIntElement("Order", k) +
                FormatDoubleElement("Value", m_coefficients[k]) + "</Coefficient>\n";
    }
    return text + "</" + name + ">\n";
}

bool Polynomial::Load(const std::string& text, bool state) {
    // A polynomial in a document is at most a section's quadratic; the limit only keeps a
    // hostile "PolyOrder" from asking for gigabytes.
    constexpr int kMaxLoadedOrder = 256;
    bool ok = XmlSerialize::Load(text, state);
    int order = ReadInt("PolyOrder", -1);
    if (order < 0 || order > kMaxLoadedOrder) {
        order = 0;
        ok = false;
    }
    m_coefficients.assign(size_t(order) + 1, 0.0);
    int count = 0;
    for (std::string c = GetElementText("Coefficient"); !c.empty();
         c = GetElementText("Coefficient")) {
        if (++count > kMaxRepeated) {
            ok = false;
            break;
        }
        XmlSerialize item(c);
        int k = item.ReadInt("Order", -1);
        double value = item.ReadDouble("Value", 0.0);
        if (k < 0 || k > order)
            ok = false;
        else
            m_coefficients[k] = value;
    }
    return ok;
}

// ---------------------------------------------------------------- ComplexPolynomial

ComplexPolynomial::ComplexPolynomial(const Polynomial& p) {
    m_coefficients.resize(size_t(p.GetOrder()) + 1);
    for (int k = 0; k <= p.GetOrder(); ++k)
        m_coefficients[k] = p.Coefficient(k);
}

ComplexPolynomial::ComplexPolynomial(const Complex* coefficients, int n) {
    if (n < 1 || !coefficients)
        m_coefficients.assign(1, Complex(0));
    else
        m_coefficients.assign(coefficients, coefficients + n);
}

Complex ComplexPolynomial::Coefficient(int k) const {
    return (k < 0 || k > GetOrder()) ? Complex(0) : m_coefficients[k];
}

void ComplexPolynomial::Multiply(const ComplexPolynomial& p) {
    std::vector<Complex> product(m_coefficients.size() + p.m_coefficients.size() - 1, Complex(0));
    for (size_t i = 0; i < m_coefficients.size(); ++i)
        for (size_t j = 0; j < p.m_coefficients.size(); ++j)
            product[i + j] += m_coefficients[i] * p.m_coefficients[j];
    m_coefficients = std::move(product);
}

namespace {

// p(x), p'(x) and p''(x)/2 by nested multiplication, with the rounding-error bound of p(x).
struct Evaluation {
    Complex b, d, f;
    double error;
};

Evaluation Evaluate(const std::vector<Complex>& a, int m, Complex x) {
    Evaluation e{a[m], Complex(0), Complex(0), std::abs(a[m])};
    double ax = std::abs(x);
    for (int j = m - 1; j >= 0; --j) {
        e.f = x * e.f + e.d;
        e.d = x * e.d + e.b;
        e.b = x * e.b + a[j];
        e.error = std::abs(e.b) + ax * e.error;
    }
    return e;
}

// One root of the degree-m polynomial a by Laguerre's method starting from x.
bool Laguerre(const std::vector<Complex>& a, int m, Complex& x, double tol, int maxIterations) {
    // Callers pass tolerances down to 1e-16, below the spacing of doubles: a converged x then
    // takes steps too small to change it, forever. Such a step ends the search as a success.
    // Likewise x can hop between neighbouring doubles; the tests therefore use at least a few
    // units of rounding.
    static const double kFractions[] = {0.5, 0.25, 0.75, 0.13, 0.38, 0.62, 0.88, 1.0};
    const double stepTol = std::max(tol, 4 * std::numeric_limits<double>::epsilon());
    double previousStep = 1000.0;
    for (int it = 1; it <= maxIterations; ++it) {
        Evaluation e = Evaluate(a, m, x);
        if (std::abs(e.b) <= e.error * tol)
            return true;
        Complex g = e.d / e.b;
        Complex h = g * g - 2.0 * e.f / e.b;
        Complex r = std::sqrt(double(m - 1) * (double(m) * h - g * g));
        Complex denominator = std::abs(g - r) < std::abs(g + r) ? g + r : g - r;
        Complex step =
            std::abs(denominator) > 0.0
                ? double(m) / denominator
                : (1.0 + std::abs(x)) * Complex(std::cos(double(it)), std::sin(double(it)));
        double size = std::abs(step);
        if (it > 10 && size > previousStep)
            return true; // the steps grow again: rounding noise, x is as good as it gets
        // Every tenth step is shortened, which breaks the rare limit cycles of the method.
        if (it % 10 == 0)
            step *= kFractions[(it / 10) % 8];
        Complex next = x - step;
        if (next == x)
            return true;
        x = next;
        if (size <= stepTol * std::abs(x))
            return true;
        previousStep = size;
    }
    return false;
}

// A few Laguerre steps on the full polynomial; kept only when they make |p(x)| smaller.
void Polish(const std::vector<Complex>& a, int n, Complex& x) {
    Complex candidate = x;
    if (!Laguerre(a, n, candidate, 1e-16, 30) || !std::isfinite(candidate.real()) ||
        !std::isfinite(candidate.imag()))
        return;
    // Only a small correction is a polish; a long jump went to a neighbouring root.
    if (std::abs(candidate - x) > 1e-6 * std::abs(x) + 1e-300)
        return;
    if (std::abs(Evaluate(a, n, candidate).b) <= std::abs(Evaluate(a, n, x).b))
        x = candidate;
}

} // namespace

std::vector<Complex> ComplexPolynomial::FindRoots(double tol, int maxIterations) const {
    const int n = GetOrder();
    const std::vector<Complex>& c = m_coefficients;
    if (n <= 0)
        return {};
    if (n == 1)
        return {-c[0] / c[1]};
    if (n == 2) {
        if (c[2] == Complex(0))
            return {-c[0] / c[1], Complex(0)};
        // (-c1 + root)/(2 c2) first, then (-c1 - root)/(2 c2), each taken without
        // cancellation: q = -(c1 + s root)/2 with the sign s that adds c1 and s root in the
        // same direction; the roots are q/c2 and c0/q.
        Complex root = std::sqrt(c[1] * c[1] - 4.0 * c[2] * c[0]);
        bool plus = (std::conj(c[1]) * root).real() >= 0.0; // s = +1: q/c2 is the "-" root
        Complex q = -(c[1] + (plus ? root : -root)) / 2.0;
        if (q == Complex(0))
            return {Complex(0), Complex(0)}; // c1 = 0 and c0 = 0: a double root at 0
        if (plus)
            return {c[0] / q, q / c[2]};
        return {q / c[2], c[0] / q};
    }

    std::vector<Complex> roots(n, Complex(0));
    std::vector<Complex> work = c;
    bool complete = true;
    for (int m = n; m > 1; --m) {
        Complex x(0);
        if (!Laguerre(work, m, x, tol, maxIterations)) {
            complete = false;
            break;
        }
        Polish(c, n, x);
        if (tol * std::fabs(x.real()) > std::fabs(x.imag()))
            x.imag(0.0);
        if (std::fabs(x.real()) < tol * std::fabs(x.imag()))
            x.real(0.0);
        roots[n - m + 1] = x;
        // Synthetic division by (z - x) from the top; the remainder is dropped.
        Complex carry = work[m];
        for (int j = m - 1; j >= 0; --j) {
            Complex next = work[j];
            work[j] = carry;
            carry = next + x * carry;
        }
        work.resize(m);
    }
    if (complete) {
        Complex last = -work[0] / work[1];
        Polish(c, n, last);
        roots[0] = last;
    }

    // Selection sort by ascending |Im|, swapping only on a strictly smaller one.
    for (int i = 0; i < n - 1; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j)
            if (std::fabs(roots[j].imag()) < std::fabs(roots[best].imag()))
                best = j;
        if (best != i)
            std::swap(roots[i], roots[best]);
    }
    return roots;
}

std::string ComplexPolynomial::ToString(const std::string& v, bool showZeroTerms,
                                        const std::string& i) const {
    std::string text;
    for (int k = GetOrder(); k >= 0; --k) {
        double a = m_coefficients[k].real();
        double b = m_coefficients[k].imag();
        if (a == 0.0 && b == 0.0 && !showZeroTerms)
            continue;
        bool negative = a != 0.0 ? a < 0.0 : b < 0.0;
        std::string number;
        bool wroteNumber = false;
        if (!(k > 0 && a == 1.0 && b == 0.0)) {
            bool wroteReal = false;
            if (a != 0.0 || (b == 0.0 && k == 0)) {
                number = FormatG(std::fabs(a));
                wroteReal = true;
            }
            if (b != 0.0) {
                if (wroteReal)
                    number += ((b < 0) == (a < 0)) ? "+" : "-";
                std::string imag = FormatG(std::fabs(b));
                if (imag != "1")
                    number += imag;
                number += i;
                if (wroteReal)
                    number = "(" + number + ")";
            }
            wroteNumber = !number.empty();
        }
        std::string term = number;
        if (k > 0) {
            if (wroteNumber)
                term += "*";
            term += v;
        }
        if (k > 1)
            term += "^" + std::to_string(k);
        if (text.empty())
            text = (negative ? "-" : "") + term;
        else
            text += (negative ? " - " : " + ") + term;
    }
    return text.empty() ? "0" : text;
}
