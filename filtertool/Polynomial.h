// Real and complex polynomials in the Laplace variable, lowest power first.
//
// Polynomial is a saved object (elements "PolyOrder" and repeated "Coefficient" blocks).
// ComplexPolynomial is a plain value type with the root finder: closed forms up to order 2,
// Laguerre's method with deflation above, each root then polished against the undeflated
// polynomial so that the deflation error does not pile up in the last roots.
#pragma once

#include "filtertool/XmlSerialize.h"

#include <complex>
#include <string>
#include <vector>

using Complex = std::complex<double>;

class ComplexPolynomial;

class Polynomial : public XmlSerialize {
public:
    Polynomial() : m_coefficients(1, 0.0) {}
    Polynomial(const Polynomial&) = default;
    Polynomial& operator=(const Polynomial&) = default;
    Polynomial(double c1, double c0) : m_coefficients{c0, c1} {}
    Polynomial(double c2, double c1, double c0) : m_coefficients{c0, c1, c2} {}
    // n coefficients, lowest power first (order n-1); a count below 1 gives the default.
    Polynomial(const double* coefficients, int n);
    explicit Polynomial(const ComplexPolynomial& p); // the real parts

    int GetOrder() const { return int(m_coefficients.size()) - 1; }
    double Coefficient(int k) const;
    // Grows the polynomial to order k when needed; a negative k gives the constant term.
    double& CoefficientRef(int k);
    void Assign(const Polynomial& p) {
        if (this != &p)
            m_coefficients = p.m_coefficients;
    }

    void Scale(double x);
    void AddConstant(double x) { m_coefficients[0] += x; }
    void Add(const Polynomial& p);
    void Multiply(const Polynomial& p);
    // Divides every coefficient up to the highest non-zero one L by L and returns L;
    // an all-zero polynomial is left alone and 1 is returned.
    double MakeMonic();
    bool Equals(const Polynomial& p) const;
    double Evaluate(double x) const;

    std::vector<Complex> Roots(double tolerance, int maxIterations) const;
    std::string ToString(const std::string& variable, bool showZeroTerms) const;

    std::string Save(const std::string& name, bool state) const override;
    bool Load(const std::string& text, bool state) override;

private:
    std::vector<double> m_coefficients; // order + 1 entries
};

class ComplexPolynomial {
public:
    ComplexPolynomial() : m_coefficients(1, Complex(0)) {}
    explicit ComplexPolynomial(const Polynomial& p);
    ComplexPolynomial(Complex c1, Complex c0) : m_coefficients{c0, c1} {}
    ComplexPolynomial(Complex c2, Complex c1, Complex c0) : m_coefficients{c0, c1, c2} {}
    ComplexPolynomial(const Complex* coefficients, int n);

    int GetOrder() const { return int(m_coefficients.size()) - 1; }
    Complex Coefficient(int k) const;
    void Multiply(const ComplexPolynomial& p);
    // The `order` roots (zeros where the search failed), sorted by ascending |Im| so that
    // real roots come first and conjugate pairs sit side by side; empty for order 0.
    std::vector<Complex> FindRoots(double tolerance, int maxIterations) const;
    std::string ToString(const std::string& variable, bool showZeroTerms,
                         const std::string& imaginaryUnit) const;

private:
    std::vector<Complex> m_coefficients;
};

// "%g" in the C locale.
std::string FormatG(double value);
