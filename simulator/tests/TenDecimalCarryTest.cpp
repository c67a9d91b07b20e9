// The layout's 10-decimal carry against CamTenDecimalValue and the "%.10f" text, bit for bit,
// in each of its forms: every way out of the rounding, the values on each side of each, the
// quotients at and beside a power of two, and values drawn over the magnitudes.
#include "simulator/TenDecimalCarry.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "cam/CamText.h"
#include "foundation/CFormat.h"

namespace {

std::uint64_t Bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double Text(double v) {
    return std::isfinite(v) ? CAtof(CFormat("%.10f", v)) : v;
}

// The product v x 10^10 as the carry forms it, and whether it is a tie.
double Product(double v) {
    return v * 1e10;
}
bool IsTie(double v) {
    const double p = Product(v);
    return std::fabs(p) < 4503599627370496.0 && std::fabs(p - std::nearbyint(p)) == 0.5;
}

struct Form {
    const char* name;
    ten_decimal::Carried (*carry)(const double* from, bool& fast);
};

std::vector<Form> Forms() {
    std::vector<Form> forms{{"plain", [](const double* from, bool& fast) {
                                 return ten_decimal::Carry<false>(from, ten_decimal::kConstants,
                                                                  fast);
                             }}};
    if (ten_decimal::FusedAvailable())
        forms.push_back({"fused", [](const double* from, bool& fast) {
                             return ten_decimal::Carry<true>(from, ten_decimal::kConstants, fast);
                         }});
    return forms;
}

// Both lanes are CamTenDecimalValue's to the bit (sign and NaN included); the pair took the
// rounding exactly when `fast` says.
void ExpectCarried(const Form& form, double first, double second, bool fast) {
    alignas(16) const double from[2] = {first, second};
    bool tookRounding = !fast;
    const ten_decimal::Carried carried = form.carry(from, tookRounding);
    EXPECT_EQ(Bits(carried.first), Bits(CamTenDecimalValue(first)))
        << form.name << " " << CFormat("%.17g", first);
    EXPECT_EQ(Bits(carried.second), Bits(CamTenDecimalValue(second)))
        << form.name << " " << CFormat("%.17g", second);
#if defined(__SSE2__)
    EXPECT_EQ(tookRounding, fast) << form.name << " " << CFormat("%.17g %.17g", first, second);
#endif
}

// Values on each side of v: its neighbours one and two ulps away.
std::vector<double> Around(double v) {
    const double up = std::nextafter(v, INFINITY), down = std::nextafter(v, -INFINITY);
    return {std::nextafter(down, -INFINITY), down, v, up, std::nextafter(up, INFINITY)};
}

// The edges where the rounding gives way, both signs of each, and whether it takes them.
struct Case {
    double v;
    bool rounds; // the rounding takes it
};
std::vector<Case> EdgeCases() {
    std::vector<Case> cases;
    auto add = [&](double v) {
        const double a = std::fabs(Product(v));
        cases.push_back({v, a < 2251799813685248.0 && !IsTie(v)});
        cases.push_back({-v, a < 2251799813685248.0 && !IsTie(v)});
    };
    const double edges[] = {0.0,    1.0,     0.5,     1e-10,    5e-11,
                            4.9e-324, DBL_TRUE_MIN * 7, 2.2250738585072009e-308,
                            DBL_MIN, DBL_MAX, INFINITY, std::numeric_limits<double>::quiet_NaN()};
    for (const double v : edges)
        add(v);
    // The products on each side of 2^51: below it the rounding, at and above it not.
    double edge = 2251799813685248.0 / 1e10;
    while (Product(edge) >= 2251799813685248.0)
        edge = std::nextafter(edge, 0.0);
    while (Product(std::nextafter(edge, INFINITY)) < 2251799813685248.0)
        edge = std::nextafter(edge, INFINITY);
    EXPECT_LT(Product(edge), 2251799813685248.0);
    EXPECT_GE(Product(std::nextafter(edge, INFINITY)), 2251799813685248.0);
    for (const double v : Around(edge))
        add(v);
    EXPECT_TRUE(cases[cases.size() - 6].rounds);
    EXPECT_FALSE(cases[cases.size() - 4].rounds);
    // Products halfway between two whole numbers, and their neighbours (which round).
    int ties = 0;
    for (const double whole : {0.0, 1.0, 2.0, 7.0, 12345.0, 9999999999.0, 1e14, 4e14}) {
        const double v = (whole + 0.5) / 1e10;
        for (const double near : Around(v)) {
            ties += IsTie(near);
            add(near);
        }
    }
    EXPECT_GE(ties, 4) << "the table holds ties";
    // Quotients at a power of two (10^10 x 2^k whole) and a whole number either side of it,
    // where the spacing of the doubles halves below.
    for (int k = -10; k <= 17; ++k) {
        const double r = std::ldexp(1e10, k);
        for (const double near : {r - 1, r, r + 1})
            add(near / 1e10);
        add(std::ldexp(1.0, k));
    }
    // Products on each side of 2^25, where the fused form takes the small product from p
    // instead of r, and small ones below it (0 < |p| < 1 rounds to 0), each with a large
    // partner and alone.
    double small = 33554432.0 / 1e10;
    while (Product(small) >= 33554432.0)
        small = std::nextafter(small, 0.0);
    while (Product(std::nextafter(small, INFINITY)) < 33554432.0)
        small = std::nextafter(small, INFINITY);
    for (const double v : Around(small))
        add(v);
    // (The last two: below 2^22 their quotients lie so near a halfway point between two
    // doubles that the small product taken from p would round them the other way.)
    for (const double v : {33554432.49 / 1e10, 33554432.51 / 1e10, 33554431.5001 / 1e10,
                           1e-11, 4e-11, 6e-11, 1.5e-10, 1e-5, 0.00030487934999999994,
                           5.2998149999999987e-05})
        add(v);
    return cases;
}

} // namespace

// The edges where the rounding gives way, each value with a plain partner in the other lane
// (both ways round) and alone: the pair takes the one-value form for both exactly when one of
// them needs it, and neither lane's value changes.
TEST(TenDecimalCarry, EveryWayOutOfTheRoundingKeepsBothValues) {
    const double ordinary = 0.123456789012345;
    const std::vector<Case> cases = EdgeCases();
    for (const Form& form : Forms()) {
        for (const Case& c : cases) {
            ExpectCarried(form, c.v, ordinary, c.rounds);
            ExpectCarried(form, ordinary, c.v, c.rounds);
            ExpectCarried(form, c.v, c.v, c.rounds);
            ExpectCarried(form, c.v, 1e-11, c.rounds);
            ExpectCarried(form, 123.4567890123, c.v, c.rounds);
        }
    }
    // The sign of a product that rounds to 0 stays.
    for (const Form& form : Forms()) {
        alignas(16) const double from[2] = {-1e-11, -0.0};
        bool fast = false;
        const ten_decimal::Carried carried = form.carry(from, fast);
        EXPECT_TRUE(std::signbit(carried.first) && carried.first == 0) << form.name;
        EXPECT_TRUE(std::signbit(carried.second) && carried.second == 0) << form.name;
    }
}

// A value carried alone (a CAM's last result of an odd count) reads its own place only: at
// every edge and for drawn values it is CamTenDecimalValue's to the bit, the second value +0,
// and the rounding taken as for the value by itself, with a partner beside it in memory that
// would take the pair out of the rounding (NaN, a tie, 2^51) or a plain one.
TEST(TenDecimalCarry, AValueAloneReadsItsOwnPlaceOnly) {
    std::vector<Case> cases = EdgeCases();
    std::uint64_t state = 977;
    for (int i = 0; i < 2000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;
        const double v = (i % 2 ? -1 : 1) * unit * std::pow(10.0, i % 19 - 12);
        cases.push_back({v, std::fabs(Product(v)) < 2251799813685248.0 && !IsTie(v)});
    }
    const double partners[] = {std::numeric_limits<double>::quiet_NaN(), 0.5e-10,
                               2251799813685248.0 / 1e10 * 2, 0.25};
    std::vector<std::pair<const char*, ten_decimal::Carried (*)(const double*, bool&)>> forms{
        {"plain", [](const double* from, bool& fast) {
             return ten_decimal::Carry<false, true>(from, ten_decimal::kConstants, fast);
         }}};
    if (ten_decimal::FusedAvailable())
        forms.push_back({"fused", [](const double* from, bool& fast) {
                             return ten_decimal::Carry<true, true>(from, ten_decimal::kConstants,
                                                                   fast);
                         }});
    for (const auto& [name, carry] : forms)
        for (const Case& c : cases)
            for (const double partner : partners) {
                alignas(16) const double from[2] = {c.v, partner};
                bool fast = !c.rounds;
                const ten_decimal::Carried carried = carry(from, fast);
                EXPECT_EQ(Bits(carried.first), Bits(CamTenDecimalValue(c.v)))
                    << name << " " << CFormat("%.17g", c.v);
                EXPECT_EQ(Bits(carried.second), Bits(0.0)) << name << CFormat(" %.17g", c.v);
#if defined(__SSE2__)
                EXPECT_EQ(fast, c.rounds) << name << " " << CFormat("%.17g", c.v);
#endif
            }
}

// The values of the table are those of the "%.10f" text read back.
TEST(TenDecimalCarry, IsTheTextsValue) {
    const double values[] = {0.00000000005,  -0.00000000015, 1.00000000005,  0.0009765625,
                             0.00097656249,  131072.0,       131071.99999999, 225179.98,
                             -225179.9813685, 3.999999999999, -0.333333333333333};
    for (const Form& form : Forms()) {
        for (const double v : values) {
            alignas(16) const double from[2] = {v, -v};
            bool fast;
            const ten_decimal::Carried carried = form.carry(from, fast);
            EXPECT_EQ(Bits(carried.first), Bits(Text(v))) << form.name << CFormat(" %.17g", v);
            EXPECT_EQ(Bits(carried.second), Bits(Text(-v))) << form.name << CFormat(" %.17g", v);
        }
    }
}

// Drawn values over the magnitudes the rounding takes and past them, both signs, and drawn
// whole numbers over 10^10 (their quotient the carry's own), with ties among them.
TEST(TenDecimalCarry, DrawnValuesAreTheTenDecimalValue) {
    std::uint64_t state = 4242;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state;
    };
    for (const Form& form : Forms()) {
        for (int i = 0; i < 6000; ++i) {
            const double unit = static_cast<double>(next() >> 11) / 9007199254740992.0;
            const double v = (i % 2 ? -1 : 1) * unit * std::pow(10.0, i % 19 - 12);
            const double whole = static_cast<double>(next() >> 13) / 1e10; // r below 2^51
            const double tie = (static_cast<double>(next() >> 30) + 0.5) / 1e10;
            // Products near 2^25 and over the magnitudes below it.
            const double near = (33554432.0 + static_cast<double>(next() >> 40) / 8192.0 - 1024.0) / 1e10;
            const double below = unit * std::ldexp(1.0, -static_cast<int>(next() % 40)) * 0.0034;
            alignas(16) const double pairs[5][2] = {
                {v, whole}, {-whole, tie}, {-tie, v}, {near, v}, {whole, -below}};
            for (const auto& from : pairs) {
                bool fast;
                const ten_decimal::Carried carried = form.carry(from, fast);
                ASSERT_EQ(Bits(carried.first), Bits(CamTenDecimalValue(from[0])))
                    << form.name << CFormat(" %.17g", from[0]);
                ASSERT_EQ(Bits(carried.second), Bits(CamTenDecimalValue(from[1])))
                    << form.name << CFormat(" %.17g", from[1]);
            }
            if (i % 10 == 0) {
                ASSERT_EQ(Bits(CamTenDecimalValue(v)), Bits(Text(v))) << CFormat("%.17g", v);
            }
        }
    }
}
