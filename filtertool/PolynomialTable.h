// PolynomialTable: the process-wide cache of Bessel polynomials theta_n(s), their roots and
// |theta_n(jw)|^2, filled on first use of each order and kept until the program ends. The one
// instance is Singleton<PolynomialTable>, reached through Instance().
#pragma once

#include "filtertool/Polynomial.h"

#include <map>
#include <mutex>
#include <vector>

class PolynomialTable {
public:
    PolynomialTable() = default;
    static PolynomialTable& Instance();

    // theta_0 = 1, theta_1 = s + 1, theta_i = (2i - 1) theta_{i-1} + s^2 theta_{i-2}.
    Polynomial GetPolynomial(int n);
    // The n roots of theta_n, sorted by ascending |Im|.
    const std::vector<Complex>& GetRoots(int n);
    // The angular frequency at which theta_n(0)/theta_n(s) is attenuated by attenuationDb.
    double FrequencyAtAttenuation(int n, double attenuationDb);

private:
    const Polynomial& PolynomialLocked(int n);
    const std::vector<Complex>& RootsLocked(int n);

    std::mutex m_mutex; // the table is shared; designs may run on worker threads
    std::vector<Polynomial> m_polynomials;
    std::map<int, std::vector<Complex>> m_roots;
    std::map<int, Polynomial> m_squaredMagnitude;
    // Results by (order, attenuation): the order estimate asks for the same ones again and again.
    std::map<std::pair<int, double>, double> m_frequencies;
};
