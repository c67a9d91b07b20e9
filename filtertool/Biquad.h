// Biquad: one first- or second-order section numerator(s)/denominator(s) of a transfer
// function; StandardBiquad: the same section shown in standard form (gain, w0, Q).
//
// Both polynomials are always stored with order 2 (s^0, s^1, s^2); a lower-order section has
// zero leading coefficients. Frequencies are angular (rad/s).
#pragma once

#include "filtertool/Polynomial.h"

#include <memory>
#include <string>

// A section in the normalised variable S = s/w0. Second order: the coefficients multiply
// 1, S/Q and S^2; first order: 1 and S. A fresh record has gain = w0 = Q = 1.
struct BiquadStandardForm {
    double gain = 1.0;
    double naturalFrequency = 1.0;
    double quality = 1.0;
    Polynomial numerator;
    Polynomial denominator;
};

class Biquad : public XmlSerialize {
public:
    Biquad();
    Biquad(const Biquad&) = default;
    Biquad& operator=(const Biquad&) = default;
    // A polynomial whose order is not exactly 2 is replaced by the unity order-2 polynomial.
    Biquad(const Polynomial& numerator, const Polynomial& denominator);
    // From roots: numerator = PolyFromRoots(zeros, zeroKind) * gain,
    // denominator = PolyFromRoots(poles, poleKind).
    Biquad(const Complex* zeros, int zeroKind, const Complex* poles, int poleKind, double gain);
    ~Biquad() override = default;

    // kind 1: s - Re z[0]; kind 2: (s - z[0])(s - conj z[0]); else 1. Always order 2.
    static Polynomial PolyFromRoots(const Complex* z, int kind);
    // The roots of c0 + c1 s + c2 s^2 by the quadratic rule (m + e first, then m - e), taken
    // in a form that loses no digits: neither the smaller of two real roots far apart nor
    // the discriminant of roots close together cancels. -1 when the polynomial is not of
    // order 2 or the capacity is too small.
    static int QuadraticRoots(const Polynomial& p, Complex* out, int capacity);
    static std::string RootsToCString(const Complex* roots, int count);

    Polynomial GetNumerator(bool normalized) const;
    Polynomial GetDenominator(bool normalized) const;
    Polynomial& NumeratorRef() { return m_numerator; }
    Polynomial& DenominatorRef() { return m_denominator; }
    const Polynomial& Numerator() const { return m_numerator; }
    const Polynomial& Denominator() const { return m_denominator; }

    int GetZeros(Complex* out, int capacity) const;
    int GetPoles(Complex* out, int capacity) const;
    bool IsSecondOrder() const;
    bool IsFirstOrder() const;
    bool IsConstant() const;
    bool IsStable() const;

    BiquadStandardForm GetStandardForm() const;
    double GetGain() const { return GetStandardForm().gain; }
    double GetNaturalFrequency() const { return GetStandardForm().naturalFrequency; }
    // Rescales the numerator so that the standard-form gain becomes g; returns the old gain.
    double SetGain(double g);

    Complex Response(double w) const;
    double Magnitude(double w, bool inDecibels) const;
    double Phase(double w, bool inRadians) const;

    std::string Save(const std::string& name, bool state) const override;
    bool Load(const std::string& text, bool state) override;

    virtual std::string ToString(bool normalized, bool poleZero) const;
    virtual std::string NumeratorToString(bool normalized, bool poleZero) const;
    virtual std::string DenominatorToString(bool normalized, bool poleZero) const;
    virtual std::unique_ptr<Biquad> CreateNew() const;
    virtual Polynomial GetNormalizedNumerator() const;
    virtual Polynomial GetNormalizedDenominator() const;
    virtual std::string GetClassName() const { return "Biquad"; }

protected:
    Polynomial m_numerator;
    Polynomial m_denominator;
};

class StandardBiquad : public Biquad {
public:
    StandardBiquad() = default;
    explicit StandardBiquad(const Biquad& b) : Biquad(b) {}
    StandardBiquad(const Polynomial& numerator, const Polynomial& denominator)
        : Biquad(numerator, denominator) {}
    StandardBiquad(const Complex* zeros, int zeroKind, const Complex* poles, int poleKind,
                   double gain)
        : Biquad(zeros, zeroKind, poles, poleKind, gain) {}

    std::string ToString(bool normalized, bool poleZero) const override {
        return Biquad::ToString(normalized, poleZero);
    }
    std::string NumeratorToString(bool normalized, bool poleZero) const override;
    std::string DenominatorToString(bool normalized, bool poleZero) const override;
    std::unique_ptr<Biquad> CreateNew() const override;
    Polynomial GetNormalizedNumerator() const override;
    Polynomial GetNormalizedDenominator() const override;
    std::string GetClassName() const override { return "StandardBiquad"; }
};
